// Modes, tab stops, page arrangements and movement, soft reset and printing
// requests.
#include <algorithm>
#include <array>

#include "settings/page_layout.h"
#include "terminal/vt420_terminal.h"

namespace {

// Modes kept as integer settings: the mode number ('?' modes negative), the
// setting, and whether "set" stores 1 (true) or 0 (false).
struct SettingMode {
    int mode;
    int setting;
    bool setStoresOne;
};

constexpr std::array<SettingMode, 5> kSettingModes = {{
    {12, setting::LocalEcho, false},       // SRM: set means no local echo
    {-1, setting::CursorKeys, false},      // DECCKM: set means application cursor keys
    {-7, setting::AutoWrap, true},         // DECAWM
    {-25, setting::CursorVisible, true},   // DECTCEM
    {-66, setting::NumericKeypad, false},  // DECNKM: set means application keypad
}};

}  // namespace

void CVT420Terminal::SetMode(int mode, bool set) {
    for (const SettingMode& m : kSettingModes) {
        if (m.mode == mode) {
            settings_.SetInt(m.setting, set == m.setStoresOne ? 1 : 0);
            return;
        }
    }
    if (mode == 4) {  // IRM
        cursor_.insertMode = set;
    } else if (mode == -3) {  // DECCOLM
        SetPageFormat(-1, set ? kWideColumns : kNarrowColumns);
    } else if (mode == -6) {  // DECOM
        SetOriginMode(set);
    }
}

void CVT420Terminal::SetOriginMode(bool originMode) {
    cursor_.absoluteOrigin = !originMode;
    HomeCursor();
}

// DECCOLM, DECSLPP, DECSCPP: -1 keeps the current value. A new format blanks
// the page memory, resets the margins and homes the cursor.
void CVT420Terminal::SetPageFormat(int lines, int columns) {
    lines = lines == -1 ? settings_.GetInt(setting::Lines) : lines;
    columns = columns == -1 ? settings_.GetInt(setting::Columns) : columns;
    if (lines == settings_.GetInt(setting::Lines) && columns == settings_.GetInt(setting::Columns)) {
        return;
    }
    const int pages = PagesForLines(lines);
    if (!IsValidColumnCount(columns) || pages == 0) {
        return;
    }
    settings_.SetPageLayout(pages, lines, columns);
    lines_ = lines;
    columns_ = columns;
    cursor_.top = 0;
    cursor_.bottom = lines - 1;
    cursor_.left = 0;
    cursor_.right = columns - 1;
    cursor_.row = 0;
    cursor_.column = 0;
    cursor_.pendingWrap = false;
    screen_.ClearPages();
    outerColumnsBlank_ = columns == kNarrowColumns;
    screen_.SetPageLayout(pages, lines);  // brings a page beyond the new count back into range
    caretPending_ = true;
}

// 1-based; a page outside 1..Pages is ignored.
void CVT420Terminal::GoToPage(int64_t page) {
    if (page >= 1 && page <= settings_.GetInt(setting::Pages)) {
        screen_.SelectPage(static_cast<int>(page - 1));
    }
}

// HT: to the next tab stop, not beyond the right margin.
void CVT420Terminal::HorizontalTab() {
    const int stop = settings_.NextTabStop(cursor_.column);
    if (stop != -1) {
        cursor_.column = std::min(stop, cursor_.right);
    }
    cursor_.pendingWrap = false;
}

// DECSTR, DECSR. The screen, the page, tab stops, local echo, the saved
// cursor, the attribute extent, printing and scripts are left alone.
void CVT420Terminal::SoftReset() {
    settings_.SetInt(setting::AutoWrap, 0);
    settings_.SetInt(setting::CursorKeys, 1);
    cursor_.insertMode = false;
    settings_.SetInt(setting::NumericKeypad, 1);
    SetOriginMode(false);
    settings_.SetInt(setting::CursorVisible, 1);
    charsets_.InitCharsets(CharsetPrefs());
    cursor_.attribute = ATTR_DEFAULT;
    cursor_.lineSize = 0;
    cursor_.top = 0;
    cursor_.bottom = lines_ - 1;
    cursor_.left = 0;
    cursor_.right = columns_ - 1;
    HomeCursor();
}

// MC: 0 print the page, ?1 the cursor line, ?4/?5 auto print off/on,
// 5 printer controller on.
void CVT420Terminal::MediaCopy(int mode) {
    ITerminalPrinter* printer = links_.printer;
    if (printer == nullptr) {
        return;
    }
    if (mode == 0) {
        printer->PrintScreenLines(0, lines_ - 1);
    } else if (mode == -1) {
        printer->PrintScreenLines(cursor_.row, cursor_.row);
    } else if (mode == -4) {
        StopAutoPrint();
    } else if (mode == -5) {
        StartAutoPrint();
    } else if (mode == 5) {
        StartPrinterControllerMode();
    }
}

void CVT420Terminal::StartAutoPrint() {
    if (!autoPrint_ && links_.printer != nullptr && links_.printer->StartAutoPrint()) {
        autoPrint_ = true;
    }
}

void CVT420Terminal::StopAutoPrint() {
    if (autoPrint_ && links_.printer != nullptr) {
        links_.printer->StopAutoPrint();
    }
    autoPrint_ = false;
}

// Auto print and the printer controller are separate flags, so starting one
// never loses the other's job.
void CVT420Terminal::StartPrinterControllerMode() {
    if (links_.printer != nullptr && links_.printer->StartPrinterController()) {
        printerController_ = true;
        SetState(ParserState::PrinterController);
    }
}

void CVT420Terminal::LeavePrinterControllerMode() {
    if (printerController_ && links_.printer != nullptr) {
        links_.printer->StopPrinterController();
    }
    printerController_ = false;
    if (state_ == ParserState::PrinterController) {
        SetState(ParserState::Ground);
    }
}
