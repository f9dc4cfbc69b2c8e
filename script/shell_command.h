// Commands that scripts run through the shell (sys.System), in a process
// group of their own so that the session can end them with everything they
// started.
#pragma once

#include <chrono>
#include <string>

// A flag that another thread can set and that poll(2) can watch: an eventfd
// that is never drained, so every poll on it wakes once it is set.
class CStopLatch {
public:
    CStopLatch();
    ~CStopLatch();
    CStopLatch(const CStopLatch&) = delete;
    CStopLatch& operator=(const CStopLatch&) = delete;

    // False when no descriptor could be created.
    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Set();

private:
    int m_fd = -1;
};

struct ShellCommandResult {
    // What C's system() gives: the wait status of the shell, or -1 when no
    // shell could be started.
    int status = -1;
    // True when the latch ended the command before it finished.
    bool stopped = false;
};

// How long a stopped command may take to end after SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kCommandGrace{300};

// Runs `command` with /bin/sh -c in a new process group, with the default
// signal dispositions and an empty signal mask, and waits until the shell
// ends or `stop` is set. When stopped, the group receives SIGTERM and, if the
// shell has not ended within `grace`, SIGKILL. The shell is always reaped.
ShellCommandResult RunShellCommand(const std::string& command, const CStopLatch& stop,
                                   std::chrono::milliseconds grace = kCommandGrace);
