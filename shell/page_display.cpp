// The Display page: screen, cursor, line drawing and the two display fonts.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "session/font_master.h"
#include "settings/session_schema.h"
#include "shell/font_controls.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

namespace {

// The three settings of the 80-column font, which ShowFont and StoreFont read and write.
constexpr FontSettings kNarrowFont{setting::FontName, setting::FontSize, setting::FontBold};
// The same three settings for the 132-column font.
constexpr FontSettings kWideFont{setting::FontName132, setting::FontSize132, setting::FontBold132};

}  // namespace

CPageDisplay::CPageDisplay(CSettingsSheet& sheet) : CSettingsPage(sheet, "Display") {
    // A group whose first button stands for a nonzero value shows it for any
    // nonzero setting; "Underline Cursor" shows only for exactly 1.
    using Shows = CValueRadioGroup::Shows;
    // Each group takes its object name from the schema key of the setting it edits.
    auto group = [](const char* title, std::initializer_list<std::pair<QString, int>> buttons, int index,
                    Shows rule) {
        auto* box = new CValueRadioGroup(title, buttons, rule);
        box->setObjectName(kSessionSchema[index].key);
        return box;
    };
    auto* screen = group("Screen", {{"Dark Screen", 1}, {"Light Screen", 0}}, setting::DarkScreen,
                         Shows::FirstUnlessSecond);
    auto* cursor = group("Cursor", {{"Cursor Visible", 1}, {"Cursor Invisible", 0}}, setting::CursorVisible,
                         Shows::FirstUnlessSecond);
    auto* style = group("Cursor Style", {{"Block Cursor", 0}, {"Underline Cursor", 1}}, setting::CursorType,
                        Shows::FirstUnlessSecond);
    auto* blink = group("Cursor Blink", {{"Blink Cursor", 1}, {"Steady Cursor", 0}}, setting::CursorBlink,
                        Shows::FirstUnlessSecond);
    // Kept as a member so that SelectFont can switch it.
    lineDraw_ =
        group("Line Drawing", {{"Use Display Font", 0}, {"Draw Lines", 1}}, setting::LineDraw, Shows::Exact);
    // groups_ pairs each radio group with its setting, so ExchangeSettings fills and stores all of
    // them in one loop.
    groups_ = {{screen, setting::DarkScreen},
               {cursor, setting::CursorVisible},
               {style, setting::CursorType},
               {blink, setting::CursorBlink},
               {lineDraw_, setting::LineDraw}};

    auto* narrowBox = new QGroupBox("Display Font");
    narrowBox->setLayout(BuildFontControls(narrow_, "font"));
    auto* wideBox = new QGroupBox("Font for 132 Columns");
    auto* wideLayout = new QVBoxLayout(wideBox);
    wideLayout->addLayout(BuildFontControls(wide_, "font132"));
    use80_ = new QCheckBox("Same as 80 Cols");
    use80_->setObjectName("FontUse80");
    wideLayout->addWidget(use80_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(screen, 0, 0);
    layout->addWidget(cursor, 0, 1);
    layout->addWidget(style, 0, 2);
    layout->addWidget(blink, 1, 0);
    layout->addWidget(lineDraw_, 1, 1);
    layout->addWidget(narrowBox, 2, 0, 1, 3);
    layout->addWidget(wideBox, 3, 0, 1, 3);
    // Row 4 takes the spare height, which keeps the groups at the top.
    layout->setRowStretch(4, 1);

    connect(narrow_.select, &QPushButton::clicked, this, [this] { SelectFont(false); });
    connect(wide_.select, &QPushButton::clicked, this, [this] { SelectFont(true); });
}

bool CPageDisplay::ExchangeSettings(bool save) {
    CSessionSettings& settings = Settings();
    if (!save) {
        for (const auto& [group, index] : groups_) {
            group->Show(settings.GetInt(index));
        }
        ShowFont(narrow_, settings, kNarrowFont);
        ShowFont(wide_, settings, kWideFont);
        ShowCheck(use80_, settings.GetInt(setting::FontUse80));
        return true;
    }
    // Both sizes are read before anything is stored. If either read fails, false is returned and
    // no setting changes, so the page is never saved halfway.
    const std::optional<int> narrowSize = ReadInt(narrow_.size, kMinFontSize, kMaxFontSize);
    if (!narrowSize) {
        return false;
    }
    const std::optional<int> wideSize = ReadInt(wide_.size, kMinFontSize, kMaxFontSize);
    if (!wideSize) {
        return false;
    }
    for (const auto& [group, index] : groups_) {
        settings.SetInt(index, group->Read(settings.GetInt(index)));
    }
    StoreFont(narrow_, settings, kNarrowFont, *narrowSize);
    StoreFont(wide_, settings, kWideFont, *wideSize);
    // The checkbox read also gets the stored value, in the same way as the radio groups above.
    settings.SetInt(setting::FontUse80, ReadCheck(use80_, settings.GetInt(setting::FontUse80)));
    return true;
}

// Font Master picks the face; an 80-column face without the line-drawing
// characters switches Line Drawing to "Draw Lines".
void CPageDisplay::SelectFont(bool wide) {
    QString face;
    const CFontChooser& fonts = Sheet().Fonts();
    // A cancelled choice returns here and leaves the name and Line Drawing as they were.
    if (!fonts.choose(this, Settings(), wide ? FontMasterUse::Display132 : FontMasterUse::Display80, face)) {
        return;
    }
    CFontControls& controls = wide ? wide_ : narrow_;
    controls.name->setText(face);
    // Only an 80-column face is checked for line-drawing coverage; a 132-column face never changes
    // Line Drawing.
    if (!wide && (fonts.coverage(face) & kFontGroupLineDrawing) == 0) {
        lineDraw_->Select(1);
    }
}
