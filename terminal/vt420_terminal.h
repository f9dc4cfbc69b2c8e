// The terminal engine of one session: interprets the host's byte stream
// (controls, escape sequences, control sequences, control strings),
// keeps the screen memory, answers identification requests and drives
// printing, capture and script input.
//
// Threads: Receive runs on the reader thread; Prepare, ApplyChanges and the
// setters run on the window thread. ScreenLock() guards the screen and the
// cursor state: Receive holds it while it processes a chunk, and a view holds
// it while it paints or copies. The engine never holds it while it waits for
// the window thread (view notifications, script input and host-started
// scripts are delivered after it is released). See docs/engine-threads.md.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "platform/platform.h"
#include "settings/session_settings.h"
#include "terminal/charsets.h"
#include "terminal/gl_table.h"
#include "terminal/screen_buffer.h"
#include "terminal/sequence_params.h"
#include "terminal/terminal_interfaces.h"

enum class ParserState : int {
    Ground = 0,
    Escape = 1,
    ControlSequence = 2,
    ControlString = 3,  // DCS, OSC, PM, APC or SOS up to its terminator
    PrinterController = 4,
};

// What a control string is for. A device control string is kept (it may ask
// for a script); the others are read to their end and discarded.
enum class StringKind : uint8_t {
    Device,                  // DCS
    OperatingSystemCommand,  // OSC: also ended by BEL
    Discarded,               // PM, APC, SOS
};

// Cursor, rendition, margins and the modes that are not settings.
struct CursorState {
    bool pendingWrap = false;
    int row = 0;
    int column = 0;
    uint16_t attribute = ATTR_DEFAULT;
    uint16_t lineSize = 0;  // last DECDHL/DECSWL/DECDWL code, recorded only
    bool insertMode = false;
    bool rectangleExtent = false;
    int top = 0;
    int bottom = 23;
    int left = 0;
    int right = 79;
    bool absoluteOrigin = true;
};

// What DECSC keeps.
struct SavedCursor {
    int row = 0;
    int column = 0;
    int cursorVisible = 1;
    int cursorType = 0;
    CCharsetState charsets;
};

class CVT420Terminal {
public:
    // The longest device control string kept; a longer one is still read to
    // its end and then discarded whole.
    static constexpr size_t kMaxStringLength = 65536;

    explicit CVT420Terminal(IPlatform& platform, const TerminalLinks& links = {});
    ~CVT420Terminal();
    CVT420Terminal(const CVT420Terminal&) = delete;
    CVT420Terminal& operator=(const CVT420Terminal&) = delete;

    CSessionSettings& Settings() { return settings_; }
    const CSessionSettings& Settings() const { return settings_; }
    KeyMap& Keys() { return keys_; }
    const KeyMap& Keys() const { return keys_; }

    // Once the settings are loaded: allocates the screen, starts the login
    // script, sets up character sets, margins and pages, syncs Num Lock.
    void Prepare();
    // A chunk of received bytes (reader thread).
    void Receive(const uint8_t* data, size_t length);
    // Carries out the engine's part of a settings change and clears the flags
    // it handled (window thread).
    void ApplyChanges(CTermChanges& changes);

    // Screen and cursor readers; hold ScreenLock() while using them from
    // another thread than the reader.
    std::mutex& ScreenLock() const { return lock_; }
    // ScreenLock() for a window: while a thread waits here, the reader hands
    // the lock over between two slices instead of taking it straight back,
    // so a flood of host output cannot starve painting.
    std::unique_lock<std::mutex> LockScreen() const;
    const CScreenBuffer& Screen() const { return screen_; }
    const CursorState& Cursor() const { return cursor_; }
    int CursorRow() const { return cursor_.row; }
    int CursorColumn() const { return cursor_.column; }
    bool PendingWrap() const { return cursor_.pendingWrap; }
    int TopMargin() const { return cursor_.top; }
    int BottomMargin() const { return cursor_.bottom; }
    int LeftMargin() const { return cursor_.left; }
    int RightMargin() const { return cursor_.right; }
    bool OriginMode() const { return !cursor_.absoluteOrigin; }
    bool InsertMode() const { return cursor_.insertMode; }
    int CurrentPage() const { return screen_.CurrentPage(); }
    uint16_t CurrentAttribute() const { return cursor_.attribute; }
    ParserState State() const { return state_; }
    // 0 none, 1 auto print, 2 printer controller (which wins while both run).
    int PrintMode() const;
    // Whether auto print is on (also while the printer controller runs).
    bool AutoPrintOn() const { return autoPrint_; }
    // Lines and columns of the page in force (validated copies of the settings).
    int Lines() const { return lines_; }
    int Columns() const { return columns_; }
    const CCharsetState& Charsets() const { return charsets_; }
    // The International settings as the character sets read them.
    CCharsetPrefs CharsetPrefs() const;

    // Links to the rest of the session (window thread; take the lock).
    void SetViews(ITerminalViews* views);
    void SetTransport(ITerminalTransport* transport);
    void SetScripts(ITerminalScripts* scripts);
    void SetPrinter(ITerminalPrinter* printer);
    // Capture on with an open file, or off with null.
    void SetCapture(ICaptureFile* file);
    ICaptureFile* Capture() const { return capture_; }

    // Passes bytes to the transport's Send (replies).
    void SendReply(const uint8_t* data, size_t length);
    // The keyboard sent one byte: rings the margin bell when it applies.
    void KeyboardByteSent(uint8_t byte);
    // Brings the keyboard's Num Lock in line with the keypad mode.
    void SyncNumLock();

private:
    friend struct ControlTable;
    friend struct EscapeTable;
    friend struct CsiTable;

    // Receive helpers (vt420_terminal.cpp).
    void DeliverDeferred(const TerminalLinks& links);
    static void ApplyViewChanges(CTermChanges& changes, ITerminalViews* views);
    void NotifyViews();
    void ApplyPageSettings();
    void ValidateGeometry();
    void ClampCursorState();

    // Byte interpreter (parser.cpp).
    size_t ProcessSlice(const uint8_t* data, size_t length);
    size_t ProcessEachByte(const uint8_t* data, size_t length);
    size_t ProcessRuns(const uint8_t* data, size_t length);
    size_t ScriptInputRoom() const;
    size_t GroundRun(const uint8_t* data, size_t length);
    size_t ControlSequenceRun(const uint8_t* data, size_t length);
    void ProcessByte(uint8_t byte);
    void Dispatch(uint8_t byte, char16_t c);
    char16_t TranslateByte(uint8_t byte);
    void GroundState(char16_t c);
    void EscapeState(uint8_t b);
    void ControlSequenceState(uint8_t b);
    void ControlStringState(uint8_t b);
    void PrinterControllerState(uint8_t b);
    size_t PrinterControllerRun(const uint8_t* data, size_t length);
    void ExecuteControl(uint32_t code);
    // Control handlers (parser.cpp).
    void C_BS();
    void C_HT();
    void C_LF();
    void C_CR();
    void C_SO();
    void C_SI();
    void C_CAN();
    void C_ESC();
    void SetState(ParserState state);
    void StartControlString(StringKind kind);
    void EndControlString();
    void ClearControlString();
    void AppendToString(uint8_t b);

    // Display mode and the debug capture (display_mode.cpp).
    void LogCaptureDebug(char16_t c);
    void DisplayControl(char16_t c);

    // Runs of text (print_runs.cpp).
    size_t FastPrint(const uint8_t* data, size_t length);
    size_t TranslatedPrint(const CGLTable& table, const uint8_t* data, size_t length);

    // Dispatch (escape_dispatch.cpp, csi_dispatch.cpp).
    void DispatchEscape(uint8_t final);
    void DispatchControlSequence(uint8_t final);

    // Cursor and writing (cursor_ops.cpp).
    void PutChar(char16_t c);
    void CursorUp(int n, bool scroll);
    void CursorDown(int n, bool scroll, bool toHistory);
    void CursorLeft(int n);
    void CursorRight(int n);
    void CarriageReturn();
    void CursorTo(int line, int column);
    void LineFeed();
    void Index();
    void NextLine();
    void ReverseIndex();
    void ScrollUp(int n, bool toHistory);
    void ScrollDown(int n);
    void MoveRegionRows(int sourceRow, int destRow, int rowCount);
    void SetMargins(int top, int bottom, int left, int right);
    void HomeCursor();
    void SaveCursor();
    void RestoreCursor();
    void WarningBell();
    void WriteCapture(const char* text, size_t length);
    void PassToScripts(char16_t c);
    // A run of text written by a fast path, for the scripts.
    void PassRunToScripts(const uint8_t* bytes, size_t length);
    void PassRunToScripts(const char16_t* characters, size_t length);

    // Editing, rectangles and renditions (editing_ops.cpp).
    void EraseInDisplay(int mode, bool selective);
    void EraseInLine(int mode, bool selective);
    void EraseRows(int row, int count, int first, int last, bool selective);
    void EraseCharacters(int count);
    void InsertCharacters(int count);
    void DeleteCharacters(int count);
    void InsertLines(int count);
    void DeleteLines(int count);
    void InsertColumns(int count);
    void DeleteColumns(int count);
    struct Rect {
        int top, left, bottom, right;
    };
    Rect RectParams(int first) const;
    bool ClipRect(Rect& r) const;
    void ClampCursorToScreen();
    void ApplyAreaAttributes(const Rect& r, uint16_t value, bool exclusiveOr);
    static uint16_t ApplyRendition(uint16_t attribute, int ps);

    // Modes, tabs and pages (modes_pages.cpp).
    void SetMode(int mode, bool set);
    void SetPageFormat(int lines, int columns);
    void GoToPage(int64_t page);
    void HorizontalTab();
    void SoftReset();
    void SetOriginMode(bool originMode);

    // Replies (replies.cpp).
    void ReplyPrimaryAttributes();
    void ReplySecondaryAttributes();
    void ReplyTertiaryAttributes();
    void ReplyAnswerback();

    // Printing requests.
    void MediaCopy(int mode);
    void StartAutoPrint();
    void StopAutoPrint();
    void StartPrinterControllerMode();
    void LeavePrinterControllerMode();

    // Control-sequence handlers (csi_dispatch.cpp), one per sequence.
    void CSI_ICH();
    void CSI_CUU();
    void CSI_CUD();
    void CSI_CUF();
    void CSI_CUB();
    void CSI_CUP();
    void CSI_ED();
    void CSI_DECSED();
    void CSI_EL();
    void CSI_DECSEL();
    void CSI_IL();
    void CSI_DL();
    void CSI_PPA();
    void CSI_DCH();
    void CSI_PPR();
    void CSI_PPB();
    void CSI_NP();
    void CSI_PP();
    void CSI_ECH();
    void CSI_DA2();
    void CSI_DA3();
    void CSI_DA1();
    void CSI_TBC();
    void CSI_SM();
    void CSI_MC();
    void CSI_RM();
    void CSI_SGR();
    void CSI_DECSTR();
    void CSI_DECSCA();
    void CSI_DECCARA();
    void CSI_DECSTBM();
    void CSI_DECSLRM();
    void CSI_DECRARA();
    void CSI_DECSLPP();
    void CSI_DECCRA();
    void CSI_DECFRA();
    void CSI_DECSACE();
    void CSI_DECERA();
    void CSI_DECSERA();
    void CSI_DECSCPP();
    void CSI_DECIC();
    void CSI_DECDC();
    void Ignore() {}

    // Escape handlers (escape_dispatch.cpp).
    void ESC_Designate();
    void ESC_LineSize();
    void ESC_DECBI();
    void ESC_DECSC();
    void ESC_DECRC();
    void ESC_DECFI();
    void ESC_DECKPAM();
    void ESC_DECKPNM();
    void ESC_IND();
    void ESC_NEL();
    void ESC_HTS();
    void ESC_RI();
    void ESC_SS2();
    void ESC_SS3();
    void ESC_DCS();
    void ESC_OSC();
    void ESC_PM();
    void ESC_APC();
    void ESC_SOS();
    void ESC_DECID();
    void ESC_CSI();
    void ESC_ST();
    void ESC_LockingShift();

    IPlatform& platform_;
    TerminalLinks links_;
    ICaptureFile* capture_ = nullptr;
    mutable std::mutex lock_;
    mutable std::atomic<int> lockWaiters_{0};

    CScreenBuffer screen_;
    CSessionSettings settings_;
    KeyMap keys_;
    ParserState state_ = ParserState::Ground;
    CursorState cursor_;
    SavedCursor saved_;
    std::vector<uint8_t> string_;
    StringKind stringKind_ = StringKind::Device;
    bool stringOverflow_ = false;
    bool stringEscape_ = false;
    CSequenceParams params_;
    uint8_t final_ = 0;
    CCharsetState charsets_;
    // What GL shows, for runs of text.
    CGLTableCache glTables_;
    // The International settings, read at the start of every slice.
    CCharsetPrefs slicePrefs_;
    bool autoPrint_ = false;
    bool printerController_ = false;
    int lines_ = 24;
    int columns_ = 80;
    // True while no cell beyond the 80th column of the page memory can hold
    // anything but a blank (80 columns since the last clear): rows may then
    // move whole, which is the same as moving their first 80 cells.
    bool outerColumnsBlank_ = true;

    // Work that must wait until the lock is released.
    bool scriptsActive_ = false;
    std::u16string scriptInput_;
    struct HostScript {
        std::string source;
        bool isFile;
    };
    std::vector<HostScript> hostScripts_;
    bool caretPending_ = false;
    bool stopSlice_ = false;
};
