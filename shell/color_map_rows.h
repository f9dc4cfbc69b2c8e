// The colour map as the Color Map page presents it: the attribute boxes that
// are checked (a mask of the attribute bits), the rows of the combinations of
// those bits, and the copying that makes the mapping independent of every
// unchecked attribute.
#pragma once

#include <string>
#include <vector>

class CSessionSettings;

// Attribute bits of a combination 0 to 15.
enum AttributeBit : int { kAttrBold = 1, kAttrUnderline = 2, kAttrBlink = 4, kAttrReverse = 8 };

// The combinations whose bits all lie in `mask`, in increasing order: the
// rows of the list.
std::vector<int> RowCombinations(int mask);
// The combination of row `position`: the bits of the position handed out,
// lowest first, to the checked attributes in the order bold, underline,
// blink, reverse.
int CombinationOfRow(int mask, int position);
// "Normal" for 0, otherwise the names of the set bits ("Bold", "Underline",
// "Blinking", "Reverse") joined by two blanks.
std::string RowText(int combination);

// The attributes the stored mapping depends on; bold alone when it depends on
// none (every combination alike), so that opening the page keeps the mapping.
int InitialMask(const CSessionSettings& settings);

// Rebuilds the mapping for the checked attributes: with none checked nothing
// stays mapped; otherwise every combination takes the mapping of the row
// combination that agrees with it on the checked bits. Combinations already
// mapped alike are left untouched. Returns the rows' combinations.
std::vector<int> BuildMapping(CSessionSettings& settings, int mask);

// Maps (foreground, background) or, with a negative colour, unmaps every
// combination that agrees with `combination` on the checked bits.
void SetRowMapping(CSessionSettings& settings, int mask, int combination, int foreground, int background);
