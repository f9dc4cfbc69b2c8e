// Which character groups a TrueType/OpenType font covers, read from the
// font's own character map (its "cmap" table). Plain C++ without Qt, so that
// the table reader can be fuzzed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The character groups a terminal font is checked for, as bits of a coverage
// result. ASCII is always required and never checked.
enum FontGroup : unsigned {
    kFontGroupBasicLatin = 0x01,     // U+00A0..U+00FF
    kFontGroupExtendedLatin = 0x02,  // Central and East European letters
    kFontGroupCyrillic = 0x04,
    kFontGroupGreek = 0x08,
    kFontGroupLineDrawing = 0x10,  // the DEC special graphics set
};
constexpr int kFontGroupCount = 5;
constexpr unsigned kAllFontGroups = 0x1F;

// An inclusive range of code points.
struct CodeRange {
    char16_t first;
    char16_t last;
};

// The code points counted for group bit `1 << index` (index 0..4); empty for
// any other index.
std::span<const CodeRange> FontGroupRanges(int index);

// The number of code points in `ranges`.
int CodePointCount(std::span<const CodeRange> ranges);

// The groups a font's "cmap" table covers: a group counts when at least 80 %
// of its code points lie in a segment of the table's first Windows Unicode
// BMP subtable (platform 3, encoding 1), which must be in format 4. A table
// without such a subtable, with one in another format, or with any count,
// offset or length that points outside the table covers nothing (0).
unsigned CmapCoverage(std::span<const uint8_t> cmap);
