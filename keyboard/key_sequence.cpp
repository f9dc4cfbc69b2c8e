/*
 * Converts between raw byte strings and the escaped text notation. Encoding picks one form per
 * byte through AppendEncoded. Decoding runs a CSequenceDecoder that scans the text once with a
 * cursor, dispatching on backslash, '<' and '^' and copying every other character. Both directions
 * share the named-control table and the set of escaped printables, so decoding an encoding gives
 * back the same bytes.
 */
#include "keyboard/key_sequence.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCsi = 0x9B;

// The named controls, both ways. Names are matched exactly (case-sensitive).
struct NamedControl {
    std::string_view name;
    uint8_t byte;
};

constexpr std::array<NamedControl, 4> kNamedControls{{
    {"CR", 0x0D},
    {"LF", 0x0A},
    {"ESC", kEsc},
    {"CSI", kCsi},
}};

std::optional<uint8_t> ControlByName(std::string_view name) {
    for (const auto& control : kNamedControls) {
        if (control.name == name) {
            return control.byte;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> NameOfControl(uint8_t byte) {
    for (const auto& control : kNamedControls) {
        if (control.byte == byte) {
            return control.name;
        }
    }
    return std::nullopt;
}

bool IsEscapedPrintable(uint8_t byte) {
    // These three characters start a notation form, so AppendEncoded escapes them. The raw bytes
    // "<CR>" encode as "\<CR>" and decode back to four bytes rather than to 0x0D.
    return byte == '\\' || byte == '<' || byte == '^';
}

void AppendEncoded(std::string& out, uint8_t byte) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    if (byte >= 0x20 && byte <= 0x7E) {
        if (IsEscapedPrintable(byte)) {
            out.push_back('\\');
        }
        out.push_back(static_cast<char>(byte));
    } else if (auto name = NameOfControl(byte)) {
        out.push_back('<');
        out.append(*name);
        out.push_back('>');
    } else if (byte < 0x20) {
        out.push_back('^');
        out.push_back(static_cast<char>(byte + 0x40));
    } else {
        out.append("\\x");
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0x0F]);
    }
}

std::optional<uint8_t> HexValue(char ch) {
    if (ch >= '0' && ch <= '9') {
        return static_cast<uint8_t>(ch - '0');
    }
    if (ch >= 'a' && ch <= 'f') {
        return static_cast<uint8_t>(ch - 'a' + 10);
    }
    if (ch >= 'A' && ch <= 'F') {
        return static_cast<uint8_t>(ch - 'A' + 10);
    }
    return std::nullopt;
}

// Decodes the text and reports failure on a malformed \x escape.
class CSequenceDecoder {
public:
    explicit CSequenceDecoder(std::string_view text) : text_(text) {}

    // Each step consumes one to four characters and advances pos_. Only a malformed \x escape
    // stops the scan, and the partial output is then discarded.
    std::optional<std::string> Run() {
        while (pos_ < text_.size()) {
            bool ok = true;
            switch (text_[pos_]) {
                case '\\':
                    ok = Backslash();
                    break;
                case '<':
                    Angle();
                    break;
                case '^':
                    Caret();
                    break;
                default:
                    out_.push_back(text_[pos_++]);
                    break;
            }
            if (!ok) {
                return std::nullopt;
            }
        }
        return std::move(out_);
    }

private:
    bool AtEnd(size_t offset) const { return pos_ + offset >= text_.size(); }

    // \\ \< \^ give the character, \xHH a byte, \ with anything else stays as typed.
    bool Backslash() {
        if (AtEnd(1)) {
            out_.push_back('\\');
            ++pos_;
            return true;
        }
        char next = text_[pos_ + 1];
        if (IsEscapedPrintable(static_cast<uint8_t>(next))) {
            out_.push_back(next);
        } else if (next == 'x') {
            // HexEscape advances pos_ by four itself, so the shared pos_ += 2 below is skipped.
            return HexEscape();
        } else {
            out_.push_back('\\');
            out_.push_back(next);
        }
        pos_ += 2;
        return true;
    }

    bool HexEscape() {
        // Needs "\x" plus two more characters. For "\x4" with pos_ at 0, pos_ + 3 is 3, equal to
        // the size, so decoding fails.
        if (AtEnd(3)) {
            return false;
        }
        auto high = HexValue(text_[pos_ + 2]);
        auto low = HexValue(text_[pos_ + 3]);
        if (!high || !low) {
            return false;
        }
        out_.push_back(static_cast<char>((*high << 4) | *low));
        pos_ += 4;
        return true;
    }

    // <NAME> for a known name; anything else, or no closing '>', stays literal.
    void Angle() {
        // The first '>' after the '<' closes the name, so "<foo>" gives the name "foo" and stays
        // literal as all five characters.
        size_t close = text_.find('>', pos_ + 1);
        if (close == std::string_view::npos) {
            out_.append(text_.substr(pos_));
            pos_ = text_.size();
            return;
        }
        std::string_view name = text_.substr(pos_ + 1, close - pos_ - 1);
        if (auto byte = ControlByName(name)) {
            out_.push_back(static_cast<char>(*byte));
        } else {
            out_.append(text_.substr(pos_, close - pos_ + 1));
        }
        pos_ = close + 1;
    }

    // ^@ to ^_ give 0x00 to 0x1F; any other ^X, and a final ^, stay as typed.
    void Caret() {
        if (AtEnd(1)) {
            out_.push_back('^');
            ++pos_;
            return;
        }
        char next = text_[pos_ + 1];
        // Only '@' (0x40) through '_' (0x5F) count, so "^a" is not a control and stays two
        // characters.
        if (next >= '@' && next <= '_') {
            out_.push_back(static_cast<char>(next & 0x1F));
        } else {
            out_.push_back('^');
            out_.push_back(next);
        }
        pos_ += 2;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::string out_;
};

}  // namespace

bool EncodeSequence(std::string& text) {
    std::string out;
    // Each byte gives one to four characters, so the display form is never shorter than the bytes.
    out.reserve(text.size());
    for (char ch : text) {
        AppendEncoded(out, static_cast<uint8_t>(ch));
    }
    text = std::move(out);
    return true;
}

bool DecodeSequence(std::string& text) {
    // The decoder builds its own output and `text` is assigned only on success, so a failure
    // leaves it untouched.
    auto decoded = CSequenceDecoder(text).Run();
    if (!decoded) {
        return false;
    }
    text = std::move(*decoded);
    return true;
}
