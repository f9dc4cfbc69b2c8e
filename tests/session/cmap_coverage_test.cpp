// The character-map coverage reader over character maps built in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "session/cmap_coverage.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void Put32(Bytes& out, uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

struct Segment {
    uint16_t start;
    uint16_t end;
};

// A format 4 subtable with these segments (start, end); deltas and glyph
// offsets are zero.
Bytes Format4(const std::vector<Segment>& segments) {
    const auto count = static_cast<uint32_t>(segments.size());
    Bytes out;
    Put16(out, 4);
    Put16(out, 16 + 8 * count);  // length
    Put16(out, 0);               // language
    Put16(out, 2 * count);
    Put16(out, 0);  // search range, entry selector, range shift
    Put16(out, 0);
    Put16(out, 0);
    for (const Segment& s : segments) {
        Put16(out, s.end);
    }
    Put16(out, 0);  // reserved
    for (const Segment& s : segments) {
        Put16(out, s.start);
    }
    for (size_t i = 0; i < 2 * segments.size(); ++i) {
        Put16(out, 0);
    }
    return out;
}

// A format 6 (trimmed table) subtable mapping `count` codes from `first`.
Bytes Format6(uint16_t first, uint16_t count) {
    Bytes out;
    Put16(out, 6);
    Put16(out, 10 + 2 * count);
    Put16(out, 0);
    Put16(out, first);
    Put16(out, count);
    for (uint16_t i = 0; i < count; ++i) {
        Put16(out, i + 1u);
    }
    return out;
}

struct Subtable {
    uint16_t platform;
    uint16_t encoding;
    Bytes bytes;
};

// A whole character map: header, encoding records, subtables in order.
Bytes Cmap(const std::vector<Subtable>& subtables) {
    Bytes out;
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(subtables.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
    for (const Subtable& s : subtables) {
        Put16(out, s.platform);
        Put16(out, s.encoding);
        Put32(out, offset);
        offset += static_cast<uint32_t>(s.bytes.size());
    }
    for (const Subtable& s : subtables) {
        out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    }
    return out;
}

// Every code point of every group, ASCII too, and the closing segment.
const std::vector<Segment> kEverything = {{0x0020, 0x007E}, {0x00A0, 0x017E}, {0x02C7, 0x02DD},
                                          {0x0384, 0x03CE}, {0x0401, 0x045F}, {0x2015, 0x2015},
                                          {0x2116, 0x2116}, {0x2260, 0x2265}, {0x2424, 0x2424},
                                          {0x2500, 0x2592}, {0x2666, 0x2666}, {0xFFFF, 0xFFFF}};

unsigned Coverage(const Bytes& cmap) {
    return CmapCoverage(cmap);
}

}  // namespace

// The group tables hold the counts the groups are measured against.
TEST(CmapCoverage, GroupSizes) {
    const int expected[kFontGroupCount] = {96, 129, 93, 72, 20};
    for (int i = 0; i < kFontGroupCount; ++i) {
        EXPECT_EQ(CodePointCount(FontGroupRanges(i)), expected[i]) << "group " << i;
    }
    EXPECT_TRUE(FontGroupRanges(kFontGroupCount).empty());
}

// A group counts from 80 % of its code points: 77 of the 96 Basic Latin
// points (80.2 %) do, 76 (79.2 %) do not; 16 of the 20 line-drawing points do,
// 15 do not.
TEST(CmapCoverage, EightyPercentThreshold) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        unsigned expected;
    };
    const Case cases[] = {
        {"77 of Basic Latin", {{0x20, 0x7E}, {0xA0, 0xA0 + 76}, {0xFFFF, 0xFFFF}}, kFontGroupBasicLatin},
        {"76 of Basic Latin", {{0x20, 0x7E}, {0xA0, 0xA0 + 75}, {0xFFFF, 0xFFFF}}, 0},
        {"77 in two segments", {{0xA0, 0xAF}, {0xC3, 0xFF}, {0xFFFF, 0xFFFF}}, kFontGroupBasicLatin},
        {"16 of line drawing (no 0xB0, 0xB1, 0x3C0, 0x2260)",
         {{0x2264, 0x2265}, {0x2424, 0x2424}, {0x2500, 0x2666}, {0xFFFF, 0xFFFF}},
         kFontGroupLineDrawing},
        {"15 of line drawing", {{0x2424, 0x2424}, {0x2500, 0x2666}, {0xFFFF, 0xFFFF}}, 0},
        {"everything", kEverything, kAllFontGroups},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Coverage(Cmap({{3, 1, Format4(c.segments)}})), c.expected) << c.name;
    }
}

// Only the first Windows Unicode BMP subtable counts, and only in format 4.
TEST(CmapCoverage, SubtableChoice) {
    struct Case {
        const char* name;
        std::vector<Subtable> subtables;
        unsigned expected;
    };
    const Case cases[] = {
        {"platform 1 only", {{1, 0, Format4(kEverything)}}, 0},
        {"Unicode platform only", {{0, 3, Format4(kEverything)}}, 0},
        {"symbol encoding only", {{3, 0, Format4(kEverything)}}, 0},
        {"after a platform 1 subtable",
         {{1, 0, Format4({{0xFFFF, 0xFFFF}})}, {3, 1, Format4(kEverything)}},
         kAllFontGroups},
        {"format 6", {{3, 1, Format6(0x20, 0x2667 - 0x20)}}, 0},
        {"format 6 first, format 4 second", {{3, 1, Format6(0x20, 0x100)}, {3, 1, Format4(kEverything)}}, 0},
        {"no subtables", {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Coverage(Cmap(c.subtables)), c.expected) << c.name;
    }
}

// The segment scan stops at the end code 0xFFFF without examining it, and
// after the last segment when there is no such end code.
TEST(CmapCoverage, SegmentScanEnd) {
    std::vector<Segment> open = kEverything;
    open.pop_back();
    EXPECT_EQ(Coverage(Cmap({{3, 1, Format4(open)}})), kAllFontGroups) << "no 0xFFFF segment";
    // Without the closing segment, a code point above every end code is not
    // looked for past the segment list (the zeros that follow it).
    EXPECT_EQ(Coverage(Cmap({{3, 1, Format4({{0x20, 0x7E}})}})), 0u);
    EXPECT_EQ(Coverage(Cmap({{3, 1, Format4({{0x0000, 0xFFFF}})}})), 0u) << "one segment ending at 0xFFFF";
    EXPECT_EQ(Coverage(Cmap({{3, 1, Format4({})}})), 0u) << "no segments";
    // The first segment whose end reaches the code point decides, even when a
    // later one would hold it: Basic Latin is not found behind Extended Latin.
    EXPECT_EQ(Coverage(Cmap({{3, 1, Format4({{0x0100, 0x0200}, {0x00A0, 0x00FF}, {0xFFFF, 0xFFFF}})}})),
              unsigned{kFontGroupExtendedLatin});
}

// Every prefix of a good map: the coverage is complete exactly when the
// start codes are whole; anything shorter covers nothing. The deltas and
// glyph offsets after them are never read.
TEST(CmapCoverage, Truncated) {
    const Bytes full = Cmap({{1, 0, Format4({{0xFFFF, 0xFFFF}})}, {3, 1, Format4(kEverything)}});
    const size_t subtable = 4 + 2 * 8 + Format4({{0xFFFF, 0xFFFF}}).size();
    const size_t startCodesEnd = subtable + 14 + 2 * (2 * kEverything.size() + 1);
    for (size_t length = 0; length <= full.size(); ++length) {
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(Coverage(prefix), length >= startCodesEnd ? kAllFontGroups : 0u) << "length " << length;
    }
}

// Counts and offsets that point outside the table, or an odd segment count.
TEST(CmapCoverage, BadCountsAndOffsets) {
    const Bytes good = Cmap({{3, 1, Format4(kEverything)}});
    ASSERT_EQ(Coverage(good), kAllFontGroups);
    struct Case {
        const char* name;
        size_t at;
        Bytes bytes;
    };
    const size_t subtable = 12;
    const Case cases[] = {
        {"more records than the table holds", 2, {0x10, 0x00}},
        {"subtable offset past the end", 8, {0x7F, 0xFF, 0xFF, 0xF0}},
        {"subtable offset near the 32-bit limit", 8, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"segment count past the end", subtable + 6, {0xFF, 0xFE}},
        {"odd segment count", subtable + 6, {0x00, 0x17}},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_EQ(Coverage(bad), 0u) << c.name;
    }
}
