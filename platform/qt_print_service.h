// The print service of the terminal program: drawing jobs on a QPrinter for
// the chosen CUPS queue, raw jobs through CUPS, and the print-setup dialog.
// A printer Qt cannot print on natively (no printer at all, where Qt would
// quietly write a PDF file instead) is refused.
#pragma once

#include <QPrinter>
#include <memory>
#include <string>

#include "platform/print_service.h"
#include "platform/printer_param.h"

class QWidget;

// Settings of the parameter block applied to a printer, and read back.
void ApplyPrinterParams(QPrinter& printer, const PrinterParams& params);
PrinterParams ReadPrinterParams(const QPrinter& printer);

// A drawing job on a printer that is already set up (the service makes one
// per job; tests make one on a PDF printer).
std::unique_ptr<IDrawingJob> MakeDrawingJob(std::unique_ptr<QPrinter> printer);

class CQtPrintService : public IPrintService {
public:
    std::unique_ptr<IDrawingJob> CreateDrawingJob(const PrinterChoice& printer) override;
    std::unique_ptr<IRawJob> OpenRawJob(const std::string& device, const std::string& document) override;

    // The print-setup dialog primed with `choice`; on OK `choice` holds the
    // chosen queue, its make and model and the parameter block. False when
    // cancelled or when there is no printer (after saying so).
    static bool PrintSetup(QWidget* parent, PrinterChoice& choice);
};
