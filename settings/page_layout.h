// The VT420 page formats: 80 or 132 columns, and the page arrangements that
// divide the 144 lines of page memory into pages. The engine, the settings
// checks and the tools all read them from here.
#pragma once

#include <array>

inline constexpr int kNarrowColumns = 80;
// The wide format, and so the width of every row of page memory and history.
inline constexpr int kWideColumns = 132;
inline constexpr int kPageMemoryLines = 144;

struct PageArrangement {
    int lines;
    int pages;
};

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

// The lines per page of the arrangement with `pages` pages, or 0 when no
// arrangement has that many pages.
constexpr int LinesForPages(int pages) {
    for (const PageArrangement& a : kPageArrangements) {
        if (a.pages == pages) {
            return a.lines;
        }
    }
    return 0;
}

constexpr bool ArrangementsFitPageMemory() {
    for (const PageArrangement& a : kPageArrangements) {
        if (a.lines * a.pages > kPageMemoryLines) {
            return false;
        }
    }
    return true;
}
static_assert(ArrangementsFitPageMemory());

constexpr bool IsValidColumnCount(int columns) {
    return columns == kNarrowColumns || columns == kWideColumns;
}
