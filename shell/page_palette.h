// The Palette page of the settings sheet: the 16 colours of the palette, one
// at a time in three RGB boxes and sliders, written into the sheet's settings
// as the user works.
#pragma once

#include <QWidget>
#include <array>

class CSessionSettings;
class CPaletteStrip;
class QLineEdit;
class QSlider;

class CPagePalette : public QWidget {
    Q_OBJECT
public:
    CPagePalette(CSessionSettings& settings, QWidget* parent = nullptr);

    // Shows the colour at the colour index from the settings.
    void Fill();
    // Stores the current colour once more; always accepted.
    bool Store();

    int ColorIndex() const { return index_; }

private:
    enum Component { kRed, kGreen, kBlue };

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
