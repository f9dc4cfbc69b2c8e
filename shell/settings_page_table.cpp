// The classes of the sheet's pages. A kind left empty here is left out of
// every sheet until its page exists.
#include "shell/settings_sheet.h"

CSettingsPageFactories StandardSettingsPages() {
    CSettingsPageFactories pages;
    return pages;
}
