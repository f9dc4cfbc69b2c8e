/*
 * Holds the out-of-line parts of the engine test harness: the printer fake's byte filter, readers
 * that turn screen lines into trimmed UTF-16 text, a setting writer addressed by key, and the
 * case-file notation helpers. DecodeEscapes turns case text into UTF-16 units. ToBytes narrows
 * those units to bytes for feeding or storing. Printable renders units back in the same notation
 * for failure messages.
 */
#include "tests/terminal/terminal_fakes.h"

#include <cstdio>
#include <stdexcept>

bool CRecordingPrinter::FilterByte(uint8_t byte) {
    // The byte is stored before the end check, so a completed end sequence sits in `printed` and
    // is cut off again. The 7-bit form removes 4 bytes and the 8-bit form removes 3. False is
    // returned only for the byte that completes it.
    printed.push_back(static_cast<char>(byte));
    // The end sequence CSI 4 i, 7-bit or 8-bit.
    if (printed.ends_with("\x1b[4i") || printed.ends_with("\x9b"
                                                          "4i")) {
        printed.resize(printed.size() - (printed.ends_with("\x1b[4i") ? 4 : 3));
        return false;
    }
    return true;
}

std::u16string CTerminalRig::Row(int row) const {
    const ScreenLine line = terminal.Screen().GetPageLine(row);
    if (line.characters == nullptr) {
        return u"<none>";
    }
    std::u16string text(line.characters, line.characters + terminal.Columns());
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so erase empties
    // the string.
    text.erase(text.find_last_not_of(u' ') + 1);
    return text;
}

std::u16string CTerminalRig::HistoryLine(int index) const {
    const ScreenLine line = terminal.Screen().GetDisplayLine(index);
    if (line.characters == nullptr) {
        return u"<none>";
    }
    std::u16string text(line.characters, line.characters + terminal.Columns());
    text.erase(text.find_last_not_of(u' ') + 1);
    return text;
}

void CTerminalRig::SetByKey(const std::string& key, const std::string& value) {
    CSessionSettings& s = terminal.Settings();
    // An unknown key throws, so a mistyped key fails the test instead of being ignored.
    const int index = s.FindIndexByKey(key);
    if (index < 0) {
        throw std::runtime_error("unknown setting " + key);
    }
    // String values go through DecodeEscapes and ToBytes, so "\e" is stored as byte 0x1B. Integers
    // parse with base 0: "0x10" gives 16 and "010" gives 8.
    if (s.Row(index).Kind() == SK_STRING) {
        s.SetString(index, ToBytes(DecodeEscapes(value)));
    } else {
        s.SetInt(index, std::stoi(value, nullptr, 0));
    }
}

static int HexValue(std::string_view digits) {
    return std::stoi(std::string(digits), nullptr, 16);
}

std::u16string DecodeEscapes(std::string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Ordinary bytes, and a backslash that ends the text, are copied unchanged.
        if (c != '\\' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        const char e = text[++i];
        switch (e) {
            case 'e':
                out.push_back(0x1B);
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'x':
                out.push_back(static_cast<char16_t>(HexValue(text.substr(i + 1, 2))));
                i += 2;
                break;
            case 'u':
                out.push_back(static_cast<char16_t>(HexValue(text.substr(i + 1, 4))));
                i += 4;
                break;
            case 's':
                out.push_back(' ');
                break;
            default:
                // This covers "\\" as a backslash, and any other escaped character stands for
                // itself.
                out.push_back(static_cast<unsigned char>(e));
                break;
        }
    }
    return out;
}

std::string ToBytes(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        // Only the low 8 bits survive, so a unit such as 0x2500 becomes byte 0x00.
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

std::string Printable(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}
