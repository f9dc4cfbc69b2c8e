#include "session/line_glyphs.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace {

// The edges of a cell a glyph's lines reach from the centre.
enum Edge : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

struct GlyphShape {
    char16_t character;
    unsigned edges;
};

// Glyph index order: horizontal, vertical, the four corners, the four tees
// and the cross.
constexpr GlyphShape kGlyphs[CLineGlyphCache::kGlyphCount] = {
    {u'\u2500', kLeft | kRight},                // ─
    {u'\u2502', kUp | kDown},                   // │
    {u'\u250C', kDown | kRight},                // ┌
    {u'\u2510', kDown | kLeft},                 // ┐
    {u'\u2514', kUp | kRight},                  // └
    {u'\u2518', kUp | kLeft},                   // ┘
    {u'\u251C', kUp | kDown | kRight},          // ├
    {u'\u2524', kUp | kDown | kLeft},           // ┤
    {u'\u252C', kLeft | kRight | kDown},        // ┬
    {u'\u2534', kLeft | kRight | kUp},          // ┴
    {u'\u253C', kLeft | kRight | kUp | kDown},  // ┼
};

}  // namespace

int CLineGlyphCache::GlyphFor(char16_t c) {
    for (int i = 0; i < kGlyphCount; ++i) {
        if (kGlyphs[i].character == c) {
            return i;
        }
    }
    return -1;
}

// One-pixel lines through the centre pixel (x = width ÷ 2, y = height ÷ 2),
// each running from the centre to the edges the glyph names. The half-pixel
// offset puts a line exactly on a pixel column, which keeps it sharp when the
// painter scales to the device pixel ratio.
void CLineGlyphCache::Build(QSize cell) {
    cell_ = cell;
    const qreal cx = cell.width() / 2 + 0.5;
    const qreal cy = cell.height() / 2 + 0.5;
    const qreal right = cell.width();
    const qreal bottom = cell.height();
    for (int i = 0; i < kGlyphCount; ++i) {
        std::vector<QLineF>& lines = segments_[i];
        lines.clear();
        const unsigned edges = kGlyphs[i].edges;
        if ((edges & (kLeft | kRight)) != 0) {
            lines.emplace_back((edges & kLeft) != 0 ? 0.0 : cx - 0.5, cy,
                               (edges & kRight) != 0 ? right : cx + 0.5, cy);
        }
        if ((edges & (kUp | kDown)) != 0) {
            lines.emplace_back(cx, (edges & kUp) != 0 ? 0.0 : cy - 0.5, cx,
                               (edges & kDown) != 0 ? bottom : cy + 0.5);
        }
    }
}

void CLineGlyphCache::Draw(QPainter& painter, int x, int y, QSize cell, int glyph, const QColor& fore,
                           const QColor& back) {
    painter.fillRect(x, y, cell.width(), cell.height(), back);
    if (glyph < 0 || glyph >= kGlyphCount) {
        return;
    }
    if (cell != cell_) {
        Build(cell);
    }
    QPen pen(fore);
    pen.setWidthF(1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    painter.setPen(pen);
    // Exact coverage: a half-pixel centred one-pixel line fills whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(x, y);
    painter.drawLines(segments_[glyph].data(), static_cast<int>(segments_[glyph].size()));
    painter.restore();
}
