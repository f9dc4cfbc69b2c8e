// The three ways the settings sheet opens: for a live session, for the default
// template, and for a new session from the New Connection dialog. Each copies
// the settings and key map into a sheet, runs it, and on OK carries the copies
// back to where they came from.
#pragma once

#include <QPointer>
#include <functional>

#include "shell/settings_sheet.h"

class CVT420Doc;
class QWidget;

// Runs a sheet modally; true when the user pressed OK. Tests replace it.
using SettingsSheetRunner = std::function<bool(CSettingsSheet&)>;
bool RunSettingsSheetModally(CSettingsSheet& sheet);

// What every opener needs.
struct CSettingsEditor {
    IPlatform* platform = nullptr;
    CTemplateFolders templates;
    CSettingsPageFactories pages = StandardSettingsPages();
    QPointer<QWidget> parent;
    CFontChooser fonts = StandardFontChooser();
    SettingsSheetRunner run = RunSettingsSheetModally;
    // Stamps the main window's layout into settings saved as the default template.
    WindowStateHook stampWindowState;
    // Told of an accepted change of a live session, with every flag as raised
    // before the engine and the view took theirs (the view itself updates the
    // main window's caption and palette).
    std::function<void(CVT420Doc& doc, const CTermChanges& changes)> updateFrame;
};

// The pages of each opener, in order.
std::span<const SettingsPageKind> SessionSheetPages();
std::span<const SettingsPageKind> DefaultSheetPages();
std::span<const SettingsPageKind> NewSessionSheetPages();

// The Settings command with a session window active. On OK the session's
// settings take the sheet's with the changes recorded, the key map is copied,
// and the engine and the session's view apply the changes. True on OK.
bool EditSessionSettings(CVT420Doc& doc, const CSettingsEditor& editor);

// The Settings command with no session window: edits the default template and
// saves it on OK ("Cannot save settings to default file." when that fails).
// True when the template was saved.
bool EditDefaultSettings(const CSettingsEditor& editor);

// The New Connection dialog's "Terminal Settings...": edits a session that is
// not running yet; on OK both copies go back unchanged-flagged. True on OK.
bool EditNewSessionSettings(CSessionSettings& settings, KeyMap& keys, const CSettingsEditor& editor);
