// Writing characters, cursor movement, scrolling, margins, save/restore and
// the bells. Sums of positions and counts are computed in 64 bits and
// clamped, so parameters up to 2^31 - 1 cannot overflow.
#include <algorithm>

#include "terminal/cell_fill.h"
#include "terminal/vt420_terminal.h"

namespace {

int Clamp64(int64_t value, int low, int high) {
    return static_cast<int>(std::clamp<int64_t>(value, low, high));
}

bool IsBoxDrawing(char16_t c) {
    return c >= 0x2500 && c <= 0x257F;
}

}  // namespace

void CVT420Terminal::PutChar(char16_t c) {
    if (cursor_.pendingWrap && settings_.GetInt(setting::AutoWrap) != 0) {
        CursorDown(1, true, true);
        CarriageReturn();
    }
    if (capture_ != nullptr && settings_.GetInt(setting::CaptureDebug) == 0) {
        const char byte = static_cast<char>(c & 0xFF);
        WriteCapture(&byte, 1);
    }
    if (cursor_.insertMode && cursor_.column <= columns_ - 2) {
        // The rest of the line up to the last screen column shifts right; the
        // character in the last column is lost. Margins play no part.
        screen_.MoveSpan(cursor_.row, 1, cursor_.column, columns_ - 2, cursor_.column + 1, false);
    }
    uint16_t attribute = cursor_.attribute;
    if (IsBoxDrawing(c) && settings_.GetInt(setting::LineDraw) != 0) {
        attribute |= ATTR_LINEDRAW;
    }
    screen_.PutCell(cursor_.row, cursor_.column, c, attribute);
    if (cursor_.column < cursor_.right) {
        ++cursor_.column;
    } else {
        cursor_.pendingWrap = true;
    }
    PassToScripts(c);
}

void CVT420Terminal::CursorUp(int n, bool scroll) {
    int64_t target = int64_t{cursor_.row} - n;
    const int limit = cursor_.row >= cursor_.top ? cursor_.top : 0;
    if (target < limit) {
        if (scroll && cursor_.row >= cursor_.top) {
            ScrollDown(Clamp64(limit - target, 0, lines_));
        }
        target = limit;
    }
    cursor_.row = static_cast<int>(target);
    cursor_.pendingWrap = false;
}

void CVT420Terminal::CursorDown(int n, bool scroll, bool toHistory) {
    int64_t target = int64_t{cursor_.row} + n;
    const int limit = cursor_.row <= cursor_.bottom ? cursor_.bottom : lines_ - 1;
    if (target > limit) {
        if (scroll && cursor_.row <= cursor_.bottom) {
            ScrollUp(Clamp64(target - limit, 0, lines_), toHistory);
        }
        target = limit;
    }
    cursor_.row = static_cast<int>(target);
    cursor_.pendingWrap = false;
}

void CVT420Terminal::CursorLeft(int n) {
    const int limit = cursor_.column >= cursor_.left ? cursor_.left : 0;
    cursor_.column = static_cast<int>(std::max<int64_t>(int64_t{cursor_.column} - n, limit));
    cursor_.pendingWrap = false;
}

void CVT420Terminal::CursorRight(int n) {
    const int limit = cursor_.column <= cursor_.right ? cursor_.right : columns_ - 1;
    cursor_.column = static_cast<int>(std::min<int64_t>(int64_t{cursor_.column} + n, limit));
    cursor_.pendingWrap = false;
}

void CVT420Terminal::CarriageReturn() {
    cursor_.column = cursor_.left;
    cursor_.pendingWrap = false;
}

// Both 1-based; in origin mode relative to the margins and limited to them.
void CVT420Terminal::CursorTo(int line, int column) {
    int64_t l = std::max(line, 1);
    int64_t c = std::max(column, 1);
    if (cursor_.absoluteOrigin) {
        l = std::min<int64_t>(l, lines_);
        c = std::min<int64_t>(c, columns_);
    } else {
        l = std::min<int64_t>(l + cursor_.top, cursor_.bottom + 1);
        c = std::min<int64_t>(c + cursor_.left, cursor_.right + 1);
    }
    cursor_.row = static_cast<int>(l - 1);
    cursor_.column = static_cast<int>(c - 1);
    cursor_.pendingWrap = false;
}

void CVT420Terminal::LineFeed() {
    if (autoPrint_ && links_.printer != nullptr) {
        links_.printer->AutoPrintRow(cursor_.row);
    }
    CursorDown(1, true, true);
    if (settings_.GetInt(setting::NewLine) != 0) {
        CarriageReturn();
    }
    if (capture_ != nullptr) {
        WriteCapture("\n", 1);
    }
}

// IND - down one line, scrolling at the bottom margin.
void CVT420Terminal::Index() {
    CursorDown(1, true, true);
}

// NEL - index, then carriage return.
void CVT420Terminal::NextLine() {
    CursorDown(1, true, true);
    CarriageReturn();
}

// RI - up one line, scrolling at the top margin.
void CVT420Terminal::ReverseIndex() {
    CursorUp(1, true);
}

// The region between the margins moves up by n rows; with the top margin at
// row 0 the rows leaving the screen go to the history first.
void CVT420Terminal::ScrollUp(int n, bool toHistory) {
    const int height = cursor_.bottom - cursor_.top + 1;
    n = std::clamp(n, 0, height);
    if (toHistory && cursor_.top == 0 && settings_.GetInt(setting::History) != 0) {
        for (int row = 0; row < n; ++row) {
            screen_.PushToHistory(row);
        }
    }
    MoveRegionRows(cursor_.top + n, cursor_.top, height - n);
}

void CVT420Terminal::ScrollDown(int n) {
    const int height = cursor_.bottom - cursor_.top + 1;
    n = std::clamp(n, 0, height);
    MoveRegionRows(cursor_.top, cursor_.top + n, height - n);
}

// Moves rows between the left and right margins, blanking the rows vacated.
// When the margins span the screen and nothing lies beyond it, whole rows
// move at once.
void CVT420Terminal::MoveRegionRows(int sourceRow, int destRow, int rowCount) {
    const bool wholeRows = cursor_.left == 0 && cursor_.right == columns_ - 1 &&
                           (columns_ == screen_.RowWidth() || outerColumnsBlank_);
    screen_.MoveRows(sourceRow, destRow, rowCount, cursor_.left,
                     wholeRows ? screen_.RowWidth() - 1 : cursor_.right, true);
}

// A negative argument keeps the current value. Bottom and right are limited
// to the screen; a pair is stored only when it is ordered. The cursor then
// goes home: to the page origin, or in origin mode to the requested (or
// kept) top row and left column, kept on the screen.
void CVT420Terminal::SetMargins(int top, int bottom, int left, int right) {
    top = top < 0 ? cursor_.top : top;
    bottom = bottom < 0 ? cursor_.bottom : std::min(bottom, lines_ - 1);
    left = left < 0 ? cursor_.left : left;
    right = right < 0 ? cursor_.right : std::min(right, columns_ - 1);
    if (top <= bottom) {
        cursor_.top = top;
        cursor_.bottom = bottom;
    }
    if (left <= right) {
        cursor_.left = left;
        cursor_.right = right;
    }
    if (cursor_.absoluteOrigin) {
        cursor_.row = 0;
        cursor_.column = 0;
    } else {
        cursor_.row = std::min(top, lines_ - 1);
        cursor_.column = std::min(left, columns_ - 1);
    }
}

// The cursor to the page origin, or to the margins' corner in origin mode.
void CVT420Terminal::HomeCursor() {
    cursor_.row = cursor_.absoluteOrigin ? 0 : cursor_.top;
    cursor_.column = cursor_.absoluteOrigin ? 0 : cursor_.left;
    cursor_.pendingWrap = false;
}

// DECSC: position, cursor visibility and shape, and the character sets.
void CVT420Terminal::SaveCursor() {
    saved_.row = cursor_.row;
    saved_.column = cursor_.column;
    saved_.cursorVisible = settings_.GetInt(setting::CursorVisible);
    saved_.cursorType = settings_.GetInt(setting::CursorType);
    saved_.charsets = charsets_;
}

// DECRC: the saved position is brought inside the current page and line, in
// case the page arrangement or the column count changed since.
void CVT420Terminal::RestoreCursor() {
    cursor_.row = Clamp64(saved_.row, 0, lines_ - 1);
    cursor_.column = Clamp64(saved_.column, 0, columns_ - 1);
    settings_.SetInt(setting::CursorVisible, saved_.cursorVisible);
    settings_.SetInt(setting::CursorType, saved_.cursorType);
    charsets_ = saved_.charsets;
}

void CVT420Terminal::WarningBell() {
    if (settings_.GetInt(setting::WarningBell) != 0) {
        platform_.MessageBeep(MB_ICONWARNING);
    }
}

void CVT420Terminal::WriteCapture(const char* text, size_t length) {
    if (capture_ != nullptr) {
        capture_->Write(text, length);
    }
}

// Collected now, handed to the scripts once the screen lock is released.
void CVT420Terminal::PassToScripts(char16_t c) {
    if (scriptsActive_) {
        scriptInput_.push_back(c);
    }
}

// Plain ASCII: each byte is its character.
void CVT420Terminal::PassRunToScripts(const uint8_t* bytes, size_t length) {
    if (scriptsActive_) {
        const size_t at = scriptInput_.size();
        scriptInput_.resize(at + length);
        WidenBytes(scriptInput_.data() + at, bytes, length);
    }
}

void CVT420Terminal::PassRunToScripts(const char16_t* characters, size_t length) {
    if (scriptsActive_) {
        scriptInput_.append(characters, length);
    }
}
