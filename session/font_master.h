// Font Master: the dialog in which the user picks a display or print font that
// holds the character groups the host sends.
#pragma once

#include <QString>

class CSessionSettings;
class QWidget;

enum class FontMasterUse { Display80, Display132, Print };

// Bits of a coverage result, one per character group.
inline constexpr int kFontGroupBasicLatin = 1;
inline constexpr int kFontGroupExtendedLatin = 2;
inline constexpr int kFontGroupCyrillic = 4;
inline constexpr int kFontGroupGreek = 8;
inline constexpr int kFontGroupLineDrawing = 16;

// Opens Font Master for a display or print font; returns true and fills `face`
// when the user chose one. `settings` is the sheet's copy of the session's
// settings (the font being replaced is read from it for `use`).
bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face);

// The character groups (kFontGroup* bits) that the font `face` covers; 0 when
// its character map cannot be read.
int CheckFontCoverage(const QString& face);
