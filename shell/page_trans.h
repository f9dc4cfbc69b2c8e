// The Communication page of the settings sheet: a live session's connection
// type and the end point of that type.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

class CSessionSettings;
class QComboBox;
class QLineEdit;

// What a control showed when the page was filled and the stored value behind
// it. A control the user left as it was stores that value again, so values it
// cannot show or convert back (a port of 70000, a parity of 9) survive.
template <class Shown, class Stored>
class CKept {
public:
    void Remember(const Shown& shown, const Stored& stored) { kept_.emplace(shown, stored); }
    void Forget() { kept_.reset(); }
    // The stored value while `shown` is unchanged, else `read`.
    Stored Resolve(const Shown& shown, const Stored& read) const {
        return kept_ && kept_->first == shown ? kept_->second : read;
    }

private:
    std::optional<std::pair<Shown, Stored>> kept_;
};

class CPageTrans : public QWidget {
    Q_OBJECT
public:
    // Connection types, the positions of "Transportation Type:".
    enum Type { kTelnet, kSerial, kLocal, kModem, kTelnetProxy };

    // `platform` holds the profile with the recent hosts and the modems.
    CPageTrans(CSessionSettings& settings, IPlatform& platform, QWidget* parent = nullptr);

    // Fills the controls from the settings.
    void Fill();
    // Stores the controls into the settings; the page refuses nothing.
    bool Store();

private:
    void FillFromSettings();
    void FillSerialPorts(int port);
    // Fills the modem list the first time, selecting the first modem.
    void FillModems();
    void TypeChanged();
    void EnableForType();
    void StoreTelnet(bool proxy);
    void StoreSerial();
    void StoreModem();

    CSessionSettings& settings_;
    IPlatform& platform_;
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

    // The filled values of the session's own type.
    CKept<QString, std::string> keptHost_;
    CKept<QString, int> keptPort_;
    CKept<QString, std::string> keptProxy_;
    CKept<QString, int> keptProxyPort_;
    CKept<int, int> keptSerialPort_;
    CKept<QString, int> keptSpeed_;
    CKept<int, int> keptDataLength_;
    CKept<int, int> keptParity_;
    CKept<int, int> keptStopBits_;
    CKept<int, int> keptFlowControl_;
    CKept<int, int> keptModem_;
    CKept<QString, std::string> keptNumber_;
};
