// A transport feeding the real terminal engine through CEngineLink.
#include "transport/engine_link.h"

#include <gtest/gtest.h>

#include "settings/session_schema.h"
#include "tests/common/transport_test_support.h"
#include "transport/local_transport.h"
#include "transport/telnet_transport.h"

namespace {

using namespace transport_test;

// Counts the chunks the engine finished (it moves the cursor after each).
class CChunkViews : public ITerminalViews {
public:
    void RowsChanged(int, int) override {}
    void HistoryChanged() override {}
    // The count rises under the lock, but waiters are woken after the lock is released, so a woken
    // waiter does not block on it at once.
    void CursorChanged() override {
        {
            std::lock_guard guard(lock_);
            ++chunks_;
        }
        changed_.notify_all();
    }
    void RebuildFonts() override {}
    void RecalcLayout() override {}
    void InvalidateAll() override {}
    void RecreateCaret() override {}

    // The caller's predicate runs with this lock released because Row takes the terminal's screen
    // lock, so the two locks are never held together. The predicate is checked again after each
    // notification. WaitUntil returns false if it is still not true after kGuard.
    bool WaitUntil(const std::function<bool()>& done) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, kGuard, [&] {
            guard.unlock();
            const bool result = done();
            guard.lock();
            return result;
        });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int chunks_ = 0;
};

// Disconnects on every way out of a test, before the link and the engine go.
struct DisconnectOnExit {
    CTransport& transport;
    // Declared after the transport and link in each test, this guard is destroyed first, so the
    // session is disconnected before the objects it feeds go away.
    ~DisconnectOnExit() { transport.Disconnect(); }
};

class EngineLinkTest : public testing::Test {
protected:
    void SetUp() override {
        // The counting views are wired in and Prepare runs before any test builds a transport on
        // this engine.
        terminal_.SetViews(&views_);
        terminal_.Prepare();
    }

    std::string Row(int row) {
        // The reader thread writes the page while the test reads it, so the screen lock is held
        // for the copy.
        std::lock_guard guard(terminal_.ScreenLock());
        const ScreenLine line = terminal_.Screen().GetPageLine(row);
        std::string text;
        for (int column = 0; column < terminal_.Columns(); ++column) {
            text.push_back(static_cast<char>(line.characters[column]));
        }
        // Each UTF-16 character is narrowed to char. On an all-blank row, npos + 1 is 0 and the
        // result is empty.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    CTestPlatform platform_;
    CChunkViews views_;
    // Declared after platform_ and views_, the engine is built after them and destroyed before
    // them.
    CVT420Terminal terminal_{platform_};
};

TEST_F(EngineLinkTest, LocalSessionDisplaysWhatIsSent) {
    CLocalTransport transport(platform_);
    CEngineLink link(terminal_, transport);
    DisconnectOnExit disconnect{transport};
    // With LocalEcho on, each sent byte is shown twice, once as the echo and once as the
    // loop-back, so "hello" becomes "hellohello".
    terminal_.Settings().SetInt(setting::LocalEcho, 1);
    ASSERT_TRUE(transport.Start());
    const std::string text = "hello";
    ASSERT_TRUE(link.Send(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_TRUE(views_.WaitUntil([&] { return Row(0) == "hellohello"; }));  // echo and loop-back
}

// Negotiation writes LocalEcho into the engine's store, answers with its TermID,
// and the changed-settings path reaches the transport's message.
TEST_F(EngineLinkTest, TelnetReadsAndWritesTheEngineSettings) {
    CPeerListener listener;
    // Host, port, TermID and echo go into the engine's own store before the telnet transport is
    // created on it.
    terminal_.Settings().SetString(setting::HostName, "127.0.0.1");
    terminal_.Settings().SetInt(setting::Port, listener.Port());
    terminal_.Settings().SetInt(setting::TermID, 1);
    terminal_.Settings().SetInt(setting::LocalEcho, 1);
    CTelnetTransport transport(platform_);
    CEngineLink link(terminal_, transport);
    DisconnectOnExit disconnect{transport};
    link.SetTitle("work");
    ASSERT_TRUE(transport.Start());
    CPeerConnection peer = listener.Accept();
    ASSERT_TRUE(peer.Valid());
    ASSERT_TRUE(peer.Send("\xFF\xFB\x01\xFF\xFA\x18\x01\xFF\xF0login: "));
    std::string got;
    // With TermID 1 the answered terminal name is VT320, followed by the closing telnet bytes.
    ASSERT_TRUE(peer.ReadUntil("VT320\xFF\xF0", got));
    ASSERT_TRUE(views_.WaitUntil([&] { return Row(0) == "login:"; }));
    // The host's offer to echo turned the engine's LocalEcho from 1 to 0.
    EXPECT_EQ(terminal_.Settings().GetInt(setting::LocalEcho), 0);

    CTermChanges changes;
    changes.transport = 1;
    // A change set with only `transport` marked takes the engine's changed-settings path to the
    // transport.
    terminal_.ApplyChanges(changes);
    {
        // The message list is read under the platform's lock, since other threads may post to it.
        std::lock_guard guard(platform_.lock);
        ASSERT_EQ(platform_.messages.size(), 1u);
        // rfind(text, 0) == 0 is a starts-with test.
        EXPECT_EQ(platform_.messages[0].text.rfind("Connection host changed.", 0), 0u);
    }
}

}  // namespace
