// The JSON writer and the text forms of screen rows used by the headless tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/json_writer.h"
#include "tools/common/screen_text.h"

namespace {

// Commas appear only between siblings, and Key emits no comma before its value. Member is a key
// with its value, and an empty container closes at once as [].
TEST(JsonWriter, NestsContainersWithSeparators) {
    CJsonWriter json;
    json.BeginObject();
    json.Member("a", 1);
    json.Key("list");
    json.BeginArray();
    json.Int(-2);
    json.Bool(true);
    json.BeginArray();
    json.EndArray();
    json.BeginObject();
    json.Member("x", false);
    json.EndObject();
    json.EndArray();
    json.Member("s", "t");
    json.EndObject();
    EXPECT_EQ(json.Text(), R"({"a":1,"list":[-2,true,[],{"x":false}],"s":"t"})");
}

TEST(JsonWriter, EscapesQuotesBackslashesAndControls) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        {"tab\tnl\n", "\"tab\\u0009nl\\u000a\""},
        {"\x7f", "\"\\u007f\""},
        {"\xc3\xa9\xe2\x94\x80", "\"\xc3\xa9\xe2\x94\x80\""},  // UTF-8 passes through
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CJsonWriter::Quote(c.input), c.expected) << c.expected;
    }
}

// A pair combines into one code point: (0xD83D-0xD800)*0x400 + (0xDE00-0xDC00) + 0x10000 =
// 0x1F600, which takes four UTF-8 bytes. A surrogate without its partner becomes U+FFFD, also at
// the end or in reversed order.
TEST(ScreenText, ConvertsUtf16AndReplacesUnpairedSurrogates) {
    const struct {
        std::u16string input;
        std::string expected;
    } cases[] = {
        {u"AZ", "AZ"},
        {u"\u00e9\u2500", "\xc3\xa9\xe2\x94\x80"},
        {std::u16string{0xD83D, 0xDE00}, "\xf0\x9f\x98\x80"},          // a pair is one character
        {std::u16string{0xD800, u'x'}, "\xef\xbf\xbdx"},               // high surrogate alone
        {std::u16string{0xDC00, 0xD800}, "\xef\xbf\xbd\xef\xbf\xbd"},  // reversed pair
        {std::u16string{u'a', 0xDBFF}, "a\xef\xbf\xbd"},               // high surrogate at the end
        {std::u16string{0x0000, 0x007F, 0x0080}, std::string("\x00\x7f\xc2\x80", 4)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.input), c.expected);
    }
}

TEST(ScreenText, RowTextDropsOnlyTrailingBlanks) {
    // Only U+0020 counts as a blank. Leading and inner spaces stay, and a row of nothing but
    // spaces becomes empty.
    EXPECT_EQ(RowText(std::u16string(u"  ab  c    ")), "  ab  c");
    EXPECT_EQ(RowText(std::u16string(u"      ")), "");
    EXPECT_EQ(RowText(std::u16string(u"x\u00a0")), "x\xc2\xa0");  // no-break space is not a blank
}

TEST(ScreenText, Latin1AndHex) {
    // Each Latin-1 byte is its own code point, so 0xE9 becomes C3 A9. HexBytes gives two
    // lower-case digits per byte with no separator.
    EXPECT_EQ(Latin1ToUtf8("a\xe9\xff"), "a\xc3\xa9\xc3\xbf");
    const std::vector<uint8_t> bytes = {0x1b, 0x5b, 0x00, 0xff, 0xa0};
    EXPECT_EQ(HexBytes(bytes), "1b5b00ffa0");
}

}  // namespace
