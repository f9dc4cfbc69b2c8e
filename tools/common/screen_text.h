// Text forms of screen contents for headless output: 16-bit cell characters to
// UTF-8, and 8-bit setting texts to UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Appends one Unicode code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// Converts UTF-16 code units (screen cells hold one each) to UTF-8. A high surrogate followed by a low one
// forms one character; any other surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::span<const char16_t> units);

// The text of a row of cells: trailing blanks (U+0020) removed, then UTF-8.
std::string RowText(std::span<const char16_t> cells);

// An 8-bit text (each byte one character of ISO 8859-1) as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// Lower-case hexadecimal of every byte, two digits each.
std::string HexBytes(std::span<const uint8_t> bytes);
