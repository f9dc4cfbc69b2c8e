// One page of the settings sheet: a widget that shows part of the sheet's copy
// of the settings and writes it back. The sheet fills a page the first time it
// is shown and again after a template was loaded into the sheet; it stores the
// page when the user leaves it and when OK is pressed.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/platform.h"

class CSettingsSheet;
class CSessionSettings;
class KeyMap;
class QLineEdit;

class CSettingsPage : public QWidget {
    Q_OBJECT
public:
    CSettingsPage(CSettingsSheet& sheet, const QString& title);
    ~CSettingsPage() override;

    // The caption of the page's tab.
    const QString& Title() const { return title_; }

    // save false: shows the sheet's settings in the controls. save true: reads
    // and checks the controls and writes them into the sheet's settings; false
    // (with the message shown and the offending control focused) when a value
    // was refused, and then nothing of the page is written.
    virtual bool ExchangeSettings(bool save) = 0;

    // The sheet's data exchange. Fill runs ExchangeSettings(false) with the
    // user-change handlers silenced and marks the page filled; Store runs
    // ExchangeSettings(true) on a filled page (a page never filled writes
    // nothing and always succeeds).
    void Fill();
    bool Store();
    bool IsFilled() const { return filled_; }

    // The control that takes the focus when the page is entered: by default the
    // first control of the page's focus chain that accepts the focus.
    virtual QWidget* FirstControl() const;

    // Gives the focus back to the control whose value was last refused (the
    // sheet calls it once it has taken the page's tab back).
    void FocusRefusedControl();

protected:
    CSettingsSheet& Sheet() const { return sheet_; }
    // The sheet's copies, which every page edits.
    CSessionSettings& Settings() const;
    KeyMap& Keys() const;
    IPlatform& Platform() const;

    // True while controls are changed from code (filling, or a handler moving
    // another control): user-change handlers must then return at once, since
    // Qt signals programmatic changes too.
    bool IsFilling() const { return filling_ > 0; }

    // Held while code changes the page's controls.
    class CFillGuard {
    public:
        explicit CFillGuard(CSettingsPage& page) : page_(page) { ++page_.filling_; }
        ~CFillGuard() { --page_.filling_; }
        CFillGuard(const CFillGuard&) = delete;
        CFillGuard& operator=(const CFillGuard&) = delete;

    private:
        CSettingsPage& page_;
    };

    // The integer typed into `edit` when it lies in low..high. Otherwise shows
    // "Please enter an integer." or "Please enter an integer between %1 and
    // %2.", focuses and selects the edit, and gives nothing.
    std::optional<int> ReadInt(QLineEdit* edit, int low, int high);

    // Records `control` as holding a refused value and focuses it.
    void RefuseControl(QWidget* control);

    // A message box captioned with the program's name.
    int ShowMessage(const std::string& text, unsigned style = MB_OK | MB_ICONWARNING);

private:
    CSettingsSheet& sheet_;
    QString title_;
    QPointer<QWidget> refused_;
    int filling_ = 0;
    bool filled_ = false;
};
