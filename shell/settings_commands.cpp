#include "shell/settings_commands.h"

#include <array>
#include <new>
#include <optional>

#include "session/vt420_doc.h"
#include "session/vt420_view.h"

namespace {

using K = SettingsPageKind;

constexpr std::array kSessionPages{K::General, K::International, K::Terminal, K::Display,
                                   K::Print,   K::Communication, K::Keyboard, K::KeyMap,
                                   K::Buttons, K::ColorMap,      K::Palette};
constexpr std::array kDefaultPages{K::General,  K::International, K::Terminal, K::Display,  K::Print,
                                   K::Keyboard, K::KeyMap,        K::Buttons,  K::ColorMap, K::Palette};
constexpr std::array kNewSessionPages{K::General,  K::International, K::Terminal, K::Display, K::Print,
                                      K::Keyboard, K::KeyMap,        K::ColorMap, K::Palette};

const char kCaption[] = "Zorvane";
const char kCannotSaveDefault[] = "Cannot save settings to default file.";
const char kNoMemory[] = "System memory error.";

CSettingsSheetContext ContextOf(const CSettingsEditor& editor, int printMode) {
    CSettingsSheetContext context;
    context.platform = editor.platform;
    context.templates = editor.templates;
    context.printMode = printMode;
    context.fonts = editor.fonts;
    return context;
}

// The Print page's choice as start and stop flags: leaving a mode stops it,
// entering one starts it (1 auto print, 2 printer controller).
void AddPrintModeChange(int from, int to, CTermChanges& changes) {
    if (from == to) {
        return;
    }
    changes.printStop = from;
    changes.printStart = to;
}

}  // namespace

bool RunSettingsSheetModally(CSettingsSheet& sheet) {
    return sheet.exec() == QDialog::Accepted;
}

std::span<const SettingsPageKind> SessionSheetPages() {
    return kSessionPages;
}

std::span<const SettingsPageKind> DefaultSheetPages() {
    return kDefaultPages;
}

std::span<const SettingsPageKind> NewSessionSheetPages() {
    return kNewSessionPages;
}

bool EditSessionSettings(CVT420Doc& doc, const CSettingsEditor& editor) {
    CVT420Terminal& terminal = doc.Terminal();
    int printMode = 0;
    {
        auto guard = terminal.LockScreen();
        printMode = terminal.PrintMode();
    }
    CSettingsSheet sheet(ContextOf(editor, printMode), true, editor.parent);
    {
        // The reader and the scripts change settings meanwhile: copy under the
        // screen guard, which the script setters take too.
        auto guard = terminal.LockScreen();
        sheet.Settings().CopyFrom(doc.Settings());
        sheet.Keys() = doc.Session().Keys();
    }
    sheet.AddPages(SessionSheetPages(), editor.pages);
    // The session may end while the sheet is open (its host hangs up and its
    // windows close); then there is nothing left to apply to.
    const QPointer<CVT420Doc> alive(&doc);
    if (!editor.run(sheet) || alive.isNull()) {
        return false;
    }
    CTermChanges changes;
    {
        auto guard = terminal.LockScreen();
        doc.Settings().ApplyFrom(sheet.Settings(), &changes);
        doc.Session().Keys() = sheet.Keys();
    }
    AddPrintModeChange(printMode, sheet.ChosenPrintMode(), changes);
    const CTermChanges raised = changes;
    terminal.ApplyChanges(changes);
    if (CVT420View* view = doc.CurrentView()) {
        view->ApplySettingsChanges(changes);
    }
    if (editor.updateFrame) {
        editor.updateFrame(doc, raised);
    }
    return true;
}

namespace {

// The default template in a sheet: loaded (a missing or unreadable file leaves
// the defaults), edited, and saved on OK.
bool EditDefaultTemplate(const CSettingsEditor& editor, CSessionSettings& settings, KeyMap& keys) {
    CSessionSettings loaded;
    KeyMap loadedKeys;
    if (LoadTemplate(loaded, loadedKeys, kDefaultTemplateName, *editor.platform, editor.templates)) {
        settings.CopyFrom(loaded);
        keys = loadedKeys;
    }
    CSettingsSheet sheet(ContextOf(editor, 0), false, editor.parent);
    sheet.Settings().CopyFrom(settings);
    sheet.Keys() = keys;
    sheet.AddPages(DefaultSheetPages(), editor.pages);
    if (!editor.run(sheet)) {
        return false;
    }
    settings.CopyFrom(sheet.Settings());
    keys = sheet.Keys();
    if (!SaveTemplate(settings, keys, kDefaultTemplateName, editor.stampWindowState, editor.templates)) {
        editor.platform->MessageBox(kCannotSaveDefault, kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

}  // namespace

bool EditDefaultSettings(const CSettingsEditor& editor) {
    // The store and key map the template is loaded into and saved from.
    std::optional<CSessionSettings> settings;
    std::optional<KeyMap> keys;
    try {
        settings.emplace();
        keys.emplace();
    } catch (const std::bad_alloc&) {
        editor.platform->MessageBox(kNoMemory, kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    return EditDefaultTemplate(editor, *settings, *keys);
}

bool EditNewSessionSettings(CSessionSettings& settings, KeyMap& keys, const CSettingsEditor& editor) {
    CSettingsSheet sheet(ContextOf(editor, 0), false, editor.parent);
    sheet.Settings().CopyFrom(settings);
    sheet.Keys() = keys;
    sheet.AddPages(NewSessionSheetPages(), editor.pages);
    if (!editor.run(sheet)) {
        return false;
    }
    settings.CopyFrom(sheet.Settings());
    keys = sheet.Keys();
    return true;
}
