// A drawn keyboard: the PC keyboard of the Key Map page or the VT keyboard of
// the "Map to VT Key" dialog and the VT keyboard window. Each key is a face
// with its label inside the key's rectangles (keyboard/keyboard_pictures.h);
// filling a key gives its face a colour and draws its label again on top.
// The picture only paints: its owner takes the mouse and hit-tests.
#pragma once

#include <QColor>
#include <QWidget>
#include <span>
#include <vector>

#include "keyboard/keyboard_pictures.h"

// The colours keys are filled with.
namespace key_colors {
inline const QColor kYellow{255, 255, 0};
inline const QColor kRed{255, 0, 0};
inline const QColor kGreen{0, 255, 0};
inline const QColor kGrey{192, 192, 192};
}  // namespace key_colors

class CKeyboardPicture : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Pc, Vt };

    // Every key starts grey. The picture is transparent for the mouse.
    explicit CKeyboardPicture(Kind kind, QWidget* parent = nullptr);

    std::span<const CKeyRect> Rects() const { return rects_; }
    // The key at (x, y) of the picture, or 0.
    int HitTest(QPoint point) const;

    // Gives key `code` the colour and repaints it (nothing for an unknown code).
    void FillKey(int code, const QColor& color);
    QColor KeyColor(int code) const;

    // The point that shows a key's colour: 4 pixels left of and above the
    // lower right corner of the key's rectangle (Return of the VT keyboard:
    // its lower one). (-1, -1) for an unknown code.
    QPoint FillPoint(int code) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintKey(QPainter& painter, int code) const;
    QString Label(int code) const;

    Kind kind_;
    std::span<const CKeyRect> rects_;
    std::vector<QColor> colors_;  // by key code; index 0 unused
};
