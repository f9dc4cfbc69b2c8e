/*
 * Drives the Buttons settings page through its widgets as a user would and checks what reaches the
 * sheet's copy of the session settings. Before each test slot, init gives a fresh platform and
 * sheet. Open builds the page on that sheet, shows it and fills it, and widgets are found by
 * object name. Row clicks, typed text and the Set button run the page's own handlers, and messages
 * it reports collect in the test platform for TakeMessages.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "shell/page_buttons.h"
#include "tests/settings_pages/pages_test_support.h"

namespace {

// The message the page reports when a Send Sequence cannot be parsed.
const char kBadSequence[] = "Invalid format in sequence.";

}  // namespace

class ButtonsPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestPlatform> platform_;
    std::unique_ptr<CSettingsSheet> sheet_;
    CSessionSettings* settings_ = nullptr;  // the sheet's copy, which the page edits
    std::unique_ptr<CPageButtons> page_;

    // The page must be shown before rows are clicked, since clicks land on a row's visible
    // rectangle.
    CPageButtons& Open() {
        page_ = std::make_unique<CPageButtons>(*sheet_);
        page_->show();
        page_->Fill();
        return *page_;
    }

    template <class T>
    T* Child(const char* name) {
        // qFatal ends the run when a named widget is missing, so callers never get null.
        T* child = page_->findChild<T*>(name);
        if (child == nullptr) {
            qFatal("no child %s", name);
        }
        return child;
    }

    // Clicking the row's centre, rather than setting the current row, runs the same selection path
    // as a user.
    void SelectRow(int row) {
        auto* list = Child<QListWidget>("buttons");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    // Types a button's fields as the user does and presses "Set".
    void SetButton(const QString& caption, int action, const QString& string) {
        auto* captionBox = Child<QLineEdit>("caption");
        // Selecting all first makes the typed text replace the old caption instead of adding to
        // it.
        captionBox->selectAll();
        QTest::keyClicks(captionBox, caption);
        Child<QComboBox>("action")->setCurrentIndex(action);
        auto* stringBox = Child<QPlainTextEdit>("string");
        stringBox->selectAll();
        stringBox->insertPlainText(string);
        Child<QPushButton>("set")->click();
    }

private slots:
    // QtTest runs init before each slot. The page is built on the sheet, so it is dropped before
    // the sheet is replaced; tests that call init in a loop rely on this order.
    void init() {
        page_.reset();
        sheet_.reset();
        platform_ = std::make_unique<CTestPlatform>();
        sheet_ = MakeSheet(*platform_);
        settings_ = &sheet_->Settings();
    }

    void cleanup() { page_.reset(); }

    // Rows are numbered from 1 with two digits, and the first row is selected on open. A Send
    // Sequence string is shown in key notation, so the CR byte appears as <CR>; a script is shown
    // as stored.
    void rowsNameEveryButtonAndTheFirstIsShown() {
        settings_->SetButton(0, "Login", 1, "send \"x\"");
        settings_->SetButton(31, "Last", 0, "a\rb");
        Open();
        auto* list = Child<QListWidget>("buttons");
        QCOMPARE(list->count(), 32);
        QCOMPARE(list->item(0)->text(), QString("Button #01: Login"));
        QCOMPARE(list->item(8)->text(), QString("Button #09: "));
        QCOMPARE(list->item(31)->text(), QString("Button #32: Last"));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(Child<QLabel>("number")->text(), QString("1"));
        QCOMPARE(Child<QLineEdit>("caption")->text(), QString("Login"));
        QCOMPARE(Child<QComboBox>("action")->currentText(), QString("Execute Script"));
        QCOMPARE(Items(Child<QComboBox>("action")),
                 (QStringList{"Send Sequence", "Execute Script", "Run Script File"}));
        QCOMPARE(Child<QPlainTextEdit>("string")->toPlainText(), QString("send \"x\""));
        // A Send Sequence string is shown in key notation.
        SelectRow(31);
        QCOMPARE(Child<QLabel>("number")->text(), QString("32"));
        QCOMPARE(Child<QPlainTextEdit>("string")->toPlainText(), QString("a<CR>b"));
    }

    // Send Sequence text in key notation becomes bytes: <CR> gives \r, <ESC> gives 0x1b, and \x7f
    // gives one byte. Script text and file paths are stored exactly as typed.
    void setStoresWhatWasTyped() {
        const struct {
            int action;
            const char* typed;
            std::string stored;
        } cases[] = {
            {0, "abc<CR>", "abc\r"},
            {0, "<ESC>[c\\x7f", "\x1b[c\x7f"},
            {1, "send \"a<CR>\\x4\"", "send \"a<CR>\\x4\""},  // script text as typed, notation and all
            {2, "/home/u/login.zvs", "/home/u/login.zvs"},
            {0, "", ""},
        };
        for (const auto& c : cases) {
            // Each case starts from a new sheet and page so earlier cases cannot leak in.
            init();
            Open();
            SelectRow(2);
            SetButton("C", c.action, c.typed);
            QCOMPARE(TakeMessages(*platform_), std::vector<std::string>{});
            QCOMPARE(settings_->GetButtonCaption(2), std::string("C"));
            QCOMPARE(settings_->GetButton(2).action, c.action);
            QCOMPARE(settings_->GetButton(2).string, c.stored);
            QCOMPARE(Child<QListWidget>("buttons")->item(2)->text(), QString("Button #03: C"));
            QCOMPARE(Child<QListWidget>("buttons")->currentRow(), 2);
            // Compared with default settings, the stored button must register as a button change.
            QVERIFY(ChangesOf(CSessionSettings(), *settings_).buttons != 0);
        }
    }

    // An escape with one hex digit, none, or a non-hex digit is refused with the message. No
    // setting changes, and the row keeps its old caption.
    void malformedSequenceIsRefused() {
        settings_->SetButton(4, "Keep", 0, "x");
        const CSessionSettings original = *settings_;
        Open();
        SelectRow(4);
        for (const char* typed : {"abc\\x4", "\\x", "\\xg1"}) {
            SetButton("New", 0, typed);
            QCOMPARE(TakeMessages(*platform_), std::vector<std::string>{kBadSequence});
            QCOMPARE(Differences(original, *settings_), std::vector<int>{});
            QCOMPARE(Child<QListWidget>("buttons")->item(4)->text(), QString("Button #05: Keep"));
        }
    }

    // Text typed without pressing Set is discarded once another row is selected.
    void unconfirmedEditsAreLostOnAnotherRow() {
        Open();
        SelectRow(1);
        Child<QLineEdit>("caption")->setText("typed");
        SelectRow(2);
        SelectRow(1);
        QCOMPARE(Child<QLineEdit>("caption")->text(), QString());
        QCOMPARE(settings_->GetButtonCaption(1), std::string());
    }

    // The combo has no entry for action 7, so it shows index -1. Pressing Set on these rows must
    // still write back exactly the stored values, including CR LF and bytes above 0x7F.
    void actionNoEntryStandsForIsKept() {
        // Values a script or file can hold: an action beyond the list, a
        // script with CR LF line ends, bytes beyond ASCII.
        settings_->SetButton(0, "Odd", 7, "raw\r\ntext");
        settings_->SetButton(1, "Script", 1, "line1\r\nline2");
        settings_->SetButton(2, "caf\xe9", 0, "\xe9\x9b");
        const CSessionSettings original = *settings_;
        Open();
        QCOMPARE(Child<QComboBox>("action")->currentIndex(), -1);
        for (const int row : {0, 1, 2}) {
            SelectRow(row);
            Child<QPushButton>("set")->click();
        }
        QCOMPARE(Differences(original, *settings_), std::vector<int>{});
        // The caption byte 0xE9 appears as é in the row text.
        QCOMPARE(Child<QListWidget>("buttons")->item(2)->text(), QString("Button #03: caf\u00e9"));
        // A new caption on the odd button keeps its action.
        SelectRow(0);
        // Renaming while the combo is still at -1 keeps action 7.
        Child<QLineEdit>("caption")->setText("Renamed");
        Child<QPushButton>("set")->click();
        QCOMPARE(settings_->GetButton(0).action, 7);
        QCOMPARE(settings_->GetButtonCaption(0), std::string("Renamed"));
    }
};

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(ButtonsPageTest)
#include "buttons_page_test.moc"
