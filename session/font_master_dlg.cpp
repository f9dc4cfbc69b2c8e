/*
 * Lets the user tick the character groups a font must cover. The user then either lists the
 * catalogue's matching candidates in CAvailableFontsDlg, or picks a face with the catalogue's
 * chooser and has its coverage compared with the ticks. groups_ mirrors the check boxes:
 * ReadGroups copies the boxes into it before each action, and SetGroups writes it back to them.
 * selected_ follows the read-only edit box, which only the two actions fill, and OK needs that box
 * to be non-empty.
 */
#include "session/font_master_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt_platform.h"
#include "session/font_catalog.h"
#include "transport/transport.h"

namespace {

constexpr char kCaption[] = "Font Master";
// Box i stands for bit 1 << i, so this order has to follow the bit order of the FontGroup bits.
constexpr std::array<const char*, kFontGroupCount> kGroupLabels = {
    "Basic Latin characters for most Latin languages",
    "Extended Latin characters for Central and East European",
    "Cyrillic characters for Slavic languages",
    "Greek characters",
    "Line drawing characters",
};
constexpr char kIntro[] = "Font Master allows you to select font for displaying or printing characters.";
constexpr char kExplanation[] =
    "You may want Font Master to find a font which includes required character sets, or you can specify "
    "particular font you'd like to use, and Font Master will check the font then tell you what character "
    "sets that font supports.";
constexpr char kNote[] =
    "Note: ASCII characters are always required.\nThis version of Zorvane only support "
    "TrueType fonts.";
constexpr char kNoneFound[] = "Cannot find any font meet your requirement.";
constexpr char kMismatch[] =
    "The selected font doesn't match all character set requirements.\nDo you want to use it anyway and "
    "change the character set requirements?";
constexpr char kSelectFont[] = "Please select a font.";
constexpr char kClickName[] = "Please select a font by click its name.";
constexpr char kSampleText[] = "AaBb123\n";

// The label is made without a parent; the layout it is added to gives it the dialog as parent.
QLabel* WrappedLabel(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    return label;
}

// Warnings carry the application caption, while the mismatch question carries kCaption.
void Warn(QWidget* owner, const char* text) {
    ShowMessageBox(owner, text, CTransport::kAppCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace

CFontMasterDlg::CFontMasterDlg(const IFontCatalog& fonts, QWidget* parent) : QDialog(parent), fonts_(fonts) {
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(kIntro));
    layout->addWidget(WrappedLabel(kExplanation));

    auto* groups = new QGroupBox;
    auto* groupsLayout = new QVBoxLayout(groups);
    for (size_t i = 0; i < groupBoxes_.size(); ++i) {
        groupBoxes_[i] = new QCheckBox(kGroupLabels[i]);
        // Names such as "group0" let code find each box by its bit index.
        groupBoxes_[i]->setObjectName(QStringLiteral("group%1").arg(i));
        groupsLayout->addWidget(groupBoxes_[i]);
    }
    layout->addWidget(groups);
    layout->addWidget(WrappedLabel(kNote));

    auto* actions = new QHBoxLayout;
    auto* getAvailable = new QPushButton("Get Available Fonts");
    getAvailable->setObjectName("getAvailableFonts");
    auto* specify = new QPushButton("Specify a Font");
    specify->setObjectName("specifyFont");
    actions->addWidget(getAvailable);
    actions->addWidget(specify);
    layout->addLayout(actions);

    auto* selectedRow = new QHBoxLayout;
    selectedRow->addWidget(new QLabel("Selected Font:"));
    selectedEdit_ = new QLineEdit;
    selectedEdit_->setObjectName("selectedFont");
    selectedEdit_->setReadOnly(true);
    selectedRow->addWidget(selectedEdit_);
    layout->addLayout(selectedRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(getAvailable, &QPushButton::clicked, this, &CFontMasterDlg::GetAvailableFonts);
    connect(specify, &QPushButton::clicked, this, &CFontMasterDlg::SpecifyFont);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFontMasterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFontMasterDlg::reject);
    // Pushes the starting value (Basic Latin only) into the boxes, so the ticks and groups_ agree
    // from the start.
    SetGroups(groups_);
}

void CFontMasterDlg::SetGroups(unsigned groups) {
    // Bits outside kAllFontGroups are dropped first. For example, 5 ticks boxes 0 and 2 and clears
    // the rest, provided kAllFontGroups keeps those bits.
    groups_ = groups & kAllFontGroups;
    for (size_t i = 0; i < groupBoxes_.size(); ++i) {
        groupBoxes_[i]->setChecked((groups_ >> i & 1u) != 0);
    }
}

void CFontMasterDlg::ReadGroups() {
    // The value is rebuilt from scratch each time, so the ticks as they stand now are the only
    // source.
    groups_ = 0;
    for (size_t i = 0; i < groupBoxes_.size(); ++i) {
        groups_ |= groupBoxes_[i]->isChecked() ? 1u << i : 0u;
    }
}

void CFontMasterDlg::GetAvailableFonts() {
    ReadGroups();
    // With no groups ticked, required is 0 and every candidate matches.
    const QStringList matching = ListMatchingFonts(fonts_, groups_);
    // An empty result only warns; the earlier selection stays.
    if (matching.isEmpty()) {
        Warn(this, kNoneFound);
        return;
    }
    CAvailableFontsDlg available(matching, this);
    // Cancelling the list keeps the previous selection.
    if (available.exec() == QDialog::Accepted) {
        selected_ = available.Chosen();
        selectedEdit_->setText(selected_);
    }
}

// A named font: a font lacking required groups is taken only when the user
// agrees to drop those requirements.
void CFontMasterDlg::SpecifyFont() {
    // The chooser opens on the current selection, or on the caller's start face while nothing is
    // selected yet.
    QString face = selected_.isEmpty() ? chooserStart_ : selected_;
    if (!fonts_.ChooseFont(this, face)) {
        return;
    }
    ReadGroups();
    // These are the required bits the face lacks: ticks 0b0111 against coverage 0b0101 leave
    // 0b0010 missing.
    const unsigned missing = groups_ & ~fonts_.Coverage(face);
    if (missing != 0) {
        // Answering No leaves both the selection and the ticks unchanged. Answering Yes clears
        // only the missing boxes, so the ticks then match the face.
        if (ShowMessageBox(this, kMismatch, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
        SetGroups(groups_ & ~missing);
    }
    selected_ = face;
    selectedEdit_->setText(selected_);
}

void CFontMasterDlg::accept() {
    // The selection is taken from the edit box at the moment OK is pressed.
    selected_ = selectedEdit_->text();
    if (selected_.isEmpty()) {
        Warn(this, kSelectFont);
        return;
    }
    // The ticks are read again, so Groups() reflects changes made after the last action.
    ReadGroups();
    QDialog::accept();
}

CAvailableFontsDlg::CAvailableFontsDlg(const QStringList& faces, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Available Fonts");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The Font Master has found following available fonts:"));
    list_ = new QListWidget;
    list_->setObjectName("fonts");
    // A sorted copy, compared without case, so "a" comes before "B" even though 'B' has the lower
    // code.
    QStringList sorted = faces;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list_->addItems(sorted);
    layout->addWidget(list_);

    layout->addWidget(new QLabel("Sample Text:"));
    sample_ = new QLabel;
    sample_->setObjectName("sample");
    // Leaves room for the sample text at kSamplePixelSize.
    sample_->setMinimumHeight(2 * kSamplePixelSize);
    sample_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(sample_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("Select");
    layout->addWidget(buttons);

    // ShowSample returns early when there is no current item.
    connect(list_, &QListWidget::currentItemChanged, this, &CAvailableFontsDlg::ShowSample);
    // A double-click passes through the same check as Select.
    connect(list_, &QListWidget::itemDoubleClicked, this, &CAvailableFontsDlg::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAvailableFontsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAvailableFontsDlg::reject);
}

void CAvailableFontsDlg::ShowSample() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return;
    }
    QFont font(item->text());
    font.setPixelSize(kSamplePixelSize);
    font.setFixedPitch(true);
    sample_->setFont(font);
    sample_->setText(kSampleText);
}

void CAvailableFontsDlg::accept() {
    const QListWidgetItem* item = list_->currentItem();
    // A current item is not enough on its own; it must also be selected.
    if (item == nullptr || !item->isSelected()) {
        Warn(this, kClickName);
        return;
    }
    chosen_ = item->text();
    QDialog::accept();
}
