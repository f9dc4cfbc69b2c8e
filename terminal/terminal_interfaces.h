// What the terminal engine needs from the rest of a session. The engine owns
// these interfaces; the session, its views, its transport, the script engine
// and printing implement them. Tests use recording implementations.
//
// Threads: every call below except those marked otherwise is made on the
// session's reader thread from inside CVT420Terminal::Receive. Calls marked
// "lock held" are made while the engine's screen lock is held and must never
// wait for the window thread; all others are made with the lock released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// All windows showing one session (the view messages of the session).
class ITerminalViews {
public:
    virtual ~ITerminalViews() = default;
    // Rows first..last of the current page changed (synchronous, like WM_TERM_ROWS).
    virtual void RowsChanged(int first, int last) = 0;
    // The history grew: recompute the scroll range and repaint (WM_TERM_REPAINT).
    virtual void HistoryChanged() = 0;
    // Place the caret at the cursor and scroll it into view (WM_TERM_CURSOR, sent).
    virtual void CursorChanged() = 0;

    // Settings changes (ApplyChanges, window thread, lock released).
    virtual void RebuildFonts() = 0;
    // Recompute size and scroll range, then post WM_TERM_CURSOR.
    virtual void RecalcLayout() = 0;
    // Invalidate and erase every view.
    virtual void InvalidateAll() = 0;
    // The focused view recreates its caret (also after a host page-format change).
    virtual void RecreateCaret() = 0;
};

// The session transport.
class ITerminalTransport {
public:
    virtual ~ITerminalTransport() = default;
    // Sends a reply to the host (lock held). With local echo on the transport
    // puts the bytes into its receive ring; it must not call Receive from here.
    virtual bool Send(const uint8_t* data, size_t length) = 0;
    // Communication settings changed (ApplyChanges, window thread).
    virtual void ApplySettings() = 0;
};

// The session's list of scripts.
class ITerminalScripts {
public:
    virtual ~ITerminalScripts() = default;
    // Whether the list is not empty (lock held; cheap, called once per slice).
    virtual bool HasScripts() const = 0;
    // Feeds displayed characters (and 9, 10, 13), in the order the host sent
    // them, to every running script. The engine hands over what one slice
    // displayed in one call.
    virtual void PassToScripts(std::u16string_view text) = 0;
    // Starts a script from text or from a file name.
    virtual void RunScript(const std::string& source, bool isFile, bool hostStarted) = 0;
};

// The open capture file (lock held).
class ICaptureFile {
public:
    virtual ~ICaptureFile() = default;
    virtual void Write(const char* data, size_t length) = 0;
};

// Printing operations the engine asks for (lock held: an implementation reads
// the screen without taking the lock again, and reports failures without
// waiting for the window thread).
class ITerminalPrinter {
public:
    virtual ~ITerminalPrinter() = default;
    // Prints rows first..last of the current page (already clamped).
    virtual void PrintScreenLines(int first, int last) = 0;
    virtual bool StartAutoPrint() = 0;
    // Prints a row of the current page that the cursor leaves by a line feed.
    virtual void AutoPrintRow(int row) = 0;
    virtual void StopAutoPrint() = 0;
    // Opens (or continues) the transparent-print job.
    virtual bool StartPrinterController() = 0;
    // One raw byte in printer-controller mode; false when the end sequence
    // CSI 4 i was seen.
    virtual bool FilterByte(uint8_t byte) = 0;
    // A run of raw bytes in printer-controller mode: takes bytes up to and
    // including the end sequence and returns how many; `ended` tells whether
    // the end sequence was among them. The same as FilterByte on each byte.
    virtual size_t FilterRun(const uint8_t* data, size_t length, bool& ended) {
        ended = false;
        size_t i = 0;
        while (i < length && !ended) {
            ended = !FilterByte(data[i++]);
        }
        return i;
    }
    // Flushes and arranges for the job to end a few seconds later.
    virtual void StopPrinterController() = 0;
};

// Everything the engine talks to; null members are simply absent.
struct TerminalLinks {
    ITerminalViews* views = nullptr;
    ITerminalTransport* transport = nullptr;
    ITerminalScripts* scripts = nullptr;
    ITerminalPrinter* printer = nullptr;
};
