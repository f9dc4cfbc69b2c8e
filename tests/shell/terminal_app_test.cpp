// Start-up: what the command line opens, the layout a session file brings,
// saving with the window's layout, Open and the recent files.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "session/vt420_doc.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"
#include "shell/child_frame.h"
#include "shell/command_ids.h"
#include "shell/command_router.h"
#include "shell/main_frame.h"
#include "tests/shell/shell_test_support.h"

namespace {

// A Local session file holding a window layout.
QString WriteSessionFile(const QString& path, int width, int height, int maximized) {
    CSessionSettings settings;
    KeyMap keys;
    settings.SetInt(setting::HostType, 2);
    std::string error;
    // SaveSessionFile gets the window layout through this lambda, separately from the settings
    // passed in.
    auto layout = [&](CSessionSettings& stamped) {
        stamped.SetInt(setting::Width, width);
        stamped.SetInt(setting::Height, height);
        stamped.SetInt(setting::Maximized, maximized);
        stamped.SetInt(setting::ToolBar, 1);
        stamped.SetInt(setting::StatusBar, 1);
        stamped.SetInt(setting::ChatLine, 1);
    };
    // Returns the path on success and an empty string otherwise, which callers check with isEmpty.
    return SaveSessionFile(path.toStdString(), settings, keys, layout, error) ? path : QString();
}

// A TCP listener on a free loopback port that sees whether a client came.
class CLoopbackListener {
public:
    CLoopbackListener() {
        // The address is zeroed apart from family and loopback, so port 0 lets the system pick a
        // free port. getsockname then reads back the port chosen.
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        // A backlog of one, for the single client each test expects.
        listen(fd_, 1);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~CLoopbackListener() {
        if (client_ >= 0) {
            close(client_);
        }
        close(fd_);
    }
    int Port() const { return port_; }
    // The host hangs up.
    void DropClient() {
        // Closing the accepted socket is the hang-up the session sees; the listening socket stays
        // open.
        if (client_ >= 0) {
            close(client_);
            client_ = -1;
        }
    }
    bool WaitForClient() {
        return QTest::qWaitFor(
            [this] {
                // A zero timeout makes each poll a quick check, and qWaitFor keeps events running
                // between checks so the session can connect.
                pollfd ready{fd_, POLLIN, 0};
                if (poll(&ready, 1, 0) == 1) {
                    // accept is called only after poll reports a pending connection, so it does
                    // not block.
                    client_ = accept(fd_, nullptr, nullptr);
                }
                return client_ >= 0;
            },
            5000);
    }

private:
    int fd_ = -1;
    int client_ = -1;
    int port_ = 0;
};

}  // namespace

class TerminalAppTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void malformedLineShowsTheMessageAndOpensNothing();
    void optionPOpensNothing();
    void nameOpensSessionFileWithItsLayout();
    void maximizedSessionStartsMaximized();
    void hostOpensTelnetSession();
    void hostHangingUpDuringTheCloseQuestion();
    void hostHangingUpWithoutAutoCloseMarksTheWindow();
    void saveAsStampsTheWindowLayout();
    void openCommandAndRecentFiles();
    void aboutAndExit();
    void exitWithTwoWindowsOfOneSession();

private:
    // Valid after init. Each test calls InitInstance itself, so each can pass its own command
    // line.
    CTerminalApp& App() { return *fixture_->app; }
    std::unique_ptr<ShellFixture> fixture_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TerminalAppTest::init() {
    fixture_ = std::make_unique<ShellFixture>();
    fixture_->app = std::make_unique<CTerminalApp>(fixture_->platform, nullptr, fixture_->Dialogs());
    // Each test writes its session files into a fresh temporary directory.
    dir_ = std::make_unique<QTemporaryDir>();
}

void TerminalAppTest::cleanup() {
    fixture_.reset();
}

void TerminalAppTest::malformedLineShowsTheMessageAndOpensNothing() {
    const QString file = WriteSessionFile(dir_->filePath("work.zvq"), 801, 601, 0);
    // An unknown option: InitInstance still returns true, shows one message captioned with the
    // program name and opens no document.
    QVERIFY(App().InitInstance({"-X", file.toStdString()}));
    QCOMPARE(fixture_->platform.messages.size(), size_t(1));
    QCOMPARE(QString::fromStdString(fixture_->platform.messages[0].text),
             QString("Error while processing command line.\nPlease see help for command line infomation"));
    QCOMPARE(QString::fromStdString(fixture_->platform.messages[0].caption), QString("Zorvane"));
    QVERIFY(App().Documents().empty());
    QVERIFY(App().MainFrame()->isVisible());
}

void TerminalAppTest::optionPOpensNothing() {
    // -P with an argument is accepted silently and opens nothing.
    QVERIFY(App().InitInstance({"-P", "anything"}));
    QVERIFY(fixture_->platform.messages.empty());
    QVERIFY(App().Documents().empty());
}

void TerminalAppTest::nameOpensSessionFileWithItsLayout() {
    const QString file = WriteSessionFile(dir_->filePath("lab.zvq"), 801, 601, 0);
    QVERIFY(!file.isEmpty());
    // The name is given without .zvq and still opens lab.zvq.
    QVERIFY(App().InitInstance({dir_->filePath("lab").toStdString()}));
    QCOMPARE(App().Documents().size(), size_t(1));
    CVT420Doc& doc = *App().Documents().front();
    QCOMPARE(doc.PathName(), file);
    // The file's 801x601 gives an 800x600 frame, one less in each direction.
    QCOMPARE(App().MainFrame()->size(), QSize(800, 600));
    QVERIFY(!App().MainFrame()->ChatBar()->isHidden());
    QVERIFY(!App().StartMaximized());
    // The opened file goes to the front of the recent files.
    QCOMPARE(App().RecentFiles().Files().front(), file.toStdString());
    QVERIFY(QTest::qWaitFor([&doc] { return doc.Session().State() == TransportState::Connected; }));
}

void TerminalAppTest::maximizedSessionStartsMaximized() {
    const QString file = WriteSessionFile(dir_->filePath("big.zvq"), 801, 601, 1);
    QVERIFY(App().InitInstance({"-F", file.toStdString()}));
    QVERIFY(App().StartMaximized());
    QVERIFY(App().MainFrame()->isMaximized());
}

void TerminalAppTest::hostOpensTelnetSession() {
    CLoopbackListener server;
    // The host follows -H with no space, and the port is the next argument.
    QVERIFY(App().InitInstance({"-H127.0.0.1", std::to_string(server.Port())}));
    QCOMPARE(App().Documents().size(), size_t(1));
    CVT420Doc& doc = *App().Documents().front();
    QCOMPARE(doc.Settings().GetString(setting::HostName), std::string("127.0.0.1"));
    QCOMPARE(doc.Settings().GetInt(setting::Port), server.Port());
    QVERIFY(doc.Title().startsWith("New Connection to "));
    // The listener sees a client, so the transport really connected to the given port.
    QVERIFY(server.WaitForClient());
    fixture_->platform.messageBoxAnswer = IDYES;
}

// Without AutoClose the window of a session whose host hung up stays, and its
// caption says so.
void TerminalAppTest::hostHangingUpWithoutAutoCloseMarksTheWindow() {
    CLoopbackListener server;
    QVERIFY(App().InitInstance({"-H127.0.0.1", std::to_string(server.Port())}));
    CVT420Doc& doc = *App().Documents().front();
    // AutoClose is turned off before the hang-up, so the window stays afterwards.
    doc.Settings().SetInt(setting::AutoClose, 0);
    QVERIFY(server.WaitForClient());
    QVERIFY(QTest::qWaitFor([&doc] { return doc.Session().State() == TransportState::Connected; }));
    server.DropClient();
    const auto windows = App().MainFrame()->SessionWindows();
    QCOMPARE(windows.size(), 1);
    // Once the hang-up is handled, the window caption gains " - Disconnected" and the document
    // remains.
    QTRY_COMPARE(windows.front()->windowTitle(), doc.Title() + " - Disconnected");
    QCOMPARE(App().Documents().size(), size_t(1));
}

// The host hangs up while the "still connected" question is open: the window
// closes by itself (AutoClose), the document outlives the question it is
// still asking, and the menu the command came from outlives the command (the
// menus without a session replace it only once the command has returned).
void TerminalAppTest::hostHangingUpDuringTheCloseQuestion() {
    CLoopbackListener server;
    QVERIFY(App().InitInstance({"-H127.0.0.1", std::to_string(server.Port())}));
    CVT420Doc& doc = *App().Documents().front();
    QVERIFY(server.WaitForClient());
    QVERIFY(QTest::qWaitFor([&doc] { return doc.Session().State() == TransportState::Connected; }));
    QMenuBar* bar = App().MainFrame()->menuBar();
    QTRY_COMPARE(bar->actions().size(), 6);
    // QPointer tracks the Connection popup of the session bar, so the test can see it survive the
    // command and be deleted later.
    const QPointer<QMenu> connection = bar->actions().first()->menu();
    fixture_->platform.messageBoxAnswer = IDYES;
    // whileAsking runs while the question is open. The host hangs up, and 300 ms of event
    // processing let the session handle that mid-question.
    fixture_->platform.whileAsking = [&server] {
        server.DropClient();
        QTest::qWait(300);
    };
    App().MainFrame()->Router().Execute(cmd::kClose);
    // Cleared so that later message boxes do not drop the client again.
    fixture_->platform.whileAsking = nullptr;
    QVERIFY(connection != nullptr);
    QTRY_VERIFY(App().Documents().empty());
    QVERIFY(App().MainFrame()->SessionWindows().isEmpty());
    QTRY_COMPARE(bar->actions().size(), 3);
    // The old popup is deleted only after the bar has switched to the three menus.
    QTRY_VERIFY(connection == nullptr);
}

void TerminalAppTest::saveAsStampsTheWindowLayout() {
    QVERIFY(App().InitInstance({}));
    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    // 640x480 is saved as 641 and 481.
    App().MainFrame()->resize(640, 480);
    App().MainFrame()->Router().Execute(cmd::kButtonPalette);
    // The file dialog answers this path when Save asks for a name.
    fixture_->chosenFile = dir_->filePath("saved.zvq");
    App().MainFrame()->Router().Execute(cmd::kSave);  // a new session: Save asks for a name

    CSessionSettings read;
    KeyMap keys;
    std::string error;
    QVERIFY(LoadSessionFile(fixture_->chosenFile.toStdString(), read, keys, fixture_->platform, error));
    QCOMPARE(read.GetInt(setting::Width), 641);
    QCOMPARE(read.GetInt(setting::Height), 481);
    QCOMPARE(read.GetInt(setting::ButtonBar), 1);
    QCOMPARE(doc->PathName(), fixture_->chosenFile);
    QCOMPARE(App().RecentFiles().Files().front(), fixture_->chosenFile.toStdString());
}

void TerminalAppTest::openCommandAndRecentFiles() {
    QVERIFY(App().InitInstance({}));
    const QString first = WriteSessionFile(dir_->filePath("first.zvq"), 0, 0, 0);
    const QString second = WriteSessionFile(dir_->filePath("second & more.zvq"), 0, 0, 0);
    CCommandRouter& router = App().MainFrame()->Router();
    fixture_->chosenFile = first;
    // Each Open takes the path that chosenFile holds at that moment.
    router.Execute(cmd::kOpen);
    fixture_->chosenFile = second;
    router.Execute(cmd::kOpen);
    QCOMPARE(App().Documents().size(), size_t(2));

    QMenu* connection = App().MainFrame()->menuBar()->actions().first()->menu();
    // aboutToShow refreshes the recent-file entries before their texts are read.
    emit connection->aboutToShow();
    // Most recent first, so second is &1. Its & is doubled so the menu shows it instead of
    // treating it as a mnemonic.
    QCOMPARE(router.Action(cmd::kRecentFile1)->text(), "&1 " + QString(second).replace("&", "&&"));
    QCOMPARE(router.Action(cmd::kRecentFile1 + 1)->text(), "&2 " + first);
    QVERIFY(router.Action(cmd::kRecentFile1 + 1)->isEnabled());
    // Only two files are known, so the third entry is hidden.
    QVERIFY(!router.Action(cmd::kRecentFile1 + 2)->isVisible());

    // A recent file that is gone leaves the list when chosen.
    QVERIFY(QFile::remove(first));
    // Choosing the entry for the removed file opens nothing, so there are still two documents, and
    // it drops the file from the list.
    router.Execute(cmd::kRecentFile1 + 1);
    QCOMPARE(App().Documents().size(), size_t(2));
    QCOMPARE(App().RecentFiles().Files().size(), size_t(1));
    // The profile is rewritten too: File1 holds second and File2 is removed.
    QCOMPARE(fixture_->platform.profile.GetString("Recent File List", "File1", ""), second.toStdString());
    QVERIFY(!fixture_->platform.profile.Has("Recent File List", "File2"));
}

void TerminalAppTest::aboutAndExit() {
    QVERIFY(App().InitInstance({}));
    // About runs the fixture's about dialog, which counts itself in aboutShown.
    App().MainFrame()->Router().Execute(cmd::kAbout);
    QCOMPARE(fixture_->aboutShown, 1);
    // Exit with no session hides the main frame.
    App().MainFrame()->Router().Execute(cmd::kExit);
    QVERIFY(!App().MainFrame()->isVisible());
}

// Exit closes both windows of a session at once: one question, and the
// session goes once, whichever window's departure is handled first.
void TerminalAppTest::exitWithTwoWindowsOfOneSession() {
    QVERIFY(App().InitInstance({}));
    QVERIFY(fixture_->NewLocalSession() != nullptr);
    App().MainFrame()->Router().Execute(cmd::kNewWindow);
    QCOMPARE(App().MainFrame()->SessionWindows().size(), 2);
    fixture_->platform.messageBoxAnswer = IDYES;
    App().MainFrame()->Router().Execute(cmd::kExit);
    // Exit with two windows on the one connected session asks a single question.
    QCOMPARE(fixture_->platform.messages.size(), size_t(1));
    QTRY_VERIFY(App().Documents().empty());
    QVERIFY(App().MainFrame()->SessionWindows().isEmpty());
    QVERIFY(!App().MainFrame()->isVisible());
}

QTEST_MAIN(TerminalAppTest)
#include "terminal_app_test.moc"
