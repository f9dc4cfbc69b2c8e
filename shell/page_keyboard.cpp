// The Keyboard page: keypad, cursor keys, new line, bells, Backarrow and Num Lock.
#include <QGridLayout>

#include "settings/session_schema.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

namespace {

struct KeyboardGroup {
    const char* title;
    const char* first;
    int firstValue;
    const char* second;
    int secondValue;
    int setting;
};

// The value a button stores does not follow its position. For example, Numeric Keypad is the first
// button and stores 1, while No New Line is also first and stores 0.
constexpr KeyboardGroup kGroups[] = {
    {"Keypad Mode", "Numeric Keypad", 1, "Application Keypad", 0, setting::NumericKeypad},
    {"Cursor Key Mode", "Normal Cursor", 1, "Application Cursor", 0, setting::CursorKeys},
    {"New Line Mode", "No New Line", 0, "New Line", 1, setting::NewLine},
    {"Margin Bell", "Margin Bell Off", 0, "Margin Bell On", 1, setting::MarginBell},
    {"Warning Bell", "Warning Bell Off", 0, "Warning Bell On", 1, setting::WarningBell},
    {"Backarrow Key", "Delete", 1, "Back Space", 0, setting::BackArrow},
    {"Num Lock Key", "PF1", 0, "Switch Keypad Mode", 1, setting::NumLock},
};

}  // namespace

CPageKeyboard::CPageKeyboard(CSettingsSheet& sheet) : CSettingsPage(sheet, "Keyboard") {
    auto* layout = new QGridLayout(this);
    int cell = 0;
    for (const KeyboardGroup& entry : kGroups) {
        auto* group = new CValueRadioGroup(
            entry.title, {{entry.first, entry.firstValue}, {entry.second, entry.secondValue}});
        group->setObjectName(kSessionSchema[entry.setting].key);
        groups_.emplace_back(group, entry.setting);
        // Two groups per row: cells 0 and 1 go on row 0, and the seventh group (cell 6) goes on
        // row 3, column 0.
        layout->addWidget(group, cell / 2, cell % 2);
        ++cell;
    }
    // After the loop cell is 7, so row 4 (7 / 2 + 1) takes the spare height, one past row 3, the
    // last row in use.
    layout->setRowStretch(cell / 2 + 1, 1);
}

bool CPageKeyboard::ExchangeSettings(bool save) {
    CSessionSettings& settings = Settings();
    for (const auto& [group, index] : groups_) {
        if (save) {
            // Storing needs no check, so the page always returns true.
            settings.SetInt(index, group->Read(settings.GetInt(index)));
        } else {
            group->Show(settings.GetInt(index));
        }
    }
    return true;
}
