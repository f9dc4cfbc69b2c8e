/*
 * Runs the Communication settings page, where the user picks a connection type and the end point
 * for that type. Loading goes FillControls, then FillFromSettings, then EnableForType.
 * FillControls resets every control and clears kept_, and FillFromSettings shows the session's own
 * type and records each shown value with its stored value in kept_. Saving, or the user picking
 * another type, goes through StoreControls to StoreTelnet, StoreSerial or StoreModem. These write
 * to settings_ through kept_.Resolve, so a control the user left as it was writes back the exact
 * stored value. The modem list is filled the first time the modem type is shown or picked.
 */
#include "shell/page_trans.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/host_list.h"
#include "settings/session_settings.h"
#include "shell/connection_panels.h"
#include "shell/new_connection_dialog.h"
#include "transport/tapi_dialer.h"
#include "transport/transport_interfaces.h"

namespace {

// The order must match enum Type, because the current index is compared with kTelnet (0), kSerial
// (1), kLocal (2), kModem (3) and kTelnetProxy (4).
const QStringList kTypes{"Telnet", "Serial Port", "Local", "Modem", "Telnet Proxy"};
const QStringList kTelnetPorts{"Telnet", "Finger"};
const QStringList kProxyPorts{"Telnet"};
const QStringList kBaudRates{"1200", "2400", "3600", "4800", "9600", "19200", "38400", "57600"};
const QStringList kDataLengths{"6 Bits", "7 Bits", "8 Bits"};
const QStringList kParities{"No Parity", "Even", "Odd", "Mark", "Space"};
const QStringList kStopBits{"1 Bit", "1.5 Bits", "2 Bits"};
const QStringList kFlowControls{"None", "Xon/Xoff", "Hardware"};

// Ports 0 to 3 are always listed; a stored port of 4 or more adds a fifth entry in
// FillSerialPorts.
constexpr int kListedSerialPorts = 4;  // "COM1:" to "COM4:"
// Stored data length minus this gives the list position, so a stored 8 shows "8 Bits" at position
// 2, and a stored 5 gives -1, which shows nothing.
constexpr int kFirstDataLength = 6;

// Stored strings are 8-bit; Latin-1 carries every byte through the controls.
QString ToQ(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQ(const QString& text) {
    return text.toLatin1().toStdString();
}

// Editable with NoInsert: typed text stays in the edit field and never becomes a list entry, so
// currentText() is exactly what the user typed.
QComboBox* EditableList(const QStringList& items, const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    return list;
}

QComboBox* FixedList(const QStringList& items, const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

// "COMn:" for the 0-based port number.
QString SerialPortText(int port) {
    // Port 0 gives "COM1:" and port 6 gives "COM7:".
    return QString("COM%1:").arg(static_cast<long long>(port) + 1);
}

// Selects `position` when the list has it, nothing otherwise.
void SelectPosition(QComboBox* list, int position) {
    // A position outside the list, such as a parity of 9 on the five parities, becomes -1 and
    // shows a blank list.
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

// Shows the stored `value` at `position` and remembers both.
void ShowPosition(QComboBox* list, int position, CKept<int, int>& kept, int value) {
    SelectPosition(list, position);
    // The index is read back after selecting, so an out-of-range value is remembered as -1; a list
    // still blank at store time then resolves to the stored value.
    kept.Remember(list->currentIndex(), value);
}

void ShowText(QComboBox* list, const QString& text) {
    list->setEditText(text);
}

QGroupBox* Group(const char* title, QLayout* contents) {
    auto* group = new QGroupBox(title);
    group->setLayout(contents);
    return group;
}

}  // namespace

// settings_ binds the store that Settings() returns, and every fill and store reads or writes it
// directly.
CPageTrans::CPageTrans(CSettingsSheet& sheet) : CSettingsPage(sheet, "Communication"), settings_(Settings()) {
    type_ = FixedList(kTypes, "type");
    host_ = EditableList({}, "host");
    host_->setMinimumContentsLength(24);
    port_ = EditableList(kTelnetPorts, "port");
    proxy_ = EditableList({}, "proxy");
    proxyPort_ = EditableList(kProxyPorts, "proxyPort");
    serialPort_ = FixedList({}, "serialPort");
    baudRate_ = EditableList(kBaudRates, "baudRate");
    dataLength_ = FixedList(kDataLengths, "dataLength");
    parity_ = FixedList(kParities, "parity");
    stopBits_ = FixedList(kStopBits, "stopBits");
    flowControl_ = FixedList(kFlowControls, "flowControl");
    modem_ = FixedList({}, "modem");
    number_ = new QLineEdit;
    number_->setObjectName("number");

    // The recent hosts, sorted.
    std::vector<std::string> hosts = ReadHostList(Platform().Profile());
    // std::sort compares bytes, so "Zeta" sorts before "alpha".
    std::sort(hosts.begin(), hosts.end());
    for (const std::string& host : hosts) {
        host_->addItem(ToQ(host));
    }

    auto* typeForm = new QFormLayout;
    typeForm->addRow("&Transportation Type:", type_);
    auto* telnet = new QFormLayout;
    telnet->addRow("&Host:", host_);
    telnet->addRow("&Port:", port_);
    telnet->addRow("P&roxy:", proxy_);
    telnet->addRow("P&ort:", proxyPort_);
    auto* serial = new QFormLayout;
    serial->addRow("Port:", serialPort_);
    serial->addRow("&Baud Rate:", baudRate_);
    serial->addRow("&Data Length:", dataLength_);
    serial->addRow("P&arity:", parity_);
    serial->addRow("&Stop Bits:", stopBits_);
    auto* modem = new QFormLayout;
    modem->addRow("&Modem:", modem_);
    modem->addRow("&Number:", number_);
    auto* flow = new QFormLayout;
    flow->addRow("&Flow Control:", flowControl_);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(Group("Telnet", telnet));
    left->addWidget(Group("Modem", modem));
    left->addStretch(1);
    columns->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(Group("Serial Port", serial));
    right->addLayout(flow);
    right->addStretch(1);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(typeForm);
    layout->addLayout(columns, 1);

    // activated: the user's choice only, never the page's own setCurrentIndex.
    connect(type_, &QComboBox::activated, this, &CPageTrans::TypeChanged);
}

bool CPageTrans::ExchangeSettings(bool save) {
    if (save) {
        StoreControls();
    } else {
        FillControls();
    }
    return true;
}

void CPageTrans::FillControls() {
    // Every field starts from its initial value; the session's type then
    // overwrites its own.
    type_->setCurrentIndex(kTelnet);
    ShowText(host_, "");
    ShowText(port_, "Telnet");
    ShowText(proxy_, "");
    ShowText(proxyPort_, "Telnet");
    FillSerialPorts(0);
    ShowText(baudRate_, "9600");
    dataLength_->setCurrentIndex(2);
    parity_->setCurrentIndex(0);
    stopBits_->setCurrentIndex(0);
    // No flow control is shown until a serial session's own value is filled; StoreSerial then
    // writes position 0 ("None") unless a kept value applies.
    flowControl_->setCurrentIndex(-1);
    modem_->setCurrentIndex(modem_->count() > 0 ? 0 : -1);
    number_->clear();
    // Pairs remembered by an earlier fill are dropped, so only the controls of the session's
    // current type can resolve to stored values.
    kept_ = {};
    FillFromSettings();
    EnableForType();
}

void CPageTrans::FillFromSettings() {
    using namespace setting;
    const int hostType = settings_.GetInt(HostType);
    switch (hostType) {
        case kHostTelnet: {
            const std::string& proxy = settings_.GetString(Proxy);
            // A telnet session with a non-empty Proxy string shows as Telnet Proxy; with an empty
            // one it shows as plain Telnet.
            type_->setCurrentIndex(proxy.empty() ? kTelnet : kTelnetProxy);
            ShowText(host_, ToQ(settings_.GetString(HostName)));
            // The remembered text is read back from the control after ShowText, so it matches
            // whatever the control actually displays.
            kept_.host.Remember(host_->currentText(), settings_.GetString(HostName));
            ShowText(port_, ToQ(PortName(settings_.GetInt(Port))));
            kept_.port.Remember(port_->currentText(), settings_.GetInt(Port));
            if (!proxy.empty()) {
                ShowText(proxy_, ToQ(proxy));
                kept_.proxy.Remember(proxy_->currentText(), proxy);
                // The proxy's port is kept in the Speed setting, not in Port, which holds the
                // host's port.
                ShowText(proxyPort_, ToQ(PortName(settings_.GetInt(Speed))));
                kept_.proxyPort.Remember(proxyPort_->currentText(), settings_.GetInt(Speed));
            }
            break;
        }
        case kHostSerial:
            type_->setCurrentIndex(kSerial);
            // The list is rebuilt before the index is remembered: a stored port 6 lists COM1: to
            // COM4: plus COM7: at index 4, and the pair (4, 6) is kept.
            FillSerialPorts(settings_.GetInt(Port));
            kept_.serialPort.Remember(serialPort_->currentIndex(), settings_.GetInt(Port));
            ShowText(baudRate_, QString::number(settings_.GetInt(Speed)));
            kept_.speed.Remember(baudRate_->currentText(), settings_.GetInt(Speed));
            ShowPosition(dataLength_, settings_.GetInt(DataLength) - kFirstDataLength, kept_.dataLength,
                         settings_.GetInt(DataLength));
            ShowPosition(parity_, settings_.GetInt(Parity), kept_.parity, settings_.GetInt(Parity));
            ShowPosition(stopBits_, settings_.GetInt(StopBits), kept_.stopBits, settings_.GetInt(StopBits));
            ShowPosition(flowControl_, settings_.GetInt(FlowControl), kept_.flowControl,
                         settings_.GetInt(FlowControl));
            break;
        case kHostLocal:
            type_->setCurrentIndex(kLocal);
            break;
        case kHostModem:
            type_->setCurrentIndex(kModem);
            // The modems must be listed before ShowPosition below, or any stored position would
            // fall outside an empty list.
            FillModems();
            // For a modem session the phone number is kept in HostName and the modem's list
            // position in Port.
            number_->setText(ToQ(settings_.GetString(HostName)));
            kept_.number.Remember(number_->text(), settings_.GetString(HostName));
            ShowPosition(modem_, settings_.GetInt(Port), kept_.modem, settings_.GetInt(Port));
            break;
        default:
            type_->setCurrentIndex(-1);  // no type stands for it; Store keeps it
            break;
    }
}

// Each entry carries its port number as item data, which StoreSerial reads instead of the list
// position.
void CPageTrans::FillSerialPorts(int port) {
    serialPort_->clear();
    for (int i = 0; i < kListedSerialPorts; ++i) {
        serialPort_->addItem(SerialPortText(i), i);
    }
    // A port beyond the listed ones (the profile maps any COMn) gets its own entry.
    if (port >= kListedSerialPorts) {
        serialPort_->addItem(SerialPortText(port), port);
    }
    // findData gives -1 for a port that is not listed, such as a negative one, and this leaves the
    // list blank.
    serialPort_->setCurrentIndex(serialPort_->findData(port));
}

void CPageTrans::FillModems() {
    // The list is built only once for the page, so later picks of the modem type keep the user's
    // current modem.
    if (modemsFilled_) {
        return;
    }
    modemsFilled_ = true;
    for (const std::string& name : CTapiDialer(Platform()).ListModems()) {
        modem_->addItem(ToQ(name));
    }
    modem_->setCurrentIndex(modem_->count() > 0 ? 0 : -1);
}

void CPageTrans::TypeChanged() {
    // Changes made while IsFilling() reports true are ignored, so only a user's pick stores
    // anything.
    if (IsFilling()) {
        return;
    }
    // The modem list is filled before the store, so that the new type stores
    // the modem the list shows.
    if (type_->currentIndex() == kModem) {
        FillModems();
    }
    // The new type is stored at once: picking Local sets HostType to kHostLocal before OK. A type
    // whose controls were never filled has no kept pairs and stores what they show.
    StoreControls();
    EnableForType();
}

void CPageTrans::EnableForType() {
    // An unknown stored type leaves the index at -1, which disables every control except flow
    // control.
    const int type = type_->currentIndex();
    const bool telnet = type == kTelnet || type == kTelnetProxy;
    for (QWidget* control : {static_cast<QWidget*>(host_), static_cast<QWidget*>(port_)}) {
        control->setEnabled(telnet);
    }
    proxy_->setEnabled(type == kTelnetProxy);
    proxyPort_->setEnabled(type == kTelnetProxy);
    for (QWidget* control : {serialPort_, baudRate_, dataLength_, parity_, stopBits_}) {
        control->setEnabled(type == kSerial);
    }
    modem_->setEnabled(type == kModem);
    number_->setEnabled(type == kModem);
    // Flow control stays enabled for every type, including Local and -1.
    flowControl_->setEnabled(true);
}

void CPageTrans::StoreControls() {
    // The shown type picks the writer; index -1 writes nothing, so an unknown stored host type is
    // kept.
    switch (type_->currentIndex()) {
        case kTelnet:
            StoreTelnet(false);
            break;
        case kTelnetProxy:
            StoreTelnet(true);
            break;
        case kSerial:
            StoreSerial();
            break;
        case kLocal:
            settings_.SetInt(setting::HostType, kHostLocal);
            break;
        case kModem:
            StoreModem();
            break;
        default:
            break;  // no type chosen: the stored one stays
    }
}

void CPageTrans::StoreTelnet(bool proxy) {
    using namespace setting;
    const QString host = host_->currentText();
    const QString port = port_->currentText();
    settings_.SetInt(HostType, kHostTelnet);
    settings_.SetString(HostName, kept_.host.Resolve(host, FromQ(host)));
    settings_.SetInt(Port, kept_.port.Resolve(port, PortFromName(FromQ(port))));
    // Proxy is cleared first, so plain Telnet always stores an empty proxy and reloads as Telnet.
    // Telnet Proxy with an empty proxy field also stores "" and reloads as plain Telnet.
    settings_.SetString(Proxy, "");
    if (proxy) {
        const QString proxyHost = proxy_->currentText();
        const QString proxyPort = proxyPort_->currentText();
        settings_.SetString(Proxy, kept_.proxy.Resolve(proxyHost, FromQ(proxyHost)));
        // The proxy port goes into Speed, matching where FillFromSettings reads it.
        settings_.SetInt(Speed, kept_.proxyPort.Resolve(proxyPort, PortFromName(FromQ(proxyPort))));
    }
}

void CPageTrans::StoreSerial() {
    using namespace setting;
    // A list showing nothing stores its kept value, or else its first entry.
    const auto position = [](const QComboBox* list) { return std::max(list->currentIndex(), 0); };
    // The port comes from the entry's item data; with nothing selected it is 0, meaning COM1:.
    const int port = serialPort_->currentIndex() >= 0 ? serialPort_->currentData().toInt() : 0;
    const QString speed = baudRate_->currentText();
    settings_.SetInt(HostType, kHostSerial);
    settings_.SetInt(Port, kept_.serialPort.Resolve(serialPort_->currentIndex(), port));
    // While the typed speed still equals the remembered text, the stored speed is written
    // unchanged. Otherwise LeadingInteger converts the text.
    settings_.SetInt(Speed, kept_.speed.Resolve(speed, LeadingInteger(FromQ(speed))));
    // The position is turned back into a bit count: "8 Bits" at 2 stores 8, and a blank list
    // stores 6 unless its kept value applies.
    settings_.SetInt(DataLength, kept_.dataLength.Resolve(dataLength_->currentIndex(),
                                                          position(dataLength_) + kFirstDataLength));
    settings_.SetInt(StopBits, kept_.stopBits.Resolve(stopBits_->currentIndex(), position(stopBits_)));
    settings_.SetInt(Parity, kept_.parity.Resolve(parity_->currentIndex(), position(parity_)));
    settings_.SetInt(FlowControl,
                     kept_.flowControl.Resolve(flowControl_->currentIndex(), position(flowControl_)));
}

void CPageTrans::StoreModem() {
    using namespace setting;
    const QString number = number_->text();
    settings_.SetInt(HostType, kHostModem);
    settings_.SetString(HostName, kept_.number.Resolve(number, FromQ(number)));
    // Port holds the modem's list position; with no modem listed the index is -1 and 0 is stored
    // unless the kept pair matches.
    settings_.SetInt(Port, kept_.modem.Resolve(modem_->currentIndex(), std::max(modem_->currentIndex(), 0)));
}
