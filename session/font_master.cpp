#include "session/font_master.h"

#include "session/font_catalog.h"
#include "session/font_master_dlg.h"
#include "settings/session_settings.h"

namespace {

// The LineDraw value that draws line characters as graphics.
constexpr int kDrawLines = 1;

}  // namespace

bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face) {
    return RunFontMaster(parent, settings, use, face, CSystemFontCatalog());
}

bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face,
                   const IFontCatalog& fonts) {
    CFontMasterDlg dialog(fonts, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    face = dialog.SelectedFace();
    if (use == FontMasterUse::Display80 && (fonts.Coverage(face) & kGroupLineDrawing) == 0) {
        settings.SetInt(setting::LineDraw, kDrawLines);
    }
    return true;
}
