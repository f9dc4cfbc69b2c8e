// The document of one session in the terminal program: it holds the session
// core (engine, scripts, transport, capture), the display font its views
// share, and the list of its views; it builds the session's title, asks
// before disconnecting and carries the session-level commands.
//
// Threads: every member runs on the window thread. The engine's view
// notifications arrive on the reader thread and become damage that the views
// collect at most once per display frame; connection events arrive on the
// reader thread and are re-posted to the window thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "session/command_target.h"
#include "session/session.h"
#include "settings/session_file.h"
#include "settings/templates.h"
#include "transport/ssh_transport.h"

class CDamageCollector;
class CSshWindowPrompts;
class CVT420Doc;
class CDisplayFont;
class CVT420View;
class CTapiDialer;
struct ViewDamage;

// The document's questions to the user that open a dialog: the default ones
// show the real dialogs; tests replace them.
struct CDocPrompts {
    // The capture file to create, or empty when the user cancelled.
    std::function<QString()> captureFile;
    // The script file to run, or empty when the user cancelled.
    std::function<QString()> scriptFile;
    // Runs the Save Settings As Template dialog.
    std::function<void(CVT420Doc& doc)> saveTemplate;
    // An SSH host key that known_hosts does not hold.
    std::function<HostKeyDecision(const SshHostKey& key)> hostKey;
    // The SSH password of `user` at `host`; none when the user cancelled.
    std::function<std::optional<std::string>(const std::string& user, const std::string& host)> password;
};

class CVT420Doc : public QObject, public ICommandTarget, private ISessionEvents {
    Q_OBJECT
public:
    // The New Connection dialog on the session's settings: the connection
    // choice (0 Telnet, 1 Serial, 2 Local, 3 Modem, 4 Telnet Proxy, 5 SSH), or -1
    // when the user cancelled.
    using ConnectionDialog = std::function<int(CSessionSettings& settings)>;

    CVT420Doc(IPlatform& platform, CTapiDialer* dialer, QObject* parent = nullptr);
    ~CVT420Doc() override;

    CSession& Session() { return *session_; }
    CVT420Terminal& Terminal() { return session_->Terminal(); }
    CSessionSettings& Settings() { return session_->Settings(); }
    CDisplayFont& Font() { return *font_; }

    // The three ways a session begins. Each returns false when there is no
    // session (the caller then destroys the document).
    bool OnNewDocument(const ConnectionDialog& askConnection);
    bool OnOpenDocument(const QString& path);
    bool OpenHostSession(const QString& host, int port);
    // An SSH session to `host` as `user` (empty: the template's UserID, or the
    // local user).
    bool OpenSshSession(const QString& user, const QString& host, int port);

    // The file the session was opened from or last saved to (empty for new).
    QString PathName() const { return pathName_; }
    // Records the session file and titles the session after it.
    void SetPathName(const QString& path);
    // The title shown by the session's windows.
    QString Title() const { return title_; }
    // The document title from a file name: with a transport, followed by
    // ": Connection to " and the transport's description.
    void SetTitle(const QString& text);

    // Asks before ending a live connection and then disconnects; false when
    // the user said No.
    bool ConfirmDisconnect();
    // True while a member of the document waits in a nested event loop (a
    // question, or the end of the connection): the windows may close
    // meanwhile, but the document must not be destroyed until it returns.
    bool IsBusy() const { return busy_ > 0; }

    void AddView(CVT420View* view);
    void RemoveView(CVT420View* view);
    const std::vector<CVT420View*>& Views() const { return views_; }
    // The view that handles what is left of a settings change (the last one
    // initialised); null when there is none.
    void SetCurrentView(CVT420View* view) { currentView_ = view; }
    CVT420View* CurrentView() const { return currentView_; }
    // The engine's view notifications, merged per display frame.
    CDamageCollector& Damage() { return *damage_; }

    // Templates: where they are kept, and saving the session's settings as one.
    void SetTemplateFolders(const CTemplateFolders& folders) { templates_ = folders; }
    const CTemplateFolders& TemplateFolders() const { return templates_; }
    bool SaveTemplate(const std::string& name);
    // Stamps the main window's layout into settings that are saved.
    void SetWindowStateHook(WindowStateHook hook) { stampWindowState_ = std::move(hook); }
    void SetPrompts(CDocPrompts prompts) { prompts_ = std::move(prompts); }

    // ICommandTarget: Close, History, Clear History, Capture, Run Script,
    // Save As Template, Print Page, Print All, Printing Mode, Print Setup.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    // The text of a status bar pane the session fills ("%d:%d", "Printing").
    QString PaneText(int paneId) const;

signals:
    void titleChanged();
    // The transport moved to another state (window thread).
    void connectionStateChanged(int state);
    // The connection ended for good (window thread).
    void connectionClosed();
    // Ask the windows to close (the Close command after ConfirmDisconnect).
    void closeRequested();

private:
    // ISessionEvents (reader or window thread): re-posted to the window thread.
    void ConnectionStateChanged(TransportState state) override;
    void ConnectionClosed() override;

    void DeliverDamage(const ViewDamage& damage);
    void LoadDefaultTemplate();
    bool StartSession();
    bool StartNamedHost(int choice);
    void AttachSshPrompts();
    void ToggleHistory();
    void ClearHistory();
    void ToggleCapture();
    void RunScriptCommand();
    void PrintAll();
    void ToggleAutoPrint();
    void PrintSetup();
    void ShowMessage(const char* text);
    CTransport::DispatchWait DispatchWhileWaiting();

    // Declared before the session: the reader thread reports to it until the
    // session has stopped.
    std::unique_ptr<CDamageCollector> damage_;
    // The reader asks its SSH questions through it until the session stops.
    std::unique_ptr<CSshWindowPrompts> sshPrompts_;
    std::unique_ptr<CSession> session_;
    std::unique_ptr<CDisplayFont> font_;
    std::vector<CVT420View*> views_;
    CVT420View* currentView_ = nullptr;
    CTemplateFolders templates_;
    WindowStateHook stampWindowState_;
    CDocPrompts prompts_;
    QString pathName_;
    QString title_;
    int busy_ = 0;
};
