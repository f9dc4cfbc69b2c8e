/*
 * Sets up, resizes and reads the storage of CScreenBuffer. Storage lines below PageAreaLines()
 * hold page memory and are reached through lineMap_; the lines above form the history ring,
 * tracked by historyOldest_, historyWrite_ and historyCount_. PushToHistory copies a page row into
 * the ring, GetDisplayLine lists the ring oldest first and then the current page, and
 * TakeChangedRows and TakeHistoryChanged hand the change marks to the caller and clear them.
 * Allocate must succeed before cells are touched; until then the readers return empty lines.
 */
#include "terminal/screen_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "settings/setting_values.h"

namespace {

// The largest history the settings allow plus the page memory; anything above
// this (or a line wider than kMaxRowWidth) is refused rather than allocated.
constexpr int kMaxLines = kPageMemoryLines + kMaxSaveLines;

// Returns null instead of throwing when memory is short; the cells are left uninitialised, so
// every caller fills them before use.
template <typename T>
std::unique_ptr<T[]> MakeArray(size_t count) {
    try {
        return std::make_unique_for_overwrite<T[]>(count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool CScreenBuffer::Allocate(int pageLines, int historyLines, int rowWidth) {
    // Released first, so a refused size or a failed allocation leaves no arrays, which IsAllocated
    // reports as false.
    attributes_.reset();
    characters_.reset();
    lineFlags_.reset();
    if (pageLines <= 0 || historyLines < 0 || rowWidth <= 0 || rowWidth > kMaxRowWidth ||
        pageLines + static_cast<int64_t>(historyLines) > kMaxLines) {
        return false;
    }
    pageAreaLines_ = pageLines;
    historyCapacity_ = historyLines;
    rowWidth_ = rowWidth;
    const size_t cells = static_cast<size_t>(TotalLines()) * rowWidth;
    attributes_ = MakeArray<uint16_t>(cells);
    characters_ = MakeArray<char16_t>(cells);
    lineFlags_ = MakeArray<uint16_t>(TotalLines());
    if (!attributes_ || !characters_ || !lineFlags_) {
        attributes_.reset();
        characters_.reset();
        lineFlags_.reset();
        return false;
    }
    std::fill_n(attributes_.get(), cells, ATTR_DEFAULT);
    std::fill_n(characters_.get(), cells, BLANK_CHAR);
    std::fill_n(lineFlags_.get(), TotalLines(), uint16_t{0});
    lineMap_.resize(pageAreaLines_);
    std::iota(lineMap_.begin(), lineMap_.end(), 0);
    historyOldest_ = historyWrite_ = pageAreaLines_;
    historyCount_ = 0;
    historyChanged_ = false;
    // A layout that no longer fits falls back to one page of every line: with 100 page lines, 6
    // pages of 24 (144 lines) become 1 page of 100.
    if (pageCount_ * linesPerPage_ > pageAreaLines_) {
        pageCount_ = 1;
        linesPerPage_ = pageAreaLines_;
    }
    currentPage_ = std::min(currentPage_, pageCount_ - 1);
    return true;
}

void CScreenBuffer::ResizeHistory(int newCapacity) {
    if (!IsAllocated() || newCapacity == historyCapacity_ || newCapacity < 0 ||
        pageAreaLines_ + static_cast<int64_t>(newCapacity) > kMaxLines) {
        return;
    }
    const int newTotal = pageAreaLines_ + newCapacity;
    const size_t cells = static_cast<size_t>(newTotal) * rowWidth_;
    auto attributes = MakeArray<uint16_t>(cells);
    auto characters = MakeArray<char16_t>(cells);
    auto flags = MakeArray<uint16_t>(newTotal);
    if (!attributes || !characters || !flags) {
        return;  // keep the old arrays; the history keeps its old size
    }
    std::fill_n(attributes.get(), cells, ATTR_DEFAULT);
    std::fill_n(characters.get(), cells, BLANK_CHAR);
    std::fill_n(flags.get(), newTotal, uint16_t{0});
    // Page memory is copied storage line for storage line, so lineMap_ stays valid unchanged.
    const size_t pageCells = static_cast<size_t>(pageAreaLines_) * rowWidth_;
    std::copy_n(attributes_.get(), pageCells, attributes.get());
    std::copy_n(characters_.get(), pageCells, characters.get());
    std::copy_n(lineFlags_.get(), pageAreaLines_, flags.get());

    const int kept = std::min(historyCount_, newCapacity);
    for (int i = 0; i < kept; ++i) {
        // The i-th kept line counted from the oldest kept one.
        int from = historyWrite_ - kept + i;
        // Stepping back past the start of the ring wraps to its end. With a page area of 100, old
        // capacity 10, historyWrite_ 102 and kept 5, from is 97, 98, 99, 100, 101; the first three
        // become 107, 108, 109.
        if (from < pageAreaLines_) {
            from += historyCapacity_;
        }
        // The kept lines go to the start of the new ring, oldest first, so it needs no wrap.
        const int to = pageAreaLines_ + i;
        std::copy_n(Attrs(from), rowWidth_, attributes.get() + static_cast<size_t>(to) * rowWidth_);
        std::copy_n(Chars(from), rowWidth_, characters.get() + static_cast<size_t>(to) * rowWidth_);
        flags[to] = lineFlags_[from];
    }
    attributes_ = std::move(attributes);
    characters_ = std::move(characters);
    lineFlags_ = std::move(flags);
    historyCapacity_ = newCapacity;
    historyOldest_ = pageAreaLines_;
    historyCount_ = kept;
    historyWrite_ = pageAreaLines_ + kept;
    // A full ring next overwrites its oldest line, which now sits at the start.
    if (historyWrite_ == newTotal) {
        historyWrite_ = pageAreaLines_;
    }
}

void CScreenBuffer::ClearHistory() {
    // Only the indices are reset; the old cells stay in memory but GetDisplayLine can no longer
    // reach them.
    historyCount_ = 0;
    historyOldest_ = historyWrite_ = pageAreaLines_;
    historyChanged_ = false;
}

void CScreenBuffer::ClearPages() {
    if (!IsAllocated()) {
        return;
    }
    for (int line = 0; line < pageAreaLines_; ++line) {
        BlankLine(line, 0, rowWidth_ - 1);
        // Assigning rather than or-ing also clears any other flag bits of the line.
        lineFlags_[line] = LINE_CHANGED;
    }
}

// No bounds check: callers validate the line first. Flags are indexed by page memory line, cells
// go through Storage.
ScreenLine CScreenBuffer::LineAt(int line) const {
    return ScreenLine{lineFlags_[line], Attrs(line), Chars(line)};
}

ScreenLine CScreenBuffer::GetDisplayLine(int index) const {
    if (!IsAllocated() || index < 0 || index >= historyCount_ + linesPerPage_) {
        return {};
    }
    if (index < historyCount_) {
        int line = historyOldest_ + index;
        if (line >= TotalLines()) {
            line -= historyCapacity_;
        }
        return LineAt(line);
    }
    return LineAt(PageLineIndex(index - historyCount_));
}

ScreenLine CScreenBuffer::GetPageLine(int row) const {
    if (!IsAllocated() || !IsPageRow(row)) {
        return {};
    }
    return LineAt(PageLineIndex(row));
}

ScreenLine CScreenBuffer::GetLine(int page, int row) const {
    if (!IsAllocated() || page < 0 || page >= pageCount_ || !IsPageRow(row)) {
        return {};
    }
    return LineAt(page * linesPerPage_ + row);
}

void CScreenBuffer::PushToHistory(int row) {
    if (historyCapacity_ == 0 || !IsAllocated() || !IsPageRow(row)) {
        return;
    }
    const int from = PageLineIndex(row);
    // The copy enters history without the change mark; the push is reported through
    // historyChanged_.
    lineFlags_[historyWrite_] = lineFlags_[from] & static_cast<uint16_t>(~LINE_CHANGED);
    std::copy_n(Attrs(from), rowWidth_, Attrs(historyWrite_));
    std::copy_n(Chars(from), rowWidth_, Chars(historyWrite_));
    if (++historyWrite_ == TotalLines()) {
        historyWrite_ = pageAreaLines_;
    }
    // Once full, each push overwrites the oldest line; with capacity 3, a fourth push leaves
    // pushes two to four.
    if (historyCount_ == historyCapacity_) {
        if (++historyOldest_ == TotalLines()) {
            historyOldest_ = pageAreaLines_;
        }
    } else {
        ++historyCount_;
    }
    historyChanged_ = true;
}

void CScreenBuffer::TakeChangedRows(int& first, int& last) {
    first = last = -1;
    if (!IsAllocated()) {
        return;
    }
    // Flags are indexed by page memory line, not through lineMap_, so the current page's flags are
    // contiguous.
    const uint16_t* flags = lineFlags_.get() + PageLineIndex(0);
    for (int row = 0; row < linesPerPage_; ++row) {
        if (flags[row] & LINE_CHANGED) {
            first = row;
            break;
        }
    }
    if (first < 0) {
        return;
    }
    for (int row = linesPerPage_ - 1; row >= first; --row) {
        if (flags[row] & LINE_CHANGED) {
            last = row;
            break;
        }
    }
    // Only first to last need clearing, since rows outside that range carry no mark.
    for (int row = first; row <= last; ++row) {
        lineFlags_[PageLineIndex(row)] &= static_cast<uint16_t>(~LINE_CHANGED);
    }
}

bool CScreenBuffer::TakeHistoryChanged() {
    const bool changed = historyChanged_;
    historyChanged_ = false;
    return changed;
}
