/*
 * Builds the New Connection dialog's per-type panels (Telnet, SSH, serial port, modem, Telnet
 * through a proxy) and checks their input when OK is pressed. Each panel constructor fills its
 * widgets from the "Transport" section of the profile. Apply validates, writes session settings,
 * and writes the panel's entries back to the profile only after every check has passed. A refusal
 * goes through Refuse, which shows a warning box and returns false. The free functions
 * CommPortNumber, LeadingInteger and IsPhoneNumberText do the parsing.
 */
#include "shell/connection_panels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <climits>

#include "settings/host_list.h"
#include "shell/new_connection_dialog.h"
#include "transport/tapi_dialer.h"
#include "transport/transport_interfaces.h"

namespace {

// Profile section holding every entry these panels read and write.
const char kSection[] = "Transport";
// Caption of the warning boxes shown by Refuse.
const char kCaption[] = "Zorvane";

const char kNoHost[] = "Please input host name or address.";
const char kBadTelnetPort[] = "Invalid Telnet port number.";
const char kBadCommPort[] = "Invalid comm port name.";
const char kBadBaudRate[] = "Invalid baud rate.";
const char kBadPhoneNumber[] = "Invalid character in phone number.";
const char kNoHostOrProxy[] = "Please specify address of both host and proxy.";
const char kBadSshPort[] = "Invalid SSH port number.";

const QStringList kTelnetPorts{"Telnet", "Echo"};
const QStringList kProxyPorts{"Telnet", ""};
const QStringList kSshPorts{"22"};
const QStringList kCommPorts{"COM1", "COM2", "COM3", "COM4"};
const QStringList kBaudRates{"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "51200"};
// Stored as list positions; the data length itself is the position plus 6, so position 2 is 8
// bits.
const QStringList kDataLengths{"6", "7", "8"};
// Parity, stop bits and flow control are stored as list positions, so reordering these lists
// changes what stored values mean.
const QStringList kParities{"No Parity", "Even", "Odd", "Mark", "Space"};
const QStringList kStopBits{"1 Bit", "1.5 Bits", "2 Bits"};
const QStringList kFlowControls{"None", "Xon/Xoff", "Hardware"};

QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}

// Unlike HostText, these take the text exactly as shown, blanks included.
std::string Text(const QComboBox* list) {
    return list->currentText().toStdString();
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// Host names never hold blanks: those around a typed name are dropped.
std::string HostText(const QString& text) {
    // Only leading and trailing white space goes; a blank inside the text stays.
    return text.trimmed().toStdString();
}

// A list the user may also type into; Enter in it is the dialog's OK, never an
// added entry.
QComboBox* EditableList(const QStringList& items, const QString& text, const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setEditable(true);
    // NoInsert keeps typed text out of the item list.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    // Set after the items are added, so a stored value that is not in the list still shows as
    // typed text.
    list->setEditText(text);
    return list;
}

// A fixed list at `position`; a position the list lacks (a hand-edited
// profile) selects `fallback`.
QComboBox* FixedList(const QStringList& items, int position, int fallback, const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->addItems(items);
    // For the three data lengths, a stored position of 5 is out of range and selects the fallback
    // 2, that is "8".
    list->setCurrentIndex(position >= 0 && position < items.size() ? position : fallback);
    return list;
}

// The recent hosts, most recent first, the first one selected.
QComboBox* HostList(const IProfile& profile) {
    QStringList hosts;
    for (const std::string& host : ReadHostList(profile)) {
        hosts.append(ToQ(host));
    }
    // With no recent hosts the edit text starts empty, so Apply refuses until a host is typed.
    QComboBox* list = EditableList(hosts, hosts.isEmpty() ? QString() : hosts.front(), "host");
    list->setMinimumContentsLength(24);
    return list;
}

QGroupBox* Group(const QString& title, QLayout* contents) {
    auto* group = new QGroupBox(title);
    group->setLayout(contents);
    return group;
}

QFormLayout* Form() {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// The panel's layout: its group boxes stacked, pushed to the top.
void Stack(QWidget* panel, std::initializer_list<QWidget*> groups) {
    auto* layout = new QVBoxLayout(panel);
    // No margins, since the group boxes draw the frame; the stretch keeps the groups at the top of
    // the panel.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* group : groups) {
        layout->addWidget(group);
    }
    layout->addStretch(1);
}

bool IsUsablePort(int port) {
    // 0 and -1 are the values treated as a failed port lookup.
    return port != 0 && port != -1;
}

}  // namespace

int CommPortNumber(const std::string& text) {
    // The length limit of 4 to 12 allows at most nine digits, so the running value cannot
    // overflow.
    if (text.size() < 4 || text.size() > 12) {
        return 0;
    }
    std::string prefix = text.substr(0, 3);
    // Only the first three characters are upper-cased: "com3" gives 3; "COM0", "COM", "COM 1" and
    // "COM3x" give 0.
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (prefix != "COM") {
        return 0;
    }
    long long value = 0;
    for (const char c : text.substr(3)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= INT_MAX ? static_cast<int>(value) : 0;
}

int LeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Each step is capped at INT_MAX + 1, so a long run of digits cannot overflow and
        // "-2147483648" still reaches INT_MIN after negation.
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL + INT_MAX);
    }
    value = negative ? -value : value;
    // Examples: "9600 baud" gives 9600, "abc" and "-" give 0, "99999999999" gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool IsPhoneNumberText(const std::string& text) {
    // An empty text has no other character, so it passes.
    return text.find_first_not_of("0123456789,()-. ") == std::string::npos;
}

bool CConnectionPanel::Refuse(const char* text) {
    // Returning false lets each Apply refuse with a single return statement.
    platform_.MessageBox(text, kCaption, MB_OK | MB_ICONWARNING);
    return false;
}

// ------------------------------------------------------------ Telnet

CTelnetPanel::CTelnetPanel(IPlatform& platform, QWidget* parent) : CConnectionPanel(platform, parent) {
    host_ = HostList(Profile());
    port_ = EditableList(kTelnetPorts, ToQ(Profile().GetString(kSection, "TelnetPort", "Telnet")), "port");
    QFormLayout* form = Form();
    form->addRow("&Host:", host_);
    form->addRow("&Port:", port_);
    Stack(this, {Group("Telnet Connection", form)});
}

bool CTelnetPanel::Apply(CSessionSettings& settings) {
    // Host and port reach the settings before the port check, so a refused Apply still leaves them
    // there; the profile is written only after success.
    const std::string host = HostText(host_->currentText());
    if (host.empty()) {
        return Refuse(kNoHost);
    }
    const std::string portText = Text(port_);
    const int port = PortFromName(portText);
    settings.SetString(setting::HostName, host);
    settings.SetInt(setting::Port, port);
    if (!IsUsablePort(port)) {
        return Refuse(kBadTelnetPort);
    }
    settings.SetInt(setting::HostType, kHostTelnet);
    // An empty proxy is written here, while the proxy panel writes a proxy host under the same
    // host type.
    settings.SetString(setting::Proxy, "");
    AddHost(Profile(), host);
    Profile().WriteString(kSection, "TelnetPort", portText);
    return true;
}

// ------------------------------------------------------------ SSH

CSshPanel::CSshPanel(IPlatform& platform, QWidget* parent) : CConnectionPanel(platform, parent) {
    host_ = HostList(Profile());
    port_ = EditableList(kSshPorts, ToQ(Profile().GetString(kSection, "SshPort", "22")), "port");
    user_ = new QLineEdit(ToQ(Profile().GetString(kSection, "SshUser", "")));
    user_->setObjectName("user");
    QFormLayout* form = Form();
    form->addRow("&Host:", host_);
    form->addRow("&Port:", port_);
    form->addRow("&User name:", user_);
    Stack(this, {Group("SSH Connection", form)});
}

// The port is a number (no service names: "Telnet" is not an SSH port).
bool CSshPanel::Apply(CSessionSettings& settings) {
    const std::string host = HostText(host_->currentText());
    if (host.empty()) {
        return Refuse(kNoHost);
    }
    const std::string portText = HostText(port_->currentText());
    // Only digits reach PortFromName; "ssh" or "22x" becomes -1 and is refused.
    const bool digits = !portText.empty() && portText.find_first_not_of("0123456789") == std::string::npos;
    const int port = digits ? PortFromName(portText) : -1;
    if (!IsUsablePort(port)) {
        return Refuse(kBadSshPort);
    }
    const std::string user = HostText(user_->text());
    settings.SetString(setting::HostName, host);
    settings.SetInt(setting::Port, port);
    settings.SetInt(setting::HostType, kHostSsh);
    settings.SetString(setting::Proxy, "");
    // An empty user leaves any UserID already in the settings, while the profile still records the
    // empty user.
    if (!user.empty()) {
        settings.SetString(setting::UserID, user);
    }
    AddHost(Profile(), host);
    Profile().WriteString(kSection, "SshPort", portText);
    Profile().WriteString(kSection, "SshUser", user);
    return true;
}

// ------------------------------------------------------------ Serial

CSerialPanel::CSerialPanel(IPlatform& platform, QWidget* parent) : CConnectionPanel(platform, parent) {
    const IProfile& profile = Profile();
    port_ = EditableList(kCommPorts, ToQ(profile.GetString(kSection, "CommPort", "COM1")), "port");
    baudRate_ = EditableList(kBaudRates, ToQ(profile.GetString(kSection, "BaudRate", "9600")), "baudRate");
    // The default position 2 is 8 data bits.
    dataLength_ = FixedList(kDataLengths, profile.GetInt(kSection, "DataLength", 2), 2, "dataLength");
    parity_ = FixedList(kParities, profile.GetInt(kSection, "Parity", 0), 0, "parity");
    stopBits_ = FixedList(kStopBits, profile.GetInt(kSection, "StopBits", 0), 0, "stopBits");
    flowControl_ = FixedList(kFlowControls, profile.GetInt(kSection, "FlowControl", 0), 0, "flowControl");
    QFormLayout* form = Form();
    form->addRow("&Port:", port_);
    form->addRow("&Baud Rate:", baudRate_);
    form->addRow("&Data Length:", dataLength_);
    form->addRow("P&arity Check:", parity_);
    form->addRow("&Stop Bits:", stopBits_);
    form->addRow("&Flow Control:", flowControl_);
    Stack(this, {Group("Serial Port Connection", form)});
}

bool CSerialPanel::Apply(CSessionSettings& settings) {
    // The host type is written before the checks, so a refused Apply still leaves it in the
    // settings.
    settings.SetInt(setting::HostType, kHostSerial);
    // Upper-cased once, so the profile also keeps "COM3" when "com3" was typed.
    const std::string portText = port_->currentText().toUpper().toStdString();
    const int port = CommPortNumber(portText);
    if (port == 0) {
        return Refuse(kBadCommPort);
    }
    // Stored zero-based: COM1 is port 0.
    settings.SetInt(setting::Port, port - 1);
    const std::string baudText = Text(baudRate_);
    const int speed = LeadingInteger(baudText);
    settings.SetInt(setting::Speed, speed);
    // Only a negative rate is refused; text without digits reads as 0 and passes.
    if (speed < 0) {
        return Refuse(kBadBaudRate);
    }
    settings.SetInt(setting::StopBits, stopBits_->currentIndex());
    settings.SetInt(setting::Parity, parity_->currentIndex());
    settings.SetInt(setting::FlowControl, flowControl_->currentIndex());
    settings.SetInt(setting::DataLength, dataLength_->currentIndex() + 6);
    IProfile& profile = Profile();
    profile.WriteString(kSection, "CommPort", portText);
    profile.WriteString(kSection, "BaudRate", baudText);
    profile.WriteInt(kSection, "DataLength", dataLength_->currentIndex());
    profile.WriteInt(kSection, "Parity", parity_->currentIndex());
    profile.WriteInt(kSection, "StopBits", stopBits_->currentIndex());
    profile.WriteInt(kSection, "FlowControl", flowControl_->currentIndex());
    return true;
}

// ------------------------------------------------------------ Modem

CModemPanel::CModemPanel(IPlatform& platform, QWidget* parent)
    : CConnectionPanel(platform, parent), dialer_(std::make_unique<CTapiDialer>(platform)) {
    modem_ = new QComboBox;
    modem_->setObjectName("modem");
    modem_->setMinimumContentsLength(24);
    noModem_ = new QLabel(ToQ(CTapiDialer::kNoModemText));
    noModem_->setObjectName("noModem");
    noModem_->setWordWrap(true);
    noModem_->setMinimumWidth(noModem_->fontMetrics().averageCharWidth() * 36);
    configure_ = new QPushButton("&Configure...");
    configure_->setObjectName("configure");
    auto* phoneBook = new QPushButton("Phone &Book...");
    phoneBook->setObjectName("phoneBook");
    // The phone book button is shown nowhere and nothing is connected to it.
    phoneBook->setEnabled(false);
    phoneBook->hide();
    phone_ = new QLineEdit(ToQ(Profile().GetString(kSection, "PhoneNum", "")));
    phone_->setObjectName("phoneNumber");

    // The note takes the list's place when there is no modem.
    auto* modemLabel = new QLabel("&Modem:");
    modemLabel->setBuddy(modem_);
    auto* phoneLabel = new QLabel("P&hone Number:");
    phoneLabel->setBuddy(phone_);
    auto* grid = new QGridLayout;
    grid->addWidget(modemLabel, 0, 0);
    grid->addWidget(modem_, 0, 1);
    // The note shares the list's cell; FillModems makes only one of the two visible.
    grid->addWidget(noModem_, 0, 1);
    grid->addWidget(configure_, 0, 2, Qt::AlignTop);
    grid->addWidget(phoneLabel, 1, 0);
    grid->addWidget(phone_, 1, 1, 1, 2);
    grid->addWidget(phoneBook, 2, 2);
    grid->setColumnStretch(1, 1);
    Stack(this, {Group("Modem Connection", grid)});

    connect(configure_, &QPushButton::clicked, this, &CModemPanel::Configure);
    // Called before FillModems lists the modems.
    dialer_->EnsureTapi();
    FillModems();
    const int position = Profile().GetInt(kSection, "ModemID", 0);
    // An out-of-range ModemID selects the first modem; with no modems the list has no current
    // item.
    modem_->setCurrentIndex(position >= 0 && position < modem_->count() ? position : 0);
}

// Defined here, where CTapiDialer is a complete type, because unique_ptr needs one to destroy the
// dialer.
CModemPanel::~CModemPanel() = default;

void CModemPanel::FillModems() {
    const int position = modem_->currentIndex();
    modem_->clear();
    for (const std::string& name : dialer_->ListModems()) {
        modem_->addItem(ToQ(name));
    }
    // The previous position is kept but clamped to the new count: position 3 with two modems
    // selects 1. With no modems the index becomes -1, no selection.
    modem_->setCurrentIndex(std::min(position, modem_->count() - 1));
    const bool none = modem_->count() == 0;
    modem_->setVisible(!none);
    noModem_->setVisible(none);
    configure_->setEnabled(!none);
}

void CModemPanel::Configure() {
    // The list is refilled only when the configuration succeeds.
    if (dialer_->ConfigureModem(modem_->currentIndex())) {
        FillModems();  // the name may have changed
    }
}

bool CModemPanel::Apply(CSessionSettings& settings) {
    const std::string phone = Text(phone_);
    if (!IsPhoneNumberText(phone)) {
        return Refuse(kBadPhoneNumber);
    }
    settings.SetInt(setting::HostType, kHostModem);
    // With no modem listed, the current index -1 is what is stored as the port.
    settings.SetInt(setting::Port, modem_->currentIndex());
    settings.SetString(setting::HostName, phone);
    Profile().WriteInt(kSection, "ModemID", modem_->currentIndex());
    Profile().WriteString(kSection, "PhoneNum", phone);
    return true;
}

// ------------------------------------------------------------ Telnet Proxy

CTelnetProxyPanel::CTelnetProxyPanel(IPlatform& platform, QWidget* parent)
    : CConnectionPanel(platform, parent) {
    const IProfile& profile = Profile();
    host_ = HostList(profile);
    // The same TelnetPort entry as the Telnet panel, so both panels share the last port typed.
    port_ = EditableList(kTelnetPorts, ToQ(profile.GetString(kSection, "TelnetPort", "Telnet")), "port");
    proxyHost_ = new QLineEdit(ToQ(profile.GetString(kSection, "Proxy", "")));
    proxyHost_->setObjectName("proxyHost");
    proxyPort_ =
        EditableList(kProxyPorts, ToQ(profile.GetString(kSection, "ProxyPort", "Telnet")), "proxyPort");
    QFormLayout* hostForm = Form();
    hostForm->addRow("&Host:", host_);
    hostForm->addRow("&Port:", port_);
    QFormLayout* proxyForm = Form();
    proxyForm->addRow("H&ost:", proxyHost_);
    proxyForm->addRow("Po&rt:", proxyPort_);
    Stack(this, {Group("Telnet Connection", hostForm), Group("Proxy", proxyForm)});
}

bool CTelnetProxyPanel::Apply(CSessionSettings& settings) {
    const std::string host = HostText(host_->currentText());
    // The proxy host comes from a plain line edit and, unlike the host, is not added to the recent
    // hosts.
    const std::string proxy = HostText(proxyHost_->text());
    if (host.empty() || proxy.empty()) {
        return Refuse(kNoHostOrProxy);
    }
    const std::string portText = Text(port_);
    const std::string proxyPortText = Text(proxyPort_);
    const int port = PortFromName(portText);
    const int proxyPort = PortFromName(proxyPortText);
    settings.SetString(setting::HostName, host);
    settings.SetString(setting::Proxy, proxy);
    settings.SetInt(setting::Port, port);
    // The proxy port is stored in the Speed setting.
    settings.SetInt(setting::Speed, proxyPort);
    // A bad host port and a bad proxy port give the same message.
    if (!IsUsablePort(port) || !IsUsablePort(proxyPort)) {
        return Refuse(kBadTelnetPort);
    }
    settings.SetInt(setting::HostType, kHostTelnet);
    AddHost(Profile(), host);
    Profile().WriteString(kSection, "TelnetPort", portText);
    Profile().WriteString(kSection, "Proxy", proxy);
    Profile().WriteString(kSection, "ProxyPort", proxyPortText);
    return true;
}
