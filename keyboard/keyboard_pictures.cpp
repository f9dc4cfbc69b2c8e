#include "keyboard/keyboard_pictures.h"

#include <array>

namespace {

constexpr int kKey = 18;  // the usual key is 18 by 18 pixels

// PC key codes of the keys named by a character.
constexpr int PcLetter(char c) {
    return 41 + (c - 'A');
}
constexpr int PcDigit(char c) {
    return c == '0' ? 36 : 27 + (c - '1');
}
// VT key codes of the keys named by a character.
constexpr int VtLetter(char c) {
    return 35 + (c - 'A');
}
constexpr int VtDigit(char c) {
    return c == '0' ? 31 : 22 + (c - '1');
}

constexpr CKeyRect Key(int code, int left, int top, int width = kKey, int height = kKey) {
    return {code, left, top, width, height};
}

// Rows from top to bottom, keys from left to right within a row.
constexpr std::array<CKeyRect, 101> kPcRects = {{
    // top 1: Esc, F1 to F12, Print Screen/SysRq, Scroll Lock, Pause
    Key(25, 1, 1),
    Key(1, 39, 1),
    Key(2, 58, 1),
    Key(3, 77, 1),
    Key(4, 96, 1),
    Key(5, 125, 1),
    Key(6, 144, 1),
    Key(7, 163, 1),
    Key(8, 182, 1),
    Key(9, 210, 1),
    Key(10, 229, 1),
    Key(11, 248, 1),
    Key(12, 267, 1),
    Key(13, 295, 1),
    Key(14, 314, 1),
    Key(15, 333, 1),
    // top 32: ` 1 to 0 - = Backspace, Insert Home Page Up, Num Lock / * -
    Key(26, 1, 32),
    Key(PcDigit('1'), 20, 32),
    Key(PcDigit('2'), 39, 32),
    Key(PcDigit('3'), 58, 32),
    Key(PcDigit('4'), 77, 32),
    Key(PcDigit('5'), 96, 32),
    Key(PcDigit('6'), 115, 32),
    Key(PcDigit('7'), 134, 32),
    Key(PcDigit('8'), 153, 32),
    Key(PcDigit('9'), 172, 32),
    Key(PcDigit('0'), 191, 32),
    Key(37, 210, 32),
    Key(38, 229, 32),
    Key(24, 248, 32, 37),
    Key(75, 295, 32),
    Key(76, 314, 32),
    Key(77, 333, 32),
    Key(85, 361, 32),
    Key(86, 380, 32),
    Key(87, 399, 32),
    Key(88, 418, 32),
    // top 51: Tab Q to P [ ] \, Delete End Page Down, Numpad 7 8 9, Add
    Key(40, 1, 51, 28),
    Key(PcLetter('Q'), 30, 51),
    Key(PcLetter('W'), 49, 51),
    Key(PcLetter('E'), 68, 51),
    Key(PcLetter('R'), 87, 51),
    Key(PcLetter('T'), 106, 51),
    Key(PcLetter('Y'), 125, 51),
    Key(PcLetter('U'), 144, 51),
    Key(PcLetter('I'), 163, 51),
    Key(PcLetter('O'), 182, 51),
    Key(PcLetter('P'), 201, 51),
    Key(67, 220, 51),
    Key(68, 239, 51),
    Key(39, 258, 51, 27),
    Key(78, 295, 51),
    Key(79, 314, 51),
    Key(80, 333, 51),
    Key(96, 361, 51),
    Key(97, 380, 51),
    Key(98, 399, 51),
    Key(99, 418, 51, kKey, 37),
    // top 70: Caps Lock A to L ; ' Enter, Numpad 4 5 6
    Key(16, 1, 70, 34),
    Key(PcLetter('A'), 36, 70),
    Key(PcLetter('S'), 55, 70),
    Key(PcLetter('D'), 74, 70),
    Key(PcLetter('F'), 93, 70),
    Key(PcLetter('G'), 112, 70),
    Key(PcLetter('H'), 131, 70),
    Key(PcLetter('J'), 150, 70),
    Key(PcLetter('K'), 169, 70),
    Key(PcLetter('L'), 188, 70),
    Key(69, 207, 70),
    Key(70, 226, 70),
    Key(23, 245, 70, 40),
    Key(93, 361, 70),
    Key(94, 380, 70),
    Key(95, 399, 70),
    // top 89: Left Shift Z to M , . / Right Shift, Up, Numpad 1 2 3, Numpad Enter
    Key(17, 1, 89, 41),
    Key(PcLetter('Z'), 43, 89),
    Key(PcLetter('X'), 62, 89),
    Key(PcLetter('C'), 81, 89),
    Key(PcLetter('V'), 100, 89),
    Key(PcLetter('B'), 119, 89),
    Key(PcLetter('N'), 138, 89),
    Key(PcLetter('M'), 157, 89),
    Key(71, 176, 89),
    Key(72, 195, 89),
    Key(73, 214, 89),
    Key(18, 233, 89, 52),
    Key(81, 314, 89),
    Key(90, 361, 89),
    Key(91, 380, 89),
    Key(92, 399, 89),
    Key(101, 418, 89, kKey, 37),
    // top 108: Left Ctrl, Left Alt, Space, Right Alt, Right Ctrl, Left Down Right, Numpad 0, Decimal
    Key(19, 1, 108, 28),
    Key(20, 48, 108, 28),
    Key(74, 77, 108, 132),
    Key(21, 210, 108, 28),
    Key(22, 257, 108, 28),
    Key(82, 295, 108),
    Key(83, 314, 108),
    Key(84, 333, 108),
    Key(89, 361, 108, 37),
    Key(100, 399, 108),
}};

constexpr int kVtReturn = 72;

constexpr std::array<CKeyRect, 109> kVtRects = {{
    // top 1: F1 to F5, F6 to F10, F11 to F14, Help, Do, F17 to F20
    Key(1, 1, 1),
    Key(2, 20, 1),
    Key(3, 39, 1),
    Key(4, 58, 1),
    Key(5, 77, 1),
    Key(6, 115, 1),
    Key(7, 134, 1),
    Key(8, 153, 1),
    Key(9, 172, 1),
    Key(10, 191, 1),
    Key(11, 229, 1),
    Key(12, 248, 1),
    Key(13, 267, 1),
    Key(14, 286, 1),
    Key(15, 324, 1),
    Key(16, 343, 1, 37),
    Key(17, 400, 1),
    Key(18, 419, 1),
    Key(19, 438, 1),
    Key(20, 457, 1),
    // top 32: ` 1 to 0 - = Backspace, Find Insert Remove, PF1 to PF4
    Key(21, 17, 32),
    Key(VtDigit('1'), 36, 32),
    Key(VtDigit('2'), 55, 32),
    Key(VtDigit('3'), 74, 32),
    Key(VtDigit('4'), 93, 32),
    Key(VtDigit('5'), 112, 32),
    Key(VtDigit('6'), 131, 32),
    Key(VtDigit('7'), 150, 32),
    Key(VtDigit('8'), 169, 32),
    Key(VtDigit('9'), 188, 32),
    Key(VtDigit('0'), 207, 32),
    Key(32, 226, 32),
    Key(33, 245, 32),
    Key(71, 264, 32, 33),
    Key(81, 324, 32),
    Key(82, 343, 32),
    Key(83, 362, 32),
    Key(91, 400, 32),
    Key(92, 419, 32),
    Key(93, 438, 32),
    Key(94, 457, 32),
    // top 51: Q to P [ ], the upper part of Return, Select Prev Next, Numpad 7 8 9, Subtract
    Key(VtLetter('Q'), 46, 51),
    Key(VtLetter('W'), 65, 51),
    Key(VtLetter('E'), 84, 51),
    Key(VtLetter('R'), 103, 51),
    Key(VtLetter('T'), 122, 51),
    Key(VtLetter('Y'), 141, 51),
    Key(VtLetter('U'), 160, 51),
    Key(VtLetter('I'), 179, 51),
    Key(VtLetter('O'), 198, 51),
    Key(VtLetter('P'), 217, 51),
    Key(61, 236, 51),
    Key(62, 255, 51),
    Key(kVtReturn, 274, 51, 30),
    Key(84, 324, 51),
    Key(85, 343, 51),
    Key(86, 362, 51),
    Key(102, 400, 51),
    Key(103, 419, 51),
    Key(104, 438, 51),
    Key(105, 457, 51),
    // top 52: Tab; top 69: the lower part of Return
    Key(34, 17, 52, 28),
    Key(kVtReturn, 280, 69, 24, 19),
    // top 70: Ctrl, Caps Lock, A to L ; ' \, Numpad 4 5 6 ,
    Key(73, 1, 70),
    Key(75, 20, 70, 31),
    Key(VtLetter('A'), 52, 70),
    Key(VtLetter('S'), 71, 70),
    Key(VtLetter('D'), 90, 70),
    Key(VtLetter('F'), 109, 70),
    Key(VtLetter('G'), 128, 70),
    Key(VtLetter('H'), 147, 70),
    Key(VtLetter('J'), 166, 70),
    Key(VtLetter('K'), 185, 70),
    Key(VtLetter('L'), 204, 70),
    Key(63, 223, 70),
    Key(64, 242, 70),
    Key(65, 261, 70),
    Key(99, 400, 70),
    Key(100, 419, 70),
    Key(101, 438, 70),
    Key(106, 457, 70),
    // top 89: Left Shift < Z to M , . / Right Shift, Up, Numpad 1 2 3, Enter
    Key(74, 1, 89, 38),
    Key(66, 40, 89),
    Key(VtLetter('Z'), 59, 89),
    Key(VtLetter('X'), 78, 89),
    Key(VtLetter('C'), 97, 89),
    Key(VtLetter('V'), 116, 89),
    Key(VtLetter('B'), 135, 89),
    Key(VtLetter('N'), 154, 89),
    Key(VtLetter('M'), 173, 89),
    Key(67, 192, 89),
    Key(68, 211, 89),
    Key(69, 230, 89),
    Key(76, 249, 89, 45),
    Key(87, 343, 89),
    Key(96, 400, 89),
    Key(97, 419, 89),
    Key(98, 438, 89),
    Key(108, 457, 89, kKey, 37),
    // top 108: Left Compose, Left Alt, Space, Right Alt, Right Compose, Left Down Right, Numpad 0, Decimal
    Key(77, 35, 108, 28),
    Key(78, 64, 108, 28),
    Key(70, 93, 108, 113),
    Key(79, 207, 108, 28),
    Key(80, 236, 108, 28),
    Key(88, 324, 108),
    Key(89, 343, 108),
    Key(90, 362, 108),
    Key(95, 400, 108, 37),
    Key(107, 438, 108),
}};

bool Contains(const CKeyRect& r, int x, int y) {
    return x >= r.left && x <= r.left + r.width && y >= r.top && y <= r.top + r.height;
}

const CKeyRect* FindRect(std::span<const CKeyRect> rects, int code, bool last) {
    const CKeyRect* found = nullptr;
    for (const CKeyRect& r : rects) {
        if (r.code != code)
            continue;
        found = &r;
        if (!last)
            break;
    }
    return found;
}

}  // namespace

std::span<const CKeyRect> PcKeyRects() {
    return kPcRects;
}
std::span<const CKeyRect> VtKeyRects() {
    return kVtRects;
}

int HitTestKey(std::span<const CKeyRect> rects, int x, int y) {
    for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
        if (Contains(*it, x, y))
            return it->code;
    }
    return 0;
}

const CKeyRect* PcKeyRect(int pcCode) {
    return FindRect(kPcRects, pcCode, false);
}

const CKeyRect* VtKeyRect(int vtCode) {
    return FindRect(kVtRects, vtCode, vtCode == kVtReturn);
}

int KeyRectsOf(std::span<const CKeyRect> rects, int code, const CKeyRect* out[2]) {
    int count = 0;
    for (const CKeyRect& r : rects) {
        if (r.code == code && count < 2)
            out[count++] = &r;
    }
    return count;
}
