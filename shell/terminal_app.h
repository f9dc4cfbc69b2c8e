// The terminal program's application object: it creates the main window,
// reads the command line and opens what it names, owns the open sessions
// (one document each, kept until its last window closes) and carries the
// commands that need no session: New, Open, the recent files, About, Exit,
// and the document-file commands Save, Save As and New Window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/command_target.h"
#include "shell/new_connection_dialog.h"
#include "shell/recent_files.h"
#include "shell/settings_commands.h"

class CChildFrame;
class CMainFrame;
class CSessionSettings;
class CTapiDialer;
class CVT420Doc;
class IPlatform;
class QWidget;

class CTerminalApp : public QObject, public ICommandTarget {
    Q_OBJECT
public:
    static constexpr const char* kAppTitle = "Zorvane";
    static constexpr const char* kCommandLineError =
        "Error while processing command line.\nPlease see help for command line infomation";

    // The dialogs the application shows; tests replace them.
    struct Dialogs {
        // The New Connection dialog: the connection choice, or -1. Its
        // "Terminal Settings..." button runs the given action.
        std::function<int(CSessionSettings&, IPlatform&, QWidget*, const TerminalSettingsAction&)>
            newConnection;
        // The file to open or to save to; empty when cancelled.
        std::function<QString(QWidget*)> openFile;
        std::function<QString(QWidget*, const QString& suggested)> saveFile;
        std::function<void(QWidget*)> about;
        // Runs the settings sheet; true on OK.
        SettingsSheetRunner settingsSheet = RunSettingsSheetModally;
    };
    using NewConnectionDialog =
        std::function<int(CSessionSettings&, IPlatform&, QWidget*, const TerminalSettingsAction&)>;
    // The standard file dialogs and About box, with the program's New
    // Connection dialog.
    static Dialogs StandardDialogs(NewConnectionDialog newConnection);

    CTerminalApp(IPlatform& platform, CTapiDialer* dialer, Dialogs dialogs);
    ~CTerminalApp() override;

    // Creates the main window, opens what the command line names and shows
    // the window. False when the main window could not be made.
    bool InitInstance(const std::vector<std::string>& arguments);
    CMainFrame* MainFrame() const { return mainFrame_.get(); }
    bool StartMaximized() const { return startMaximized_; }

    // Opens what the command line items name; false when they are malformed
    // (nothing is opened then).
    bool ParseCommandLine(const std::vector<std::string>& items);
    // A session file given at start-up, with the main window layout it holds.
    CVT420Doc* OpenSessionFile(const QString& path);
    // A Telnet session to `host` on `port`.
    CVT420Doc* OpenHostSession(const QString& host, int port);
    CVT420Doc* OpenSshSession(const QString& user, const QString& host, int port);
    // A session file through the document path; the file joins the recent
    // files. Null when the file could not be opened.
    CVT420Doc* OpenDocumentFile(const QString& path);
    // The New Connection flow; null when cancelled.
    CVT420Doc* NewDocument();
    // Another window on `doc`.
    CChildFrame* CreateSessionWindow(CVT420Doc& doc);
    // Saves `doc` to `path` with the main window's layout in it.
    bool SaveDocument(CVT420Doc& doc, const QString& path);

    const std::vector<std::unique_ptr<CVT420Doc>>& Documents() const { return documents_; }
    CRecentFileList& RecentFiles() { return *recentFiles_; }

    // A command posted by a script or a key (any thread): carried out later
    // on the window thread along the normal route.
    void PostCommand(int id);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    CVT420Doc* AdoptDocument(std::unique_ptr<CVT420Doc> doc);
    void StartSession(CVT420Doc& doc);
    void OnSessionWindowGone(const QPointer<CVT420Doc>& doc, bool autoExit);
    bool HasWindow(const CVT420Doc& doc) const;
    void CloseWindowsOf(CVT420Doc* doc);
    bool SaveAs(CVT420Doc& doc);
    void DefaultPrintSetup();
    // What the settings sheet needs for `doc` (null: the default template).
    CSettingsEditor SettingsEditor(CVT420Doc* doc, QWidget* parent);

    IPlatform& platform_;
    CTapiDialer* dialer_;
    Dialogs dialogs_;
    std::unique_ptr<CRecentFileList> recentFiles_;
    // Declared before the main window: the windows go first, then the
    // sessions they show.
    std::vector<std::unique_ptr<CVT420Doc>> documents_;
    std::unique_ptr<CMainFrame> mainFrame_;
    bool startMaximized_ = false;
};
