// The font rows of the Display and Print pages: a read-only face name, a size,
// "Bold" and "Select Font".
#pragma once

#include <QString>

class CSessionSettings;
class QGroupBox;
class QLayout;
struct CFontControls;

// Builds the controls of one font; `name` prefixes their object names.
QLayout* BuildFontControls(CFontControls& controls, const QString& name);

// The settings of one font: its face, size and bold rows.
struct FontSettings {
    int face;
    int size;
    int bold;
};

void ShowFont(const CFontControls& controls, const CSessionSettings& settings, const FontSettings& rows);
// Writes face and bold, and the size already checked by the page.
void StoreFont(const CFontControls& controls, CSessionSettings& settings, const FontSettings& rows, int size);
