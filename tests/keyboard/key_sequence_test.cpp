/*
 * Tests the text notation for byte sequences: DecodeSequence turns the typed notation into raw
 * bytes and EncodeSequence turns bytes back into it, both in place and both returning success.
 * Decoding knows the names <ESC>, <CR>, <LF> and <CSI>, the caret controls ^@ to ^_, two-digit \x
 * escapes and a backslash before \, < or ^; everything else stays literal. The round-trip tests
 * check that encoding always gives printable ASCII and that decoding it restores the bytes, over
 * all one- and two-byte strings and many random ones.
 */
#include "keyboard/key_sequence.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

// Takes its argument by value, so the caller's string is untouched; a failed decode fails the test
// but still returns the text.
std::string Decoded(std::string text) {
    EXPECT_TRUE(DecodeSequence(text));
    return text;
}

std::string Encoded(std::string bytes) {
    EXPECT_TRUE(EncodeSequence(bytes));
    return bytes;
}

struct DecodeCase {
    std::string text;
    std::string bytes;
};

TEST(DecodeSequenceTest, DecodesEveryForm) {
    // Names match only in upper case and only as the whole text between '<' and the next '>', so
    // "<<CR>" stays literal while "<CR>>" decodes and keeps the second '>'; \x takes exactly two
    // hex digits, so \x414 gives 'A' then '4'.
    const DecodeCase cases[] = {
        {"", ""},
        {"plain text 123 >", "plain text 123 >"},
        {"<ESC>[2J", "\x1b[2J"},
        {"<CR><LF><ESC><CSI>", "\r\n\x1b\x9b"},
        {"<ESC>>", "\x1b>"},
        {"^C", "\x03"},
        {"^@", "\0"s},
        {"^_^[^A", "\x1f\x1b\x01"},
        {"^c", "^c"},
        {"^`", "^`"},
        {"^?", "^?"},
        {"a^", "a^"},
        {"^", "^"},
        {"\\x1B", "\x1b"},
        {"\\x1b", "\x1b"},
        {"\\xff\\x00\\x7F", "\xff\0\x7f"s},
        {"\\x414", "A4"},
        {"\\\\", "\\"},
        {"\\<CR>", "<CR>"},
        {"\\^C", "^C"},
        {"\\q", "\\q"},
        {"\\X41", "\\X41"},
        {"\\", "\\"},
        {"ab\\", "ab\\"},
        {"<Cr>", "<Cr>"},
        {"<cr>", "<cr>"},
        {"<TAB>", "<TAB>"},
        {"<>", "<>"},
        {"<ESC", "<ESC"},
        {"<<CR>", "<<CR>"},
        {"<<CR>>", "<<CR>>"},
        {"<CR>>", "\r>"},
        {"< CR>", "< CR>"},
        // Without a closing '>' the rest is literal, escapes included.
        {"x<^C\\x4", "x<^C\\x4"},
        {"<ESC>^C<x>\\x41", "\x1b\x03<x>A"},
        {"\x80\xff", "\x80\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(c.text), c.bytes) << "text: " << c.text;
    }
}

TEST(DecodeSequenceTest, MalformedHexEscapeFailsAndKeepsText) {
    // A \x without two hex digits is the one hard error: the call returns false and leaves the
    // whole text unchanged, including parts that would decode.
    const std::string cases[] = {"\\x",   "\\x1",  "ab\\x1",   "\\xg0",
                                 "\\x0g", "\\x 1", "<CR>\\x4", "^C\\xZZ<ESC>"};
    for (const auto& text : cases) {
        std::string s = text;
        EXPECT_FALSE(DecodeSequence(s)) << "text: " << text;
        EXPECT_EQ(s, text);
    }
}

TEST(EncodeSequenceTest, EncodesEveryForm) {
    // Encoding names ESC, CR, LF and 0x9B, writes other bytes below 0x20 with ^ (tab as ^I),
    // writes 0x7F and above as lowercase \x escapes, and puts a backslash before \, < and ^ but
    // not before >.
    const DecodeCase cases[] = {
        {"", ""},
        {"<ESC>[2J", "\x1b[2J"},
        {"<CR><LF><CSI>", "\r\n\x9b"},
        {"^@^A^_", "\0\x01\x1f"s},
        {"^I<ESC>^Z", "\t\x1b\x1a"},
        {"\\x7f\\x80\\xff\\x9a\\x9c", "\x7f\x80\xff\x9a\x9c"},
        {"\\\\\\<\\^>", "\\<^>"},
        {" ~abc", " ~abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encoded(c.bytes), c.text);
    }
}

// The display form is printable ASCII only, so any byte string can sit in an edit box.
bool IsPrintableText(const std::string& text) {
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte > 0x7E) {
            return false;
        }
    }
    return true;
}

void ExpectRoundTrip(const std::string& bytes) {
    std::string text = bytes;
    // The return value goes unchecked here; EncodesEveryForm checks it.
    EncodeSequence(text);
    ASSERT_TRUE(IsPrintableText(text)) << text;
    std::string back = text;
    ASSERT_TRUE(DecodeSequence(back)) << text;
    ASSERT_EQ(back, bytes) << text;
}

TEST(SequenceRoundTripTest, EverySingleByteAndPair) {
    for (int a = 0; a < 256; ++a) {
        ExpectRoundTrip(std::string(1, static_cast<char>(a)));
        // The 65536 pairs cover every byte next to every other byte, where one escape could
        // swallow its neighbour.
        for (int b = 0; b < 256; ++b) {
            ExpectRoundTrip(std::string{static_cast<char>(a), static_cast<char>(b)});
        }
    }
}

TEST(SequenceRoundTripTest, RandomStrings) {
    std::mt19937 rng(20261212);
    // Half of the strings draw from the bytes that the notation treats specially,
    // so that escapes meet each other often.
    const std::string special = "\\<>^x0123456789abcdefABCDEF@_CRLFESCSI\r\n\x1b\x9b\x7f\xff";
    std::uniform_int_distribution<int> length(0, 80);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<size_t> specialIndex(0, special.size() - 1);
    for (int i = 0; i < 40000; ++i) {
        bool biased = i % 2 == 0;
        std::string bytes;
        int n = length(rng);
        for (int k = 0; k < n; ++k) {
            bytes.push_back(biased ? special[specialIndex(rng)] : static_cast<char>(anyByte(rng)));
        }
        ExpectRoundTrip(bytes);
    }
}

// Text the user types is not always an encoding; whenever it decodes, the bytes
// it gives must survive encoding and decoding again.
TEST(SequenceRoundTripTest, RandomTextDecodesStably) {
    std::mt19937 rng(7);
    const std::string alphabet = "\\<>^x0123456789abfgABCFG@_`CRLFESCSI ";
    std::uniform_int_distribution<size_t> index(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        int n = length(rng);
        for (int k = 0; k < n; ++k) {
            text.push_back(alphabet[index(rng)]);
        }
        std::string bytes = text;
        if (!DecodeSequence(bytes)) {
            continue;
        }
        ++decoded;
        ExpectRoundTrip(bytes);
    }
    // At least 1000 of the 20000 texts must decode, so the round trip is not checked on an almost
    // empty set.
    EXPECT_GT(decoded, 1000);
}

}  // namespace
