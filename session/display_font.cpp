/*
 * Turns a point size into a pixel character cell. The cell height is points × dpi ÷ 72, the pixel
 * size shrinks until the font's line height fits that height, and letter spacing pads each glyph's
 * advance to the whole-pixel cell width.
 */
#include "session/display_font.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtMath>

namespace {

QFont BaseFont(const QString& face, int pixelSize, bool bold) {
    QFont font(face);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setKerning(false);
    return font;
}

}  // namespace

void CDisplayFont::Create(const QString& face, int points, bool bold, double dpi) {
    // For example, 10 points at 96 dpi gives 960 / 72 = 13 pixels after integer truncation; a
    // result of 0 is raised to 1.
    const int height = qMax(1, static_cast<int>(points * dpi) / 72);
    // The largest em size whose line height still fits the wanted cell height.
    int pixelSize = height;
    QFont font = BaseFont(face, pixelSize, bold);
    // The loop stops at a pixel size of 1, even if the line height is still too tall.
    while (pixelSize > 1 && QFontMetrics(font).height() > height) {
        font.setPixelSize(--pixelSize);
    }
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('A'));
    cellWidth_ = qMax(1, qCeil(advance));
    // The height and ascent come from the final, possibly shrunk font.
    cellHeight_ = QFontMetrics(font).height();
    ascent_ = QFontMetrics(font).ascent();
    // For example, an advance of 7.2 gives a cell 8 pixels wide and 0.8 pixels of added spacing
    // per glyph.
    font.setLetterSpacing(QFont::AbsoluteSpacing, cellWidth_ - advance);
    normal_ = font;
    underlined_ = font;
    underlined_.setUnderline(true);
}
