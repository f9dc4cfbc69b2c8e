// zvrun over SSH against a private OpenSSH daemon on loopback: host-key
// policy, key and password logins, and the exit status when it cannot log in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/common/ssh_daemon.h"
#include "zvrun_test_support.h"

namespace zvrun_test {
namespace {

// Reads a whole file into a string; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The shell answers with a marker that its own echo of the command cannot hold.
constexpr const char* kShellScript =
    "term.Send(\"echo ZV$((6*7)) $TERM $(stty size)<CR>\");\n"
    "r = term.Wait(\"ZV42 vt420 24 80\", 30);\n"
    "MessageBox(\"shell [\" + r + \"]\");\n"
    "term.Send(\"exit<CR>\");\n";

// One daemon serves the whole suite: it is made in SetUpTestSuite and deleted in
// TearDownTestSuite. Each test gets its own scratch folder and client home.
class ZvrunSshTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { daemon_ = new CTestSshDaemon(); }
    static void TearDownTestSuite() {
        delete daemon_;
        daemon_ = nullptr;
    }

    // Skips when the tools are missing. SSH_AUTH_SOCK is removed so that no running agent can log
    // in; only the client home's key or the Password setting can.
    void SetUp() override {
        if (!CTestSshDaemon::Available()) {
            GTEST_SKIP() << "sshd, ssh-keygen or root rights are missing";
        }
        ASSERT_TRUE(daemon_->Running()) << daemon_->Problem();
        ::unsetenv("SSH_AUTH_SOCK");
    }

    // zvrun's HOME (and so its ~/.ssh) is a fresh folder; the other tests of
    // the program get the HOME they started with back.
    void UseHome(bool withKey) {
        // HOME is saved only on the first call, so a second UseHome in the same test does not save
        // the fresh home as the one to restore.
        if (const char* home = std::getenv("HOME"); home != nullptr && !savedHome_) {
            savedHome_ = home;
        }
        // UseHome(false) is used by the password test, where no key may log in.
        home_ = daemon_->MakeClientHome(withKey);
        ::setenv("HOME", home_.c_str(), 1);
    }
    // Puts back the HOME saved by UseHome so that later tests in the process see the HOME they
    // started with.
    void TearDown() override {
        if (savedHome_) {
            ::setenv("HOME", savedHome_->c_str(), 1);
        }
    }

    std::string Target() const {
        return std::string(CTestSshDaemon::kUser) + "@127.0.0.1:" + std::to_string(daemon_->Port());
    }
    std::string KnownHosts() const { return home_ + "/.ssh/known_hosts"; }

    // The caller's options come first; TermID=0, a 60-second time-out and the shell script are
    // added after them, so the script path is always the last argument.
    RunResult RunShell(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(),
                         {"--set", "TermID=0", "--timeout", "60", scratch_.Write("shell.zvs", kShellScript)});
        return scratch_.Run(arguments);
    }

    static CTestSshDaemon* daemon_;
    CScratch scratch_;
    std::string home_;
    std::optional<std::string> savedHome_;
};

CTestSshDaemon* ZvrunSshTest::daemon_ = nullptr;

// With no known_hosts entry and no accept option, the run fails with status 2, shows the daemon's
// fingerprint, never reaches the script, and creates no known_hosts file.
TEST_F(ZvrunSshTest, UnknownHostKeyIsRefusedWithItsFingerprint) {
    UseHome(true);
    const RunResult result = RunShell({"--ssh", Target()});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(daemon_->HostKeyFingerprint()), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("shell ["), std::string::npos) << result.err;
    EXPECT_FALSE(std::ifstream(KnownHosts()).good());
}

TEST_F(ZvrunSshTest, AcceptedNewHostKeyIsRememberedAndTheShellRuns) {
    UseHome(true);
    RunResult result = RunShell({"--ssh", Target(), "--accept-new-host-key"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("shell [ZV42 vt420 24 80]"), std::string::npos) << result.err;
    const std::string known = ReadText(KnownHosts());
    EXPECT_NE(known.find("[127.0.0.1]:" + std::to_string(daemon_->Port()) + " ssh-ed25519 "),
              std::string::npos)
        << known;
    // Known now: no option needed.
    result = RunShell({"--ssh", Target()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadText(KnownHosts()), known);
}

// known_hosts holds only the foreign line. Even with the accept option the run fails with status
// 2, names the host and the file, and does not rewrite the file.
TEST_F(ZvrunSshTest, ChangedHostKeyIsRefusedEvenWithTheOption) {
    UseHome(true);
    const std::string line = daemon_->ForeignKnownHostsLine();
    { std::ofstream(KnownHosts()) << line; }
    const RunResult result = RunShell({"--ssh", Target(), "--accept-new-host-key"});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("127.0.0.1"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(KnownHosts()), std::string::npos) << result.err;
    EXPECT_EQ(ReadText(KnownHosts()), line);
}

// The session settings alone make an SSH session; the Password setting logs in
// where no key does, and a wrong one ends the run at once with status 2.
TEST_F(ZvrunSshTest, PasswordLoginBySettings) {
    UseHome(false);
    // HostType=4 together with host, port and user settings makes the SSH session without --ssh.
    const std::vector<std::string> session = {"--set",
                                              "HostType=4",
                                              "--set",
                                              "HostName=127.0.0.1",
                                              "--set",
                                              "Port=" + std::to_string(daemon_->Port()),
                                              "--set",
                                              std::string("UserID=") + CTestSshDaemon::kUser,
                                              "--accept-new-host-key"};
    std::vector<std::string> good = session;
    good.insert(good.end(), {"--set", std::string("Password=") + CTestSshDaemon::kPassword});
    RunResult result = RunShell(good);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("shell [ZV42 vt420 24 80]"), std::string::npos) << result.err;

    std::vector<std::string> bad = session;
    bad.insert(bad.end(), {"--set", "Password=not-the-password"});
    result = RunShell(bad);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("refused"), std::string::npos) << result.err;
    // The wrong password must not be echoed into the error text.
    EXPECT_EQ(result.err.find("not-the-password"), std::string::npos) << result.err;
    // The refusal must come well within the 60-second time-out that RunShell sets.
    EXPECT_LT(result.elapsed, std::chrono::seconds(15));
}

// Each target lacks a user, a host or a port value, or gives port 0 or 99999; all are option
// errors with status 4, as is giving --ssh together with --host.
TEST(ZvrunSshOptions, BadTargetsAreRefused) {
    CScratch scratch;
    const std::string script = scratch.Write("s.zvs", "x = 1;\n");
    for (const char* target : {"@host", "user@", "user@host:0", "user@host:99999", "host:"}) {
        SCOPED_TRACE(target);
        const RunResult result = scratch.Run({"--ssh", target, script});
        EXPECT_EQ(result.status, 4) << result.err;
    }
    const RunResult both = scratch.Run({"--ssh", "h", "--host", "h", script});
    EXPECT_EQ(both.status, 4) << both.err;
}

}  // namespace
}  // namespace zvrun_test
