// SIGINT and SIGTERM for zvrun: instead of ending the process at once, they
// are reported to the session, which ends its scripts, their commands and its
// connection before zvrun exits.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

class CStopSignals {
public:
    // Blocks SIGINT and SIGTERM in the calling thread, and so in every thread
    // it creates later; construct it before any other thread starts. Signals
    // that arrive before Watch stay pending. When the descriptors that take
    // the signals cannot be created, nothing is blocked.
    CStopSignals();
    // Stops the watcher and restores the signal mask.
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // Starts a thread that calls `handler` with the number of each stop
    // signal that arrives. Call once.
    void Watch(std::function<void(int signal)> handler);

private:
    void Run(const std::function<void(int)>& handler) const;
    void CloseDescriptors();

    sigset_t m_signals;
    sigset_t m_previousMask;
    int m_signalFd = -1;
    int m_stopFd = -1;
    std::thread m_thread;
};
