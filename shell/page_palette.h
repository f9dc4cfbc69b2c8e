// The Palette page of the settings sheet: the 16 colours of the palette, one
// at a time in three RGB boxes and sliders, written into the sheet's settings
// as the user works.
#pragma once

#include <array>

#include "shell/settings_page.h"

class CSessionSettings;
class CPaletteStrip;
class QLineEdit;
class QSlider;

class CPagePalette : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPagePalette(CSettingsSheet& sheet);

    // Filling shows the colour at the colour index; storing writes the
    // current colour once more and is always accepted.
    bool ExchangeSettings(bool save) override;

    int ColorIndex() const { return index_; }

private:
    enum Component { kRed, kGreen, kBlue };

    void FillColor();
    void ApplyBoxes();
    void SliderMoved();
    void SelectCell(int cell);
    void RestoreDefault();
    // Stores (red, green, blue) at the colour index; an unchanged colour is
    // left as stored.
    void StoreColor();
    void Repaint();

    CSessionSettings& settings_;
    int index_ = 0;
    std::array<int, 3> components_{};  // red, green, blue as read from the boxes
    CPaletteStrip* strip_;
    QLineEdit* indexBox_;
    std::array<QSlider*, 3> sliders_{};
    std::array<QLineEdit*, 3> boxes_{};
    QWidget* swatch_;
};
