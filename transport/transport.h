// The transport of a session: moves bytes between the session and its host.
// One reader thread per transport connects, reads and feeds every received (or
// locally echoed) byte to the session's sink; Send is the one way out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "transport/ring_buffer.h"
#include "transport/sync.h"
#include "transport/transport_interfaces.h"

// A network transport's last connection attempt: where it went (the proxy,
// for a session through one) and why it failed.
struct ConnectAttempt {
    std::string host;
    int port = 0;
    std::string failure;  // empty while it runs and when it succeeded
};

class CTransport {
public:
    // Waits until `finished` returns true while the caller's thread keeps doing
    // its own work (the GUI dispatches its events). An empty one is a plain wait.
    using DispatchWait = std::function<void(const std::function<bool()>& finished)>;

    // The application's caption for the messages that have no session caption.
    static constexpr const char* kAppCaption = "Zorvane";
    // Received bytes reach the sink in slices of at most this many: the engine
    // holds its lock for one slice, so a view waiting to paint waits no longer.
    static constexpr size_t kDrainChunk = 2048;

    virtual ~CTransport();
    CTransport(const CTransport&) = delete;
    CTransport& operator=(const CTransport&) = delete;

    int Type() const { return type_; }
    TransportState State() const { return state_.load(); }

    // Links set by the creator right after construction, before Start.
    void SetSink(ITransportSink* sink) { sink_ = sink; }
    void SetSettings(ITransportSettings* settings) { settings_ = settings; }
    void SetViews(ITransportViews* views) { views_ = views; }
    ITransportSink* Sink() const { return sink_; }
    ITransportSettings* Settings() const { return settings_; }

    // Starts the reader thread (state Connecting); false if it is already started
    // or the thread, its descriptors or its ring cannot be created (the state
    // stays Idle).
    bool Start();
    // The single entry for outgoing bytes, on any thread. With LocalEcho on the
    // bytes are first queued for display as if received. Returns Write's result.
    bool Send(const uint8_t* data, size_t length);
    // Ends the connection and waits (through `wait`) until the state is Closed.
    // Returns at once when Idle or Closed, and without waiting when called on the
    // reader thread itself. Always true.
    bool Disconnect(const DispatchWait& wait = {});
    // Hold Screen: while held the reader neither reads the host nor displays.
    bool IsHeld() const { return !gate_.IsOpen(); }
    void SetHold(bool on);

    virtual bool SendBreak() { return false; }
    // Reacts to changed communication settings of a live session (never reconnects).
    virtual bool ApplySettings(const ITransportSettings& settings) = 0;
    virtual std::string Describe(const ITransportSettings& settings) const = 0;
    // The last connection attempt, for messages that name the host and the
    // reason; none for transports that do not connect over a network.
    virtual std::optional<ConnectAttempt> LastConnectAttempt() const { return std::nullopt; }

    // Bytes waiting in the receive ring (for tests and diagnostics).
    size_t PendingReceive() const { return ring_.Used(); }

protected:
    CTransport(int type, size_t ringCapacity, IPlatform& platform);

    // Reader-thread operations of a concrete transport.
    virtual bool Initialize() = 0;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // Called by Disconnect after the stop descriptor is signalled.
    virtual bool Abort() = 0;
    // One step of reception: false when the connection is gone (state Closing).
    virtual bool ReadStep() = 0;
    virtual bool Write(const uint8_t* data, size_t length) = 0;
    // Blocks the reader while the hold gate is closed (returns early on stop).
    virtual void WaitWhileHeld();

    // Every concrete transport's destructor calls this first, so the reader
    // never runs a member of a half-destroyed object.
    void StopReader();

    // Changes the state from `from` to `to` only if it is still `from`.
    bool ChangeState(TransportState from, TransportState to);
    // The connection was lost while connected: Connected -> Closing.
    bool ConnectionLost();
    bool StopRequested() const { return stop_.IsSignalled(); }

    IPlatform& Platform() const { return platform_; }
    CRingBuffer& Ring() { return ring_; }
    const CWakeup& Wakeup() const { return wake_; }
    const CWakeup& StopSignal() const { return stop_; }
    const CGate& Gate() const { return gate_; }
    int IntSetting(TransportSetting which) const;
    std::string StringSetting(TransportSetting which) const;
    void ShowMessage(const std::string& text, const std::string& caption) const;
    // Passes received bytes on in arrival order: straight to the sink while the
    // connection is up, the screen is not held and nothing older waits in the
    // ring; the rest queues in the ring for the reader to drain.
    void Deliver(const uint8_t* data, size_t length);

private:
    void ReaderMain();
    void RunConnected();
    void DrainRing();
    void SetState(TransportState state);
    void StoreStateLocked(TransportState state);
    void RequestStop();
    bool BeginClosing();

    const int type_;
    IPlatform& platform_;
    ITransportSink* sink_ = nullptr;
    ITransportSettings* settings_ = nullptr;
    ITransportViews* views_ = nullptr;

    std::atomic<TransportState> state_{TransportState::Idle};
    std::mutex stateLock_;
    std::condition_variable stateChanged_;

    CRingBuffer ring_;
    CWakeup wake_;  // ring filled by echo or loop-back, hold released, output waiting
    CWakeup stop_;  // latched by Disconnect
    CGate gate_;
    std::thread reader_;
    uint8_t drain_[kDrainChunk] = {};
};
