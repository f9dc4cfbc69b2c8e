/*
 * Owns the main frame and every open session document. Sessions come from the command line, files,
 * recent-file entries or the New dialog, and each is adopted with a window before its connection
 * starts. A document is erased only after its last window has been deleted and the document is no
 * longer busy, so the windows' views never outlive their session. Commands run through OnCommand
 * only after OnUpdateCommand has enabled them. InitInstance creates the main frame before the
 * command line opens anything, since adoption and closing use it.
 */
#include "shell/terminal_app.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QTimer>
#include <algorithm>

#include "platform/platform.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"
#include "settings/templates.h"
#include "shell/about_dialog.h"
#include "shell/child_frame.h"
#include "shell/command_ids.h"
#include "shell/command_line.h"
#include "shell/command_router.h"
#include "shell/main_frame.h"
#include "shell/menu_table.h"

namespace {

// Qt name filters separated by ";;"; the dialogs add the suffix "zvq" when a name has none.
constexpr const char* kSessionFilter = "ZVQ Files (*.zvq);;All Files (*)";
// How soon a document whose windows have gone is looked at again while it is busy.
constexpr int kBusyRetryMilliseconds = 20;

QString AskOpenFile(QWidget* parent) {
    QFileDialog dialog(parent, "Open", QString(), kSessionFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("zvq");
    // value(0) gives an empty QString when nothing was chosen, and callers treat an empty path as
    // cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString AskSaveFile(QWidget* parent, const QString& suggested) {
    QFileDialog dialog(parent, "Save As", suggested, kSessionFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("zvq");
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool IsRecentFileCommand(int id) {
    // Half-open range: with a size of 4, the ids kRecentFile1 to kRecentFile1 + 3 are recent-file
    // commands.
    return id >= cmd::kRecentFile1 && id < cmd::kRecentFile1 + CRecentFileList::kSize;
}

}  // namespace

CTerminalApp::Dialogs CTerminalApp::StandardDialogs(NewConnectionDialog newConnection) {
    // The braces fill the first four members of Dialogs in declaration order; any later member
    // stays empty.
    return Dialogs{
        std::move(newConnection),
        AskOpenFile,
        AskSaveFile,
        [](QWidget* parent) { CAboutDialog(parent).exec(); },
    };
}

CTerminalApp::CTerminalApp(IPlatform& platform, CTapiDialer* dialer, Dialogs dialogs)
    : platform_(platform),
      dialer_(dialer),
      dialogs_(std::move(dialogs)),
      recentFiles_(std::make_unique<CRecentFileList>(platform.Profile())) {}

CTerminalApp::~CTerminalApp() {
    // The windows refer to the sessions: they go first.
    mainFrame_.reset();
    documents_.clear();
}

bool CTerminalApp::InitInstance(const std::vector<std::string>& arguments) {
    mainFrame_ = std::make_unique<CMainFrame>(platform_);
    mainFrame_->SetApplicationTarget(this);
    mainFrame_->SetRecentFiles(recentFiles_.get());
    // This is read before the command line, so a session file opened from it can override the
    // profile's choice through OpenSessionFile.
    startMaximized_ = platform_.Profile().GetInt("Window", "maximized", 0) != 0;
    // A bad command line only warns: the frame is still shown and InitInstance still returns true.
    if (!ParseCommandLine(arguments)) {
        platform_.MessageBox(kCommandLineError, kAppTitle, MB_OK | MB_ICONWARNING);
    }
    if (startMaximized_) {
        mainFrame_->showMaximized();
    } else {
        mainFrame_->showNormal();
    }
    return true;
}

bool CTerminalApp::ParseCommandLine(const std::vector<std::string>& items) {
    std::optional<CommandLineRequest> request = ::ParseCommandLine(items);
    if (!request) {
        return false;
    }
    CommandLineTarget target = ResolveCommandLine(
        *request, [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); });
    switch (target.kind) {
        case CommandLineTarget::Kind::Error:
            return false;
        case CommandLineTarget::Kind::SessionFile:
            OpenSessionFile(QString::fromStdString(target.path));
            break;
        case CommandLineTarget::Kind::Host:
            OpenHostSession(QString::fromStdString(target.host), target.port);
            break;
        case CommandLineTarget::Kind::SshHost:
            OpenSshSession(QString::fromStdString(target.user), QString::fromStdString(target.host),
                           target.port);
            break;
        case CommandLineTarget::Kind::Nothing:
            break;
    }
    return true;
}

CVT420Doc* CTerminalApp::OpenSessionFile(const QString& path) {
    CVT420Doc* doc = OpenDocumentFile(path);
    if (doc != nullptr) {
        mainFrame_->ApplyLayout(doc->Settings());
        // Only a stored 1 counts as maximized; when the file comes from the command line, this
        // decides how InitInstance shows the frame.
        startMaximized_ = doc->Settings().GetInt(setting::Maximized) == 1;
    }
    return doc;
}

CVT420Doc* CTerminalApp::OpenHostSession(const QString& host, int port) {
    auto doc = std::make_unique<CVT420Doc>(platform_, dialer_);
    // On failure, the unique_ptr destroys the document before anything refers to it.
    if (!doc->OpenHostSession(host, port)) {
        return nullptr;
    }
    return AdoptDocument(std::move(doc));
}

CVT420Doc* CTerminalApp::OpenSshSession(const QString& user, const QString& host, int port) {
    auto doc = std::make_unique<CVT420Doc>(platform_, dialer_);
    if (!doc->OpenSshSession(user, host, port)) {
        return nullptr;
    }
    return AdoptDocument(std::move(doc));
}

CVT420Doc* CTerminalApp::OpenDocumentFile(const QString& path) {
    auto doc = std::make_unique<CVT420Doc>(platform_, dialer_);
    if (!doc->OnOpenDocument(path)) {
        return nullptr;
    }
    // The file is recorded in the recent list by its absolute path, and only after it opened.
    recentFiles_->Add(QFileInfo(path).absoluteFilePath().toStdString());
    return AdoptDocument(std::move(doc));
}

CVT420Doc* CTerminalApp::NewDocument() {
    auto doc = std::make_unique<CVT420Doc>(platform_, dialer_);
    CVT420Doc* created = doc.get();
    // The raw pointer stays valid while OnNewDocument runs, because doc still owns the document.
    // The terminal-settings action edits the dialog's settings together with the new session's key
    // map.
    auto ask = [this, created](CSessionSettings& settings) {
        const TerminalSettingsAction terminalSettings = [this, created, &settings](QWidget* parent) {
            EditNewSessionSettings(settings, created->Session().Keys(), SettingsEditor(created, parent));
        };
        return dialogs_.newConnection(settings, platform_, mainFrame_.get(), terminalSettings);
    };
    if (!doc->OnNewDocument(ask)) {
        return nullptr;
    }
    return AdoptDocument(std::move(doc));
}

CVT420Doc* CTerminalApp::AdoptDocument(std::unique_ptr<CVT420Doc> owned) {
    CVT420Doc* doc = owned.get();
    // The document becomes owned here before hooks and its window are attached. The raw doc
    // captured by the lambdas stays valid until OnSessionWindowGone erases it.
    documents_.push_back(std::move(owned));
    doc->Session().Scripts().SetMenuBar(MenuBarWithSession());
    doc->SetWindowStateHook([this](CSessionSettings& settings) { mainFrame_->StoreLayout(settings); });
    connect(doc, &CVT420Doc::closeRequested, this, [this, doc] { CloseWindowsOf(doc); });
    connect(doc, &CVT420Doc::connectionClosed, this, [this, doc] {
        // With AutoClose set, all of the session's windows close. Otherwise they stay open and are
        // only marked disconnected.
        if (doc->Settings().GetInt(setting::AutoClose) != 0) {
            CloseWindowsOf(doc);
            return;
        }
        for (CChildFrame* frame : mainFrame_->SessionWindows()) {
            if (&frame->Document() == doc) {
                frame->MarkDisconnected();
            }
        }
    });
    CreateSessionWindow(*doc);
    StartSession(*doc);
    return doc;
}

void CTerminalApp::StartSession(CVT420Doc& doc) {
    // The connection starts once the session has a window to show it.
    if (doc.Session().Transport() != nullptr && doc.Session().State() == TransportState::Idle) {
        doc.Session().Start();
    }
}

CChildFrame* CTerminalApp::CreateSessionWindow(CVT420Doc& doc) {
    auto* view = new CVT420View(doc);
    auto* frame = new CChildFrame(view);
    // Removal takes two steps. On close, the handler waits for the frame's destroyed signal, then
    // posts OnSessionWindowGone with a zero timer, so the dead view has left doc.Views() before
    // HasWindow looks. The QPointer turns null if the document is deleted in the meantime.
    connect(frame, &CChildFrame::sessionWindowClosed, this, [this, frame](CVT420Doc* closed, bool autoExit) {
        const QPointer<CVT420Doc> doc(closed);
        connect(frame, &QObject::destroyed, this, [this, doc, autoExit] {
            QTimer::singleShot(0, this, [this, doc, autoExit] { OnSessionWindowGone(doc, autoExit); });
        });
    });
    mainFrame_->AddSessionWindow(frame);
    view->OnInitialUpdate();
    view->setFocus();
    return frame;
}

void CTerminalApp::OnSessionWindowGone(const QPointer<CVT420Doc>& doc, bool autoExit) {
    // The call for another of its windows may have removed the document.
    if (doc != nullptr && !HasWindow(*doc)) {
        if (doc->IsBusy()) {
            // Its last window closed while the document waits in a nested
            // event loop (the Close question, or the end of the connection):
            // it goes once it has returned.
            QTimer::singleShot(kBusyRetryMilliseconds, this,
                               [this, doc, autoExit] { OnSessionWindowGone(doc, autoExit); });
            return;
        }
        // Erasing destroys the document, which nulls the QPointer held by any other pending call
        // for it.
        std::erase_if(documents_,
                      [&doc](const std::unique_ptr<CVT420Doc>& owned) { return owned.get() == doc; });
    }
    mainFrame_->RefreshState();
    // autoExit closes the main frame only when no session window is left.
    if (autoExit && mainFrame_->SessionWindows().isEmpty()) {
        mainFrame_->close();
    }
}

// A window that has closed but is not yet deleted still holds its view on
// the session: the session stays until the last view has gone.
bool CTerminalApp::HasWindow(const CVT420Doc& doc) const {
    return !doc.Views().empty();
}

void CTerminalApp::CloseWindowsOf(CVT420Doc* doc) {
    for (CChildFrame* frame : mainFrame_->SessionWindows()) {
        if (&frame->Document() == doc) {
            // Closing only starts removal; the document goes later through OnSessionWindowGone.
            frame->close();
        }
    }
}

bool CTerminalApp::SaveDocument(CVT420Doc& doc, const QString& path) {
    std::string error;
    // The stamp writes the main frame's current layout into the settings that are saved.
    auto stampLayout = [this](CSessionSettings& settings) { mainFrame_->StoreLayout(settings); };
    if (!SaveSessionFile(path.toStdString(), doc.Settings(), doc.Session().Keys(), stampLayout, error)) {
        platform_.MessageBox("Failed to save document.", kAppTitle, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The path name and the recent list change only after a successful save.
    doc.SetPathName(path);
    recentFiles_->Add(QFileInfo(path).absoluteFilePath().toStdString());
    return true;
}

bool CTerminalApp::SaveAs(CVT420Doc& doc) {
    QString path = dialogs_.saveFile(mainFrame_.get(), doc.PathName());
    // An empty path means the dialog was cancelled: nothing is saved and the result is false.
    return !path.isEmpty() && SaveDocument(doc, path);
}

void CTerminalApp::PostCommand(int id) {
    // Queued, so the command runs after the current event has been handled; mainFrame_ is checked
    // because it may be gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (mainFrame_) {
                mainFrame_->Router().Execute(id);
            }
        },
        Qt::QueuedConnection);
}

bool CTerminalApp::OnCommand(int id) {
    CommandState state;
    // Save, Save As and New Window are enabled only with an active document, so the dereferences
    // of active below are reached only when it is non-null.
    if (!OnUpdateCommand(id, state) || !state.enabled) {
        return false;
    }
    CVT420Doc* active = mainFrame_->ActiveDocument();
    if (IsRecentFileCommand(id)) {
        // OnUpdateCommand has checked that this index lies within Files(). An entry whose file no
        // longer opens is removed from the list.
        const std::string path = recentFiles_->Files()[id - cmd::kRecentFile1];
        if (OpenDocumentFile(QString::fromStdString(path)) == nullptr) {
            recentFiles_->Remove(id - cmd::kRecentFile1);
        }
        return true;
    }
    switch (id) {
        case cmd::kNew:
            NewDocument();
            break;
        case cmd::kOpen:
            if (QString path = dialogs_.openFile(mainFrame_.get()); !path.isEmpty()) {
                OpenDocumentFile(path);
            }
            break;
        case cmd::kSave:
            if (active->PathName().isEmpty()) {
                SaveAs(*active);
            } else {
                SaveDocument(*active, active->PathName());
            }
            break;
        case cmd::kSaveAs:
            SaveAs(*active);
            break;
        case cmd::kNewWindow:
            CreateSessionWindow(*active);
            break;
        case cmd::kAbout:
            dialogs_.about(mainFrame_.get());
            break;
        // With an active session the sheet edits that session's settings; with none, it edits the
        // default settings.
        case cmd::kSettings:
            if (active != nullptr) {
                EditSessionSettings(*active, SettingsEditor(active, mainFrame_.get()));
            } else {
                EditDefaultSettings(SettingsEditor(nullptr, mainFrame_.get()));
            }
            break;
        case cmd::kExit:
            mainFrame_->close();
            break;
        case cmd::kPrintSetup:
            DefaultPrintSetup();
            break;
        default:
            return false;
    }
    return true;
}

// Print Setup without a session: the default template's printer.
void CTerminalApp::DefaultPrintSetup() {
    CSessionSettings settings;
    KeyMap keys;
    const CTemplateFolders folders = DefaultTemplateFolders(ProgramFolder());
    // Print setup works on a fresh copy of the default template; when PrintSetup returns false,
    // nothing is saved.
    LoadTemplate(settings, keys, kDefaultTemplateName, platform_, folders);
    if (!settings.PrintSetup(platform_)) {
        return;
    }
    if (!SaveTemplate(settings, keys, kDefaultTemplateName, {}, folders)) {
        platform_.MessageBox("Cannot save settings to default file.", kAppTitle, MB_OK | MB_ICONWARNING);
    }
}

CSettingsEditor CTerminalApp::SettingsEditor(CVT420Doc* doc, QWidget* parent) {
    CSettingsEditor editor;
    editor.platform = &platform_;
    editor.templates = doc != nullptr ? doc->TemplateFolders() : DefaultTemplateFolders(ProgramFolder());
    editor.parent = parent;
    // The editor's own run is replaced only when Dialogs supplies a settings sheet.
    if (dialogs_.settingsSheet) {
        editor.run = dialogs_.settingsSheet;
    }
    editor.stampWindowState = [this](CSessionSettings& settings) { mainFrame_->StoreLayout(settings); };
    return editor;
}

bool CTerminalApp::OnUpdateCommand(int id, CommandState& state) {
    if (IsRecentFileCommand(id)) {
        // Recent-file ids beyond the current list are handled here but disabled.
        state.enabled = id - cmd::kRecentFile1 < static_cast<int>(recentFiles_->Files().size());
        return true;
    }
    switch (id) {
        case cmd::kNew:
        case cmd::kOpen:
        case cmd::kAbout:
        case cmd::kExit:
        case cmd::kSettings:
            state.enabled = true;
            return true;
        case cmd::kSave:
        case cmd::kSaveAs:
        case cmd::kNewWindow:
            state.enabled = mainFrame_->ActiveDocument() != nullptr;
            // These return false as well as disabling, so with no active document OnCommand
            // refuses them either way.
            return state.enabled;
        case cmd::kPrintSetup:  // a session handles it while one is active
            // Enabled only while no session is active; the command still counts as handled here.
            state.enabled = mainFrame_->ActiveDocument() == nullptr;
            return true;
        default:
            return false;
    }
}
