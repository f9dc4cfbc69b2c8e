// A print service for tests: records every drawing and raw job (pages, text
// positions, bytes and how each job ended) and fails where told.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print_service.h"

struct RecordedText {
    int x = 0;
    int y = 0;
    std::u16string text;
};

struct RecordedDrawing {
    PrinterChoice printer;
    PrintFontChoice font;
    std::string document;
    std::vector<std::vector<RecordedText>> pages;
    bool pageOpen = false;
    bool ended = false;
    bool aborted = false;
};

struct RecordedRaw {
    std::string device;
    std::string document;
    std::string bytes;
    std::vector<size_t> writes;  // the size of each write
    bool closed = false;
};

class CRecordingPrintService : public IPrintService {
public:
    std::unique_ptr<IDrawingJob> CreateDrawingJob(const PrinterChoice& printer) override;
    std::unique_ptr<IRawJob> OpenRawJob(const std::string& device, const std::string& document) override;

    // The text of a recorded page, one string per row (by y), each row's
    // pieces placed by x in cells of `cellWidth`; Latin-1 only.
    static std::vector<std::string> PageRows(const std::vector<RecordedText>& page, int cellWidth);
    // Every row of every page of drawing `index`, in order.
    std::vector<std::string> DrawnRows(size_t index) const;

    // Answers (set before use).
    bool hasPrinter = true;
    bool acceptDocuments = true;
    bool acceptRawJobs = true;
    bool acceptWrites = true;
    int width = 480;
    int height = 540;
    int pixelsPerInch = 72;
    int cellWidth = 6;
    int cellHeight = 10;
    // BeginPage fails from this page on (counted over the whole service).
    int failBeginPageAt = -1;

    // Records; lock `lock` while jobs may run on another thread.
    mutable std::mutex lock;
    std::vector<RecordedDrawing> drawings;
    std::vector<RecordedRaw> raws;
    int pagesBegun = 0;
};
