/*
 * Turns screen text into UTF-8. AppendUtf8 is the one encoder that the UTF-16, row and ISO 8859-1
 * converters all pass code points to. Surrogate pairs are joined into one code point before
 * encoding, and a surrogate without its partner becomes U+FFFD. HexBytes turns raw bytes into two
 * lower-case hex digits per byte.
 */
#include "tools/common/screen_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // For example, U+00E9 becomes 0xC0|0x03 and 0x80|0x29, which is the bytes C3 A9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string Utf16ToUtf8(std::span<const char16_t> units) {
    std::string out;
    // The reserve assumes mostly ASCII; longer output just grows the string.
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i that
            // follows skips the low unit already used.
            AppendUtf8(out,
                       0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // A high surrogate at the end or before a non-low unit, or a lone low surrogate, gives
            // one U+FFFD. The next unit is then read on its own.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string RowText(std::span<const char16_t> cells) {
    size_t length = cells.size();
    // Only U+0020 is trimmed, so other blank-looking cells stay. "ab  " gives "ab", and a row of
    // nothing but blanks gives "".
    while (length > 0 && cells[length - 1] == 0x0020) {
        --length;
    }
    return Utf16ToUtf8(cells.first(length));
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // The cast keeps bytes from 0x80 up from turning into negative chars, and so huge code
        // points. Byte 0xE9 becomes U+00E9, which is C3 A9.
        AppendUtf8(out, static_cast<unsigned char>(ch));
    }
    return out;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        // The high nibble is written first, so 0xAB gives "ab".
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}
