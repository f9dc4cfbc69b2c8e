// CTelnetTransport against a scripted peer of our own: each test plays the host
// (or the proxy) byte by byte from the test thread.
#include "transport/telnet_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/common/transport_test_support.h"
#include "transport/telnet_filter.h"

namespace {

using namespace transport_test;
using namespace telnet;
using Clock = std::chrono::steady_clock;

std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text.push_back(static_cast<char>(value));
    }
    return text;
}

// A paste pattern that contains every byte value, 255 included.
std::string Paste(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return text;
}

std::string DoubleIac(const std::string& text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (static_cast<uint8_t>(c) == IAC) {
            out.push_back(c);
        }
    }
    return out;
}

const char kCannotConnect[] = "Cannot connect to remote host";

class TelnetTransportTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(listener_.Valid()); }

    // Starts a direct session to the listener and accepts it.
    void Connect(const std::string& host = "127.0.0.1") {
        Begin(host, listener_.Port());
        peer_ = std::make_unique<CPeerConnection>(listener_.Accept());
        ASSERT_TRUE(peer_->Valid());
        ASSERT_TRUE(session_.views.WaitForState(TransportState::Connected));
    }

    void Begin(const std::string& host, int port) {
        session_.settings.SetString(TransportSetting::HostName, host);
        session_.settings.SetInt(TransportSetting::Port, port);
        auto telnet = std::make_unique<CTelnetTransport>(session_.platform);
        telnetTransport_ = telnet.get();
        session_.Attach(std::move(telnet));
        ASSERT_TRUE(session_.transport->Start());
    }

    // Ends in Closed with exactly `message` shown (or none) and the views told.
    void ExpectClosedWith(const char* message) {
        ASSERT_TRUE(session_.views.WaitForClosed());
        EXPECT_EQ(session_.transport->State(), TransportState::Closed);
        const auto messages = session_.Messages();
        if (message == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, message);
            EXPECT_EQ(messages[0].caption, "Session Title");
            EXPECT_EQ(messages[0].style, unsigned{MB_OK});
        }
    }

    CPeerListener listener_;
    CSession session_;
    CTelnetTransport* telnetTransport_ = nullptr;
    std::unique_ptr<CPeerConnection> peer_;
};

TEST_F(TelnetTransportTest, NegotiatesTerminalTypeEchoAndRefusesNaws) {
    session_.settings.SetInt(TransportSetting::TermID, 2);
    session_.settings.SetInt(TransportSetting::LocalEcho, 1);
    session_.settings.SetInt(TransportSetting::CaptureDebug, 1);
    Connect();
    ASSERT_TRUE(peer_->Send(Bytes(
        {IAC, DO, OPT_TTYPE, IAC, SB, OPT_TTYPE, SEND, IAC, SE, IAC, WILL, OPT_ECHO, IAC, DO, OPT_NAWS})));
    const std::string expected = Bytes({IAC, WILL, OPT_TTYPE, IAC, SB, OPT_TTYPE, IS}) + "VT220" +
                                 Bytes({IAC, SE, IAC, DO, OPT_ECHO, IAC, WONT, OPT_NAWS});
    std::string got;
    ASSERT_TRUE(peer_->ReadExactly(expected.size(), got));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(session_.settings.GetInt(TransportSetting::LocalEcho), 0);  // the host echoes
    EXPECT_EQ(session_.sink.Captured(), "<OP 253 24><OP 251 1><OP 253 31>");
    EXPECT_EQ(session_.sink.Received(), "");

    ASSERT_TRUE(peer_->Send(Bytes({IAC, WONT, OPT_ECHO})));
    got.clear();
    ASSERT_TRUE(peer_->ReadExactly(3, got));
    EXPECT_EQ(got, Bytes({IAC, DONT, OPT_ECHO}));
    EXPECT_EQ(session_.settings.GetInt(TransportSetting::LocalEcho), 1);
}

// Each piece is known to be processed (its data shown) before the next is sent,
// so commands really arrive split across receives.
TEST_F(TelnetTransportTest, CommandsSplitAcrossReceivesAndIacIac) {
    Connect();
    ASSERT_TRUE(peer_->Send("a" + Bytes({IAC})));  // ends right after IAC
    ASSERT_TRUE(session_.sink.WaitForText("a"));
    ASSERT_TRUE(peer_->Send(Bytes({DO, OPT_TTYPE, 'b', IAC, WILL})));  // ends between verb and option
    ASSERT_TRUE(session_.sink.WaitForText("b"));
    ASSERT_TRUE(peer_->Send(Bytes({OPT_ECHO, 'c', IAC})));
    ASSERT_TRUE(session_.sink.WaitForText("c"));
    ASSERT_TRUE(
        peer_->Send(Bytes({IAC, 'd', IAC, NOP, IAC, 246, IAC, 17, 'e'})));  // IAC IAC; NOP, AYT, unknown
    ASSERT_TRUE(session_.sink.WaitForText("e"));
    EXPECT_EQ(session_.sink.Received(), "abc" + Bytes({0xFF}) + "de");
    std::string got;
    ASSERT_TRUE(peer_->ReadExactly(6, got));
    EXPECT_EQ(got, Bytes({IAC, WILL, OPT_TTYPE, IAC, DO, OPT_ECHO}));
    EXPECT_EQ(session_.sink.Captured(), "");  // CaptureDebug is off
}

TEST_F(TelnetTransportTest, OverlongSubnegotiationThenData) {
    Connect();
    std::string sub = Bytes({IAC, SB, OPT_TTYPE, SEND}) + std::string(3000, 'z') + Bytes({IAC, SE}) + "after";
    ASSERT_TRUE(peer_->Send(sub));
    const std::string expected = Bytes({IAC, SB, OPT_TTYPE, IS}) + "VT420" + Bytes({IAC, SE});
    std::string got;
    ASSERT_TRUE(peer_->ReadExactly(expected.size(), got));
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(session_.sink.WaitForText("after"));
    EXPECT_EQ(session_.sink.Received(), "after");
}

TEST_F(TelnetTransportTest, PeerClosingMidSequenceEndsQuietly) {
    Connect();
    ASSERT_TRUE(peer_->Send("bye" + Bytes({IAC, SB, OPT_TTYPE, SEND})));
    ASSERT_TRUE(session_.sink.WaitForText("bye"));
    peer_->Close();
    ExpectClosedWith(nullptr);
    EXPECT_EQ(session_.sink.Received(), "bye");
    EXPECT_FALSE(session_.Send("late"));  // no longer connected
}

TEST_F(TelnetTransportTest, DisconnectClosesTheConnection) {
    Connect();
    session_.transport->Disconnect();
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
    EXPECT_TRUE(peer_->WaitForEof());
    ExpectClosedWith(nullptr);
}

// A 1 MB paste (every byte value, 255 doubled on the wire) that the socket
// cannot take at once reaches the host whole and in order, and its local echo
// reaches the display whole as well.
TEST_F(TelnetTransportTest, LargePasteReachesHostWholeWithEcho) {
    session_.settings.SetInt(TransportSetting::LocalEcho, 1);
    Connect();
    const std::string paste = Paste(1 << 20);
    EXPECT_TRUE(session_.Send(paste));  // the peer is not reading yet
    const std::string wire = DoubleIac(paste);
    std::string got;
    ASSERT_TRUE(peer_->ReadExactly(wire.size(), got));
    EXPECT_TRUE(got == wire);
    ASSERT_TRUE(session_.sink.WaitForSize(paste.size()));
    EXPECT_TRUE(session_.sink.Received() == paste);
}

// Typed bytes that look like a Telnet command are data: echoed as typed (not
// interpreted, so no reply goes out) and sent with 255 doubled.
TEST_F(TelnetTransportTest, EchoedCommandBytesStayData) {
    session_.settings.SetInt(TransportSetting::LocalEcho, 1);
    Connect();
    const std::string typed = Bytes({IAC, DO, OPT_TTYPE});
    EXPECT_TRUE(session_.Send(typed));
    ASSERT_TRUE(session_.sink.WaitForSize(3));
    EXPECT_EQ(session_.sink.Received(), typed);
    EXPECT_TRUE(session_.Send("end"));
    std::string got;
    ASSERT_TRUE(peer_->ReadUntil("end", got));
    EXPECT_EQ(got, Bytes({IAC, IAC, DO, OPT_TTYPE}) + "end");
}

// While the screen is held the reader stops reading but still sends.
TEST_F(TelnetTransportTest, OutputFlowsWhileHeld) {
    Connect();
    session_.transport->SetHold(true);
    ASSERT_TRUE(peer_->Send("wake the reader"));  // it parks at the gate after this chunk
    const std::string paste(1 << 20, 'p');
    EXPECT_TRUE(session_.Send(paste));
    std::string got;
    ASSERT_TRUE(peer_->ReadExactly(paste.size(), got));
    EXPECT_TRUE(got == paste);
    EXPECT_EQ(session_.sink.Received(), "");
    session_.transport->SetHold(false);
    EXPECT_TRUE(session_.sink.WaitForText("wake the reader"));
}

TEST_F(TelnetTransportTest, OfflineSendsNothing) {
    Connect();
    session_.settings.SetInt(TransportSetting::Local, 1);
    EXPECT_TRUE(session_.Send("hidden"));
    session_.settings.SetInt(TransportSetting::Local, 0);
    EXPECT_TRUE(session_.Send("shown"));
    std::string got;
    ASSERT_TRUE(peer_->ReadUntil("shown", got));
    EXPECT_EQ(got, "shown");
}

// With the gate closed the reader stops reading: the peer's sends block. When
// the gate opens everything that waited is displayed once, in order.
TEST_F(TelnetTransportTest, HoldScreenGivesBackPressure) {
    Connect();
    const int flags = ::fcntl(peer_->Fd(), F_GETFL);
    ASSERT_EQ(::fcntl(peer_->Fd(), F_SETFL, flags | O_NONBLOCK), 0);
    const int small = 16 * 1024;
    ::setsockopt(peer_->Fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    session_.transport->SetHold(true);
    std::string sent;
    const auto deadline = Clock::now() + kGuard;
    bool blocked = false;
    while (!blocked && Clock::now() < deadline && sent.size() < (size_t{256} << 20)) {
        const std::string block = Paste(4096).substr(0, 4000);
        std::string text;
        for (char c : block) {
            text.push_back(static_cast<uint8_t>(c) == IAC ? 'F' : c);  // plain data only
        }
        const ssize_t n = ::send(peer_->Fd(), text.data(), text.size(), MSG_NOSIGNAL);
        if (n > 0) {
            sent.append(text, 0, static_cast<size_t>(n));
        } else {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
            blocked = true;
        }
    }
    ASSERT_TRUE(blocked) << "the peer never felt back-pressure";
    EXPECT_EQ(session_.sink.Received(), "");
    EXPECT_LE(session_.transport->PendingReceive(), CTelnetTransport::kReceiveChunk);

    session_.transport->SetHold(false);
    ASSERT_TRUE(session_.sink.WaitForSize(sent.size()));
    EXPECT_TRUE(session_.sink.Received() == sent);
}

// Hold Screen pressed while a large receive is being displayed stops the display
// at the next slice; the rest waits and follows on release, nothing lost or doubled.
TEST_F(TelnetTransportTest, HoldStopsTheDisplayInsideAReceivedChunk) {
    Connect();
    bool first = true;
    session_.sink.onReceive = [&] {
        if (first) {
            first = false;
            session_.transport->SetHold(true);  // as if the key was pressed now
        }
    };
    std::string text(100000, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    ASSERT_TRUE(peer_->Send(text));
    ASSERT_TRUE(session_.sink.WaitForSize(1));
    std::this_thread::sleep_for(200ms);  // time for anything wrongly passed on to arrive
    EXPECT_EQ(session_.sink.ChunkCount(), 1u);
    EXPECT_LE(session_.sink.Received().size(), CTransport::kDrainChunk);

    session_.transport->SetHold(false);
    ASSERT_TRUE(session_.sink.WaitForSize(text.size()));
    EXPECT_TRUE(session_.sink.Received() == text);
}

// While the host streams the reader receives without polling in between; a
// Disconnect must still end the session promptly and close the connection.
TEST_F(TelnetTransportTest, DisconnectWhileTheHostFloods) {
    Connect();
    std::atomic<bool> flooding = true;
    std::thread host([&] {
        const std::string block(65536, 'x');
        while (flooding && ::send(peer_->Fd(), block.data(), block.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    ASSERT_TRUE(session_.sink.WaitForSize(size_t{4} << 20));
    session_.transport->Disconnect();
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
    ::shutdown(peer_->Fd(), SHUT_RDWR);  // ends a send blocked on a full socket
    flooding = false;
    host.join();
    ExpectClosedWith(nullptr);
}

TEST_F(TelnetTransportTest, ProxyGreetsThenRelays) {
    CPeerListener proxy;
    session_.settings.SetString(TransportSetting::Proxy, "127.0.0.1");
    session_.settings.SetInt(TransportSetting::Speed, proxy.Port());
    Begin("h", 23);
    CPeerConnection link = proxy.Accept();
    ASSERT_TRUE(link.Valid());
    EXPECT_EQ(session_.transport->State(), TransportState::Connecting);  // waits for the greeting
    EXPECT_FALSE(session_.Send("early"));
    ASSERT_TRUE(link.Send("Proxy ready\r\n"));
    std::string line;
    ASSERT_TRUE(link.ReadUntil("\n", line));
    EXPECT_EQ(line, "h 23\n");
    ASSERT_TRUE(session_.views.WaitForState(TransportState::Connected));
    ASSERT_TRUE(link.Send("host says hi"));
    ASSERT_TRUE(session_.sink.WaitForText("hi"));
    EXPECT_EQ(session_.sink.Received(), "Proxy ready\r\nhost says hi");
    EXPECT_TRUE(session_.Send("typed"));
    std::string typed;
    ASSERT_TRUE(link.ReadExactly(5, typed));
    EXPECT_EQ(typed, "typed");
}

TEST_F(TelnetTransportTest, ProxyThatNeverGreetsCanBeAborted) {
    CPeerListener proxy;
    session_.settings.SetString(TransportSetting::Proxy, "127.0.0.1");
    session_.settings.SetInt(TransportSetting::Speed, proxy.Port());
    Begin("h", 23);
    CPeerConnection link = proxy.Accept();
    ASSERT_TRUE(link.Valid());
    const auto started = Clock::now();
    session_.transport->Disconnect();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    ExpectClosedWith(nullptr);
    EXPECT_TRUE(link.WaitForEof());
}

TEST_F(TelnetTransportTest, ProxyClosingBeforeGreetingFails) {
    CPeerListener proxy;
    session_.settings.SetString(TransportSetting::Proxy, "127.0.0.1");
    session_.settings.SetInt(TransportSetting::Speed, proxy.Port());
    Begin("h", 23);
    proxy.Accept().Close();
    ExpectClosedWith(kCannotConnect);
    const std::optional<ConnectAttempt> attempt = session_.transport->LastConnectAttempt();
    ASSERT_TRUE(attempt.has_value());
    EXPECT_EQ(attempt->host, "127.0.0.1");
    EXPECT_EQ(attempt->port, proxy.Port());
    EXPECT_EQ(attempt->failure, "the proxy closed the connection");
}

// Each failure keeps its reason for callers that show more than the message.
TEST_F(TelnetTransportTest, FailedConnectionsShowTheMessage) {
    struct Case {
        std::string host;
        int port;
        std::string failure;  // the start of the reason
    } cases[] = {
        {"127.0.0.1", UnusedPort(), "Connection refused"},  // nothing listens
        // Cannot be resolved: "not found", or "lookup failed: ..." without a name server.
        {"no-such-host.invalid", 23, "host name "},
        {"", 23, "no host name"},                         // no host at all
        {"127.0.0.1", 70000, "port 70000 out of range"},  // not a port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
        CSession session;
        session.settings.SetString(TransportSetting::HostName, c.host);
        session.settings.SetInt(TransportSetting::Port, c.port);
        session.Attach(std::make_unique<CTelnetTransport>(session.platform));
        ASSERT_TRUE(session.transport->Start());
        ASSERT_TRUE(session.views.WaitForClosed());
        EXPECT_EQ(session.transport->State(), TransportState::Closed);
        const auto states = session.views.States();
        EXPECT_EQ(std::count(states.begin(), states.end(), TransportState::Connected), 0);
        ASSERT_EQ(session.Messages().size(), 1u);
        EXPECT_EQ(session.Messages()[0].text, kCannotConnect);
        const std::optional<ConnectAttempt> attempt = session.transport->LastConnectAttempt();
        ASSERT_TRUE(attempt.has_value());
        EXPECT_EQ(attempt->host, c.host);
        EXPECT_EQ(attempt->port, c.port);
        EXPECT_EQ(attempt->failure.rfind(c.failure, 0), 0u) << attempt->failure;
    }
}

// A listener whose backlog is full leaves later connection attempts unanswered.
class UnansweringPeer {
public:
    UnansweringPeer() : listener_("127.0.0.1", 0) {
        for (int i = 0; i < 4; ++i) {
            fillers_.push_back(ConnectLoopbackNonBlocking(listener_.Port()));
        }
    }
    int Port() const { return listener_.Port(); }

private:
    static CUniqueFd ConnectLoopbackNonBlocking(int port);
    CPeerListener listener_;
    std::vector<CUniqueFd> fillers_;
};

CUniqueFd UnansweringPeer::ConnectLoopbackNonBlocking(int port) {
    CUniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

TEST_F(TelnetTransportTest, DisconnectDuringSlowConnectIsPrompt) {
    UnansweringPeer peer;
    Begin("127.0.0.1", peer.Port());
    ASSERT_TRUE(session_.views.WaitForState(TransportState::Connecting));
    EXPECT_EQ(session_.transport->State(), TransportState::Connecting);
    const auto started = Clock::now();
    session_.transport->Disconnect();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    ExpectClosedWith(nullptr);
}

TEST_F(TelnetTransportTest, ConnectTimeoutEndsWithTheMessage) {
    UnansweringPeer peer;
    session_.settings.SetString(TransportSetting::HostName, "127.0.0.1");
    session_.settings.SetInt(TransportSetting::Port, peer.Port());
    auto telnet = std::make_unique<CTelnetTransport>(session_.platform);
    telnet->SetConnectTimeout(std::chrono::milliseconds(300));
    session_.Attach(std::move(telnet));
    ASSERT_TRUE(session_.transport->Start());
    ExpectClosedWith(kCannotConnect);
    const std::optional<ConnectAttempt> attempt = session_.transport->LastConnectAttempt();
    ASSERT_TRUE(attempt.has_value());
    EXPECT_EQ(attempt->failure, "Connection timed out");
}

TEST_F(TelnetTransportTest, ConnectsOverIpv6) {
    CPeerListener listener6("::1");
    if (!listener6.Valid()) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    Begin("::1", listener6.Port());
    CPeerConnection link = listener6.Accept();
    ASSERT_TRUE(link.Valid());
    ASSERT_TRUE(session_.views.WaitForState(TransportState::Connected));
    ASSERT_TRUE(link.Send("six"));
    EXPECT_TRUE(session_.sink.WaitForText("six"));
}

TEST_F(TelnetTransportTest, ApplySettingsAlwaysAsksForRestart) {
    session_.settings.SetString(TransportSetting::HostName, "example.host");
    session_.Attach(std::make_unique<CTelnetTransport>(session_.platform));
    EXPECT_TRUE(session_.transport->ApplySettings(session_.settings));
    ASSERT_EQ(session_.Messages().size(), 1u);
    EXPECT_EQ(session_.Messages()[0].text,
              "Connection host changed. You need to save the settings and restart the connection for new "
              "settings to be effective.");
    EXPECT_EQ(session_.transport->Describe(session_.settings), "example.host");
    EXPECT_EQ(session_.transport->Type(), kHostTelnet);
    EXPECT_FALSE(session_.Send("x"));  // Idle: nothing can be written
}

}  // namespace
