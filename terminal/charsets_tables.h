// The fixed translation tables behind CCharsetState (internal to the
// character-set code; the engine uses terminal/charsets.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "terminal/charsets.h"

// How a set turns a position into a character.
enum class CharsetKind : uint8_t {
    Ascii,   // the position itself, with national replacement
    Latin1,  // position + 0x80
    Table,   // table entry for positions from `first` to 0x7F
};

struct CCharsetTable {
    std::string_view name;
    CharsetKind kind = CharsetKind::Table;
    bool reversible = false;            // typed characters may be encoded through it
    bool is94 = false;                  // 94-character set: positions 0x20 and 0x7F are fixed
    uint8_t first = 0x20;               // first position the table covers (0x20, or 0 for 128-position sets)
    std::span<const char16_t> entries;  // positions first..0x7F

    char16_t Entry(uint8_t position) const { return entries[position - first]; }
};

// The description of set `id`; an invalid id gives the ASCII description.
const CCharsetTable& CharsetTable(int id);

// The character national set `set` shows at ASCII position `position`
// (the position itself when the set leaves it alone).
char16_t NationalReplacement(NationalSet set, uint8_t position);
// The ASCII position at which `set` shows `c`, if it is one of the twelve
// replaced positions.
std::optional<uint8_t> NationalPositionOf(NationalSet set, char16_t c);

// The twelve ASCII positions a national set may replace.
constexpr std::array<uint8_t, 12> kNationalPositions = {0x23, 0x40, 0x5B, 0x5C, 0x5D, 0x5E,
                                                        0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

// Tables, defined in charset_tables_*.cpp. A 96-position table holds
// positions 0x20-0x7F (0xA0-0xFF in GR), a 128-position table 0x00-0x7F
// (0x80-0xFF in GR).
using C96Table = std::array<char16_t, 96>;
using C128Table = std::array<char16_t, 128>;
extern const C96Table kDecSupplemental;
extern const C96Table kDecGraphics;
extern const C96Table kDecTechnical;
extern const C96Table kIsoLatin2;
extern const C96Table kIsoLatin3;
extern const C96Table kIsoLatin4;
extern const C96Table kIsoCyrillic;
extern const C96Table kIsoGreek;
extern const C96Table kIsoHebrew;
extern const C96Table kIsoLatin5;
extern const C96Table kIsoArabic;
extern const C128Table kCp437;
extern const C128Table kCp866;
extern const C128Table kKoi8r;
