// TEST STAND-INS, not the terminal program's document and view: just enough
// of CVT420Doc and CVT420View (session/vt420_doc.h, session/vt420_view.h) for
// the shell's tests to run real sessions (Local and Telnet transports, session
// files) inside real frames. The program links the real classes instead.
#include <QFileInfo>

#include "platform/platform.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"
#include "shell/command_ids.h"

class CDisplayFont {};

// The document owns its session, which gets the platform and dialer, and its display font.
CVT420Doc::CVT420Doc(IPlatform& platform, CTapiDialer* dialer, QObject* parent)
    : QObject(parent),
      session_(std::make_unique<CSession>(platform, dialer)),
      font_(std::make_unique<CDisplayFont>()) {}

CVT420Doc::~CVT420Doc() = default;

bool CVT420Doc::OnNewDocument(const ConnectionDialog& askConnection) {
    const int choice = askConnection(Settings());
    // A negative dialog answer, or a transport that can't be created for it, leaves the document
    // unopened.
    if (choice < 0 || !session_->CreateTransportForChoice(choice)) {
        return false;
    }
    session_->Prepare();
    title_ = "New Connection to " + QString::fromStdString(session_->Describe());
    return true;
}

bool CVT420Doc::OnOpenDocument(const QString& path) {
    std::string error;
    // On a load or transport failure nothing is prepared and the path is not recorded.
    if (!LoadSessionFile(path.toStdString(), Settings(), session_->Keys(), session_->Platform(), error) ||
        !session_->CreateTransport()) {
        return false;
    }
    session_->Prepare();
    SetPathName(path);
    return true;
}

bool CVT420Doc::OpenHostSession(const QString& host, int port) {
    // Host and port go into the settings before CreateTransport, which builds the transport from
    // them.
    Settings().SetString(setting::HostName, host.toStdString());
    Settings().SetInt(setting::Port, port);
    Settings().SetInt(setting::HostType, 0);
    if (!session_->CreateTransport()) {
        return false;
    }
    session_->Prepare();
    title_ = "New Connection to " + QString::fromStdString(session_->Describe());
    return true;
}

void CVT420Doc::SetPathName(const QString& path) {
    pathName_ = path;
    // The title is the file name without its last extension, so lab.zvq gives lab.
    SetTitle(QFileInfo(path).completeBaseName());
}

void CVT420Doc::SetTitle(const QString& text) {
    // With a transport, the title gains ": Connection to " and the session's description.
    // titleChanged lets windows update their captions.
    title_ = session_->Transport() ? text + ": Connection to " + QString::fromStdString(session_->Describe())
                                   : text;
    emit titleChanged();
}

bool CVT420Doc::ConfirmDisconnect() {
    // Only a connected session asks; otherwise it disconnects without a question.
    if (session_->State() == TransportState::Connected) {
        int answer = session_->Platform().MessageBox(
            "This session is still connected with remote host,\nAre you sure to disconnect?",
            title_.toStdString(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        // Any answer but Yes keeps the connection and refuses the close.
        if (answer != IDYES) {
            return false;
        }
    }
    session_->Disconnect();
    return true;
}

void CVT420Doc::AddView(CVT420View* view) {
    views_.push_back(view);
}
void CVT420Doc::RemoveView(CVT420View* view) {
    std::erase(views_, view);
}

bool CVT420Doc::OnCommand(int id) {
    // kClose is reported as handled even when the answer is No, so the route stops here.
    // closeRequested is emitted only after the disconnect.
    if (id == cmd::kClose) {
        if (ConfirmDisconnect()) {
            emit closeRequested();
        }
        return true;
    }
    return false;
}

bool CVT420Doc::OnUpdateCommand(int id, CommandState& state) {
    // Only kClose is enabled and claimed; every other command is left to the rest of the route.
    state.enabled = id == cmd::kClose;
    return state.enabled;
}

QString CVT420Doc::PaneText(int paneId) const {
    return paneId == cmd::kPaneCursor ? "1:1" : QString();
}

CVT420View::CVT420View(CVT420Doc& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
    // Strong focus lets the view take the keyboard focus that the palette test expects after a
    // button click.
    setFocusPolicy(Qt::StrongFocus);
    // The view registers itself here and unregisters in the destructor, so Views() counts only
    // live views.
    doc_.AddView(this);
}

CVT420View::~CVT420View() {
    doc_.RemoveView(this);
}

void CVT420View::OnInitialUpdate() {}
void CVT420View::RecalcLayout(bool) {}
bool CVT420View::SetFontSize(int, bool) {
    return false;
}
bool CVT420View::OnCommand(int) {
    return false;
}
bool CVT420View::OnUpdateCommand(int, CommandState&) {
    return false;
}

// The New Connection dialog stand-in: the tests pass their own answer.
int RunNewConnectionDialog(CSessionSettings&, IPlatform&, QWidget*) {
    // A negative answer, which OnNewDocument treats as no connection; tests give their own answer
    // through the fixture's dialogs.
    return -1;
}
