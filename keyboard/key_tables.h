// The two key namings of the keyboard: PC key codes (1 to 101) for the keys
// of a PC keyboard, VT key codes (1 to 108) for the keys of a VT keyboard, and
// the Windows virtual-key codes through which a key press is named before it
// becomes a PC key.
#pragma once

#include <cstdint>
#include <string_view>

// Modifier bits of a key press. The low three bits are the combination the
// key map keys on; Caps Lock only changes letters.
enum : int {
    kModAlt = 1,
    kModCtrl = 2,
    kModShift = 4,
    kModCapsLock = 8,
    kModCombinationMask = 7,
};

constexpr int kPcKeyCount = 101;
constexpr int kVtKeyCount = 108;

// "F1", "Num Lock", "Numpad Enter" ...; empty for a code out of range.
std::string_view PcKeyName(int code);
// Bit n set: the key may be mapped with modifier combination n. 0 for a code
// out of range.
uint8_t PcKeyModifierMask(int code);

// "F1", "Help", "PF1", "Numpad ," ...; empty for a code out of range.
std::string_view VtKeyName(int code);
// Whether a PC key may be mapped to the VT key (the modifier keys may not).
bool IsVtKeyTarget(int code);

// Windows virtual-key codes that the tables name.
enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_0 = 0x30,
    VK_A = 0x41,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,       // ;
    VK_OEM_PLUS = 0xBB,    // =
    VK_OEM_COMMA = 0xBC,   // ,
    VK_OEM_MINUS = 0xBD,   // -
    VK_OEM_PERIOD = 0xBE,  // .
    VK_OEM_2 = 0xBF,       // /
    VK_OEM_3 = 0xC0,       // `
    VK_OEM_4 = 0xDB,       // [
    VK_OEM_5 = 0xDC,       // backslash
    VK_OEM_6 = 0xDD,       // ]
    VK_OEM_7 = 0xDE,       // '
    VK_OEM_102 = 0xE2,     // the extra key beside Left Shift on ISO keyboards
};

// The PC key code of a virtual key, 0 for none. `extended` is the key
// message's extended-key flag: it tells the separate cursor and editing keys
// and the keypad Enter from the keypad keys that share their virtual keys.
int PcKeyFromVirtualKey(int virtualKey, bool extended);
