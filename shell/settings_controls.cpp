/*
 * Helpers that show a stored setting in a control and read it back. Each read returns the stored
 * value unchanged while the control still shows what it would show for that value, so values the
 * control cannot represent survive a save. CValueRadioGroup pairs each radio button with a stored
 * value. The free functions do the same for check boxes, line edits and list indexes.
 */
#include "shell/settings_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/session_settings.h"

CValueRadioGroup::CValueRadioGroup(const QString& title,
                                   std::initializer_list<std::pair<QString, int>> buttons, Shows rule,
                                   QWidget* parent)
    : QGroupBox(title, parent), rule_(rule), group_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    int id = 0;
    for (const auto& [label, value] : buttons) {
        auto* button = new QRadioButton(label);
        layout->addWidget(button);
        // Button ids equal positions in buttons_, so checkedId() indexes buttons_ directly.
        group_->addButton(button, id++);
        buttons_.emplace_back(button, value);
    }
}

int CValueRadioGroup::ButtonFor(int stored) const {
    // With this rule every value other than the second button's shows the first: for values {0,
    // 1}, a stored 5 checks button 0.
    if (rule_ == Shows::FirstUnlessSecond && buttons_.size() >= 2) {
        return stored == buttons_[1].second ? 1 : 0;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].second == stored) {
            return static_cast<int>(i);
        }
    }
    // A value no button carries checks nothing.
    return -1;
}

int CValueRadioGroup::CheckedButton() const {
    return group_->checkedId();
}

void CValueRadioGroup::Check(int button) {
    if (button >= 0) {
        buttons_[static_cast<size_t>(button)].first->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; clearing needs a pause.
    group_->setExclusive(false);
    for (const auto& entry : buttons_) {
        entry.first->setChecked(false);
    }
    group_->setExclusive(true);
}

void CValueRadioGroup::Show(int stored) {
    Check(ButtonFor(stored));
}

// Unlike Show, this ignores the rule and checks only an exact value, or clears all buttons.
void CValueRadioGroup::Select(int value) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].second == value) {
            Check(static_cast<int>(i));
            return;
        }
    }
    Check(-1);
}

int CValueRadioGroup::Read(int stored) const {
    const int checked = CheckedButton();
    // A stored 5 shown as button 0 under FirstUnlessSecond reads back as 5 while button 0 stays
    // checked.
    if (checked < 0 || checked == ButtonFor(stored)) {
        return stored;
    }
    return buttons_[static_cast<size_t>(checked)].second;
}

void ShowCheck(QCheckBox* box, int stored) {
    box->setChecked(stored != 0);
}

int ReadCheck(const QCheckBox* box, int stored) {
    // A stored 2 with the box still checked reads back as 2, not 1.
    if (box->isChecked() == (stored != 0)) {
        return stored;
    }
    return box->isChecked() ? 1 : 0;
}

QString ToQ(const std::string& text) {
    // fromStdString decodes the bytes as UTF-8.
    return QString::fromStdString(text);
}

std::string FromQ(const QString& text) {
    return text.toStdString();
}

void ShowText(QLineEdit* edit, const CSessionSettings& settings, int index) {
    edit->setText(ToQ(settings.GetString(index)));
}

void StoreText(const QString& text, CSessionSettings& settings, int index) {
    // The setting is written only when the text differs, so an untouched field leaves the stored
    // string as it was.
    if (text != ToQ(settings.GetString(index))) {
        settings.SetString(index, FromQ(text));
    }
}

void StoreText(const QLineEdit* edit, CSessionSettings& settings, int index) {
    StoreText(edit->text(), settings, index);
}

int ReadListChoice(const QComboBox* list, int shownIndex, int stored, const std::vector<int>& values) {
    const int current = list->currentIndex();
    // With no selection, the shown index unchanged, or a position without a value, the stored
    // value is returned.
    if (current < 0 || current == shownIndex || current >= static_cast<int>(values.size())) {
        return stored;
    }
    return values[static_cast<size_t>(current)];
}

void ShowListIndex(QComboBox* list, int index) {
    // An index past the last entry shows nothing.
    list->setCurrentIndex(index < list->count() ? index : -1);
}
