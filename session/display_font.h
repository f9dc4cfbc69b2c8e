// The display font of one session, shared by all its windows: a normal and an
// underlined font of one fixed-pitch face, and the character cell they fill.
#pragma once

#include <QFont>
#include <QString>

class CDisplayFont {
public:
    // The size range the settings accept for a display font, in points.
    static constexpr int kMinSettingSize = 4;
    static constexpr int kMaxSettingSize = 36;

    // Builds both fonts for `points` at `dpi` dots per inch (the screen's
    // logical resolution): the cell is as high as size × dpi ÷ 72 pixels
    // allow, and as wide as the face's advance of "A", rounded up. Every glyph
    // advances by exactly one cell, so a run of text lands on the grid.
    void Create(const QString& face, int points, bool bold, double dpi);

    const QFont& Normal() const { return normal_; }
    const QFont& Underlined() const { return underlined_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // Baseline offset from the top of a cell.
    int Ascent() const { return ascent_; }

private:
    QFont normal_;
    QFont underlined_;
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
};
