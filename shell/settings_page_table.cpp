// The classes of the sheet's pages. A kind left empty here is left out of
// every sheet until its page exists.
#include "shell/page_buttons.h"
#include "shell/page_color_map.h"
#include "shell/page_palette.h"
#include "shell/page_trans.h"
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
    pages[K::Communication] = MakeSettingsPage<CPageTrans>;
    pages[K::Keyboard] = MakeSettingsPage<CPageKeyboard>;
    pages[K::Buttons] = MakeSettingsPage<CPageButtons>;
    pages[K::ColorMap] = MakeSettingsPage<CPageColorMap>;
    pages[K::Palette] = MakeSettingsPage<CPagePalette>;
    return pages;
}
