/*
 * Edits one palette entry at a time. A click on the strip sets the colour index, and the page
 * splits that entry into red, green and blue for three text boxes and three sliders. A box edit or
 * a slider move updates the other control and writes the packed colour into the sheet's session
 * settings at once through StoreColor. It then repaints the swatch and the strip. Loading goes
 * through FillColor, which fills the boxes and then reuses ApplyBoxes, so the boxes, sliders and
 * components_ agree before any user input; signal blockers and IsFilling keep the page's own
 * changes out of the handlers.
 */
#include "shell/page_palette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "settings/session_settings.h"
#include "shell/connection_panels.h"
#include "shell/palette_strip.h"

namespace {

// Top of each slider's range; FillColor sets every slider to 0..255.
constexpr int kMaxComponent = 255;

// One grid row per component, indexed by kRed, kGreen, kBlue (0, 1, 2): the label with its &
// mnemonic, and the object names of the box and slider.
struct ComponentRow {
    const char* label;
    const char* box;
    const char* slider;
};
constexpr ComponentRow kRows[] = {
    {"&RED:", "red", "redSlider"},
    {"&GREEN:", "green", "greenSlider"},
    {"&BLUE:", "blue", "blueSlider"},
};

// The palette entry (0x00BBGGRR) of three components, each cut to 8 bits.
uint32_t ComposeColor(const std::array<int, 3>& rgb) {
    // Red lands in the low byte: {300, 0, 10} gives red 300 & 0xFF = 44 (0x2C) and blue 10 << 16,
    // so 0x000A002C.
    return (static_cast<uint32_t>(rgb[2]) & 0xFF) << 16 | (static_cast<uint32_t>(rgb[1]) & 0xFF) << 8 |
           (static_cast<uint32_t>(rgb[0]) & 0xFF);
}

// The swatch: a plain rectangle in the page's colour.
class CSwatch : public QWidget {
public:
    CSwatch() {
        setObjectName("swatch");
        setMinimumSize(48, 48);
        // Without auto-fill, the Window colour set by Show is never painted.
        setAutoFillBackground(true);
    }
    void Show(const QColor& color) {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, color);
        setPalette(colors);
    }
};

}  // namespace

CPagePalette::CPagePalette(CSettingsSheet& sheet) : CSettingsPage(sheet, "Palette"), settings_(Settings()) {
    strip_ = new CPaletteStrip(settings_);
    strip_->setObjectName("strip");
    indexBox_ = new QLineEdit;
    indexBox_->setObjectName("colorIndex");
    indexBox_->setReadOnly(true);
    auto* swatch = new CSwatch;
    swatch_ = swatch;
    auto* restore = new QPushButton("&Default");
    restore->setObjectName("default");

    auto* grid = new QGridLayout;
    for (int c = kRed; c <= kBlue; ++c) {
        sliders_[c] = new QSlider(Qt::Horizontal);
        sliders_[c]->setObjectName(kRows[c].slider);
        boxes_[c] = new QLineEdit;
        boxes_[c]->setObjectName(kRows[c].box);
        // Keeps the boxes narrow: as wide as eight zeros in the box's font.
        boxes_[c]->setMaximumWidth(boxes_[c]->fontMetrics().horizontalAdvance("00000000"));
        auto* label = new QLabel(kRows[c].label);
        // The buddy lets the label's mnemonic, such as Alt+R, move focus to the box.
        label->setBuddy(boxes_[c]);
        grid->addWidget(label, c, 0);
        grid->addWidget(sliders_[c], c, 1);
        grid->addWidget(boxes_[c], c, 2);
        // Only the user's edits and moves reach the handlers: the page's own
        // changes either emit nothing (textEdited) or run under a signal blocker.
        connect(boxes_[c], &QLineEdit::textEdited, this, [this] {
            if (!IsFilling()) {
                ApplyBoxes();
            }
        });
        // valueChanged also fires for setValue and setRange, so the page makes those calls under a
        // QSignalBlocker, and SliderMoved also checks IsFilling.
        connect(sliders_[c], &QSlider::valueChanged, this, &CPagePalette::SliderMoved);
    }
    // The swatch spans all three component rows in column 3, and column 1 takes the spare width so
    // the sliders stretch.
    grid->addWidget(swatch_, 0, 3, 3, 1);
    grid->setColumnStretch(1, 1);

    auto* indexRow = new QHBoxLayout;
    indexRow->addWidget(new QLabel("Color Index: "));
    indexRow->addWidget(indexBox_);
    indexRow->addStretch(1);
    indexRow->addWidget(restore);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Current Palette:"));
    layout->addWidget(strip_);
    layout->addWidget(new QLabel("(Click a color to change its RGB values)"));
    layout->addLayout(indexRow);
    layout->addWidget(new QLabel("(RGB Values are range from 0 to 255.)"));
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(strip_, &CPaletteStrip::cellClicked, this, &CPagePalette::SelectCell);
    connect(restore, &QPushButton::clicked, this, &CPagePalette::RestoreDefault);
}

bool CPagePalette::ExchangeSettings(bool save) {
    if (save) {
        StoreColor();
    } else {
        FillColor();
    }
    return true;
}

void CPagePalette::FillColor() {
    const uint32_t color = settings_.GetPaletteColor(index_);
    // Splits 0x00BBGGRR: 0x00804020 gives red 32, green 64, blue 128.
    components_ = {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                   static_cast<int>((color >> 16) & 0xFF)};
    indexBox_->setText(QString::number(index_));
    for (int c = kRed; c <= kBlue; ++c) {
        // setText does not emit textEdited, so the box handlers stay quiet here.
        boxes_[c]->setText(QString::number(components_[c]));
        // setRange can clamp the value and emit valueChanged, hence the blocker.
        const QSignalBlocker quiet(sliders_[c]);
        sliders_[c]->setRange(0, kMaxComponent);
    }
    // Reads the boxes just filled back into components_ and the sliders; StoreColor then finds the
    // colour unchanged and writes nothing.
    ApplyBoxes();
}

void CPagePalette::ApplyBoxes() {
    for (int c = kRed; c <= kBlue; ++c) {
        // A slider clamps to 0..255 but components_ keeps the parsed number: a box reading 300
        // leaves the slider at 255 while ComposeColor stores 44.
        components_[c] = LeadingInteger(boxes_[c]->text().toStdString());
        const QSignalBlocker quiet(sliders_[c]);
        sliders_[c]->setValue(components_[c]);
    }
    StoreColor();
    Repaint();
}

void CPagePalette::SliderMoved() {
    if (IsFilling()) {
        return;
    }
    for (int c = kRed; c <= kBlue; ++c) {
        // Only components whose slider differs get new box text, so an untouched box keeps its
        // text as typed, and setText does not loop back into ApplyBoxes.
        if (sliders_[c]->value() != components_[c]) {
            components_[c] = sliders_[c]->value();
            boxes_[c]->setText(QString::number(components_[c]));
        }
    }
    StoreColor();
    Repaint();
}

void CPagePalette::SelectCell(int cell) {
    // index_ is set first, because FillColor and StoreColor read and write the entry at index_.
    index_ = cell;
    Fill();  // the boxes and sliders show that colour
}

void CPagePalette::RestoreDefault() {
    // Resets the whole palette setting, not only the entry at index_; the strip is then repainted
    // so every restored cell shows.
    settings_.ResetSetting(setting::Palette);
    Fill();
    strip_->update();
}

void CPagePalette::StoreColor() {
    const uint32_t color = ComposeColor(components_);
    // Only the low 24 bits of the stored entry are compared, so a stored value that differs just
    // in its top byte counts as unchanged and is not rewritten.
    if ((settings_.GetPaletteColor(index_) & 0xFFFFFF) != color) {
        settings_.SetPaletteColor(index_, color);
    }
}

void CPagePalette::Repaint() {
    // swatch_ holds the CSwatch made in the constructor, so the cast matches.
    static_cast<CSwatch*>(swatch_)->Show(PaletteQColor(ComposeColor(components_)));
    strip_->update();
}
