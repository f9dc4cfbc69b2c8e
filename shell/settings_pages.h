// The sheet's own pages: General, International, Terminal, Display, Print and
// Keyboard. Each control carries an object name (the key of its setting where
// it has one) by which tests find it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "shell/settings_page.h"

class CValueRadioGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CPageGeneral : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageGeneral(CSettingsSheet& sheet);
    bool ExchangeSettings(bool save) override;

    // The template list's choice: loads `name` into the sheet; false (with the
    // message shown) when it cannot be loaded.
    bool UseTemplate(const QString& name);
    // The Login Script button's dialog on the page's copies.
    void EditLoginScript();

    // The page's copies of what the Login Script dialog edits.
    const std::string& UserId() const { return userId_; }
    const std::string& Password() const { return password_; }
    const std::string& Script() const { return script_; }

private:
    void UpdateLoginScriptButton();

    QLineEdit* title_;
    std::vector<std::pair<QCheckBox*, int>> checks_;  // each with its setting
    QCheckBox* loginScript_;
    QPushButton* loginScriptButton_;
    QComboBox* templates_;
    std::string userId_;
    std::string password_;
    std::string script_;
};

class CPageIntl : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageIntl(CSettingsSheet& sheet);
    bool ExchangeSettings(bool save) override;

    // "Default Character Sets".
    void UseDefaultCharacterSets();

private:
    QComboBox* primary_;
    QComboBox* secondary_;
    QCheckBox* usingNrc_;
    QComboBox* nrc_;
};

class CPageTerminal : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageTerminal(CSettingsSheet& sheet);
    bool ExchangeSettings(bool save) override;

private:
    void OnHideToggled(bool hide);
    void StorePageLayout();
    void StoreAnswerBack();

    CValueRadioGroup* local_;
    CValueRadioGroup* columns_;
    QComboBox* arrangement_;
    std::vector<std::pair<CValueRadioGroup*, int>> groups_;  // each with its setting
    QLineEdit* saveLines_;
    QComboBox* termId_;
    QLineEdit* answerBack_;
    QCheckBox* hide_;
};

// One font of the Display or Print page: name, size, bold and "Select Font".
struct CFontControls {
    QLineEdit* name = nullptr;
    QLineEdit* size = nullptr;
    QCheckBox* bold = nullptr;
    QPushButton* select = nullptr;
};

class CPageDisplay : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageDisplay(CSettingsSheet& sheet);
    bool ExchangeSettings(bool save) override;

    static constexpr int kMinFontSize = 4;
    static constexpr int kMaxFontSize = 36;

private:
    void SelectFont(bool wide);

    std::vector<std::pair<CValueRadioGroup*, int>> groups_;
    CValueRadioGroup* lineDraw_;
    CFontControls narrow_;
    CFontControls wide_;
    QCheckBox* use80_;
};

class CPagePrint : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPagePrint(CSettingsSheet& sheet);
    bool ExchangeSettings(bool save) override;

    static constexpr int kMinFontSize = 4;
    static constexpr int kMaxFontSize = 64;

private:
    void ShowPrinterName();
    void SetupPrinter();
    void UseDefaultPrinter();
    void SelectFont();

    CValueRadioGroup* printMode_;
    QCheckBox* redirect_;
    QCheckBox* formFeed_;
    QLineEdit* printer_;
    QPushButton* setup_;
    QPushButton* useDefault_;
    CFontControls font_;
    int defaultPrinter_ = 1;  // the page's copy of DefaultPrinter
};

class CPageKeyboard : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPageKeyboard(CSettingsSheet& sheet);
    bool ExchangeSettings(bool save) override;

private:
    std::vector<std::pair<CValueRadioGroup*, int>> groups_;
};

class CKeyboardPicture;
class QPlainTextEdit;
class QStackedWidget;

// The Key Map page: the PC keyboard with each key coloured by its mappings;
// a click picks the key, the check boxes the modifier combination, and "Set"
// stores the mapping shown below into the sheet's key map.
class CPageKeymap : public CSettingsPage {
    Q_OBJECT
public:
    // The kinds of the "Mapping:" list, in list order.
    enum Kind { kNoMapping, kVtKey, kSequence, kMenuItem, kScript, kScriptFile, kKindCount };
    // Where the picture lies on the page.
    static constexpr int kPictureLeft = 20;
    static constexpr int kPictureTop = 7;

    explicit CPageKeymap(CSettingsSheet& sheet);
    bool ExchangeSettings(bool save) override;

    // The key picked by the last click on a key, or 0.
    int CurrentKey() const { return currentKey_; }
    // The VT key "Set" maps to, or 0.
    int PendingVtKey() const { return pendingVtKey_; }
    CKeyboardPicture& Picture() const { return *picture_; }
    // The "Map to VT Key" dialog, as "Change" runs it: the chosen VT key, or
    // 0 when cancelled. Tests replace it.
    std::function<int(QWidget*)> chooseVtKey;

    // The buttons' and lists' actions, as the user starts them.
    void SetMapping();
    void UseDefault();
    void UseTemplate(int index);
    void ChangeVtKey();

    // The menu paths offered for "Map to Menu Item", in list order.
    static const std::vector<const char*>& MenuPaths();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int Combination() const;
    void ColorKey(int key);
    void ColorAllKeys();
    void ShowCurrentKey();
    void ShowKind(int kind);
    void OnKindChosen(int kind);
    bool LoadTemplateKeys(const QString& name);

    CKeyboardPicture* picture_;
    QLineEdit* keyName_;
    QCheckBox* ctrl_;
    QCheckBox* shift_;
    QCheckBox* alt_;
    QComboBox* mapping_;
    QStackedWidget* details_;
    QLineEdit* vtKeyName_;
    QPushButton* change_;
    QPlainTextEdit* text_;
    QComboBox* menuPaths_;
    QComboBox* templates_;
    QPushButton* set_;
    QPushButton* default_;
    int currentKey_ = 0;
    int pendingVtKey_ = 0;
};
