// The classes of the sheet's pages. A kind left empty here is left out of
// every sheet until its page exists.
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

CSettingsPageFactories StandardSettingsPages() {
    using K = SettingsPageKind;
    CSettingsPageFactories pages;
    pages[K::General] = MakeSettingsPage<CPageGeneral>;
    pages[K::International] = MakeSettingsPage<CPageIntl>;
    pages[K::Terminal] = MakeSettingsPage<CPageTerminal>;
    pages[K::Display] = MakeSettingsPage<CPageDisplay>;
    pages[K::Print] = MakeSettingsPage<CPagePrint>;
    pages[K::Keyboard] = MakeSettingsPage<CPageKeyboard>;
    pages[K::KeyMap] = MakeSettingsPage<CPageKeymap>;
    return pages;
}
