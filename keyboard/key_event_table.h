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
constexpr int Space = 0x20;
constexpr int Escape = 0x01000000;
constexpr int Tab = 0x01000001;
constexpr int Backtab = 0x01000002;
constexpr int Backspace = 0x01000003;
constexpr int Return = 0x01000004;
constexpr int Enter = 0x01000005;
constexpr int Insert = 0x01000006;
constexpr int Delete = 0x01000007;
constexpr int Pause = 0x01000008;
constexpr int Print = 0x01000009;
constexpr int SysReq = 0x0100000a;
constexpr int Clear = 0x0100000b;
constexpr int Home = 0x01000010;
constexpr int End = 0x01000011;
constexpr int Left = 0x01000012;
constexpr int Up = 0x01000013;
constexpr int Right = 0x01000014;
constexpr int Down = 0x01000015;
constexpr int PageUp = 0x01000016;
constexpr int PageDown = 0x01000017;
constexpr int Shift = 0x01000020;
constexpr int Control = 0x01000021;
constexpr int Meta = 0x01000022;
constexpr int Alt = 0x01000023;
constexpr int CapsLock = 0x01000024;
constexpr int NumLock = 0x01000025;
constexpr int ScrollLock = 0x01000026;
constexpr int F1 = 0x01000030;
constexpr int F12 = 0x0100003b;
constexpr int SuperL = 0x01000053;
constexpr int SuperR = 0x01000054;
constexpr int Menu = 0x01000055;
constexpr int AltGr = 0x01001103;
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
