#include "keyboard/key_event_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "keyboard/key_tables.h"

namespace {

struct PcKeyCase {
    int pcKey;            // the PC key the user presses
    KeyEventFacts facts;  // what an X11 event of it carries
    int expected;         // the PC key code the translation sees
};

// How each PC key reaches the translation from an X11 key event (US layout,
// evdev key codes). Right Shift, Right Ctrl and Right Alt give the left-hand
// codes and Print Screen gives none, as with Windows virtual keys.
const PcKeyCase kEveryPcKey[] = {
    {1, {qtkey::F1, false, 67}, 1},
    {2, {qtkey::F1 + 1, false, 68}, 2},
    {3, {qtkey::F1 + 2, false, 69}, 3},
    {4, {qtkey::F1 + 3, false, 70}, 4},
    {5, {qtkey::F1 + 4, false, 71}, 5},
    {6, {qtkey::F1 + 5, false, 72}, 6},
    {7, {qtkey::F1 + 6, false, 73}, 7},
    {8, {qtkey::F1 + 7, false, 74}, 8},
    {9, {qtkey::F1 + 8, false, 75}, 9},
    {10, {qtkey::F1 + 9, false, 76}, 10},
    {11, {qtkey::F1 + 10, false, 95}, 11},
    {12, {qtkey::F12, false, 96}, 12},
    {13, {qtkey::Print, false, 107}, 0},
    {14, {qtkey::ScrollLock, false, 78}, 14},
    {15, {qtkey::Pause, false, 127}, 15},
    {16, {qtkey::CapsLock, false, 66}, 16},
    {17, {qtkey::Shift, false, 50}, 17},
    {18, {qtkey::Shift, false, 62}, 17},
    {19, {qtkey::Control, false, 37}, 19},
    {20, {qtkey::Alt, false, 64}, 20},
    {21, {qtkey::Alt, false, 108}, 20},
    {22, {qtkey::Control, false, 105}, 19},
    {23, {qtkey::Return, false, 36}, 23},
    {24, {qtkey::Backspace, false, 22}, 24},
    {25, {qtkey::Escape, false, 9}, 25},
    {26, {'`', false, 49}, 26},
    {27, {'1', false, 10}, 27},
    {28, {'2', false, 11}, 28},
    {29, {'3', false, 12}, 29},
    {30, {'4', false, 13}, 30},
    {31, {'5', false, 14}, 31},
    {32, {'6', false, 15}, 32},
    {33, {'7', false, 16}, 33},
    {34, {'8', false, 17}, 34},
    {35, {'9', false, 18}, 35},
    {36, {'0', false, 19}, 36},
    {37, {'-', false, 20}, 37},
    {38, {'=', false, 21}, 38},
    {39, {'\\', false, 51}, 39},
    {40, {qtkey::Tab, false, 23}, 40},
    {41, {'A', false, 38}, 41},
    {42, {'B', false, 56}, 42},
    {43, {'C', false, 54}, 43},
    {44, {'D', false, 40}, 44},
    {45, {'E', false, 26}, 45},
    {46, {'F', false, 41}, 46},
    {47, {'G', false, 42}, 47},
    {48, {'H', false, 43}, 48},
    {49, {'I', false, 31}, 49},
    {50, {'J', false, 44}, 50},
    {51, {'K', false, 45}, 51},
    {52, {'L', false, 46}, 52},
    {53, {'M', false, 58}, 53},
    {54, {'N', false, 57}, 54},
    {55, {'O', false, 32}, 55},
    {56, {'P', false, 33}, 56},
    {57, {'Q', false, 24}, 57},
    {58, {'R', false, 27}, 58},
    {59, {'S', false, 39}, 59},
    {60, {'T', false, 28}, 60},
    {61, {'U', false, 30}, 61},
    {62, {'V', false, 55}, 62},
    {63, {'W', false, 25}, 63},
    {64, {'X', false, 53}, 64},
    {65, {'Y', false, 29}, 65},
    {66, {'Z', false, 52}, 66},
    {67, {'[', false, 34}, 67},
    {68, {']', false, 35}, 68},
    {69, {';', false, 47}, 69},
    {70, {'\'', false, 48}, 70},
    {71, {',', false, 59}, 71},
    {72, {'.', false, 60}, 72},
    {73, {'/', false, 61}, 73},
    {74, {qtkey::Space, false, 65}, 74},
    {75, {qtkey::Insert, false, 118}, 75},
    {76, {qtkey::Home, false, 110}, 76},
    {77, {qtkey::PageUp, false, 112}, 77},
    {78, {qtkey::Delete, false, 119}, 78},
    {79, {qtkey::End, false, 115}, 79},
    {80, {qtkey::PageDown, false, 117}, 80},
    {81, {qtkey::Up, false, 111}, 81},
    {82, {qtkey::Left, false, 113}, 82},
    {83, {qtkey::Down, false, 116}, 83},
    {84, {qtkey::Right, false, 114}, 84},
    {85, {qtkey::NumLock, false, 77}, 85},
    {86, {'/', true, 106}, 86},
    {87, {'*', true, 63}, 87},
    {88, {'-', true, 82}, 88},
    {89, {'0', true, 90}, 89},
    {90, {'1', true, 87}, 90},
    {91, {'2', true, 88}, 91},
    {92, {'3', true, 89}, 92},
    {93, {'4', true, 83}, 93},
    {94, {'5', true, 84}, 94},
    {95, {'6', true, 85}, 95},
    {96, {'7', true, 79}, 96},
    {97, {'8', true, 80}, 97},
    {98, {'9', true, 81}, 98},
    {99, {'+', true, 86}, 99},
    {100, {'.', true, 91}, 100},
    {101, {qtkey::Enter, true, 104}, 101},
};

int PcKeyOf(const KeyEventFacts& facts) {
    const VirtualKeyPress press = VirtualKeyFromEvent(facts);
    return PcKeyFromVirtualKey(press.virtualKey, press.extended);
}

TEST(KeyEventTableTest, EveryPcKeyFromX11) {
    std::set<int> covered;
    for (const PcKeyCase& c : kEveryPcKey) {
        covered.insert(c.pcKey);
        EXPECT_EQ(PcKeyOf(c.facts), c.expected) << PcKeyName(c.pcKey);
    }
    EXPECT_EQ(covered.size(), 101u);
}

// The keypad with Num Lock off gives the cursor and editing key codes with
// the keypad flag: still the keypad's PC keys.
TEST(KeyEventTableTest, KeypadWithNumLockOff) {
    const std::pair<KeyEventFacts, int> cases[] = {
        {{qtkey::Insert, true, 90}, 89},
        {{qtkey::End, true, 87}, 90},
        {{qtkey::Down, true, 88}, 91},
        {{qtkey::PageDown, true, 89}, 92},
        {{qtkey::Left, true, 83}, 93},
        {{qtkey::Clear, true, 84}, 94},
        {{qtkey::Right, true, 85}, 95},
        {{qtkey::Home, true, 79}, 96},
        {{qtkey::Up, true, 80}, 97},
        {{qtkey::PageUp, true, 81}, 98},
        {{qtkey::Delete, true, 91}, 100},
        {{',', true, 91}, 100},  // a layout whose keypad has a decimal comma
    };
    for (const auto& [facts, expected] : cases) {
        EXPECT_EQ(PcKeyOf(facts), expected) << std::hex << facts.key;
    }
}

// A national layout (German here) or AltGr puts other characters on the keys
// of the main block: the physical key still names the PC key. Letters follow
// the layout, as Windows virtual keys do.
TEST(KeyEventTableTest, NationalLayoutsAndAltGr) {
    const std::pair<KeyEventFacts, int> cases[] = {
        {{0x40 /* @: AltGr+Q */, false, 24}, 57},
        {{0x20ac /* euro: AltGr+E */, false, 26}, 45},
        {{0x7b /* {: AltGr+7 */, false, 16}, 33},
        {{0x5c /* backslash: AltGr+sharp s */, false, 20}, 37},
        {{0xdf /* sharp s */, false, 20}, 37},
        {{0xd6 /* O umlaut */, false, 47}, 69},
        {{0xc4 /* A umlaut */, false, 48}, 70},
        {{0xdc /* U umlaut */, false, 34}, 67},
        {{'+', false, 35}, 68},
        {{'#', false, 51}, 39},
        {{'<', false, 94}, 0},   // the extra ISO key has no PC key
        {{'Z', false, 29}, 66},  // the German Z sits where the US Y is
        {{'Y', false, 52}, 65},
        {{'!', false, 10}, 27},  // Shift+1
        {{qtkey::AltGr, false, 108}, 20},
    };
    for (const auto& [facts, expected] : cases) {
        EXPECT_EQ(PcKeyOf(facts), expected) << std::hex << facts.key;
    }
}

// Synthetic events carry no physical key: characters name keys by the US layout.
TEST(KeyEventTableTest, WithoutAPhysicalKeyCode) {
    const std::string unshifted = "`1234567890-=\\[];',./";
    const std::string shifted = "~!@#$%^&*()_+|{}:\"<>?";
    const int codes[] = {26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 67, 68, 69, 70, 71, 72, 73};
    for (size_t i = 0; i < unshifted.size(); ++i) {
        EXPECT_EQ(PcKeyOf({unshifted[i], false, 0}), codes[i]) << unshifted[i];
        EXPECT_EQ(PcKeyOf({shifted[i], false, 0}), codes[i]) << shifted[i];
    }
    EXPECT_EQ(PcKeyOf({0xe9, false, 0}), 0);
    EXPECT_EQ(PcKeyOf({qtkey::Backtab, false, 0}), 40);
    EXPECT_EQ(VirtualKeyFromEvent({qtkey::Control, false, 105}), (VirtualKeyPress{VK_CONTROL, true}));
    EXPECT_EQ(VirtualKeyFromEvent({qtkey::Control, false, 37}), (VirtualKeyPress{VK_CONTROL, false}));
}

TEST(KeyEventTableTest, ControlCharacters) {
    const std::pair<char16_t, char16_t> cases[] = {
        {u'a', 0x01},  {u'A', 0x01}, {u'z', 0x1A},           {u'@', 0x00}, {u'[', 0x1B},
        {u'\\', 0x1C}, {u']', 0x1D}, {u'^', 0x1E},           {u'_', 0x1F}, {u'1', u'1'},
        {u' ', u' '},  {0x01, 0x01}, {u'\u00e9', u'\u00e9'}, {u'{', u'{'},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ControlCharacter(in), out) << static_cast<int>(in);
    }
}

}  // namespace
