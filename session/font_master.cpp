/*
 * Connects Font Master to the session settings. RunFontMaster starts the dialog's chooser on the
 * face stored for the requested use, runs the dialog modally and hands back the face chosen. The
 * shorter overload uses the installed fonts.
 */
#include "session/font_master.h"

#include "session/font_master_dlg.h"
#include "settings/session_schema.h"
#include "settings/session_settings.h"

namespace {

// The setting holding the face a "Select Font" button replaces.
int FaceSetting(FontMasterUse use) {
    switch (use) {
        case FontMasterUse::Display132:
            return setting::FontName132;
        case FontMasterUse::Print:
            return setting::PrintFontName;
        case FontMasterUse::Display80:
            break;
    }
    // Display80 ends up here, as does any value outside the three listed cases.
    return setting::FontName;
}

}  // namespace

bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face) {
    return RunFontMaster(parent, settings, use, face, CSystemFontCatalog());
}

bool RunFontMaster(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face,
                   const IFontCatalog& fonts) {
    CFontMasterDlg dialog(fonts, parent);
    dialog.SetChooserStart(QString::fromStdString(settings.GetString(FaceSetting(use))));
    // On Cancel, `face` is left untouched.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    face = dialog.SelectedFace();
    return true;
}
