/*
 * Checks the VT key builders and tables: VtKeySequence and VtKeyName for each VT key code,
 * ConvertControls between 7-bit and 8-bit control forms, and PcKeyName, PcKeyModifierMask,
 * IsVtKeyTarget and PcKeyFromVirtualKey. AllVtKeys lists every VT key code with its bytes in
 * default modes and with its one dependent mode switched; Expected picks between those two columns
 * for given KeyboardModes, and AllModes supplies every combination of the four mode flags, so each
 * key is checked in every mode. Further tests cover modifier bits on main-keypad keys and virtual
 * keys with the extended flag.
 */
#include "keyboard/vt_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "keyboard/key_tables.h"

namespace {

// Which keyboard mode a VT key's bytes depend on.
enum class Depends { None, NewLine, Keypad, KeypadEnter, CursorKeys, BackArrow };

// One VT key code and its bytes; rows with a null name are not name-checked.
struct VtKeyRow {
    int code;
    const char* name;
    std::string normal;     // default modes
    std::string alternate;  // with the mode it depends on switched
    // None is for keys whose bytes are the same in every mode, so normal and alternate hold one
    // string.
    Depends depends = Depends::None;
};

std::string Esc(const std::string& rest) {
    return "\x1b" + rest;
}

// Every VT key, with default modifier bits 0.
std::vector<VtKeyRow> AllVtKeys() {
    std::vector<VtKeyRow> rows;
    // F1 to F5, codes 1 to 5, send nothing.
    for (int f = 1; f <= 5; ++f) {
        rows.push_back({f, nullptr, "", ""});
    }
    // Codes 6 to 20 in list order; the numbers skip 22, 27 and 30, so F11 is code 11 and sends ESC
    // [ 23 ~, and Help is code 15.
    const std::vector<std::pair<const char*, int>> functions = {
        {"F6", 17},  {"F7", 18},  {"F8", 19},  {"F9", 20},  {"F10", 21},
        {"F11", 23}, {"F12", 24}, {"F13", 25}, {"F14", 26}, {"Help", 28},
        {"Do", 29},  {"F17", 31}, {"F18", 32}, {"F19", 33}, {"F20", 34}};
    for (size_t i = 0; i < functions.size(); ++i) {
        const std::string bytes = Esc("[" + std::to_string(functions[i].second) + "~");
        rows.push_back({static_cast<int>(6 + i), functions[i].first, bytes, bytes});
    }
    // Fifty characters for codes 21 to 70 in this order: 'a' at index 14 is code 35, 'z' is code
    // 60 and the space is code 70.
    const std::string mainKeys = "`1234567890-=\tabcdefghijklmnopqrstuvwxyz[];'\\<,./ ";
    for (size_t i = 0; i < mainKeys.size(); ++i) {
        rows.push_back(
            {static_cast<int>(21 + i), nullptr, std::string(1, mainKeys[i]), std::string(1, mainKeys[i])});
    }
    rows.push_back({71, "Backspace", "\x7f", "\x08", Depends::BackArrow});
    rows.push_back({72, "Return", "\r", "\r\n", Depends::NewLine});
    // Codes 73 to 80 send nothing; VtKeyTargets leaves the same range out.
    for (int modifier = 73; modifier <= 80; ++modifier) {
        rows.push_back({modifier, nullptr, "", ""});
    }
    const char* editing[] = {"Find", "Insert", "Remove", "Select", "Prev", "Next"};
    for (int i = 0; i < 6; ++i) {
        // Codes 81 to 86 send ESC [ 1 ~ to ESC [ 6 ~.
        const std::string bytes = Esc("[" + std::to_string(i + 1) + "~");
        rows.push_back({81 + i, editing[i], bytes, bytes});
    }
    const char* cursor[] = {"Up", "Left", "Down", "Right"};
    // Finals go by position, not alphabet: Left (code 88) ends in D. Normal cursor mode uses ESC
    // [, application mode ESC O.
    const char finals[] = {'A', 'D', 'B', 'C'};
    for (int i = 0; i < 4; ++i) {
        rows.push_back({87 + i, cursor[i], Esc(std::string("[") + finals[i]),
                        Esc(std::string("O") + finals[i]), Depends::CursorKeys});
    }
    for (int i = 0; i < 4; ++i) {
        // Codes 91 to 94 send ESC O P to ESC O S in every mode.
        const std::string bytes = Esc(std::string("O") + static_cast<char>('P' + i));
        rows.push_back({91 + i, nullptr, bytes, bytes});
    }
    const std::string numeric = "0123456789-,.";
    // Paired by position for codes 95 to 107: keypad 7 is code 102 and sends '7' in numeric mode,
    // ESC O w in application mode.
    const std::string application = "pqrstuvwxymln";
    for (size_t i = 0; i < numeric.size(); ++i) {
        rows.push_back({static_cast<int>(95 + i), nullptr, std::string(1, numeric[i]),
                        Esc(std::string("O") + application[i]), Depends::Keypad});
    }
    // Keypad Enter's numeric-mode bytes also follow newLine, so it depends on two modes and
    // Expected handles it apart.
    rows.push_back({108, "Enter", "\r", Esc("OM"), Depends::KeypadEnter});
    return rows;
}

// The expected bytes of `row` in `modes`, from the row's two columns.
std::string Expected(const VtKeyRow& row, const KeyboardModes& modes) {
    switch (row.depends) {
        case Depends::None:
            return row.normal;
        case Depends::NewLine:
            return modes.newLine ? row.alternate : row.normal;
        case Depends::Keypad:
            return modes.numericKeypad ? row.normal : row.alternate;
        case Depends::KeypadEnter:
            // Application keypad wins regardless of newLine; in numeric mode it behaves like
            // Return.
            return !modes.numericKeypad ? row.alternate : (modes.newLine ? "\r\n" : "\r");
        case Depends::CursorKeys:
            return modes.normalCursorKeys ? row.normal : row.alternate;
        case Depends::BackArrow:
            return modes.backArrowDelete ? row.normal : row.alternate;
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::vector<KeyboardModes> AllModes() {
    std::vector<KeyboardModes> all;
    for (int m = 0; m < 16; ++m) {
        // Bits 0 to 3 of m set the four flags in member order, so the sixteen values give each
        // combination once.
        all.push_back({(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0});
    }
    return all;
}

TEST(VtKeySequenceTest, EveryVtKeyInEveryMode) {
    const std::vector<VtKeyRow> rows = AllVtKeys();
    // A missing or extra row changes the count.
    ASSERT_EQ(rows.size(), 108u);
    for (const VtKeyRow& row : rows) {
        if (row.name != nullptr) {
            EXPECT_EQ(VtKeyName(row.code), row.name) << row.code;
        }
        for (const KeyboardModes& modes : AllModes()) {
            EXPECT_EQ(VtKeySequence(row.code, 0, modes), Expected(row, modes))
                << "VT key " << row.code << " newLine " << modes.newLine << " numeric " << modes.numericKeypad
                << " cursor " << modes.normalCursorKeys << " backArrow " << modes.backArrowDelete;
        }
    }
}

TEST(VtKeySequenceTest, UnknownCodesSendNothing) {
    // Codes outside 1 to 108, negative ones included, send nothing.
    for (int code : {0, -1, 109, 200, 251, 255}) {
        EXPECT_EQ(VtKeySequence(code, 0, {}), "") << code;
    }
}

// Letters: Shift gives the capital, Ctrl the control character, Caps Lock
// swaps the two cases; every other combination gives nothing.
TEST(VtKeySequenceTest, LettersWithModifiers) {
    for (int code = 35; code <= 60; ++code) {
        // Code 35 is 'a', so code 37 gives 'c', upper 'C' and control 0x63 & 0x1F = 0x03.
        const char lower = static_cast<char>('a' + code - 35);
        const char upper = static_cast<char>(std::toupper(lower));
        const std::string control(1, static_cast<char>(lower & 0x1F));
        struct Case {
            int bits;
            std::string expected;
        } cases[] = {
            {0, {lower}},
            {kModShift, {upper}},
            {kModCapsLock, {upper}},
            {kModCapsLock | kModShift, {lower}},
            {kModCtrl, control},
            {kModCtrl | kModCapsLock, control},
            {kModAlt, ""},
            {kModAlt | kModShift, ""},
            {kModCtrl | kModShift, ""},
            {kModCtrl | kModAlt, ""},
            {kModCtrl | kModAlt | kModShift, ""},
        };
        // Caps Lock with Shift returns to lower case, and Caps Lock leaves the Ctrl result
        // unchanged.
        for (const Case& c : cases) {
            EXPECT_EQ(VtKeySequence(code, c.bits, {}), c.expected) << "key " << code << " bits " << c.bits;
        }
    }
}

// The other main-keypad keys: Shift gives the shifted character (Shift+Tab
// and Shift+Space NUL), Caps Lock changes nothing, Ctrl gives nothing.
TEST(VtKeySequenceTest, NonLettersWithModifiers) {
    struct Case {
        // Cases are matched through VtKeyName, so the table carries no codes.
        const char* name;
        std::string plain;
        std::string shifted;
    } cases[] = {
        {"`", "`", "~"},   {"1", "1", "!"},
        {"2", "2", "@"},   {"3", "3", "#"},
        {"4", "4", "$"},   {"5", "5", "%"},
        {"6", "6", "^"},   {"7", "7", "&"},
        {"8", "8", "*"},   {"9", "9", "("},
        {"0", "0", ")"},   {"-", "-", "_"},
        {"=", "=", "+"},   {"Tab", "\t", std::string(1, '\0')},
        {"[", "[", "{"},   {"]", "]", "}"},
        {";", ";", ":"},   {"'", "'", "\""},
        {"\\", "\\", "|"}, {"<", "<", ">"},
        {",", ",", "<"},   {".", ".", ">"},
        {"/", "/", "?"},   {"Space", " ", std::string(1, '\0')},
    };
    int checked = 0;
    for (int code = 21; code <= 70; ++code) {
        // Letters 35 to 60 have their own test.
        if (code >= 35 && code <= 60) {
            continue;
        }
        for (const Case& c : cases) {
            if (VtKeyName(code) != c.name) {
                continue;
            }
            ++checked;
            EXPECT_EQ(VtKeySequence(code, 0, {}), c.plain) << c.name;
            EXPECT_EQ(VtKeySequence(code, kModCapsLock, {}), c.plain) << c.name;
            EXPECT_EQ(VtKeySequence(code, kModShift, {}), c.shifted) << c.name;
            EXPECT_EQ(VtKeySequence(code, kModShift | kModCapsLock, {}), c.shifted) << c.name;
            EXPECT_EQ(VtKeySequence(code, kModCtrl, {}), "") << c.name;
            EXPECT_EQ(VtKeySequence(code, kModAlt, {}), "") << c.name;
        }
    }
    // 50 main keys minus 26 letters leaves 24; a renamed key or a missing case changes the count.
    EXPECT_EQ(checked, 24);
}

// Keys outside the main keypad ignore the modifier bits.
TEST(VtKeySequenceTest, ModifiersDoNotChangeOtherKeys) {
    for (const VtKeyRow& row : AllVtKeys()) {
        // The main keypad, codes 21 to 70, is covered by the two tests above.
        if (row.code >= 21 && row.code <= 70) {
            continue;
        }
        for (int bits = 1; bits < 16; ++bits) {
            // Every bits value from 1 to 15 must leave the default-mode bytes unchanged.
            EXPECT_EQ(VtKeySequence(row.code, bits, {}), row.normal) << row.code << " bits " << bits;
        }
    }
}

TEST(ConvertControlsTest, SevenAndEightBitForms) {
    struct Case {
        std::string in;
        bool eight;
        // In 7-bit form each byte 0x80 to 0x9F becomes ESC and the byte minus 0x40, e.g. 0x9F
        // gives ESC _, while 0xA0 and 0x7F pass through.
        std::string out;
    } cases[] = {
        {"\x1b[A", true,
         "\x9b"
         "A"},
        {"\x1bOA", true,
         "\x8f"
         "A"},
        {"\x1b[17~", true,
         "\x9b"
         "17~"},
        {"\x1b_x\x1b\\", true,
         "\x9f"
         "x\x9c"},
        {"\x1b"
         "a",
         true,
         "\x1b"
         "a"},                           // ESC + lower case is no C1 control
        {"\x1b\x3f", true, "\x1b\x3f"},  // below 0x40
        {"\x1b", true, "\x1b"},          // ESC at the end stays
        {"\x1b\x1b[", true, "\x1b\x9b"},
        {"\x9b"
         "A",
         true,
         "\x9b"
         "A"},  // already 8-bit
        {"\x9b"
         "A",
         false, "\x1b[A"},
        {"\x80\x9f\xa0\x7f", false, std::string("\x1b@\x1b_\xa0\x7f")},
        {"\x1b[A", false, "\x1b[A"},
        {"", true, ""},
        {"abc", false, "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertControls(c.in, c.eight), c.out) << c.in << " eight " << c.eight;
    }
}

TEST(KeyTablesTest, PcKeyNamesAndModifierMasks) {
    struct Case {
        int code;
        const char* name;
        uint8_t mask;
    } cases[] = {
        {1, "F1", 0xFF},
        {12, "F12", 0xFF},
        {13, "Print Screen/SysRq", 0x00},
        {14, "Scroll Lock", 0x00},
        {15, "Pause", 0x01},
        {16, "Caps Lock", 0x00},
        {17, "Left Shift", 0x00},
        {22, "Right Ctrl", 0x00},
        {23, "Enter", 0xFF},
        {26, "`", 0xFF},
        {27, "1", 0xFF},
        {36, "0", 0xFF},
        {39, "\\", 0xFF},
        {40, "Tab", 0xFF},
        {41, "A", 0xFF},
        {66, "Z", 0xFF},
        {74, "Space", 0xFF},
        {80, "Page Down", 0xFF},
        {85, "Num Lock", 0xFF},
        {89, "Numpad 0", 0xFF},
        {98, "Numpad 9", 0xFF},
        {101, "Numpad Enter", 0xFF},
        {0, "", 0x00},
        {102, "", 0x00},
    };
    // Codes 0 and 102 lie outside the table and give an empty name and mask 0; the modifier keys
    // themselves also have mask 0.
    for (const Case& c : cases) {
        EXPECT_EQ(PcKeyName(c.code), c.name) << c.code;
        EXPECT_EQ(PcKeyModifierMask(c.code), c.mask) << c.code;
    }
    // Every code from 1 to 101 has a name.
    for (int code = 1; code <= 101; ++code) {
        EXPECT_FALSE(PcKeyName(code).empty()) << code;
    }
}

TEST(KeyTablesTest, VtKeyTargets) {
    for (int code = 0; code <= 110; ++code) {
        // Targets are codes 1 to 108 except the modifier codes 73 to 80, the rows that send
        // nothing.
        const bool expected = code >= 1 && code <= 108 && (code < 73 || code > 80);
        EXPECT_EQ(IsVtKeyTarget(code), expected) << code;
    }
}

// The keypad and the separate keys share virtual keys; the extended flag
// tells them apart.
TEST(KeyTablesTest, VirtualKeysWithTheExtendedCorrection) {
    // Keypad keys share virtual keys with separate keys: VK_UP plain gives 97, Numpad 8 counting
    // from Numpad 0 at 89, and extended gives 81.
    struct Case {
        int vk;
        int plain;
        int extended;
    } cases[] = {
        {VK_RETURN, 23, 101},
        {VK_INSERT, 89, 75},
        {VK_END, 90, 79},
        {VK_DOWN, 91, 83},
        {VK_NEXT, 92, 80},
        {VK_LEFT, 93, 82},
        {VK_CLEAR, 94, 94},
        {VK_RIGHT, 95, 84},
        {VK_HOME, 96, 76},
        {VK_UP, 97, 81},
        {VK_PRIOR, 98, 77},
        {VK_DELETE, 100, 78},
        {VK_DIVIDE, 86, 86},
        {VK_NUMLOCK, 85, 85},
        {VK_CONTROL, 19, 19},
        {VK_MENU, 20, 20},
        {VK_SHIFT, 17, 17},
        {VK_SNAPSHOT, 0, 0},
        {VK_BACK, 24, 24},
        {VK_TAB, 40, 40},
        {VK_PAUSE, 15, 15},
        {VK_CAPITAL, 16, 16},
        {VK_ESCAPE, 25, 25},
        {VK_SPACE, 74, 74},
        {VK_0, 36, 36},
        {VK_0 + 1, 27, 27},
        {VK_0 + 9, 35, 35},
        {VK_A, 41, 41},
        {VK_A + 25, 66, 66},
        {VK_NUMPAD0, 89, 75},
        {VK_NUMPAD0 + 9, 98, 77},
        {VK_MULTIPLY, 87, 87},
        {VK_ADD, 99, 99},
        {VK_SUBTRACT, 88, 88},
        {VK_DECIMAL, 100, 78},
        {VK_F1, 1, 1},
        {VK_F12, 12, 12},
        {VK_SCROLL, 14, 14},
        {VK_OEM_1, 69, 69},
        {VK_OEM_PLUS, 38, 38},
        {VK_OEM_COMMA, 71, 71},
        {VK_OEM_MINUS, 37, 37},
        {VK_OEM_PERIOD, 72, 72},
        {VK_OEM_2, 73, 73},
        {VK_OEM_3, 26, 26},
        {VK_OEM_4, 67, 67},
        {VK_OEM_5, 39, 39},
        {VK_OEM_6, 68, 68},
        {VK_OEM_7, 70, 70},
        {VK_OEM_102, 0, 0},
        {VK_LWIN, 0, 0},
        {VK_APPS, 0, 0},
        {0x7C, 0, 0},
        {-1, 0, 0},
        {256, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PcKeyFromVirtualKey(c.vk, false), c.plain) << c.vk;
        // The extended flag also moves VK_NUMPAD0 to 75 and VK_DECIMAL to 78, the same as
        // VK_INSERT and VK_DELETE; keys with no PC key, out-of-range codes included, give 0 either
        // way.
        EXPECT_EQ(PcKeyFromVirtualKey(c.vk, true), c.extended) << c.vk;
    }
}

}  // namespace
