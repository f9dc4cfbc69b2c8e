// The VT420 page arrangements: lines per page and the number of pages that
// fit the 144-line page memory.
#pragma once

#include <array>

struct PageArrangement {
    int lines;
    int pages;
};

inline constexpr int kPageMemoryLines = 144;
inline constexpr int kRowWidth = 132;
inline constexpr std::array<PageArrangement, 6> kPageArrangements = {
    {{24, 6}, {25, 5}, {36, 4}, {48, 3}, {72, 2}, {144, 1}}};

// The number of pages of the arrangement with `lines` lines, or 0 when no
// arrangement has that many lines.
constexpr int PagesForLines(int lines) {
    for (const PageArrangement& a : kPageArrangements) {
        if (a.lines == lines) {
            return a.pages;
        }
    }
    return 0;
}

constexpr bool IsValidColumnCount(int columns) {
    return columns == 80 || columns == 132;
}
