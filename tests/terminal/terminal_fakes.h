// Recording implementations of the engine's interfaces, and a small harness
// that owns an engine wired to them.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "terminal/vt420_terminal.h"
#include "tests/common/test_platform.h"

// The engine calls its views from the reader thread (after a chunk) and from the
// window thread (ApplyChanges), so recording takes a lock; tests read `events`
// once those threads are done.
class CRecordingViews : public ITerminalViews {
public:
    void RowsChanged(int first, int last) override {
        Record("rows " + std::to_string(first) + " " + std::to_string(last));
    }
    void HistoryChanged() override { Record("history"); }
    void CursorChanged() override { Record("cursor"); }
    void RebuildFonts() override { Record("fonts"); }
    void RecalcLayout() override { Record("layout"); }
    void InvalidateAll() override { Record("invalidate"); }
    void RecreateCaret() override { Record("caret"); }
    std::vector<std::string> events;

private:
    void Record(std::string event) {
        std::lock_guard guard(lock_);
        events.push_back(std::move(event));
    }
    std::mutex lock_;
};

class CRecordingTransport : public ITerminalTransport {
public:
    bool Send(const uint8_t* data, size_t length) override {
        sent.append(reinterpret_cast<const char*>(data), length);
        return true;
    }
    void ApplySettings() override { ++applied; }
    std::string sent;
    int applied = 0;
};

class CRecordingScripts : public ITerminalScripts {
public:
    bool HasScripts() const override { return active; }
    void PassToScripts(std::u16string_view text) override { input.append(text); }
    void RunScript(const std::string& source, bool isFile, bool hostStarted) override {
        started.push_back({source, isFile, hostStarted});
    }
    struct Started {
        std::string source;
        bool isFile;
        bool hostStarted;
    };
    bool active = false;
    std::u16string input;
    std::vector<Started> started;
};

class CRecordingCapture : public ICaptureFile {
public:
    void Write(const char* data, size_t length) override { text.append(data, length); }
    std::string text;
};

class CRecordingPrinter : public ITerminalPrinter {
public:
    void PrintScreenLines(int first, int last) override {
        log.push_back("print " + std::to_string(first) + " " + std::to_string(last));
    }
    bool StartAutoPrint() override {
        log.push_back("autoprint on");
        return accept;
    }
    void AutoPrintRow(int row) override { log.push_back("row " + std::to_string(row)); }
    void StopAutoPrint() override { log.push_back("autoprint off"); }
    bool StartPrinterController() override {
        log.push_back("controller on");
        return accept;
    }
    bool FilterByte(uint8_t byte) override;
    void StopPrinterController() override { log.push_back("controller off"); }

    bool accept = true;
    std::vector<std::string> log;
    std::string printed;

private:
    std::string tail_;
};

// An engine with every link recorded.
struct CTerminalRig {
    CTestPlatform platform;
    CRecordingViews views;
    CRecordingTransport transport;
    CRecordingScripts scripts;
    CRecordingPrinter printer;
    CRecordingCapture capture;
    CVT420Terminal terminal{platform, TerminalLinks{&views, &transport, &scripts, &printer}};

    void Feed(std::string_view bytes) {
        terminal.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Row text of the current page, first `Columns` characters, trailing blanks removed.
    std::u16string Row(int row) const;
    std::u16string HistoryLine(int index) const;
    uint16_t Attr(int row, int column) const { return terminal.Screen().GetPageLine(row).attributes[column]; }
    void SetByKey(const std::string& key, const std::string& value);
};

// Decodes the escaped notation used in the case files: \e ESC, \r, \n, \t,
// \\ backslash, \xHH one byte, \uHHHH one UTF-16 unit (expectations only).
std::u16string DecodeEscapes(std::string_view text);
std::string ToBytes(const std::u16string& text);
std::string Printable(const std::u16string& text);
