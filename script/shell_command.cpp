#include "script/shell_command.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/unique_fd.h"

extern char** environ;

namespace {

// How often the child is looked at when no process descriptor is available.
constexpr int kPollSliceMs = 20;

// Signals that the child gets back at their default action, whatever this
// process ignores or handles.
constexpr int kDefaultSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD};

// The spawn attributes of a command: a new process group, no blocked
// signals, default actions.
class CSpawnAttributes {
public:
    CSpawnAttributes() {
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : kDefaultSignals) {
            sigaddset(&defaults, signal);
        }
        posix_spawnattr_setpgroup(&m_attributes, 0);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        posix_spawnattr_setflags(&m_attributes,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~CSpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    CSpawnAttributes(const CSpawnAttributes&) = delete;
    CSpawnAttributes& operator=(const CSpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// A descriptor that becomes readable when the process ends; -1 where the
// kernel has none (the child is then looked at in short slices).
int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

pid_t SpawnShell(const std::string& command) {
    const CSpawnAttributes attributes;
    char shell[] = "sh";
    char option[] = "-c";
    char* const argv[] = {shell, option, const_cast<char*>(command.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, attributes.Get(), argv, environ) != 0) {
        return -1;
    }
    return pid;
}

// True once the child has ended; it stays unreaped, so that its process
// group cannot be reused before the group has been signalled.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    int result = 0;
    do {
        result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    return result < 0 || info.si_pid == pid;  // an error: there is nothing left to wait for
}

// Reaps the ended child; its wait status, or -1 when it cannot be had.
int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

using Clock = std::chrono::steady_clock;

// Milliseconds for poll(): `slice` (-1: no limit) cut to what is left before the deadline.
int PollTimeout(Clock::time_point deadline, int slice) {
    if (deadline == Clock::time_point::max()) {
        return slice;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int clamped = static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
    return slice < 0 ? clamped : std::min(slice, clamped);
}

enum class WaitEnd { Ended, Stopped, TimedOut };

// Waits until the child has ended, the stop descriptor (-1: none) is readable
// or the deadline passes. Without a process descriptor the child is looked at
// in short slices.
WaitEnd WaitForChild(pid_t pid, int pidFd, int stopFd, Clock::time_point deadline) {
    const int slice = pidFd >= 0 ? -1 : kPollSliceMs;
    for (;;) {
        if (HasEnded(pid)) {
            return WaitEnd::Ended;
        }
        if (Clock::now() >= deadline) {
            return WaitEnd::TimedOut;
        }
        // poll() skips negative descriptors.
        pollfd fds[2] = {{pidFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, PollTimeout(deadline, slice)) > 0 && (fds[1].revents & POLLIN) != 0) {
            return WaitEnd::Stopped;
        }
    }
}

}  // namespace

CStopLatch::CStopLatch() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CStopLatch::~CStopLatch() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void CStopLatch::Set() {
    if (m_fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
    }
}

ShellCommandResult RunShellCommand(const std::string& command, const CStopLatch& stop,
                                   std::chrono::milliseconds grace) {
    ShellCommandResult result;
    if (!stop.Valid()) {
        return result;  // a command that could not be ended is not started
    }
    const pid_t pid = SpawnShell(command);
    if (pid < 0) {
        return result;
    }
    const CUniqueFd pidFd(OpenProcessDescriptor(pid));
    if (WaitForChild(pid, pidFd.Get(), stop.Fd(), Clock::time_point::max()) != WaitEnd::Stopped) {
        result.status = Reap(pid);
        return result;
    }
    // Stopped: the shell and everything it started in its group.
    result.stopped = true;
    ::kill(-pid, SIGTERM);
    WaitForChild(pid, pidFd.Get(), -1, Clock::now() + grace);
    ::kill(-pid, SIGKILL);
    result.status = Reap(pid);
    return result;
}
