// The session core on a Local loop-back: the transport it creates, the
// connection events, capture switched while the reader writes, and shutdown.
#include "session/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "settings/session_schema.h"
#include "tests/common/test_platform.h"

namespace {

using namespace std::chrono_literals;

class CEventLog : public ISessionEvents {
public:
    void ConnectionStateChanged(TransportState state) override {
        std::lock_guard guard(lock_);
        if (state == TransportState::Connected) {
            connected_ = true;
        }
        changed_.notify_all();
    }
    void ConnectionClosed() override {
        std::lock_guard guard(lock_);
        closed_ = true;
        changed_.notify_all();
    }
    bool WaitConnected() {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, 5s, [this] { return connected_; });
    }
    // The reader reports the end after the state became Closed.
    bool WaitClosed() {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, 5s, [this] { return closed_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool connected_ = false;
    bool closed_ = false;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path ScratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("zv_session_" + std::to_string(::getpid()) + "_" + name);
}

// Sends text through the loop-back and waits until the engine has displayed
// it, i.e. the cursor reached `column`.
bool SendAndWait(CSession& session, const std::string& text, int column) {
    session.Transport()->Send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    for (int i = 0; i < 2500; ++i) {
        {
            std::lock_guard guard(session.Terminal().ScreenLock());
            if (session.Terminal().CursorColumn() == column) {
                return true;
            }
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

TEST(Session, LocalSessionConnectsEchoesAndCloses) {
    CTestPlatform platform;
    CEventLog events;
    CSession session(platform, nullptr);
    session.SetEvents(&events);
    session.Settings().SetInt(setting::HostType, kHostLocal);
    EXPECT_EQ(session.State(), TransportState::Idle);
    ASSERT_TRUE(session.CreateTransport());
    EXPECT_FALSE(session.CreateTransport()) << "a session keeps its first transport";
    session.Prepare();
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(events.WaitConnected());
    EXPECT_EQ(session.State(), TransportState::Connected);
    session.Disconnect();
    EXPECT_EQ(session.State(), TransportState::Closed);
    EXPECT_TRUE(events.WaitClosed());
}

TEST(Session, UnknownConnectionTypeHasNoTransport) {
    CTestPlatform platform;
    CSession session(platform, nullptr);
    session.Settings().SetInt(setting::HostType, 7);
    EXPECT_FALSE(session.CreateTransport());
    EXPECT_EQ(session.Transport(), nullptr);
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.CreateTransportForChoice(kHostModem)) << "no dialer, no modem session";
}

// Capture is switched on and off while the reader keeps writing: only text
// received while capturing reaches the file, and nothing is written after
// StopCapture returns.
TEST(Session, CaptureSwitchesSafelyWhileTheReaderWrites) {
    CTestPlatform platform;
    CEventLog events;
    CSession session(platform, nullptr);
    session.SetEvents(&events);
    session.Settings().SetInt(setting::HostType, kHostLocal);
    ASSERT_TRUE(session.CreateTransport());
    session.Prepare();
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(events.WaitConnected());

    const auto path = ScratchFile("capture.txt");
    EXPECT_FALSE(session.StartCapture("/nonexistent-folder/x.txt"));
    EXPECT_FALSE(session.IsCapturing());

    ASSERT_TRUE(SendAndWait(session, "before ", 7));
    ASSERT_TRUE(session.StartCapture(path.string()));
    EXPECT_TRUE(session.IsCapturing());
    ASSERT_TRUE(SendAndWait(session, "inside ", 14));
    session.StopCapture();
    EXPECT_FALSE(session.IsCapturing());
    ASSERT_TRUE(SendAndWait(session, "after", 19));
    EXPECT_EQ(ReadFile(path), "inside ");

    // Many switches while a writer floods the loop-back: no crash, no write
    // after close (the sanitizer builds watch for both).
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::string line = "flood line\r\n";
        while (!stop) {
            session.Transport()->Send(reinterpret_cast<const uint8_t*>(line.data()), line.size());
        }
    });
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(session.StartCapture(path.string()));
        session.StopCapture();
    }
    stop = true;
    writer.join();
    std::filesystem::remove(path);
}

}  // namespace
