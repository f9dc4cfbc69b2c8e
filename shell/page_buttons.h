// The Buttons page of the settings sheet: caption, action and string of the
// 32 buttons of the button palette, each confirmed with "Set".
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "platform/platform.h"

class CSessionSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The list row of button i (0 to 31): "Button #%02d: %s" with i + 1 and the caption.
QString ButtonRowText(int i, const std::string& caption);

class CPageButtons : public QWidget {
    Q_OBJECT
public:
    CPageButtons(CSessionSettings& settings, IPlatform& platform, QWidget* parent = nullptr);

    // Fills the 32 rows and shows the first.
    void Fill();
    // Every change was stored by "Set"; always accepted.
    bool Store() { return true; }

    int SelectedRow() const { return row_; }

private:
    void ShowRow(int row);
    void Set();

    CSessionSettings& settings_;
    IPlatform& platform_;
    int row_ = 0;
    QString shownString_;  // the string edit's text as ShowRow left it
    QListWidget* list_;
    QLabel* number_;
    QLineEdit* caption_;
    QComboBox* action_;
    QPlainTextEdit* string_;
};
