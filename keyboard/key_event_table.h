// Names a key press of the window system by the Windows virtual-key code and
// extended-key flag that the keyboard translation expects.
//
// A press is described by the toolkit's key code (Qt::Key values, which are
// plain integers: X keysyms turned into Qt's codes), whether the key lies on
// the numeric keypad, and the X key code of the physical key (0 when unknown,
// as for synthetic events). The order of the rules:
//  1. keypad keys by their key code: with Num Lock on the keypad gives digits
//     and the decimal point (VK_NUMPAD0..9, VK_DECIMAL), with it off the
//     cursor and editing codes without the extended flag (VK_HOME, VK_CLEAR,
//     ...), as on Windows; the keypad Enter and Divide are extended;
//  2. the named keys (function, editing, cursor, lock and modifier keys) by
//     their key code, which no keyboard layout changes;
//  3. the letters A to Z by their key code, following the layout like the
//     Windows virtual keys do;
//  4. the other keys of the main block (digits and punctuation) by the
//     position of the physical key (X key codes of the evdev numbering, key
//     code = scan code + 8), so that a national layout, or AltGr, that puts
//     another character on the key still names the same PC key;
//  5. failing that (no physical key code, as for synthetic events), digits
//     and punctuation by the US meaning of their character.
#pragma once

// The Qt::Key values the table uses, as plain integers; the window code
// checks them against Qt's own.
namespace qtkey {
enum : int {
    Space = 0x20,
    Escape = 0x01000000,
    Tab = 0x01000001,
    Backtab = 0x01000002,
    Backspace = 0x01000003,
    Return = 0x01000004,
    Enter = 0x01000005,
    Insert = 0x01000006,
    Delete = 0x01000007,
    Pause = 0x01000008,
    Print = 0x01000009,
    SysReq = 0x0100000a,
    Clear = 0x0100000b,
    Home = 0x01000010,
    End = 0x01000011,
    Left = 0x01000012,
    Up = 0x01000013,
    Right = 0x01000014,
    Down = 0x01000015,
    PageUp = 0x01000016,
    PageDown = 0x01000017,
    Shift = 0x01000020,
    Control = 0x01000021,
    Meta = 0x01000022,
    Alt = 0x01000023,
    CapsLock = 0x01000024,
    NumLock = 0x01000025,
    ScrollLock = 0x01000026,
    F1 = 0x01000030,
    F12 = 0x0100003b,
    SuperL = 0x01000053,
    SuperR = 0x01000054,
    Menu = 0x01000055,
    AltGr = 0x01001103,
};
}  // namespace qtkey

struct KeyEventFacts {
    int key = 0;          // Qt::Key value
    bool keypad = false;  // Qt::KeypadModifier
    int x11KeyCode = 0;   // native scan code on X11; 0 unknown
};

struct VirtualKeyPress {
    int virtualKey = 0;  // 0: no virtual key
    bool extended = false;

    bool operator==(const VirtualKeyPress&) const = default;
};

VirtualKeyPress VirtualKeyFromEvent(const KeyEventFacts& facts);

// The control character that Ctrl with `character` types ("a" and "A" give
// 0x01, "[" 0x1B, "@" 0x00 ...); `character` itself when Ctrl makes none.
char16_t ControlCharacter(char16_t character);
