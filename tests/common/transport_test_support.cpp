/*
 * Test doubles for the transport tests, built on POSIX sockets, poll and mutex-guarded state. The
 * settings, sink and views are called from transport threads and keep what they get behind their
 * own mutex. Their Wait methods block on a condition variable until a predicate over the recorded
 * data holds or the guard runs out. CPeerListener and CPeerConnection are the test thread's side
 * of a real loopback TCP connection, and every read on them goes through WaitReadable against one
 * fixed deadline. CSession owns one of each double and, once Attach has run, the transport wired
 * to them.
 */
#include "tests/common/transport_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace transport_test {

using Clock = std::chrono::steady_clock;

namespace {

int MillisecondsLeft(Clock::time_point deadline) {
    // Negative results are clamped to 0 because poll treats a negative timeout as waiting forever,
    // so a passed deadline must mean "check once, don't block".
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `fd` to become readable before the deadline.
bool WaitReadable(int fd, Clock::time_point deadline) {
    pollfd entry{fd, POLLIN, 0};
    for (;;) {
        // The timeout is recomputed on every pass, so a retry after EINTR waits only for the time
        // still left before the same deadline.
        const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0) {
            return true;
        }
        // errno is read only when poll failed; 0 means the deadline passed. A hang-up or error on
        // the socket also counts as readable, and the caller's recv then reports it.
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

// A setting never set reads as 0, and GetString gives an empty string for one never set.
int CMemorySettings::GetInt(TransportSetting which) const {
    std::lock_guard guard(lock_);
    const auto found = ints_.find(which);
    return found == ints_.end() ? 0 : found->second;
}

std::string CMemorySettings::GetString(TransportSetting which) const {
    std::lock_guard guard(lock_);
    const auto found = strings_.find(which);
    return found == strings_.end() ? std::string() : found->second;
}

void CMemorySettings::SetInt(TransportSetting which, int value) {
    std::lock_guard guard(lock_);
    ints_[which] = value;
}

void CMemorySettings::SetString(TransportSetting which, const std::string& value) {
    std::lock_guard guard(lock_);
    strings_[which] = value;
}

void CRecordingSink::Receive(const uint8_t* data, size_t length) {
    // The hook runs before lock_ is taken, so a hook that blocks the reader thread still lets the
    // test thread call Received or ChunkCount meanwhile.
    if (onReceive) {
        onReceive();
    }
    {
        std::lock_guard guard(lock_);
        received_.append(reinterpret_cast<const char*>(data), length);
        // chunks_ counts calls to Receive, not bytes.
        ++chunks_;
    }
    // Waiters are woken only after the lock is released.
    changed_.notify_all();
}

void CRecordingSink::WriteCaptureDebug(const std::string& text) {
    std::lock_guard guard(lock_);
    captured_ += text;
}

std::string CRecordingSink::Received() const {
    std::lock_guard guard(lock_);
    return received_;
}

std::string CRecordingSink::Captured() const {
    std::lock_guard guard(lock_);
    return captured_;
}

size_t CRecordingSink::ChunkCount() const {
    std::lock_guard guard(lock_);
    return chunks_;
}

bool CRecordingSink::WaitForSize(size_t count, std::chrono::milliseconds guard) const {
    std::unique_lock lock(lock_);
    // The predicate is checked under the lock before any waiting, so bytes that already arrived
    // give true at once. The result is false only if the guard ran out with the predicate still
    // false.
    return changed_.wait_for(lock, guard, [&] { return received_.size() >= count; });
}

bool CRecordingSink::WaitForText(const std::string& text, std::chrono::milliseconds guard) const {
    std::unique_lock lock(lock_);
    // The search runs over everything received so far, so text split across two Receive calls is
    // still found.
    return changed_.wait_for(lock, guard, [&] { return received_.find(text) != std::string::npos; });
}

void CRecordingViews::ConnectionStateChanged(TransportState state) {
    {
        std::lock_guard guard(lock_);
        states_.push_back(state);
    }
    changed_.notify_all();
}

void CRecordingViews::ConnectionClosed() {
    {
        std::lock_guard guard(lock_);
        ++closed_;
    }
    changed_.notify_all();
}

std::vector<TransportState> CRecordingViews::States() const {
    std::lock_guard guard(lock_);
    return states_;
}

int CRecordingViews::ClosedCount() const {
    std::lock_guard guard(lock_);
    return closed_;
}

bool CRecordingViews::WaitForClosed(std::chrono::milliseconds guard) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, guard, [&] { return closed_ > 0; });
}

bool CRecordingViews::WaitForState(TransportState state, std::chrono::milliseconds guard) const {
    std::unique_lock lock(lock_);
    // True if the state appeared at any time since the session began, not only if it is the latest
    // one.
    return changed_.wait_for(
        lock, guard, [&] { return std::find(states_.begin(), states_.end(), state) != states_.end(); });
}

void CSession::Attach(std::unique_ptr<CTransport> created) {
    // The session takes ownership. The sink, settings and views are members of the session, so the
    // pointers handed over stay valid as long as the transport does. Send dereferences transport,
    // so Attach must run first.
    transport = std::move(created);
    transport->SetSink(&sink);
    transport->SetSettings(&settings);
    transport->SetViews(&views);
}

std::vector<CTestPlatform::ShownMessage> CSession::Messages() {
    // Copied under the platform's lock because a transport thread may be adding a message at the
    // same moment.
    std::lock_guard guard(platform.lock);
    return platform.messages;
}

bool CSession::Send(const std::string& bytes) {
    return transport->Send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool CPeerConnection::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE
        // in the test process. The loop continues after a partial send.
        const ssize_t sent = ::send(fd_.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 is also taken as failure, so the loop cannot spin without progress.
        if (sent <= 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

// Bytes already in `out` count toward `count`. The one deadline covers all the reads together.
bool CPeerConnection::ReadExactly(size_t count, std::string& out, std::chrono::milliseconds guard) {
    const auto deadline = Clock::now() + guard;
    char buffer[65536];
    while (out.size() < count) {
        if (!WaitReadable(fd_.Get(), deadline)) {
            return false;
        }
        // Each recv asks for no more than is still missing, so nothing past `count` is consumed.
        // Example: count 10 with 4 bytes already in out asks for at most 6.
        const ssize_t got = ::recv(fd_.Get(), buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (got <= 0) {
            return false;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

bool CPeerConnection::ReadUntil(const std::string& text, std::string& out, std::chrono::milliseconds guard) {
    const auto deadline = Clock::now() + guard;
    char buffer[4096];
    // If `text` is already in `out`, nothing is read. A read may take bytes beyond `text`, and
    // they stay in `out`.
    while (out.find(text) == std::string::npos) {
        if (!WaitReadable(fd_.Get(), deadline)) {
            return false;
        }
        const ssize_t got = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

bool CPeerConnection::WaitForEof(std::chrono::milliseconds guard) {
    const auto deadline = Clock::now() + guard;
    char buffer[4096];
    for (;;) {
        if (!WaitReadable(fd_.Get(), deadline)) {
            return false;
        }
        const ssize_t got = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
        // Any data read is thrown away and the loop goes on. End of file or a real error such as a
        // reset both count as closed, EINTR is retried, and false comes only from the deadline.
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return true;
        }
    }
}

CPeerListener::CPeerListener(const char* address, int backlog) {
    // An address containing a colon is taken as IPv6.
    const bool v6 = std::strchr(address, ':') != nullptr;
    CUniqueFd fd(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        return;
    }
    // The zeroed storage leaves the port 0, so bind lets the kernel pick a free port, and
    // getsockname then reads back the one chosen.
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address, &in6->sin6_addr);
        size = sizeof *in6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &in4->sin_addr);
        size = sizeof *in4;
    }
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&storage), size) != 0 ||
        ::listen(fd.Get(), backlog) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
        // On any failure the local socket closes here, leaving fd_ invalid and port_ 0.
        return;
    }
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    // fd_ is set only after every step succeeded, so Valid means the listener is bound, listening
    // and has a known port.
    fd_ = std::move(fd);
}

CPeerConnection CPeerListener::Accept(std::chrono::milliseconds guard) {
    if (!WaitReadable(fd_.Get(), Clock::now() + guard)) {
        // If nothing connects before the guard, an invalid connection is returned, which the test
        // checks with Valid.
        return CPeerConnection(CUniqueFd());
    }
    return CPeerConnection(CUniqueFd(::accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC)));
}

int UnusedPort() {
    CPeerListener listener;
    return listener.Port();  // closed again when the listener goes
}

CUniqueFd ConnectLoopback(int port) {
    CUniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Always IPv4 loopback, whatever address the listener used. The connect blocks.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!fd.Valid() || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return CUniqueFd();
    }
    return fd;
}

}  // namespace transport_test
