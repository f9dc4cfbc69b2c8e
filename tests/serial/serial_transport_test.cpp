#include "transport/serial_transport.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/common/transport_test_support.h"
#include "tests/serial/pty_pair.h"
#include "transport/transport_factory.h"

namespace {

using namespace transport_test;
using serial_test::CPtyPair;
using Clock = std::chrono::steady_clock;

const char kCannotConnect[] = "Cannot connect to remote host";
const char kRestart[] =
    "You need to save the settings and restart the connection for new settings to be effective.";
const char kXoff[] = "\x13";
const char kXon[] = "\x11";

class SerialTransportTest : public testing::Test {
protected:
    // COM4 is the pty's slave; the line 19200 7E1, flow control as given.
    void Configure(int flowControl) {
        ASSERT_TRUE(pty_.Valid());
        session_.platform.profile.WriteString("Ports", "COM4", pty_.Path());
        session_.settings.SetInt(TransportSetting::HostType, kHostSerial);
        session_.settings.SetInt(TransportSetting::Port, 3);
        session_.settings.SetInt(TransportSetting::Speed, 19200);
        session_.settings.SetInt(TransportSetting::DataLength, 7);
        session_.settings.SetInt(TransportSetting::Parity, 1);
        session_.settings.SetInt(TransportSetting::StopBits, 0);
        session_.settings.SetInt(TransportSetting::FlowControl, flowControl);
    }
    void Connect(int flowControl) {
        Configure(flowControl);
        auto created = std::make_unique<CSerialTransport>(session_.platform);
        serial_ = created.get();
        session_.Attach(std::move(created));
        ASSERT_TRUE(session_.transport->Start());
        ASSERT_TRUE(session_.views.WaitForState(TransportState::Connected));
    }
    termios Seen() const {
        termios seen{};
        EXPECT_EQ(tcgetattr(pty_.Master(), &seen), 0);
        return seen;
    }

    CPtyPair pty_;
    CSession session_;
    CSerialTransport* serial_ = nullptr;
};

// COM4 at 19200, 7E1, XON/XOFF: what the far end of the line sees (a pty keeps
// speed, stop bits and flow control; it forces 8 data bits and no parity, whose
// request is checked in the line tests).
TEST_F(SerialTransportTest, OpensTheMappedPortWithTheLineSettings) {
    Connect(1);
    const termios seen = Seen();
    EXPECT_EQ(cfgetospeed(&seen), speed_t{B19200});
    EXPECT_EQ(seen.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});
    EXPECT_EQ(seen.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(seen.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(session_.transport->Type(), kHostSerial);
    EXPECT_EQ(session_.transport->Describe(session_.settings), "COM4");
    EXPECT_TRUE(session_.Messages().empty());
}

TEST_F(SerialTransportTest, DescribesPortsAsComNames) {
    CTestPlatform platform;
    CSerialTransport transport(platform);
    CMemorySettings settings;
    for (const auto& [port, name] : {std::pair{0, "COM1"}, std::pair{9, "COM10"}}) {
        settings.SetInt(TransportSetting::Port, port);
        EXPECT_EQ(transport.Describe(settings), name);
    }
}

// Every byte value passes unchanged both ways (raw line, no flow control).
TEST_F(SerialTransportTest, CarriesEveryByteValueBothWays) {
    Connect(0);
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    ASSERT_TRUE(pty_.Write(all));
    ASSERT_TRUE(session_.sink.WaitForSize(all.size()));
    EXPECT_TRUE(session_.sink.Received() == all);
    EXPECT_TRUE(session_.Send(all));
    EXPECT_TRUE(pty_.Read(all.size(), kGuard) == all);
}

// XOFF from the far end holds output back until XON (Send waits meanwhile);
// neither control reaches the screen.
TEST_F(SerialTransportTest, XonXoffHoldsAndResumesOutput) {
    Connect(1);
    ASSERT_TRUE(pty_.Write(kXoff));
    ASSERT_TRUE(pty_.Write("a"));
    ASSERT_TRUE(session_.sink.WaitForText("a"));  // the XOFF has been taken in by now
    std::atomic<int> sent{-1};
    std::thread sender([&] { sent = session_.Send("held") ? 1 : 0; });
    EXPECT_EQ(pty_.Read(4, std::chrono::milliseconds(150)), "");
    EXPECT_EQ(sent.load(), -1);
    ASSERT_TRUE(pty_.Write(kXon));
    EXPECT_EQ(pty_.Read(4, kGuard), "held");
    sender.join();
    EXPECT_EQ(sent.load(), 1);
    ASSERT_TRUE(pty_.Write("b"));
    ASSERT_TRUE(session_.sink.WaitForText("ab"));
    EXPECT_EQ(session_.sink.Received(), "ab");
}

// A write the line holds off longer than the write time-out is reported as
// failed, not as sent; the line works normally once it resumes.
TEST_F(SerialTransportTest, WriteHeldOffPastTheTimeoutFails) {
    Connect(1);
    serial_->SetWriteTimeout(std::chrono::milliseconds(200));
    ASSERT_TRUE(pty_.Write(kXoff));
    ASSERT_TRUE(pty_.Write("a"));
    ASSERT_TRUE(session_.sink.WaitForText("a"));
    const auto start = Clock::now();
    EXPECT_FALSE(session_.Send("never"));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    ASSERT_TRUE(pty_.Write(kXon));
    EXPECT_TRUE(session_.Send("ok"));
    const std::string arrived = pty_.Read(2, kGuard);
    EXPECT_EQ(arrived, "ok");
}

// Locally echoed bytes show at once, without waiting for received data.
TEST_F(SerialTransportTest, LocalEchoShowsWithoutReceivedData) {
    session_.settings.SetInt(TransportSetting::LocalEcho, 1);
    Connect(0);
    EXPECT_TRUE(session_.Send("hi"));
    EXPECT_TRUE(session_.sink.WaitForText("hi"));
    EXPECT_EQ(pty_.Read(2, kGuard), "hi");
}

TEST_F(SerialTransportTest, DisconnectOnAnIdleLineIsQuick) {
    Connect(0);
    const auto start = Clock::now();
    EXPECT_TRUE(session_.transport->Disconnect());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));  // ~100 ms at most; generous guard
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
    EXPECT_TRUE(session_.views.WaitForClosed());
    EXPECT_TRUE(session_.Messages().empty());
    // The line is free again.
    EXPECT_TRUE(CSerialPort::Open(pty_.Path()));
}

// The device goes away mid-session: the session ends quietly, and the reader
// does not spin on the dead descriptor.
TEST_F(SerialTransportTest, DeviceThatDisappearsEndsTheSession) {
    Connect(0);
    ASSERT_TRUE(pty_.Write("last"));
    ASSERT_TRUE(session_.sink.WaitForText("last"));
    pty_.CloseAll();
    ASSERT_TRUE(session_.views.WaitForClosed());
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
    EXPECT_TRUE(session_.Messages().empty());
    EXPECT_FALSE(session_.Send("x"));
}

TEST_F(SerialTransportTest, PortThatCannotBeOpenedReportsFailure) {
    struct Case {
        const char* name;
        bool occupy;  // another session holds the line
        const char* path;
    } cases[] = {{"missing", false, "/nonexistent/ttyS3"}, {"in use", true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtyPair pty;
        std::unique_ptr<CSerialPort> holder = c.occupy ? CSerialPort::Open(pty.Path()) : nullptr;
        CSession session;
        session.platform.profile.WriteString("Ports", "COM1", c.path ? c.path : pty.Path());
        session.settings.SetInt(TransportSetting::Speed, 9600);
        session.settings.SetInt(TransportSetting::DataLength, 8);
        session.Attach(std::make_unique<CSerialTransport>(session.platform));
        ASSERT_TRUE(session.transport->Start());
        ASSERT_TRUE(session.views.WaitForClosed());
        const auto messages = session.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, kCannotConnect);
        EXPECT_EQ(messages[0].caption, "Session Title");
    }
}

// A speed the line cannot be set to is named before the connection fails.
TEST_F(SerialTransportTest, SpeedTheLineCannotRunIsReported) {
    Configure(0);
    session_.settings.SetInt(TransportSetting::Speed, 0);
    session_.Attach(std::make_unique<CSerialTransport>(session_.platform));
    ASSERT_TRUE(session_.transport->Start());
    ASSERT_TRUE(session_.views.WaitForClosed());
    const auto messages = session_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "The serial port " + pty_.Path() + " cannot be set to 0 bits per second.");
    EXPECT_EQ(messages[1].text, kCannotConnect);
}

// Speed, data length and flow control change on the live line; another port or
// connection type asks for a restart and leaves the line as it is.
TEST_F(SerialTransportTest, AppliesChangedSettingsToTheLiveLine) {
    Connect(1);
    CMemorySettings changed;
    changed.SetInt(TransportSetting::HostType, kHostSerial);
    changed.SetInt(TransportSetting::Port, 3);
    changed.SetInt(TransportSetting::Speed, 38400);
    changed.SetInt(TransportSetting::DataLength, 8);
    changed.SetInt(TransportSetting::FlowControl, 2);
    EXPECT_TRUE(session_.transport->ApplySettings(changed));
    termios seen = Seen();
    EXPECT_EQ(cfgetospeed(&seen), speed_t{B38400});
    EXPECT_NE(seen.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(seen.c_iflag & (IXON | IXOFF), 0u);

    changed.SetInt(TransportSetting::FlowControl, 0);
    EXPECT_TRUE(session_.transport->ApplySettings(changed));
    seen = Seen();
    EXPECT_EQ(seen.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(seen.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_TRUE(session_.Messages().empty());

    changed.SetInt(TransportSetting::DataLength, 9);
    EXPECT_FALSE(session_.transport->ApplySettings(changed));  // refused, no message
    EXPECT_TRUE(session_.Messages().empty());

    for (const auto& [type, port] : {std::pair{kHostSerial, 0}, std::pair{kHostTelnet, 3}}) {
        CMemorySettings other;
        other.SetInt(TransportSetting::HostType, type);
        other.SetInt(TransportSetting::Port, port);
        other.SetInt(TransportSetting::Speed, 1200);
        other.SetInt(TransportSetting::DataLength, 8);
        EXPECT_TRUE(session_.transport->ApplySettings(other));
    }
    const auto messages = session_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, kRestart);
    EXPECT_EQ(messages[1].text, kRestart);
    seen = Seen();
    EXPECT_EQ(cfgetospeed(&seen), speed_t{B38400});
}

TEST_F(SerialTransportTest, SendsBreakOnlyOnAnOpenLine) {
    Configure(0);
    CSerialTransport idle(session_.platform);
    EXPECT_FALSE(idle.SendBreak());
    Connect(0);
    EXPECT_TRUE(session_.transport->SendBreak());
}

TEST(SerialFactory, CreatesSerialAndModemTransports) {
    CTestPlatform platform;
    CTapiDialer* none = nullptr;
    EXPECT_EQ(CreateTransportForChoice(kChoiceSerial, platform)->Type(), kHostSerial);
    EXPECT_EQ(CreateTransportForHostType(kHostSerial, platform)->Type(), kHostSerial);
    EXPECT_EQ(CreateTransportForHostType(kHostModem, platform, none), nullptr);
}

}  // namespace
