/*
 * Filters the bytes received in printer-controller mode and removes the end sequence CSI 4 i.
 * Everything else goes either to a 1024-byte buffer that Flush writes to a raw queue job, or byte
 * by byte through DrawByte onto CPageWriter pages. OpenJob resets the filter state and picks the
 * path. FilterRun or FilterByte then drive a small state machine, and OutputPending replays a
 * partial sequence when the next byte breaks it. EndJob adds the optional form feed, flushes and
 * closes. Bytes filtered while no job is active are dropped by OutputByte.
 */
#include "session/printer_controller.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kEsc = 0x1B;
// The single-byte 8-bit form of CSI, which counts the same as ESC [ in the filter.
constexpr uint8_t kCsi = 0x9B;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;

}  // namespace

CPrinterController::CPrinterController(std::function<char16_t(uint8_t)> translate)
    : translate_(std::move(translate)) {}

CPrinterController::~CPrinterController() {
    // Ending here flushes the buffered raw bytes and closes the queue job, so an open job is not
    // lost when the controller is destroyed.
    if (active_) {
        EndJob();
    }
}

bool CPrinterController::OpenJob(IPrintService* service, const JobSettings& settings, PrintStart& result) {
    result = PrintStart::Started;
    // A job that is still open simply continues. Its drawn_ and formFeed_ keep the values of the
    // job's first OpenJob, whatever `settings` say now.
    if (active_) {
        return true;
    }
    // The buffer is allocated on the first open and reused by every later job.
    if (!buffer_) {
        buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
    }
    // Reset before the null check, so a failed open still leaves an empty buffer and an idle
    // filter.
    count_ = 0;
    filterState_ = Idle;
    formFeed_ = settings.formFeed;
    drawn_ = settings.drawn;
    writeFailed_ = false;
    if (service == nullptr) {
        result = PrintStart::NoDevice;
        return false;
    }
    active_ = drawn_ ? OpenDrawn(*service, settings, result) : OpenRaw(*service, settings);
    // OpenRaw never touches `result`, so a refused raw job arrives here still Started and is
    // turned into NoDevice. A drawn failure keeps the reason CPageWriter::Open gave.
    if (!active_ && result == PrintStart::Started) {
        result = PrintStart::NoDevice;
    }
    return active_;
}

bool CPrinterController::OpenDrawn(IPrintService& service, const JobSettings& settings, PrintStart& result) {
    pages_ = CPageWriter::Open(service, settings.printer, settings.font, settings.title, result);
    return pages_ != nullptr;
}

bool CPrinterController::OpenRaw(IPrintService& service, const JobSettings& settings) {
    raw_ = service.OpenRawJob(settings.printer.device, kRawDocumentName);
    return raw_ != nullptr;
}

// The end sequence is CSI 4 i with CSI as ESC [ or 0x9B. A byte that breaks a
// partial sequence is examined again as a possible start of one, so that
// ESC ESC [ 4 i still ends the mode; a repeated CSI 5 i is dropped.
bool CPrinterController::FilterByte(uint8_t b) {
    switch (filterState_) {
        case Idle:
            FilterIdle(b);
            return true;
        case SawEscape:
            if (b == '[') {
                filterState_ = SawCsi;
                return true;
            }
            break;
        case SawCsi:
            if (b == '4' || b == '5') {
                filterState_ = b == '4' ? SawCsi4 : SawCsi5;
                return true;
            }
            break;
        case SawCsi4:
            if (b == 'i') {
                filterState_ = Idle;
                // The caller learns that the mode has ended. None of the four sequence bytes is
                // ever output.
                return false;
            }
            break;
        case SawCsi5:
            if (b == 'i') {
                filterState_ = Idle;
                return true;
            }
            break;
    }
    // The sequence was broken. Its bytes go out as received, and `b` is filtered again from Idle.
    // Example: ESC [ 4 x outputs ESC, [, 4 and then x.
    OutputPending();
    filterState_ = Idle;
    FilterIdle(b);
    return true;
}

size_t CPrinterController::FilterRun(const uint8_t* data, size_t length, bool& ended) {
    ended = false;
    size_t i = 0;
    while (i < length) {
        if (filterState_ == Idle) {
            // Scans ahead to the next ESC or CSI, so a plain stretch goes out in one OutputBytes
            // call instead of byte by byte.
            size_t plain = i;
            while (plain < length && data[plain] != kEsc && data[plain] != kCsi) {
                ++plain;
            }
            OutputBytes(data + i, plain - i);
            i = plain;
            if (i == length) {
                break;
            }
        }
        // `i` is advanced before the check, so the count returned includes the final 'i'. Example:
        // "ab ESC [ 4 i cd" (8 bytes) returns 6 with `ended` true, which leaves "cd" to the
        // caller.
        if (!FilterByte(data[i++])) {
            ended = true;
            break;
        }
    }
    return i;
}

void CPrinterController::OutputBytes(const uint8_t* data, size_t length) {
    // Drawn bytes need per-byte translation, and without an active job OutputByte discards them.
    if (!active_ || drawn_) {
        for (size_t i = 0; i < length; ++i) {
            OutputByte(data[i]);
        }
        return;
    }
    while (length > 0) {
        // The buffer is flushed only when full and before copying. Example: with count_ 1000 and
        // 100 new bytes, 24 are copied, the buffer is flushed, then 76 more are copied.
        if (count_ == kBufferSize) {
            Flush();
        }
        const size_t n = std::min(length, kBufferSize - count_);
        std::memcpy(buffer_.get() + count_, data, n);
        count_ += n;
        data += n;
        length -= n;
    }
}

void CPrinterController::FilterIdle(uint8_t b) {
    if (b == kEsc) {
        eightBit_ = false;
        filterState_ = SawEscape;
    } else if (b == kCsi) {
        eightBit_ = true;
        filterState_ = SawCsi;
    } else {
        OutputByte(b);
    }
}

void CPrinterController::OutputPending() {
    if (filterState_ == Idle) {
        return;
    }
    // eightBit_ records which introducer started the sequence, so the replay reproduces the
    // received bytes: a lone 0x9B, or ESC followed by [.
    if (eightBit_) {
        OutputByte(kCsi);
    } else {
        OutputByte(kEsc);
        if (filterState_ == SawEscape) {
            return;
        }
        OutputByte('[');
    }
    if (filterState_ == SawCsi4 || filterState_ == SawCsi5) {
        OutputByte(filterState_ == SawCsi4 ? '4' : '5');
    }
}

void CPrinterController::OutputByte(uint8_t b) {
    // No job is open, so the byte is discarded.
    if (!active_) {
        return;
    }
    if (drawn_) {
        DrawByte(b);
        return;
    }
    if (count_ == kBufferSize) {
        Flush();
    }
    buffer_[count_++] = b;
}

// LF moves to the next line; other controls are not printed.
void CPrinterController::DrawByte(uint8_t b) {
    if (b == kLineFeed) {
        pages_->NewLine();
    } else if (b >= 0x20) {
        pages_->PutChar(translate_(b));
    }
}

void CPrinterController::Flush() {
    if (!active_ || drawn_ || count_ == 0) {
        return;
    }
    // After a failed write, later blocks are skipped, but count_ is still reset, so the buffer
    // keeps cycling and its bytes are discarded.
    if (!writeFailed_ && !raw_->Write(buffer_.get(), count_)) {
        writeFailed_ = true;
    }
    count_ = 0;
}

void CPrinterController::EndJob() {
    if (!active_) {
        return;
    }
    if (drawn_) {
        pages_->Finish();
        pages_.reset();
    } else {
        if (formFeed_) {
            // Sent while active_ is still true, so the form feed is buffered and reaches the queue
            // in the Flush below.
            OutputByte(kFormFeed);
        }
        Flush();
        raw_->Close();
        raw_.reset();
    }
    active_ = false;
    // Clears any half-seen sequence so that it cannot carry into the next job.
    filterState_ = Idle;
}
