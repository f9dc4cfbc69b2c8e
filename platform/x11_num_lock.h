// Num Lock of an X display through the XKB extension, on a display connection
// of its own: any thread may ask (calls take turns), and the toolkit's own
// connection is never touched from another thread.
#pragma once

#include <memory>
#include <mutex>

struct _XDisplay;

class CX11NumLock {
public:
    // Null when the display cannot be opened, lacks XKB, or has no key that
    // locks Num Lock. A null name means $DISPLAY.
    static std::unique_ptr<CX11NumLock> Open(const char* displayName);
    ~CX11NumLock();
    CX11NumLock(const CX11NumLock&) = delete;
    CX11NumLock& operator=(const CX11NumLock&) = delete;

    bool Get();
    void Set(bool on);
    // Caps Lock, read on the same connection.
    bool GetCapsLock();

private:
    CX11NumLock(_XDisplay* display, unsigned mask) : display_(display), mask_(mask) {}

    std::mutex lock_;
    _XDisplay* display_;
    unsigned mask_;  // the modifier bit that Num Lock locks
};
