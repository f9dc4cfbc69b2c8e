// Construction, preparation, chunk processing, view notification and
// settings changes of the terminal engine.
#include "terminal/vt420_terminal.h"

#include <algorithm>
#include <thread>

#include "settings/page_layout.h"
#include "settings/setting_values.h"

namespace {

// Keeps the SaveLines setting within 0..kMaxSaveLines; a negative value becomes 0.
int ClampSaveLines(int value) {
    return std::clamp(value, 0, kMaxSaveLines);
}

}  // namespace

CVT420Terminal::CVT420Terminal(IPlatform& platform, const TerminalLinks& links)
    : platform_(platform), links_(links) {}

// Takes the lock because printer calls are made with it held, and ends any running auto print or
// printer-controller job before the engine goes away.
CVT420Terminal::~CVT420Terminal() {
    std::lock_guard guard(lock_);
    if (links_.printer != nullptr) {
        if (autoPrint_) {
            links_.printer->StopAutoPrint();
        }
        if (printerController_) {
            links_.printer->StopPrinterController();
        }
    }
}

CCharsetPrefs CVT420Terminal::CharsetPrefs() const {
    return CCharsetPrefs{settings_.GetInt(setting::PrimarySet), settings_.GetInt(setting::SecondarySet),
                         settings_.GetInt(setting::UPSS), settings_.GetInt(setting::NRC)};
}

int CVT420Terminal::PrintMode() const {
    if (printerController_) {
        return 2;
    }
    return autoPrint_ ? 1 : 0;
}

// The screen work runs under the lock, with the login script's inputs copied out; RunScript and
// the Num Lock sync run after the lock is released.
void CVT420Terminal::Prepare() {
    bool loginScript = false;
    std::string script;
    {
        std::lock_guard guard(lock_);
        screen_.Allocate(kPageMemoryLines, ClampSaveLines(settings_.GetInt(setting::SaveLines)),
                         kWideColumns);
        outerColumnsBlank_ = true;
        loginScript = settings_.GetInt(setting::LoginScript) != 0 && links_.scripts != nullptr;
        script = settings_.GetString(setting::Script);
        charsets_.InitCharsets(CharsetPrefs());
        saved_ = SavedCursor{};
        saved_.charsets = charsets_;  // what DECRC restores before any DECSC
        // Must come before the margins below, because ValidateGeometry sets the lines_ and
        // columns_ they read.
        ApplyPageSettings();
        cursor_.top = 0;
        cursor_.bottom = lines_ - 1;
        cursor_.left = 0;
        cursor_.right = columns_ - 1;
        ClampCursorToScreen();
        string_.clear();
        stringOverflow_ = false;
    }
    if (loginScript) {
        links_.scripts->RunScript(script, false, false);
    }
    SyncNumLock();
}

// Checks Lines, Pages and Columns against the page arrangements. A pair that
// does not fit the page memory falls back to the arrangement that Lines names,
// or to 24 lines and 6 pages; a column count other than 80 or 132 becomes 80.
// Corrected values are written back so that every reader agrees.
void CVT420Terminal::ValidateGeometry() {
    int lines = settings_.GetInt(setting::Lines);
    int pages = settings_.GetInt(setting::Pages);
    int columns = settings_.GetInt(setting::Columns);
    // PagesForLines gives 0 for a line count with no arrangement; otherwise a Pages value outside
    // 1..tablePages becomes tablePages, e.g. 9 or 0 becomes 6 when the table allows 6.
    const int tablePages = PagesForLines(lines);
    if (tablePages == 0) {
        lines = 24;
        pages = 6;
    } else if (pages < 1 || pages > tablePages) {
        pages = tablePages;
    }
    if (!IsValidColumnCount(columns)) {
        columns = kNarrowColumns;
    }
    // The settings are written back only when a value was corrected.
    if (lines != settings_.GetInt(setting::Lines) || pages != settings_.GetInt(setting::Pages) ||
        columns != settings_.GetInt(setting::Columns)) {
        settings_.SetPageLayout(pages, lines, columns);
    }
    lines_ = lines;
    columns_ = columns;
}

void CVT420Terminal::ApplyPageSettings() {
    ValidateGeometry();
    // Once the page is wider than 80 columns, cells past the 80th may hold text, so rows can no
    // longer move whole; the flag is not set back here.
    if (columns_ != kNarrowColumns) {
        outerColumnsBlank_ = false;
    }
    // The page is read before SetPageLayout so a page clamped by the new layout can be detected
    // and selected again.
    const int page = screen_.CurrentPage();
    screen_.SetPageLayout(settings_.GetInt(setting::Pages), lines_);
    if (screen_.CurrentPage() != page) {
        screen_.SelectPage(screen_.CurrentPage());  // the page came back into range: repaint it
    }
    ClampCursorState();
}

// Keeps margins and cursor inside the page after its size changed.
void CVT420Terminal::ClampCursorState() {
    // Bottom is clamped before top so top never passes bottom: margins 30..35 on a page shrinking
    // to 24 lines become 23..23.
    cursor_.bottom = std::min(cursor_.bottom, lines_ - 1);
    cursor_.top = std::min(cursor_.top, cursor_.bottom);
    cursor_.right = std::min(cursor_.right, columns_ - 1);
    cursor_.left = std::min(cursor_.left, cursor_.right);
    ClampCursorToScreen();
}

void CVT420Terminal::ClampCursorToScreen() {
    cursor_.row = std::clamp(cursor_.row, 0, lines_ - 1);
    cursor_.column = std::clamp(cursor_.column, 0, columns_ - 1);
}

// The counter rises before blocking and falls once the lock is held, so Receive sees a waiting
// window and yields between slices instead of retaking the lock.
std::unique_lock<std::mutex> CVT420Terminal::LockScreen() const {
    lockWaiters_.fetch_add(1, std::memory_order_acq_rel);
    std::unique_lock guard(lock_);
    lockWaiters_.fetch_sub(1, std::memory_order_acq_rel);
    return guard;
}

// Each slice runs under the lock, and ProcessSlice may stop before the end of the chunk; deferred
// work is delivered unlocked after every slice, and the views are notified once, after the whole
// chunk. A zero-length chunk still runs one empty slice.
void CVT420Terminal::Receive(const uint8_t* data, size_t length) {
    size_t done = 0;
    do {
        TerminalLinks links;
        {
            std::lock_guard guard(lock_);
            // Read once per slice so script input is gathered only while the list has scripts.
            scriptsActive_ = links_.scripts != nullptr && links_.scripts->HasScripts();
            done += ProcessSlice(data + done, length - done);
            links = links_;  // the window thread may change the links
        }
        // Runs without the lock because script calls and caret recreation may wait for the window
        // thread.
        DeliverDeferred(links);
        // Spinning here lets a window thread blocked in LockScreen acquire the lock before the
        // next slice retakes it.
        while (lockWaiters_.load(std::memory_order_acquire) > 0) {
            std::this_thread::yield();  // a window is taking the lock
        }
    } while (done < length);
    NotifyViews();
}

// Work that may wait for other threads, done with the lock released.
void CVT420Terminal::DeliverDeferred(const TerminalLinks& links) {
    // Script input and host-started scripts go out in the order they were queued in the slice.
    if (links.scripts != nullptr) {
        if (!scriptInput_.empty()) {
            links.scripts->PassToScripts(scriptInput_);
        }
        for (const HostScript& script : hostScripts_) {
            links.scripts->RunScript(script.source, script.isFile, true);
        }
    }
    // Cleared even without a scripts link, so queued work is never delivered late to a list set
    // afterwards.
    scriptInput_.clear();
    hostScripts_.clear();
    if (caretPending_ && links.views != nullptr) {
        links.views->RecreateCaret();
    }
    caretPending_ = false;
}

// Changed rows and the history flag are taken under the lock; the view calls follow unlocked
// because they are synchronous with the window thread.
void CVT420Terminal::NotifyViews() {
    int first = -1;
    int last = -1;
    bool historyGrew = false;
    ITerminalViews* views = nullptr;
    {
        std::lock_guard guard(lock_);
        screen_.TakeChangedRows(first, last);
        historyGrew = screen_.TakeHistoryChanged();
        views = links_.views;
    }
    if (views == nullptr) {
        return;
    }
    // A history change repaints everything, so it replaces the row update; CursorChanged is sent
    // in every case.
    if (historyGrew) {
        views->HistoryChanged();
    } else if (first >= 0) {
        views->RowsChanged(first, last);
    }
    views->CursorChanged();
}

// Runs in phases: engine state under the lock, view calls unlocked, margins and printing under the
// lock again, then Num Lock and transport unlocked. Each flag is cleared once handled, and the
// first phase raises view flags that ApplyViewChanges then acts on.
void CVT420Terminal::ApplyChanges(CTermChanges& changes) {
    TerminalLinks links;
    {
        std::lock_guard guard(lock_);
        links = links_;
        if (changes.historySize) {
            screen_.ResizeHistory(ClampSaveLines(settings_.GetInt(setting::SaveLines)));
            changes.historySize = 0;
            changes.viewsLayout = changes.repaint = 1;
        }
        if (changes.clearHistory) {
            screen_.ClearHistory();
            changes.clearHistory = 0;
            changes.viewsLayout = changes.repaint = 1;
        }
        if (changes.pagesFromSettings) {
            // A page change from the settings implies a page-format change, so the block below
            // raises repaint and caret for the views.
            changes.pageFormat = 1;
            ApplyPageSettings();
            changes.pagesFromSettings = 0;
        }
        if (changes.pageFormat) {
            // The settings already hold the format (it came from them), so
            // SetPageFormat has nothing more to do; the views must follow.
            changes.pageFormat = 0;
            changes.repaint = changes.caret = 1;
        }
    }
    ApplyViewChanges(changes, links.views);
    {
        std::lock_guard guard(lock_);
        // Margins return to the full page of the validated lines_ and columns_, then the cursor
        // goes home.
        if (changes.resetMargins) {
            cursor_.top = 0;
            cursor_.bottom = lines_ - 1;
            cursor_.left = 0;
            cursor_.right = columns_ - 1;
            HomeCursor();
            changes.resetMargins = 0;
        }
        // Stop runs before start, so a switch between the two modes ends the old one first; 1
        // means auto print and any other nonzero value the printer controller.
        if (changes.printStop) {
            changes.printStop == 1 ? StopAutoPrint() : LeavePrinterControllerMode();
            changes.printStop = 0;
        }
        if (changes.printStart) {
            changes.printStart == 1 ? StartAutoPrint() : StartPrinterControllerMode();
            changes.printStart = 0;
        }
    }
    if (changes.numLock) {
        SyncNumLock();
        changes.numLock = 0;
    }
    if (changes.transport) {
        if (links.transport != nullptr) {
            links.transport->ApplySettings();
        }
        changes.transport = 0;
    }
}

// Walks a table of flag and action member pointers in a fixed order (fonts, layout, repaint,
// caret); each set flag calls its action when views exist and is cleared either way.
void CVT420Terminal::ApplyViewChanges(CTermChanges& changes, ITerminalViews* views) {
    struct ViewFlag {
        int32_t CTermChanges::*flag;
        void (ITerminalViews::*action)();
    };
    static constexpr ViewFlag kViewFlags[] = {
        {&CTermChanges::fonts, &ITerminalViews::RebuildFonts},
        {&CTermChanges::viewsLayout, &ITerminalViews::RecalcLayout},
        {&CTermChanges::repaint, &ITerminalViews::InvalidateAll},
        {&CTermChanges::caret, &ITerminalViews::RecreateCaret},
    };
    for (const ViewFlag& entry : kViewFlags) {
        if (changes.*entry.flag) {
            if (views != nullptr) {
                (views->*entry.action)();
            }
            changes.*entry.flag = 0;
        }
    }
}

// Each setter takes the lock because Receive copies links_ while holding it.
void CVT420Terminal::SetViews(ITerminalViews* views) {
    std::lock_guard guard(lock_);
    links_.views = views;
}

void CVT420Terminal::SetTransport(ITerminalTransport* transport) {
    std::lock_guard guard(lock_);
    links_.transport = transport;
}

void CVT420Terminal::SetScripts(ITerminalScripts* scripts) {
    std::lock_guard guard(lock_);
    links_.scripts = scripts;
}

void CVT420Terminal::SetPrinter(ITerminalPrinter* printer) {
    std::lock_guard guard(lock_);
    links_.printer = printer;
}

void CVT420Terminal::SetCapture(ICaptureFile* file) {
    std::lock_guard guard(lock_);
    capture_ = file;
}

// Called while the lock is held; empty replies are skipped and the result of Send is not checked.
void CVT420Terminal::SendReply(const uint8_t* data, size_t length) {
    if (links_.transport != nullptr && length > 0) {
        links_.transport->Send(data, length);
    }
}

// Only printable bytes 0x20..0x7E with MarginBell on count; the lock is held just to copy the
// column and right margin, and the beep happens after it is released. With right margin 79 the
// bell rings at column 72.
void CVT420Terminal::KeyboardByteSent(uint8_t byte) {
    if (byte < 0x20 || byte > 0x7E || settings_.GetInt(setting::MarginBell) == 0) {
        return;
    }
    int column = 0;
    int right = 0;
    {
        std::lock_guard guard(lock_);
        column = cursor_.column;
        right = cursor_.right;
    }
    if (column == right - 7) {
        platform_.MessageBeep(MB_ICONINFORMATION);
    }
}

// With the NumLock setting on, Num Lock shows the keypad mode: on for the
// numeric keypad, off for the application keypad.
void CVT420Terminal::SyncNumLock() {
    // With the setting off, Num Lock is left as the user set it.
    if (settings_.GetInt(setting::NumLock) == 0) {
        return;
    }
    const bool wanted = settings_.GetInt(setting::NumericKeypad) != 0;
    // The key is changed only when it differs from the keypad mode.
    if (platform_.GetNumLock() != wanted) {
        platform_.SetNumLock(wanted);
    }
}
