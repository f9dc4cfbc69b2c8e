/*
 * Fills a table with what GL shows for bytes 0x20-0x7E, marking box-drawing characters and whether
 * none is a control, and records the state it matches; the cache keeps two tables and rebuilds one
 * only when neither matches.
 */
#include "terminal/gl_table.h"

void CGLTable::Build(const CCharsetState& charsets, const CCharsetPrefs& prefs) {
    allGraphic_ = true;
    for (size_t i = 0; i < kSize; ++i) {
        const auto byte = static_cast<uint8_t>(kFirst + i);
        const char16_t c = charsets.Lookup(byte, prefs);
        characters_[i] = c;
        boxDrawing_[i] = c >= 0x2500 && c <= 0x257F;
        allGraphic_ = allGraphic_ && !IsControlChar(c);
    }
    prefs_ = prefs;
    setId_ = charsets.G(charsets.GL());
    national_ = charsets.National();
    built_ = true;
}

const CGLTable& CGLTableCache::Get(const CCharsetState& charsets, const CCharsetPrefs& prefs) {
    if (!tables_[latest_].Matches(charsets, prefs)) {
        // On a miss the other table is tried, and if it misses too, that slot is rebuilt, so the
        // table used just before stays cached.
        latest_ ^= 1;
        if (!tables_[latest_].Matches(charsets, prefs)) {
            tables_[latest_].Build(charsets, prefs);
        }
    }
    return tables_[latest_];
}
