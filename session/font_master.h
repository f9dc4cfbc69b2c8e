// Font Master: the dialog in which the user picks a display or print font that
// holds the character groups the host sends.
#pragma once

#include <QString>

#include "session/cmap_coverage.h"  // the kFontGroup* bits
#include "session/font_catalog.h"   // CheckFontCoverage

class CSessionSettings;
class QWidget;

enum class FontMasterUse { Display80, Display132, Print };

// Opens Font Master over the installed fonts; returns true and fills `face`
// when the user chose one. `settings` is the sheet's copy of the session's
// settings: "Specify a Font" starts its chooser on the font stored for `use`.
bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face);
// The same over `fonts`.
bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face,
                   const IFontCatalog& fonts);
