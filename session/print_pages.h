// Text on the pages of one drawing job: cells of the print font laid out in
// lines and columns of the printable area. Page/selection/all printing, auto
// print and drawn transparent printing all write through it. A page is begun
// only when something is drawn on it, so a job never ends with a blank sheet.
#pragma once

#include <memory>
#include <string>

#include "platform/print_service.h"

// The print font as the settings give it (points) and the clamp applied to
// the size when printing: a size from a file or a script may be anything.
struct PrintFontSettings {
    static constexpr int kMinSize = 4;
    static constexpr int kMaxSize = 64;
    std::string face;
    int points = 9;
    bool bold = false;
};

// Why a drawing job could not start.
enum class PrintStart {
    Started,
    NoDevice,    // the device for the printer cannot be made
    NoDocument,  // the device refused the document
};

class CPageWriter {
public:
    // Makes the device, the font and the document `name` on it; `result`
    // tells what failed when the answer is null.
    static std::unique_ptr<CPageWriter> Open(IPrintService& service, const PrinterChoice& printer,
                                             const PrintFontSettings& font, const std::string& name,
                                             PrintStart& result);
    ~CPageWriter();
    CPageWriter(const CPageWriter&) = delete;
    CPageWriter& operator=(const CPageWriter&) = delete;

    int LinesPerPage() const { return linesPerPage_; }
    int ColumnsPerLine() const { return columnsPerLine_; }
    int Line() const { return line_; }
    int Column() const { return column_; }

    // Draws `text` at the start of the current line and moves to the next
    // line (a new page after the last line). False when a page could not be
    // begun or ended.
    bool WriteLine(const std::u16string& text);
    // One character at the current cell; wraps at the right edge.
    bool PutChar(char16_t c);
    // Column 0 of the next line.
    bool NewLine();
    // Ends the open page (if any) so that the next text starts a new one.
    bool EndPage();
    // Ends the open page and the document; false when that failed.
    bool Finish();
    // Drops the document.
    void Abort();

private:
    explicit CPageWriter(std::unique_ptr<IDrawingJob> device);
    bool EnsurePage();
    bool AdvanceLine();

    std::unique_ptr<IDrawingJob> device_;
    int cellWidth_ = 1;
    int cellHeight_ = 1;
    int linesPerPage_ = 1;
    int columnsPerLine_ = 1;
    int line_ = 0;
    int column_ = 0;
    bool pageOpen_ = false;
    bool documentOpen_ = false;
    bool pagesBegun_ = false;
};
