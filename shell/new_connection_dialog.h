// The New Connection dialog: the connection type of a new session and the
// end point of that type, with the last entries and the recent hosts kept in
// the user's profile (sections "Transport" and "HostMRU").
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "settings/session_settings.h"

class QComboBox;
class QVBoxLayout;
class CConnectionPanel;

// The number of a TCP port name ("Telnet" 23, "Finger" 79, "Systat" 11,
// "Echo" 7, compared exactly), or the value of a text of decimal digits (the
// empty text is 0); -1 for any other text, and for a number too large for a port.
int PortFromName(const std::string& text);
// The name of port 23, 79, 11 or 7; any other number in decimal.
std::string PortName(int port);

// The "Terminal Settings..." button's action: the settings sheet on the new
// session, owned by `parent` while it runs.
using TerminalSettingsAction = std::function<void(QWidget* parent)>;

class CNewConnectionDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog fills `settings` (a new session's, loaded from the default
    // template) on OK; `platform` shows its refusals and holds the profile.
    // The "Terminal Settings..." button is shown when there is an action for it.
    CNewConnectionDlg(CSessionSettings& settings, IPlatform& platform, QWidget* parent = nullptr,
                      TerminalSettingsAction terminalSettings = {});
    ~CNewConnectionDlg() override;

    // The chosen connection type, 0 to 4 (the kChoice* values of the transport factory).
    int Choice() const;
    // The panel shown for the chosen type; null for Local.
    QWidget* CurrentPanel() const;

    // Hands the settings to the chosen type's panel; closes only when it accepts.
    void accept() override;

private:
    void ShowPanel(int choice);
    CConnectionPanel* CreatePanel(int choice);

    CSessionSettings& settings_;
    IPlatform& platform_;
    QComboBox* type_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QVBoxLayout* placeholderLayout_ = nullptr;
    std::array<CConnectionPanel*, 5> panels_{};  // created on first use, owned as child widgets
};

// Runs the dialog modally: the connection choice (0 Telnet, 1 Serial, 2 Local,
// 3 Modem, 4 Telnet Proxy) with `settings` filled, or -1 when cancelled.
int RunNewConnectionDialog(CSessionSettings& settings, IPlatform& platform, QWidget* parent,
                           const TerminalSettingsAction& terminalSettings);
