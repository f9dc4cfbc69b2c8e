#include "transport/telnet_transport.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

#include "transport/net_connect.h"

namespace {
const char kHostChanged[] =
    "Connection host changed. You need to save the settings and restart the connection for new "
    "settings to be effective.";

// Leading bytes already sent are dropped from the output queue once they pass this size.
constexpr size_t kCompactThreshold = 64 * 1024;
}  // namespace

CTelnetTransport::CTelnetTransport(IPlatform& platform) : CTransport(kHostTelnet, kRingCapacity, platform) {}

CTelnetTransport::~CTelnetTransport() {
    StopReader();
}

bool CTelnetTransport::ApplySettings(const ITransportSettings&) {
    ShowMessage(kHostChanged, kAppCaption);
    return true;
}

std::string CTelnetTransport::Describe(const ITransportSettings& settings) const {
    return settings.GetString(TransportSetting::HostName);
}

std::optional<ConnectAttempt> CTelnetTransport::LastConnectAttempt() const {
    std::lock_guard guard(attemptLock_);
    return attempt_;
}

// Connects directly, or to the proxy, waits for its greeting (which stays in the
// ring and is displayed once connected) and names the destination.
bool CTelnetTransport::Open() {
    host_ = StringSetting(TransportSetting::HostName);
    port_ = IntSetting(TransportSetting::Port);
    const std::string proxy = StringSetting(TransportSetting::Proxy);
    if (proxy.empty()) {
        return Connect(host_, port_);
    }
    if (!Connect(proxy, IntSetting(TransportSetting::Speed)) || !AwaitProxyGreeting()) {
        return false;
    }
    const std::string line = host_ + " " + std::to_string(port_) + "\n";
    return Enqueue(reinterpret_cast<const uint8_t*>(line.data()), line.size()) ||
           ConnectFailed("cannot send the destination to the proxy");
}

// A proxy that closes before greeting counts as a failed connection; an abort
// here leaves the state Closing, so the reader closes quietly.
bool CTelnetTransport::AwaitProxyGreeting() {
    for (;;) {
        const Wait event = WaitForSocket(true);
        if (event == Wait::Stop) {
            return false;
        }
        if (event == Wait::Failed) {
            return ConnectFailed("the connection to the proxy failed");
        }
        if (event == Wait::Wakeup) {
            Wakeup().Drain();
            continue;
        }
        const Received got = ReceiveChunk();
        if (got == Received::Closed) {
            return ConnectFailed("the proxy closed the connection");
        }
        if (got == Received::Data) {
            return true;
        }
    }
}

bool CTelnetTransport::Connect(const std::string& host, int port) {
    {
        std::lock_guard guard(attemptLock_);
        attempt_ = ConnectAttempt{host, port, {}};
    }
    ConnectResult result = ConnectTcp(host, port, StopSignal().Fd(), connectTimeout_);
    if (result.outcome != ConnectOutcome::Connected) {
        return ConnectFailed(std::move(result.failure));
    }
    std::lock_guard guard(sendLock_);
    socket_ = std::move(result.socket);
    sendFailed_ = false;
    return true;
}

// Keeps the reason of a failed attempt; always false.
bool CTelnetTransport::ConnectFailed(std::string why) {
    std::lock_guard guard(attemptLock_);
    attempt_.failure = std::move(why);
    return false;
}

bool CTelnetTransport::Close() {
    std::lock_guard guard(sendLock_);
    socket_.Reset();
    pending_.clear();
    pendingStart_ = 0;
    return true;
}

bool CTelnetTransport::ReadStep() {
    // While the host streams, receive again at once instead of polling first:
    // that halves the system calls per chunk. A stop still ends the loop, which
    // checks the state after every step; waiting output sends the reader to poll.
    if (receiveFull_ && !HasPendingOutput()) {
        if (const Received received = ReceiveChunk(); received != Received::Nothing) {
            return received == Received::Data;
        }
    }
    for (;;) {
        switch (WaitForSocket(true)) {
            case Wait::Stop:
                return false;
            case Wait::Failed:
                ConnectionLost();
                return false;
            case Wait::Wakeup:
                // Echoed bytes (or a released hold): the reader drains the ring next.
                Wakeup().Drain();
                return true;
            case Wait::Data:
                if (const Received received = ReceiveChunk(); received != Received::Nothing) {
                    return received == Received::Data;
                }
                break;
        }
    }
}

// Waits for received data (when wanted), the wake-up or the stop descriptor,
// sending waiting output whenever the socket takes more.
CTelnetTransport::Wait CTelnetTransport::WaitForSocket(bool wantData) {
    for (;;) {
        const short events = static_cast<short>((wantData ? POLLIN : 0) | (HasPendingOutput() ? POLLOUT : 0));
        pollfd fds[3] = {
            {StopSignal().Fd(), POLLIN, 0}, {socket_.Get(), events, 0}, {Wakeup().Fd(), POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Wait::Failed;
        }
        if (fds[0].revents != 0) {
            return Wait::Stop;
        }
        if ((fds[1].revents & POLLOUT) != 0) {
            std::lock_guard guard(sendLock_);
            if (!FlushLocked()) {
                return Wait::Failed;
            }
        }
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            return wantData ? Wait::Data : Wait::Failed;
        }
        if (fds[2].revents != 0) {
            return Wait::Wakeup;
        }
    }
}

// One recv, filtered, passed on; a closed or failed connection is lost.
CTelnetTransport::Received CTelnetTransport::ReceiveChunk() {
    const ssize_t count = ::recv(socket_.Get(), receive_.get(), kReceiveChunk, MSG_DONTWAIT);
    receiveFull_ = count == static_cast<ssize_t>(kReceiveChunk);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return Received::Nothing;
    }
    if (count <= 0) {
        ConnectionLost();
        return Received::Closed;
    }
    const size_t kept = filter_.Filter(receive_.get(), static_cast<size_t>(count));
    Deliver(receive_.get(), kept);
    return Received::Data;
}

// While held the socket is not read (the peer sees back-pressure), but output
// keeps flowing.
void CTelnetTransport::WaitWhileHeld() {
    while (!Gate().IsOpen() && !StopRequested()) {
        if (WaitForSocket(false) == Wait::Failed) {
            // The connection failed: only the gate or a stop can end the wait now.
            CTransport::WaitWhileHeld();
            return;
        }
        Wakeup().Drain();
    }
}

// Typed data: every 255 is doubled so that it reaches the host as data.
bool CTelnetTransport::Write(const uint8_t* data, size_t length) {
    if (State() != TransportState::Connected) {
        return false;
    }
    if (IntSetting(TransportSetting::Local) != 0) {
        return true;  // offline: nothing is sent
    }
    std::vector<uint8_t> escaped;
    escaped.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        escaped.push_back(data[i]);
        if (data[i] == telnet::IAC) {
            escaped.push_back(telnet::IAC);
        }
    }
    return Enqueue(escaped.data(), escaped.size());
}

// Queues one unit of output and sends what the socket takes now; the rest goes
// out from the reader's poll. Never waits, so neither the window thread nor the
// reader can block the other.
bool CTelnetTransport::Enqueue(const uint8_t* data, size_t length) {
    bool waiting = false;
    {
        std::lock_guard guard(sendLock_);
        if (!socket_.Valid() || sendFailed_ ||
            length > kMaxPendingOutput - (pending_.size() - pendingStart_)) {
            return false;
        }
        pending_.insert(pending_.end(), data, data + length);
        if (!FlushLocked()) {
            return false;
        }
        waiting = pendingStart_ < pending_.size();
    }
    if (waiting) {
        Wakeup().Signal();  // the reader adds the socket's writability to its poll
    }
    return true;
}

bool CTelnetTransport::FlushLocked() {
    while (pendingStart_ < pending_.size()) {
        const ssize_t sent = ::send(socket_.Get(), pending_.data() + pendingStart_,
                                    pending_.size() - pendingStart_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            pendingStart_ += static_cast<size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            sendFailed_ = true;
            pending_.clear();
            pendingStart_ = 0;
            return false;
        }
    }
    if (pendingStart_ == pending_.size()) {
        pending_.clear();
        pendingStart_ = 0;
    } else if (pendingStart_ >= kCompactThreshold && pendingStart_ * 2 >= pending_.size()) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_));
        pendingStart_ = 0;
    }
    return true;
}

bool CTelnetTransport::HasPendingOutput() {
    std::lock_guard guard(sendLock_);
    return pendingStart_ < pending_.size();
}

void CTelnetTransport::SendCommand(const uint8_t* bytes, size_t length) {
    Enqueue(bytes, length);
}

void CTelnetTransport::SetLocalEcho(bool on) {
    if (Settings() != nullptr) {
        Settings()->SetInt(TransportSetting::LocalEcho, on ? 1 : 0);
    }
}

void CTelnetTransport::LogNegotiation(int verb, int option) {
    if (IntSetting(TransportSetting::CaptureDebug) == 0 || Sink() == nullptr) {
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "<OP %d %d>", verb, option);
    Sink()->WriteCaptureDebug(text);
}

int CTelnetTransport::TermID() const {
    return IntSetting(TransportSetting::TermID);
}
