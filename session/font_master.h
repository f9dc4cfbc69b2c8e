// Font Master for the settings pages' "Select Font" buttons.
#pragma once

#include <QString>

class CSessionSettings;
class IFontCatalog;
class QWidget;

// Which font a "Select Font" button chooses.
enum class FontMasterUse { Display80, Display132, Print };

// Runs Font Master over the installed fonts. On OK `face` holds the chosen
// face and the result is true. For the 80-column display font, a face without
// the line-drawing characters also sets LineDraw ("Draw Lines") in `settings`.
bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face);
// The same over `fonts`.
bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face,
                   const IFontCatalog& fonts);
