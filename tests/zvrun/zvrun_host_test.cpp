// zvrun against a scripted Telnet peer on loopback that plays a hostile or a
// plain login host: it floods the session with host-started scripts, or
// records the bytes that the login script sends.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "settings/session_file.h"
#include "settings/session_schema.h"
#include "tests/common/transport_test_support.h"
#include "zvrun_test_support.h"

namespace zvrun_test {
namespace {

using transport_test::CPeerConnection;
using transport_test::CPeerListener;

// The peer's side, run on a thread of its own while zvrun runs.
class CScriptedHost {
public:
    template <typename Play>
    explicit CScriptedHost(Play play)
        : m_thread([this, play] {
              CPeerConnection peer = m_listener.Accept();
              if (peer.Valid()) {
                  play(peer);
                  peer.WaitForEof();  // until zvrun closes the connection
              }
          }) {}
    ~CScriptedHost() { m_thread.join(); }
    CScriptedHost(const CScriptedHost&) = delete;
    CScriptedHost& operator=(const CScriptedHost&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(m_listener.Port()); }

private:
    CPeerListener m_listener;
    std::thread m_thread;
};

std::string HostScripts(int count, const std::string& text) {
    std::string requests;
    for (int i = 0; i < count; ++i) {
        requests += "\x1bP$t" + text + "\x1b\\";
    }
    return requests;
}

// Thousands of sleeping host scripts neither exhaust the threads nor keep the
// user's own wait from the text that follows them.
TEST(ZvrunHostileHost, FloodOfHostScriptsLeavesTheUsersWaitWorking) {
    CScratch scratch;
    CScriptedHost host(
        [](CPeerConnection& peer) { peer.Send(HostScripts(3000, "sys.Sleep(100000);") + "DONE\r\n"); });
    const RunResult result = scratch.Run({"--host", host.Address(), "--timeout", "60",
                                          scratch.Write("wait.zvs",
                                                        "r = term.Wait(\"DONE\", 20);\n"
                                                        "MessageBox(\"saw [\" + r + \"]\");\n")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("saw [DONE]\n"), std::string::npos) << result.err;
    EXPECT_LT(result.elapsed, 20s);
}

// With too little room for a thousand threads, a thousand host scripts do not
// take zvrun down: the session runs a few of them and ignores the others.
TEST(ZvrunHostileHost, HostScriptsWithinALimitOfThreadsDoNotAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit allows";
#endif
    CScratch scratch;
    CScriptedHost host(
        [](CPeerConnection& peer) { peer.Send(HostScripts(1000, "sys.Sleep(100000);") + "DONE\r\n"); });
    RunExtras extras;
    extras.addressSpace = size_t{1} << 30;  // room for about a hundred thread stacks
    const RunResult result = scratch.Run({"--host", host.Address(), "--timeout", "60",
                                          scratch.Write("wait.zvs",
                                                        "r = term.Wait(\"DONE\", 20);\n"
                                                        "MessageBox(\"saw [\" + r + \"]\");\n")},
                                         extras);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("saw [DONE]\n"), std::string::npos) << result.err;
}

// The login script sends the user id and the password byte for byte, with
// the session's default script and with the default script that session
// files of earlier versions hold.
constexpr const char* kUser = "x<ESC>y";
constexpr const char* kPassword = "a<<b";
constexpr const char* kEarlierDefaultScript =
    "term.Wait(\"name:|NAME:|login:|LOGIN:\");\r\nterm.Send(term.UserID+\"<CR>\");\r\n"
    "term.Wait(\"word:|WORD:\");\r\nterm.Send(term.Password+\"<CR>\");\r\n";

struct LoginBytes {
    std::string user;
    std::string password;
};

CScriptedHost LoginHost(LoginBytes& seen) {
    return CScriptedHost([&seen](CPeerConnection& peer) {
        peer.Send("Welcome\r\nlogin: ");
        peer.ReadUntil("\r", seen.user);
        peer.Send("\r\nPassword: ");
        peer.ReadUntil("\r", seen.password);
        peer.Send("\r\n$ ");
    });
}

constexpr const char* kShellScript = "r = term.Wait(\"$ \", 20);\nMessageBox(\"shell [\" + r + \"]\");\n";

TEST(ZvrunLogin, DefaultScriptSendsUserIdAndPasswordByteForByte) {
    CScratch scratch;
    LoginBytes seen;
    {
        CScriptedHost host = LoginHost(seen);
        const RunResult result =
            scratch.Run({"--host", host.Address(), "--set", "LoginScript=1", "--set",
                         std::string("UserID=") + kUser, "--set", std::string("Password=") + kPassword,
                         "--timeout", "30", scratch.Write("shell.zvs", kShellScript)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("shell [$ ]\n"), std::string::npos) << result.err;
    }
    EXPECT_EQ(seen.user, std::string(kUser) + "\r");
    EXPECT_EQ(seen.password, std::string(kPassword) + "\r");
}

TEST(ZvrunLogin, EarlierDefaultScriptInASessionFileLogsInToo) {
    CScratch scratch;
    LoginBytes seen;
    {
        CScriptedHost host = LoginHost(seen);
        CSessionSettings settings;
        settings.SetInt(setting::HostType, 0);
        settings.SetString(setting::HostName, "127.0.0.1");
        settings.SetInt(setting::Port, std::stoi(host.Address().substr(host.Address().find(':') + 1)));
        settings.SetInt(setting::LoginScript, 1);
        settings.SetString(setting::UserID, kUser);
        settings.SetString(setting::Password, kPassword);
        settings.SetString(setting::Script, kEarlierDefaultScript);
        std::string error;
        const std::string file = scratch.Path() + "/login.zvq";
        ASSERT_TRUE(SaveSessionFile(file, settings, KeyMap(), {}, error)) << error;
        const RunResult result =
            scratch.Run({"--session", file, "--timeout", "30", scratch.Write("shell.zvs", kShellScript)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("shell [$ ]\n"), std::string::npos) << result.err;
    }
    EXPECT_EQ(seen.user, std::string(kUser) + "\r");
    EXPECT_EQ(seen.password, std::string(kPassword) + "\r");
}

}  // namespace
}  // namespace zvrun_test
