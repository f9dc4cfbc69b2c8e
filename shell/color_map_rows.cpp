/*
 * Translates between the Color Map page's checked attribute boxes and the 16-entry attribute
 * colour map held in CSessionSettings. A mask of checked bits selects the row combinations, and
 * CombinationOfRow and RowText turn a list position into a combination and its label. InitialMask
 * derives the mask from which attributes the stored mapping depends on. BuildMapping copies each
 * row's mapping onto every combination that agrees with it on the checked bits, and SetRowMapping
 * edits one row through SetAttributeMappingWhere.
 */
#include "shell/color_map_rows.h"

#include "settings/session_settings.h"

namespace {

// Four attribute bits give 16 combinations; kAllBits masks off any higher bits of a mask.
constexpr int kCombinations = 16;
constexpr int kAllBits = 15;

// The attribute bits in the order the page hands row-position bits out, with
// the bit number IsMappingIndependentOf takes and the row text name.
struct AttributeInfo {
    int bit;
    int number;
    const char* name;
};
// This order fixes how position bits are handed out, and each number indexes the four-slot array
// in SetRowMapping, so it must stay within 0 to 3.
constexpr AttributeInfo kAttributes[] = {
    {kAttrBold, 0, "Bold"},
    {kAttrUnderline, 1, "Underline"},
    {kAttrBlink, 2, "Blinking"},
    {kAttrReverse, 3, "Reverse"},
};

// Two combinations draw alike: both unmapped, or both mapped to the same colours.
bool SameMapping(const CSessionSettings& settings, int a, int b) {
    const bool mappedA = settings.IsAttributeMapped(a) != 0;
    const bool mappedB = settings.IsAttributeMapped(b) != 0;
    if (mappedA != mappedB) {
        return false;
    }
    if (!mappedA) {
        return true;
    }
    const AttributeColors colorsA = settings.GetAttributeColors(static_cast<uint16_t>(a));
    const AttributeColors colorsB = settings.GetAttributeColors(static_cast<uint16_t>(b));
    return colorsA.foreground == colorsB.foreground && colorsA.background == colorsB.background;
}

// With a=5 (bold and blink), b=1 and mask=1, 5^1 is 4, and 4&1 is 0, so they agree.
bool Agrees(int a, int b, int mask) {
    return ((a ^ b) & mask) == 0;
}

}  // namespace

std::vector<int> RowCombinations(int mask) {
    std::vector<int> rows;
    for (int c = 0; c < kCombinations; ++c) {
        // Mask 5 (bold and blink) gives rows 0, 1, 4 and 5.
        if ((c & ~mask & kAllBits) == 0) {
            rows.push_back(c);
        }
    }
    return rows;
}

// With mask 10 (underline and reverse) and position 2, underline takes bit 0 of 2, which is 0;
// position becomes 1; reverse takes that 1, giving 8, "Reverse".
int CombinationOfRow(int mask, int position) {
    int combination = 0;
    for (const AttributeInfo& attribute : kAttributes) {
        if ((mask & attribute.bit) != 0) {
            if ((position & 1) != 0) {
                combination |= attribute.bit;
            }
            position >>= 1;
        }
    }
    return combination;
}

std::string RowText(int combination) {
    if (combination == 0) {
        return "Normal";
    }
    std::string text;
    for (const AttributeInfo& attribute : kAttributes) {
        if ((combination & attribute.bit) != 0) {
            text += text.empty() ? "" : "  ";
            text += attribute.name;
        }
    }
    return text;
}

int InitialMask(const CSessionSettings& settings) {
    int mask = 0;
    for (const AttributeInfo& attribute : kAttributes) {
        if (!settings.IsMappingIndependentOf(attribute.number)) {
            mask |= attribute.bit;
        }
    }
    return mask != 0 ? mask : kAttrBold;
}

std::vector<int> BuildMapping(CSessionSettings& settings, int mask) {
    // No checked bit means no row, so the whole Mapped setting is reset instead.
    if ((mask & kAllBits) == 0) {
        settings.ResetSetting(setting::Mapped);
        return {};
    }
    const std::vector<int> rows = RowCombinations(mask);
    // Each non-row combination agrees with exactly one row, and a row never agrees with another
    // row, so the copies never overwrite a row and the order of rows does not matter.
    for (const int row : rows) {
        for (int c = 0; c < kCombinations; ++c) {
            // This skips the row itself, combinations that differ on a checked bit, and ones
            // already drawing alike, so matching entries are not rewritten.
            if (c == row || !Agrees(c, row, mask) || SameMapping(settings, c, row)) {
                continue;
            }
            if (settings.IsAttributeMapped(row) != 0) {
                const AttributeColors colors = settings.GetAttributeColors(static_cast<uint16_t>(row));
                settings.SetAttributeMapping(c, colors.foreground, colors.background);
            } else {
                settings.SetAttributeMapping(c, -1, -1);
            }
        }
    }
    return rows;
}

void SetRowMapping(CSessionSettings& settings, int mask, int combination, int foreground, int background) {
    // Unchecked attributes get -1, and checked ones get the row combination's bit (0 or 1).
    int wanted[4];
    for (const AttributeInfo& attribute : kAttributes) {
        wanted[attribute.number] =
            (mask & attribute.bit) != 0 ? ((combination & attribute.bit) != 0 ? 1 : 0) : -1;
    }
    settings.SetAttributeMappingWhere(wanted[0], wanted[1], wanted[2], wanted[3], foreground, background);
}
