/*
 * Tests the settings sheet with the Communication, Buttons, Color Map and Palette pages. Stored
 * values the pages cannot show as they are must survive adding, titling, visiting and accepting.
 * After the whole settings copy is replaced, RefreshPages must show the new values in pages
 * already visited. Accepting must then store nothing left over from the values those pages held
 * before.
 */
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <array>
#include <memory>

#include "shell/settings_page.h"
#include "shell/settings_sheet.h"
#include "tests/settings_pages/pages_test_support.h"

namespace {

// Page kinds in the order the tabs must appear; the titles are checked against this order.
constexpr std::array kKinds{SettingsPageKind::Communication, SettingsPageKind::Buttons,
                            SettingsPageKind::ColorMap, SettingsPageKind::Palette};

// Settings a file or a script can leave behind, none of which the pages can show as they are.
void StoreOddValues(CSessionSettings& s) {
    s.SetInt(setting::HostType, 0);
    s.SetString(setting::HostName, "h\xe9");
    s.SetInt(setting::Port, 70000);
    s.SetString(setting::Proxy, "px");
    s.SetInt(setting::Speed, -1);
    s.SetInt(setting::FlowControl, 9);
    s.SetAttributeMappingWhere(-1, -1, -1, -1, 14, 1);
    s.SetPaletteColor(3, 0xAA000080);
    s.SetButton(0, "B", 5, "x\r\ny");
}

}  // namespace

class SheetPagesTest : public QObject {
    Q_OBJECT

private slots:
    void pagesTakeTheirPlacesAndVisitingThemChangesNothing() {
        CTestPlatform platform;
        std::unique_ptr<CSettingsSheet> sheet = MakeSheet(platform);
        StoreOddValues(sheet->Settings());
        const CSessionSettings original = sheet->Settings();
        // AddPages builds one page per kind from the standard page set.
        sheet->AddPages(kKinds, StandardSettingsPages());
        QCOMPARE(sheet->PageCount(), 4);
        const QStringList titles{"Communication", "Buttons", "Color Map", "Palette"};
        for (int i = 0; i < sheet->PageCount(); ++i) {
            QCOMPARE(sheet->Tabs()->tabText(i), titles[i]);
        }
        sheet->show();
        // Returning to page 0 after page 3 checks that an already filled page can be selected
        // again.
        for (const int i : {0, 1, 2, 3, 0}) {
            QVERIFY(sheet->SelectPage(i));
            QVERIFY(sheet->Page(i)->IsFilled());
        }
        // accept runs the sheet's store path for every page; the comparisons that follow show
        // nothing was rewritten.
        sheet->accept();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(Differences(original, sheet->Settings()), std::vector<int>{});
        QVERIFY(!ChangesOf(original, sheet->Settings()).Any());
        QVERIFY(platform.messages.empty());
    }

    void refreshShowsTheNewSettingsAndWritesNoStaleField() {
        CTestPlatform platform;
        std::unique_ptr<CSettingsSheet> sheet = MakeSheet(platform);
        CSessionSettings& settings = sheet->Settings();
        // Serial settings before the reload, so any stale field would differ from the loaded
        // values.
        settings.SetInt(setting::HostType, 1);
        settings.SetInt(setting::Port, 6);
        sheet->AddPages(kKinds, StandardSettingsPages());
        sheet->show();
        for (const int i : {0, 1, 2, 3}) {
            QVERIFY(sheet->SelectPage(i));
        }
        // A template replaces everything, then the visited pages are refilled.
        CSessionSettings loaded;
        StoreOddValues(loaded);
        settings.CopyFrom(loaded);
        sheet->RefreshPages();
        // The loaded values show Telnet Proxy (host type 0 with proxy "px"), and button 0 named
        // "B" appears as "Button #01: B".
        QCOMPARE(sheet->Page(0)->findChild<QComboBox*>("type")->currentText(), QString("Telnet Proxy"));
        QCOMPARE(sheet->Page(0)->findChild<QComboBox*>("serialPort")->currentText(), QString("COM1:"));
        QCOMPARE(sheet->Page(1)->findChild<QListWidget*>("buttons")->item(0)->text(),
                 QString("Button #01: B"));
        // Only pages 0 to 2 are visited again before accepting.
        for (const int i : {0, 1, 2}) {
            QVERIFY(sheet->SelectPage(i));
        }
        sheet->accept();
        // Accepting stores the loaded values unchanged: no page writes back a field filled before
        // the reload.
        QCOMPARE(Differences(loaded, settings), std::vector<int>{});
    }
};

QTEST_MAIN(SheetPagesTest)
#include "sheet_pages_test.moc"
