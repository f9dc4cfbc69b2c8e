/*
 * Connects to a TCP host without blocking past a stop descriptor or a deadline. The name is
 * resolved on a detached thread that signals a wakeup when getaddrinfo returns, and the caller
 * polls that wakeup together with the stop descriptor. Each resolved address is then tried with a
 * non-blocking connect, whose completion is polled the same way. The first address that connects
 * or is aborted ends the search. The resolve result lives in a shared object, so the helper can
 * finish after the caller has given up.
 */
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
#include <string>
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
    int systemError = 0;  // errno of an EAI_SYSTEM failure
    ~ResolveJob() {
        if (addresses != nullptr) {
            freeaddrinfo(addresses);
        }
    }
};

// Returns null when the wakeup cannot be created or the thread cannot start. The thread holds its
// own reference to the job, so an abandoned job is freed when the thread ends.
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
            // errno is captured right after getaddrinfo, before locking, so an EAI_SYSTEM failure
            // reports the lookup's own error.
            const int systemError = errno;
            std::lock_guard guard(job->lock);
            job->error = error;
            job->systemError = systemError;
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
    // The wait is clamped to 2^30 ms so the cast fits an int. A deadline already passed gives 0,
    // which makes poll return at once and report a timeout.
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// How a wait for a descriptor ended.
enum class Waited { Ready, Stopped, TimedOut, Failed };

// Waits for `fd` to report `events`, the stop descriptor or the deadline.
Waited WaitFor(int fd, short events, int stopFd, const Clock::time_point* deadline) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, PollTimeout(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return Waited::Failed;
        }
        // The stop descriptor is checked first, so a stop that arrives together with readiness
        // still aborts.
        if (fds[0].revents != 0) {
            return Waited::Stopped;
        }
        return ready == 0 ? Waited::TimedOut : Waited::Ready;
    }
}

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

std::string ResolveFailure(int error, int systemError) {
    if (error == EAI_NONAME
#ifdef EAI_NODATA
        || error == EAI_NODATA
#endif
    ) {
        return "host name not found";
    }
    const std::string why = error == EAI_SYSTEM ? ErrorText(systemError) : gai_strerror(error);
    return "host name lookup failed: " + why;
}

// A wait that did not end Ready as a result: aborted, or failed with its reason.
ConnectResult Unfinished(Waited waited, const char* timedOut) {
    ConnectResult result;
    if (waited == Waited::Stopped) {
        result.outcome = ConnectOutcome::Aborted;
    } else {
        // For a failed wait, errno is still the value poll set.
        result.failure = waited == Waited::TimedOut ? timedOut : ErrorText(errno);
    }
    return result;
}

ConnectResult Failure(int error) {
    ConnectResult result;
    result.failure = ErrorText(error);
    return result;
}

ConnectResult TryAddress(const addrinfo& address, int stopFd, const Clock::time_point* deadline) {
    CUniqueFd fd(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (!fd.Valid()) {
        return Failure(errno);
    }
    if (::connect(fd.Get(), address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            return Failure(errno);
        }
        const Waited waited = WaitFor(fd.Get(), POLLOUT, stopFd, deadline);
        if (waited != Waited::Ready) {
            return Unfinished(waited, "Connection timed out");
        }
        int error = 0;
        socklen_t size = sizeof error;
        // Once the socket reports writable, SO_ERROR holds the outcome of the pending connect.
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            return Failure(errno);
        }
        if (error != 0) {
            return Failure(error);
        }
    }
    const int on = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // keystrokes go out at once
    ConnectResult result;
    result.outcome = ConnectOutcome::Connected;
    result.socket = std::move(fd);
    return result;
}

}  // namespace

ConnectResult ConnectTcp(const std::string& host, int port, int stopFd, std::chrono::milliseconds timeout) {
    ConnectResult result;
    if (host.empty()) {
        result.failure = "no host name";
        return result;
    }
    if (port <= 0 || port > 65535) {
        result.failure = "port " + std::to_string(port) + " out of range";
        return result;
    }
    const Clock::time_point deadline = Clock::now() + timeout;
    // A zero or negative timeout means no deadline; a null limit makes every poll wait without
    // end.
    const Clock::time_point* limit = timeout.count() > 0 ? &deadline : nullptr;

    const std::shared_ptr<ResolveJob> job = StartResolve(host, port);
    if (job == nullptr) {
        result.failure = "cannot start the host name lookup";
        return result;
    }
    const Waited resolved = WaitFor(job->done.Fd(), POLLIN, stopFd, limit);
    if (resolved != Waited::Ready) {
        return Unfinished(resolved, "host name lookup timed out");
    }
    // The done signal has fired, so the fields are set; the lock pairs this read with the helper's
    // write.
    std::lock_guard guard(job->lock);
    if (job->error != 0) {
        result.failure = ResolveFailure(job->error, job->systemError);
        return result;
    }
    // This text survives only when the address list is empty. Otherwise each failed attempt
    // overwrites the result, so the last address's reason is reported.
    result.failure = "host name not found";
    for (const addrinfo* address = job->addresses; address != nullptr; address = address->ai_next) {
        result = TryAddress(*address, stopFd, limit);
        // Aborted also ends the loop, so no more addresses are tried after a stop request.
        if (result.outcome != ConnectOutcome::Failed) {
            break;
        }
    }
    return result;
}
