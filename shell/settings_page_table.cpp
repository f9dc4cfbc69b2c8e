// The classes of the sheet's pages. A kind left empty here is left out of
// every sheet until its page exists.
#include "shell/page_buttons.h"
#include "shell/page_color_map.h"
#include "shell/page_palette.h"
#include "shell/page_trans.h"
#include "shell/settings_sheet.h"

CSettingsPageFactories StandardSettingsPages() {
    CSettingsPageFactories pages;
    pages[SettingsPageKind::Communication] = MakeSettingsPage<CPageTrans>;
    pages[SettingsPageKind::Buttons] = MakeSettingsPage<CPageButtons>;
    pages[SettingsPageKind::ColorMap] = MakeSettingsPage<CPageColorMap>;
    pages[SettingsPageKind::Palette] = MakeSettingsPage<CPagePalette>;
    return pages;
}
