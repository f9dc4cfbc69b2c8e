// Controls of the settings pages that show a stored value and write a new one
// only when the user changed what they show: a stored value no control can
// show (a script's AutoWrap 2, a Pages of 9) is shown as no choice and kept,
// and a page visited and left unchanged writes back exactly what it found.
#pragma once

#include <QGroupBox>
#include <QString>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CSessionSettings;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// A group of radio buttons, each standing for one value of an integer setting.
class CValueRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    enum class Shows {
        Exact,              // the button whose value equals the setting, else none
        FirstUnlessSecond,  // the second button only for exactly its value, else the first
    };

    CValueRadioGroup(const QString& title, std::initializer_list<std::pair<QString, int>> buttons,
                     Shows rule = Shows::Exact, QWidget* parent = nullptr);

    // Checks the button that stands for `stored`, or none.
    void Show(int stored);
    // `stored` when the user left the group as Show(stored) made it (or
    // nothing is checked); otherwise the value of the checked button.
    int Read(int stored) const;
    // Checks the button of `value` (none when no button has it).
    void Select(int value);

    // The button Show(stored) checks; -1 for none.
    int ButtonFor(int stored) const;
    // The checked button; -1 for none.
    int CheckedButton() const;
    QRadioButton* Button(int i) const { return buttons_[static_cast<size_t>(i)].first; }
    QButtonGroup* Group() const { return group_; }

private:
    void Check(int button);

    std::vector<std::pair<QRadioButton*, int>> buttons_;
    Shows rule_;
    QButtonGroup* group_;
};

// A check box for an integer setting: checked for any nonzero value; a changed
// box stores 1 or 0, an unchanged one keeps the value (2 stays 2).
void ShowCheck(QCheckBox* box, int stored);
int ReadCheck(const QCheckBox* box, int stored);

// Setting texts are bytes; the controls show them as UTF-8.
QString ToQ(const std::string& text);
std::string FromQ(const QString& text);

// A text setting in a one-line edit: StoreText writes only a text the user
// changed, so bytes that are not UTF-8 survive a visit.
void ShowText(QLineEdit* edit, const CSessionSettings& settings, int index);
void StoreText(const QLineEdit* edit, CSessionSettings& settings, int index);
void StoreText(const QString& text, CSessionSettings& settings, int index);

// A list whose position stands for a value: the value of the current entry,
// or `stored` when the current entry is still `shownIndex` (the one shown for
// `stored`, -1 for none) or no entry is current.
int ReadListChoice(const QComboBox* list, int shownIndex, int stored, const std::vector<int>& values);
// Makes entry `index` current, or none for -1.
void ShowListIndex(QComboBox* list, int index);
