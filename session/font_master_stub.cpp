// Stand-in for Font Master until the dialog itself is built: the platform's
// font chooser limited to fixed-pitch scalable fonts, and no coverage check
// (every group counts as covered).
#include <QFontDialog>

#include "session/font_master.h"
#include "settings/session_schema.h"
#include "settings/session_settings.h"

bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face) {
    const int index = use == FontMasterUse::Print        ? setting::PrintFontName
                      : use == FontMasterUse::Display132 ? setting::FontName132
                                                         : setting::FontName;
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, QFont(QString::fromStdString(settings.GetString(index))), parent, "Font",
                             QFontDialog::MonospacedFonts | QFontDialog::ScalableFonts);
    if (ok) {
        face = chosen.family();
    }
    return ok;
}

int CheckFontCoverage(const QString& face) {
    (void)face;
    return kFontGroupBasicLatin | kFontGroupExtendedLatin | kFontGroupCyrillic | kFontGroupGreek |
           kFontGroupLineDrawing;
}
