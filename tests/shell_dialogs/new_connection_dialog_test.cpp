/*
 * Qt tests for the new-connection dialog that drive it through its own widgets (OK, Escape, Enter
 * and the field controls) and then check what it wrote to the session settings, to the platform
 * profile's Transport and Modems sections, and which messages the platform recorded. Before each
 * slot, init() builds a fresh CPlatform and CSessionSettings, and table-driven slots call init()
 * again for each row. Open() constructs the dialog from those two objects. Replacing settings_
 * while keeping platform_ and reopening therefore shows only what the profile remembered. Fields
 * are looked up by object name on the panel shown now, so which widget a name finds depends on the
 * chosen connection type.
 */
#include "shell/new_connection_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "settings/host_list.h"
#include "tests/common/test_platform.h"
#include "tests/platform_qt/modal_helper.h"

namespace {

// The test platform, with a modem configuration dialog that renames the modem.
class CPlatform : public CTestPlatform {
public:
    // Returning true after renaming lets the dialog act on the change; the modem test expects the
    // new name in both the list item and the Modems profile entry.
    bool ConfigureModem(ModemEntry& modem) override {
        modem.name = "Renamed";
        return true;
    }
};

// The indexes of the settings whose values differ.
std::vector<int> Differences(const CSessionSettings& a, const CSessionSettings& b) {
    // Walks every row index of a; both arguments here are CSessionSettings of the same kind, so
    // the row indexes line up.
    std::vector<int> indexes;
    for (int i = 0; i < a.RowCount(); ++i) {
        if (!a.SameValue(b, i)) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

// Searches only the current panel, so a name such as "port" that several panels use resolves to
// the one for the chosen type; with no panel (the local type) every lookup yields null.
template <class Widget>
Widget* Field(const CNewConnectionDlg& dialog, const char* name) {
    QWidget* panel = dialog.CurrentPanel();
    return panel != nullptr ? panel->findChild<Widget*>(name) : nullptr;
}

void SetText(const CNewConnectionDlg& dialog, const char* name, const QString& text) {
    // Combo boxes are tried first so editable lists such as host and port get their edit text
    // replaced rather than a new selection; QFAIL returns only from this helper, so the calling
    // slot continues with the failure recorded.
    if (auto* list = Field<QComboBox>(dialog, name)) {
        list->setEditText(text);
    } else if (auto* edit = Field<QLineEdit>(dialog, name)) {
        edit->setText(text);
    } else {
        QFAIL(name);
    }
}

QString TextOf(const CNewConnectionDlg& dialog, const char* name) {
    if (auto* list = Field<QComboBox>(dialog, name)) {
        return list->currentText();
    }
    auto* edit = Field<QLineEdit>(dialog, name);
    // A missing field yields a marker string instead of null, so a failing QCOMPARE names the
    // absent field.
    return edit != nullptr ? edit->text() : QString("<no field %1>").arg(name);
}

void ClickOk(CNewConnectionDlg& dialog) {
    // Clicks the real OK button rather than calling accept(), so the dialog's own validation and
    // saving run as they would for a user.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

bool Accepted(const CNewConnectionDlg& dialog) {
    // Both conditions are needed: a refused OK leaves the dialog visible, and a hidden dialog may
    // also have been rejected.
    return !dialog.isVisible() && dialog.result() == QDialog::Accepted;
}

}  // namespace

class NewConnectionDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CPlatform> platform_;
    std::unique_ptr<CSessionSettings> settings_;
    // Declared last so it is destroyed first, before the settings and platform it was constructed
    // from.
    std::unique_ptr<CNewConnectionDlg> dialog_;

    IProfile& Profile() { return platform_->profile; }

    // A dialog shown on the session settings, with the connection type chosen.
    CNewConnectionDlg& Open(int choice = -1) {
        // Assigning destroys any earlier dialog; a negative choice keeps the type the dialog
        // selected itself, which the reopen checks rely on.
        dialog_ = std::make_unique<CNewConnectionDlg>(*settings_, *platform_);
        dialog_->show();
        if (choice >= 0) {
            dialog_->findChild<QComboBox*>("connectionType")->setCurrentIndex(choice);
        }
        return *dialog_;
    }

    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& message : platform_->messages) {
            texts.push_back(message.text);
        }
        // Clearing makes each call return only the messages since the previous call.
        platform_->messages.clear();
        return texts;
    }

    // OK is refused with exactly `message`; the dialog stays open and the
    // profile does not record the type.
    void ExpectRefused(const std::string& message) {
        ClickOk(*dialog_);
        QVERIFY(dialog_->isVisible());
        QCOMPARE(Messages(), std::vector<std::string>{message});
        QCOMPARE(platform_->messages.size(), size_t(0));
        // A refusal must come before any save, so the Transport Type key must still be absent.
        QVERIFY(!platform_->profile.Has("Transport", "Type"));
    }

private slots:
    // QtTest runs this before every slot; looping slots call it again so each row starts with an
    // empty profile and default settings.
    void init() {
        platform_ = std::make_unique<CPlatform>();
        settings_ = std::make_unique<CSessionSettings>();
    }

    void cleanup() { dialog_.reset(); }

    // Port names are case-sensitive and must be plain decimal digits: leading zeros are accepted
    // ("0023" gives 23), "" and "0" give 0, and signs, spaces, letters or values above 65535 give
    // -1. Known ports map back to their names and others to decimal text.
    void portNamesAndNumbers() {
        const struct {
            const char* text;
            int port;
        } fromName[] = {{"Telnet", 23}, {"Finger", 79},   {"Systat", 11}, {"Echo", 7},
                        {"2323", 2323}, {"", 0},          {"0", 0},       {"0023", 23},
                        {"telnet", -1}, {"TELNET", -1},   {"23a", -1},    {" 23", -1},
                        {"-23", -1},    {"65535", 65535}, {"65536", -1},  {"99999999999", -1}};
        for (const auto& c : fromName) {
            QVERIFY2(PortFromName(c.text) == c.port, c.text);
        }
        const struct {
            int port;
            const char* name;
        } toName[] = {{23, "Telnet"}, {79, "Finger"}, {11, "Systat"}, {7, "Echo"}, {8023, "8023"}, {0, "0"}};
        for (const auto& c : toName) {
            QCOMPARE(PortName(c.port), std::string(c.name));
        }
    }

    void firstRunShowsTelnetWithPortTelnetAndNoHosts() {
        CNewConnectionDlg& dialog = Open();
        QCOMPARE(dialog.windowTitle(), QString("New Connection"));
        QCOMPARE(dialog.Choice(), 0);
        auto* type = dialog.findChild<QComboBox*>("connectionType");
        QCOMPARE(type->count(), 5);
        QCOMPARE(type->itemText(4), QString("Telnet Proxy"));
        QCOMPARE(Field<QComboBox>(dialog, "host")->count(), 0);
        QCOMPARE(TextOf(dialog, "host"), QString());
        QCOMPARE(TextOf(dialog, "port"), QString("Telnet"));
    }

    void telnetWritesHostPortAndClearsTheProxy() {
        const struct {
            const char* port;
            int number;
        } cases[] = {{"Telnet", 23}, {"2323", 2323}, {"Echo", 7}, {"Finger", 79}};
        for (const auto& c : cases) {
            init();
            // A default template saved from a proxy session.
            settings_->SetString(setting::Proxy, "oldproxy");
            settings_->SetInt(setting::HostType, 1);
            AddHost(Profile(), "older");
            CNewConnectionDlg& dialog = Open(0);
            // Surrounding spaces are trimmed: " host.example " is saved as "host.example".
            SetText(dialog, "host", " host.example ");
            SetText(dialog, "port", c.port);
            ClickOk(dialog);
            QVERIFY(Accepted(dialog));
            QCOMPARE(settings_->GetString(setting::HostName), std::string("host.example"));
            QCOMPARE(settings_->GetInt(setting::Port), c.number);
            QCOMPARE(settings_->GetInt(setting::HostType), 0);
            QCOMPARE(settings_->GetString(setting::Proxy), std::string());
            // The new host goes to the front, ahead of the earlier "older".
            QCOMPARE(ReadHostList(Profile()), (std::vector<std::string>{"host.example", "older"}));
            // The profile keeps the port as typed ("Echo"), while the setting holds the number
            // (7).
            QCOMPARE(Profile().GetString("Transport", "TelnetPort", ""), std::string(c.port));
            QCOMPARE(Profile().GetInt("Transport", "Type", -1), 0);
            QVERIFY(platform_->messages.empty());
        }
    }

    void telnetRefusals() {
        const struct {
            const char* host;
            const char* port;
            const char* message;
        } cases[] = {
            {"", "Telnet", "Please input host name or address."},
            {"   ", "Telnet", "Please input host name or address."},
            {"h", "", "Invalid Telnet port number."},
            {"h", "0", "Invalid Telnet port number."},
            {"h", "telnet", "Invalid Telnet port number."},
            {"h", "23a", "Invalid Telnet port number."},
        };
        for (const auto& c : cases) {
            init();
            CNewConnectionDlg& dialog = Open(0);
            SetText(dialog, "host", c.host);
            SetText(dialog, "port", c.port);
            // Port "0" is refused here even though PortFromName maps it to 0.
            ExpectRefused(c.message);
            QVERIFY(ReadHostList(Profile()).empty());
            // The entered values stay for the user to correct.
            QCOMPARE(TextOf(dialog, "port"), QString(c.port));
            // The same dialog then accepts corrected values, so a refusal leaves it usable.
            SetText(dialog, "host", "h");
            SetText(dialog, "port", "23");
            ClickOk(dialog);
            QVERIFY(Accepted(dialog));
        }
    }

    // Hosts added "a" then "b" list as b, a; accepting "a" moves it back to the front.
    void recentHostsFillTheListMostRecentFirst() {
        AddHost(Profile(), "a");
        AddHost(Profile(), "b");
        CNewConnectionDlg& dialog = Open(0);
        auto* hosts = Field<QComboBox>(dialog, "host");
        QCOMPARE(hosts->count(), 2);
        QCOMPARE(hosts->itemText(0), QString("b"));
        QCOMPARE(hosts->currentText(), QString("b"));
        hosts->setCurrentIndex(1);
        ClickOk(dialog);
        QVERIFY(Accepted(dialog));
        QCOMPARE(ReadHostList(Profile()), (std::vector<std::string>{"a", "b"}));
    }

    // Serial defaults are checked first. Typed "com2" is saved as "COM2", and the Port setting
    // becomes 1. List index 1 of dataLength stores 7, and parity index 2 stores 2, shown again as
    // "Odd".
    void serialWritesTheLineAndIsRememberedNextTime() {
        CNewConnectionDlg& dialog = Open(1);
        QCOMPARE(TextOf(dialog, "port"), QString("COM1"));
        QCOMPARE(TextOf(dialog, "baudRate"), QString("9600"));
        QCOMPARE(TextOf(dialog, "dataLength"), QString("8"));
        QCOMPARE(TextOf(dialog, "parity"), QString("No Parity"));
        SetText(dialog, "port", "com2");
        SetText(dialog, "baudRate", "19200");
        Field<QComboBox>(dialog, "dataLength")->setCurrentIndex(1);
        Field<QComboBox>(dialog, "parity")->setCurrentIndex(2);
        Field<QComboBox>(dialog, "stopBits")->setCurrentIndex(2);
        Field<QComboBox>(dialog, "flowControl")->setCurrentIndex(1);
        ClickOk(dialog);
        QVERIFY(Accepted(dialog));
        QCOMPARE(settings_->GetInt(setting::HostType), 1);
        QCOMPARE(settings_->GetInt(setting::Port), 1);
        QCOMPARE(settings_->GetInt(setting::Speed), 19200);
        QCOMPARE(settings_->GetInt(setting::DataLength), 7);
        QCOMPARE(settings_->GetInt(setting::Parity), 2);
        QCOMPARE(settings_->GetInt(setting::StopBits), 2);
        QCOMPARE(settings_->GetInt(setting::FlowControl), 1);
        QCOMPARE(Profile().GetString("Transport", "CommPort", ""), std::string("COM2"));

        // The next dialog opens on the serial panel with the same values.
        settings_ = std::make_unique<CSessionSettings>();
        CNewConnectionDlg& next = Open();
        QCOMPARE(next.Choice(), 1);
        QCOMPARE(TextOf(next, "port"), QString("COM2"));
        QCOMPARE(TextOf(next, "baudRate"), QString("19200"));
        QCOMPARE(TextOf(next, "dataLength"), QString("7"));
        QCOMPARE(TextOf(next, "parity"), QString("Odd"));
        QCOMPARE(TextOf(next, "stopBits"), QString("2 Bits"));
        QCOMPARE(TextOf(next, "flowControl"), QString("Xon/Xoff"));
    }

    // A port must be "COM" followed by a number that fits, with no trailing space. Baud rates are
    // lenient: only the negative one is refused, " 2400 baud" stores 2400, "fast" stores 0, and
    // the profile keeps the raw text.
    void serialRefusalsAndLenientBaudRates() {
        const struct {
            const char* port;
            const char* baud;
            const char* message;  // null: accepted
            int speed;
        } cases[] = {
            {"COM", "9600", "Invalid comm port name.", 0},
            {"COM0", "9600", "Invalid comm port name.", 0},
            {"COMX", "9600", "Invalid comm port name.", 0},
            {"LPT1", "9600", "Invalid comm port name.", 0},
            {"COM1 ", "9600", "Invalid comm port name.", 0},
            {"COM1", "-300", "Invalid baud rate.", 0},
            {"COM12", " 2400 baud", nullptr, 2400},
            {"COM1", "fast", nullptr, 0},
            {"COM99999999999", "9600", "Invalid comm port name.", 0},
        };
        for (const auto& c : cases) {
            init();
            CNewConnectionDlg& dialog = Open(1);
            SetText(dialog, "port", c.port);
            SetText(dialog, "baudRate", c.baud);
            if (c.message != nullptr) {
                ExpectRefused(c.message);
                // Refused rows end here; the acceptance checks apply only to rows with a null
                // message.
                continue;
            }
            ClickOk(dialog);
            QVERIFY2(Accepted(dialog), c.baud);
            QCOMPARE(settings_->GetInt(setting::Speed), c.speed);
            QCOMPARE(Profile().GetString("Transport", "BaudRate", ""), std::string(c.baud));
        }
    }

    // Each modem entry is a comma-separated string. Configure rewrites only the name part of
    // Modem2 and keeps the selection. The phone number allows digits, spaces, parentheses,
    // hyphens, commas and periods, but '*' is refused. The chosen modem's index goes to Port and
    // the number goes to HostName.
    void modemListPhoneNumberAndConfigure() {
        Profile().WriteString("Modems", "Modem1", "Office,/dev/ttyS0,ATZ");
        Profile().WriteString("Modems", "Modem2", "Home,/dev/ttyUSB0,AT&F");
        CNewConnectionDlg& dialog = Open(3);
        auto* modems = Field<QComboBox>(dialog, "modem");
        QCOMPARE(modems->count(), 2);
        QVERIFY(modems->isVisible());
        QVERIFY(!Field<QLabel>(dialog, "noModem")->isVisible());
        QVERIFY(!Field<QPushButton>(dialog, "phoneBook")->isVisible());
        modems->setCurrentIndex(1);

        Field<QPushButton>(dialog, "configure")->click();
        QCOMPARE(modems->itemText(1), QString("Renamed"));
        QCOMPARE(modems->currentIndex(), 1);
        QCOMPARE(Profile().GetString("Modems", "Modem2", ""), std::string("Renamed,/dev/ttyUSB0,AT&F"));

        SetText(dialog, "phoneNumber", "555*1");
        // Configure has already written the Modems section, but the refusal must still leave
        // Transport Type unset.
        ExpectRefused("Invalid character in phone number.");
        SetText(dialog, "phoneNumber", "(555) 123-45, 67.");
        ClickOk(dialog);
        QVERIFY(Accepted(dialog));
        QCOMPARE(settings_->GetInt(setting::HostType), 3);
        QCOMPARE(settings_->GetInt(setting::Port), 1);
        QCOMPARE(settings_->GetString(setting::HostName), std::string("(555) 123-45, 67."));
        QCOMPARE(Profile().GetInt("Transport", "ModemID", -1), 1);
        QCOMPARE(Profile().GetString("Transport", "PhoneNum", ""), std::string("(555) 123-45, 67."));

        settings_ = std::make_unique<CSessionSettings>();
        CNewConnectionDlg& next = Open();
        QCOMPARE(next.Choice(), 3);
        QCOMPARE(Field<QComboBox>(next, "modem")->currentIndex(), 1);
        QCOMPARE(TextOf(next, "phoneNumber"), QString("(555) 123-45, 67."));
    }

    // With no modem entries the list is hidden and a note shown. Configure is disabled, yet OK
    // still succeeds and stores Port -1.
    void withoutModemsTheListGivesWayToTheNote() {
        CNewConnectionDlg& dialog = Open(3);
        QVERIFY(!Field<QComboBox>(dialog, "modem")->isVisible());
        auto* note = Field<QLabel>(dialog, "noModem");
        QVERIFY(note->isVisible());
        QCOMPARE(
            note->text(),
            QString("No modem installed. Please add your modem to the \"Modems\" section of Zorvane.conf."));
        QVERIFY(!Field<QPushButton>(dialog, "configure")->isEnabled());
        ClickOk(dialog);
        QVERIFY(Accepted(dialog));
        QCOMPARE(settings_->GetInt(setting::Port), -1);
    }

    void telnetProxyWritesBothEnds() {
        CNewConnectionDlg& dialog = Open(4);
        QCOMPARE(TextOf(dialog, "proxyPort"), QString("Telnet"));
        // HostType is set to 2 behind the dialog's back to show that OK overwrites it with 0.
        settings_->SetInt(setting::HostType, 2);
        SetText(dialog, "host", "inside");
        SetText(dialog, "port", "Telnet");
        SetText(dialog, "proxyHost", "gate");
        SetText(dialog, "proxyPort", "8023");
        ClickOk(dialog);
        QVERIFY(Accepted(dialog));
        QCOMPARE(settings_->GetString(setting::HostName), std::string("inside"));
        QCOMPARE(settings_->GetString(setting::Proxy), std::string("gate"));
        QCOMPARE(settings_->GetInt(setting::Port), 23);
        // For the proxy type, the proxy port number (8023) is stored in the Speed setting.
        QCOMPARE(settings_->GetInt(setting::Speed), 8023);
        QCOMPARE(settings_->GetInt(setting::HostType), 0);
        QCOMPARE(ReadHostList(Profile()), std::vector<std::string>{"inside"});
        QCOMPARE(Profile().GetString("Transport", "Proxy", ""), std::string("gate"));
        QCOMPARE(Profile().GetString("Transport", "ProxyPort", ""), std::string("8023"));
        QCOMPARE(Profile().GetInt("Transport", "Type", -1), 4);

        settings_ = std::make_unique<CSessionSettings>();
        CNewConnectionDlg& next = Open();
        QCOMPARE(next.Choice(), 4);
        QCOMPARE(TextOf(next, "host"), QString("inside"));
        QCOMPARE(TextOf(next, "proxyHost"), QString("gate"));
        QCOMPARE(TextOf(next, "proxyPort"), QString("8023"));
    }

    void telnetProxyRefusals() {
        const struct {
            const char* host;
            const char* proxy;
            // Position 1 of the proxy port list is refused with the Telnet port message; -1 leaves
            // the default "Telnet".
            int proxyPortEntry;  // list position, -1 keeps "Telnet"
            const char* message;
        } cases[] = {
            {"inside", "", -1, "Please specify address of both host and proxy."},
            {"", "gate", -1, "Please specify address of both host and proxy."},
            {"inside", "gate", 1, "Invalid Telnet port number."},
        };
        for (const auto& c : cases) {
            init();
            CNewConnectionDlg& dialog = Open(4);
            SetText(dialog, "host", c.host);
            SetText(dialog, "proxyHost", c.proxy);
            if (c.proxyPortEntry >= 0) {
                Field<QComboBox>(dialog, "proxyPort")->setCurrentIndex(c.proxyPortEntry);
            }
            ExpectRefused(c.message);
        }
    }

    // The local type has no panel; Differences proves HostType (2) is the only setting changed and
    // no TelnetPort is written.
    void localWritesOnlyTheHostType() {
        const CSessionSettings before = *settings_;
        CNewConnectionDlg& dialog = Open(2);
        QVERIFY(dialog.CurrentPanel() == nullptr);
        ClickOk(dialog);
        QVERIFY(Accepted(dialog));
        QCOMPARE(Differences(before, *settings_), std::vector<int>{setting::HostType});
        QCOMPARE(settings_->GetInt(setting::HostType), 2);
        QCOMPARE(Profile().GetInt("Transport", "Type", -1), 2);
        QVERIFY(!platform_->profile.Has("Transport", "TelnetPort"));
    }

    void cancelChangesNothing() {
        const CSessionSettings before = *settings_;
        CNewConnectionDlg& dialog = Open(0);
        SetText(dialog, "host", "somewhere");
        // Switching to serial after typing a host checks that Escape discards the typed values of
        // both panels.
        dialog.findChild<QComboBox*>("connectionType")->setCurrentIndex(1);
        SetText(dialog, "port", "COM3");
        // Escape is sent inside the port combo's line edit, so the editor must not swallow it
        // before the dialog rejects.
        QTest::keyClick(Field<QComboBox>(dialog, "port")->lineEdit(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(Differences(before, *settings_).empty());
        QVERIFY(!platform_->profile.Has("Transport", "Type"));
        QVERIFY(!platform_->profile.Has("Transport", "CommPort"));
        QVERIFY(ReadHostList(Profile()).empty());
    }

    void enterInAFieldIsOk() {
        CNewConnectionDlg& dialog = Open(0);
        auto* host = Field<QComboBox>(dialog, "host");
        host->lineEdit()->setFocus();
        SetText(dialog, "host", "typed");
        QTest::keyClick(host->lineEdit(), Qt::Key_Return);
        QVERIFY(Accepted(dialog));
        QCOMPARE(settings_->GetString(setting::HostName), std::string("typed"));
        // Enter accepted the dialog without the editable combo inserting the typed text as a list
        // item.
        QCOMPARE(host->count(), 0);  // Enter did not add the text to the list
    }

    void runReturnsTheChoiceOrCancel() {
        // The handler runs on the next modal CNewConnectionDlg, so RunNewConnectionDialog returns
        // the chosen type (2) on OK and -1 when rejected.
        HandleNextModal<CNewConnectionDlg>([](CNewConnectionDlg* dialog) {
            dialog->findChild<QComboBox*>("connectionType")->setCurrentIndex(2);
            ClickOk(*dialog);
        });
        QCOMPARE(RunNewConnectionDialog(*settings_, *platform_, nullptr, {}), 2);
        HandleNextModal<CNewConnectionDlg>([](CNewConnectionDlg* dialog) { dialog->reject(); });
        QCOMPARE(RunNewConnectionDialog(*settings_, *platform_, nullptr, {}), -1);
    }
};

QTEST_MAIN(NewConnectionDialogTest)
#include "new_connection_dialog_test.moc"
