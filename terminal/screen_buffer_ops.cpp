// Cell operations of CScreenBuffer. Rows are rows of the current page.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "terminal/cell_fill.h"
#include "terminal/screen_buffer.h"

namespace {

// A blank line of the widest row: blanking copies from it, which the C
// library does in wide blocks.
template <typename Cell, Cell kValue>
constexpr std::array<Cell, CScreenBuffer::kMaxRowWidth> MakeBlankRow() {
    std::array<Cell, CScreenBuffer::kMaxRowWidth> row{};
    row.fill(kValue);
    return row;
}

// Allocate refuses rows wider than kMaxRowWidth, so these rows are long enough for any range
// inside a line.
constexpr std::array<uint16_t, CScreenBuffer::kMaxRowWidth> kBlankAttributes =
    MakeBlankRow<uint16_t, ATTR_DEFAULT>();
constexpr std::array<char16_t, CScreenBuffer::kMaxRowWidth> kBlankCharacters =
    MakeBlankRow<char16_t, BLANK_CHAR>();

}  // namespace

// No bounds are checked here; the range must already lie inside the line.
void CScreenBuffer::BlankLine(int line, int first, int last) {
    if (first > last) {
        return;
    }
    const size_t count = static_cast<size_t>(last - first + 1);
    std::memcpy(Attrs(line) + first, kBlankAttributes.data(), count * sizeof(uint16_t));
    std::memcpy(Chars(line) + first, kBlankCharacters.data(), count * sizeof(char16_t));
}

void CScreenBuffer::CopyLinePart(int fromLine, int toLine, int first, int count) {
    std::memmove(Attrs(toLine) + first, Attrs(fromLine) + first, count * sizeof(uint16_t));
    std::memmove(Chars(toLine) + first, Chars(fromLine) + first, count * sizeof(char16_t));
}

// memmove, not memcpy, because MoveSpan passes one line as both source and destination with
// overlapping spans.
void CScreenBuffer::CopyRow(int sourceLine, int sourceLeft, int destLine, int destLeft, int count) {
    std::memmove(Attrs(destLine) + destLeft, Attrs(sourceLine) + sourceLeft, count * sizeof(uint16_t));
    std::memmove(Chars(destLine) + destLeft, Chars(sourceLine) + sourceLeft, count * sizeof(char16_t));
}

void CScreenBuffer::ClipRows(int& row, int& rowCount) const {
    // Taken in 64 bits so row + rowCount cannot overflow. With 24 rows, row -2 and count 5 give
    // rows 0 to 2 (count 3); a start past the page gives count 0.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(row) + rowCount, linesPerPage_);
    row = std::max(row, 0);
    rowCount = static_cast<int>(std::max<int64_t>(end - row, 0));
}

void CScreenBuffer::PutCell(int row, int column, char16_t character, uint16_t attribute) {
    if (!IsAllocated() || !IsPageRow(row) || column < 0 || column >= rowWidth_) {
        return;
    }
    const int line = PageLineIndex(row);
    Mark(line);
    Chars(line)[column] = character;
    Attrs(line)[column] = attribute;
}

void CScreenBuffer::PutRun(int row, int column, const uint8_t* text, int count, uint16_t attribute) {
    if (!IsAllocated() || !IsPageRow(row) || column < 0 || column >= rowWidth_ || count <= 0) {
        return;
    }
    // A run longer than the rest of the line is cut at its end, not wrapped; wrapping belongs to
    // the caller.
    count = std::min(count, rowWidth_ - column);
    const int line = PageLineIndex(row);
    Mark(line);
    WidenBytes(Chars(line) + column, text, static_cast<size_t>(count));
    FillCells(Attrs(line) + column, static_cast<size_t>(count), attribute);
}

void CScreenBuffer::PutCells(int row, int column, const char16_t* characters, const uint16_t* attributes,
                             int count) {
    if (!IsAllocated() || !IsPageRow(row) || column < 0 || column >= rowWidth_ || count <= 0) {
        return;
    }
    count = std::min(count, rowWidth_ - column);
    const int line = PageLineIndex(row);
    Mark(line);
    // memcpy, so the source arrays must not lie inside this buffer.
    std::memcpy(Chars(line) + column, characters, static_cast<size_t>(count) * sizeof(char16_t));
    std::memcpy(Attrs(line) + column, attributes, static_cast<size_t>(count) * sizeof(uint16_t));
}

void CScreenBuffer::MoveSpan(int row, int rowCount, int sourceFirst, int sourceLast, int destFirst,
                             bool blank) {
    if (!IsAllocated() || !IsColumnRange(sourceFirst, sourceLast)) {
        return;
    }
    const int length = sourceLast - sourceFirst + 1;
    // The whole destination span must fit in the line or nothing moves, while the rows are merely
    // clipped.
    if (destFirst < 0 || destFirst + length > rowWidth_) {
        return;
    }
    ClipRows(row, rowCount);
    for (int r = row; r < row + rowCount; ++r) {
        const int line = PageLineIndex(r);
        Mark(line);
        CopyRow(line, sourceFirst, line, destFirst, length);
        if (!blank || sourceFirst == destFirst) {
            continue;
        }
        // Moving left blanks the tail of the source range: 10 to 19 moved to 7 blanks 17 to 19.
        // Moving right blanks its head: 10 to 19 moved to 13 blanks 10 to 12.
        if (sourceFirst > destFirst) {
            BlankLine(line, sourceLast - (sourceFirst - destFirst) + 1, sourceLast);
        } else {
            BlankLine(line, sourceFirst, destFirst - 1);
        }
    }
}

void CScreenBuffer::MoveRows(int sourceRow, int destRow, int rowCount, int firstColumn, int lastColumn,
                             bool blank) {
    if (!IsAllocated() || !IsColumnRange(firstColumn, lastColumn) || rowCount < 0 || sourceRow < 0 ||
        destRow < 0 || sourceRow + rowCount > linesPerPage_ || destRow + rowCount > linesPerPage_) {
        return;
    }
    const int count = lastColumn - firstColumn + 1;
    // Whole rows that are blanked anyway are moved by rotating lineMap_ instead of copying cells.
    if (count == rowWidth_ && blank) {
        RotateRows(sourceRow, destRow, rowCount);
        return;
    }
    // Moving up copies the top row first and moving down the bottom row first, so overlapping rows
    // are read before they are overwritten.
    if (sourceRow >= destRow) {
        for (int i = 0; i < rowCount; ++i) {
            CopyLinePart(PageLineIndex(sourceRow + i), PageLineIndex(destRow + i), firstColumn, count);
            Mark(PageLineIndex(destRow + i));
        }
    } else {
        for (int i = rowCount - 1; i >= 0; --i) {
            CopyLinePart(PageLineIndex(sourceRow + i), PageLineIndex(destRow + i), firstColumn, count);
            Mark(PageLineIndex(destRow + i));
        }
    }
    if (!blank) {
        return;
    }
    // Source 5, destination 2 and 10 rows copy rows 5 to 14 into 2 to 11 and blank 12 to 14;
    // moving down blanks from the source row up to the row before the destination.
    const int vacatedFirst = sourceRow >= destRow ? destRow + rowCount : sourceRow;
    const int vacatedCount = sourceRow >= destRow ? sourceRow - destRow : destRow - sourceRow;
    for (int r = vacatedFirst; r < vacatedFirst + vacatedCount && r < linesPerPage_; ++r) {
        BlankLine(PageLineIndex(r), firstColumn, lastColumn);
        Mark(PageLineIndex(r));
    }
}

// Whole rows with blanking: the rows between source and destination rotate in
// the line map, and the rows that come round (the vacated ones) are blanked.
void CScreenBuffer::RotateRows(int sourceRow, int destRow, int rowCount) {
    // Page memory line indices bounding every row the move touches; high is one past the end.
    const int low = PageLineIndex(std::min(sourceRow, destRow));
    const int high = PageLineIndex(std::max(sourceRow, destRow) + rowCount);
    const int shift = std::abs(sourceRow - destRow);
    auto first = lineMap_.begin() + low;
    auto last = lineMap_.begin() + high;
    // Moving up with source 3, destination 0 and 5 rows, rows 0 to 7 rotate left by 3: the storage
    // of rows 3 to 7 now backs rows 0 to 4, and old rows 0 to 2 come round to 5 to 7, which are
    // then blanked. Moving down rotates right by shift and blanks from sourceRow.
    std::rotate(first, sourceRow > destRow ? first + shift : last - shift, last);
    const int vacated = sourceRow > destRow ? destRow + rowCount : sourceRow;
    for (int r = vacated; r < vacated + shift; ++r) {
        BlankLine(PageLineIndex(r), 0, rowWidth_ - 1);
    }
    // Flags are not rotated with lineMap_, so every row of the span is marked for redraw.
    for (int r = std::min(sourceRow, destRow); r < std::max(sourceRow, destRow) + rowCount; ++r) {
        Mark(PageLineIndex(r));
    }
}

bool CScreenBuffer::ClipColumns(int& first, int& last) const {
    first = std::max(first, 0);
    last = std::min(last, rowWidth_ - 1);
    return IsAllocated() && first <= last;
}

bool CScreenBuffer::ClipRect(int& firstRow, int& firstColumn, int& lastRow, int& lastColumn) const {
    // Rows are only clamped; an empty row range simply leaves the callers' loops without a pass.
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, linesPerPage_ - 1);
    return ClipColumns(firstColumn, lastColumn);
}

void CScreenBuffer::EraseCells(int row, int rowCount, int firstColumn, int lastColumn) {
    if (!ClipColumns(firstColumn, lastColumn)) {
        return;
    }
    ClipRows(row, rowCount);
    for (int r = row; r < row + rowCount; ++r) {
        // Erased cells get ATTR_DEFAULT, not the attribute of whatever wrote them.
        Mark(PageLineIndex(r));
        BlankLine(PageLineIndex(r), firstColumn, lastColumn);
    }
}

void CScreenBuffer::SelectiveEraseCells(int row, int rowCount, int firstColumn, int lastColumn) {
    if (!ClipColumns(firstColumn, lastColumn)) {
        return;
    }
    ClipRows(row, rowCount);
    for (int r = row; r < row + rowCount; ++r) {
        const int line = PageLineIndex(r);
        Mark(line);
        for (int c = firstColumn; c <= lastColumn; ++c) {
            // Protected cells keep both character and attribute; every other cell in range becomes
            // a default blank.
            if (!(Attrs(line)[c] & ATTR_PROTECTED)) {
                Attrs(line)[c] = ATTR_DEFAULT;
                Chars(line)[c] = BLANK_CHAR;
            }
        }
    }
}

void CScreenBuffer::SelectPage(int page) {
    if (page < 0 || page >= pageCount_) {
        return;
    }
    currentPage_ = page;
    if (!IsAllocated()) {
        return;
    }
    // Every row of the newly selected page is marked, so the whole page is redrawn.
    for (int row = 0; row < linesPerPage_; ++row) {
        Mark(PageLineIndex(row));
    }
}

void CScreenBuffer::XorAttributes(int firstRow, int firstColumn, int lastRow, int lastColumn, uint16_t mask) {
    if (!ClipRect(firstRow, firstColumn, lastRow, lastColumn)) {
        return;
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const int line = PageLineIndex(r);
        Mark(line);
        for (int c = firstColumn; c <= lastColumn; ++c) {
            // XOR toggles the mask bits, so applying the same mask twice restores the cells.
            Attrs(line)[c] ^= mask;
        }
    }
}

void CScreenBuffer::SetAttributes(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                  uint16_t attribute) {
    if (!ClipRect(firstRow, firstColumn, lastRow, lastColumn)) {
        return;
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const int line = PageLineIndex(r);
        Mark(line);
        FillCells(Attrs(line) + firstColumn, static_cast<size_t>(lastColumn - firstColumn + 1), attribute);
    }
}

// Nothing is clipped: the whole rectangle must fit the pages and the line at both source and
// destination, or nothing is copied.
void CScreenBuffer::CopyRect(int sourcePage, int sourceTop, int sourceLeft, int sourceBottom, int sourceRight,
                             int destPage, int destTop, int destLeft) {
    const int rows = sourceBottom - sourceTop + 1;
    const int columns = sourceRight - sourceLeft + 1;
    const bool valid = IsAllocated() && sourcePage >= 0 && sourcePage < pageCount_ && destPage >= 0 &&
                       destPage < pageCount_ && sourceTop >= 0 && rows > 0 && sourceBottom < linesPerPage_ &&
                       IsColumnRange(sourceLeft, sourceRight) && destTop >= 0 &&
                       destTop + rows <= linesPerPage_ && destLeft >= 0 && destLeft + columns <= rowWidth_;
    if (!valid) {
        return;
    }
    // Pages are addressed from their base line, so copies work between any pages, not only the
    // current one.
    const int sourceBase = sourcePage * linesPerPage_;
    const int destBase = destPage * linesPerPage_;
    // Bottom-up when the destination lies below the source on the same page,
    // so that overlapping rows are read before they are overwritten.
    const bool bottomUp = sourcePage == destPage && sourceTop < destTop;
    for (int i = 0; i < rows; ++i) {
        const int r = bottomUp ? rows - 1 - i : i;
        // Overlapping columns within a row are handled by the memmove in CopyRow.
        CopyRow(sourceBase + sourceTop + r, sourceLeft, destBase + destTop + r, destLeft, columns);
    }
    for (int r = 0; r < rows; ++r) {
        Mark(destBase + destTop + r);
    }
}

void CScreenBuffer::FillRect(int top, int left, int bottom, int right, char16_t character,
                             uint16_t attribute) {
    // Unlike CopyRect, the rectangle is clipped, so a fill partly outside still writes the part
    // inside.
    if (!ClipRect(top, left, bottom, right)) {
        return;
    }
    for (int r = top; r <= bottom; ++r) {
        const int line = PageLineIndex(r);
        Mark(line);
        FillCells(Chars(line) + left, static_cast<size_t>(right - left + 1), character);
        FillCells(Attrs(line) + left, static_cast<size_t>(right - left + 1), attribute);
    }
}

bool CScreenBuffer::SetPageLayout(int pages, int lines) {
    // Before allocation the layout is checked against the full page memory, so it can be set first
    // and is kept by Allocate if it fits.
    const int capacity = IsAllocated() ? pageAreaLines_ : kPageMemoryLines;
    // The product is taken in 64 bits so large counts cannot overflow past the check.
    if (pages < 1 || lines < 1 || static_cast<int64_t>(pages) * lines > capacity) {
        return false;
    }
    pageCount_ = pages;
    linesPerPage_ = lines;
    currentPage_ = std::min(currentPage_, pageCount_ - 1);
    return true;
}
