// The Print page: print mode of a live session, transparent printing, the
// printer and the print font.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/font_master.h"
#include "settings/session_schema.h"
#include "shell/font_controls.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

namespace {

// Ties the shared font controls to the print font's name, size and bold settings for ShowFont and
// StoreFont.
constexpr FontSettings kPrintFont{setting::PrintFontName, setting::PrintFontSize, setting::PrintFontBold};

const char kRedirect[] = "Redirect to System Printing";
const char kRedirectNote[] =
    "Note:\nYou should check \"Redirect to System Printing\" when your host doesn't send printing controls.";
// Shown in the printer box instead of a name while defaultPrinter_ is nonzero.
const char kDefaultPrinter[] = "Default Printer";

}  // namespace

CPagePrint::CPagePrint(CSettingsSheet& sheet) : CSettingsPage(sheet, "Print") {
    // The group shows the session's print mode; a changed choice starts or
    // stops printing when the sheet is accepted. Only a live session prints.
    printMode_ =
        new CValueRadioGroup("Print Mode", {{"Normal", 0}, {"Auto Print", 1}, {"Transparent Printing", 2}});
    printMode_->setObjectName("printMode");
    printMode_->setEnabled(sheet.SessionMode());

    redirect_ = new QCheckBox(kRedirect);
    redirect_->setObjectName("Redirect");
    auto* note = new QLabel(kRedirectNote);
    note->setWordWrap(true);
    auto* transparent = new QGroupBox("Transparent Printing");
    auto* transparentLayout = new QHBoxLayout(transparent);
    transparentLayout->addWidget(redirect_);
    transparentLayout->addWidget(note, 1);

    formFeed_ = new QCheckBox("Send FF while finish");
    formFeed_->setObjectName("FFNeeded");

    printer_ = new QLineEdit;
    // Read-only: the shown name changes only through Setup... or Use Default.
    printer_->setReadOnly(true);
    printer_->setObjectName("printerName");
    setup_ = new QPushButton("Setup...");
    setup_->setObjectName("printerSetup");
    useDefault_ = new QPushButton("Use Default");
    useDefault_->setObjectName("useDefaultPrinter");
    auto* printerBox = new QGroupBox("Printer Settings");
    auto* printerLayout = new QHBoxLayout(printerBox);
    printerLayout->addWidget(printer_, 1);
    printerLayout->addWidget(setup_);
    printerLayout->addWidget(useDefault_);

    auto* fontBox = new QGroupBox("Print Font");
    // BuildFontControls fills font_, whose name, size and select members the page uses below.
    fontBox->setLayout(BuildFontControls(font_, "printFont"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printMode_);
    layout->addWidget(transparent);
    layout->addWidget(formFeed_);
    layout->addWidget(printerBox);
    layout->addWidget(fontBox);
    layout->addStretch(1);

    connect(setup_, &QPushButton::clicked, this, &CPagePrint::SetupPrinter);
    connect(useDefault_, &QPushButton::clicked, this, &CPagePrint::UseDefaultPrinter);
    connect(font_.select, &QPushButton::clicked, this, &CPagePrint::SelectFont);
}

void CPagePrint::ShowPrinterName() {
    // A nonzero defaultPrinter_ shows the fixed label; otherwise the stored PrinterName setting is
    // shown, even when it is empty.
    printer_->setText(defaultPrinter_ != 0 ? QString(kDefaultPrinter)
                                           : ToQ(Settings().GetString(setting::PrinterName)));
}

bool CPagePrint::ExchangeSettings(bool save) {
    CSessionSettings& settings = Settings();
    if (!save) {
        // The print mode comes from the sheet, not from the session settings.
        printMode_->Show(Sheet().ChosenPrintMode());
        ShowCheck(redirect_, settings.GetInt(setting::Redirect));
        ShowCheck(formFeed_, settings.GetInt(setting::FFNeeded));
        // Copied into the page so the two printer buttons can flip it without touching the
        // settings until the page is saved.
        defaultPrinter_ = settings.GetInt(setting::DefaultPrinter);
        ShowPrinterName();
        ShowFont(font_, settings, kPrintFont);
        return true;
    }
    // The font size is checked first against kMinFontSize..kMaxFontSize, and an invalid size
    // returns false before anything is written, print mode included.
    const std::optional<int> size = ReadInt(font_.size, kMinFontSize, kMaxFontSize);
    if (!size) {
        return false;
    }
    // The mode goes back to the sheet, not into the session settings.
    Sheet().SetChosenPrintMode(printMode_->Read(Sheet().ChosenPrintMode()));
    settings.SetInt(setting::Redirect, ReadCheck(redirect_, settings.GetInt(setting::Redirect)));
    settings.SetInt(setting::FFNeeded, ReadCheck(formFeed_, settings.GetInt(setting::FFNeeded)));
    // Written back as the printer buttons left it; a printer picked through Setup... was already
    // recorded by PrintSetup.
    settings.SetInt(setting::DefaultPrinter, defaultPrinter_);
    StoreFont(font_, settings, kPrintFont, *size);
    return true;
}

// The platform's print setup on the sheet's settings: a confirmed choice is
// recorded there at once and the page no longer uses the default printer.
void CPagePrint::SetupPrinter() {
    // When PrintSetup returns false, defaultPrinter_ and the shown name stay as they were.
    if (Settings().PrintSetup(Platform())) {
        defaultPrinter_ = 0;
        ShowPrinterName();
    }
}

// Keeps the stored driver, device and parameters.
void CPagePrint::UseDefaultPrinter() {
    // Only the page's flag changes here; it reaches the settings when the page is saved.
    defaultPrinter_ = 1;
    ShowPrinterName();
}

void CPagePrint::SelectFont() {
    QString face;
    // Only a chosen face changes the name box; size and bold stay as shown, and nothing is stored
    // until the page is saved.
    if (Sheet().Fonts().choose(this, Settings(), FontMasterUse::Print, face)) {
        font_.name->setText(face);
    }
}
