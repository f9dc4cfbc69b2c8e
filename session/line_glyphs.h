// Line graphics for the box-drawing characters of the DEC special graphics
// set: each is drawn as lines through the centre of its cell, so boxes join
// across cells whatever the font, and stay crisp on high-density screens.
#pragma once

#include <QLineF>
#include <QSize>
#include <array>
#include <vector>

class QColor;
class QPainter;

class CLineGlyphCache {
public:
    static constexpr int kGlyphCount = 11;

    // The glyph of a box-drawing character, or -1 for any other character.
    static int GlyphFor(char16_t c);

    // Fills the cell at (x, y) with `back` and draws glyph `glyph` over it in
    // `fore`. The line segments are computed once per cell size.
    void Draw(QPainter& painter, int x, int y, QSize cell, int glyph, const QColor& fore, const QColor& back);

private:
    void Build(QSize cell);

    QSize cell_;  // the size the segments were built for; empty initially
    std::array<std::vector<QLineF>, kGlyphCount> segments_;
};
