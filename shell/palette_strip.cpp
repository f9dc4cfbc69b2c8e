/*
 * Paints a row of 16 palette colours from the session settings inside a one-pixel border, and
 * turns left clicks into the cell number through cellClicked. The cell geometry is shared, so
 * painting and hit testing always use the same boundaries.
 */
#include "shell/palette_strip.h"

#include <QMouseEvent>
#include <QPainter>

#include "settings/session_settings.h"

namespace {

constexpr int kCells = 16;

// W, the distance from the left edge to the (exclusive) right edge.
int Width(const QRect& strip) {
    return strip.width();
}

}  // namespace

// The low byte is red, so 0x000000FF gives pure red.
QColor PaletteQColor(uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QRect StripArea(const QRect& control) {
    return control.adjusted(1, 1, -1, -1);
}

QRect StripCell(const QRect& strip, int i) {
    // Boundaries use integer division, so cells differ by a pixel. With W = 100, cell 1 covers 6
    // to 12 and cell 15 covers 93 to 100.
    const int left = strip.left() + i * Width(strip) / kCells;
    const int right = strip.left() + (i + 1) * Width(strip) / kCells;
    return QRect(left, strip.top(), right - left, strip.height());
}

int StripCellAt(const QRect& strip, int x) {
    const int offset = x - strip.left();
    for (int i = kCells - 1; i >= 0; --i) {
        // Scanning from the right returns the largest matching cell; x past the right edge still
        // gives 15, and a negative offset matches nothing.
        if (i * Width(strip) / kCells <= offset) {
            return i;
        }
    }
    return -1;
}

CPaletteStrip::CPaletteStrip(const CSessionSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setMinimumHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CPaletteStrip::sizeHint() const {
    return QSize(kCells * 16 + 2, 24);
}

void CPaletteStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect strip = StripArea(rect());
    for (int i = 0; i < kCells; ++i) {
        painter.fillRect(StripCell(strip, i), PaletteQColor(settings_.GetPaletteColor(i)));
    }
}

void CPaletteStrip::mousePressEvent(QMouseEvent* event) {
    const int cell = StripCellAt(StripArea(rect()), event->position().toPoint().x());
    // Clicks with other buttons, or on the left border, emit nothing.
    if (event->button() == Qt::LeftButton && cell >= 0) {
        emit cellClicked(cell);
    }
    QWidget::mousePressEvent(event);
}
