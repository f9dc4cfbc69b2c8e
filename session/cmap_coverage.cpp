#include "session/cmap_coverage.h"

#include <array>
#include <optional>

namespace {

// Code points of each group, in the order of the group bits.
constexpr CodeRange kBasicLatin[] = {{0x00A0, 0x00FF}};
constexpr CodeRange kExtendedLatin[] = {
    {0x0100, 0x0113}, {0x0116, 0x012B}, {0x012E, 0x0131}, {0x0134, 0x013E}, {0x0141, 0x0148},
    {0x014A, 0x014D}, {0x0150, 0x0151}, {0x0154, 0x016F}, {0x0171, 0x0173}, {0x0179, 0x017E},
    {0x02C7, 0x02D9}, {0x02DB, 0x02DB}, {0x02DD, 0x02DD}};
constexpr CodeRange kCyrillic[] = {
    {0x0401, 0x040C}, {0x040E, 0x044F}, {0x2116, 0x2116}, {0x0451, 0x045C}, {0x045E, 0x045F}};
constexpr CodeRange kGreek[] = {{0x0384, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C},
                                {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x2015, 0x2015}};
constexpr CodeRange kLineDrawing[] = {{0x00B0, 0x00B1}, {0x03C0, 0x03C0}, {0x2260, 0x2260}, {0x2264, 0x2265},
                                      {0x2424, 0x2424}, {0x2500, 0x2500}, {0x2502, 0x2502}, {0x250C, 0x250C},
                                      {0x2510, 0x2510}, {0x2514, 0x2514}, {0x2518, 0x2518}, {0x251C, 0x251C},
                                      {0x2524, 0x2524}, {0x252C, 0x252C}, {0x2534, 0x2534}, {0x253C, 0x253C},
                                      {0x2592, 0x2592}, {0x2666, 0x2666}};

constexpr std::array<std::span<const CodeRange>, kFontGroupCount> kGroups = {kBasicLatin, kExtendedLatin,
                                                                             kCyrillic, kGreek, kLineDrawing};

// The character map header: version, number of encoding records; each record
// is platform id, encoding id and the subtable's offset from the table start.
constexpr size_t kHeaderSize = 4;
constexpr size_t kRecordSize = 8;
constexpr uint16_t kPlatformWindows = 3;
constexpr uint16_t kEncodingUnicodeBmp = 1;

// Format 4 (segment mapping to delta values): format, length, language,
// 2 × segment count, three search hints, then the end codes, a reserved
// word and the start codes (the deltas and glyph offsets are not needed).
constexpr uint16_t kSegmentFormat = 4;
constexpr size_t kSegmentHeaderSize = 14;
constexpr size_t kSegCountX2Offset = 6;
constexpr uint16_t kLastSegmentEnd = 0xFFFF;

// Big-endian reads that refuse to leave the table.
class CTableReader {
public:
    explicit CTableReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Size() const { return bytes_.size(); }
    // Whether `length` bytes from `offset` lie inside the table.
    bool Holds(size_t offset, size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    std::optional<uint16_t> U16(size_t offset) const {
        if (!Holds(offset, 2)) {
            return std::nullopt;
        }
        return static_cast<uint16_t>(bytes_[offset] << 8 | bytes_[offset + 1]);
    }
    std::optional<uint32_t> U32(size_t offset) const {
        const auto high = U16(offset);
        const auto low = U16(offset + 2);
        if (!high || !low) {
            return std::nullopt;
        }
        return static_cast<uint32_t>(*high) << 16 | *low;
    }

private:
    std::span<const uint8_t> bytes_;
};

// The offset of the first Windows Unicode BMP subtable, if the record list
// fits in the table and holds one.
std::optional<size_t> FindUnicodeBmpSubtable(const CTableReader& table) {
    const auto recordCount = table.U16(2);
    if (!recordCount || !table.Holds(kHeaderSize, size_t{*recordCount} * kRecordSize)) {
        return std::nullopt;
    }
    for (size_t i = 0; i < *recordCount; ++i) {
        const size_t record = kHeaderSize + i * kRecordSize;
        if (*table.U16(record) == kPlatformWindows && *table.U16(record + 2) == kEncodingUnicodeBmp) {
            return *table.U32(record + 4);
        }
    }
    return std::nullopt;
}

// The start and end codes of a format 4 subtable. Both arrays are checked
// against the table's end when the map is read. The subtable's own 16-bit
// length is not a bound: in large fonts it has wrapped around.
class CSegmentMap {
public:
    static std::optional<CSegmentMap> Read(const CTableReader& table, size_t offset) {
        if (!table.Holds(offset, kSegmentHeaderSize) || *table.U16(offset) != kSegmentFormat) {
            return std::nullopt;
        }
        const uint16_t segCountX2 = *table.U16(offset + kSegCountX2Offset);
        if (segCountX2 % 2 != 0) {
            return std::nullopt;
        }
        const size_t ends = offset + kSegmentHeaderSize;
        const size_t starts = ends + segCountX2 + 2;  // after the reserved word
        if (!table.Holds(starts, segCountX2)) {
            return std::nullopt;
        }
        return CSegmentMap(table, ends, starts, segCountX2 / 2u);
    }

    // Whether `c` lies in a segment: the first segment whose end code is at
    // least `c` must start at or before it. The scan stops at the end code
    // 0xFFFF (which is not examined) or, without one, after the last segment.
    bool Covers(char16_t c) const {
        for (size_t i = 0; i < count_; ++i) {
            const uint16_t end = *table_.U16(ends_ + 2 * i);
            if (end == kLastSegmentEnd) {
                return false;
            }
            if (end >= c) {
                return *table_.U16(starts_ + 2 * i) <= c;
            }
        }
        return false;
    }

private:
    CSegmentMap(const CTableReader& table, size_t ends, size_t starts, size_t count)
        : table_(table), ends_(ends), starts_(starts), count_(count) {}

    const CTableReader& table_;
    size_t ends_;
    size_t starts_;
    size_t count_;
};

int CoveredCount(const CSegmentMap& map, std::span<const CodeRange> ranges) {
    int covered = 0;
    for (const CodeRange& range : ranges) {
        for (char32_t c = range.first; c <= range.last; ++c) {
            covered += map.Covers(static_cast<char16_t>(c)) ? 1 : 0;
        }
    }
    return covered;
}

}  // namespace

std::span<const CodeRange> FontGroupRanges(int index) {
    if (index < 0 || index >= kFontGroupCount) {
        return {};
    }
    return kGroups[static_cast<size_t>(index)];
}

int CodePointCount(std::span<const CodeRange> ranges) {
    int count = 0;
    for (const CodeRange& range : ranges) {
        count += range.last - range.first + 1;
    }
    return count;
}

unsigned CmapCoverage(std::span<const uint8_t> cmap) {
    const CTableReader table(cmap);
    const auto subtable = FindUnicodeBmpSubtable(table);
    if (!subtable) {
        return 0;
    }
    const auto map = CSegmentMap::Read(table, *subtable);
    if (!map) {
        return 0;
    }
    unsigned groups = 0;
    for (int i = 0; i < kFontGroupCount; ++i) {
        const auto ranges = FontGroupRanges(i);
        // At least 80 % of the group's code points.
        if (CoveredCount(*map, ranges) * 100 >= CodePointCount(ranges) * 80) {
            groups |= 1u << i;
        }
    }
    return groups;
}
