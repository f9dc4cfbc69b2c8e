// The bytes a VT keyboard sends for each of its keys in the session's current
// keyboard modes, and the rewriting of control functions between their 7-bit
// and 8-bit forms.
#pragma once

#include <string>
#include <string_view>

// The keyboard modes that change what a VT key sends; the session's settings
// hold them and the host may change them.
struct KeyboardModes {
    bool newLine = false;          // Return and keypad Enter send CR LF
    bool numericKeypad = true;     // false: application keypad
    bool normalCursorKeys = true;  // false: application cursor keys
    bool backArrowDelete = true;   // Backspace sends DEL (false: BS)

    bool operator==(const KeyboardModes&) const = default;
};

// The bytes of VT key `code` (1 to 108) with modifier bits `bits` (kModAlt,
// kModCtrl, kModShift, kModCapsLock) in `modes`, in 7-bit form; empty for a
// key that sends nothing (F1 to F5, the modifier keys, an unknown code, a
// main-keypad key with a combination it has no character for).
std::string VtKeySequence(int code, int bits, const KeyboardModes& modes);

// With `eightBit`, ESC followed by 0x40..0x5F becomes the single C1 byte;
// without it, every C1 byte 0x80..0x9F becomes ESC followed by (byte - 0x40).
// Everything else is copied.
std::string ConvertControls(std::string_view bytes, bool eightBit);
