/*
 * Turns a toolkit key press into a Windows virtual key and extended flag by trying a chain of
 * lookups, each of which returns a zero virtual key when it has no answer so that
 * VirtualKeyFromEvent can move on to the next. The keypad and named tables are scanned linearly
 * and the first row with a matching key code wins. The letters are mapped by arithmetic, the main
 * block by the physical X key code, and the last resort is the character's place in two parallel
 * US strings. ControlCharacter is separate and only masks a character down to its control code.
 */
#include "keyboard/key_event_table.h"

#include <array>
#include <utility>

#include "keyboard/key_tables.h"

namespace {

// One table row. Rows repeat a virtual key under several toolkit codes, such as Return and Enter
// both giving VK_RETURN, and only the first row for a code is ever reached.
struct KeyRow {
    int key;
    int virtualKey;
    bool extended;
};

// Keypad keys, Num Lock on and off.
constexpr KeyRow kKeypad[] = {
    {'0', VK_NUMPAD0, false},
    {'1', VK_NUMPAD0 + 1, false},
    {'2', VK_NUMPAD0 + 2, false},
    {'3', VK_NUMPAD0 + 3, false},
    {'4', VK_NUMPAD0 + 4, false},
    {'5', VK_NUMPAD0 + 5, false},
    {'6', VK_NUMPAD0 + 6, false},
    {'7', VK_NUMPAD0 + 7, false},
    {'8', VK_NUMPAD0 + 8, false},
    {'9', VK_NUMPAD0 + 9, false},
    {'.', VK_DECIMAL, false},
    {',', VK_DECIMAL, false},
    {qtkey::Insert, VK_INSERT, false},
    {qtkey::End, VK_END, false},
    {qtkey::Down, VK_DOWN, false},
    {qtkey::PageDown, VK_NEXT, false},
    {qtkey::Left, VK_LEFT, false},
    {qtkey::Clear, VK_CLEAR, false},
    {qtkey::Right, VK_RIGHT, false},
    {qtkey::Home, VK_HOME, false},
    {qtkey::Up, VK_UP, false},
    {qtkey::PageUp, VK_PRIOR, false},
    {qtkey::Delete, VK_DELETE, false},
    {'*', VK_MULTIPLY, false},
    {'+', VK_ADD, false},
    {'-', VK_SUBTRACT, false},
    {'/', VK_DIVIDE, true},
    {qtkey::Enter, VK_RETURN, true},
    {qtkey::Return, VK_RETURN, true},
    {qtkey::NumLock, VK_NUMLOCK, true},
};

// Keys that every layout names alike.
constexpr KeyRow kNamed[] = {
    {qtkey::Escape, VK_ESCAPE, false},     {qtkey::Tab, VK_TAB, false},
    {qtkey::Backtab, VK_TAB, false},       {qtkey::Backspace, VK_BACK, false},
    {qtkey::Return, VK_RETURN, false},     {qtkey::Enter, VK_RETURN, true},
    {qtkey::Insert, VK_INSERT, true},      {qtkey::Delete, VK_DELETE, true},
    {qtkey::Home, VK_HOME, true},          {qtkey::End, VK_END, true},
    {qtkey::PageUp, VK_PRIOR, true},       {qtkey::PageDown, VK_NEXT, true},
    {qtkey::Left, VK_LEFT, true},          {qtkey::Up, VK_UP, true},
    {qtkey::Right, VK_RIGHT, true},        {qtkey::Down, VK_DOWN, true},
    {qtkey::Pause, VK_PAUSE, false},       {qtkey::Print, VK_SNAPSHOT, true},
    {qtkey::SysReq, VK_SNAPSHOT, true},    {qtkey::Clear, VK_CLEAR, false},
    {qtkey::Shift, VK_SHIFT, false},       {qtkey::Control, VK_CONTROL, false},
    {qtkey::Alt, VK_MENU, false},          {qtkey::AltGr, VK_MENU, true},
    {qtkey::Meta, VK_LWIN, true},          {qtkey::SuperL, VK_LWIN, true},
    {qtkey::SuperR, VK_RWIN, true},        {qtkey::Menu, VK_APPS, true},
    {qtkey::CapsLock, VK_CAPITAL, false},  {qtkey::NumLock, VK_NUMLOCK, true},
    {qtkey::ScrollLock, VK_SCROLL, false}, {qtkey::Space, VK_SPACE, false},
};

// X key codes (evdev numbering) of the right-hand Ctrl and Alt, which Windows
// marks as extended.
constexpr int kX11RightControl = 105;
// Named uses these to set the extended flag when the physical key is the right Ctrl or Alt; an
// x11KeyCode of 0 matches neither.
constexpr int kX11RightAlt = 108;

// The main block by physical position: X key code -> virtual key of the US
// layout's key there.
constexpr std::pair<int, int> kPositions[] = {
    {10, VK_0 + 1},      {11, VK_0 + 2},    {12, VK_0 + 3},   {13, VK_0 + 4}, {14, VK_0 + 5},
    {15, VK_0 + 6},      {16, VK_0 + 7},    {17, VK_0 + 8},   {18, VK_0 + 9}, {19, VK_0},
    {20, VK_OEM_MINUS},  {21, VK_OEM_PLUS}, {24, 'Q'},        {25, 'W'},      {26, 'E'},
    {27, 'R'},           {28, 'T'},         {29, 'Y'},        {30, 'U'},      {31, 'I'},
    {32, 'O'},           {33, 'P'},         {34, VK_OEM_4},   {35, VK_OEM_6}, {38, 'A'},
    {39, 'S'},           {40, 'D'},         {41, 'F'},        {42, 'G'},      {43, 'H'},
    {44, 'J'},           {45, 'K'},         {46, 'L'},        {47, VK_OEM_1}, {48, VK_OEM_7},
    {49, VK_OEM_3},      {51, VK_OEM_5},    {52, 'Z'},        {53, 'X'},      {54, 'C'},
    {55, 'V'},           {56, 'B'},         {57, 'N'},        {58, 'M'},      {59, VK_OEM_COMMA},
    {60, VK_OEM_PERIOD}, {61, VK_OEM_2},    {94, VK_OEM_102},
};

// Digits and punctuation by the US meaning of their character, shifted or not.
constexpr std::string_view kUsUnshifted = "1234567890-=[];'`\\,./";
constexpr std::string_view kUsShifted = "!@#$%^&*()_+{}:\"~|<>?";
// Index i of both strings maps to entry i here, so shifted '!' and unshifted '1' both give VK_0 +
// 1, and '"' (shifted index 15) gives VK_OEM_7 like '\''.
constexpr std::array<int, 21> kUsVirtualKeys = {
    VK_0 + 1, VK_0 + 2, VK_0 + 3, VK_0 + 4,     VK_0 + 5,     VK_0 + 6,      VK_0 + 7,
    VK_0 + 8, VK_0 + 9, VK_0,     VK_OEM_MINUS, VK_OEM_PLUS,  VK_OEM_4,      VK_OEM_6,
    VK_OEM_1, VK_OEM_7, VK_OEM_3, VK_OEM_5,     VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,
};
static_assert(kUsUnshifted.size() == kUsVirtualKeys.size() && kUsShifted.size() == kUsVirtualKeys.size());

// Linear scan that returns the first row whose key matches, or nullptr when none does.
template <size_t N>
const KeyRow* Find(const KeyRow (&rows)[N], int key) {
    for (const KeyRow& row : rows) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

VirtualKeyPress Named(const KeyEventFacts& facts) {
    // F1 to F24 are computed, not tabled, which relies on the consecutive Windows codes VK_F1 to
    // VK_F24: qtkey::F1 + 4 (F5) gives VK_F1 + 4.
    if (facts.key >= qtkey::F1 && facts.key < qtkey::F1 + 24) {
        return {VK_F1 + (facts.key - qtkey::F1), false};
    }
    const KeyRow* row = Find(kNamed, facts.key);
    if (row == nullptr) {
        return {};
    }
    // Left and right Ctrl and Alt share the toolkit code, so only the X key code tells them apart.
    // For example Control with code 105 gives {VK_CONTROL, true}, and with code 37 or 0 it gives
    // {VK_CONTROL, false}.
    const bool right = (row->virtualKey == VK_CONTROL && facts.x11KeyCode == kX11RightControl) ||
                       (row->virtualKey == VK_MENU && facts.x11KeyCode == kX11RightAlt);
    return {row->virtualKey, row->extended || right};
}

// Example: X key code 20, the key right of 0, gives VK_OEM_MINUS whatever character the layout
// puts there; code 0 or an unlisted code gives {}.
VirtualKeyPress ByPosition(int x11KeyCode) {
    for (const auto& [code, vk] : kPositions) {
        if (code == x11KeyCode) {
            return {vk, false};
        }
    }
    return {};
}

VirtualKeyPress ByUsCharacter(int key) {
    // Keeps the cast to char exact: toolkit codes such as 0x01000000 would otherwise truncate to a
    // byte that could match a character.
    if (key <= 0 || key > 0x7E) {
        return {};
    }
    // The unshifted set is searched first; a character in neither set gives {}.
    for (std::string_view set : {kUsUnshifted, kUsShifted}) {
        const size_t index = set.find(static_cast<char>(key));
        if (index != std::string_view::npos) {
            return {kUsVirtualKeys[index], false};
        }
    }
    return {};
}

}  // namespace

VirtualKeyPress VirtualKeyFromEvent(const KeyEventFacts& facts) {
    // The keypad table is tried only for keypad presses, and a keypad key missing from it falls
    // through to the later rules.
    if (facts.keypad) {
        if (const KeyRow* row = Find(kKeypad, facts.key)) {
            return {row->virtualKey, row->extended};
        }
    }
    if (VirtualKeyPress named = Named(facts); named.virtualKey != 0) {
        return named;
    }
    // Only the uppercase codes 'A' to 'Z' are taken here; any other printable code goes on to the
    // position and character rules.
    if (facts.key >= 'A' && facts.key <= 'Z') {
        return {facts.key, false};  // VK_A..VK_Z are the letters' codes
    }
    // Position comes before the character so that a national layout or AltGr still names the US
    // key at that place.
    if (VirtualKeyPress position = ByPosition(facts.x11KeyCode); position.virtualKey != 0) {
        return position;
    }
    return ByUsCharacter(facts.key);
}

char16_t ControlCharacter(char16_t character) {
    // Keeps the low five bits: '_' (0x5F) gives 0x1F and 'z' (0x7A) gives 0x1A. Characters such as
    // '{' or '1' lie outside both ranges and come back unchanged.
    if ((character >= u'@' && character <= u'_') || (character >= u'a' && character <= u'z')) {
        return static_cast<char16_t>(character & 0x1F);
    }
    return character;
}
