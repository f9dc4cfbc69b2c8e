// SSH sessions of the session document against a private sshd: the host-key
// and password questions reach the window thread, and closing the session
// while a question is open ends it at once. Also the two dialogs themselves.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <fstream>

#include "session/ssh_dialogs.h"
#include "session/vt420_doc.h"
#include "settings/session_schema.h"
#include "tests/common/ssh_daemon.h"
#include "tests/common/test_platform.h"

namespace {

// Waits up to 2000 × 5 ms, about 10 s, which leaves time for the SSH handshake and both questions.
bool WaitForState(CVT420Doc& doc, TransportState state) {
    for (int i = 0; i < 2000 && doc.Session().State() != state; ++i) {
        QTest::qWait(5);
    }
    return doc.Session().State() == state;
}

bool Exists(const std::string& path) {
    // Checks only that the file opens for reading.
    return std::ifstream(path).good();
}

}  // namespace

class CSshSessionDocTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void questionsAreAnsweredOnTheWindowThread();
    void closingWhileAQuestionIsOpenEndsTheSession();
    void hostKeyDialogShowsTheKeyAndItsChoices();
    void passwordDialogMasksTheField();

private:
    void UseHome(bool withKey);
    std::string KnownHosts() const { return home_ + "/.ssh/known_hosts"; }

    std::unique_ptr<CTestSshDaemon> daemon_;
    std::string home_;
};

void CSshSessionDocTest::initTestCase() {
    // Without the tools no daemon is made, and UseHome then skips each session test. SSH_AUTH_SOCK
    // is removed so no agent found through it takes part in authentication.
    if (!CTestSshDaemon::Available()) {
        return;
    }
    daemon_ = std::make_unique<CTestSshDaemon>();
    ::unsetenv("SSH_AUTH_SOCK");
}

void CSshSessionDocTest::cleanupTestCase() {
    daemon_.reset();
}

void CSshSessionDocTest::UseHome(bool withKey) {
    // Skips when no daemon was made, and fails with the daemon's own reason if it is not running.
    // HOME then points at a fresh client home, so known_hosts is looked up under home_.
    if (!daemon_) {
        QSKIP("sshd, ssh-keygen or root rights are missing");
    }
    QVERIFY2(daemon_->Running(), daemon_->Problem().c_str());
    home_ = daemon_->MakeClientHome(withKey);
    ::setenv("HOME", home_.c_str(), 1);
}

// `-S user@host port`: the unknown key and then the password are asked on the
// window thread; the remembered key is written to known_hosts.
void CSshSessionDocTest::questionsAreAnsweredOnTheWindowThread() {
    UseHome(false);
    CTestPlatform platform;
    CVT420Doc doc(platform, nullptr);
    std::vector<SshHostKey> keys;
    std::vector<std::string> users;
    // Starts true and is ANDed on every prompt call, so a single call off the window thread leaves
    // it false.
    bool onWindowThread = true;
    CDocPrompts prompts;
    prompts.hostKey = [&](const SshHostKey& key) {
        onWindowThread = onWindowThread && QThread::currentThread() == doc.thread();
        keys.push_back(key);
        // Choosing ConnectAndRemember is what makes known_hosts appear below.
        return HostKeyDecision::ConnectAndRemember;
    };
    prompts.password = [&](const std::string& user, const std::string&) -> std::optional<std::string> {
        onWindowThread = onWindowThread && QThread::currentThread() == doc.thread();
        users.push_back(user);
        return std::string(CTestSshDaemon::kPassword);
    };
    doc.SetPrompts(prompts);
    // OpenSshSession returns before the connection exists; the state is waited for separately.
    QVERIFY(doc.OpenSshSession(QString(CTestSshDaemon::kUser), QStringLiteral("127.0.0.1"), daemon_->Port()));
    QCOMPARE(doc.Title(), QStringLiteral("New Connection to 127.0.0.1"));
    QCOMPARE(doc.Settings().GetInt(setting::HostType), kHostTypeSsh);
    QVERIFY(WaitForState(doc, TransportState::Connected));
    QVERIFY(onWindowThread);
    QCOMPARE(keys.size(), size_t{1});
    QCOMPARE(keys[0].fingerprint, daemon_->HostKeyFingerprint());
    QCOMPARE(users, std::vector<std::string>{CTestSshDaemon::kUser});
    QVERIFY(Exists(KnownHosts()));
    // Yes is set so ConfirmDisconnect closes the session without further prompts.
    platform.messageBoxAnswer = IDYES;
    QVERIFY(doc.ConfirmDisconnect());
    QCOMPARE(doc.Session().State(), TransportState::Closed);
}

// The user closes the session while the host-key dialog is still open: the
// reader stops waiting for the dialog, the session closes, and the answer the
// dialog gives afterwards is not used.
void CSshSessionDocTest::closingWhileAQuestionIsOpenEndsTheSession() {
    UseHome(true);
    CTestPlatform platform;
    // Yes is set before the session starts, because the host-key prompt itself calls
    // ConfirmDisconnect.
    platform.messageBoxAnswer = IDYES;
    CVT420Doc doc(platform, nullptr);
    bool closed = false;
    CDocPrompts prompts;
    prompts.hostKey = [&](const SshHostKey&) {
        // The session is closed from inside the open host-key question; the answer returned
        // afterwards must be ignored.
        closed = doc.ConfirmDisconnect();
        return HostKeyDecision::ConnectAndRemember;
    };
    doc.SetPrompts(prompts);
    QVERIFY(doc.OpenSshSession(QString(CTestSshDaemon::kUser), QStringLiteral("127.0.0.1"), daemon_->Port()));
    QVERIFY(WaitForState(doc, TransportState::Closed));
    QVERIFY(closed);
    // Gives a late use of the answer 50 ms to write known_hosts before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!Exists(KnownHosts()));
}

void CSshSessionDocTest::hostKeyDialogShowsTheKeyAndItsChoices() {
    // Host, port, key type and fingerprint, as the label checks below show.
    const SshHostKey key{"box.example", 2222, "ssh-ed25519", "SHA256:abcDEF012"};
    const struct {
        const char* button;
        const char* label;
        HostKeyDecision decision;
    } cases[] = {
        {"remember", "Connect and remember", HostKeyDecision::ConnectAndRemember},
        {"once", "Connect once", HostKeyDecision::ConnectOnce},
        {"cancel", "Cancel", HostKeyDecision::Cancel},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, since clicking a button decides it.
        CHostKeyDlg dialog(key);
        const QString text = dialog.findChild<QLabel*>("hostKeyText")->text();
        QVERIFY2(text.contains("box.example port 2222"), qPrintable(text));
        QVERIFY2(text.contains("ssh-ed25519"), qPrintable(text));
        QVERIFY2(text.contains("SHA256:abcDEF012"), qPrintable(text));
        auto* button = dialog.findChild<QPushButton*>(c.button);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), QString(c.label));
        // Only Cancel is the default button.
        QCOMPARE(button->isDefault(), c.decision == HostKeyDecision::Cancel);
        button->click();
        QCOMPARE(dialog.Decision(), c.decision);
    }
}

void CSshSessionDocTest::passwordDialogMasksTheField() {
    CPasswordDlg dialog("me", "box.example");
    // The password field masks what is typed.
    QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
}

QTEST_MAIN(CSshSessionDocTest)
#include "ssh_session_doc_test.moc"
