/*
 * A settings page that edits the 32 button definitions of a session: a list of captions, plus the
 * selected row's caption, action and string. Loading the page fills the list and shows row 0, and
 * choosing a row copies that button into the edits. Set writes the edits straight back into the
 * settings, so saving the page has nothing left to do. Send Sequence strings are shown in key
 * notation and decoded again on Set, while a string left untouched is written back exactly as
 * stored.
 */
#include "shell/page_buttons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "keyboard/key_sequence.h"
#include "settings/session_settings.h"

namespace {

const char kBadSequence[] = "Invalid format in sequence.";

constexpr int kButtons = 32;
// The index of Send Sequence in kActions; the combo index equals the stored action number.
constexpr int kSendSequence = 0;
const QStringList kActions{"Send Sequence", "Execute Script", "Run Script File"};

// Stored strings are 8-bit; Latin-1 carries every byte through the controls.
QString ToQ(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQ(const QString& text) {
    return text.toLatin1().toStdString();
}

// The string as the edit shows it: Send Sequence bytes in key notation,
// script text and file paths as stored.
std::string ShownString(int action, std::string string) {
    if (action == kSendSequence) {
        // EncodeSequence rewrites the bytes in place into the editable key notation, while other
        // actions show their text unchanged.
        EncodeSequence(string);
    }
    return string;
}

}  // namespace

QString ButtonRowText(int i, const std::string& caption) {
    // Rows are numbered from 1 with two digits: for example, row 0 with the caption "Dial" gives
    // "Button #01: Dial".
    return QString::asprintf("Button #%02d: ", i + 1) + ToQ(caption);
}

CPageButtons::CPageButtons(CSettingsSheet& sheet) : CSettingsPage(sheet, "Buttons"), settings_(Settings()) {
    list_ = new QListWidget;
    list_->setObjectName("buttons");
    number_ = new QLabel;
    number_->setObjectName("number");
    caption_ = new QLineEdit;
    caption_->setObjectName("caption");
    action_ = new QComboBox;
    action_->setObjectName("action");
    action_->addItems(kActions);
    string_ = new QPlainTextEdit;
    string_->setObjectName("string");
    auto* set = new QPushButton("&Set");
    set->setObjectName("set");

    auto* listLabel = new QLabel("&Buttons:");
    listLabel->setBuddy(list_);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel("Button #:"));
    numberRow->addWidget(number_);
    numberRow->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow("&Caption:", caption_);
    form->addRow("&Action:", action_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addLayout(numberRow);
    layout->addLayout(form);
    layout->addWidget(string_);
    layout->addWidget(set, 0, Qt::AlignRight);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 (no current item) has nothing to show, and rows changed while the page fills are
        // skipped.
        if (row >= 0 && !IsFilling()) {
            ShowRow(row);
        }
    });
    connect(set, &QPushButton::clicked, this, &CPageButtons::Set);
}

bool CPageButtons::ExchangeSettings(bool save) {
    if (save) {
        // Set has already written each change into the settings, so saving has nothing to copy.
        return true;
    }
    {
        // Signals are blocked so that clear and setCurrentRow do not call ShowRow on a half-filled
        // list; row 0 is then shown once, below.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (int i = 0; i < kButtons; ++i) {
            list_->addItem(ButtonRowText(i, settings_.GetButtonCaption(i)));
        }
        list_->setCurrentRow(0);
    }
    ShowRow(0);
    return true;
}

void CPageButtons::ShowRow(int row) {
    row_ = row;
    const ButtonDefinition button = settings_.GetButton(row);
    number_->setText(QString::number(row + 1));
    caption_->setText(ToQ(settings_.GetButtonCaption(row)));
    // An action no entry stands for shows no choice (and Set keeps it).
    action_->setCurrentIndex(button.action >= 0 && button.action < kActions.size() ? button.action : -1);
    string_->setPlainText(ToQ(ShownString(button.action, button.string)));
    // As the edit holds it: it turns CR LF into line feeds.
    shownString_ = string_->toPlainText();
}

void CPageButtons::Set() {
    const ButtonDefinition stored = settings_.GetButton(row_);
    // When the combo shows no action, the stored action is kept.
    const int action = action_->currentIndex() >= 0 ? action_->currentIndex() : stored.action;
    const QString text = string_->toPlainText();
    std::string string = FromQ(text);
    // The edit is compared with the text as shown, not with the stored string, to tell whether it
    // was changed; otherwise a stored CR LF would look edited and be written back as a bare line
    // feed.
    if (action == stored.action && text == shownString_) {
        string = stored.string;  // untouched: exactly as stored, whatever the edit made of it
    } else if (action == kSendSequence && !DecodeSequence(string)) {
        ShowMessage(kBadSequence);
        return;
    }
    const std::string caption = FromQ(caption_->text());
    settings_.SetButton(row_, caption, action, string);
    const int row = row_;
    {
        // Blocked so that setCurrentRow does not re-enter ShowRow; the explicit ShowRow then
        // reloads the edits and shownString_ from what was just stored.
        const QSignalBlocker quiet(list_);
        list_->item(row)->setText(ButtonRowText(row, caption));
        list_->setCurrentRow(row);
    }
    ShowRow(row);
}
