/*
 * CPageWriter wraps one IDrawingJob and is built only by Open, which sets the font, derives the
 * grid of cells and begins the document. Each write goes through EnsurePage, which begins a page
 * only when it is needed. AdvanceLine ends the page after its last line. Finish or Abort closes
 * the document, and the destructor aborts one that is still open.
 */
#include "session/print_pages.h"

#include <algorithm>

namespace {

PrintFontChoice DeviceFont(const PrintFontSettings& font, int pixelsPerInch) {
    const int points = std::clamp(font.points, PrintFontSettings::kMinSize, PrintFontSettings::kMaxSize);
    // Points are clamped to 4–64 and converted to device pixels, with both the resolution and the
    // result at least 1. For example, 9 pt at 600 pixels per inch gives 9 × 600 / 72 = 75 pixels.
    return PrintFontChoice{font.face, std::max(1, points * std::max(1, pixelsPerInch) / 72), font.bold};
}

}  // namespace

std::unique_ptr<CPageWriter> CPageWriter::Open(IPrintService& service, const PrinterChoice& printer,
                                               const PrintFontSettings& font, const std::string& name,
                                               PrintStart& result) {
    std::unique_ptr<IDrawingJob> device = service.CreateDrawingJob(printer);
    if (!device) {
        result = PrintStart::NoDevice;
        return nullptr;
    }
    std::unique_ptr<CPageWriter> writer(new CPageWriter(std::move(device)));
    IDrawingJob& job = *writer->device_;
    int width = 0;
    int height = 0;
    // SetFont reports the cell size through width and height; if it fails, that counts as
    // NoDevice.
    if (!job.SetFont(DeviceFont(font, job.PixelsPerInch()), width, height)) {
        result = PrintStart::NoDevice;
        return nullptr;
    }
    // At least one cell per line and one line per page, whatever the font
    // and the paper say.
    writer->cellWidth_ = std::max(1, width);
    writer->cellHeight_ = std::max(1, height);
    // For example, a printable height of 6000 with 75-pixel cells gives 80 lines per page.
    writer->linesPerPage_ = std::max(1, job.Height() / writer->cellHeight_);
    writer->columnsPerLine_ = std::max(1, job.Width() / writer->cellWidth_);
    if (!job.BeginDocument(name)) {
        // The job is aborted before the writer is dropped; documentOpen_ is still false, so the
        // destructor does nothing more.
        job.Abort();
        result = PrintStart::NoDocument;
        return nullptr;
    }
    writer->documentOpen_ = true;
    result = PrintStart::Started;
    return writer;
}

CPageWriter::CPageWriter(std::unique_ptr<IDrawingJob> device) : device_(std::move(device)) {}

CPageWriter::~CPageWriter() {
    if (documentOpen_) {
        Abort();
    }
}

bool CPageWriter::EnsurePage() {
    if (!pageOpen_) {
        pageOpen_ = device_->BeginPage();
        // Records whether any page was ever begun, which Finish needs.
        pagesBegun_ = pagesBegun_ || pageOpen_;
    }
    return pageOpen_;
}

bool CPageWriter::AdvanceLine() {
    column_ = 0;
    if (++line_ < linesPerPage_) {
        return true;
    }
    line_ = 0;
    return EndPage();
}

bool CPageWriter::EndPage() {
    if (!pageOpen_) {
        return true;
    }
    pageOpen_ = false;
    return device_->EndPage();
}

bool CPageWriter::WriteLine(const std::u16string& text) {
    if (!EnsurePage()) {
        return false;
    }
    device_->DrawText(0, cellHeight_ * line_, text);
    return AdvanceLine();
}

bool CPageWriter::PutChar(char16_t c) {
    if (!EnsurePage()) {
        return false;
    }
    device_->DrawText(cellWidth_ * column_, cellHeight_ * line_, std::u16string(1, c));
    // Reaching columnsPerLine_ wraps to the next line.
    if (++column_ < columnsPerLine_) {
        return true;
    }
    return AdvanceLine();
}

bool CPageWriter::NewLine() {
    return AdvanceLine();
}

bool CPageWriter::Finish() {
    const bool pageEnded = EndPage();
    documentOpen_ = false;
    // When no page was ever begun, the document is aborted and Finish counts as success.
    if (!pagesBegun_) {
        device_->Abort();  // nothing was drawn: no sheet at all
        return true;
    }
    // If the last page failed to end, the whole document is dropped.
    if (!pageEnded) {
        device_->Abort();
        return false;
    }
    return device_->EndDocument();
}

void CPageWriter::Abort() {
    documentOpen_ = false;
    pageOpen_ = false;
    device_->Abort();
}
