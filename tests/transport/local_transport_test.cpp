/*
 * Exercises CLocalTransport, which loops each sent byte back as received data and can echo it
 * first, through the shared CSession harness. Attach hands a transport to the session and Start
 * takes it through Connecting to Connected. Send feeds it, while the session's sink and views
 * record the bytes that come back and the states passed. The tests cover large pastes, holding,
 * the ways of disconnecting, settings changes and the factory that maps codes to transports.
 */
#include "transport/local_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/common/transport_test_support.h"
#include "transport/transport_factory.h"

namespace {

using namespace transport_test;

std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The i / 26 term shifts each 26-byte block, so the pattern repeats only every 676 bytes
        // and a lost or doubled block shows. For example, i=0 gives 'a', i=1 gives 'h' and i=26
        // gives 'b'.
        text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    return text;
}

class LocalTransportTest : public testing::Test {
protected:
    // Settings are written before Attach. An ASSERT failing here only leaves this helper, not the
    // calling test.
    void StartSession(int localEcho) {
        session_.settings.SetInt(TransportSetting::HostType, kHostLocal);
        session_.settings.SetInt(TransportSetting::LocalEcho, localEcho);
        session_.Attach(std::make_unique<CLocalTransport>(session_.platform));
        ASSERT_TRUE(session_.transport->Start());
        ASSERT_TRUE(session_.views.WaitForState(TransportState::Connected));
    }
    CSession session_;
};

// Without echo each sent byte shows once (the loop-back); with echo twice, the
// echo first. A paste far larger than the 1000-byte ring is not lost either way.
TEST_F(LocalTransportTest, ShowsSentBytesOnceOrTwiceWithEcho) {
    struct Case {
        int echo;
        std::string sent;
    } cases[] = {{0, "abc"}, {1, "abc"}, {0, Pattern(300000)}, {1, Pattern(300000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "echo " << c.echo << " size " << c.sent.size());
        // Each case has its own session, so echo settings and received bytes do not carry over
        // between cases.
        CSession session;
        session.settings.SetInt(TransportSetting::LocalEcho, c.echo);
        session.Attach(std::make_unique<CLocalTransport>(session.platform));
        ASSERT_TRUE(session.transport->Start());
        ASSERT_TRUE(session.views.WaitForState(TransportState::Connected));
        EXPECT_TRUE(session.Send(c.sent));
        const std::string expected = c.echo ? c.sent + c.sent : c.sent;
        // The size is awaited first, then the whole text is compared. EXPECT_TRUE(==) avoids
        // printing 600000-byte strings on failure.
        ASSERT_TRUE(session.sink.WaitForSize(expected.size()));
        EXPECT_TRUE(session.sink.Received() == expected);
        session.transport->Disconnect();
        // The size is checked again after Disconnect to show nothing arrives late.
        EXPECT_EQ(session.sink.Received().size(), expected.size());
    }
}

TEST_F(LocalTransportTest, LifecycleStatesAndNoMessages) {
    StartSession(0);
    EXPECT_EQ(session_.transport->Type(), kHostLocal);
    // A transport that has already been started refuses a second Start.
    EXPECT_FALSE(session_.transport->Start());  // never restarted
    EXPECT_TRUE(session_.transport->Disconnect());
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
    ASSERT_TRUE(session_.views.WaitForClosed());
    const std::vector<TransportState> expected = {TransportState::Connecting, TransportState::Connected,
                                                  TransportState::Closing, TransportState::Closed};
    EXPECT_EQ(session_.views.States(), expected);
    EXPECT_TRUE(session_.Messages().empty());
    EXPECT_TRUE(session_.transport->Disconnect());  // Closed: returns at once
}

TEST_F(LocalTransportTest, DisconnectOnIdleReturnsAtOnce) {
    session_.Attach(std::make_unique<CLocalTransport>(session_.platform));
    // A transport that was never started disconnects at once, stays Idle and reports no state
    // change.
    EXPECT_TRUE(session_.transport->Disconnect());
    EXPECT_EQ(session_.transport->State(), TransportState::Idle);
    EXPECT_TRUE(session_.views.States().empty());
}

// The dispatching wait is handed the test for Closed and is what waits.
TEST_F(LocalTransportTest, DisconnectWaitsThroughTheCallersDispatchLoop) {
    StartSession(0);
    bool called = false;
    // Disconnect hands its callback a predicate that becomes true at Closed. The callback loops on
    // it, so the wait happens in the caller's loop.
    session_.transport->Disconnect([&](const std::function<bool()>& finished) {
        called = true;
        while (!finished()) {
            std::this_thread::yield();  // a GUI would dispatch its events here
        }
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
}

TEST_F(LocalTransportTest, HoldScreenKeepsBytesUntilReleased) {
    StartSession(0);
    session_.transport->SetHold(true);
    EXPECT_TRUE(session_.transport->IsHeld());
    const std::string text = Pattern(5000);
    // 50 sends of 100 bytes are held, 5000 in all, which is more than the ring's 1000 bytes.
    // PendingReceive must count all of them.
    for (size_t i = 0; i < text.size(); i += 100) {
        ASSERT_TRUE(session_.Send(text.substr(i, 100)));
    }
    EXPECT_EQ(session_.sink.Received(), "");
    EXPECT_EQ(session_.transport->PendingReceive(), text.size());
    session_.transport->SetHold(false);
    EXPECT_FALSE(session_.transport->IsHeld());
    ASSERT_TRUE(session_.sink.WaitForSize(text.size()));
    EXPECT_EQ(session_.sink.Received(), text);  // nothing lost, nothing doubled
}

TEST_F(LocalTransportTest, DisconnectWhileHeldDoesNotHang) {
    StartSession(0);
    session_.transport->SetHold(true);
    session_.Send("x");
    EXPECT_TRUE(session_.transport->Disconnect());
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
}

TEST_F(LocalTransportTest, DisconnectFromInsideTheReaderDoesNotDeadlock) {
    // The hook is set before Start so it is in place for the first byte. It calls Disconnect from
    // within the receive path.
    session_.sink.onReceive = [this] { session_.transport->Disconnect(); };
    StartSession(0);
    session_.Send("x");
    ASSERT_TRUE(session_.views.WaitForClosed());
    EXPECT_EQ(session_.transport->State(), TransportState::Closed);
}

TEST_F(LocalTransportTest, DestructionStopsARunningReader) {
    StartSession(1);
    session_.Send("bye");
    // The transport is destroyed while still connected, with echo on and data in flight.
    session_.transport.reset();  // joins the reader; must not hang
    EXPECT_GE(session_.views.ClosedCount(), 1);
}

TEST_F(LocalTransportTest, ApplySettingsAndDescribe) {
    session_.Attach(std::make_unique<CLocalTransport>(session_.platform));
    CMemorySettings changed;
    changed.SetInt(TransportSetting::HostType, kHostLocal);
    // Reapplying the same host type posts nothing. Switching to telnet posts exactly one MB_OK
    // notice, and the running transport stays local.
    EXPECT_TRUE(session_.transport->ApplySettings(changed));
    EXPECT_TRUE(session_.Messages().empty());
    changed.SetInt(TransportSetting::HostType, kHostTelnet);
    EXPECT_TRUE(session_.transport->ApplySettings(changed));
    ASSERT_EQ(session_.Messages().size(), 1u);
    EXPECT_EQ(session_.Messages()[0].text,
              "Connection type changed. You need to save the settings and restart the connection for new "
              "settings to be effective.");
    EXPECT_EQ(session_.Messages()[0].style, unsigned{MB_OK});
    EXPECT_EQ(session_.transport->Describe(changed), "Echo");
    EXPECT_FALSE(session_.transport->SendBreak());
}

TEST(TransportFactory, CreatesByChoiceAndHostType) {
    CTestPlatform platform;
    struct Case {
        // Codes 0 and 2 mean the same type either way. Code 4 is telnet as a choice but SSH as a
        // host type, and 5 exists only as a choice. Codes -1, 6 and 1000 create nothing.
        int code;
        int choiceType;    // -1: nothing created
        int hostTypeType;  // -1: nothing created
    } cases[] = {{0, kHostTelnet, kHostTelnet},
                 {2, kHostLocal, kHostLocal},
                 {4, kHostTelnet, kHostSsh},
                 {5, kHostSsh, -1},
                 {-1, -1, -1},
                 {6, -1, -1},
                 {1000, -1, -1}};
    for (const Case& c : cases) {
        const auto byChoice = CreateTransportForChoice(c.code, platform);
        const auto byHostType = CreateTransportForHostType(c.code, platform);
        // A null result is compared as -1 so that absent transports fit the same table.
        EXPECT_EQ(byChoice ? byChoice->Type() : -1, c.choiceType) << c.code;
        EXPECT_EQ(byHostType ? byHostType->Type() : -1, c.hostTypeType) << c.code;
    }
}

}  // namespace

// The engine runs on a thread marked as a reader, so that a windowed platform
// never makes it wait; the thread that sends is not marked.
TEST_F(LocalTransportTest, ReceivesOnAThreadMarkedAsReader) {
    // It starts at -1 so a hook that never ran is told apart from 0. It is atomic because the
    // reader thread writes it and the test thread reads it.
    std::atomic<int> marked{-1};
    session_.sink.onReceive = [&] { marked = IsReaderThread() ? 1 : 0; };
    StartSession(0);
    EXPECT_TRUE(session_.Send("x"));
    ASSERT_TRUE(session_.sink.WaitForSize(1));
    EXPECT_EQ(marked.load(), 1);
    // The test thread, which sends, must not carry the reader mark.
    EXPECT_FALSE(IsReaderThread());
}
