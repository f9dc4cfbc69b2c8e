// zvrun against a real Telnet daemon on loopback that asks for a login: the
// session's login script (the default Script setting) logs in, and the user's
// script then sees the shell prompt.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "zvrun_test_support.h"

namespace zvrun_test {
namespace {

// The login account that EnsureTestUser creates, or whose password it resets, in SetUp.
constexpr const char* kUser = "zvruntest";
constexpr const char* kPassword = "Zv-run-7731";

// Requires an executable telnetd at this fixed path and socat on the PATH; otherwise the fixture
// skips.
bool HaveTelnetDaemon() {
    return ::access("/usr/sbin/telnetd", X_OK) == 0 && std::system("command -v socat >/dev/null 2>&1") == 0;
}

class ZvrunTelnetTest : public ::testing::Test {
protected:
    // The tool and account checks come before the daemon is started, so a machine without them or
    // without root skips instead of failing.
    void SetUp() override {
        if (!HaveTelnetDaemon()) {
            GTEST_SKIP() << "telnetd (inetutils-telnetd) or socat is not installed";
        }
        std::string why;
        if (!EnsureTestUser(kUser, kPassword, why)) {
            GTEST_SKIP() << why;
        }
        m_daemon = std::make_unique<CLoginDaemon>();
        ASSERT_TRUE(m_daemon->Running()) << "the Telnet daemon did not start";
    }

    // LoginScript=1 turns on the session's login script, which answers the daemon's prompts with
    // UserID and Password.
    std::vector<std::string> LoginOptions(const std::string& password) const {
        return {"--host",    "127.0.0.1:" + std::to_string(m_daemon->Port()),
                "--set",     "LoginScript=1",
                "--set",     std::string("UserID=") + kUser,
                "--set",     "Password=" + password,
                "--timeout", "60"};
    }

    std::unique_ptr<CLoginDaemon> m_daemon;
};

TEST_F(ZvrunTelnetTest, LoginScriptLogsInAndTheShellPromptIsSeen) {
    CScratch scratch;
    std::vector<std::string> arguments = LoginOptions(kPassword);
    // --screen prints the final page to standard output, where the daemon's "login:" prompt must
    // appear as evidence that the login script answered it.
    arguments.push_back("--screen");
    arguments.push_back(scratch.Write("shell.zvs",
                                      "p = term.Wait(\"$ \", 30);\n"
                                      "MessageBox(\"prompt [\" + p + \"]\");\n"
                                      "term.Send(\"echo ZV$((6*7)) $TERM<CR>\");\n"
                                      "r = term.Wait(\"ZV42 \", 30);\n"
                                      "MessageBox(\"shell [\" + r + \"]\");\n"
                                      "term.Send(\"exit<CR>\");\n"));
    const RunResult result = scratch.Run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("prompt [$ ]\n"), std::string::npos) << result.err << result.out;
    EXPECT_NE(result.err.find("shell [ZV42 ]\n"), std::string::npos) << result.err << result.out;
    EXPECT_NE(result.out.find("login:"), std::string::npos) << result.out;
}

TEST_F(ZvrunTelnetTest, WrongPasswordNeverReachesTheShell) {
    CScratch scratch;
    std::vector<std::string> arguments = LoginOptions("not-the-password");
    // The Wait pattern stops on whichever of its two texts comes first and returns the one that
    // matched, so "incorrect" shows that the shell was never reached. The script then ends by
    // itself with status 0.
    arguments.push_back(scratch.Write("shell.zvs",
                                      "p = term.Wait(\"$ |incorrect\", 30);\n"
                                      "MessageBox(\"got [\" + p + \"]\");\n"));
    const RunResult result = scratch.Run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("got [incorrect]\n"), std::string::npos) << result.err;
}

// When the host closes the connection, the session closes with AutoClose
// (the default) and ends its script; without AutoClose the script runs on.
TEST_F(ZvrunTelnetTest, ClosedConnectionEndsTheSessionWithAutoClose) {
    CScratch scratch;
    const std::string script = scratch.Write("exit.zvs",
                                             "term.Wait(\"$ \", 30);\n"
                                             "term.Send(\"exit<CR>\");\n"
                                             "term.Wait(\"never\");\n");
    std::vector<std::string> arguments = LoginOptions(kPassword);
    arguments.push_back(script);
    RunResult result = scratch.Run(arguments);
    // The host closes the connection after exit; with AutoClose the session ends while the script
    // is still waiting, giving status 2.
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("zvrun: the connection closed before the script ended"), std::string::npos)
        << result.err;

    arguments = LoginOptions(kPassword);
    // The later --timeout 3 overrides the 60 from LoginOptions. Without AutoClose the wait
    // outlasts it, so status 3 shows the run ended by time-out.
    arguments.insert(arguments.end(), {"--set", "AutoClose=0", "--timeout", "3", script});
    result = scratch.Run(arguments);
    EXPECT_EQ(result.status, 3) << result.err;
}

}  // namespace
}  // namespace zvrun_test
