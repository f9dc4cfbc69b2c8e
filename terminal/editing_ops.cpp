// Erasing, inserting and deleting, rectangular areas and graphic renditions.
// Counts larger than the room left are clipped to it; character and column
// edits with the cursor right of the right margin, and line edits with the
// cursor outside the scrolling region, are ignored; rectangles are clipped
// to the page. No cell outside the page or the line is touched.
#include <algorithm>

#include "terminal/vt420_terminal.h"

namespace {

int RoomFor(int count, int room) {
    return std::clamp(count, 0, std::max(room, 0));
}

}  // namespace

void CVT420Terminal::EraseRows(int row, int count, int first, int last, bool selective) {
    if (count <= 0 || first > last) {
        return;
    }
    if (selective) {
        screen_.SelectiveEraseCells(row, count, first, last);
    } else {
        screen_.EraseCells(row, count, first, last);
    }
}

// ED, DECSED: 0 cursor to end of screen, 1 start of screen to cursor, other whole screen.
void CVT420Terminal::EraseInDisplay(int mode, bool selective) {
    const int lastColumn = columns_ - 1;
    if (mode == 0) {
        EraseRows(cursor_.row, 1, cursor_.column, lastColumn, selective);
        EraseRows(cursor_.row + 1, lines_ - 1 - cursor_.row, 0, lastColumn, selective);
    } else if (mode == 1) {
        EraseRows(cursor_.row, 1, 0, cursor_.column, selective);
        EraseRows(0, cursor_.row, 0, lastColumn, selective);
    } else {
        EraseRows(0, lines_, 0, lastColumn, selective);
    }
}

// EL, DECSEL: 0 cursor to end of line, 1 start of line to cursor, other whole line.
void CVT420Terminal::EraseInLine(int mode, bool selective) {
    const int first = mode == 1 ? 0 : (mode == 0 ? cursor_.column : 0);
    const int last = mode == 0 ? columns_ - 1 : (mode == 1 ? cursor_.column : columns_ - 1);
    EraseRows(cursor_.row, 1, first, last, selective);
}

// ECH: count cells from the cursor, protected or not, up to the end of the line.
void CVT420Terminal::EraseCharacters(int count) {
    const int n = RoomFor(count, columns_ - cursor_.column);
    EraseRows(cursor_.row, 1, cursor_.column, cursor_.column + n - 1, false);
}

// ICH: the cells from the cursor to the right margin shift right.
void CVT420Terminal::InsertCharacters(int count) {
    if (cursor_.column > cursor_.right || count <= 0) {
        return;
    }
    const int n = RoomFor(count, cursor_.right - cursor_.column + 1);
    if (n > cursor_.right - cursor_.column) {
        EraseRows(cursor_.row, 1, cursor_.column, cursor_.right, false);
        return;
    }
    screen_.MoveSpan(cursor_.row, 1, cursor_.column, cursor_.right - n, cursor_.column + n, true);
}

// DCH: cells shift left; blanks appear at the right margin.
void CVT420Terminal::DeleteCharacters(int count) {
    if (cursor_.column > cursor_.right || count <= 0) {
        return;
    }
    const int n = RoomFor(count, cursor_.right - cursor_.column + 1);
    if (n > cursor_.right - cursor_.column) {
        EraseRows(cursor_.row, 1, cursor_.column, cursor_.right, false);
        return;
    }
    screen_.MoveSpan(cursor_.row, 1, cursor_.column + n, cursor_.right, cursor_.column, true);
}

// IL: rows from the cursor row to the bottom margin move down.
void CVT420Terminal::InsertLines(int count) {
    if (cursor_.row < cursor_.top || cursor_.row > cursor_.bottom || count <= 0) {
        return;
    }
    const int n = RoomFor(count, cursor_.bottom - cursor_.row + 1);
    MoveRegionRows(cursor_.row, cursor_.row + n, cursor_.bottom - n - cursor_.row + 1);
}

// DL: rows below the cursor move up; blank rows appear above the bottom margin.
void CVT420Terminal::DeleteLines(int count) {
    if (cursor_.row < cursor_.top || cursor_.row > cursor_.bottom || count <= 0) {
        return;
    }
    const int n = RoomFor(count, cursor_.bottom - cursor_.row + 1);
    MoveRegionRows(cursor_.row + n, cursor_.row, cursor_.bottom - n - cursor_.row + 1);
}

// DECIC: blank columns inserted at the cursor column in every row of the region.
void CVT420Terminal::InsertColumns(int count) {
    if (cursor_.column > cursor_.right || count <= 0) {
        return;
    }
    const int rows = cursor_.bottom - cursor_.top + 1;
    const int n = RoomFor(count, cursor_.right - cursor_.column + 1);
    if (n > cursor_.right - cursor_.column) {
        EraseRows(cursor_.top, rows, cursor_.column, cursor_.right, false);
        return;
    }
    screen_.MoveSpan(cursor_.top, rows, cursor_.column, cursor_.right - n, cursor_.column + n, true);
}

// DECDC: columns deleted at the cursor column in every row of the region.
void CVT420Terminal::DeleteColumns(int count) {
    if (cursor_.column > cursor_.right || count <= 0) {
        return;
    }
    const int rows = cursor_.bottom - cursor_.top + 1;
    const int n = RoomFor(count, cursor_.right - cursor_.column + 1);
    if (n > cursor_.right - cursor_.column) {
        EraseRows(cursor_.top, rows, cursor_.column, cursor_.right, false);
        return;
    }
    screen_.MoveSpan(cursor_.top, rows, cursor_.column + n, cursor_.right, cursor_.column, true);
}

// Four parameters from `first` as top, left, bottom, right in page
// coordinates; omitted corners default to the margins.
CVT420Terminal::Rect CVT420Terminal::RectParams(int first) const {
    Rect r{params_.Param(first, cursor_.top + 1) - 1, params_.Param(first + 1, cursor_.left + 1) - 1,
           params_.Param(first + 2, cursor_.bottom + 1) - 1, params_.Param(first + 3, cursor_.right + 1) - 1};
    r.top = std::max(r.top, 0);
    r.left = std::max(r.left, 0);
    return r;
}

// Limits the rectangle to the page; false when no row is left. A left
// column beyond the right one is left for the caller (stream extent allows it).
bool CVT420Terminal::ClipRect(Rect& r) const {
    r.bottom = std::min(r.bottom, lines_ - 1);
    r.right = std::min(r.right, columns_ - 1);
    return r.top <= r.bottom;
}

// DECFRA - fill rectangular area with a character code, not translated.
void CVT420Terminal::CSI_DECFRA() {
    const int code = params_.Param(0, 32);
    Rect r = RectParams(1);
    if (code < 0 || code > 0xFFFF || !ClipRect(r) || r.left > r.right) {
        return;
    }
    screen_.FillRect(r.top, r.left, r.bottom, r.right, static_cast<char16_t>(code), cursor_.attribute);
}

// DECERA - erase rectangular area.
void CVT420Terminal::CSI_DECERA() {
    Rect r = RectParams(0);
    if (ClipRect(r)) {
        EraseRows(r.top, r.bottom - r.top + 1, r.left, r.right, false);
    }
}

// DECSERA - selective erase rectangular area.
void CVT420Terminal::CSI_DECSERA() {
    Rect r = RectParams(0);
    if (ClipRect(r)) {
        EraseRows(r.top, r.bottom - r.top + 1, r.left, r.right, true);
    }
}

// DECCRA - copy rectangular area, possibly between pages. The copy is cut to
// what fits on the destination page.
void CVT420Terminal::CSI_DECCRA() {
    Rect r = RectParams(0);
    const int page = screen_.CurrentPage() + 1;
    const int sourcePage = params_.Param(4, page) - 1;
    const int destTop = std::max(params_.Param(5, cursor_.top + 1) - 1, 0);
    const int destLeft = std::max(params_.Param(6, cursor_.left + 1) - 1, 0);
    const int destPage = params_.Param(7, page) - 1;
    if (!ClipRect(r) || r.left > r.right || destTop >= lines_ || destLeft >= columns_ || sourcePage < 0 ||
        sourcePage >= screen_.PageCount() || destPage < 0 || destPage >= screen_.PageCount()) {
        return;
    }
    r.bottom = std::min(r.bottom, r.top + (lines_ - 1 - destTop));
    r.right = std::min(r.right, r.left + (columns_ - 1 - destLeft));
    screen_.CopyRect(sourcePage, r.top, r.left, r.bottom, r.right, destPage, destTop, destLeft);
}

// DECCARA - change attributes in rectangular area: the listed renditions on
// top of the default attribute replace the area's attributes.
void CVT420Terminal::CSI_DECCARA() {
    Rect r = RectParams(0);
    uint16_t attribute = ATTR_DEFAULT;
    for (int i = 4; i < params_.ParamCount(); ++i) {
        attribute = ApplyRendition(attribute, params_.Param(i, 0));
    }
    if (ClipRect(r)) {
        ApplyAreaAttributes(r, attribute, false);
    }
}

// DECRARA - reverse attributes in rectangular area: the renditions' flag bits
// are toggled; colours are not exchanged.
void CVT420Terminal::CSI_DECRARA() {
    Rect r = RectParams(0);
    uint16_t mask = 0;
    for (int i = 4; i < params_.ParamCount(); ++i) {
        mask = ApplyRendition(mask, params_.Param(i, 0));
    }
    mask &= 0x00FF;
    if (ClipRect(r)) {
        ApplyAreaAttributes(r, mask, true);
    }
}

// The area of DECCARA and DECRARA: the rectangle, or with stream extent the
// characters from (top, left) to (bottom, right) within the margins.
void CVT420Terminal::ApplyAreaAttributes(const Rect& r, uint16_t value, bool exclusiveOr) {
    auto apply = [&](int row, int first, int last) {
        if (first > last) {
            return;
        }
        if (exclusiveOr) {
            screen_.XorAttributes(row, first, row, last, value);
        } else {
            screen_.SetAttributes(row, first, row, last, value);
        }
    };
    if (cursor_.rectangleExtent || r.top == r.bottom) {
        for (int row = r.top; row <= r.bottom; ++row) {
            apply(row, r.left, r.right);
        }
        return;
    }
    apply(r.top, r.left, cursor_.right);
    for (int row = r.top + 1; row < r.bottom; ++row) {
        apply(row, cursor_.left, cursor_.right);
    }
    apply(r.bottom, cursor_.left, r.right);
}

namespace {

constexpr uint16_t kForegroundShift = 8;
constexpr uint16_t kBackgroundShift = 12;
constexpr int kSgrForeground[] = {0, 9, 10, 12, 11, 13, 14, 7};  // SGR 30-37
constexpr int kSgrBackground[] = {0, 1, 2, 4, 3, 5, 6, 7};       // SGR 40-47

int Foreground(uint16_t a) {
    return (a >> kForegroundShift) & 0x0F;
}
int Background(uint16_t a) {
    return (a >> kBackgroundShift) & 0x0F;
}

uint16_t WithForeground(uint16_t a, int k) {
    return static_cast<uint16_t>((a & ~ATTR_FOREGROUND_MASK) | (k << kForegroundShift));
}
uint16_t WithBackground(uint16_t a, int k) {
    return static_cast<uint16_t>((a & ~ATTR_BACKGROUND_MASK) | (k << kBackgroundShift));
}
uint16_t SwapColours(uint16_t a) {
    return WithBackground(WithForeground(a, Background(a)), Foreground(a));
}

// White (15) stands for light grey (7) on bold text.
int BoldAdjusted(uint16_t a, int k) {
    return (k == 7 && (a & ATTR_BOLD)) ? 15 : k;
}

uint16_t SetForegroundColour(uint16_t a, int k) {
    return (a & ATTR_REVERSE) ? WithBackground(a, k) : WithForeground(a, BoldAdjusted(a, k));
}
uint16_t SetBackgroundColour(uint16_t a, int k) {
    return (a & ATTR_REVERSE) ? WithForeground(a, BoldAdjusted(a, k)) : WithBackground(a, k);
}

}  // namespace

uint16_t CVT420Terminal::ApplyRendition(uint16_t a, int ps) {
    if (ps >= 30 && ps <= 37) {
        return SetForegroundColour(a, kSgrForeground[ps - 30]);
    }
    if (ps >= 40 && ps <= 47) {
        return SetBackgroundColour(a, kSgrBackground[ps - 40]);
    }
    switch (ps) {
        case 0:
            return ATTR_DEFAULT;
        case 1:
            if (a & ATTR_BOLD) {
                return a;
            }
            a |= ATTR_BOLD;
            return (Foreground(a) >= 1 && Foreground(a) <= 7) ? WithForeground(a, Foreground(a) + 8) : a;
        case 4:
            return a | ATTR_UNDERLINE;
        case 5:
            return a | ATTR_BLINK;
        case 7:
            return (a & ATTR_REVERSE) ? a : static_cast<uint16_t>(SwapColours(a) | ATTR_REVERSE);
        case 22:
            a &= static_cast<uint16_t>(~ATTR_BOLD);
            return Foreground(a) > 8 ? WithForeground(a, Foreground(a) - 8) : a;
        case 24:
            return a & static_cast<uint16_t>(~ATTR_UNDERLINE);
        case 25:
            return a & static_cast<uint16_t>(~ATTR_BLINK);
        case 27:
            return (a & ATTR_REVERSE) ? static_cast<uint16_t>(SwapColours(a) & ~ATTR_REVERSE) : a;
        case 39:
            return SetForegroundColour(a, 7);
        case 49:
            return SetBackgroundColour(a, 0);
        default:
            return a;
    }
}
