// The session document: titles, the disconnect question, the session
// commands and their state, capture, Run Script, Save Settings As Template,
// opening session files and the status panes.
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "session/doc_dialogs.h"
#include "session/vt420_doc.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"
#include "shell/command_ids.h"
#include "tests/common/test_platform.h"

namespace {

// The connection choice that OnNewDocument opens as a Local session, whose title names "Echo".
constexpr int kLocal = 2;

// Builds a connection dialog that leaves the settings untouched and returns the given choice; -1
// cancels.
CVT420Doc::ConnectionDialog Choose(int choice) {
    return [choice](CSessionSettings&) { return choice; };
}

// Polls up to 500 times, 5 ms apart (about 2.5 s), then checks once more, so a state reached on
// the last wait still counts.
bool WaitForState(CVT420Doc& doc, TransportState state) {
    for (int i = 0; i < 500 && doc.Session().State() != state; ++i) {
        QTest::qWait(5);
    }
    return doc.Session().State() == state;
}

// Sends text through the Local loop-back and waits until it is displayed.
bool Type(CVT420Doc& doc, const std::string& text, int column) {
    // Only the cursor column is compared, so callers pass the column where the text ends, counted
    // from 0 ("captured" ends at 8). The lock is held only while checking, and qWait runs after it
    // is released.
    doc.Session().Transport()->Send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard guard(doc.Terminal().ScreenLock());
            if (doc.Terminal().CursorColumn() == column) {
                return true;
            }
        }
        QTest::qWait(5);
    }
    return false;
}

std::vector<CTestPlatform::ShownMessage> Messages(CTestPlatform& platform) {
    // Copies the messages under platform.lock, so they are never read while another holder of the
    // lock is changing them.
    std::lock_guard guard(platform.lock);
    return platform.messages;
}

CommandState StateOf(CVT420Doc& doc, int id) {
    CommandState state;
    // Same rule as in the print tests: a command without an update handler stops the run.
    if (!doc.OnUpdateCommand(id, state)) {
        qFatal("no update handler for command %d", id);
    }
    return state;
}

}  // namespace

class CSessionDocTest : public QObject {
    Q_OBJECT
private slots:
    void newSessionTitles();
    void cancelledNewConnectionGivesNoSession();
    void openedSessionFiles();
    void disconnectQuestion();
    void historyCommandsAndTheirState();
    void statusPanes();
    void captureToFile();
    void runScriptOnUnreadableFile();
    void saveSettingsAsTemplate();
};

// New: "New Connection to " and the description; after a save the file title,
// ": Connection to " and the description.
void CSessionDocTest::newSessionTitles() {
    CTestPlatform platform;
    CVT420Doc local(platform, nullptr);
    QSignalSpy titled(&local, &CVT420Doc::titleChanged);
    QVERIFY(local.OnNewDocument(Choose(kLocal)));
    QCOMPARE(local.Title(), QStringLiteral("New Connection to Echo"));
    QVERIFY(titled.count() >= 1);
    local.SetPathName(QStringLiteral("/somewhere/work.zvq"));
    QCOMPARE(local.Title(), QStringLiteral("work: Connection to Echo"));
    QCOMPARE(local.PathName(), QStringLiteral("/somewhere/work.zvq"));

    CVT420Doc telnet(platform, nullptr);
    // The Telnet title comes from the host name; with port 1 nobody waits for a connection.
    QVERIFY(telnet.OnNewDocument([](CSessionSettings& settings) {
        settings.SetString(setting::HostName, "127.0.0.1");
        settings.SetInt(setting::Port, 1);
        return 0;
    }));
    QCOMPARE(telnet.Title(), QStringLiteral("New Connection to 127.0.0.1"));

    CVT420Doc host(platform, nullptr);
    // The host session stores the given port in its settings.
    QVERIFY(host.OpenHostSession(QStringLiteral("127.0.0.1"), 1));
    QCOMPARE(host.Title(), QStringLiteral("New Connection to 127.0.0.1"));
    QCOMPARE(host.Settings().GetInt(setting::Port), 1);
}

void CSessionDocTest::cancelledNewConnectionGivesNoSession() {
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    // A cancelled dialog makes OnNewDocument fail and creates no transport.
    QVERIFY(!doc.OnNewDocument(Choose(-1)));
    QVERIFY(doc.Session().Transport() == nullptr);
}

// A Local session file opens and is titled after its file; an unknown
// HostType gives no session and no message; a damaged file the load error.
void CSessionDocTest::openedSessionFiles() {
    QTemporaryDir dir;
    // Writes a session file with only HostType set; a failed write stops the run.
    auto write = [&](const char* name, int hostType) {
        CSessionSettings settings;
        settings.SetInt(setting::HostType, hostType);
        std::string error;
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (!SaveSessionFile(path.toStdString(), settings, KeyMap(), {}, error)) {
            qFatal("cannot write %s", error.c_str());
        }
        return path;
    };
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    QVERIFY(doc.OnOpenDocument(write("work.zvq", kLocal)));
    QCOMPARE(doc.Title(), QStringLiteral("work: Connection to Echo"));

    CVT420Doc odd(platform, nullptr);
    // HostType 7 is refused without a message.
    QVERIFY(!odd.OnOpenDocument(write("odd.zvq", 7)));
    QVERIFY(Messages(platform).empty());

    const QString damaged = dir.filePath(QStringLiteral("damaged.zvq"));
    // Arbitrary text instead of a session file gives exactly one message.
    std::ofstream(damaged.toStdString()) << "not a session file";
    CVT420Doc broken(platform, nullptr);
    QVERIFY(!broken.OnOpenDocument(damaged));
    QCOMPARE(Messages(platform).size(), size_t{1});
    QCOMPARE(Messages(platform)[0].text, std::string("Unexpected file format."));
}

// Connected: the question with No as default; No keeps the connection, Yes
// ends it; once closed nothing is asked.
void CSessionDocTest::disconnectQuestion() {
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    QVERIFY(doc.OnNewDocument(Choose(kLocal)));
    QVERIFY(WaitForState(doc, TransportState::Connected));
    QSignalSpy closing(&doc, &CVT420Doc::closeRequested);

    // With No, Close is handled (returns true), but closeRequested is not emitted and the
    // connection stays.
    platform.messageBoxAnswer = IDNO;
    QVERIFY(doc.OnCommand(cmd::kClose));
    QCOMPARE(closing.count(), 0);
    QCOMPARE(doc.Session().State(), TransportState::Connected);
    const auto asked = Messages(platform);
    QCOMPARE(asked.size(), size_t{1});
    QCOMPARE(asked[0].text,
             std::string("This session is still connected with remote host,\nAre you sure to disconnect?"));
    QCOMPARE(asked[0].caption, std::string("New Connection to Echo"));
    // MB_DEFBUTTON2 makes No the default button.
    QCOMPARE(asked[0].style, unsigned{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2});

    platform.messageBoxAnswer = IDYES;
    // With Yes the transport is closed by the time ConfirmDisconnect returns, without waiting.
    QVERIFY(doc.ConfirmDisconnect());
    QCOMPARE(doc.Session().State(), TransportState::Closed);
    // Once closed, Close asks nothing: the count stays at 2, one message from the No and one from
    // ConfirmDisconnect.
    QVERIFY(doc.OnCommand(cmd::kClose));
    QCOMPARE(closing.count(), 1);
    QCOMPARE(Messages(platform).size(), size_t{2});
}

// History carries a check mark; Clear History needs History on and a stored
// line; turning History off empties it.
void CSessionDocTest::historyCommandsAndTheirState() {
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    QVERIFY(doc.OnNewDocument(Choose(kLocal)));
    QVERIFY(StateOf(doc, cmd::kHistory).checked);
    QVERIFY(!StateOf(doc, cmd::kClearHistory).enabled);
    // 30 line feeds push lines into history; "end" leaves the cursor at column 3.
    QVERIFY(Type(doc, std::string(30, '\n') + "end", 3));
    QVERIFY(StateOf(doc, cmd::kClearHistory).enabled);

    QVERIFY(doc.OnCommand(cmd::kClearHistory));
    QVERIFY(!StateOf(doc, cmd::kClearHistory).enabled);
    // The "\r" returns to column 0 first, so "again" ends at column 5 and not at 3 + 5 = 8.
    QVERIFY(Type(doc, "\r" + std::string(30, '\n') + "again", 5));
    QVERIFY(StateOf(doc, cmd::kClearHistory).enabled);

    // Turning History off also empties the stored lines; the count is read under the screen lock.
    QVERIFY(doc.OnCommand(cmd::kHistory));
    QVERIFY(!StateOf(doc, cmd::kHistory).checked);
    QVERIFY(!StateOf(doc, cmd::kClearHistory).enabled);
    {
        std::lock_guard guard(doc.Terminal().ScreenLock());
        QCOMPARE(doc.Terminal().Screen().HistoryCount(), 0);
    }
    QVERIFY(doc.OnCommand(cmd::kHistory));
    QVERIFY(StateOf(doc, cmd::kHistory).checked);
}

void CSessionDocTest::statusPanes() {
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    QVERIFY(doc.OnNewDocument(Choose(kLocal)));
    // The home position shows "1:1"; after ESC[3;5H (row 3, column 5) the pane shows "5:3", column
    // first, while Type waits for column 4 counted from 0.
    QCOMPARE(doc.PaneText(cmd::kPaneCursor), QStringLiteral("1:1"));
    QCOMPARE(doc.PaneText(cmd::kPanePrinting), QString());
    QVERIFY(Type(doc, "\x1b[3;5H", 4));
    QCOMPARE(doc.PaneText(cmd::kPaneCursor), QStringLiteral("5:3"));
    QVERIFY(StateOf(doc, cmd::kPaneCursor).enabled);
}

// A file that cannot be created is reported and capture stays off; otherwise
// displayed text reaches the file until capture is switched off.
void CSessionDocTest::captureToFile() {
    QTemporaryDir dir;
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    QVERIFY(doc.OnNewDocument(Choose(kLocal)));
    // Folders under this path do not exist, so the file cannot be created.
    QString answer = dir.filePath(QStringLiteral("missing/folder/capture.txt"));
    CDocPrompts prompts;
    prompts.captureFile = [&] { return answer; };
    doc.SetPrompts(prompts);

    // The command still counts as handled; only the check mark and the message show the failure.
    QVERIFY(doc.OnCommand(cmd::kCapture));
    QVERIFY(!StateOf(doc, cmd::kCapture).checked);
    QCOMPARE(Messages(platform).size(), size_t{1});
    QCOMPARE(Messages(platform)[0].text, std::string("Cannot create the file."));

    answer = dir.filePath(QStringLiteral("capture.txt"));
    QVERIFY(doc.OnCommand(cmd::kCapture));
    QVERIFY(StateOf(doc, cmd::kCapture).checked);
    QVERIFY(Type(doc, "captured", 8));
    QVERIFY(doc.OnCommand(cmd::kCapture));
    QVERIFY(!StateOf(doc, cmd::kCapture).checked);
    // Text displayed after capture is switched off stays out of the file, so the file holds
    // exactly "captured" with no line end.
    QVERIFY(Type(doc, "\r\nlater", 5));
    std::ifstream in(answer.toStdString());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QCOMPARE(text, std::string("captured"));
}

void CSessionDocTest::runScriptOnUnreadableFile() {
    QTemporaryDir dir;
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    QVERIFY(doc.OnNewDocument(Choose(kLocal)));
    CDocPrompts prompts;
    prompts.scriptFile = [&] { return dir.path(); };  // a folder cannot be read as a script
    doc.SetPrompts(prompts);
    QVERIFY(doc.OnCommand(cmd::kRunScript));
    // The error message arrives after OnCommand returns, so its count is polled.
    QTRY_COMPARE(Messages(platform).size(), size_t{1});
    QCOMPARE(Messages(platform)[0].text, std::string("Cannot load script file."));
}

// The dialog: a name is required; a saved template is listed next time and
// selecting it fills the name; an unusable name is reported.
void CSessionDocTest::saveSettingsAsTemplate() {
    QTemporaryDir dir;
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    // Saves go to the first folder ("user"), as the file check below shows; both folders are given
    // for listing.
    doc.SetTemplateFolders({dir.filePath(QStringLiteral("user")).toStdString(), dir.path().toStdString()});
    bool asked = false;
    CDocPrompts prompts;
    prompts.saveTemplate = [&](CVT420Doc&) { asked = true; };
    doc.SetPrompts(prompts);
    // Save As Template only opens the prompt set here.
    QVERIFY(doc.OnCommand(cmd::kSaveAsTemplate));
    QVERIFY(asked);

    auto save = [&doc](const std::string& name) { return doc.SaveTemplate(name); };
    CSaveTemplateDlg first(platform, ListTemplates(doc.TemplateFolders()), save);
    QCOMPARE(first.windowTitle(), QStringLiteral("Save Settings As Template"));
    QCOMPARE(first.TemplateList()->count(), 0);
    // With an empty name the dialog stays open (Rejected) and asks for a name.
    first.accept();
    QCOMPARE(first.result(), int{QDialog::Rejected});
    QCOMPARE(Messages(platform).back().text, std::string("Please select or type a template name."));
    // A name with a slash cannot be saved and gets its own message.
    first.NameEdit()->setText(QStringLiteral("a/b"));
    first.accept();
    QCOMPARE(first.result(), int{QDialog::Rejected});
    QCOMPARE(Messages(platform).back().text,
             std::string("Cannot save to this template. Check template name."));
    first.NameEdit()->setText(QStringLiteral("x"));
    first.accept();
    QCOMPARE(first.result(), int{QDialog::Accepted});
    // The template is written to the first folder as name.zvq.
    QVERIFY(std::filesystem::exists(dir.filePath(QStringLiteral("user/x.zvq")).toStdString()));

    CSaveTemplateDlg second(platform, ListTemplates(doc.TemplateFolders()), save);
    QCOMPARE(second.TemplateList()->count(), 1);
    QCOMPARE(second.TemplateList()->item(0)->text(), QStringLiteral("x"));
    // Selecting a listed template copies its name into the edit field.
    second.TemplateList()->setCurrentRow(0);
    QCOMPARE(second.NameEdit()->text(), QStringLiteral("x"));
}

QTEST_MAIN(CSessionDocTest)
#include "session_doc_test.moc"
