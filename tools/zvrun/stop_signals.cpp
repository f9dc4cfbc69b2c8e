/*
 * Turns SIGINT and SIGTERM into calls on a watcher thread. The constructor blocks them and opens a
 * signalfd and an eventfd. Watch starts a thread that polls both descriptors. The destructor
 * writes the eventfd to end that thread, then closes the descriptors and restores the old mask.
 * The signalfd carries each signal's number to the handler; the eventfd only asks the thread to
 * stop.
 */
#include "tools/zvrun/stop_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

CStopSignals::CStopSignals() {
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    // The signals are blocked before the signalfd is created so that they queue on the descriptor
    // rather than take their default action.
    pthread_sigmask(SIG_BLOCK, &m_signals, &m_previousMask);
    m_signalFd = ::signalfd(-1, &m_signals, SFD_CLOEXEC);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_stopFd < 0) {
        // Nothing could take the signals: leave them to their default action.
        CloseDescriptors();
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    }
}

CStopSignals::~CStopSignals() {
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        // Any nonzero count makes the eventfd readable. Run checks it before reading signals, so
        // the thread returns even when a signal is also pending.
        [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    CloseDescriptors();
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

void CStopSignals::CloseDescriptors() {
    for (int* fd : {&m_signalFd, &m_stopFd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void CStopSignals::Watch(std::function<void(int signal)> handler) {
    if (m_signalFd < 0 || m_stopFd < 0 || m_thread.joinable()) {
        return;  // without descriptors the signals keep their default action
    }
    m_thread = std::thread([this, handler = std::move(handler)] { Run(handler); });
}

void CStopSignals::Run(const std::function<void(int)>& handler) const {
    for (;;) {
        pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        signalfd_siginfo info{};
        // A short read delivers nothing, and the loop polls again.
        if (::read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            handler(static_cast<int>(info.ssi_signo));
        }
    }
}
