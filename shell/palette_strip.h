// The strip of the 16 palette colours that the Palette and Color Map pages
// draw and that the user clicks to pick a colour.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <cstdint>

class CSessionSettings;

// A palette entry (0x00BBGGRR) as a colour; the top byte is ignored.
QColor PaletteQColor(uint32_t color);

// The strip inside a control's rectangle: the rectangle made one pixel smaller
// on every side, its right edge exclusive.
QRect StripArea(const QRect& control);
// Cell i (0 to 15) of the strip: from left + i*W/16 up to left + (i+1)*W/16.
QRect StripCell(const QRect& strip, int i);
// The cell under x: the largest i with i*W/16 <= x - left; -1 left of the
// strip (on the control's border), where no cell lies.
int StripCellAt(const QRect& strip, int x);

class CPaletteStrip : public QWidget {
    Q_OBJECT
public:
    // Shows the palette of `settings`, which must outlive the strip.
    explicit CPaletteStrip(const CSessionSettings& settings, QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    // A click on cell 0 to 15.
    void cellClicked(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const CSessionSettings& settings_;
};
