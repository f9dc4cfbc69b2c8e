// The panels of the New Connection dialog, one per connection type that has an
// end point. Each reads its first values from the profile section "Transport"
// when it is created and, on OK, writes the session's settings and its entries
// back to the profile, or shows why it refuses.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "settings/session_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CTapiDialer;

class CConnectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit CConnectionPanel(IPlatform& platform, QWidget* parent = nullptr)
        : QWidget(parent), platform_(platform) {}

    // Writes the panel's values; false, after a message box, when it refuses.
    virtual bool Apply(CSessionSettings& settings) = 0;

protected:
    IPlatform& Platform() { return platform_; }
    IProfile& Profile() { return platform_.Profile(); }
    bool Refuse(const char* text);

private:
    IPlatform& platform_;
};

class CTelnetPanel : public CConnectionPanel {
    Q_OBJECT
public:
    explicit CTelnetPanel(IPlatform& platform, QWidget* parent = nullptr);
    bool Apply(CSessionSettings& settings) override;

private:
    QComboBox* host_;
    QComboBox* port_;
};

class CSerialPanel : public CConnectionPanel {
    Q_OBJECT
public:
    explicit CSerialPanel(IPlatform& platform, QWidget* parent = nullptr);
    bool Apply(CSessionSettings& settings) override;

private:
    QComboBox* port_;
    QComboBox* baudRate_;
    QComboBox* dataLength_;
    QComboBox* parity_;
    QComboBox* stopBits_;
    QComboBox* flowControl_;
};

class CModemPanel : public CConnectionPanel {
    Q_OBJECT
public:
    explicit CModemPanel(IPlatform& platform, QWidget* parent = nullptr);
    ~CModemPanel() override;
    bool Apply(CSessionSettings& settings) override;

private:
    void FillModems();
    void Configure();

    std::unique_ptr<CTapiDialer> dialer_;  // lists and configures the profile's modems
    QComboBox* modem_;
    QLabel* noModem_;
    QPushButton* configure_;
    QLineEdit* phone_;
};

class CTelnetProxyPanel : public CConnectionPanel {
    Q_OBJECT
public:
    explicit CTelnetProxyPanel(IPlatform& platform, QWidget* parent = nullptr);
    bool Apply(CSessionSettings& settings) override;

private:
    QComboBox* host_;
    QComboBox* port_;
    QLineEdit* proxyHost_;
    QComboBox* proxyPort_;
};

// SSH: host (with the recent hosts), port and user name (empty: the local user).
class CSshPanel : public CConnectionPanel {
    Q_OBJECT
public:
    explicit CSshPanel(IPlatform& platform, QWidget* parent = nullptr);
    bool Apply(CSessionSettings& settings) override;

private:
    QComboBox* host_;
    QComboBox* port_;
    QLineEdit* user_;
};

// "COM" and decimal digits worth at least 1, in any case: the port number
// (COM1 is 1), or 0 for any other text.
int CommPortNumber(const std::string& text);
// The standard text-to-integer reading: leading blanks, a sign, digits up to
// the first other character (none gives 0); clamped to the int range.
int LeadingInteger(const std::string& text);
// Whether every character is one of "0123456789,()-. ".
bool IsPhoneNumberText(const std::string& text);
