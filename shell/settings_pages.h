// The sheet's own pages: General, International, Terminal, Display, Print and
// Keyboard. Each control carries an object name (the key of its setting where
// it has one) by which tests find it.
#pragma once

#include <array>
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
