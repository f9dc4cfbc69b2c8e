/*
 * Builds the bytes a VT keyboard sends for a key code. VtKeySequence tests which range the code
 * falls in and assembles the sequence from small tables, the modifier bits and the KeyboardModes
 * flags. MainKeypad and Keypad handle the two ranges whose output depends on more than one of
 * these. ConvertControls is independent and rewrites a finished byte string between 7-bit ESC
 * sequences and single C1 bytes.
 */
#include "keyboard/vt_keys.h"

#include <array>

#include "keyboard/key_tables.h"

namespace {

constexpr char kEsc = 0x1B;

// VT key code ranges.
constexpr int kVtF5 = 5;
constexpr int kVtF20 = 20;
constexpr int kVtFirstMain = 21;  // "`"
constexpr int kVtLastMain = 70;   // Space
constexpr int kVtFirstLetter = 35;
constexpr int kVtLastLetter = 60;
constexpr int kVtBackspace = 71;
constexpr int kVtReturn = 72;
constexpr int kVtFind = 81;
constexpr int kVtNext = 86;
constexpr int kVtUp = 87;
constexpr int kVtRight = 90;
constexpr int kVtPF1 = 91;
constexpr int kVtPF4 = 94;
constexpr int kVtNumpad0 = 95;
constexpr int kVtDecimal = 107;
constexpr int kVtEnter = 108;

// The number n of ESC [ n ~ for the function keys F6 to F20.
constexpr std::array<int, kVtF20 - kVtF5> kFunctionNumbers = {17, 18, 19, 20, 21, 23, 24, 25,
                                                              26, 28, 29, 31, 32, 33, 34};

// Characters of the main keypad, VT codes 21 to 70 in order. Shift with Tab
// and with Space gives NUL.
constexpr std::string_view kUnshifted = "`1234567890-=\tabcdefghijklmnopqrstuvwxyz[];'\\<,./ ";
// The explicit length is needed because the text holds NUL bytes, and a view built from the
// literal alone would stop at the first one.
constexpr std::string_view kShifted{"~!@#$%^&*()_+\0ABCDEFGHIJKLMNOPQRSTUVWXYZ{}:\"|><>?\0", 50};
static_assert(kUnshifted.size() == kVtLastMain - kVtFirstMain + 1);
static_assert(kShifted.size() == kVtLastMain - kVtFirstMain + 1);

// Final bytes of the cursor keys Up, Left, Down, Right, and of the keypad
// keys 0 to 9, Subtract, "," and Decimal in application mode.
constexpr std::string_view kCursorFinals = "ADBC";
constexpr std::string_view kKeypadApplication = "pqrstuvwxymln";
constexpr std::string_view kKeypadNumeric = "0123456789-,.";

std::string MainKeypad(int code, int bits) {
    // Code 35, the first letter, gives index 14, which is 'a' in kUnshifted and 'A' in kShifted.
    const size_t index = static_cast<size_t>(code - kVtFirstMain);
    const bool letter = code >= kVtFirstLetter && code <= kVtLastLetter;
    // Caps Lock swaps the two tables for letters only, so Caps Lock with Shift and a letter sends
    // lower case.
    const bool caps = letter && (bits & kModCapsLock) != 0;
    switch (bits & kModCombinationMask) {
        case 0:
            return std::string(1, caps ? kShifted[index] : kUnshifted[index]);
        case kModShift:
            return std::string(1, caps ? kUnshifted[index] : kShifted[index]);
        case kModCtrl:
            // Control with a letter gives 1 to 26, so code 35 sends 0x01; Control with any other
            // main-keypad key sends nothing.
            return letter ? std::string(1, static_cast<char>(code - kVtFirstLetter + 1)) : std::string();
        default:
            return {};
    }
}

std::string Return(const KeyboardModes& modes) {
    return modes.newLine ? "\r\n" : "\r";
}

std::string Keypad(int code, const KeyboardModes& modes) {
    // Codes 95 to 107 index the 13-character tables, so code 95 sends '0' in numeric mode and ESC
    // O p in application mode.
    const size_t index = static_cast<size_t>(code - kVtNumpad0);
    if (modes.numericKeypad) {
        return std::string(1, kKeypadNumeric[index]);
    }
    return {kEsc, 'O', kKeypadApplication[index]};
}

}  // namespace

std::string VtKeySequence(int code, int bits, const KeyboardModes& modes) {
    if (code > kVtF5 && code <= kVtF20) {
        // The test excludes F5, so codes 6 to 20 give indexes 0 to 14; F6 (code 6) sends ESC [ 17
        // ~.
        return "\x1b[" + std::to_string(kFunctionNumbers[code - kVtF5 - 1]) + "~";
    }
    if (code >= kVtFirstMain && code <= kVtLastMain) {
        return MainKeypad(code, bits);
    }
    if (code == kVtBackspace) {
        return std::string(1, modes.backArrowDelete ? '\x7f' : '\x08');
    }
    if (code == kVtReturn) {
        return Return(modes);
    }
    if (code >= kVtFind && code <= kVtNext) {
        // The six keys from code 81 send ESC [ 1 ~ through ESC [ 6 ~ in code order.
        return {kEsc, '[', static_cast<char>('1' + code - kVtFind), '~'};
    }
    if (code >= kVtUp && code <= kVtRight) {
        // Up (code 87) sends ESC [ A with normal cursor keys and ESC O A in application mode.
        return {kEsc, modes.normalCursorKeys ? '[' : 'O', kCursorFinals[static_cast<size_t>(code - kVtUp)]};
    }
    if (code >= kVtPF1 && code <= kVtPF4) {
        return {kEsc, 'O', static_cast<char>('P' + code - kVtPF1)};
    }
    if (code >= kVtNumpad0 && code <= kVtDecimal) {
        return Keypad(code, modes);
    }
    if (code == kVtEnter) {
        return modes.numericKeypad ? Return(modes) : std::string{kEsc, 'O', 'M'};
    }
    return {};  // F1 to F5, the modifier keys, anything else
}

std::string ConvertControls(std::string_view bytes, bool eightBit) {
    std::string out;
    // The output is at most twice the input, because each C1 byte becomes two bytes in 7-bit form.
    out.reserve(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        // An ESC at the very end has no following byte and is copied unchanged.
        if (eightBit && byte == 0x1B && i + 1 < bytes.size()) {
            const auto next = static_cast<uint8_t>(bytes[i + 1]);
            if (next >= 0x40 && next <= 0x5F) {
                out.push_back(static_cast<char>(next + 0x40));
                ++i;
                continue;
            }
        }
        if (!eightBit && byte >= 0x80 && byte <= 0x9F) {
            out.push_back(kEsc);
            // A byte of 0x9B becomes ESC followed by 0x5B, the reverse of the 8-bit case.
            out.push_back(static_cast<char>(byte - 0x40));
            continue;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}
