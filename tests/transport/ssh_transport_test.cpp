// SSH sessions against a private OpenSSH daemon on a loopback port, and
// against peers that misbehave.
#include "transport/ssh_transport.h"

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/common/ssh_daemon.h"
#include "tests/common/transport_test_support.h"

namespace {

using namespace transport_test;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder) != nullptr) {
            ++count;
        }
        ::closedir(folder);
    }
    return count;
}

// Answers the questions as told and records them.
class CScriptedPrompts : public ISshPrompts {
public:
    HostKeyDecision AskUnknownHostKey(const SshHostKey& key) override {
        std::lock_guard guard(lock_);
        keys.push_back(key);
        return decision;
    }
    std::optional<std::string> AskPassword(const std::string& user, const std::string&,
                                           const std::string&) override {
        std::lock_guard guard(lock_);
        passwordUsers.push_back(user);
        if (passwords.empty()) {
            return std::nullopt;
        }
        std::string next = passwords.front();
        passwords.erase(passwords.begin());
        return next;
    }

    HostKeyDecision decision = HostKeyDecision::Cancel;
    std::vector<std::string> passwords;
    std::vector<SshHostKey> keys;
    std::vector<std::string> passwordUsers;

private:
    std::mutex lock_;
};

// One daemon for the whole suite (starting one takes a while).
class SshDaemonTest : public testing::Test {
protected:
    static void SetUpTestSuite() { daemon_ = new CTestSshDaemon(); }
    static void TearDownTestSuite() {
        delete daemon_;
        daemon_ = nullptr;
    }

    void SetUp() override {
        if (!CTestSshDaemon::Available()) {
            GTEST_SKIP() << "sshd, ssh-keygen or root rights are missing";
        }
        ASSERT_TRUE(daemon_->Running()) << daemon_->Problem();
        ::unsetenv("SSH_AUTH_SOCK");
    }

    // A session to the daemon with the client's HOME at a fresh folder.
    CSshTransport& Attach(bool withKey, bool acceptNewKey = true) {
        home_ = daemon_->MakeClientHome(withKey);
        ::setenv("HOME", home_.c_str(), 1);
        session_->settings.SetString(TransportSetting::HostName, "127.0.0.1");
        session_->settings.SetInt(TransportSetting::Port, daemon_->Port());
        session_->settings.SetString(TransportSetting::UserID, CTestSshDaemon::kUser);
        session_->settings.SetInt(TransportSetting::Columns, 80);
        session_->settings.SetInt(TransportSetting::Lines, 24);
        auto transport = std::make_unique<CSshTransport>(session_->platform);
        CSshTransport& ssh = *transport;
        ssh.SetAcceptNewHostKeys(acceptNewKey);
        session_->Attach(std::move(transport));
        return ssh;
    }

    bool Connect() {
        return session_->transport->Start() && session_->views.WaitForState(TransportState::Connected);
    }

    // Waits until the connection ended, and gives the reason it failed.
    std::string FailureAfterClose() {
        EXPECT_TRUE(session_->views.WaitForClosed());
        const std::optional<ConnectAttempt> attempt = session_->transport->LastConnectAttempt();
        return attempt ? attempt->failure : std::string();
    }

    bool Run(const std::string& command, const std::string& marker) {
        return session_->Send(command + "\r") && session_->sink.WaitForText(marker);
    }

    std::string KnownHosts() const { return home_ + "/.ssh/known_hosts"; }

    void Reset() { session_ = std::make_unique<CSession>(); }

    static CTestSshDaemon* daemon_;
    std::string home_;
    std::unique_ptr<CSession> session_ = std::make_unique<CSession>();
};

CTestSshDaemon* SshDaemonTest::daemon_ = nullptr;

TEST_F(SshDaemonTest, KeyLoginGivesTheShellTheTerminalTypeAndPageSize) {
    Attach(true);
    ASSERT_TRUE(Connect());
    // The shell's output follows what the host echoes, so the markers are
    // built by the shell ("T=" "$TERM") and not found in the echo itself.
    ASSERT_TRUE(Run("echo T=$TERM. S=$(stty size).", "T=vt420. S=24 80."));
    // A page format changed by the host or the settings reaches the shell.
    session_->settings.SetInt(TransportSetting::Columns, 132);
    session_->settings.SetInt(TransportSetting::Lines, 50);
    ASSERT_TRUE(Run("echo W=$(stty size).", "W=50 132."));
    // The new host key was added to the client's known_hosts.
    EXPECT_NE(ReadFile(KnownHosts()).find("[127.0.0.1]:" + std::to_string(daemon_->Port()) + " "),
              std::string::npos);
    session_->transport->Disconnect();
    EXPECT_EQ(session_->transport->State(), TransportState::Closed);
    EXPECT_TRUE(session_->Messages().empty());
}

TEST_F(SshDaemonTest, TerminalNameFollowsTermId) {
    Attach(true);
    session_->settings.SetInt(TransportSetting::TermID, 1);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Run("echo T=$TERM.", "T=vt320."));
}

TEST_F(SshDaemonTest, PasswordFromTheSessionOrThePrompt) {
    struct Case {
        const char* name;
        const char* stored;
        std::vector<std::string> typed;
        size_t asked;
    };
    const Case cases[] = {
        {"stored password", CTestSshDaemon::kPassword, {}, 0},
        {"typed password", "", {CTestSshDaemon::kPassword}, 1},
        {"wrong stored, then typed", "wrong-one", {"wrong-two", CTestSshDaemon::kPassword}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CScriptedPrompts prompts;
        prompts.passwords = c.typed;
        CSshTransport& ssh = Attach(false);
        ssh.SetPrompts(&prompts);
        prompts.decision = HostKeyDecision::ConnectOnce;
        session_->settings.SetString(TransportSetting::Password, c.stored);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(Run("echo U=$(id -un).", std::string("U=") + CTestSshDaemon::kUser + "."));
        EXPECT_EQ(prompts.passwordUsers.size(), c.asked);
        session_->transport->Disconnect();
        Reset();
    }
}

// A wrong password ends the attempt within seconds, says so, and asks no more
// than the set number of times.
TEST_F(SshDaemonTest, WrongPasswordIsRefusedQuickly) {
    CScriptedPrompts prompts;
    prompts.passwords = {"bad-1", "bad-2", "bad-3", "bad-4"};
    CSshTransport& ssh = Attach(false);
    ssh.SetPrompts(&prompts);
    prompts.decision = HostKeyDecision::ConnectOnce;
    session_->settings.SetString(TransportSetting::Password, "bad-0");
    const auto start = Clock::now();
    ASSERT_TRUE(session_->transport->Start());
    const std::string failure = FailureAfterClose();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    EXPECT_NE(failure.find("refused"), std::string::npos) << failure;
    EXPECT_EQ(prompts.passwordUsers.size(), size_t{CSshTransport::kPasswordTries});
    const auto messages = session_->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].text.find("refused the login of zvssh"), std::string::npos) << messages[0].text;
    // The password never appears in what the user is shown.
    for (const auto& message : messages) {
        EXPECT_EQ(message.text.find("bad-"), std::string::npos) << message.text;
    }
}

TEST_F(SshDaemonTest, UnknownHostKeyWithoutAnyoneToAskIsRefused) {
    Attach(true, false);
    ASSERT_TRUE(session_->transport->Start());
    const std::string failure = FailureAfterClose();
    EXPECT_NE(failure.find(daemon_->HostKeyFingerprint()), std::string::npos) << failure;
    EXPECT_NE(failure.find("ssh-ed25519"), std::string::npos) << failure;
    EXPECT_FALSE(Exists(KnownHosts()));
}

TEST_F(SshDaemonTest, UnknownHostKeyIsAskedAbout) {
    struct Case {
        HostKeyDecision decision;
        bool connects;
        bool remembered;
    };
    const Case cases[] = {
        {HostKeyDecision::ConnectAndRemember, true, true},
        {HostKeyDecision::ConnectOnce, true, false},
        {HostKeyDecision::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.decision));
        Reset();
        CScriptedPrompts prompts;
        prompts.decision = c.decision;
        CSshTransport& ssh = Attach(true, false);
        ssh.SetPrompts(&prompts);
        ASSERT_TRUE(session_->transport->Start());
        if (c.connects) {
            ASSERT_TRUE(session_->views.WaitForState(TransportState::Connected));
            session_->transport->Disconnect();
        } else {
            FailureAfterClose();
            const auto states = session_->views.States();
            EXPECT_EQ(std::count(states.begin(), states.end(), TransportState::Connected), 0);
        }
        ASSERT_EQ(prompts.keys.size(), 1u);
        EXPECT_EQ(prompts.keys[0].type, "ssh-ed25519");
        EXPECT_EQ(prompts.keys[0].fingerprint, daemon_->HostKeyFingerprint());
        EXPECT_EQ(prompts.keys[0].port, daemon_->Port());
        EXPECT_EQ(Exists(KnownHosts()), c.remembered);
    }
}

// A changed key is refused even when new keys would be accepted, the user is
// told which host and which file, and the file stays as it was.
TEST_F(SshDaemonTest, ChangedHostKeyIsAlwaysRefused) {
    CScriptedPrompts prompts;
    prompts.decision = HostKeyDecision::ConnectAndRemember;
    CSshTransport& ssh = Attach(true, true);
    ssh.SetPrompts(&prompts);
    const std::string line = daemon_->ForeignKnownHostsLine();
    { std::ofstream(KnownHosts()) << line; }
    ASSERT_TRUE(session_->transport->Start());
    const std::string failure = FailureAfterClose();
    EXPECT_NE(failure.find("does not match"), std::string::npos) << failure;
    EXPECT_TRUE(prompts.keys.empty());
    EXPECT_EQ(ReadFile(KnownHosts()), line);
    const auto messages = session_->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].text.find("127.0.0.1"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find(KnownHosts()), std::string::npos) << messages[0].text;
}

TEST_F(SshDaemonTest, KilledServerConnectionEndsTheSession) {
    Attach(true);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Run("echo UP=$((40+2)).", "UP=42."));
    ASSERT_GT(daemon_->KillConnections(), 0);
    ASSERT_TRUE(session_->views.WaitForClosed());
    EXPECT_EQ(session_->transport->State(), TransportState::Closed);
}

// While the screen is held nothing is displayed, but typing still reaches
// the host; releasing the hold shows what waited.
TEST_F(SshDaemonTest, HoldStopsDisplayButNotTyping) {
    Attach(true);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Run("echo R=$((1+1)).", "R=2."));
    // Written by the test account, so outside the (root-owned) client home.
    const std::string flag = "/tmp/zv_ssh_held_" + std::to_string(::getpid());
    std::remove(flag.c_str());
    session_->transport->SetHold(true);
    ASSERT_TRUE(session_->Send("touch " + flag + "; echo H=$((2+2)).\r"));
    const auto deadline = Clock::now() + kGuard;
    while (!Exists(flag) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(Exists(flag));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(session_->sink.Received().find("H=4."), std::string::npos);
    session_->transport->SetHold(false);
    EXPECT_TRUE(session_->sink.WaitForText("H=4."));
    std::remove(flag.c_str());
}

// A 1 MB paste typed into `cat` arrives in the host's file whole and in order.
TEST_F(SshDaemonTest, LargePasteReachesTheHostFile) {
    Attach(true);
    ASSERT_TRUE(Connect());
    const std::string base = daemon_->Folder() + "/paste";
    std::string expected;
    std::string paste;
    for (int line = 0; expected.size() < (size_t{1} << 20); ++line) {
        std::string text = std::to_string(line) + ":";
        while (text.size() < 60) {
            text.push_back(static_cast<char>('A' + (line + text.size()) % 26));
        }
        expected += text + "\n";
        paste += text + "\r";
    }
    { std::ofstream(base + ".expected", std::ios::binary) << expected; }
    // The paste goes out once the shell has run stty (the line discipline is
    // in its cooked mode again); `cat` then reads what waits in the terminal.
    ASSERT_TRUE(Run("stty -echo; echo READY-$((2+3)).; cat > /tmp/zv_ssh_paste_$$.got; echo CAT-$((1+2)).",
                    "READY-5."));
    ASSERT_TRUE(session_->Send(paste));
    ASSERT_TRUE(session_->Send("\x04"));
    ASSERT_TRUE(session_->sink.WaitForText("CAT-3.", std::chrono::seconds(120)));
    ASSERT_TRUE(Run("cmp /tmp/zv_ssh_paste_$$.got " + base + ".expected && echo SAME-$((1+1)).; rm -f " +
                        "/tmp/zv_ssh_paste_$$.got",
                    "SAME-2."));
}

// Neither end of a session, by the user or by the host, leaves a descriptor
// open (libssh is handed a descriptor of its own).
TEST_F(SshDaemonTest, ClosedSessionLeavesNoDescriptorOpen) {
    for (const bool hostEnds : {false, true}) {
        SCOPED_TRACE(hostEnds ? "host ends" : "user ends");
        for (int round = 0; round < 4; ++round) {
            Reset();
            const int before = OpenDescriptors();
            Attach(true);
            ASSERT_TRUE(Connect());
            ASSERT_TRUE(Run("echo D=$((3+3)).", "D=6."));
            if (hostEnds) {
                ASSERT_GT(daemon_->KillConnections(), 0);
                ASSERT_TRUE(session_->views.WaitForClosed());
            }
            session_->transport->Disconnect();
            session_->transport.reset();
            EXPECT_EQ(OpenDescriptors(), before);
        }
    }
}

// Peers that are not SSH servers.
class SshHostilePeerTest : public testing::Test {
protected:
    void Attach(int port) {
        session_->settings.SetString(TransportSetting::HostName, "127.0.0.1");
        session_->settings.SetInt(TransportSetting::Port, port);
        auto transport = std::make_unique<CSshTransport>(session_->platform);
        transport->SetConnectTimeout(std::chrono::milliseconds(1000));
        session_->Attach(std::move(transport));
    }
    void Reset() { session_ = std::make_unique<CSession>(); }

    std::unique_ptr<CSession> session_ = std::make_unique<CSession>();
};

TEST_F(SshHostilePeerTest, SilentServerTimesOut) {
    CPeerListener listener;
    Attach(listener.Port());
    const auto start = Clock::now();
    ASSERT_TRUE(session_->transport->Start());
    CPeerConnection peer = listener.Accept();
    ASSERT_TRUE(peer.Valid());
    ASSERT_TRUE(session_->views.WaitForClosed());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    const std::optional<ConnectAttempt> attempt = session_->transport->LastConnectAttempt();
    ASSERT_TRUE(attempt);
    EXPECT_FALSE(attempt->failure.empty());
}

// Garbage instead of a greeting, or a close in the middle of the greeting.
TEST_F(SshHostilePeerTest, GarbageOrEarlyCloseFailsTheConnection) {
    const std::string replies[] = {
        std::string("HTTP/1.1 400 Bad Request\r\n\r\n"),
        std::string("SSH-2.0-x\r\n") + std::string(64, '\xff'),
        std::string("SSH-2.0-x\r\n\0\0\0\x0c\x0a\x14", 17),
        std::string("SSH-"),
    };
    for (const std::string& reply : replies) {
        Reset();
        CPeerListener listener;
        Attach(listener.Port());
        ASSERT_TRUE(session_->transport->Start());
        CPeerConnection peer = listener.Accept();
        ASSERT_TRUE(peer.Valid());
        peer.Send(reply);
        peer.Close();
        ASSERT_TRUE(session_->views.WaitForClosed());
        EXPECT_EQ(session_->transport->State(), TransportState::Closed);
        EXPECT_FALSE(session_->transport->LastConnectAttempt()->failure.empty());
    }
}

// Disconnecting while the handshake waits on a silent server ends it at once.
TEST_F(SshHostilePeerTest, DisconnectDuringHandshakeIsPrompt) {
    CPeerListener listener;
    Attach(listener.Port());
    static_cast<CSshTransport&>(*session_->transport).SetConnectTimeout(std::chrono::milliseconds(0));
    ASSERT_TRUE(session_->transport->Start());
    CPeerConnection peer = listener.Accept();
    ASSERT_TRUE(peer.Valid());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    session_->transport->Disconnect();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(session_->transport->State(), TransportState::Closed);
    EXPECT_TRUE(session_->Messages().empty());
}

}  // namespace
