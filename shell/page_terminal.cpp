// The Terminal page: connection status, page format, modes, history size,
// terminal identity and the answerback message.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "keyboard/key_sequence.h"
#include "settings/page_layout.h"
#include "settings/session_schema.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

namespace {

// Upper bound for the History Lines box; saving rejects anything outside 0..32767.
constexpr int kMaxSaveLines = 32767;

// Order matters: ArrangementForPages maps pages to a position in this list, and StorePageLayout
// reads kPageArrangements at that same position.
const char* const kArrangements[] = {"24 Lines, 6 Pages", "25 Lines, 5 Pages", "36 Lines, 4 Pages",
                                     "48 Lines, 3 Pages", "72 Lines, 2 Pages", "144 Lines, 1 Page"};
constexpr int kArrangementCount = static_cast<int>(std::size(kArrangements));

// Entry i stands for TermID i, for i from 0 to 5.
const char* const kTerminalIds[] = {"VT420 ID", "VT320 ID", "VT220 ID", "VT102 ID", "VT101 ID", "VT100 ID"};
constexpr int kTerminalIdCount = static_cast<int>(std::size(kTerminalIds));

// Position p of the arrangement list stands for 6 - p pages.
int ArrangementForPages(int pages) {
    // Pages 6 gives position 0 (24 lines) and pages 1 gives 5 (144 lines); pages 7 gives -1 and
    // pages 0 gives 6, both out of range, so the result is -1.
    const int position = kArrangementCount - pages;
    return position >= 0 && position < kArrangementCount ? position : -1;
}

int TerminalIdEntry(int id) {
    // Stored ids outside 0..5 give -1.
    return id >= 0 && id < kTerminalIdCount ? id : -1;
}

QString EncodedAnswerBack(const std::string& bytes) {
    // EncodeSequence works in place, so a copy of the stored bytes is turned into key notation for
    // the edit box.
    std::string text = bytes;
    EncodeSequence(text);
    return ToQ(text);
}

// Builds a named radio group. Groups use the Exact rule unless another rule is passed, as Terminal
// Width does.
CValueRadioGroup* Group(const char* title, std::initializer_list<std::pair<QString, int>> buttons,
                        const char* name, CValueRadioGroup::Shows rule = CValueRadioGroup::Shows::Exact) {
    auto* group = new CValueRadioGroup(title, buttons, rule);
    group->setObjectName(name);
    return group;
}

}  // namespace

CPageTerminal::CPageTerminal(CSettingsSheet& sheet) : CSettingsPage(sheet, "Terminal") {
    using Shows = CValueRadioGroup::Shows;
    local_ = Group("Connect Status", {{"On Line", 0}, {"Local", 1}}, "Local");
    columns_ = Group("Terminal Width", {{"80 Columns", 80}, {"132 Columns", 132}}, "Columns",
                     Shows::FirstUnlessSecond);
    auto* autoWrap = Group("Auto Wrap", {{"No Auto Wrap", 0}, {"Auto Wrap", 1}}, "AutoWrap");
    // Here the first button stands for 1: Interpret is 1 and Display is 0.
    auto* interpret = Group("Control Sequences", {{"Interpret", 1}, {"Display", 0}}, "Interpret");
    auto* controls = Group("Control Characters", {{"7-bit Controls", 0}, {"8-bit Controls", 1}}, "8BitChars");
    auto* echo = Group("Local Echo", {{"Echo Off", 0}, {"Echo On", 1}}, "LocalEcho");
    // Each of these groups maps onto one setting for both loading and saving. Terminal Width stays
    // out because StorePageLayout writes it together with pages and lines.
    groups_ = {{local_, setting::Local},
               {autoWrap, setting::AutoWrap},
               {interpret, setting::Interpret},
               {controls, setting::EightBitChars},
               {echo, setting::LocalEcho}};

    arrangement_ = new QComboBox;
    arrangement_->setObjectName("arrangement");
    for (const char* entry : kArrangements) {
        arrangement_->addItem(entry);
    }
    saveLines_ = new QLineEdit;
    saveLines_->setObjectName("SaveLines");
    termId_ = new QComboBox;
    termId_->setObjectName("TermID");
    for (const char* entry : kTerminalIds) {
        termId_->addItem(entry);
    }
    answerBack_ = new QLineEdit;
    answerBack_->setObjectName("AnswerBack");
    hide_ = new QCheckBox("Hide");
    hide_->setObjectName("HideABM");

    auto* groups = new QGridLayout;
    groups->addWidget(local_, 0, 0);
    groups->addWidget(columns_, 0, 1);
    groups->addWidget(autoWrap, 0, 2);
    groups->addWidget(interpret, 1, 0);
    groups->addWidget(controls, 1, 1);
    groups->addWidget(echo, 1, 2);

    auto* answerRow = new QHBoxLayout;
    answerRow->addWidget(answerBack_, 1);
    answerRow->addWidget(hide_);
    auto* fields = new QFormLayout;
    fields->addRow("Page Arrangement:", arrangement_);
    fields->addRow("History Lines:", saveLines_);
    fields->addRow("Terminal ID:", termId_);
    fields->addRow("Answer Back Message:", answerRow);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(fields);
    layout->addStretch(1);

    connect(hide_, &QCheckBox::toggled, this, &CPageTerminal::OnHideToggled);
}

// The edit keeps the real message, masked while "Hide" is checked; unchecking
// it empties the box, so a hidden message can be replaced but not read back.
void CPageTerminal::OnHideToggled(bool hide) {
    answerBack_->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    // The IsFilling check limits the clearing to the user's own toggles, not to changes made while
    // the page fills.
    if (!hide && !IsFilling()) {
        answerBack_->clear();
    }
}

bool CPageTerminal::ExchangeSettings(bool save) {
    CSessionSettings& settings = Settings();
    if (!save) {
        for (const auto& [group, index] : groups_) {
            group->Show(settings.GetInt(index));
        }
        columns_->Show(settings.GetInt(setting::Columns));
        ShowListIndex(arrangement_, ArrangementForPages(settings.GetInt(setting::Pages)));
        saveLines_->setText(QString::number(settings.GetInt(setting::SaveLines)));
        ShowListIndex(termId_, TerminalIdEntry(settings.GetInt(setting::TermID)));
        hide_->setChecked(settings.GetInt(setting::HideABM) != 0);
        // setChecked emits toggled only when the state changes, so the echo mode is applied here
        // explicitly for the loaded state.
        OnHideToggled(hide_->isChecked());
        // Set after Hide is handled, so no clearing above can empty the loaded message.
        answerBack_->setText(EncodedAnswerBack(settings.GetString(setting::AnswerBack)));
        return true;
    }
    // History lines are validated first, and a value outside 0..32767 returns false before any
    // setting is written.
    const std::optional<int> saveLines = ReadInt(saveLines_, 0, kMaxSaveLines);
    if (!saveLines) {
        return false;
    }
    for (const auto& [group, index] : groups_) {
        settings.SetInt(index, group->Read(settings.GetInt(index)));
    }
    StorePageLayout();
    settings.SetInt(setting::SaveLines, *saveLines);
    const int termId = settings.GetInt(setting::TermID);
    // Passes the stored id, its list entry and the ids 0..5 that the six entries stand for.
    settings.SetInt(setting::TermID,
                    ReadListChoice(termId_, TerminalIdEntry(termId), termId, {0, 1, 2, 3, 4, 5}));
    // StoreAnswerBack compares the box against the stored message before HideABM is written.
    StoreAnswerBack();
    settings.SetInt(setting::HideABM, ReadCheck(hide_, settings.GetInt(setting::HideABM)));
    return true;
}

// Pages, lines and columns are written together. An arrangement the user did
// not change keeps the stored pages and lines, even a pair no entry shows.
void CPageTerminal::StorePageLayout() {
    CSessionSettings& settings = Settings();
    int pages = settings.GetInt(setting::Pages);
    int lines = settings.GetInt(setting::Lines);
    const int position = arrangement_->currentIndex();
    // A changed choice takes pages and lines from kPageArrangements. With pages 6 stored, position
    // 0 is the unchanged choice, and picking position 3 writes the pages and lines of
    // kPageArrangements[3]. A stored pages value with no entry gives -1, so any chosen position
    // then counts as a change.
    if (position >= 0 && position != ArrangementForPages(pages)) {
        pages = kPageArrangements[static_cast<size_t>(position)].pages;
        lines = kPageArrangements[static_cast<size_t>(position)].lines;
    }
    // Columns go in the same call as pages and lines, read from the Terminal Width group with the
    // stored width passed to Read.
    settings.SetPageLayout(pages, lines, columns_->Read(settings.GetInt(setting::Columns)));
}

// The message is typed in key notation; text that does not decode is stored as typed.
void CPageTerminal::StoreAnswerBack() {
    CSessionSettings& settings = Settings();
    const QString typed = answerBack_->text();
    // Text equal to the stored message's encoding counts as unedited, so the method returns
    // without decoding or writing.
    if (typed == EncodedAnswerBack(settings.GetString(setting::AnswerBack))) {
        return;
    }
    std::string bytes = FromQ(typed);
    DecodeSequence(bytes);  // leaves the text as typed when it fails
    settings.SetString(setting::AnswerBack, bytes);
}
