// The printing service a session prints through: drawing jobs (text at device
// positions on pages, for page/selection/all printing, auto print and drawn
// transparent printing) and raw jobs (bytes handed to a print queue
// unchanged, for transparent printing). The terminal program implements it
// with the system's printing support; tests use a recording implementation.
//
// Threads: a job belongs to the thread that uses it; the service itself may
// be asked from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

// The font a drawing job draws with: a fixed-pitch face, its height in device
// pixels and its weight.
struct PrintFontChoice {
    std::string face;
    int pixelHeight = 0;
    bool bold = false;
};

// One drawing device with at most one document on it. Coordinates are device
// pixels with the origin at the top left of the printable area.
class IDrawingJob {
public:
    virtual ~IDrawingJob() = default;
    // The printable area in device pixels and the device's pixels per inch.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int PixelsPerInch() const = 0;
    // Selects the font for the following text; false when it cannot be made.
    // `cellWidth` and `cellHeight` receive the extent of "A" in it.
    virtual bool SetFont(const PrintFontChoice& font, int& cellWidth, int& cellHeight) = 0;
    // Starts the document; false when the device refuses it.
    virtual bool BeginDocument(const std::string& name) = 0;
    virtual bool BeginPage() = 0;
    virtual bool EndPage() = 0;
    virtual void DrawText(int x, int y, const std::u16string& text) = 0;
    // Ends the document (it is printed); false when that failed.
    virtual bool EndDocument() = 0;
    // Drops the document: nothing of it is printed.
    virtual void Abort() = 0;
};

// A raw job on a print queue: the bytes reach the printer unchanged.
class IRawJob {
public:
    virtual ~IRawJob() = default;
    // False when the bytes could not be handed over; the job is then dead
    // and later writes fail too.
    virtual bool Write(const uint8_t* data, size_t length) = 0;
    // Ends the document (it is printed).
    virtual bool Close() = 0;
};

class IPrintService {
public:
    virtual ~IPrintService() = default;
    // A drawing device for the printer; null when it cannot be made (no
    // such printer, no printer at all).
    virtual std::unique_ptr<IDrawingJob> CreateDrawingJob(const PrinterChoice& printer) = 0;
    // A raw job named `document` on the queue `device` (empty: the default
    // queue), already started; null when the queue refuses or does not answer.
    virtual std::unique_ptr<IRawJob> OpenRawJob(const std::string& device, const std::string& document) = 0;
};
