/*
 * Holds fixed tables that name PC and VT key codes and translate Windows virtual keys into PC key
 * codes. The name arrays are indexed by code minus one, and each public lookup checks its range
 * first, returning an empty name, a zero mask or code 0 outside it. The virtual-key table is
 * computed at compile time from single entries plus ranges for digits, letters, keypad digits and
 * function keys. PcKeyFromVirtualKey reads that table and, for extended keys, rewrites keypad
 * codes through a short correction list.
 */
#include "keyboard/key_tables.h"

#include <array>
#include <utility>

namespace {

// Position i holds the name of PC key code i + 1. The trailing comments give the code ranges that
// the other tables here use as plain numbers.
constexpr std::array<std::string_view, kPcKeyCount> kPcKeyNames = {
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",  // 1-12
    "Print Screen/SysRq",
    "Scroll Lock",
    "Pause",
    "Caps Lock",
    "Left Shift",
    "Right Shift",
    "Left Ctrl",
    "Left Alt",
    "Right Alt",
    "Right Ctrl",  // 13-22
    "Enter",
    "Backspace",
    "Esc",  // 23-25
    "`",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "0",
    "-",
    "=",
    "\\",   // 26-39
    "Tab",  // 40
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",  // 41-66
    "[",
    "]",
    ";",
    "'",
    ",",
    ".",
    "/",
    "Space",  // 67-74
    "Insert",
    "Home",
    "Page Up",
    "Delete",
    "End",
    "Page Down",
    "Up",
    "Left",
    "Down",
    "Right",  // 75-84
    "Num Lock",
    "Divide",
    "Multiply",
    "Subtract",  // 85-88
    "Numpad 0",
    "Numpad 1",
    "Numpad 2",
    "Numpad 3",
    "Numpad 4",
    "Numpad 5",
    "Numpad 6",
    "Numpad 7",
    "Numpad 8",
    "Numpad 9",  // 89-98
    "Add",
    "Decimal",
    "Numpad Enter",  // 99-101
};

// Position i holds VT key code i + 1, so "Help" is code 15 and "Return" code 72.
constexpr std::array<std::string_view, kVtKeyCount> kVtKeyNames = {
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "F13",
    "F14",  // 1-14
    "Help",
    "Do",
    "F17",
    "F18",
    "F19",
    "F20",  // 15-20
    "`",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "0",
    "-",
    "=",    // 21-33
    "Tab",  // 34
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",  // 35-60
    "[",
    "]",
    ";",
    "'",
    "\\",
    "<",
    ",",
    ".",
    "/",
    "Space",  // 61-70
    "Backspace",
    "Return",  // 71-72
    "Ctrl",
    "Left Shift",
    "Caps Lock",
    "Right Shift",
    "Left Compose",
    "Left Alt",
    "Right Alt",
    "Right Compose",  // 73-80
    "Find",
    "Insert",
    "Remove",
    "Select",
    "Prev",
    "Next",  // 81-86
    "Up",
    "Left",
    "Down",
    "Right",  // 87-90
    "PF1",
    "PF2",
    "PF3",
    "PF4",  // 91-94
    "Numpad 0",
    "Numpad 1",
    "Numpad 2",
    "Numpad 3",
    "Numpad 4",
    "Numpad 5",
    "Numpad 6",
    "Numpad 7",
    "Numpad 8",
    "Numpad 9",  // 95-104
    "Subtract",
    "Numpad ,",
    "Decimal",
    "Enter",  // 105-108
};

// Codes 73 to 80, Ctrl through Right Compose, form the block of modifier keys that IsVtKeyTarget
// refuses.
constexpr int kVtFirstModifierKey = 73;
constexpr int kVtLastModifierKey = 80;

// Virtual key -> PC key code; every virtual key not listed gives 0.
constexpr std::array<uint8_t, 256> BuildVirtualKeyTable() {
    std::array<uint8_t, 256> table{};
    // Keypad-shared virtual keys such as VK_HOME and VK_PRIOR get the keypad codes 96 and 98 here;
    // the extended flag later turns them into the separate keys. VK_DELETE and VK_DECIMAL both
    // give 100 for the same reason. VK_SHIFT, VK_CONTROL and VK_MENU give the left-hand keys.
    constexpr std::pair<int, uint8_t> kSingles[] = {
        {VK_BACK, 24},      {VK_TAB, 40},       {VK_CLEAR, 94},      {VK_RETURN, 23},   {VK_SHIFT, 17},
        {VK_CONTROL, 19},   {VK_MENU, 20},      {VK_PAUSE, 15},      {VK_CAPITAL, 16},  {VK_ESCAPE, 25},
        {VK_SPACE, 74},     {VK_PRIOR, 98},     {VK_NEXT, 92},       {VK_END, 90},      {VK_HOME, 96},
        {VK_LEFT, 93},      {VK_UP, 97},        {VK_RIGHT, 95},      {VK_DOWN, 91},     {VK_INSERT, 89},
        {VK_DELETE, 100},   {VK_MULTIPLY, 87},  {VK_ADD, 99},        {VK_SUBTRACT, 88}, {VK_DECIMAL, 100},
        {VK_DIVIDE, 86},    {VK_NUMLOCK, 85},   {VK_SCROLL, 14},     {VK_OEM_1, 69},    {VK_OEM_PLUS, 38},
        {VK_OEM_COMMA, 71}, {VK_OEM_MINUS, 37}, {VK_OEM_PERIOD, 72}, {VK_OEM_2, 73},    {VK_OEM_3, 26},
        {VK_OEM_4, 67},     {VK_OEM_5, 39},     {VK_OEM_6, 68},      {VK_OEM_7, 70},
    };
    for (const auto& [vk, code] : kSingles) {
        table[vk] = code;
    }
    table[VK_0] = 36;  // the key "0" follows "9"
    // VK_0 + 1 to VK_0 + 9 give 27 to 35, the keys "1" to "9".
    for (int digit = 1; digit <= 9; ++digit) {
        table[VK_0 + digit] = static_cast<uint8_t>(26 + digit);
    }
    for (int letter = 0; letter < 26; ++letter) {
        // VK_A to VK_A + 25 give 41 ("A") to 66 ("Z").
        table[VK_A + letter] = static_cast<uint8_t>(41 + letter);
    }
    for (int digit = 0; digit <= 9; ++digit) {
        table[VK_NUMPAD0 + digit] = static_cast<uint8_t>(89 + digit);
    }
    for (int f = 0; f < 12; ++f) {
        // VK_F1 to VK_F12 give codes 1 to 12; the virtual keys after VK_F12 stay 0.
        table[VK_F1 + f] = static_cast<uint8_t>(1 + f);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kVirtualKeyTable = BuildVirtualKeyTable();

// With the extended-key flag, a keypad code becomes the code of the separate
// key that shares its virtual key.
constexpr std::pair<uint8_t, uint8_t> kExtendedCorrection[] = {
    {23, 101}, {89, 75}, {90, 79}, {91, 83}, {92, 80},  {93, 82},
    {95, 84},  {96, 76}, {97, 81}, {98, 77}, {100, 78},
};

}  // namespace

std::string_view PcKeyName(int code) {
    return code >= 1 && code <= kPcKeyCount ? kPcKeyNames[code - 1] : std::string_view();
}

uint8_t PcKeyModifierMask(int code) {
    if (code < 1 || code > kPcKeyCount) {
        return 0x00;
    }
    if (code == 13 || code == 14 || (code >= 16 && code <= 22)) {
        return 0x00;  // Print Screen, Scroll Lock and the lock and modifier keys
    }
    // Bit n stands for combination n of kModAlt, kModCtrl and kModShift. 0x01 allows only
    // combination 0 (no modifiers), and 0xFF allows all eight. Num Lock (85) gets 0xFF.
    return code == 15 ? 0x01 : 0xFF;  // Pause only without modifiers
}

std::string_view VtKeyName(int code) {
    return code >= 1 && code <= kVtKeyCount ? kVtKeyNames[code - 1] : std::string_view();
}

bool IsVtKeyTarget(int code) {
    return code >= 1 && code <= kVtKeyCount && (code < kVtFirstModifierKey || code > kVtLastModifierKey);
}

int PcKeyFromVirtualKey(int virtualKey, bool extended) {
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    const uint8_t code = kVirtualKeyTable[virtualKey];
    // A code absent from the correction list, including 0, comes back unchanged. For example,
    // VK_RETURN gives 23 (Enter) and, with the flag, 101 (Numpad Enter). VK_HOME gives 96 (Numpad
    // 7) and, with the flag, 76 (Home).
    if (extended) {
        for (const auto& [from, to] : kExtendedCorrection) {
            if (from == code) {
                return to;
            }
        }
    }
    return code;
}
