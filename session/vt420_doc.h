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

class CDisplayFont;
class CVT420View;
class CTapiDialer;

class CVT420Doc : public QObject, public ICommandTarget {
    Q_OBJECT
public:
    // The New Connection dialog on the session's settings: the connection
    // choice (0 Telnet, 1 Serial, 2 Local, 3 Modem, 4 Telnet Proxy), or -1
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

    void AddView(CVT420View* view);
    void RemoveView(CVT420View* view);
    const std::vector<CVT420View*>& Views() const { return views_; }

    // ICommandTarget: Close, History, Clear History, Capture, Run Script,
    // Save As Template (the print commands come with printing).
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    // The text of a status bar pane the session fills ("%d:%d", "Printing").
    QString PaneText(int paneId) const;

signals:
    void titleChanged();
    // The connection ended for good (window thread).
    void connectionClosed();
    // Ask the windows to close (the Close command after ConfirmDisconnect).
    void closeRequested();

private:
    std::unique_ptr<CSession> session_;
    std::unique_ptr<CDisplayFont> font_;
    std::vector<CVT420View*> views_;
    QString pathName_;
    QString title_;
};
