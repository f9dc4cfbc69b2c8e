// Sessions against a real Telnet daemon (telnetd behind socat) on a loopback port.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/common/transport_test_support.h"
#include "transport/telnet_transport.h"

namespace {

using namespace transport_test;

class TelnetDaemonTest : public testing::Test {
protected:
    void SetUp() override {
        if (::access("/usr/sbin/telnetd", X_OK) != 0) {
            GTEST_SKIP() << "telnetd is not installed";
        }
        ASSERT_TRUE(daemon_.Running());
        session_.settings.SetString(TransportSetting::HostName, "localhost");
        session_.settings.SetInt(TransportSetting::Port, daemon_.Port());
        // On until the daemon says WILL ECHO.
        session_.settings.SetInt(TransportSetting::LocalEcho, 1);
        session_.Attach(std::make_unique<CTelnetTransport>(session_.platform));
        ASSERT_TRUE(session_.transport->Start());
        ASSERT_TRUE(session_.views.WaitForState(TransportState::Connected));
    }

    // Sends one shell command line and waits for `marker` in the output.
    bool Run(const std::string& command, const std::string& marker) {
        return session_.Send(command + "\r") && session_.sink.WaitForText(marker);
    }

    CTelnetDaemon daemon_;
    CSession session_;
};

TEST_F(TelnetDaemonTest, NegotiatesTerminalTypeAndRunsCommands) {
    ASSERT_TRUE(Run("echo T=$TERM.", "T=vt420."));
    // The daemon echoes, so it asked WILL ECHO and local echo went off.
    EXPECT_EQ(session_.settings.GetInt(TransportSetting::LocalEcho), 0);
    session_.transport->Disconnect();
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
    EXPECT_TRUE(session_.Messages().empty());
}

TEST_F(TelnetDaemonTest, ShellExitClosesQuietly) {
    ASSERT_TRUE(Run("echo ready.", "ready."));
    ASSERT_TRUE(session_.Send("exit\r"));
    ASSERT_TRUE(session_.views.WaitForClosed());
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
    EXPECT_TRUE(session_.Messages().empty());
}

// A 1 MB paste typed into `cat` (echoed back by the terminal line while it is
// sent) arrives in the file whole and in order.
TEST_F(TelnetDaemonTest, LargePasteReachesTheHostFile) {
    const std::string base = ::testing::TempDir() + "zv_paste_" + std::to_string(::getpid());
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
    ASSERT_TRUE(Run("cat > " + base + ".got; echo CAT-DONE.", "cat > "));
    ASSERT_TRUE(session_.Send(paste));
    ASSERT_TRUE(session_.Send("\x04"));  // end of file for cat
    ASSERT_TRUE(session_.sink.WaitForText("CAT-DONE.", std::chrono::seconds(120)));
    ASSERT_TRUE(Run("cmp " + base + ".got " + base + ".expected && echo SAME-FILE.", "SAME-FILE."));
    std::remove((base + ".expected").c_str());
    std::remove((base + ".got").c_str());
}

}  // namespace
