// The Communication page of the settings sheet: a live session's connection
// type and the end point of that type.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "shell/settings_page.h"

class CSessionSettings;
class QComboBox;
class QLineEdit;

// What a control showed when the page was filled and the stored value behind
// it. A control the user left as it was stores that value again, so values it
// cannot show or convert back (a port of 70000, a parity of 9) survive.
template <class Shown, class Stored>
class CKept {
public:
    void Remember(const Shown& shown, const Stored& stored) { value_.emplace(shown, stored); }
    // The stored value while `shown` is unchanged, else `read`.
    Stored Resolve(const Shown& shown, const Stored& read) const {
        return value_ && value_->first == shown ? value_->second : read;
    }

private:
    std::optional<std::pair<Shown, Stored>> value_;
};

class CPageTrans : public CSettingsPage {
    Q_OBJECT
public:
    // Connection types, the positions of "Transportation Type:".
    enum Type { kTelnet, kSerial, kLocal, kModem, kTelnetProxy };

    // The recent hosts and the modems come from the sheet's platform profile.
    explicit CPageTrans(CSettingsSheet& sheet);

    // Fills the controls from the settings, or stores them; the page refuses nothing.
    bool ExchangeSettings(bool save) override;

private:
    void FillControls();
    void FillFromSettings();
    void StoreControls();
    void FillSerialPorts(int port);
    // Fills the modem list the first time, selecting the first modem.
    void FillModems();
    void TypeChanged();
    void EnableForType();
    void StoreTelnet(bool proxy);
    void StoreSerial();
    void StoreModem();

    CSessionSettings& settings_;
    bool modemsFilled_ = false;

    QComboBox* type_;
    QComboBox* host_;
    QComboBox* port_;
    QComboBox* proxy_;
    QComboBox* proxyPort_;
    QComboBox* serialPort_;
    QComboBox* baudRate_;
    QComboBox* dataLength_;
    QComboBox* parity_;
    QComboBox* stopBits_;
    QComboBox* flowControl_;
    QComboBox* modem_;
    QLineEdit* number_;

    // What the controls of the session's own type showed when filled, and the
    // stored values behind them.
    struct CKeptValues {
        CKept<QString, std::string> host;
        CKept<QString, int> port;
        CKept<QString, std::string> proxy;
        CKept<QString, int> proxyPort;
        CKept<int, int> serialPort;
        CKept<QString, int> speed;
        CKept<int, int> dataLength;
        CKept<int, int> parity;
        CKept<int, int> stopBits;
        CKept<int, int> flowControl;
        CKept<int, int> modem;
        CKept<QString, std::string> number;
    };
    CKeptValues kept_;
};
