// The transparent-print job of a session: the bytes the host sends in
// printer-controller mode, with the end sequence CSI 4 i taken out, either
// handed raw to a print queue in 1024-byte blocks or drawn as text on pages.
//
// Threads: not locked. The session serialises every call (the reader's bytes
// and the end timer's EndJob) under the engine's screen lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/print_service.h"
#include "session/print_pages.h"

class CPrinterController {
public:
    static constexpr size_t kBufferSize = 1024;
    // The name of every raw document.
    static constexpr const char* kRawDocumentName = "Zorvane Printing";

    // What a new job is made of, read from the settings when it opens.
    struct JobSettings {
        PrinterChoice printer;
        bool drawn = false;     // Redirect: text drawn on pages instead of raw bytes
        bool formFeed = false;  // FFNeeded: a raw job ends with a form feed
        PrintFontSettings font;
        std::string title;  // the drawn document's name
    };

    // `translate` maps a received byte to the character a drawn job prints
    // (the session's live character sets).
    explicit CPrinterController(std::function<char16_t(uint8_t)> translate);
    ~CPrinterController();
    CPrinterController(const CPrinterController&) = delete;
    CPrinterController& operator=(const CPrinterController&) = delete;

    // Opens a job on `service` (null: no printing), or keeps the one still
    // open (a new section of it). A drawn job tells why it failed through `result`; a raw one that the
    // queue refuses reports NoDevice.
    bool OpenJob(IPrintService* service, const JobSettings& settings, PrintStart& result);
    // One byte received in printer-controller mode; false when it completes
    // the end sequence.
    bool FilterByte(uint8_t b);
    // The same for a run of bytes: plain bytes go out in blocks. Returns the
    // bytes taken; `ended` when the last of them completed the end sequence.
    size_t FilterRun(const uint8_t* data, size_t length, bool& ended);
    // Hands the buffered raw bytes to the queue.
    void Flush();
    // Ends the job: a raw one gets its form feed first when asked for.
    void EndJob();
    bool Active() const { return active_; }

private:
    enum FilterState : uint8_t { Idle, SawEscape, SawCsi, SawCsi4, SawCsi5 };

    bool OpenDrawn(IPrintService& service, const JobSettings& settings, PrintStart& result);
    bool OpenRaw(IPrintService& service, const JobSettings& settings);
    // Outputs the part of a control sequence seen so far.
    void OutputPending();
    // The filter in its idle state: the start of a sequence or an output byte.
    void FilterIdle(uint8_t b);
    void OutputByte(uint8_t b);
    void OutputBytes(const uint8_t* data, size_t length);
    void DrawByte(uint8_t b);

    std::function<char16_t(uint8_t)> translate_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t count_ = 0;
    bool eightBit_ = false;
    bool active_ = false;
    FilterState filterState_ = Idle;
    bool formFeed_ = false;
    bool drawn_ = false;
    // A raw write failed: the rest of the job is dropped (not reported).
    bool writeFailed_ = false;
    std::unique_ptr<IRawJob> raw_;
    std::unique_ptr<CPageWriter> pages_;
};
