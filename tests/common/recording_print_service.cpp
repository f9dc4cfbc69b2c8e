/*
 * Records what print jobs do, for tests to inspect afterwards. Each job the service hands out
 * holds a reference to the service and the index of its own record, and every job call that
 * touches a record takes the service's lock first. PageRows and DrawnRows turn recorded text
 * pieces back into rows of characters, so tests can compare printed pages as strings.
 */
#include "tests/common/recording_print_service.h"

#include <algorithm>

namespace {

class CRecordingDrawingJob : public IDrawingJob {
public:
    // The job keeps an index rather than a pointer into drawings, because later push_backs may
    // move the elements; the service must outlive the job.
    CRecordingDrawingJob(CRecordingPrintService& service, size_t index) : service_(service), index_(index) {}

    int Width() const override { return service_.width; }
    int Height() const override { return service_.height; }
    int PixelsPerInch() const override { return service_.pixelsPerInch; }
    bool SetFont(const PrintFontChoice& font, int& cellWidth, int& cellHeight) override {
        std::lock_guard guard(service_.lock);
        Record().font = font;
        cellWidth = service_.cellWidth;
        cellHeight = service_.cellHeight;
        return true;
    }
    bool BeginDocument(const std::string& name) override {
        std::lock_guard guard(service_.lock);
        Record().document = name;
        // The name is recorded even when the document is refused.
        return service_.acceptDocuments;
    }
    bool BeginPage() override {
        std::lock_guard guard(service_.lock);
        // pagesBegun counts successful BeginPage calls across all jobs; with failBeginPageAt 2 the
        // first two pages open and the third fails, whichever jobs they belong to.
        if (service_.failBeginPageAt >= 0 && service_.pagesBegun >= service_.failBeginPageAt) {
            return false;
        }
        ++service_.pagesBegun;
        Record().pages.emplace_back();
        Record().pageOpen = true;
        return true;
    }
    bool EndPage() override {
        std::lock_guard guard(service_.lock);
        // Returns false when no page was open, as with a second EndPage in a row.
        const bool wasOpen = Record().pageOpen;
        Record().pageOpen = false;
        return wasOpen;
    }
    void DrawText(int x, int y, const std::u16string& text) override {
        std::lock_guard guard(service_.lock);
        RecordedDrawing& record = Record();
        // Text drawn while no page is open is dropped.
        if (record.pageOpen) {
            record.pages.back().push_back(RecordedText{x, y, text});
        }
    }
    bool EndDocument() override {
        std::lock_guard guard(service_.lock);
        Record().ended = true;
        return true;
    }
    void Abort() override {
        std::lock_guard guard(service_.lock);
        Record().aborted = true;
    }

private:
    RecordedDrawing& Record() { return service_.drawings[index_]; }

    CRecordingPrintService& service_;
    size_t index_;
};

class CRecordingRawJob : public IRawJob {
public:
    CRecordingRawJob(CRecordingPrintService& service, size_t index) : service_(service), index_(index) {}

    bool Write(const uint8_t* data, size_t length) override {
        std::lock_guard guard(service_.lock);
        if (!service_.acceptWrites) {
            return false;
        }
        RecordedRaw& record = service_.raws[index_];
        record.bytes.append(reinterpret_cast<const char*>(data), length);
        record.writes.push_back(length);
        return true;
    }
    bool Close() override {
        std::lock_guard guard(service_.lock);
        service_.raws[index_].closed = true;
        return true;
    }

private:
    CRecordingPrintService& service_;
    size_t index_;
};

}  // namespace

std::unique_ptr<IDrawingJob> CRecordingPrintService::CreateDrawingJob(const PrinterChoice& printer) {
    std::lock_guard guard(lock);
    if (!hasPrinter) {
        return nullptr;
    }
    // A fresh record with no font, document or pages, and all flags false.
    drawings.push_back(RecordedDrawing{printer, {}, {}, {}, false, false, false});
    return std::make_unique<CRecordingDrawingJob>(*this, drawings.size() - 1);
}

std::unique_ptr<IRawJob> CRecordingPrintService::OpenRawJob(const std::string& device,
                                                            const std::string& document) {
    std::lock_guard guard(lock);
    // No record is made for a refused job.
    if (!hasPrinter || !acceptRawJobs) {
        return nullptr;
    }
    raws.push_back(RecordedRaw{device, document, {}, {}, false});
    return std::make_unique<CRecordingRawJob>(*this, raws.size() - 1);
}

std::vector<std::string> CRecordingPrintService::PageRows(const std::vector<RecordedText>& page,
                                                          int cellWidth) {
    std::map<int, std::string> rows;
    for (const RecordedText& piece : page) {
        std::string& row = rows[piece.y];
        // x is a pixel position: with cellWidth 6, a piece at x 12 starts in column 2, and text
        // "ab" pads the row to "  ab".
        const size_t column = static_cast<size_t>(piece.x / cellWidth);
        if (row.size() < column + piece.text.size()) {
            row.resize(column + piece.text.size(), ' ');
        }
        for (size_t i = 0; i < piece.text.size(); ++i) {
            // Characters outside Latin-1 become '?'; a later piece overwrites an earlier one where
            // their columns meet.
            row[column + i] = static_cast<char>(piece.text[i] < 0x100 ? piece.text[i] : '?');
        }
    }
    std::vector<std::string> result;
    // The map orders rows by y, so they come out top to bottom whatever order they were drawn in.
    for (auto& [y, row] : rows) {
        result.push_back(row);
    }
    return result;
}

std::vector<std::string> CRecordingPrintService::DrawnRows(size_t index) const {
    std::lock_guard guard(lock);
    std::vector<std::string> rows;
    // at throws for an index with no drawing; rows of all pages are joined into one list with no
    // separator between pages.
    for (const std::vector<RecordedText>& page : drawings.at(index).pages) {
        std::vector<std::string> pageRows = PageRows(page, cellWidth);
        rows.insert(rows.end(), pageRows.begin(), pageRows.end());
    }
    return rows;
}
