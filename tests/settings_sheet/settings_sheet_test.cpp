// The settings sheet: a visit changes nothing, edits store what the pages
// show, refused values keep the user on the page, the three openers carry
// the copies where they belong, and the Settings command reaches a live
// session and its main window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "session/display_font.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "settings/templates.h"
#include "shell/command_ids.h"
#include "shell/command_router.h"
#include "shell/login_script_dialog.h"
#include "shell/main_frame.h"
#include "shell/new_connection_dialog.h"
#include "shell/settings_commands.h"
#include "shell/settings_controls.h"
#include "shell/settings_page.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"
#include "tests/common/test_platform.h"
#include "tests/shell/shell_test_support.h"

namespace {

using SheetAction = std::function<void(CSettingsSheet&)>;

// Moves to the page titled `title` as a tab click does.
CSettingsPage* Enter(CSettingsSheet& sheet, const QString& title) {
    // Only the first page with a matching title is tried. A nullptr result means either no such
    // page or SelectPage refused the switch, for example because the current page holds a value it
    // will not accept.
    for (int i = 0; i < sheet.PageCount(); ++i) {
        if (sheet.Page(i)->Title() == title) {
            return sheet.SelectPage(i) ? sheet.Page(i) : nullptr;
        }
    }
    return nullptr;
}

// SelectPage's result is ignored. A refusal leaves the sheet on the refusing page, and the loop
// simply tries the next index.
void VisitEveryPage(CSettingsSheet& sheet) {
    for (int i = 0; i < sheet.PageCount(); ++i) {
        sheet.SelectPage(i);
    }
}

// findChild searches recursively by objectName, so `name` is the control's object name, not its
// label. It returns nullptr when no control has that name: Type and Choose check for this, while
// other callers use the result directly.
template <typename Widget>
Widget* Control(CSettingsSheet& sheet, const char* name) {
    return sheet.findChild<Widget*>(name);
}

// Clicks the radio button, check box or push button labelled `text`, as the user does.
void Click(CSettingsSheet& sheet, const QString& text) {
    // Takes the first button in findChildren order whose text matches exactly, including buttons
    // on pages not currently shown. click() emits the same signals as a mouse click. QFAIL returns
    // from this helper only, so the calling lambda goes on after the failure is recorded.
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable("no button " + text));
}

// setText emits textChanged but not textEdited, so a page that reacts to any text change sees the
// typed value.
void Type(CSettingsSheet& sheet, const char* edit, const QString& text) {
    QLineEdit* field = Control<QLineEdit>(sheet, edit);
    QVERIFY2(field != nullptr, edit);
    field->setText(text);
}

// Selects by position, not text. setCurrentIndex emits currentIndexChanged but not activated,
// which is why templateChoiceRefreshesPages emits activated itself.
void Choose(CSettingsSheet& sheet, const char* list, int index) {
    QComboBox* box = Control<QComboBox>(sheet, list);
    QVERIFY2(box != nullptr, list);
    box->setCurrentIndex(index);
}

// A runner that does what `action` does and then presses OK.
SettingsSheetRunner PressOkAfter(SheetAction action) {
    // The result reports whether accept() really closed the sheet as Accepted. When a page refuses
    // its values, result() stays Rejected and the opener reports that nothing was accepted.
    return [action = std::move(action)](CSettingsSheet& sheet) {
        action(sheet);
        sheet.accept();
        return sheet.result() == QDialog::Accepted;
    };
}

// Every row of `a` equals the same row of `b`; the first difference otherwise.
QString FirstDifference(const CSessionSettings& a, const CSessionSettings& b) {
    // Walks the rows of `a` only and assumes `b` has the same layout. An empty result means every
    // row matched. Otherwise QCOMPARE against QString() prints the key of the first differing row.
    for (int i = 0; i < a.RowCount(); ++i) {
        if (!a.SameValue(b, i)) {
            return a.Row(i).key;
        }
    }
    return QString();
}

// A setting index with the integer to store or expect. It is registered as a metatype below so it
// can be a test data column.
struct IntValue {
    int index;
    int value;
};
// The same for string settings. The std::string holds raw bytes, so values outside ASCII pass
// through unchanged.
struct TextValue {
    int index;
    std::string value;
};

// A page that only has a title: stands for every kind in the opener tests.
class CTitledPage : public CSettingsPage {
public:
    CTitledPage(CSettingsSheet& sheet, const QString& title) : CSettingsPage(sheet, title) {}
    // Returns true in both directions, so such a page never refuses and neither fills controls nor
    // stores anything.
    bool ExchangeSettings(bool) override { return true; }
};

CSettingsPageFactories TitledPages() {
    // Indexed by page kind in the loop below, so the array needs at least kSettingsPageKindCount
    // entries, and entry i titles kind i. Which kinds each opener uses, and in what order, is
    // checked by openersPageLists.
    static const char* const kTitles[] = {"General", "International", "Terminal", "Display",
                                          "Print",   "Communication", "Keyboard", "Key Map",
                                          "Buttons", "Color Map",     "Palette"};
    CSettingsPageFactories pages;
    for (int i = 0; i < kSettingsPageKindCount; ++i) {
        const QString title = kTitles[i];
        // `title` is captured by value because the factory runs later, when a sheet builds its
        // pages, long after this loop has ended.
        pages.make[static_cast<size_t>(i)] = [title](CSettingsSheet& sheet) {
            return std::make_unique<CTitledPage>(sheet, title);
        };
    }
    return pages;
}

// A page with one edit whose user-change handler counts the edits.
class CCountingPage : public CSettingsPage {
public:
    // The edit is parented to the page, so Qt deletes it together with the page.
    explicit CCountingPage(CSettingsSheet& sheet)
        : CSettingsPage(sheet, "Counting"), edit(new QLineEdit(this)) {
        // IsFilling() is true while the sheet fills the page from settings. Only changes made
        // outside that window count as user edits.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!IsFilling()) {
                ++userEdits;
            }
        });
    }
    // Fills the edit when loading. Saving stores nothing and never refuses.
    bool ExchangeSettings(bool save) override {
        if (!save) {
            edit->setText(QString::fromStdString(Settings().GetString(setting::Title)));
        }
        return true;
    }
    QLineEdit* edit;
    int userEdits = 0;
};

QStringList Titles(const CSettingsSheet& sheet) {
    QStringList titles;
    for (int i = 0; i < sheet.PageCount(); ++i) {
        titles << sheet.Page(i)->Title();
    }
    return titles;
}

}  // namespace

// Needed so QTest::addColumn and QFETCH can carry these types as column values.
Q_DECLARE_METATYPE(std::vector<IntValue>)
Q_DECLARE_METATYPE(std::vector<TextValue>)
Q_DECLARE_METATYPE(SheetAction)

class SettingsSheetTest : public QObject {
    Q_OBJECT

private:
    // Records every message box shown (text and style) and answers the print setup dialog, so
    // tests can check messages without any real UI.
    CTestPlatform platform_;
    // Recreated in init() for each test function and each data row. Replacing the pointer deletes
    // the previous temporary folder and its templates.
    std::unique_ptr<QTemporaryDir> dir_;
    // The user and installed template folders inside dir_. They are filled in init() before any
    // editor is built.
    CTemplateFolders folders_;

    // Every editor uses the recording platform and the temporary template folders. `run` decides
    // what happens while the sheet is open and whether OK was pressed.
    CSettingsEditor Editor(SettingsSheetRunner run) {
        CSettingsEditor editor;
        editor.platform = &platform_;
        editor.templates = folders_;
        editor.run = std::move(run);
        return editor;
    }

    // The sheet of a new session on `settings`, with `action` and OK.
    bool EditNew(CSessionSettings& settings, SheetAction action) {
        // The KeyMap is local and thrown away, so callers of EditNew check only the settings.
        KeyMap keys;
        return EditNewSessionSettings(settings, keys, Editor(PressOkAfter(std::move(action))));
    }

    std::string LastMessage() {
        // Returns an empty string when no message has been shown, so comparisons fail instead of
        // touching an empty vector.
        return platform_.messages.empty() ? std::string() : platform_.messages.back().text;
    }

private slots:
    // Runs before every test function and every data row. The print setup dialog is refused unless
    // a test opts in, as printSetup does.
    void init() {
        platform_.messages.clear();
        platform_.printSetupAccepts = false;
        dir_ = std::make_unique<QTemporaryDir>();
        // Each test's templates live under its own fresh folder, so a template saved by one test
        // is not found by the next.
        folders_ = {(dir_->path() + "/user").toStdString(), (dir_->path() + "/installed").toStdString()};
    }

    // Visiting every page of a live session's sheet and pressing OK leaves
    // every setting as it was and raises no change, also for values no
    // control can show.
    void visitAndOkChangesNothing_data() {
        QTest::addColumn<std::vector<IntValue>>("ints");
        QTest::addColumn<std::vector<TextValue>>("texts");
        // Untouched settings: the sheet must round-trip plain defaults without change.
        QTest::newRow("defaults") << std::vector<IntValue>{} << std::vector<TextValue>{};
        QTest::newRow("edge values")
            << std::vector<IntValue>{{setting::Columns, 132},      {setting::Lines, 36},
                                     {setting::Pages, 4},          {setting::HideABM, 1},
                                     {setting::NRC, 11},           {setting::PrimarySet, 12},
                                     {setting::SecondarySet, 15},  {setting::TermID, 5},
                                     {setting::SaveLines, 32767},  {setting::FontSize, 36},
                                     {setting::FontSize132, 4},    {setting::PrintFontSize, 64},
                                     {setting::DefaultPrinter, 0}, {setting::LoginScript, 1},
                                     {setting::CursorType, 1},     {setting::DarkScreen, 0}}
            << std::vector<TextValue>{{setting::AnswerBack, "\x1b[c\x05"}, {setting::PrinterName, "lp7"}};
        // A stored Pages/Lines pair that no arrangement entry offers must survive a visit
        // unchanged.
        QTest::newRow("24 lines stored with 30")
            << std::vector<IntValue>{{setting::Pages, 6}, {setting::Lines, 30}} << std::vector<TextValue>{};
        // Values beyond what the controls offer, plus titles and user IDs holding bytes above 127.
        // Filling the controls and storing them back must not clamp or re-encode any of them.
        QTest::newRow("out of range")
            << std::vector<IntValue>{{setting::Pages, 9},        {setting::TermID, 7},
                                     {setting::NRC, 12},         {setting::PrimarySet, 99},
                                     {setting::SecondarySet, 2}, {setting::AutoWrap, 2},
                                     {setting::CursorType, 2},   {setting::DarkScreen, 5},
                                     {setting::Columns, 100},    {setting::Local, 3},
                                     {setting::LocalEcho, 2},    {setting::NumericKeypad, 2},
                                     {setting::LineDraw, 3},     {setting::AutoClose, 2},
                                     {setting::FontUse80, 7},    {setting::DefaultPrinter, 2},
                                     {setting::HideABM, 4}}
            << std::vector<TextValue>{{setting::Title, "\xe9t\xe9"}, {setting::UserID, "\xff"}};
        // Values below range, including negatives, must also be kept as they are.
        QTest::newRow("below range") << std::vector<IntValue>{{setting::Pages, 0},
                                                              {setting::NRC, -1},
                                                              {setting::TermID, -1}}
                                     << std::vector<TextValue>{};
    }
    void visitAndOkChangesNothing() {
        QFETCH(std::vector<IntValue>, ints);
        QFETCH(std::vector<TextValue>, texts);
        ShellFixture fixture;
        fixture.app = std::make_unique<CTerminalApp>(fixture.platform, nullptr, fixture.Dialogs());
        QVERIFY(fixture.app->InitInstance({}));
        CVT420Doc* doc = fixture.NewLocalSession();
        QVERIFY(doc != nullptr);
        {
            // The live session's settings are written while holding the terminal's screen lock.
            // The guard is released when the block ends, before the sheet opens.
            auto guard = doc->Terminal().LockScreen();
            for (const IntValue& v : ints) {
                doc->Settings().SetInt(v.index, v.value);
            }
            for (const TextValue& v : texts) {
                doc->Settings().SetString(v.index, v.value);
            }
        }
        // The reference copy is taken after the row's values are applied, so it holds exactly what
        // the sheet must leave in place.
        CSessionSettings before;
        before.CopyFrom(doc->Settings());

        int pages = 0;
        std::optional<CTermChanges> raised;
        CSettingsEditor editor = Editor(PressOkAfter([&](CSettingsSheet& sheet) {
            VisitEveryPage(sheet);
            pages = sheet.PageCount();
        }));
        // Records the changes the editor reports after OK. The checks below require that it is
        // called and that no change is flagged.
        editor.updateFrame = [&](CVT420Doc&, const CTermChanges& changes) { raised = changes; };
        QVERIFY(EditSessionSettings(*doc, editor));

        // A live session gets all eleven pages, so every page has filled and stored its controls
        // once.
        QCOMPARE(pages, 11);  // every page of a live session
        QVERIFY(platform_.messages.empty());
        QCOMPARE(FirstDifference(doc->Settings(), before), QString());
        QVERIFY(raised.has_value());
        // Any() false means no change flag was raised, so the frame has nothing to redo.
        QVERIFY(!raised->Any());
    }

    // What an edit on a page stores.
    void editsStore_data() {
        // storedInts are written before the sheet opens. `ints` and `texts` are the values
        // expected to differ afterwards, laid over the stored ones.
        QTest::addColumn<std::vector<IntValue>>("storedInts");
        QTest::addColumn<SheetAction>("edit");
        QTest::addColumn<std::vector<IntValue>>("ints");
        QTest::addColumn<std::vector<TextValue>>("texts");

        QTest::newRow("132 columns, 36 lines")
            << std::vector<IntValue>{} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "Terminal");
                   Click(s, "132 Columns");
                   Choose(s, "arrangement", 2);
               })
            << std::vector<IntValue>{{setting::Columns, 132}, {setting::Lines, 36}, {setting::Pages, 4}}
            << std::vector<TextValue>{};
        QTest::newRow("arrangement chosen from Pages 9")
            << std::vector<IntValue>{{setting::Pages, 9}} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "Terminal");
                   Choose(s, "arrangement", 5);
               })
            << std::vector<IntValue>{{setting::Pages, 1}, {setting::Lines, 144}} << std::vector<TextValue>{};
        QTest::newRow("width alone keeps a stored layout no entry shows")
            << std::vector<IntValue>{{setting::Pages, 9}, {setting::Lines, 30}}
            << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "Terminal");
                   Click(s, "132 Columns");
               })
            << std::vector<IntValue>{{setting::Columns, 132}, {setting::Pages, 9}, {setting::Lines, 30}}
            << std::vector<TextValue>{};
        // Text typed in key notation is stored decoded, so "<ESC>[c" is saved as the raw bytes the
        // first row expects.
        QTest::newRow("answerback in key notation")
            << std::vector<IntValue>{} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "Terminal");
                   Type(s, "AnswerBack", "<ESC>[c");
               })
            << std::vector<IntValue>{} << std::vector<TextValue>{{setting::AnswerBack, "\x1b[c"}};
        // Text that does not decode is stored exactly as typed. editsStore also checks that no
        // message box appears.
        QTest::newRow("answerback that does not decode")
            << std::vector<IntValue>{} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "Terminal");
                   Type(s, "AnswerBack", "a\\x4");
               })
            << std::vector<IntValue>{} << std::vector<TextValue>{{setting::AnswerBack, "a\\x4"}};
        // One click or choice on each control replaces a stored value no control could show with
        // the one the control now shows.
        QTest::newRow("modes chosen from values no button shows")
            << std::vector<IntValue>{{setting::AutoWrap, 2}, {setting::TermID, 7}, {setting::DarkScreen, 5}}
            << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "Terminal");
                   Click(s, "Auto Wrap");
                   Choose(s, "TermID", 5);
                   Enter(s, "Display");
                   Click(s, "Light Screen");
               })
            << std::vector<IntValue>{{setting::AutoWrap, 1}, {setting::TermID, 5}, {setting::DarkScreen, 0}}
            << std::vector<TextValue>{};
        // Unchecking "Using NRC" stores NRC 0, whatever national set was stored.
        QTest::newRow("NRC unchecked with German")
            << std::vector<IntValue>{{setting::NRC, 5}} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "International");
                   Click(s, "Using NRC");
               })
            << std::vector<IntValue>{{setting::NRC, 0}} << std::vector<TextValue>{};
        QTest::newRow("NRC checked and chosen")
            << std::vector<IntValue>{} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "International");
                   Click(s, "Using NRC");
                   Choose(s, "NRC", 11);
               })
            << std::vector<IntValue>{{setting::NRC, 11}} << std::vector<TextValue>{};
        // Choosing from the list replaces a stored value of 15 with the chosen entry's value.
        QTest::newRow("NRC chosen from 15")
            << std::vector<IntValue>{{setting::NRC, 15}} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "International");
                   Choose(s, "NRC", 5);
               })
            << std::vector<IntValue>{{setting::NRC, 5}} << std::vector<TextValue>{};
        // List positions need not equal stored values: entry 12 of PrimarySet stores 12, but entry
        // 13 of SecondarySet stores 4.
        QTest::newRow("character sets, native-coded entry")
            << std::vector<IntValue>{{setting::PrimarySet, 2}} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "International");
                   Choose(s, "PrimarySet", 12);
                   Choose(s, "SecondarySet", 13);
               })
            << std::vector<IntValue>{{setting::PrimarySet, 12}, {setting::SecondarySet, 4}}
            << std::vector<TextValue>{};
        // The default button resets all three at once: PrimarySet 1, SecondarySet 4 and NRC 0.
        QTest::newRow("default character sets")
            << std::vector<IntValue>{{setting::PrimarySet, 10},
                                     {setting::SecondarySet, 12},
                                     {setting::NRC, 3}}
            << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "International");
                   Click(s, "Default Character Sets");
               })
            << std::vector<IntValue>{{setting::PrimarySet, 1}, {setting::SecondarySet, 4}, {setting::NRC, 0}}
            << std::vector<TextValue>{};
        // The typed sizes sit exactly on the bounds named by the refusal messages in
        // validationKeepsThePage_data (4 to 36, and 4 to 64 for print), so they must be accepted.
        QTest::newRow("display cursor and font sizes at the bounds")
            << std::vector<IntValue>{} << SheetAction([](CSettingsSheet& s) {
                   Enter(s, "Display");
                   Click(s, "Underline Cursor");
                   Click(s, "Steady Cursor");
                   Click(s, "Draw Lines");
                   Type(s, "fontSize", "4");
                   Type(s, "font132Size", "36");
                   Enter(s, "Print");
                   Type(s, "printFontSize", "64");
               })
            << std::vector<IntValue>{{setting::CursorType, 1},   {setting::CursorBlink, 0},
                                     {setting::LineDraw, 1},     {setting::FontSize, 4},
                                     {setting::FontSize132, 36}, {setting::PrintFontSize, 64}}
            << std::vector<TextValue>{};
        // Each click toggles or selects one keyboard option. The stored values must be the ones
        // listed, not the defaults.
        QTest::newRow("keyboard") << std::vector<IntValue>{} << SheetAction([](CSettingsSheet& s) {
            Enter(s, "Keyboard");
            Click(s, "Application Keypad");
            Click(s, "Back Space");
            Click(s, "Switch Keypad Mode");
            Click(s, "Warning Bell Off");
        })
                                  << std::vector<IntValue>{{setting::NumericKeypad, 0},
                                                           {setting::BackArrow, 0},
                                                           {setting::NumLock, 1},
                                                           {setting::WarningBell, 0}}
                                  << std::vector<TextValue>{};
        // There is no Enter here, because General is the page the sheet opens on.
        QTest::newRow("general") << std::vector<IntValue>{{setting::AutoClose, 2}}
                                 << SheetAction([](CSettingsSheet& s) {
                                        Type(s, "Title", "work host");
                                        Click(s, "Automatically close terminal window after disconnected");
                                        Click(s, "Automatically exit Zorvane after all sessions closed");
                                    })
                                 << std::vector<IntValue>{{setting::AutoClose, 0}, {setting::AutoExit, 1}}
                                 << std::vector<TextValue>{{setting::Title, "work host"}};
        // The printer name is put into the sheet's own settings before the Print page is first
        // entered, so the page fills from them. "Use Default" changes only what the name field
        // shows; the stored name and driver stay.
        QTest::newRow("use default printer keeps the stored one")
            << std::vector<IntValue>{{setting::DefaultPrinter, 0}} << SheetAction([](CSettingsSheet& s) {
                   s.Settings().SetString(setting::PrinterName, "lp1");
                   s.Settings().SetString(setting::DriverName, "drv");
                   Enter(s, "Print");
                   QCOMPARE(Control<QLineEdit>(s, "printerName")->text(), QString("lp1"));
                   Click(s, "Use Default");
                   QCOMPARE(Control<QLineEdit>(s, "printerName")->text(), QString("Default Printer"));
               })
            << std::vector<IntValue>{{setting::DefaultPrinter, 1}}
            << std::vector<TextValue>{{setting::PrinterName, "lp1"}, {setting::DriverName, "drv"}};
    }
    // `expected` is the stored settings plus the row's changes. Comparing every row therefore also
    // proves that nothing else was touched.
    void editsStore() {
        QFETCH(std::vector<IntValue>, storedInts);
        QFETCH(SheetAction, edit);
        QFETCH(std::vector<IntValue>, ints);
        QFETCH(std::vector<TextValue>, texts);
        CSessionSettings settings;
        for (const IntValue& v : storedInts) {
            settings.SetInt(v.index, v.value);
        }
        CSessionSettings expected;
        expected.CopyFrom(settings);
        for (const IntValue& v : ints) {
            expected.SetInt(v.index, v.value);
        }
        for (const TextValue& v : texts) {
            expected.SetString(v.index, v.value);
        }
        QVERIFY(EditNew(settings, edit));
        QVERIFY(platform_.messages.empty());
        QCOMPARE(FirstDifference(settings, expected), QString());
    }

    // The answerback shows again in key notation; "Hide" masks the real
    // message, and unchecking it empties the box.
    void answerBackHidden() {
        CSessionSettings settings;
        // The first run types the answerback and checks "Hide", which must store HideABM 1 with
        // the decoded bytes.
        QVERIFY(EditNew(settings, [](CSettingsSheet& s) {
            Enter(s, "Terminal");
            Type(s, "AnswerBack", "<ESC>[c");
            Click(s, "Hide");
        }));
        QCOMPARE(settings.GetInt(setting::HideABM), 1);
        QCOMPARE(settings.GetString(setting::AnswerBack), std::string("\x1b[c"));
        QVERIFY(EditNew(settings, [](CSettingsSheet& s) {
            Enter(s, "Terminal");
            QLineEdit* edit = Control<QLineEdit>(s, "AnswerBack");
            // On the second run the stored answerback is shown masked, but re-encoded in key
            // notation.
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->text(), QString("<ESC>[c"));
            Click(s, "Hide");
            QCOMPARE(edit->echoMode(), QLineEdit::Normal);
            // Unchecking "Hide" shows normal text and empties the box, so the hidden answerback is
            // cleared rather than revealed. OK then stores an empty string.
            QCOMPARE(edit->text(), QString());
        }));
        QCOMPARE(settings.GetInt(setting::HideABM), 0);
        QCOMPARE(settings.GetString(setting::AnswerBack), std::string());
    }

    // A refused value shows its message, takes the tab back and keeps OK from closing.
    void validationKeepsThePage_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("history above") << "Terminal"
                                       << "SaveLines"
                                       << "40000"
                                       << "Please enter an integer between 0 and 32767.";
        QTest::newRow("history below") << "Terminal"
                                       << "SaveLines"
                                       << "-1"
                                       << "Please enter an integer between 0 and 32767.";
        QTest::newRow("history not a number") << "Terminal"
                                              << "SaveLines"
                                              << "12a"
                                              << "Please enter an integer.";
        QTest::newRow("display size 3") << "Display"
                                        << "fontSize"
                                        << "3"
                                        << "Please enter an integer between 4 and 36.";
        QTest::newRow("132 size 37") << "Display"
                                     << "font132Size"
                                     << "37"
                                     << "Please enter an integer between 4 and 36.";
        QTest::newRow("print size 65") << "Print"
                                       << "printFontSize"
                                       << "65"
                                       << "Please enter an integer between 4 and 64.";
        QTest::newRow("print size empty") << "Print"
                                          << "printFontSize"
                                          << ""
                                          << "Please enter an integer.";
    }
    // Each row types one bad value, then tries to leave the page and to press OK. Both must be
    // refused with the row's message, and nothing may be stored.
    void validationKeepsThePage() {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        CSessionSettings settings;
        CSessionSettings before;
        const bool accepted = EditNew(settings, [&](CSettingsSheet& s) {
            QVERIFY(Enter(s, page) != nullptr);
            const int index = s.CurrentIndex();
            // objectName lookups take a char*, and the field names are plain ASCII.
            Type(s, field.toLatin1().constData(), typed);
            // Leaving the page triggers its check. A refusal returns false and leaves both the
            // sheet's index and the tab bar on the page.
            QVERIFY(!s.SelectPage(0));
            QCOMPARE(s.CurrentIndex(), index);
            QCOMPARE(s.Tabs()->currentIndex(), index);
            QCOMPARE(QString::fromStdString(LastMessage()), message);
            // Refusals use a warning box with only an OK button.
            QCOMPARE(platform_.messages.back().style, unsigned{MB_OK | MB_ICONWARNING});
            // The log is cleared so the next check proves that accept() raised the message again
            // rather than finding the old one.
            platform_.messages.clear();
            s.accept();  // refused again: the sheet stays open
            QCOMPARE(s.result(), int{QDialog::Rejected});
            QCOMPARE(QString::fromStdString(LastMessage()), message);
        });
        QVERIFY(!accepted);
        // `before` is default-constructed, like `settings` was, so any row written by the refused
        // sheet shows up here.
        QCOMPARE(FirstDifference(settings, before), QString());
    }

    // Each opener shows its pages in order, with the Key Map and the pages
    // of other parts in their places once they exist.
    void openersPageLists() {
        QStringList session;
        QStringList defaults;
        QStringList fresh;
        // Each runner records the titles and the mode flag, then returns false, so every opener
        // returns false and stores nothing. The list and the flag are captured by reference and
        // must outlive the editor's run calls.
        auto record = [](QStringList& titles, bool& mode) {
            return [&titles, &mode](CSettingsSheet& sheet) {
                titles = Titles(sheet);
                mode = sheet.SessionMode();
                return false;
            };
        };
        bool sessionMode = false;
        // The flags start opposite to the value each opener should set, so every assertion proves
        // the flag was actually written.
        bool defaultMode = true;
        bool freshMode = true;

        ShellFixture fixture;
        fixture.app = std::make_unique<CTerminalApp>(fixture.platform, nullptr, fixture.Dialogs());
        QVERIFY(fixture.app->InitInstance({}));
        CVT420Doc* doc = fixture.NewLocalSession();
        QVERIFY(doc != nullptr);
        CSettingsEditor editor = Editor(record(session, sessionMode));
        // Every page kind gets a trivial titled page, so the lists depend only on which kinds, and
        // in which order, each opener asks for.
        editor.pages = TitledPages();
        QVERIFY(!EditSessionSettings(*doc, editor));
        editor.run = record(defaults, defaultMode);
        QVERIFY(!EditDefaultSettings(editor));
        editor.run = record(fresh, freshMode);
        CSessionSettings settings;
        KeyMap keys;
        QVERIFY(!EditNewSessionSettings(settings, keys, editor));

        // A live session gets all eleven pages; the default template leaves out Communication; a
        // new session also leaves out Buttons.
        QCOMPARE(session,
                 QStringList({"General", "International", "Terminal", "Display", "Print", "Communication",
                              "Keyboard", "Key Map", "Buttons", "Color Map", "Palette"}));
        QCOMPARE(defaults, QStringList({"General", "International", "Terminal", "Display", "Print",
                                        "Keyboard", "Key Map", "Buttons", "Color Map", "Palette"}));
        QCOMPARE(fresh, QStringList({"General", "International", "Terminal", "Display", "Print", "Keyboard",
                                     "Key Map", "Color Map", "Palette"}));
        QVERIFY(sessionMode);
        QVERIFY(!defaultMode);
        QVERIFY(!freshMode);

        // The program's own pages keep the same order.
        editor.pages = StandardSettingsPages();
        // With the real pages only the first five and the position of Keyboard after Print are
        // checked. EditSessionSettings' result is not needed here.
        editor.run = record(session, sessionMode);
        EditSessionSettings(*doc, editor);
        QCOMPARE(session.mid(0, 5),
                 QStringList({"General", "International", "Terminal", "Display", "Print"}));
        QVERIFY(session.indexOf("Keyboard") > session.indexOf("Print"));
    }

    // Cancel leaves everything; OK on a new session copies settings and keys back.
    void newSessionOkAndCancel() {
        CSessionSettings settings;
        KeyMap keys;
        CSettingsEditor editor = Editor([](CSettingsSheet& s) {
            Type(s, "Title", "dropped");
            // Rejecting and returning false must drop the typed title: the sheet works on copies,
            // and Cancel copies nothing back.
            s.reject();
            return false;
        });
        QVERIFY(!EditNewSessionSettings(settings, keys, editor));
        QCOMPARE(settings.GetString(setting::Title), std::string());

        KeyMap changedKeys;
        changedKeys.ApplyTemplate(1);
        editor.run = PressOkAfter([&](CSettingsSheet& s) {
            Type(s, "Title", "kept");
            // The sheet's key copy is replaced. OK must copy it back into `keys` along with the
            // settings.
            s.Keys() = changedKeys;
        });
        QVERIFY(EditNewSessionSettings(settings, keys, editor));
        QCOMPARE(settings.GetString(setting::Title), std::string("kept"));
        QVERIFY(keys == changedKeys);
    }

    // The default template: the sheet starts from it and OK saves it.
    void defaultTemplateSaved() {
        CSessionSettings stored;
        KeyMap keys;
        stored.SetInt(setting::TermID, 4);
        // TermID 4 is saved in the default template first, so the sheet must show it and keep it
        // on save.
        QVERIFY(SaveTemplate(stored, keys, kDefaultTemplateName, {}, folders_));
        int shownTermId = -1;
        QVERIFY(EditDefaultSettings(Editor(PressOkAfter([&](CSettingsSheet& s) {
            shownTermId = s.Settings().GetInt(setting::TermID);
            Type(s, "Title", "from the sheet");
            Enter(s, "Terminal");
            Click(s, "132 Columns");
        }))));
        QCOMPARE(shownTermId, 4);
        CSessionSettings saved;
        KeyMap savedKeys;
        // Reloading from disk shows the saved template merges the sheet's Title and Columns with
        // the template's own TermID.
        QVERIFY(LoadTemplate(saved, savedKeys, kDefaultTemplateName, platform_, folders_));
        QCOMPARE(saved.GetString(setting::Title), std::string("from the sheet"));
        QCOMPARE(saved.GetInt(setting::Columns), 132);
        QCOMPARE(saved.GetInt(setting::TermID), 4);
        QVERIFY(platform_.messages.empty());
    }

    void defaultTemplateSaveFails() {
        // A file where the user's template folder should be.
        QFile blocker(QString::fromStdString(folders_.user));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The sheet itself is accepted, yet the opener returns false because saving failed.
        // Exactly one error box appears.
        QVERIFY(!EditDefaultSettings(Editor(PressOkAfter([](CSettingsSheet& s) { Type(s, "Title", "x"); }))));
        QCOMPARE(platform_.messages.size(), size_t{1});
        QCOMPARE(LastMessage(), std::string("Cannot save settings to default file."));
        QCOMPARE(platform_.messages.back().style, unsigned{MB_OK | MB_ICONERROR});
    }

    // A template chosen on the General page replaces every setting, and the
    // pages already shown show it at once, without writing stale fields back.
    void templateChoiceRefreshesPages() {
        CSessionSettings chosen;
        KeyMap chosenKeys;
        chosenKeys.ApplyTemplate(2);
        chosen.SetPageLayout(3, 48, 132);
        chosen.SetString(setting::HostName, "h.example");
        chosen.SetString(setting::AnswerBack, "ab");
        chosen.SetString(setting::Title, "T");
        // Width is set in the template although no page shows it. The final all-row comparison
        // proves the template replaces it as well.
        chosen.SetInt(setting::Width, 640);
        QVERIFY(SaveTemplate(chosen, chosenKeys, "tmpl", {}, folders_));

        CSessionSettings settings;
        // HideABM 1 makes the Terminal page mask "secret" on the first visit. The template, which
        // does not hide its answerback, must undo that masking.
        settings.SetInt(setting::HideABM, 1);
        settings.SetString(setting::AnswerBack, "secret");
        KeyMap keys;
        CSettingsEditor editor = Editor(PressOkAfter([&](CSettingsSheet& s) {
            Enter(s, "Terminal");
            QCOMPARE(Control<QLineEdit>(s, "AnswerBack")->echoMode(), QLineEdit::Password);
            Enter(s, "General");
            QComboBox* list = Control<QComboBox>(s, "templates");
            const int index = list->findText("tmpl");
            QVERIFY(index >= 0);
            list->setCurrentIndex(index);
            // setCurrentIndex alone does not emit activated, so the signal is raised by hand, as a
            // user's choice would raise it.
            emit list->activated(index);
            QCOMPARE(Control<QLineEdit>(s, "Title")->text(), QString("T"));
            QLineEdit* answerBack = Control<QLineEdit>(s, "AnswerBack");
            QCOMPARE(answerBack->text(), QString("ab"));
            QCOMPARE(answerBack->echoMode(), QLineEdit::Normal);
            // The already-shown Terminal page must reflect the template's layout at once, without
            // being revisited first.
            QVERIFY(Control<CValueRadioGroup>(s, "Columns")->Button(1)->isChecked());
            QCOMPARE(Control<QComboBox>(s, "arrangement")->currentIndex(), 3);
            // Leaving General for Terminal again must not write the earlier "secret" answerback or
            // the old layout back over the template.
            Enter(s, "Terminal");
        }));
        QVERIFY(EditNewSessionSettings(settings, keys, editor));
        QVERIFY(platform_.messages.empty());
        // Every setting, HostName and Width included, must equal the template's, and the keys must
        // be the template's keys.
        QCOMPARE(FirstDifference(settings, chosen), QString());
        QVERIFY(keys == chosenKeys);
    }

    void templateThatCannotLoad() {
        CSessionSettings settings;
        CSettingsSheetContext context;
        context.platform = &platform_;
        context.templates = folders_;
        CSettingsSheet sheet(context, false);
        sheet.AddPages(NewSessionSheetPages(), StandardSettingsPages());
        sheet.Settings().SetString(setting::Title, "mine");
        auto* general = qobject_cast<CPageGeneral*>(sheet.Page(0));
        QVERIFY(general != nullptr);
        // A template name no folder holds makes UseTemplate fail with a message, and the sheet's
        // settings are left as they were.
        QVERIFY(!general->UseTemplate("missing"));
        QCOMPARE(LastMessage(), std::string("Cannot load settings from template."));
        QCOMPARE(sheet.Settings().GetString(setting::Title), std::string("mine"));
    }

    // Shown, the sheet is wide enough for every page's tab, as far as the
    // screen allows; none hides behind the tab bar's scroll arrows.
    void everyTabInSight() {
        CSettingsSheetContext context;
        context.platform = &platform_;
        context.templates = folders_;
        CSettingsSheet sheet(context, true);
        sheet.AddPages(SessionSheetPages(), StandardSettingsPages());
        sheet.show();
        const QTabBar* bar = sheet.findChild<QTabWidget*>("settingsPages")->tabBar();
        // Either the tab bar gets at least its preferred width, or the sheet already spans the
        // whole available screen width. In neither case may the sheet be wider than the screen.
        QVERIFY(bar->width() >= bar->sizeHint().width() ||
                sheet.width() >= sheet.screen()->availableGeometry().width());
        QVERIFY(sheet.width() <= sheet.screen()->availableGeometry().width());
    }

    // The Login Script button follows its check box; the dialog edits the
    // page's copies, which OK stores.
    void loginScript() {
        CSessionSettings settings;
        settings.SetString(setting::UserID, "old");
        QVERIFY(EditNew(settings, [](CSettingsSheet& s) {
            QPushButton* button = Control<QPushButton>(s, "loginScriptButton");
            // The button stays disabled until "Use login script" is checked.
            QVERIFY(!button->isEnabled());
            Click(s, "Use login script");
            QVERIFY(button->isEnabled());
            // Queued with a zero delay so it runs from the event loop while the dialog opened by
            // the click below is the active modal widget. Run directly, it would find no dialog.
            QTimer::singleShot(0, [] {
                auto* dialog = qobject_cast<CLoginScriptDlg*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                // The dialog starts from the page's copy of the user ID and masks the password.
                QCOMPARE(dialog->findChild<QLineEdit*>("UserID")->text(), QString("old"));
                QCOMPARE(dialog->findChild<QLineEdit*>("Password")->echoMode(), QLineEdit::Password);
                dialog->findChild<QLineEdit*>("UserID")->setText("bob");
                dialog->findChild<QLineEdit*>("Password")->setText("pw");
                dialog->accept();
            });
            button->click();
        }));
        // OK on the sheet stores the login script flag together with the user ID and password the
        // dialog wrote into the page's copies.
        QCOMPARE(settings.GetInt(setting::LoginScript), 1);
        QCOMPARE(settings.GetString(setting::UserID), std::string("bob"));
        QCOMPARE(settings.GetString(setting::Password), std::string("pw"));
    }

    // Filling a page from code, first or after a template, runs no
    // user-change handler; the user's own edit does.
    void fillingRunsNoUserHandler() {
        CSettingsSheetContext context;
        context.platform = &platform_;
        // No template folders are set, because this test never loads one.
        CSettingsSheet sheet(context, false);
        sheet.Settings().SetString(setting::Title, "first");
        auto owned = std::make_unique<CCountingPage>(sheet);
        CCountingPage* page = owned.get();
        // AddPage fills the page at once, so IsFilled() is true and the edit already shows
        // "first".
        sheet.AddPage(std::move(owned));
        QVERIFY(page->IsFilled());
        QCOMPARE(page->edit->text(), QString("first"));
        sheet.Settings().SetString(setting::Title, "second");
        // RefreshPages refills every page from the changed settings. Because this is a fill,
        // userEdits stays 0.
        sheet.RefreshPages();
        QCOMPARE(page->edit->text(), QString("second"));
        QCOMPARE(page->userEdits, 0);
        // A change made outside filling counts exactly once.
        page->edit->setText("typed");
        QCOMPARE(page->userEdits, 1);
    }

    // The Print Mode choice of a live session starts the chosen mode.
    void printModeChoice_data() {
        // The label of the Print Mode button to click, and the printStart value the live session
        // must report after OK.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("start");
        QTest::newRow("auto print") << "Auto Print" << 1;
        QTest::newRow("printer controller") << "Transparent Printing" << 2;
        QTest::newRow("unchanged") << "Normal" << 0;
    }
    void printModeChoice() {
        QFETCH(QString, button);
        QFETCH(int, start);
        ShellFixture fixture;
        fixture.app = std::make_unique<CTerminalApp>(fixture.platform, nullptr, fixture.Dialogs());
        QVERIFY(fixture.app->InitInstance({}));
        CVT420Doc* doc = fixture.NewLocalSession();
        QVERIFY(doc != nullptr);
        std::optional<CTermChanges> raised;
        CSettingsEditor editor = Editor(PressOkAfter([&](CSettingsSheet& s) {
            Enter(s, "Print");
            // Every radio button with that label on the whole sheet is clicked, not only the
            // first.
            for (QRadioButton* radio : s.findChildren<QRadioButton*>()) {
                if (radio->text() == button) {
                    radio->click();
                }
            }
        }));
        editor.updateFrame = [&](CVT420Doc&, const CTermChanges& changes) { raised = changes; };
        QVERIFY(EditSessionSettings(*doc, editor));
        QVERIFY(raised.has_value());
        QCOMPARE(raised->printStart, start);
        // No row stops printing, whichever mode it starts.
        QCOMPARE(raised->printStop, 0);
    }

    // The script editor keeps the stored line ends unless the text changed;
    // a changed text is stored with CR LF line ends.
    void editLoginScriptLineEnds() {
        // The stored script already uses CR LF line ends.
        const std::string stored = "term.Send(\"a\");\r\nterm.Send(\"b\");\r\n";
        CEditLoginScriptDlg unchanged(stored);
        QCOMPARE(unchanged.Script(), stored);
        CEditLoginScriptDlg edited(stored);
        // Any change to the text makes Script() return it with every "\n" turned into "\r\n".
        edited.Editor()->setPlainText("x\ny");
        QCOMPARE(edited.Script(), std::string("x\r\ny"));
    }

    // "Select Font" puts Font Master's face into the name field; an 80-column
    // face without the line-drawing characters switches to "Draw Lines".
    void selectFont_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<unsigned>("coverage");
        QTest::addColumn<int>("faceSetting");
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("lineDraw");
        const unsigned all = 0x1F;
        // The same mask with only the kFontGroupLineDrawing bit cleared.
        const unsigned noLines = all & ~unsigned{kFontGroupLineDrawing};
        // Only the 80-column display font without line drawing flips LineDraw to 1. The 132-column
        // and print fonts keep 0 even with the same coverage.
        QTest::newRow("80 columns, no line drawing")
            << "fontSelect" << noLines << int{setting::FontName} << int(FontMasterUse::Display80) << 1;
        QTest::newRow("80 columns, line drawing")
            << "fontSelect" << all << int{setting::FontName} << int(FontMasterUse::Display80) << 0;
        QTest::newRow("132 columns never switches")
            << "font132Select" << noLines << int{setting::FontName132} << int(FontMasterUse::Display132) << 0;
        QTest::newRow("print font") << "printFontSelect" << noLines << int{setting::PrintFontName}
                                    << int(FontMasterUse::Print) << 0;
    }
    void selectFont() {
        QFETCH(QString, button);
        QFETCH(unsigned, coverage);
        QFETCH(int, faceSetting);
        QFETCH(int, use);
        QFETCH(int, lineDraw);
        std::optional<FontMasterUse> asked;
        CSessionSettings settings;
        KeyMap keys;
        CSettingsEditor editor = Editor(PressOkAfter([&](CSettingsSheet& s) {
            // The print font button lives on the Print page; both display font buttons live on
            // Display.
            Enter(s, use == int(FontMasterUse::Print) ? "Print" : "Display");
            Control<QPushButton>(s, button.toLatin1().constData())->click();
        }));
        // Stands in for the font chooser: it records which use was asked for and returns a fixed
        // face.
        editor.fonts.choose = [&](QWidget*, CSessionSettings&, FontMasterUse chosenFor, QString& face) {
            asked = chosenFor;
            face = "Picked Mono";
            return true;
        };
        // Only the picked face reports the row's coverage. Any other face reports none.
        editor.fonts.coverage = [&](const QString& face) { return face == "Picked Mono" ? coverage : 0u; };
        QVERIFY(EditNewSessionSettings(settings, keys, editor));
        QCOMPARE(asked, std::optional<FontMasterUse>(static_cast<FontMasterUse>(use)));
        QCOMPARE(settings.GetString(faceSetting), std::string("Picked Mono"));
        QCOMPARE(settings.GetInt(setting::LineDraw), lineDraw);
    }

    // "Setup..." records the platform's choice in the sheet's settings.
    void printSetup() {
        // The print setup dialog is accepted and returns a driver, a queue and a 148-byte block
        // filled with 7.
        platform_.printSetupAccepts = true;
        platform_.printSetupResult = {"drv2", "queue2", std::vector<uint8_t>(148, 7)};
        CSessionSettings settings;
        QVERIFY(EditNew(settings, [](CSettingsSheet& s) {
            Enter(s, "Print");
            // A new session shows "Default Printer" and keeps Print Mode disabled; on a live
            // session it is enabled.
            QCOMPARE(Control<QLineEdit>(s, "printerName")->text(), QString("Default Printer"));
            QVERIFY(!Control<CValueRadioGroup>(s, "printMode")->isEnabled());
            Click(s, "Setup...");
            QCOMPARE(Control<QLineEdit>(s, "printerName")->text(), QString("queue2"));
        }));
        // Taking a printer from Setup turns DefaultPrinter off and stores the driver, the queue
        // and the whole block.
        QCOMPARE(settings.GetInt(setting::DefaultPrinter), 0);
        QCOMPARE(settings.GetString(setting::PrinterName), std::string("queue2"));
        QCOMPARE(settings.GetString(setting::DriverName), std::string("drv2"));
        // The last of the 148 bytes shows the block was stored in full.
        QCOMPARE(int{settings.GetBlob(setting::PrinterParam)[147]}, 7);
    }

    // On a live session: the print mode chosen starts printing, a new title
    // reaches the main window's caption, and what OK accepted takes effect.
    void settingsCommandOnLiveSession() {
        ShellFixture fixture;
        CTerminalApp::Dialogs dialogs = fixture.Dialogs();
        std::optional<bool> sessionMode;
        // This runner becomes the sheet run by the application's Settings command.
        dialogs.settingsSheet = PressOkAfter([&](CSettingsSheet& s) {
            sessionMode = s.SessionMode();
            Type(s, "Title", "My Host");
            // FitFont is on for a new local session (checked after startup), so this click turns
            // it off before the font size is changed.
            Click(s, "Automatically change font size to fit in window");
            Enter(s, "Display");
            Type(s, "fontSize", "5");
            Enter(s, "Print");
            QVERIFY(Control<CValueRadioGroup>(s, "printMode")->isEnabled());
            QVERIFY(Control<CValueRadioGroup>(s, "printMode")->Button(0)->isChecked());
            Click(s, "Auto Print");
        });
        fixture.app = std::make_unique<CTerminalApp>(fixture.platform, nullptr, dialogs);
        QVERIFY(fixture.app->InitInstance({}));
        CVT420Doc* doc = fixture.NewLocalSession();
        QVERIFY(doc != nullptr);
        QVERIFY(doc->Settings().GetInt(setting::FitFont) != 0);
        // The command runs the sheet to completion before returning, so its effects can be checked
        // right after.
        fixture.app->MainFrame()->Router().Execute(cmd::kSettings);
        QCOMPARE(sessionMode, std::optional<bool>(true));
        QCOMPARE(doc->Settings().GetString(setting::Title), std::string("My Host"));
        // The maximized session window adds its own title, as the MDI area does.
        QCOMPARE(fixture.app->MainFrame()->windowTitle(),
                 QString("My Host - Zorvane Version 3.0 - [%1]").arg(doc->Title()));
        QCOMPARE(doc->Settings().GetInt(setting::FontSize), 5);
        // Size 5 is below what Larger/Smaller Font and fitting reach, yet taken.
        CDisplayFont expected;
        // A font built the same way at size 5 with the view's DPI. The session's cell height and
        // pixel size must match it, showing the new size was actually applied.
        expected.Create(doc->Font().Normal().family(), 5, false, doc->CurrentView()->logicalDpiY());
        QCOMPARE(doc->Font().CellHeight(), expected.CellHeight());
        QCOMPARE(doc->Font().Normal().pixelSize(), expected.Normal().pixelSize());
    }

    // "Terminal Settings..." of the New Connection dialog runs the sheet on
    // the new session before it starts; the button is there only with an action.
    void terminalSettingsButton() {
        CSessionSettings settings;
        CNewConnectionDlg plain(settings, platform_);
        // Without an action, the dialog has no Terminal Settings button at all.
        QVERIFY(plain.findChild<QPushButton*>("terminalSettings") == nullptr);
        QWidget* calledWith = nullptr;
        CNewConnectionDlg dialog(settings, platform_, nullptr, [&](QWidget* parent) { calledWith = parent; });
        QPushButton* button = dialog.findChild<QPushButton*>("terminalSettings");
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), QString("Terminal Settings..."));
        button->click();
        // The action receives the New Connection dialog as the parent for the sheet.
        QCOMPARE(calledWith, static_cast<QWidget*>(&dialog));

        ShellFixture fixture;
        CTerminalApp::Dialogs dialogs = fixture.Dialogs();
        // The stub runs the Terminal Settings action before returning. With its return value of 2,
        // exactly one document is then created, as checked below.
        dialogs.newConnection = [](CSessionSettings&, IPlatform&, QWidget* parent,
                                   const TerminalSettingsAction& terminalSettings) {
            terminalSettings(parent);
            return 2;
        };
        std::optional<bool> sessionMode;
        dialogs.settingsSheet = PressOkAfter([&](CSettingsSheet& s) {
            sessionMode = s.SessionMode();
            Type(s, "Title", "from New Connection");
        });
        fixture.app = std::make_unique<CTerminalApp>(fixture.platform, nullptr, dialogs);
        QVERIFY(fixture.app->InitInstance({}));
        fixture.app->MainFrame()->Router().Execute(cmd::kNew);
        QCOMPARE(fixture.app->Documents().size(), size_t{1});
        // The sheet opened from New Connection is not in session mode, because the session does
        // not exist yet.
        QCOMPARE(sessionMode, std::optional<bool>(false));
        QCOMPARE(fixture.app->Documents().back()->Settings().GetString(setting::Title),
                 std::string("from New Connection"));
    }

    // A session that ends while its sheet is open is left alone on OK.
    void sessionGoneWhileSheetOpen() {
        // The document is owned here so the runner can destroy it while the sheet is still open.
        auto doc = std::make_unique<CVT420Doc>(platform_, nullptr);
        bool ran = false;
        // After the session is gone, OK must store nothing and the opener must return false. `ran`
        // proves that the runner really executed.
        QVERIFY(!EditSessionSettings(*doc, Editor(PressOkAfter([&](CSettingsSheet& s) {
            Type(s, "Title", "too late");
            doc.reset();
            ran = true;
        }))));
        QVERIFY(ran);
    }

    // With no session window the command edits the default template.
    void settingsCommandWithoutSession() {
        ShellFixture fixture;
        CTerminalApp::Dialogs dialogs = fixture.Dialogs();
        std::optional<bool> sessionMode;
        dialogs.settingsSheet = PressOkAfter([&](CSettingsSheet& s) {
            sessionMode = s.SessionMode();
            Type(s, "Title", "every new session");
        });
        fixture.app = std::make_unique<CTerminalApp>(fixture.platform, nullptr, dialogs);
        QVERIFY(fixture.app->InitInstance({}));
        // The command stays enabled with no session window open.
        QVERIFY(fixture.app->MainFrame()->Router().State(cmd::kSettings).enabled);
        fixture.app->MainFrame()->Router().Execute(cmd::kSettings);
        QCOMPARE(sessionMode, std::optional<bool>(false));
        // This path writes to the real default template folders rather than folders_, so the saved
        // file is deleted at the end.
        const CTemplateFolders folders = DefaultTemplateFolders(ProgramFolder());
        CSessionSettings saved;
        KeyMap keys;
        QVERIFY(LoadTemplate(saved, keys, kDefaultTemplateName, fixture.platform, folders));
        QCOMPARE(saved.GetString(setting::Title), std::string("every new session"));
        QFile::remove(QString::fromStdString(FindTemplateFile(folders, kDefaultTemplateName)));
    }

    // Keys of the shown sheet: Ctrl+Tab and Ctrl+Shift+Tab change pages and
    // focus the page's first control; Return in a one-line field is OK.
    void keyboardOnTheShownSheet() {
        CSettingsSheetContext context;
        context.platform = &platform_;
        context.templates = folders_;
        CSettingsSheet sheet(context, false);
        sheet.AddPages(NewSessionSheetPages(), StandardSettingsPages());
        sheet.show();
        // Focus and key handling need the window to be actually shown.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QLineEdit* title = Control<QLineEdit>(sheet, "Title");
        // QTRY_VERIFY polls, because focus arrives through events after the window is shown.
        QTRY_VERIFY(title->hasFocus());
        // Ctrl+Tab moves to page 1 and focuses that page's first control, the PrimarySet list.
        QTest::keyClick(title, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(sheet.CurrentIndex(), 1);
        QTRY_VERIFY(Control<QComboBox>(sheet, "PrimarySet")->hasFocus());
        // Shift+Tab arrives as Key_Backtab, so both modifiers are given along with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sheet.CurrentIndex(), 0);
        QTRY_VERIFY(title->hasFocus());
        title->setText("typed");
        // Return in a one-line field accepts the sheet, which stores the typed title into the
        // sheet's settings.
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(sheet.result(), int{QDialog::Accepted});
        QCOMPARE(sheet.Settings().GetString(setting::Title), std::string("typed"));
    }
};

// QTEST_MAIN creates the QApplication that every widget in these tests needs, then runs each slot
// in order.
QTEST_MAIN(SettingsSheetTest)
#include "settings_sheet_test.moc"
