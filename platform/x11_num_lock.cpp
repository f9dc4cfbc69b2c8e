/*
 * Reads and sets the Num Lock and Caps Lock locked modifiers through XKB, on its own X display
 * connection. Open makes the connection and the destructor closes it. A mutex keeps each query or
 * change on that connection to one thread at a time.
 */
#include "platform/x11_num_lock.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

std::unique_ptr<CX11NumLock> CX11NumLock::Open(const char* displayName) {
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int error = 0;
    Display* display = XkbOpenDisplay(displayName, nullptr, nullptr, &major, &minor, &error);
    if (display == nullptr) {
        return nullptr;
    }
    // The modifier bound to the Num Lock keysym is looked up. A mask of 0 means no key carries it,
    // so no helper is made.
    const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (mask == 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<CX11NumLock>(new CX11NumLock(display, mask));
}

CX11NumLock::~CX11NumLock() {
    XCloseDisplay(display_);
}

bool CX11NumLock::Get() {
    std::lock_guard guard(lock_);
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) {
        return false;
    }
    // Locked modifiers are read here, not effective ones. A failed query reports off.
    return (state.locked_mods & mask_) != 0;
}

bool CX11NumLock::GetCapsLock() {
    std::lock_guard guard(lock_);
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) {
        return false;
    }
    return (state.locked_mods & LockMask) != 0;
}

void CX11NumLock::Set(bool on) {
    std::lock_guard guard(lock_);
    XkbLockModifiers(display_, XkbUseCoreKbd, mask_, on ? mask_ : 0);
    // XSync makes the server apply the change before Set returns.
    XSync(display_, False);
}
