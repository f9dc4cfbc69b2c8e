// The synthetic traffic generator: deterministic, exact in size, and within the page.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tools/streamgen/stream_generator.h"

namespace {

// Builds a fresh generator for each call, so two calls with equal arguments share no state.
// Columns and lines default to an 80 by 24 page.
std::string Generate(EStreamClass streamClass, uint64_t seed, size_t size, int columns = 80, int lines = 24) {
    const std::vector<uint8_t> bytes = CStreamGenerator(streamClass, seed, columns, lines).Generate(size);
    return std::string(bytes.begin(), bytes.end());
}

// Every class must give exactly the size asked, the same bytes for the same seed and different
// bytes for another seed. Its 9000-byte stream must begin with the 5000-byte one, so the size cuts
// a stream rather than shaping it.
TEST(StreamGenerator, SameSeedSameBytesOtherSeedOtherBytes) {
    for (const auto& entry : StreamClassNames()) {
        const std::string first = Generate(entry.streamClass, 1, 5000);
        EXPECT_EQ(first.size(), 5000u) << entry.name;
        EXPECT_EQ(Generate(entry.streamClass, 1, 5000), first) << entry.name;
        EXPECT_NE(Generate(entry.streamClass, 2, 5000), first) << entry.name;
        // A longer stream starts with the shorter one.
        EXPECT_EQ(Generate(entry.streamClass, 1, 9000).substr(0, 5000), first) << entry.name;
    }
}

TEST(StreamGenerator, ClassNamesRoundTrip) {
    // Each listed name must parse back to its own class.
    EStreamClass found = EStreamClass::Plain;
    for (const auto& entry : StreamClassNames()) {
        ASSERT_TRUE(ParseStreamClass(entry.name, found));
        EXPECT_EQ(found, entry.streamClass);
    }
    // Parsing accepts only the listed names: both the enumerator's spelling and the empty string
    // are refused.
    EXPECT_FALSE(ParseStreamClass("Plain", found));
    EXPECT_FALSE(ParseStreamClass("", found));
}

TEST(StreamGenerator, EachClassCarriesItsSequences) {
    const struct {
        EStreamClass streamClass;
        std::vector<std::string> parts;
    } cases[] = {
        {EStreamClass::Plain, {"\r\n"}},
        {EStreamClass::Colour, {"\x1b[1;31m", "\x1b[m\r\n"}},
        {EStreamClass::Cursor, {"\x1b[H\x1b[2J", "\x1b[K"}},
        {EStreamClass::Scroll, {"\x1b[r", "L", "M", "\x1bM"}},
        {EStreamClass::Vt420, {"\x1b[?69h", "$x", "$z", "$v", "$r", "'", "\x1b(0", "\x1b)0\x0e", "\x1b(B"}},
    };
    for (const auto& c : cases) {
        // 20000 bytes made with seed 1 must contain each listed sequence at least once, and no
        // byte may be 0x80 or above.
        const std::string stream = Generate(c.streamClass, 1, 20000);
        for (const std::string& part : c.parts) {
            EXPECT_NE(stream.find(part), std::string::npos) << part;
        }
        for (const char ch : stream) {
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80u);  // 7-bit traffic only
        }
    }
}

// Every cursor position and margin stays inside the page the stream was made for.
TEST(StreamGenerator, AddressesStayOnThePage) {
    const struct {
        int columns;
        int lines;
    } pages[] = {{80, 24}, {132, 36}, {40, 12}};
    // Matches only sequences with two numbers ending in H, r or s. Forms with fewer parameters are
    // not checked.
    const std::regex pair(R"(\x1b\[(\d+);(\d+)([Hrs]))");
    for (const auto& page : pages) {
        for (const auto& entry : StreamClassNames()) {
            const std::string stream = Generate(entry.streamClass, 3, 30000, page.columns, page.lines);
            for (std::sregex_iterator it(stream.begin(), stream.end(), pair), end; it != end; ++it) {
                const int first = std::stoi((*it)[1]);
                const int second = std::stoi((*it)[2]);
                const char final = (*it)[3].str()[0];
                // H takes a line then a column, r takes two lines and s takes two columns. On a 40
                // by 12 page, ESC[3;9r passes. ESC[5;41H fails because 41 > 40, and ESC[9;3r fails
                // because the first margin must be below the second.
                const int firstLimit = final == 's' ? page.columns : page.lines;
                const int secondLimit = final == 'H' ? page.columns : firstLimit;
                EXPECT_TRUE(first >= 1 && first <= firstLimit && second >= 1 && second <= secondLimit)
                    << entry.name << " " << it->str().substr(1);
                if (final != 'H') {
                    EXPECT_LT(first, second) << entry.name << " " << it->str().substr(1);
                }
            }
        }
    }
}

}  // namespace
