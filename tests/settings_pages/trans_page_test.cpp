/*
 * Tests the connection page CPageTrans. It checks which entries each combo box lists and what Fill
 * shows for stored Telnet, proxy, serial, local and modem settings, including values no entry
 * stands for. Every stored setup must survive opening, storing, refilling and storing again. The
 * tests also check what each edit stores, that changing the type stores it at once and enables
 * only that type's controls, and that the modem list is filled from the profile only on first use.
 * Host and modem lists come from the test platform's profile, which init replaces for each case.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "settings/host_list.h"
#include "shell/page_trans.h"
#include "tests/settings_pages/pages_test_support.h"

namespace {

using Setup = std::function<void(CSessionSettings&)>;

// Host type 0; the proxy port is kept in the Speed setting. The page shows a non-empty proxy as
// "Telnet Proxy".
void Telnet(CSessionSettings& s, const char* host, int port, const char* proxy = "", int proxyPort = 0) {
    s.SetInt(setting::HostType, 0);
    s.SetString(setting::HostName, host);
    s.SetInt(setting::Port, port);
    s.SetString(setting::Proxy, proxy);
    s.SetInt(setting::Speed, proxyPort);
}

// Host type 1. Port is a zero-based COM number, so 1 shows as "COM2:".
void Serial(CSessionSettings& s, int port, int speed, int dataLength, int parity, int stopBits, int flow) {
    s.SetInt(setting::HostType, 1);
    s.SetInt(setting::Port, port);
    s.SetInt(setting::Speed, speed);
    s.SetInt(setting::DataLength, dataLength);
    s.SetInt(setting::Parity, parity);
    s.SetInt(setting::StopBits, stopBits);
    s.SetInt(setting::FlowControl, flow);
}

// Host type 3. Port is the modem's zero-based position in the profile list, and the phone number
// goes in HostName.
void Modem(CSessionSettings& s, int modem, const char* number) {
    s.SetInt(setting::HostType, 3);
    s.SetInt(setting::Port, modem);
    s.SetString(setting::HostName, number);
}

}  // namespace

class TransPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestPlatform> platform_;
    std::unique_ptr<CSettingsSheet> sheet_;
    CSessionSettings* settings_ = nullptr;  // the sheet's copy, which the page edits
    // Held by the fixture so that Child and Text can reach the page opened last.
    std::unique_ptr<CPageTrans> page_;

    // Each call builds a new page on the same sheet, shows it, then fills it from the sheet's
    // current settings.
    CPageTrans& Open() {
        page_ = std::make_unique<CPageTrans>(*sheet_);
        page_->show();
        page_->Fill();
        return *page_;
    }

    // Defaults to QComboBox, since most controls on this page are combo boxes; qFatal ends the run
    // on a missing name.
    template <class T = QComboBox>
    T* Child(const char* name) {
        T* child = page_->findChild<T*>(name);
        if (child == nullptr) {
            qFatal("no child %s", name);
        }
        return child;
    }

    // Uses a QLineEdit with that exact object name if there is one, otherwise the named combo
    // box's current text.
    QString Text(const char* name) {
        if (auto* edit = page_->findChild<QLineEdit*>(name); edit != nullptr && edit->objectName() == name) {
            return edit->text();
        }
        return Child(name)->currentText();
    }

    void AddModems(int count) {
        for (int i = 1; i <= count; ++i) {
            // Writes entries Modem1..ModemN under "Modems"; the page lists the first
            // comma-separated field, M1, M2 and so on.
            platform_->profile.WriteString("Modems", "Modem" + std::to_string(i),
                                           "M" + std::to_string(i) + ",/dev/null,ATZ");
        }
    }

private slots:
    void init() {
        // The page is built on the sheet, so it is destroyed first.
        page_.reset();
        sheet_.reset();
        platform_ = std::make_unique<CTestPlatform>();
        sheet_ = MakeSheet(*platform_);
        settings_ = &sheet_->Settings();
    }

    // Drops the page after each test, before the next init replaces sheet and platform.
    void cleanup() { page_.reset(); }

    void listsHoldTheirEntries() {
        // Hosts are added out of order; the host list must show them sorted.
        AddHost(platform_->profile, "zeta");
        AddHost(platform_->profile, "alpha");
        AddHost(platform_->profile, "mid");
        Open();
        QCOMPARE(Items(Child("type")),
                 (QStringList{"Telnet", "Serial Port", "Local", "Modem", "Telnet Proxy"}));
        QCOMPARE(Items(Child("host")), (QStringList{"alpha", "mid", "zeta"}));  // sorted
        QCOMPARE(Items(Child("port")), (QStringList{"Telnet", "Finger"}));
        // No proxy entries come from the empty profile.
        QCOMPARE(Items(Child("proxy")), QStringList{});
        QCOMPARE(Items(Child("proxyPort")), QStringList{"Telnet"});
        QCOMPARE(Items(Child("serialPort")), (QStringList{"COM1:", "COM2:", "COM3:", "COM4:"}));
        QCOMPARE(Items(Child("baudRate")),
                 (QStringList{"1200", "2400", "3600", "4800", "9600", "19200", "38400", "57600"}));
        QCOMPARE(Items(Child("dataLength")), (QStringList{"6 Bits", "7 Bits", "8 Bits"}));
        QCOMPARE(Items(Child("parity")), (QStringList{"No Parity", "Even", "Odd", "Mark", "Space"}));
        QCOMPARE(Items(Child("stopBits")), (QStringList{"1 Bit", "1.5 Bits", "2 Bits"}));
        QCOMPARE(Items(Child("flowControl")), (QStringList{"None", "Xon/Xoff", "Hardware"}));
    }

    void fillShowsTheStoredConnection() {
        AddModems(2);
        // Fill shows port 23 as "Telnet", 79 as "Finger" and other ports as digits. Serial port 1
        // shows as "COM2:", parity 2 as "Odd", stop bits 2 as "2 Bits", flow 1 as "Xon/Xoff", and
        // data length 7 as "7 Bits". Modem 1 shows "M2" with baud rate "9600".
        const struct {
            Setup setup;
            std::vector<std::pair<const char*, QString>> shown;
        } cases[] = {
            {[](CSessionSettings& s) { Telnet(s, "h", 23); },
             {{"type", "Telnet"}, {"host", "h"}, {"port", "Telnet"}}},
            {[](CSessionSettings& s) { Telnet(s, "h", 2323); }, {{"port", "2323"}, {"proxyPort", "Telnet"}}},
            {[](CSessionSettings& s) { Telnet(s, "h", 79, "px", 23); },
             {{"type", "Telnet Proxy"}, {"port", "Finger"}, {"proxy", "px"}, {"proxyPort", "Telnet"}}},
            {[](CSessionSettings& s) { Telnet(s, "h", 23, "px", 3128); }, {{"proxyPort", "3128"}}},
            {[](CSessionSettings& s) { Serial(s, 1, 115200, 7, 2, 2, 1); },
             {{"type", "Serial Port"},
              {"serialPort", "COM2:"},
              {"baudRate", "115200"},
              {"dataLength", "7 Bits"},
              {"parity", "Odd"},
              {"stopBits", "2 Bits"},
              {"flowControl", "Xon/Xoff"},
              {"host", ""}}},
            // A port beyond COM4 (the profile maps any COMn) is shown.
            {[](CSessionSettings& s) { Serial(s, 6, 9600, 8, 0, 0, 0); }, {{"serialPort", "COM7:"}}},
            {[](CSessionSettings& s) { s.SetInt(setting::HostType, 2); },
             {{"type", "Local"}, {"flowControl", ""}}},
            {[](CSessionSettings& s) { Modem(s, 1, "555-1234"); },
             {{"type", "Modem"}, {"modem", "M2"}, {"number", "555-1234"}, {"baudRate", "9600"}}},
            // Values no entry stands for show no choice.
            {[](CSessionSettings& s) { Modem(s, 5, ""); }, {{"modem", ""}}},
            {[](CSessionSettings& s) { Serial(s, -1, 300, 5, 9, -1, 3); },
             {{"serialPort", ""},
              {"baudRate", "300"},
              {"dataLength", ""},
              {"parity", ""},
              {"stopBits", ""},
              {"flowControl", ""}}},
            {[](CSessionSettings& s) { s.SetInt(setting::HostType, 9); }, {{"type", ""}}},
        };
        for (const auto& c : cases) {
            init();
            // init makes a new platform and profile, so the modems are added again for each case.
            AddModems(2);
            c.setup(*settings_);
            Open();
            for (const auto& [name, text] : c.shown) {
                // On failure, the message names the control and the text actually shown.
                QVERIFY2(Text(name) == text, qPrintable(QString("%1: %2").arg(name, Text(name))));
            }
        }
    }

    void openingAndLeavingChangesNothing() {
        // Every case runs both without modems and with two, since the modem list changes which
        // stored values have an entry.
        const Setup cases[] = {
            [](CSessionSettings&) {},
            [](CSessionSettings& s) { Telnet(s, "host.example", 23); },
            [](CSessionSettings& s) { Telnet(s, "h", 2323, "px", 8080); },
            // Ports no text can give back, and bytes beyond ASCII.
            [](CSessionSettings& s) { Telnet(s, "caf\xe9", 70000); },
            [](CSessionSettings& s) { Telnet(s, " h ", -5, "p\xe9", -1); },
            [](CSessionSettings& s) { Telnet(s, "h", 0, "px", 99999); },
            [](CSessionSettings& s) { Serial(s, 0, 9600, 8, 0, 0, 0); },
            [](CSessionSettings& s) { Serial(s, 9, 230400, 6, 4, 2, 2); },
            [](CSessionSettings& s) { Serial(s, -1, -3, 5, 9, -1, 7); },
            [](CSessionSettings& s) { Serial(s, 3, 0, 9, -2, 3, -1); },
            [](CSessionSettings& s) { s.SetInt(setting::HostType, 2); },
            [](CSessionSettings& s) { Modem(s, 1, "555 (12) 34"); },
            [](CSessionSettings& s) { Modem(s, 5, "1"); },
            [](CSessionSettings& s) { Modem(s, -1, "1"); },
            [](CSessionSettings& s) { s.SetInt(setting::HostType, 9); },
        };
        for (const auto& setup : cases) {
            for (const int modems : {0, 2}) {
                init();
                AddModems(modems);
                setup(*settings_);
                const CSessionSettings original = *settings_;
                Open();
                // Store must succeed without altering anything and without showing a message.
                QVERIFY(page_->Store());
                QCOMPARE(Differences(original, *settings_), std::vector<int>{});
                QVERIFY(!ChangesOf(original, *settings_).Any());
                // A refill (after a template) and a second store change nothing either.
                page_->Fill();
                QVERIFY(page_->Store());
                QCOMPARE(Differences(original, *settings_), std::vector<int>{});
            }
        }
    }

    void editsAndWhatTheyStore() {
        using namespace setting;
        // Each case gives a setup, an edit, and the ints and strings expected after Store. Proxy
        // ports go through Speed: "Finger" stores 79. Choosing Telnet clears Proxy but keeps
        // Speed. Lowercase "telnet" matches no entry and stores -1. "fast" as a baud rate stores
        // 0. Switching to serial stores COM1, 9600, 8 bits, parity 0, stop bits 0 and flow 0, and
        // keeps HostName and Proxy.
        const struct {
            const char* what;
            Setup setup;
            std::function<void(TransPageTest&)> edit;
            std::vector<std::pair<int, int>> ints;
            std::vector<std::pair<int, std::string>> texts;
        } cases[] = {
            {"proxy to telnet",
             [](CSessionSettings& s) { Telnet(s, "h", 23, "px", 8080); },
             [](TransPageTest& t) { Choose(t.Child("type"), CPageTrans::kTelnet); },
             {{HostType, 0}, {Port, 23}, {Speed, 8080}},
             {{HostName, "h"}, {Proxy, ""}}},
            {"telnet to proxy",
             [](CSessionSettings& s) { Telnet(s, "h", 2323); },
             [](TransPageTest& t) {
                 // Changing the type stores it at once; the proxy texts are set afterwards, while
                 // the proxy controls are enabled.
                 Choose(t.Child("type"), CPageTrans::kTelnetProxy);
                 t.Child("proxy")->setEditText("px");
                 t.Child("proxyPort")->setEditText("Finger");
             },
             {{HostType, 0}, {Port, 2323}, {Speed, 79}},
             {{HostName, "h"}, {Proxy, "px"}}},
            {"telnet port texts",
             [](CSessionSettings& s) { Telnet(s, "h", 23); },
             [](TransPageTest& t) {
                 t.Child("host")->setEditText("other");
                 t.Child("port")->setEditText("Finger");
             },
             {{Port, 79}},
             {{HostName, "other"}}},
            {"unreadable port stored as read",
             [](CSessionSettings& s) { Telnet(s, "h", 23); },
             [](TransPageTest& t) { t.Child("port")->setEditText("telnet"); },
             {{Port, -1}},
             {}},
            {"telnet to serial, untouched",
             [](CSessionSettings& s) { Telnet(s, "h", 23, "px", 8080); },
             [](TransPageTest& t) { Choose(t.Child("type"), CPageTrans::kSerial); },
             {{HostType, 1},
              {Port, 0},
              {Speed, 9600},
              {DataLength, 8},
              {Parity, 0},
              {StopBits, 0},
              {FlowControl, 0}},
             {{HostName, "h"}, {Proxy, "px"}}},
            {"serial choices",
             [](CSessionSettings& s) { Serial(s, 0, 9600, 8, 0, 0, 0); },
             [](TransPageTest& t) {
                 // Index 2 is "COM3:", which stores Port 2. Data length index 1, "7 Bits", stores
                 // 7.
                 Choose(t.Child("serialPort"), 2);
                 t.Child("baudRate")->setEditText("57600");
                 Choose(t.Child("dataLength"), 1);
                 Choose(t.Child("parity"), 2);
                 Choose(t.Child("stopBits"), 2);
                 Choose(t.Child("flowControl"), 2);
             },
             {{Port, 2}, {Speed, 57600}, {DataLength, 7}, {Parity, 2}, {StopBits, 2}, {FlowControl, 2}},
             {}},
            {"baud rate texts",
             [](CSessionSettings& s) { Serial(s, 9, 9600, 8, 0, 0, 0); },
             [](TransPageTest& t) { t.Child("baudRate")->setEditText("fast"); },
             {{Port, 9}, {Speed, 0}},
             {}},
            {"serial port beyond COM4 changed",
             [](CSessionSettings& s) { Serial(s, 9, 9600, 8, 0, 0, 0); },
             [](TransPageTest& t) { Choose(t.Child("serialPort"), 0); },
             {{Port, 0}},
             {}},
            {"flow control of an unlisted value chosen",
             [](CSessionSettings& s) { Serial(s, 0, 9600, 8, 0, 0, 7); },
             [](TransPageTest& t) { Choose(t.Child("flowControl"), 1); },
             {{FlowControl, 1}},
             {}},
            {"telnet to modem",
             [](CSessionSettings& s) { Telnet(s, "h", 2323); },
             [](TransPageTest& t) {
                 // Choosing Modem picks the first listed modem, so Port becomes 0; the number box
                 // writes HostName.
                 Choose(t.Child("type"), CPageTrans::kModem);
                 t.Child<QLineEdit>("number")->setText("5551234");
             },
             {{HostType, 3}, {Port, 0}},
             {{HostName, "5551234"}}},
            {"modem beyond the list rechosen",
             [](CSessionSettings& s) { Modem(s, 5, "1"); },
             [](TransPageTest& t) { Choose(t.Child("modem"), 1); },
             {{Port, 1}},
             {{HostName, "1"}}},
            {"modem to local",
             [](CSessionSettings& s) { Modem(s, 1, "1"); },
             [](TransPageTest& t) { Choose(t.Child("type"), CPageTrans::kLocal); },
             {{HostType, 2}, {Port, 1}},
             {{HostName, "1"}}},
            {"unknown type to telnet",
             [](CSessionSettings& s) { s.SetInt(setting::HostType, 9); },
             [](TransPageTest& t) {
                 Choose(t.Child("type"), CPageTrans::kTelnet);
                 t.Child("host")->setEditText("h");
             },
             {{HostType, 0}, {Port, 23}},
             {{HostName, "h"}}},
        };
        for (const auto& c : cases) {
            init();
            AddModems(2);
            c.setup(*settings_);
            Open();
            c.edit(*this);
            QVERIFY(page_->Store());
            // On failure, the message names the case, the setting index and the value actually
            // stored.
            for (const auto& [index, value] : c.ints) {
                QVERIFY2(settings_->GetInt(index) == value, qPrintable(QString("%1: setting %2 is %3")
                                                                           .arg(c.what)
                                                                           .arg(index)
                                                                           .arg(settings_->GetInt(index))));
            }
            for (const auto& [index, text] : c.texts) {
                QVERIFY2(settings_->GetString(index) == text, c.what);
            }
            // No edit in these cases may show a message box.
            QVERIFY(platform_->messages.empty());
        }
    }

    void typeChangeStoresAtOnceAndEnablesItsControls() {
        AddModems(1);
        // Starts as a proxy connection, so the first switch to Telnet Proxy keeps the proxy
        // controls in play.
        Telnet(*settings_, "h", 23, "px", 8080);
        Open();
        const struct {
            int type;
            int hostType;
            std::vector<const char*> enabled;
        } cases[] = {
            {CPageTrans::kTelnetProxy, 0, {"host", "port", "proxy", "proxyPort"}},
            {CPageTrans::kSerial, 1, {"serialPort", "baudRate", "dataLength", "parity", "stopBits"}},
            {CPageTrans::kLocal, 2, {}},
            {CPageTrans::kModem, 3, {"modem", "number"}},
            {CPageTrans::kTelnet, 0, {"host", "port"}},
        };
        const char* controls[] = {"host",       "port",   "proxy",    "proxyPort", "serialPort", "baudRate",
                                  "dataLength", "parity", "stopBits", "modem",     "number"};
        // Each Choose stores the host type at once. Only the listed controls are enabled for that
        // type, while flow control stays enabled for every type.
        for (const auto& c : cases) {
            Choose(Child("type"), c.type);
            QCOMPARE(settings_->GetInt(setting::HostType), c.hostType);
            for (const char* name : controls) {
                const bool expected =
                    std::find(c.enabled.begin(), c.enabled.end(), std::string_view(name)) != c.enabled.end();
                QVERIFY2(page_->findChild<QWidget*>(name)->isEnabled() == expected, name);
            }
            QVERIFY(Child("flowControl")->isEnabled());
        }
        // Passing through the other types and ending on Telnet has cleared the stored proxy.
        QCOMPARE(settings_->GetString(setting::Proxy), std::string());
        // Reopened, the page shows plain Telnet.
        Open();
        // With the proxy empty, the reopened page shows plain Telnet, not Telnet Proxy.
        QCOMPARE(Text("type"), QString("Telnet"));
    }

    void modemListIsFilledOnlyTheFirstTime() {
        AddModems(2);
        Open();
        // The modem list stays empty until the Modem type is first chosen.
        QCOMPARE(Child("modem")->count(), 0);
        Choose(Child("type"), CPageTrans::kModem);
        QCOMPARE(Items(Child("modem")), (QStringList{"M1", "M2"}));
        // Filling selects the first modem and stores its position, 0.
        QCOMPARE(Text("modem"), QString("M1"));
        QCOMPARE(settings_->GetInt(setting::Port), 0);
        Choose(Child("modem"), 1);
        // A third modem added later does not appear: the list is not read again on a second switch
        // to Modem, and the earlier choice, 1, is kept.
        AddModems(3);
        Choose(Child("type"), CPageTrans::kTelnet);
        Choose(Child("type"), CPageTrans::kModem);
        QCOMPARE(Items(Child("modem")), (QStringList{"M1", "M2"}));
        QCOMPARE(settings_->GetInt(setting::Port), 1);
    }

    void modemTypeWithoutModemsStoresTheFirstPosition() {
        Open();
        // With no modems in the profile, choosing Modem still stores host type 3 and position 0.
        Choose(Child("type"), CPageTrans::kModem);
        QCOMPARE(Child("modem")->count(), 0);
        QCOMPARE(settings_->GetInt(setting::HostType), 3);
        QCOMPARE(settings_->GetInt(setting::Port), 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot of the class.
QTEST_MAIN(TransPageTest)
#include "trans_page_test.moc"
