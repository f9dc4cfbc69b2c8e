// Small synchronisation helpers of the transports: a wake-up descriptor for
// poll() and a manual-reset gate (and the owned descriptor they build on).
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/unique_fd.h"

// An eventfd that poll() reports readable once signalled. Signal may be called
// from any thread; Drain makes it unreadable again. A "latched" wake-up is simply
// never drained, so it wakes every poll that watches it from then on.
class CWakeup {
public:
    CWakeup();
    bool Valid() const { return fd_.Valid(); }
    int Fd() const { return fd_.Get(); }
    void Signal() const;
    void Drain() const;
    bool IsSignalled() const;

private:
    CUniqueFd fd_;
};

// A manual-reset gate, open after construction. Wait blocks while the gate is
// closed, until it opens or Interrupt is called (interruption is permanent).
class CGate {
public:
    void Open();
    void Close();
    bool IsOpen() const;
    void Interrupt();
    // Returns true if the gate is open, false if it was interrupted.
    bool Wait();

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = true;
    bool interrupted_ = false;
};
