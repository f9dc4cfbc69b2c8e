// Screen memory of one session: a fixed page memory large enough for every
// VT420 page arrangement, followed by a ring of history lines.
//
// Each cell is two 16-bit values kept in parallel arrays (character and
// attribute word), so a history line costs 4 bytes per cell and no line is a
// heap object of its own. The buffer knows nothing about escape sequences,
// cursors or margins; rows given to it are rows of the current page.
//
// Ranges that fall outside the current page or outside a line are refused or
// clipped here as a last line of defence; the engine clips them first.
//
// The lines of the page memory are reached through a small map from line
// index to storage line, so that whole rows scroll by rotating the map
// instead of copying cells; history lines are stored at their own index.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "settings/page_layout.h"

// Attribute word bits.
inline constexpr uint16_t ATTR_BOLD = 0x0001;
inline constexpr uint16_t ATTR_UNDERLINE = 0x0002;
inline constexpr uint16_t ATTR_BLINK = 0x0004;
inline constexpr uint16_t ATTR_REVERSE = 0x0008;
inline constexpr uint16_t ATTR_PROTECTED = 0x0010;
inline constexpr uint16_t ATTR_LINEDRAW = 0x0020;
inline constexpr uint16_t ATTR_FOREGROUND_MASK = 0x0F00;
inline constexpr uint16_t ATTR_BACKGROUND_MASK = 0xF000;
inline constexpr uint16_t ATTR_DEFAULT = 0x0700;

inline constexpr char16_t BLANK_CHAR = u' ';

// Line flag: the line was written since the changed rows were last taken.
inline constexpr uint16_t LINE_CHANGED = 0x8000;

// Read access to one line of the buffer.
struct ScreenLine {
    uint16_t flags = 0;
    const uint16_t* attributes = nullptr;
    const char16_t* characters = nullptr;
};

class CScreenBuffer {
public:
    // The widest line Allocate accepts: a row of the wide page format.
    static constexpr int kMaxRowWidth = kWideColumns;

    CScreenBuffer() = default;
    CScreenBuffer(const CScreenBuffer&) = delete;
    CScreenBuffer& operator=(const CScreenBuffer&) = delete;

    // Frees any arrays held and allocates new ones, all cells blank.
    // Returns false (and holds no arrays) when memory is short or a size is invalid.
    bool Allocate(int pageLines, int historyLines, int rowWidth);
    // Changes the history capacity, keeping the page memory and the newest lines.
    void ResizeHistory(int newCapacity);
    void ClearHistory();
    // Blanks every line of the page memory (all pages) and marks them changed.
    void ClearPages();

    // Display index: 0..HistoryCount()-1 history (oldest first), then the rows
    // of the current page. An index outside that range gives an empty line.
    ScreenLine GetDisplayLine(int index) const;
    ScreenLine GetPageLine(int row) const;
    // Row `row` of page `page` (0-based), whichever page is current; an empty
    // line when the page or the row is not in use.
    ScreenLine GetLine(int page, int row) const;

    void PushToHistory(int row);
    // First and last changed row of the current page (-1, -1 when none); clears the marks.
    void TakeChangedRows(int& first, int& last);
    bool TakeHistoryChanged();

    void PutCell(int row, int column, char16_t character, uint16_t attribute);
    // Writes `count` characters from `text` (one byte each, shown as themselves)
    // starting at the column, all with one attribute.
    void PutRun(int row, int column, const uint8_t* text, int count, uint16_t attribute);
    // Writes `count` cells, character and attribute word each, starting at the column.
    void PutCells(int row, int column, const char16_t* characters, const uint16_t* attributes, int count);
    void MoveSpan(int row, int rowCount, int sourceFirst, int sourceLast, int destFirst, bool blank);
    void MoveRows(int sourceRow, int destRow, int rowCount, int firstColumn, int lastColumn, bool blank);
    void EraseCells(int row, int rowCount, int firstColumn, int lastColumn);
    void SelectiveEraseCells(int row, int rowCount, int firstColumn, int lastColumn);
    void SelectPage(int page);
    void XorAttributes(int firstRow, int firstColumn, int lastRow, int lastColumn, uint16_t mask);
    void SetAttributes(int firstRow, int firstColumn, int lastRow, int lastColumn, uint16_t attribute);
    void CopyRect(int sourcePage, int sourceTop, int sourceLeft, int sourceBottom, int sourceRight,
                  int destPage, int destTop, int destLeft);
    void FillRect(int top, int left, int bottom, int right, char16_t character, uint16_t attribute);

    // Sets the page arrangement (pages × lines must fit the page memory; otherwise
    // nothing changes). The current page is brought back into range.
    bool SetPageLayout(int pages, int lines);

    bool IsAllocated() const { return characters_ != nullptr; }
    int PageAreaLines() const { return pageAreaLines_; }
    int HistoryCapacity() const { return historyCapacity_; }
    int RowWidth() const { return rowWidth_; }
    int PageCount() const { return pageCount_; }
    int LinesPerPage() const { return linesPerPage_; }
    int CurrentPage() const { return currentPage_; }
    int HistoryCount() const { return historyCount_; }

private:
    int TotalLines() const { return pageAreaLines_ + historyCapacity_; }
    int PageLineIndex(int row) const { return currentPage_ * linesPerPage_ + row; }
    bool IsPageRow(int row) const { return row >= 0 && row < linesPerPage_; }
    bool IsColumnRange(int first, int last) const { return first >= 0 && first <= last && last < rowWidth_; }
    // Clamp a column range to the line (and a row range to the page); false
    // when nothing is left to touch or no memory is allocated.
    bool ClipColumns(int& first, int& last) const;
    bool ClipRect(int& firstRow, int& firstColumn, int& lastRow, int& lastColumn) const;
    size_t Storage(int line) const {
        return static_cast<size_t>(line < pageAreaLines_ ? lineMap_[line] : line) * rowWidth_;
    }
    char16_t* Chars(int line) { return characters_.get() + Storage(line); }
    uint16_t* Attrs(int line) { return attributes_.get() + Storage(line); }
    const char16_t* Chars(int line) const { return characters_.get() + Storage(line); }
    const uint16_t* Attrs(int line) const { return attributes_.get() + Storage(line); }
    void RotateRows(int sourceRow, int destRow, int rowCount);
    void Mark(int line) { lineFlags_[line] |= LINE_CHANGED; }
    void BlankLine(int line, int first, int last);
    void CopyLinePart(int fromLine, int toLine, int first, int count);
    ScreenLine LineAt(int line) const;
    void ClipRows(int& row, int& rowCount) const;
    void CopyRow(int sourceLine, int sourceLeft, int destLine, int destLeft, int count);

    int pageAreaLines_ = 0;
    int historyCapacity_ = 0;
    int rowWidth_ = 0;
    int pageCount_ = 6;
    int linesPerPage_ = 24;
    int currentPage_ = 0;
    std::unique_ptr<uint16_t[]> attributes_;
    std::unique_ptr<uint16_t[]> lineFlags_;
    std::unique_ptr<char16_t[]> characters_;
    std::vector<int> lineMap_;  // page memory line -> storage line
    int historyOldest_ = 0;
    int historyWrite_ = 0;
    int historyCount_ = 0;
    bool historyChanged_ = false;
};
