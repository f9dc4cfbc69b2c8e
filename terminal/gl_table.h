// The characters that the set invoked into GL shows for the bytes 0x20-0x7E,
// looked up once when the set changes instead of once per received byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "terminal/charsets.h"

class CGLTable {
public:
    static constexpr uint8_t kFirst = 0x20;
    static constexpr size_t kSize = 0x7F - kFirst;

    // Whether byte `b` is one the table covers (0x20-0x7E).
    static constexpr bool Covers(uint8_t b) { return static_cast<uint8_t>(b - kFirst) < kSize; }

    // Whether the table holds what `charsets` shows through GL (with no single
    // shift pending) under `prefs`.
    bool Matches(const CCharsetState& charsets, const CCharsetPrefs& prefs) const {
        return built_ && setId_ == charsets.G(charsets.GL()) && national_ == charsets.National() &&
               prefs_ == prefs;
    }
    void Build(const CCharsetState& charsets, const CCharsetPrefs& prefs);

    // Every byte shows a character rather than a control.
    bool AllGraphic() const { return allGraphic_; }
    // The character byte `b` (0x20-0x7E) shows.
    char16_t At(uint8_t b) const { return characters_[b - kFirst]; }
    // Whether that character is a box-drawing character (U+2500-U+257F).
    bool IsBoxDrawing(uint8_t b) const { return boxDrawing_[b - kFirst]; }

private:
    std::array<char16_t, kSize> characters_{};
    std::array<bool, kSize> boxDrawing_{};
    CCharsetPrefs prefs_;
    int setId_ = -1;
    NationalSet national_ = NationalSet::None;
    bool built_ = false;
    bool allGraphic_ = false;
};

// The tables of the two sets used last, so that text switching between two
// sets (ASCII and line drawing, typically) builds each table once.
class CGLTableCache {
public:
    const CGLTable& Get(const CCharsetState& charsets, const CCharsetPrefs& prefs);

private:
    std::array<CGLTable, 2> tables_;
    size_t latest_ = 0;
};
