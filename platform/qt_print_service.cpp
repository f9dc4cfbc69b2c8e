/*
 * Adapts QPrinter and QPainter to IDrawingJob, hands raw jobs to CUPS, and runs the print-setup
 * dialog. NativePrinter turns a queue name into a QPrinter that prints natively. CreateDrawingJob
 * and PrintSetup both start from it and apply the stored parameter block. PrintSetup writes the
 * dialog's result back through ReadPrinterParams and EncodePrinterParams. A drawing job expects
 * SetFont before BeginDocument, then BeginPage and DrawText for each page, and finally EndDocument
 * or Abort.
 */
#include "platform/qt_print_service.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <cstdio>

#include "platform/cups_printing.h"

namespace {

constexpr const char* kCannotSetup = "Cannot setup printer.";

class CQtDrawingJob : public IDrawingJob {
public:
    explicit CQtDrawingJob(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}
    ~CQtDrawingJob() override {
        // A job dropped while its painter is still active is aborted, so the unfinished document
        // is not printed.
        if (painter_.isActive()) {
            Abort();
        }
    }
    CQtDrawingJob(const CQtDrawingJob&) = delete;
    CQtDrawingJob& operator=(const CQtDrawingJob&) = delete;

    int Width() const override { return PrintableArea().width(); }
    int Height() const override { return PrintableArea().height(); }
    // NativePrinter opens printers with HighResolution, so this is the device's own resolution.
    int PixelsPerInch() const override { return printer_->resolution(); }

    bool SetFont(const PrintFontChoice& font, int& cellWidth, int& cellHeight) override {
        font_ = QFont(QString::fromStdString(font.face));
        // A pixel height of zero or below is raised to 1, the smallest size setPixelSize is given.
        font_.setPixelSize(std::max(1, font.pixelHeight));
        font_.setBold(font.bold);
        font_.setFixedPitch(true);
        font_.setStyleHint(QFont::TypeWriter);
        // Measuring against the printer makes the cell sizes device pixels, the same units as
        // Width() and Height().
        const QFontMetrics metrics(font_, printer_.get());
        cellWidth = metrics.horizontalAdvance(QLatin1Char('A'));
        cellHeight = metrics.height();
        ascent_ = metrics.ascent();
        return true;
    }

    bool BeginDocument(const std::string& name) override {
        printer_->setDocName(QString::fromStdString(name));
        // The painter receives font_ only here, so SetFont has to be called before BeginDocument
        // to take effect.
        if (!painter_.begin(printer_.get())) {
            return false;
        }
        painter_.setFont(font_);
        return true;
    }

    // QPainter::begin opened the first page; later pages are new ones.
    bool BeginPage() override {
        // pages_ counts calls. The first call only claims the page that begin() opened, and each
        // later call starts a new page, so the third call opens page three.
        if (pages_++ == 0) {
            return true;
        }
        return printer_->newPage();
    }
    // No page break happens here; it comes from the next BeginPage or from EndDocument. The call
    // only reports whether the painter is still active.
    bool EndPage() override { return painter_.isActive(); }

    void DrawText(int x, int y, const std::u16string& text) override {
        // y is the top of the text cell, but drawText expects a baseline. With y 100 and ascent
        // 40, the baseline lands at 140.
        painter_.drawText(x, y + ascent_,
                          QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }

    bool EndDocument() override { return painter_.end(); }

    void Abort() override {
        // The printer is aborted before the painter ends, so ending the painter does not deliver
        // the document.
        printer_->abort();
        if (painter_.isActive()) {
            painter_.end();
        }
    }

private:
    // The printable area in device pixels, its origin at the painter's origin.
    QRect PrintableArea() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()); }

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QFont font_;
    int ascent_ = 0;
    int pages_ = 0;
};

// A printer on the named queue (empty: the default one); null when Qt has
// no such queue and would write a file instead.
std::unique_ptr<QPrinter> NativePrinter(const std::string& device) {
    // An empty device name selects the default queue, and an unknown name gives a null
    // QPrinterInfo.
    const QPrinterInfo info = device.empty() ? QPrinterInfo::defaultPrinter()
                                             : QPrinterInfo::printerInfo(QString::fromStdString(device));
    if (info.isNull()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // A printer that is not in native format would write a file, so it is refused just like a
    // missing queue.
    if (printer->outputFormat() != QPrinter::NativeFormat || !printer->isValid()) {
        return nullptr;
    }
    return printer;
}

}  // namespace

void ApplyPrinterParams(QPrinter& printer, const PrinterParams& params) {
    if (params.paper) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(*params.paper));
        // An id that names no page size gives an invalid QPageSize and leaves the printer's paper
        // as it was.
        if (size.isValid()) {
            printer.setPageSize(size);
        }
    }
    if (params.orientation) {
        // Any value other than 1 means portrait; the decoder has already limited the value to 0 or
        // 1.
        printer.setPageOrientation(*params.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    if (params.resolution) {
        printer.setResolution(*params.resolution);
    }
    if (params.copies) {
        printer.setCopyCount(*params.copies);
    }
    if (params.duplex) {
        printer.setDuplex(static_cast<QPrinter::DuplexMode>(*params.duplex));
    }
    if (params.colour) {
        printer.setColorMode(*params.colour == 1 ? QPrinter::Color : QPrinter::GrayScale);
    }
}

PrinterParams ReadPrinterParams(const QPrinter& printer) {
    PrinterParams params;
    // A page-size id above kMaxPaperId passes through here but is stored as no value by
    // EncodePrinterParams.
    params.paper = static_cast<int>(printer.pageLayout().pageSize().id());
    params.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    params.resolution = printer.resolution();
    params.copies = printer.copyCount();
    const QPrinter::DuplexMode duplex = printer.duplex();
    // Any mode other than long side or short side, including automatic, is stored as 0.
    params.duplex = duplex == QPrinter::DuplexLongSide ? 1 : duplex == QPrinter::DuplexShortSide ? 2 : 0;
    params.colour = printer.colorMode() == QPrinter::Color ? 1 : 0;
    return params;
}

std::unique_ptr<IDrawingJob> MakeDrawingJob(std::unique_ptr<QPrinter> printer) {
    return std::make_unique<CQtDrawingJob>(std::move(printer));
}

std::unique_ptr<IDrawingJob> CQtPrintService::CreateDrawingJob(const PrinterChoice& choice) {
    std::unique_ptr<QPrinter> printer = NativePrinter(choice.device);
    if (!printer) {
        return nullptr;
    }
    // A block that holds none of our settings (all zero, or without the magic) leaves the printer
    // at its defaults.
    if (const auto params = DecodePrinterParams(choice.parameters.data(), choice.parameters.size())) {
        ApplyPrinterParams(*printer, *params);
    }
    return MakeDrawingJob(std::move(printer));
}

std::unique_ptr<IRawJob> CQtPrintService::OpenRawJob(const std::string& device, const std::string& document) {
    std::string error;
    std::unique_ptr<IRawJob> job = cups_printing::OpenRawJob(device, document, error);
    if (!job) {
        // On failure the CUPS error text goes to stderr, and the caller gets null.
        std::fprintf(stderr, "zorvterm: raw print job on \"%s\" failed: %s\n", device.c_str(), error.c_str());
    }
    return job;
}

bool CQtPrintService::PrintSetup(QWidget* parent, PrinterChoice& choice) {
    std::unique_ptr<QPrinter> printer = NativePrinter(choice.device);
    if (!printer) {
        // When the stored queue is gone, setup starts again from the default queue.
        printer = NativePrinter({});  // the stored queue is gone: start from the default
    }
    if (!printer) {
        // The warning appears only when not even a default queue is available.
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(),
                             QString::fromLatin1(kCannotSetup));
        return false;
    }
    if (const auto params = DecodePrinterParams(choice.parameters.data(), choice.parameters.size())) {
        ApplyPrinterParams(*printer, *params);
    }
    QPrintDialog dialog(printer.get(), parent);
    // These options are turned off, so the dialog offers only the printer and its settings.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Cancelling, or ending with a printer that would not print natively, leaves `choice`
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || printer->outputFormat() != QPrinter::NativeFormat) {
        return false;
    }
    // `choice` is rewritten only after an accepted dialog, with the queue, its make and model, and
    // a fresh block.
    choice.device = printer->printerName().toStdString();
    choice.driver = QPrinterInfo(*printer).makeAndModel().toStdString();
    choice.parameters = EncodePrinterParams(ReadPrinterParams(*printer));
    return true;
}
