/*
 * Implements the wake-up on a non-blocking eventfd and the gate on a mutex and condition variable.
 * Signal adds to the eventfd counter and Drain reads it back to zero. Wait sleeps until Open or
 * Interrupt sets its flag and notifies.
 */
#include "transport/sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

CWakeup::CWakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void CWakeup::Signal() const {
    const uint64_t one = 1;
    // A full counter (impossible in practice) still leaves the descriptor readable.
    [[maybe_unused]] const ssize_t written = ::write(fd_.Get(), &one, sizeof one);
}

void CWakeup::Drain() const {
    uint64_t count = 0;
    // One read returns and zeroes the whole counter, however many Signals came before it. With
    // nothing signalled, the non-blocking read simply fails.
    [[maybe_unused]] const ssize_t got = ::read(fd_.Get(), &count, sizeof count);
}

bool CWakeup::IsSignalled() const {
    pollfd entry{fd_.Get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

void CGate::Open() {
    {
        std::lock_guard guard(lock_);
        open_ = true;
    }
    changed_.notify_all();
}

void CGate::Close() {
    // There is no notify here, because closing can never end a wait.
    std::lock_guard guard(lock_);
    open_ = false;
}

bool CGate::IsOpen() const {
    std::lock_guard guard(lock_);
    return open_;
}

void CGate::Interrupt() {
    {
        std::lock_guard guard(lock_);
        interrupted_ = true;
    }
    changed_.notify_all();
}

bool CGate::Wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return open_ || interrupted_; });
    // An open gate wins over an interruption, so Wait returns true when both are set.
    return open_;
}
