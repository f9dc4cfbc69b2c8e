#include "transport/net_connect.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The result of one getaddrinfo call, shared by the resolver thread and the
// thread waiting for it (whichever lets go last frees it).
struct ResolveJob {
    CWakeup done;
    std::mutex lock;
    addrinfo* addresses = nullptr;
    int error = 0;
    ~ResolveJob() {
        if (addresses != nullptr) {
            freeaddrinfo(addresses);
        }
    }
};

std::shared_ptr<ResolveJob> StartResolve(const std::string& host, int port) {
    auto job = std::make_shared<ResolveJob>();
    if (!job->done.Valid()) {
        return nullptr;
    }
    try {
        std::thread([job, host, service = std::to_string(port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
            std::lock_guard guard(job->lock);
            job->error = error;
            job->addresses = error == 0 ? found : nullptr;
            job->done.Signal();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return job;
}

// Milliseconds left before `deadline` for poll(), -1 without a deadline.
int PollTimeout(const Clock::time_point* deadline) {
    if (deadline == nullptr) {
        return -1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits for `fd` to report `events` or the stop descriptor; the outcome says
// which (Connected meaning "the event came").
ConnectOutcome WaitFor(int fd, short events, int stopFd, const Clock::time_point* deadline) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, PollTimeout(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return ConnectOutcome::Failed;
        }
        if (fds[0].revents != 0) {
            return ConnectOutcome::Aborted;
        }
        if (ready == 0) {
            return ConnectOutcome::Failed;
        }
        return ConnectOutcome::Connected;
    }
}

ConnectResult TryAddress(const addrinfo& address, int stopFd, const Clock::time_point* deadline) {
    ConnectResult result;
    CUniqueFd fd(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (!fd.Valid()) {
        return result;
    }
    if (::connect(fd.Get(), address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            return result;
        }
        result.outcome = WaitFor(fd.Get(), POLLOUT, stopFd, deadline);
        if (result.outcome != ConnectOutcome::Connected) {
            return result;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            result.outcome = ConnectOutcome::Failed;
            return result;
        }
    }
    const int on = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // keystrokes go out at once
    result.outcome = ConnectOutcome::Connected;
    result.socket = std::move(fd);
    return result;
}

}  // namespace

ConnectResult ConnectTcp(const std::string& host, int port, int stopFd, std::chrono::milliseconds timeout) {
    ConnectResult result;
    if (host.empty() || port <= 0 || port > 65535) {
        return result;
    }
    const Clock::time_point deadline = Clock::now() + timeout;
    const Clock::time_point* limit = timeout.count() > 0 ? &deadline : nullptr;

    const std::shared_ptr<ResolveJob> job = StartResolve(host, port);
    if (job == nullptr) {
        return result;
    }
    result.outcome = WaitFor(job->done.Fd(), POLLIN, stopFd, limit);
    if (result.outcome != ConnectOutcome::Connected) {
        return result;
    }
    std::lock_guard guard(job->lock);
    result.outcome = ConnectOutcome::Failed;
    for (const addrinfo* address = job->addresses; address != nullptr; address = address->ai_next) {
        result = TryAddress(*address, stopFd, limit);
        if (result.outcome != ConnectOutcome::Failed) {
            break;
        }
    }
    return result;
}
