/*
 * Runs one terminal session's document. Its three ways of starting a session (the new-connection
 * dialog, a session file, a named Telnet or SSH host) load settings, create a transport, attach
 * the SSH question callbacks, start the session and set the title. The document passes the
 * engine's damage to every registered view and re-posts connection events from the reader thread
 * to the window thread as signals. It also carries the session commands and their menu states.
 * Commands, the disconnect question and the SSH questions hold a BusyScope on busy_ while their
 * nested event loops run. Settings the reader also uses are read and written under the terminal's
 * screen lock.
 */
#include "session/vt420_doc.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

#include "session/display_font.h"
#include "session/doc_dialogs.h"
#include "session/ssh_dialogs.h"
#include "session/ssh_prompts.h"
#include "session/view_damage.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "shell/command_ids.h"
#include "transport/transport_factory.h"

namespace {

// Counts a member of the document that may run a nested event loop.
class BusyScope {
public:
    // Raises the shared counter for as long as the scope lives. Scopes nest, so the count stays
    // above zero until the outermost one ends, which is what IsBusy reads. Copying is deleted so
    // that one scope can never lower the count twice.
    explicit BusyScope(int& busy) : busy_(busy) { ++busy_; }
    ~BusyScope() { --busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& busy_;
};

// The questions ConfirmDisconnect asks, chosen by transport state.
constexpr char kAbortConnecting[] =
    "This session is trying to connect to remote host,\nAre you sure to abort it?";
constexpr char kDisconnectConnected[] =
    "This session is still connected with remote host,\nAre you sure to disconnect?";
constexpr char kCannotCreate[] = "Cannot create the file.";

// How often a dispatching wait looks whether it is over.
constexpr int kWaitPollMilliseconds = 5;

// A session file's title: its name without the session-file extension.
QString FileTitle(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The extension test ignores case, and chopped(4) drops the four characters of ".zvq":
    // "Lab.ZVQ" gives "Lab", while "Lab.txt" keeps its whole name.
    return name.endsWith(QStringLiteral(".zvq"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

// Each prompt opens its dialog over whichever window is active when it is asked. saveTemplate
// captures the platform by reference, so that object must outlive the prompts. Its dialog lists
// the document's template folders and saves a chosen name through the document's own SaveTemplate.
CDocPrompts DefaultPrompts(IPlatform& platform) {
    CDocPrompts prompts;
    prompts.captureFile = [] { return AskCaptureFile(QApplication::activeWindow()); };
    prompts.scriptFile = [] { return AskScriptFile(QApplication::activeWindow()); };
    prompts.saveTemplate = [&platform](CVT420Doc& doc) {
        CSaveTemplateDlg dialog(
            platform, ListTemplates(doc.TemplateFolders()),
            [&doc](const std::string& name) { return doc.SaveTemplate(name); }, QApplication::activeWindow());
        dialog.exec();
    };
    prompts.hostKey = [](const SshHostKey& key) { return AskHostKey(key, QApplication::activeWindow()); };
    prompts.password = [](const std::string& user, const std::string& host) {
        return AskSshPassword(user, host, QApplication::activeWindow());
    };
    return prompts;
}

}  // namespace

CVT420Doc::CVT420Doc(IPlatform& platform, CTapiDialer* dialer, QObject* parent)
    : QObject(parent),
      damage_(
          std::make_unique<CDamageCollector>([this](const ViewDamage& damage) { DeliverDamage(damage); })),
      session_(std::make_unique<CSession>(platform, dialer)),
      font_(std::make_unique<CDisplayFont>()),
      templates_(DefaultTemplateFolders(ProgramFolder())),
      prompts_(DefaultPrompts(platform)) {
    // The engine gets the collector as its view sink and this object as its event sink before
    // anything starts, since the reader reports through both.
    session_->Terminal().SetViews(damage_.get());
    session_->SetEvents(this);
    // The questions go through prompts_ as it is when they are asked, so that
    // a test's SetPrompts answers them.
    sshPrompts_ = std::make_unique<CSshWindowPrompts>(
        this,
        [this](const SshHostKey& key) {
            // The counter covers the dialog's nested event loop. With no prompt installed, a host
            // key is cancelled and a password request gets no answer.
            const BusyScope busy(busy_);
            return prompts_.hostKey ? prompts_.hostKey(key) : HostKeyDecision::Cancel;
        },
        [this](const std::string& user, const std::string& host) {
            const BusyScope busy(busy_);
            return prompts_.password ? prompts_.password(user, host) : std::nullopt;
        });
}

// The session stops (scripts, then the reader) while this object and its
// collector still take the reports; their queued calls die with them.
CVT420Doc::~CVT420Doc() {
    // Cancelling first lets a reader blocked on an SSH answer give up, so the reset that follows
    // can stop the session.
    sshPrompts_->Cancel();
    session_.reset();
}

void CVT420Doc::DeliverDamage(const ViewDamage& damage) {
    // Iterates over a copy, so a view that adds itself to views_ or removes itself during
    // ApplyDamage does not disturb the loop.
    const std::vector<CVT420View*> views = views_;
    for (CVT420View* view : views) {
        view->ApplyDamage(damage);
    }
}

void CVT420Doc::AddView(CVT420View* view) {
    views_.push_back(view);
}

void CVT420Doc::RemoveView(CVT420View* view) {
    std::erase(views_, view);
    if (currentView_ == view) {
        // When the current view goes, the most recently added view that remains takes over, or
        // none.
        currentView_ = views_.empty() ? nullptr : views_.back();
    }
}

// ---- Beginnings ----

void CVT420Doc::LoadDefaultTemplate() {
    // A missing or unreadable default template leaves the built-in defaults.
    LoadTemplate(Settings(), session_->Keys(), kDefaultTemplateName, session_->Platform(), templates_);
}

// Prepares the engine (which may start the login script) and starts the reader.
bool CVT420Doc::StartSession() {
    // The SSH callbacks are attached before Start, so they are in place before the reader asks
    // anything.
    AttachSshPrompts();
    session_->Prepare();
    return session_->Start();
}

void CVT420Doc::AttachSshPrompts() {
    // Only an SSH transport takes the callbacks; other transports are left as they are.
    if (auto* ssh = dynamic_cast<CSshTransport*>(session_->Transport())) {
        ssh->SetPrompts(sshPrompts_.get());
    }
}

bool CVT420Doc::OnNewDocument(const ConnectionDialog& askConnection) {
    LoadDefaultTemplate();
    // Without a dialog the choice is -1 and no session starts. The default template is loaded
    // first so that the dialog edits its settings. The title is set only once Start has succeeded.
    const int choice = askConnection ? askConnection(Settings()) : -1;
    if (choice < 0 || !session_->CreateTransportForChoice(choice)) {
        return false;
    }
    if (!StartSession()) {
        return false;
    }
    title_ = QStringLiteral("New Connection to ") + QString::fromStdString(session_->Describe());
    session_->SetTitle(title_.toStdString());
    emit titleChanged();
    return true;
}

bool CVT420Doc::OnOpenDocument(const QString& path) {
    std::string error;
    if (!LoadSessionFile(path.toStdString(), Settings(), session_->Keys(), session_->Platform(), error)) {
        session_->Platform().MessageBox(error, CTransport::kAppCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    // CreateTransport refuses a HostType other than 0 to 4, and a modem
    // session without a dialer.
    if (!session_->CreateTransport() || !StartSession()) {
        return false;
    }
    SetPathName(path);
    return true;
}

bool CVT420Doc::OpenHostSession(const QString& host, int port) {
    LoadDefaultTemplate();
    // The host and port override the default template; HostType 0 goes with the Telnet choice.
    Settings().SetString(setting::HostName, host.toStdString());
    Settings().SetInt(setting::Port, port);
    Settings().SetInt(setting::HostType, 0);
    return StartNamedHost(kChoiceTelnet);
}

bool CVT420Doc::OpenSshSession(const QString& user, const QString& host, int port) {
    LoadDefaultTemplate();
    Settings().SetString(setting::HostName, host.toStdString());
    // The proxy is cleared so the SSH connection goes straight to the host. An empty user keeps
    // the template's UserID.
    Settings().SetString(setting::Proxy, "");
    Settings().SetInt(setting::Port, port);
    Settings().SetInt(setting::HostType, kHostTypeSsh);
    if (!user.isEmpty()) {
        Settings().SetString(setting::UserID, user.toStdString());
    }
    return StartNamedHost(kChoiceSsh);
}

// A session to the host the settings name, titled "New Connection to" it.
bool CVT420Doc::StartNamedHost(int choice) {
    if (!session_->CreateTransportForChoice(choice)) {
        return false;
    }
    AttachSshPrompts();
    session_->Prepare();
    // Unlike StartSession, the title is built and signalled before Start, so it names the host
    // even when Start then returns false.
    title_ = QStringLiteral("New Connection to ") + QString::fromStdString(session_->Describe());
    session_->SetTitle(title_.toStdString());
    emit titleChanged();
    return session_->Start();
}

// ---- Title ----

void CVT420Doc::SetPathName(const QString& path) {
    pathName_ = path;
    SetTitle(FileTitle(path));
}

void CVT420Doc::SetTitle(const QString& text) {
    // With a transport, "Lab" becomes "Lab: Connection to " followed by the transport's
    // description; without one the text is used as given. The session gets the same title before
    // titleChanged is emitted.
    title_ = session_->Transport() != nullptr
                 ? text + QStringLiteral(": Connection to ") + QString::fromStdString(session_->Describe())
                 : text;
    session_->SetTitle(title_.toStdString());
    emit titleChanged();
}

// ---- Disconnecting ----

// Keeps the window thread dispatching (views, message boxes of scripts)
// until the wait is over.
CTransport::DispatchWait CVT420Doc::DispatchWhileWaiting() {
    // The returned function returns at once when the wait is already over. Otherwise it runs a
    // local event loop and tests the condition from a timer every few milliseconds, quitting on
    // the first true result. The loop and the timer live only for that call.
    return [](const std::function<bool()>& finished) {
        if (finished()) {
            return;
        }
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished()) {
                loop.quit();
            }
        });
        poll.start(kWaitPollMilliseconds);
        loop.exec();
    };
}

bool CVT420Doc::ConfirmDisconnect() {
    // The count covers both the question box and the dispatching wait inside Disconnect.
    const BusyScope busy(busy_);
    const TransportState state = session_->State();
    // Only a connecting or connected session is asked about; in any other state the question is
    // skipped and the disconnect goes ahead. MB_DEFBUTTON2 makes No the default answer.
    const char* question = state == TransportState::Connecting  ? kAbortConnecting
                           : state == TransportState::Connected ? kDisconnectConnected
                                                                : nullptr;
    if (question != nullptr &&
        session_->Platform().MessageBox(question, title_.toStdString(),
                                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sshPrompts_->Cancel();  // a reader waiting for an SSH answer gives up
    session_->Disconnect(DispatchWhileWaiting());
    QApplication::restoreOverrideCursor();
    return true;
}

void CVT420Doc::ConnectionStateChanged(TransportState state) {
    // With this object as the context, the lambda runs on the window thread after the reporting
    // call has returned. The state goes out as an int.
    QMetaObject::invokeMethod(
        this, [this, state] { emit connectionStateChanged(static_cast<int>(state)); }, Qt::QueuedConnection);
}

void CVT420Doc::ConnectionClosed() {
    QMetaObject::invokeMethod(
        this, [this] { emit connectionClosed(); }, Qt::QueuedConnection);
}

// ---- Commands ----

void CVT420Doc::ShowMessage(const char* text) {
    session_->Platform().MessageBox(text, CTransport::kAppCaption, MB_OK | MB_ICONWARNING);
}

void CVT420Doc::ToggleHistory() {
    {
        auto guard = Terminal().LockScreen();
        // The switch is flipped under the screen lock because the reader reads the settings.
        // Afterwards the same clear-history change as ClearHistory is applied, so turning history
        // either on or off empties it.
        Settings().SetInt(setting::History, Settings().GetInt(setting::History) == 0 ? 1 : 0);
    }
    CTermChanges changes;
    changes.clearHistory = 1;
    Terminal().ApplyChanges(changes);
}

// Empties the history; every view recomputes its scroll range, repaints and
// brings the cursor back into view.
void CVT420Doc::ClearHistory() {
    CTermChanges changes;
    changes.clearHistory = 1;
    Terminal().ApplyChanges(changes);
}

// The file is switched under the engine's and the link's locks (CSession), so
// the reader never writes to a file being closed.
void CVT420Doc::ToggleCapture() {
    if (session_->IsCapturing()) {
        session_->StopCapture();
        return;
    }
    // A missing prompt or a cancelled dialog gives an empty path, and nothing starts. Only a
    // failed creation shows a message.
    const QString path = prompts_.captureFile ? prompts_.captureFile() : QString();
    if (!path.isEmpty() && !session_->StartCapture(path.toStdString())) {
        ShowMessage(kCannotCreate);
    }
}

void CVT420Doc::RunScriptCommand() {
    const QString path = prompts_.scriptFile ? prompts_.scriptFile() : QString();
    if (!path.isEmpty()) {
        // An unreadable file gives "Cannot load script file." from the script list.
        session_->Scripts().RunScript(path.toStdString(), true, false);
    }
}

bool CVT420Doc::SaveTemplate(const std::string& name) {
    CSessionSettings settings;
    KeyMap keys;
    {
        // Settings and keys are copied under the screen lock; the template is then written from
        // the copies without holding it.
        auto guard = Terminal().LockScreen();
        settings = Settings();
        keys = session_->Keys();
    }
    return ::SaveTemplate(settings, keys, name, stampWindowState_, templates_);
}

bool CVT420Doc::OnCommand(int id) {
    // Commands ask questions and show dialogs, in nested event loops.
    const BusyScope busy(busy_);
    // Returns false for ids it does not handle, so the caller can offer them to another target.
    switch (id) {
        case cmd::kClose:
            if (ConfirmDisconnect()) {
                // closeRequested goes out only after the user agreed and the connection is down.
                emit closeRequested();
            }
            return true;
        case cmd::kHistory:
            ToggleHistory();
            return true;
        case cmd::kClearHistory:
            ClearHistory();
            return true;
        case cmd::kCapture:
            ToggleCapture();
            return true;
        case cmd::kSaveAsTemplate:
            if (prompts_.saveTemplate) {
                prompts_.saveTemplate(*this);
            }
            return true;
        case cmd::kRunScript:
            RunScriptCommand();
            return true;
        case cmd::kPrintPage:
            session_->Printer().PrintPage();
            return true;
        case cmd::kPrintAll:
            PrintAll();
            return true;
        case cmd::kPrintingMode:
            ToggleAutoPrint();
            return true;
        case cmd::kPrintSetup:
            PrintSetup();
            return true;
        default:
            return false;
    }
}

void CVT420Doc::PrintAll() {
    int last = 0;
    {
        auto guard = Terminal().LockScreen();
        // The last display row: with 100 history rows and 24 lines this is 123, so rows 0 to 123
        // are printed.
        last = Terminal().Screen().HistoryCount() + Terminal().Lines() - 1;
    }
    session_->Printer().PrintLines(0, last);
}

// The check mark follows auto print, which may run beside the printer
// controller; switching it never touches the controller's job.
void CVT420Doc::ToggleAutoPrint() {
    bool on = false;
    {
        auto guard = Terminal().LockScreen();
        // The state is read under the lock and the change is applied after it, which stops auto
        // print when it is on and starts it when it is off.
        on = Terminal().AutoPrintOn();
    }
    CTermChanges changes;
    (on ? changes.printStop : changes.printStart) = 1;
    Terminal().ApplyChanges(changes);
}

// The dialog runs without the screen lock; the reader may read the printer
// settings meanwhile, so they are read and written under it.
void CVT420Doc::PrintSetup() {
    PrinterChoice choice;
    {
        auto guard = Terminal().LockScreen();
        // The choice is filled from the settings and written back only when the platform's dialog
        // returns true.
        choice = Settings().GetPrinter(session_->Platform());
    }
    if (!session_->Platform().PrintSetup(choice)) {
        return;
    }
    auto guard = Terminal().LockScreen();
    Settings().SetPrinter(0, choice.driver, choice.device, choice.parameters);
}

bool CVT420Doc::OnUpdateCommand(int id, CommandState& state) {
    switch (id) {
        case cmd::kClose:
        case cmd::kSaveAsTemplate:
        case cmd::kRunScript:
        case cmd::kPanePrinting:
        case cmd::kPaneCursor:
            state.enabled = true;
            return true;
        case cmd::kHistory:
            state.enabled = true;
            state.checkable = true;
            state.checked = Settings().GetInt(setting::History) != 0;
            return true;
        case cmd::kClearHistory: {
            auto guard = Terminal().LockScreen();
            // Clear History is enabled only with history switched on and at least one history row
            // kept.
            state.enabled =
                Settings().GetInt(setting::History) != 0 && Terminal().Screen().HistoryCount() > 0;
            return true;
        }
        case cmd::kCapture:
            state.enabled = true;
            state.checkable = true;
            state.checked = session_->IsCapturing();
            return true;
        case cmd::kPrintPage:
        case cmd::kPrintAll:
        case cmd::kPrintSetup: {
            auto guard = Terminal().LockScreen();
            // The printing commands are enabled only while the terminal's print mode is 0.
            state.enabled = Terminal().PrintMode() == 0;
            return true;
        }
        case cmd::kPrintingMode: {
            auto guard = Terminal().LockScreen();
            state.enabled = true;
            state.checkable = true;
            state.checked = Terminal().AutoPrintOn();
            return true;
        }
        default:
            return false;
    }
}

QString CVT420Doc::PaneText(int paneId) const {
    const CVT420Terminal& terminal = session_->Terminal();
    auto guard = terminal.LockScreen();
    switch (paneId) {
        case cmd::kPanePrinting:
            return terminal.PrintMode() != 0 ? QStringLiteral("Printing") : QString();
        case cmd::kPaneCursor:
            // Both numbers are one-based: cursor column 0 on row 4 shows "1:5".
            return QStringLiteral("%1:%2").arg(terminal.CursorColumn() + 1).arg(terminal.CursorRow() + 1);
        default:
            return QString();
    }
}
