// The settings sheet: the modal tabbed dialog "Zorvane Settings" in which the
// user edits a copy of a session's settings and key map. The pages edit the
// sheet's copies; only OK carries them back, and only through the opener
// (settings_commands.h) that made the sheet.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "keyboard/key_map.h"
#include "platform/platform.h"
#include "session/font_master.h"
#include "settings/session_settings.h"
#include "settings/templates.h"

class CSettingsPage;
class CSettingsSheet;
class QTabWidget;

// Every page the sheet can hold, in the order the sheet shows them.
enum class SettingsPageKind {
    General,
    International,
    Terminal,
    Display,
    Print,
    Communication,
    Keyboard,
    KeyMap,
    Buttons,
    ColorMap,
    Palette,
};
inline constexpr int kSettingsPageKindCount = static_cast<int>(SettingsPageKind::Palette) + 1;

// Makes one page for a sheet. The sheet owns the page once added.
using SettingsPageFactory = std::function<std::unique_ptr<CSettingsPage>(CSettingsSheet&)>;

// Which class stands for each page kind; a kind without a factory is left out
// of every sheet (a page that does not exist yet keeps its place in the order).
struct CSettingsPageFactories {
    std::array<SettingsPageFactory, kSettingsPageKindCount> make;

    SettingsPageFactory& operator[](SettingsPageKind kind) { return make[static_cast<size_t>(kind)]; }
    const SettingsPageFactory& operator[](SettingsPageKind kind) const {
        return make[static_cast<size_t>(kind)];
    }
};

// The program's pages (settings_page_table.cpp).
CSettingsPageFactories StandardSettingsPages();

template <typename Page>
std::unique_ptr<CSettingsPage> MakeSettingsPage(CSettingsSheet& sheet) {
    return std::make_unique<Page>(sheet);
}

// How the pages' "Select Font" buttons pick a font and check what it covers:
// Font Master and its coverage check (tests replace them).
struct CFontChooser {
    std::function<bool(QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face)> choose;
    std::function<unsigned(const QString& face)> coverage;
};
CFontChooser StandardFontChooser();

// What a sheet needs besides the settings: the platform for messages and print
// setup, the template folders for the General page's template list, and the
// session's print mode (0 normal, 1 auto print, 2 printer controller) for the
// Print page of a live session.
struct CSettingsSheetContext {
    IPlatform* platform = nullptr;
    CTemplateFolders templates;
    int printMode = 0;
    CFontChooser fonts = StandardFontChooser();
};

class CSettingsSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Zorvane Settings";

    // sessionMode is true when the sheet edits a live session.
    CSettingsSheet(const CSettingsSheetContext& context, bool sessionMode, QWidget* parent = nullptr);
    ~CSettingsSheet() override;

    bool SessionMode() const { return sessionMode_; }
    IPlatform& Platform() const { return *context_.platform; }
    const CTemplateFolders& TemplateFolders() const { return context_.templates; }
    const CFontChooser& Fonts() const { return context_.fonts; }

    // The copies the pages edit.
    CSessionSettings& Settings() { return settings_; }
    KeyMap& Keys() { return keys_; }

    // The print mode the session is in, and the one the Print page chose
    // (equal unless the user picked another).
    int SessionPrintMode() const { return context_.printMode; }
    int ChosenPrintMode() const { return chosenPrintMode_; }
    void SetChosenPrintMode(int mode) { chosenPrintMode_ = mode; }

    // Adds a page as the next tab; the first page added is shown first.
    void AddPage(std::unique_ptr<CSettingsPage> page);
    // Adds the pages of `kinds` in that order, skipping kinds without a factory.
    void AddPages(std::span<const SettingsPageKind> kinds, const CSettingsPageFactories& factories);

    int PageCount() const;
    CSettingsPage* Page(int index) const;
    CSettingsPage* CurrentPage() const;
    int CurrentIndex() const;
    QTabWidget* Tabs() const { return tabs_; }

    // Moves to page `index` as a tab click does: the page being left is stored
    // first, and on a refused value the sheet stays on it. False then.
    bool SelectPage(int index);

    // After the sheet's settings were replaced (a template): every page filled
    // so far shows the new settings.
    void RefreshPages();

    // OK: stores the current page; closes only when it accepts its values.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void WidenToShowEveryTab();
    void OnTabChanged(int index);
    void EnterPage(int index);

    CSettingsSheetContext context_;
    bool sessionMode_;
    int chosenPrintMode_;
    CSessionSettings settings_;
    KeyMap keys_;
    QTabWidget* tabs_ = nullptr;
    int shownIndex_ = -1;  // the page the user is on
    bool switching_ = false;
};
