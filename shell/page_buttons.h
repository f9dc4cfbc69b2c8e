// The Buttons page of the settings sheet: caption, action and string of the
// 32 buttons of the button palette, each confirmed with "Set".
#pragma once

#include <QString>
#include <string>

#include "shell/settings_page.h"

class CSessionSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The list row of button i (0 to 31): "Button #%02d: %s" with i + 1 and the caption.
QString ButtonRowText(int i, const std::string& caption);

class CPageButtons : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageButtons(CSettingsSheet& sheet);

    // Filling lists the 32 rows and shows the first. Storing adds nothing:
    // "Set" stored every change.
    bool ExchangeSettings(bool save) override;

    int SelectedRow() const { return row_; }

private:
    void ShowRow(int row);
    void Set();

    CSessionSettings& settings_;
    int row_ = 0;
    QString shownString_;  // the string edit's text as ShowRow left it
    QListWidget* list_;
    QLabel* number_;
    QLineEdit* caption_;
    QComboBox* action_;
    QPlainTextEdit* string_;
};
