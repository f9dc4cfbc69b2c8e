// zvrun with a modem session: a scripted Hayes modem on a pseudo-terminal,
// named in the profile's "Modems" section.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/modem/scripted_modem.h"
#include "tests/zvrun/zvrun_test_support.h"

namespace zvrun_test {
namespace {

using modem_test::CScriptedModem;

// A modem session on Modem1 dialling 5551000, which the modem connects; the
// modem's greeting is on the screen when the script starts waiting.
class ZvrunModemTest : public testing::Test {
protected:
    ZvrunModemTest() : m_modem(m_scratch.Path() + "/modem") {
        m_modem.SetGuard(std::chrono::milliseconds(20));
        m_modem.SetAnswer("5551000", CScriptedModem::Answer::Connect);
        m_modem.SetGreeting("Welcome to the modem host\r\n");
        ::mkdir((m_scratch.Path() + "/config").c_str(), 0700);
        ::mkdir((m_scratch.Path() + "/config/Trevalon").c_str(), 0700);
        m_scratch.Write("config/Trevalon/Zorvane.conf",
                        "[Modems]\nModem1=Scripted Hayes," + m_modem.Device() + ",ATZ\n");
    }

    std::vector<std::string> Arguments(const std::string& script) const {
        return {"--set",    "HostType=3",
                "--set",    "Port=0",
                "--set",    "HostName=5551000",
                "--screen", "--timeout",
                "60",       m_scratch.Write("modem.zvs", script)};
    }

    CScratch m_scratch;
    CScriptedModem m_modem;
};

TEST_F(ZvrunModemTest, ScriptOnAModemThatHangsUpEndsNormally) {
    ASSERT_TRUE(m_modem.Valid());
    const RunResult result =
        m_scratch.Run(Arguments("r = term.Wait(\"modem host\", 20);\nMessageBox(\"saw [\" + r + \"]\");\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("saw [modem host]"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("Welcome to the modem host"), std::string::npos) << result.out;
    EXPECT_TRUE(m_modem.WaitForCommand("ATH", std::chrono::seconds(5)));
}

// A modem that falls silent while online answers neither the escape nor
// ATH: the screen is still printed, and zvrun says that the connection did
// not close, with the status of a connection failure, instead of blaming the
// script and ending with 0.
TEST_F(ZvrunModemTest, ModemThatDoesNotHangUpIsReportedAfterTheScreen) {
    ASSERT_TRUE(m_modem.Valid());
    RunExtras extras;
    extras.whileRunning = [this](pid_t) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_modem.Online() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_modem.SetMuted(true);
        m_modem.SendData("the modem falls silent\r\n");
    };
    const RunResult result = m_scratch.Run(Arguments("term.Wait(\"falls silent\", 20);\n"), extras);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.out.find("the modem falls silent"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("zvrun: the connection did not close in time"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("the script did not stop in time"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zvrun_test
