#include "transport/modem_transport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "tests/common/transport_test_support.h"
#include "tests/modem/scripted_modem.h"
#include "transport/transport_factory.h"

namespace {

using namespace transport_test;
using modem_test::CScriptedModem;
using Answer = CScriptedModem::Answer;
using Clock = std::chrono::steady_clock;

const char kCannotConnect[] = "Cannot connect to remote host";

std::string UniquePath(const char* name) {
    static std::atomic<int> counter{0};
    return testing::TempDir() + "/" + name + "_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++);
}

CDialerTimings FastTimings() {
    CDialerTimings timings;
    timings.command = std::chrono::milliseconds(2000);
    timings.dial = kGuard;
    timings.guard = std::chrono::milliseconds(60);
    timings.dtrDrop = std::chrono::milliseconds(10);
    return timings;
}

// A session on modem `Modem1` of the profile, dialling `number`.
struct CModemSession {
    CModemSession(CScriptedModem& modem, const std::string& number, CTapiDialer* shared = nullptr)
        : ownDialer(std::make_unique<CTapiDialer>(session.platform)), dialer(*ownDialer) {
        session.platform.profile.WriteString("Modems", "Modem1", "Scripted Hayes," + modem.Device() + ",ATZ");
        session.settings.SetInt(TransportSetting::HostType, kHostModem);
        session.settings.SetInt(TransportSetting::Port, 0);
        session.settings.SetString(TransportSetting::HostName, number);
        dialer.SetTimings(FastTimings());
        session.Attach(CreateTransportForHostType(kHostModem, session.platform, shared ? shared : &dialer));
    }
    // The transport (and its reader) goes before the dialer it uses.
    ~CModemSession() { session.transport.reset(); }
    bool Start() { return session.transport && session.transport->Start(); }

    CSession session;
    std::unique_ptr<CTapiDialer> ownDialer;
    CTapiDialer& dialer;
};

class ModemTransportTest : public testing::Test {
protected:
    ModemTransportTest() : modem_(UniquePath("modem")) {
        modem_.SetGuard(std::chrono::milliseconds(20));
        modem_.SetAnswer("5551000", Answer::Connect);
        modem_.SetAnswer("5551001", Answer::Busy);
        modem_.SetAnswer("5551002", Answer::NoCarrier);
        modem_.SetAnswer("5551003", Answer::NoDialtone);
        modem_.SetAnswer("5551004", Answer::Error);
        modem_.SetAnswer("5551005", Answer::Silence);
        modem_.SetAnswer("5551006", Answer::Hold);
    }
    // Dials 5551000 and waits for the connection.
    std::unique_ptr<CModemSession> Connected() {
        auto call = std::make_unique<CModemSession>(modem_, "5551000");
        EXPECT_TRUE(call->Start());
        EXPECT_TRUE(call->session.views.WaitForState(TransportState::Connected));
        EXPECT_TRUE(call->session.sink.WaitForText("Connected.\r\n"));
        return call;
    }

    CScriptedModem modem_;
};

// Each way a dial can end, as the session screen and the failure box show it.
TEST_F(ModemTransportTest, ShowsTheMessageOfEachDialResult) {
    ASSERT_TRUE(modem_.Valid());
    struct Case {
        const char* number;
        const char* screen;  // after "Dialing...\r\n"
    } cases[] = {
        {"5551001", "Disconnected or busy."},
        {"5551002", "Disconnected or busy."},
        {"5551003", "Line not available or functional."},
        {"5551004", "Failed to make a call. (Err# 4)"},
        {"555;ATH", "Failed to make a call. (Err# 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        CModemSession call(modem_, c.number);
        ASSERT_TRUE(call.Start());
        ASSERT_TRUE(call.session.views.WaitForClosed());
        EXPECT_EQ(call.session.sink.Received(), std::string("Dialing...\r\n") + c.screen);
        const auto messages = call.session.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, kCannotConnect);
        EXPECT_EQ(messages[0].caption, "Session Title");
    }
    // The refused number never reached the modem; the others were dialled by ATDT.
    const auto commands = modem_.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "ATZ"), 5);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "ATDT5551003"), 1);
    for (const std::string& command : commands) {
        EXPECT_EQ(command.find(';'), std::string::npos) << command;
    }
}

// A modem that cannot be used: missing from the profile, silent, refusing its
// init string, or a number that is never answered (the dial time-out ends it).
TEST_F(ModemTransportTest, ReportsUnusableModemsAndUnansweredCalls) {
    struct Case {
        const char* name;
        int port;
        bool muted;
        bool refuseInit;
        const char* number;
        const char* screen;
    } cases[] = {
        {"no such modem", 4, false, false, "5551000", "Modem not available."},
        {"silent modem", 0, true, false, "5551000", "Modem not available."},
        {"init refused", 0, false, true, "5551000", "Modem not available."},
        {"no answer", 0, false, false, "5551005", "Disconnected or busy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedModem modem(UniquePath("modem"));
        modem.SetMuted(c.muted);
        if (c.refuseInit) {
            modem.Refuse("ATZ");
        }
        modem.SetAnswer("5551005", Answer::Silence);
        CModemSession call(modem, c.number);
        CDialerTimings timings = FastTimings();
        timings.command = std::chrono::milliseconds(200);
        timings.dial = std::chrono::milliseconds(200);
        call.dialer.SetTimings(timings);
        call.session.settings.SetInt(TransportSetting::Port, c.port);
        ASSERT_TRUE(call.Start());
        ASSERT_TRUE(call.session.views.WaitForClosed());
        EXPECT_EQ(call.session.sink.Received(), std::string("Dialing...\r\n") + c.screen);
        ASSERT_EQ(call.session.Messages().size(), 1u);
        EXPECT_EQ(call.session.Messages()[0].text, kCannotConnect);
    }
}

// A connected call carries data both ways; the host's first bytes, sent right
// after CONNECT, are not lost; disconnecting hangs up with +++ and ATH (a pty
// has no DTR to drop).
TEST_F(ModemTransportTest, ConnectedCallCarriesDataAndHangsUpOnDisconnect) {
    modem_.SetGreeting("Welcome\r\n");
    auto call = Connected();
    CSession& session = call->session;
    EXPECT_EQ(session.transport->Describe(session.settings), "Phone# 5551000");
    ASSERT_TRUE(session.sink.WaitForText("Welcome\r\n"));
    modem_.SendData("login: ");
    ASSERT_TRUE(session.sink.WaitForText("login: "));
    EXPECT_EQ(session.sink.Received(), "Dialing...\r\nConnected.\r\nWelcome\r\nlogin: ");
    EXPECT_TRUE(session.Send("user\r"));
    EXPECT_TRUE(modem_.WaitForData("user\r", kGuard));

    EXPECT_TRUE(session.transport->Disconnect());
    EXPECT_EQ(session.transport->State(), TransportState::Closed);
    const auto commands = modem_.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2], "+++");
    EXPECT_EQ(commands.back(), "ATH");
    EXPECT_FALSE(modem_.Online());
    EXPECT_TRUE(session.Messages().empty());
    EXPECT_EQ(modem_.Data(), "user\r");  // the escape was not taken as data
}

// Disconnect while the modem is still dialling: the attempt ends at once, with
// no box and no failure text; the dial is broken off.
TEST_F(ModemTransportTest, DisconnectCancelsADialInProgress) {
    CModemSession call(modem_, "5551005");
    ASSERT_TRUE(call.Start());
    ASSERT_TRUE(modem_.WaitForCommand("ATDT5551005", kGuard));
    const auto start = Clock::now();
    EXPECT_TRUE(call.session.transport->Disconnect());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));  // guard only
    ASSERT_TRUE(call.session.views.WaitForClosed());
    EXPECT_EQ(call.session.sink.Received(), "Dialing...\r\n");
    EXPECT_TRUE(call.session.Messages().empty());
    const std::vector<TransportState> expected = {TransportState::Connecting, TransportState::Closing,
                                                  TransportState::Closed};
    EXPECT_EQ(call.session.views.States(), expected);
}

// The remote side hangs up mid-session: by the modem's NO CARRIER, or by the
// line closing. The session closes quietly and promptly.
TEST_F(ModemTransportTest, RemoteHangUpEndsTheSession) {
    for (const bool closeLine : {false, true}) {
        SCOPED_TRACE(closeLine ? "line closed" : "NO CARRIER");
        CScriptedModem modem(UniquePath("modem"));
        modem.SetAnswer("5551000", Answer::Connect);
        CModemSession call(modem, "5551000");
        ASSERT_TRUE(call.Start());
        ASSERT_TRUE(call.session.views.WaitForState(TransportState::Connected));
        const auto start = Clock::now();
        if (closeLine) {
            modem.CloseLine();
        } else {
            modem.HangUpWithNoCarrier();
        }
        ASSERT_TRUE(call.session.views.WaitForState(TransportState::Closing));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));  // ~100 ms at most; guard only
        ASSERT_TRUE(call.session.views.WaitForClosed());
        EXPECT_TRUE(call.session.Messages().empty());
        if (!closeLine) {
            // Already in command mode: no escape, just ATH.
            const auto commands = modem.Commands();
            EXPECT_EQ(commands.back(), "ATH");
            EXPECT_EQ(std::count(commands.begin(), commands.end(), "+++"), 0);
            EXPECT_NE(call.session.sink.Received().find("NO CARRIER"), std::string::npos);
        }
    }
}

// Two sessions dial at once through the one dialer: the second waits until the
// first call is placed, and may be cancelled while it waits.
TEST_F(ModemTransportTest, DiallingIsSerialised) {
    CScriptedModem other(UniquePath("modem"));
    other.SetAnswer("5552000", Answer::Connect);
    CTestPlatform shared;
    CTapiDialer dialer(shared);
    dialer.SetTimings(FastTimings());
    CModemSession first(modem_, "5551006", &dialer);
    CModemSession second(other, "5552000", &dialer);
    CModemSession third(other, "5552000", &dialer);
    shared.profile.WriteString("Modems", "Modem1", "A," + modem_.Device() + ",ATZ");
    shared.profile.WriteString("Modems", "Modem2", "B," + other.Device() + ",ATZ");
    second.session.settings.SetInt(TransportSetting::Port, 1);
    third.session.settings.SetInt(TransportSetting::Port, 1);

    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(modem_.WaitForCommand("ATDT5551006", kGuard));
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(third.Start());
    EXPECT_FALSE(other.WaitForCommand("ATZ", std::chrono::milliseconds(150)));
    EXPECT_TRUE(third.session.transport->Disconnect());  // cancelled while waiting its turn
    EXPECT_TRUE(third.session.Messages().empty());

    modem_.ReleaseHold();
    ASSERT_TRUE(first.session.views.WaitForState(TransportState::Connected));
    ASSERT_TRUE(second.session.views.WaitForState(TransportState::Connected));
    const auto commands = other.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "ATZ"), 1);
    EXPECT_TRUE(first.session.Messages().empty());
    EXPECT_TRUE(second.session.Messages().empty());
}

TEST_F(ModemTransportTest, ChangedSettingsOnlyReportAChangedType) {
    auto call = Connected();
    CSession& session = call->session;
    CMemorySettings changed;
    changed.SetInt(TransportSetting::HostType, kHostModem);
    changed.SetString(TransportSetting::HostName, "999");
    EXPECT_TRUE(session.transport->ApplySettings(changed));
    EXPECT_TRUE(session.Messages().empty());
    changed.SetInt(TransportSetting::HostType, kHostSerial);
    EXPECT_TRUE(session.transport->ApplySettings(changed));
    ASSERT_EQ(session.Messages().size(), 1u);
    EXPECT_EQ(session.Messages()[0].text,
              "Connection type changed. You need to save the settings and restart the connection for new "
              "settings to be effective.");
}

}  // namespace
