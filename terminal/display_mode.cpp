// Display mode (Interpret off), where controls are shown by name instead of
// executed, and the CaptureDebug log, which writes them the same way.
#include <array>
#include <string>
#include <string_view>

#include "terminal/vt420_terminal.h"

namespace {

// Names of C0 controls, DEL and C1 controls, as shown in display mode and
// written to the debug capture.
constexpr std::array<std::string_view, 32> kC0Names = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                                       "DLO", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
constexpr std::array<std::string_view, 32> kC1Names = {
    "80",  "81",  "82", "83",  "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS",
    "PLD", "PLU", "RI", "SS2", "SS3", "DCS", "PU1", "PU2", "STS", "CRH", "MW",
    "SPA", "EPA", "98", "99",  "9A",  "CSI", "ST",  "OSC", "PM",  "APC"};

std::string_view ControlName(char16_t c) {
    if (c < 0x20) {
        return kC0Names[c];
    }
    if (c == 0x7F) {
        return "DEL";
    }
    return kC1Names[c - 0x80];
}

}  // namespace

void CVT420Terminal::LogCaptureDebug(char16_t c) {
    if (IsControlChar(c)) {
        std::string text = "<";
        text += ControlName(c);
        text += '>';
        WriteCapture(text.data(), text.size());
    } else {
        const char byte = static_cast<char>(c & 0xFF);
        WriteCapture(&byte, 1);
    }
}

// Display mode: the control's name between angle brackets, in swapped colours.
void CVT420Terminal::DisplayControl(char16_t c) {
    const uint16_t saved = cursor_.attribute;
    const uint16_t fg = (saved >> 8) & 0x0F;
    const uint16_t bg = (saved >> 12) & 0x0F;
    cursor_.attribute = static_cast<uint16_t>((saved & 0x00FF) | (bg << 8) | (fg << 12));
    PutChar(u'<');
    for (char letter : ControlName(c)) {
        PutChar(static_cast<char16_t>(letter));
    }
    PutChar(u'>');
    cursor_.attribute = saved;
}
