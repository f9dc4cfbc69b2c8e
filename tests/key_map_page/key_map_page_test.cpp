// The keyboard pictures as drawn, the Key Map page (clicks on keys, the
// modifier rules, Set/Remove/Default/templates with the colours read at the
// keys' fill points, every message, the menu path list) and the "Map to VT
// Key" dialog's choices and refusals.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "keyboard/key_map.h"
#include "keyboard/key_tables.h"
#include "keyboard/keyboard_pictures.h"
#include "keyboard/menu_path.h"
#include "settings/session_schema.h"
#include "settings/session_settings.h"
#include "settings/templates.h"
#include "shell/keyboard_picture.h"
#include "shell/map_vt_key_dialog.h"
#include "shell/menu_table.h"
#include "shell/settings_commands.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"
#include "tests/common/test_platform.h"

namespace {

// PC key codes.
constexpr int kF1 = 1, kF2 = 2, kF10 = 10, kF11 = 11, kF12 = 12, kPrintScreen = 13, kScrollLock = 14,
              kPause = 15, kCapsLock = 16, kLeftShift = 17, kRightShift = 18, kLeftCtrl = 19, kLeftAlt = 20,
              kRightAlt = 21, kRightCtrl = 22, kEnter = 23, kA = 41, kZ = 66, kPageUp = 77, kUp = 81,
              kRight = 84, kNumLock = 85, kAdd = 99;
// VT key codes.
constexpr int kVtA = 35, kVtCtrl = 73, kVtCapsLock = 75, kVtTab = 34, kVtPf1 = 91;

// Returns the integer midpoint of a key rectangle, in the same coordinates as the rectangle; with
// left 10 and width 5 the x is 10 + 2 = 12.
QPoint Centre(const CKeyRect& r) {
    return QPoint(r.left + r.width / 2, r.top + r.height / 2);
}

// A settings sheet holding only the Key Map page, with template folders of
// its own.
struct PageFixture {
    // The test platform records every message the page shows, which Messages() later reads and
    // drains.
    CTestPlatform platform;
    // Temporary root for the fixture's own "user" and "installed" template folders, so no test
    // sees templates from another.
    QTemporaryDir dir;
    CTemplateFolders folders;
    std::unique_ptr<CSettingsSheet> sheet;
    CPageKeymap* page = nullptr;

    // makeTemplates runs before the sheet and page are built, so any template files it writes are
    // already on disk when the page fills its template list.
    explicit PageFixture(const std::function<void(const CTemplateFolders&)>& makeTemplates = {}) {
        folders = {dir.filePath("user").toStdString(), dir.filePath("installed").toStdString()};
        if (makeTemplates) {
            makeTemplates(folders);
        }
        CSettingsSheetContext context;
        context.platform = &platform;
        context.templates = folders;
        // The page needs its sheet, so the sheet is built first; AddPage takes ownership of the
        // page, and the raw pointer stays valid while the sheet lives.
        sheet = std::make_unique<CSettingsSheet>(context, false);
        auto made = std::make_unique<CPageKeymap>(*sheet);
        page = made.get();
        sheet->AddPage(std::move(made));
        // The sheet is shown before Fill() so the page has been laid out and can be grabbed and
        // clicked.
        sheet->show();
        page->Fill();
    }

    template <typename Widget>
    Widget* Control(const char* name) const {
        // Looks a child up by object name; it returns null if no child has that name and type, so
        // a renamed control makes the test crash rather than fail.
        return page->findChild<Widget*>(name);
    }
    // PcKeyRect gives a key's rectangle relative to the keyboard picture, so the picture's offset
    // on the page is added to click the key's centre in page coordinates.
    void ClickKey(int pcKey) const {
        QTest::mouseClick(
            page, Qt::LeftButton, {},
            Centre(*PcKeyRect(pcKey)) + QPoint(CPageKeymap::kPictureLeft, CPageKeymap::kPictureTop));
    }
    // Sets the check boxes as the user clicks them.
    void Check(int combination) const {
        // Each box is clicked only when its state differs from the wanted bit, so the page gets
        // the same toggle signals a user would cause and a box already right is not flipped back.
        const std::pair<const char*, int> boxes[] = {
            {"Alt", kModAlt}, {"Ctrl", kModCtrl}, {"Shift", kModShift}};
        for (const auto& [name, bit] : boxes) {
            QCheckBox* box = Control<QCheckBox>(name);
            if (box->isChecked() != ((combination & bit) != 0)) {
                box->click();
            }
        }
    }
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt emits only on user
    // choice, so the signal is emitted by hand to make the page react as to a click.
    void ChooseKind(int kind) const {
        QComboBox* mapping = Control<QComboBox>("mapping");
        mapping->setCurrentIndex(kind);
        emit mapping->activated(kind);
    }
    void ChooseTemplate(const QString& text) const {
        QComboBox* list = Control<QComboBox>("keyTemplates");
        const int index = list->findText(text);
        // Fails the calling test if the text is not in the list; as a QVERIFY2 in a void helper it
        // only returns from the helper.
        QVERIFY2(index >= 0, qPrintable(text));
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    void Set() const { Control<QPushButton>("Set")->click(); }
    // Grabs the whole page and reads the pixel at the key's fill point, shifted by the picture
    // offset, so the check sees what is actually drawn, not a stored colour.
    QColor Shown(int pcKey) const {
        const QPoint at =
            page->Picture().FillPoint(pcKey) + QPoint(CPageKeymap::kPictureLeft, CPageKeymap::kPictureTop);
        return page->grab().toImage().pixelColor(at);
    }
    KeyMap& Keys() const { return sheet->Keys(); }
    // Drains the recorded messages, so each call returns only those shown since the previous call.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& shown : platform.messages) {
            texts.push_back(shown.text);
        }
        platform.messages.clear();
        return texts;
    }
};

QString Detail(const PageFixture& f) {
    // Picks the widget that shows the detail for the current kind; the default branch serves every
    // other kind, which in these tests means sequence, script and script file.
    switch (f.Control<QComboBox>("mapping")->currentIndex()) {
        case CPageKeymap::kVtKey:
            return f.Control<QLineEdit>("vtKey")->text();
        case CPageKeymap::kMenuItem:
            return f.Control<QComboBox>("menuPaths")->currentText();
        case CPageKeymap::kNoMapping:
            return QString();
        default:
            return f.Control<QPlainTextEdit>("text")->toPlainText();
    }
}

// The installed folder is left empty so the template is written only into the given folder; a
// failed save fails the calling test through QVERIFY.
void WriteTemplate(const std::string& folder, const std::string& name, const KeyMap& keys) {
    CSessionSettings settings;
    CTemplateFolders only{folder, ""};
    QVERIFY(SaveTemplate(settings, keys, name, {}, only));
}

}  // namespace

// QtTest runs these slots in declaration order, and each test builds its own fixture or dialog, so
// no state passes from one to the next.
class CKeyMapPageTest : public QObject {
    Q_OBJECT
private slots:
    void PicturesFillEveryRectangleOfAKey();
    void ClickedKeyShowsNameAndMapping();
    void ModifierMaskEnablesMappingAndSet();
    void OperationsColourTheKeys();
    void MessagesRefuseAndChangeNothing();
    void MenuPathIsSelectedOnlyWhenEqual();
    void ActionWithoutVtKeyNameAsksForOne();
    void TemplateListAndSessionTemplates();
    void MenuPathsResolveOnTheSessionMenuBar();
    void DialogChoosesATargetKey();
    void SheetOkCarriesTheKeyMapBackCancelDropsIt();
};

// Each key, filled, shows its colour at its fill point and nowhere else's;
// Return of the VT keyboard is filled in both of its rectangles, and the
// label is drawn again on top of the colour.
void CKeyMapPageTest::PicturesFillEveryRectangleOfAKey() {
    for (auto kind : {CKeyboardPicture::Kind::Pc, CKeyboardPicture::Kind::Vt}) {
        CKeyboardPicture picture(kind);
        const int count = kind == CKeyboardPicture::Kind::Pc ? kPcKeyCount : kVtKeyCount;
        // Only odd codes are filled, so every even key must stay grey; a fill spilling into a
        // neighbour, or a fill point placed over the wrong key, shows up as a mismatch.
        for (int code = 1; code <= count; code += 2) {
            picture.FillKey(code, key_colors::kRed);
        }
        const QImage image = picture.grab().toImage();
        for (int code = 1; code <= count; ++code) {
            const QColor expected = code % 2 == 1 ? key_colors::kRed : key_colors::kGrey;
            QCOMPARE(image.pixelColor(picture.FillPoint(code)), expected);
            // KeyColor is checked as well as the drawn pixel, so the stored colour and the
            // painting must agree.
            QCOMPARE(picture.KeyColor(code), expected);
        }
    }
    CKeyboardPicture vt(CKeyboardPicture::Kind::Vt);
    // Key 72 of the VT picture is filled and then sampled at four points that lie in its two
    // rectangles; yellow must appear at each.
    vt.FillKey(72, key_colors::kYellow);
    const QImage image = vt.grab().toImage();
    for (QPoint inside : {QPoint(300, 55), QPoint(300, 69), QPoint(283, 80), QPoint(300, 84)}) {
        QCOMPARE(image.pixelColor(inside), key_colors::kYellow);
    }
    // The label "F1" is drawn over the yellow face.
    CKeyboardPicture pc(CKeyboardPicture::Kind::Pc);
    pc.FillKey(kF1, key_colors::kYellow);
    const QImage pcImage = pc.grab().toImage();
    const CKeyRect* f1 = PcKeyRect(kF1);
    int labelPixels = 0;
    // Pixels are counted from one inside the top and left edges, skipping the border, and any
    // pixel not yellow counts; more than five such pixels means a label was painted over the fill.
    for (int y = f1->top + 1; y < f1->top + f1->height; ++y) {
        for (int x = f1->left + 1; x < f1->left + f1->width; ++x) {
            labelPixels += pcImage.pixelColor(x, y) != key_colors::kYellow;
        }
    }
    QVERIFY(labelPixels > 5);
}

void CKeyMapPageTest::ClickedKeyShowsNameAndMapping() {
    PageFixture f;
    const struct {
        int key;
        int combination;
        const char* name;
        int kind;
        const char* detail;
    } cases[] = {
        {kF2, 0, "F2", CPageKeymap::kVtKey, "F2"},
        {kF1, 0, "F1", CPageKeymap::kMenuItem, "Window: Hold Screen"},
        {kF1, kModShift, "Shift+ F1", CPageKeymap::kVtKey, "F11"},
        {kAdd, kModCtrl, "Ctrl+ Add", CPageKeymap::kVtKey, "Subtract"},
        {kUp, 0, "Up", CPageKeymap::kVtKey, "Up"},
        {kNumLock, 0, "Num Lock", CPageKeymap::kVtKey, "PF1"},
        {kA, 0, "A", CPageKeymap::kNoMapping, ""},
        {kPageUp, kModAlt | kModCtrl | kModShift, "Alt+ Ctrl+ Shift+ Page Up", CPageKeymap::kNoMapping, ""},
        {kPageUp, kModAlt, "Alt+ Page Up", CPageKeymap::kNoMapping, ""},
    };
    // Three single-modifier mappings on Z, one per valued kind, are read back after the loop; the
    // escape byte in the sequence must be shown as "<ESC>" in the text box.
    f.Keys().SetValued(kZ, kModCtrl, KeyMap::kSendSequence, "\x1b[2J");
    f.Keys().SetValued(kZ, kModAlt, KeyMap::kRunScript, "term.Send(\"x\")");
    f.Keys().SetValued(kZ, kModShift, KeyMap::kRunScriptFile, "/tmp/x.zvs");
    for (const auto& c : cases) {
        // The combination both before the click and, changed, after it.
        f.Check(c.combination ^ kModShift);
        f.ClickKey(c.key);
        QCOMPARE(f.page->CurrentKey(), c.key);
        f.Check(c.combination);
        QCOMPARE(f.Control<QLineEdit>("keyName")->text(), QString(c.name));
        QCOMPARE(f.Control<QComboBox>("mapping")->currentIndex(), c.kind);
        QCOMPARE(Detail(f), QString(c.detail));
    }
    const struct {
        int combination;
        int kind;
        const char* detail;
    } valued[] = {{kModCtrl, CPageKeymap::kSequence, "<ESC>[2J"},
                  {kModAlt, CPageKeymap::kScript, "term.Send(\"x\")"},
                  {kModShift, CPageKeymap::kScriptFile, "/tmp/x.zvs"}};
    // Z is clicked once; each Check then only changes boxes, so the shown mapping must follow the
    // modifiers for the current key.
    f.ClickKey(kZ);
    for (const auto& c : valued) {
        f.Check(c.combination);
        QCOMPARE(f.Control<QComboBox>("mapping")->currentIndex(), c.kind);
        QCOMPARE(Detail(f), QString(c.detail));
    }
    // A click outside every key keeps the current key.
    QTest::mouseClick(f.page, Qt::LeftButton, {}, QPoint(20 + 30, 7 + 25));
    QCOMPARE(f.page->CurrentKey(), kZ);
}

void CKeyMapPageTest::ModifierMaskEnablesMappingAndSet() {
    PageFixture f;
    QVERIFY(!f.Control<QComboBox>("mapping")->isEnabled());
    QVERIFY(!f.Control<QPushButton>("Set")->isEnabled());
    const int never[] = {kPrintScreen, kScrollLock, kCapsLock, kLeftShift, kRightShift,
                         kLeftCtrl,    kLeftAlt,    kRightAlt, kRightCtrl};
    // Values 0 to 7 cover every combination of the three modifier bits.
    for (int combination = 0; combination < 8; ++combination) {
        f.Check(combination);
        for (int key : never) {
            f.ClickKey(key);
            QVERIFY(!f.Control<QComboBox>("mapping")->isEnabled());
            QVERIFY(!f.Control<QPushButton>("Set")->isEnabled());
        }
        // Pause may be mapped only with no modifier, so Set and the mapping box are enabled just
        // for combination 0.
        f.ClickKey(kPause);
        QCOMPARE(f.Control<QPushButton>("Set")->isEnabled(), combination == 0);
        QCOMPARE(f.Control<QComboBox>("mapping")->isEnabled(), combination == 0);
        f.ClickKey(kA);
        // Set stays enabled for A under all eight combinations.
        QVERIFY(f.Control<QPushButton>("Set")->isEnabled());
    }
    // Set on a key that may not be mapped with the combination stores nothing.
    f.Check(kModCtrl);
    f.ClickKey(kPause);
    const KeyMap before = f.Keys();
    // SetMapping is called directly because the Set button is disabled here, so the page's own
    // refusal is what keeps the map unchanged.
    f.page->SetMapping();
    QVERIFY(f.Keys() == before);
}

// Set, Remove, Default and the templates, each checked in the key map and in
// the colours drawn at the keys' fill points.
void CKeyMapPageTest::OperationsColourTheKeys() {
    PageFixture f;
    using namespace key_colors;
    // Colours drawn for a fresh map, before any step has changed it.
    const std::pair<int, QColor> defaults[] = {
        {kF1, kYellow}, {kF10, kYellow}, {kAdd, kYellow}, {kF11, kRed}, {kF12, kRed},    {kEnter, kRed},
        {kUp, kRed},    {kRight, kRed},  {kA, kGrey},     {kZ, kGrey},  {kNumLock, kRed}};
    for (const auto& [key, color] : defaults) {
        QCOMPARE(f.Shown(key), color);
    }
    // Replaces the dialog the Change button would open, so the step gets kVtA without any window.
    f.page->chooseVtKey = [](QWidget*) { return kVtA; };
    // The steps run in order and build on each other: the first three work on F2 as current key,
    // the next two on A, and Default resets everything before the templates are chosen.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<int, QColor>> colors;
        std::function<bool(const KeyMap&)> holds;
    } steps[] = {
        {"Ctrl+F2 Send Sequence",
         [&] {
             f.ClickKey(kF2);
             f.Check(kModCtrl);
             f.ChooseKind(CPageKeymap::kSequence);
             f.Control<QPlainTextEdit>("text")->setPlainText("<ESC>[2J");
             f.Set();
         },
         {{kF2, kYellow}},
         [](const KeyMap& k) {
             // Each step pairs a kind with the action code it expects in the map: 255 for a
             // sequence here, 254 for a menu item, 253 for a script and 252 for a script file
             // further on.
             return k.Lookup(kF2, kModCtrl) == KeyMapAction{255, "\x1b[2J"};
         }},
        {"plain F2 and Shift+F2 removed",
         [&] {
             f.Check(0);
             f.ChooseKind(CPageKeymap::kNoMapping);
             f.Set();
             f.Check(kModShift);
             f.ChooseKind(CPageKeymap::kNoMapping);
             f.Set();
         },
         {{kF2, kGreen}},
         [](const KeyMap& k) {
             // Setting "no mapping" stores action 0 for that combination.
             return k.Lookup(kF2, 0).action == 0 && k.Lookup(kF2, kModShift).action == 0;
         }},
        {"Ctrl+F2 removed too",
         [&] {
             f.Check(kModCtrl);
             f.ChooseKind(CPageKeymap::kNoMapping);
             f.Set();
         },
         {{kF2, kGrey}},
         [](const KeyMap& k) { return !k.HasMappings(kF2).modified; }},
        {"Alt+A to a VT key by Change",
         [&] {
             f.ClickKey(kA);
             f.Check(kModAlt);
             f.ChooseKind(CPageKeymap::kVtKey);
             f.Control<QPushButton>("Change")->click();
             // Change stores the chosen key as pending, and Set then writes it as the action for
             // Alt+A.
             f.Set();
         },
         {{kA, kGreen}},
         [](const KeyMap& k) { return k.Lookup(kA, kModAlt).action == kVtA; }},
        {"plain A to a menu item",
         [&] {
             f.Check(0);
             f.ChooseKind(CPageKeymap::kMenuItem);
             QComboBox* paths = f.Control<QComboBox>("menuPaths");
             // findText finds an exact entry; a text not in the list would give -1 and leave no
             // selection.
             paths->setCurrentIndex(paths->findText("Window: Tile"));
             f.Set();
         },
         {{kA, kYellow}},
         [](const KeyMap& k) {
             return k.Lookup(kA, 0) == KeyMapAction{254, "Window: Tile"};
         }},
        {"F11 plain script, F12 plain script file",
         [&] {
             f.ClickKey(kF11);
             f.ChooseKind(CPageKeymap::kScript);
             f.Control<QPlainTextEdit>("text")->setPlainText("term.Send(\"x\")");
             f.Set();
             f.ClickKey(kF12);
             f.ChooseKind(CPageKeymap::kScriptFile);
             f.Control<QPlainTextEdit>("text")->setPlainText("/tmp/a.zvs");
             f.Set();
         },
         {{kF11, kRed}, {kF12, kRed}},
         [](const KeyMap& k) {
             return k.Lookup(kF11, 0) == KeyMapAction{253, "term.Send(\"x\")"} &&
                    k.Lookup(kF12, 0) == KeyMapAction{252, "/tmp/a.zvs"};
         }},
        {"Default",
         [&] { f.Control<QPushButton>("Default")->click(); },
         {{kF2, kYellow}, {kA, kGrey}, {kF11, kRed}},
         [](const KeyMap& k) { return k == KeyMap(); }},
        {"SCO Console Keyboard",
         [&] { f.ChooseTemplate("SCO Console Keyboard"); },
         {{kNumLock, kGrey}, {kAdd, kRed}, {kF1, kYellow}, {kEnter, kRed}},
         [](const KeyMap& k) {
             KeyMap sco;
             // Index 1 is the second built-in template, SCO Console Keyboard, in the list order
             // checked in TemplateListAndSessionTemplates; index 4 below is Wyse 60.
             sco.ApplyTemplate(1);
             return k == sco;
         }},
        {"VT420/320/220 Keyboard",
         [&] { f.ChooseTemplate("VT420/320/220 Keyboard"); },
         {{kNumLock, kRed}, {kAdd, kYellow}},
         [](const KeyMap& k) { return k == KeyMap(); }},
        {"Wyse 60 Keyboard",
         [&] { f.ChooseTemplate("Wyse 60 Keyboard"); },
         {{kF11, kYellow}},
         [](const KeyMap& k) {
             KeyMap wyse;
             wyse.ApplyTemplate(4);
             return k == wyse;
         }},
    };
    for (const auto& step : steps) {
        step.act();
        QVERIFY2(step.holds(f.Keys()), step.what);
        for (const auto& [key, color] : step.colors) {
            QVERIFY2(f.Shown(key) == color, qPrintable(QString("%1: key %2").arg(step.what).arg(key)));
        }
    }
    // No step, even a template choice, may show a message.
    QVERIFY(f.Messages().empty());
}

void CKeyMapPageTest::MessagesRefuseAndChangeNothing() {
    // The user folder gets a file that is not a session file; it appears as "Template: broken" in
    // the list and fails when chosen.
    PageFixture f([](const CTemplateFolders& folders) {
        std::filesystem::create_directories(folders.user);
        std::ofstream(folders.user + "/broken.zvq") << "not a session file";
    });
    const struct {
        const char* what;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"VT key without a key",
         [&] {
             f.ClickKey(kA);
             f.ChooseKind(CPageKeymap::kVtKey);
             f.Set();
         },
         "Please select one VT key."},
        {"malformed sequence",
         [&] {
             f.ClickKey(kA);
             f.ChooseKind(CPageKeymap::kSequence);
             f.Control<QPlainTextEdit>("text")->setPlainText("<ESC>\\x4");
             f.Set();
         },
         "Invalid format in sequence."},
        {"no menu item",
         [&] {
             f.ClickKey(kA);
             f.ChooseKind(CPageKeymap::kMenuItem);
             f.Set();
         },
         "Please select a menu item."},
        {"kind changed after a VT key was shown",
         [&] {
             f.ClickKey(kF2);
             f.ChooseKind(CPageKeymap::kSequence);
             f.ChooseKind(CPageKeymap::kVtKey);
             f.Set();
         },
         "Please select one VT key."},
        {"template that cannot be loaded", [&] { f.ChooseTemplate("Template: broken"); },
         "Cannot load settings from template."},
    };
    for (const auto& c : cases) {
        // Each case snapshots the map, and the map must equal the snapshot afterwards: a refused
        // action changes nothing.
        const KeyMap before = f.Keys();
        c.act();
        QVERIFY2(f.Keys() == before, c.what);
        // Exactly one message per case; a second message, or none, fails.
        QCOMPARE(f.Messages(), std::vector<std::string>{c.message});
    }
}

// Only the entry equal to the stored path is selected: a path that merely
// begins like an entry, or differs in case, selects none.
void CKeyMapPageTest::MenuPathIsSelectedOnlyWhenEqual() {
    PageFixture f;
    const struct {
        const char* stored;
        int index;
    } cases[] = {
        {"Window: Tile", 23}, {"Print: Print Setup", 31}, {"Window: T", -1},
        {"window: tile", -1}, {"Connection", -1},         {"Window: Tile Vertically", -1},
    };
    for (const auto& c : cases) {
        // SetValued overwrites the plain A mapping each round, so the last case leaves "Window:
        // Tile Vertically" stored.
        f.Keys().SetValued(kA, 0, KeyMap::kMenuCommand, c.stored);
        // Shift is checked around the click and cleared after it, so the plain mapping is shown
        // through a modifier change.
        f.Check(kModShift);
        f.ClickKey(kA);
        f.Check(0);
        QCOMPARE(f.Control<QComboBox>("mapping")->currentIndex(), int(CPageKeymap::kMenuItem));
        QCOMPARE(f.Control<QComboBox>("menuPaths")->currentIndex(), c.index);
    }
    // Set with no entry selected stores nothing else.
    f.Set();
    QCOMPARE(f.Messages(), std::vector<std::string>{"Please select a menu item."});
    QCOMPARE(f.Keys().Lookup(kA, 0).value, std::string("Window: Tile Vertically"));
}

// A plain action that no VT key has (a damaged or foreign file) shows "Map
// to VT Key" with no name; "Set" then asks for a key.
void CKeyMapPageTest::ActionWithoutVtKeyNameAsksForOne() {
    PageFixture f;
    for (int action : {109, 200, 249, 251}) {
        // Writes the raw action straight into the plain table; the index is kA - 1 because key
        // codes start at 1.
        f.Keys().plain[kA - 1] = static_cast<uint8_t>(action);
        // Clicking Z first makes the click on A load A's mapping afresh rather than keep an
        // earlier display.
        f.ClickKey(kZ);
        f.ClickKey(kA);
        QCOMPARE(f.Control<QComboBox>("mapping")->currentIndex(), int(CPageKeymap::kVtKey));
        QCOMPARE(f.Control<QLineEdit>("vtKey")->text(), QString());
        // PendingVtKey 0 means no VT key has been chosen, which is why Set asks for one.
        QCOMPARE(f.page->PendingVtKey(), 0);
        f.Set();
        QCOMPARE(f.Messages(), std::vector<std::string>{"Please select one VT key."});
        // The foreign action value must survive the refused Set unchanged.
        QCOMPARE(int(f.Keys().plain[kA - 1]), action);
    }
}

void CKeyMapPageTest::TemplateListAndSessionTemplates() {
    KeyMap taken;
    taken.SetValued(kA, 0, KeyMap::kSendSequence, "x");
    // The expected map differs from the default in A and F2, so taking it can be told apart from
    // taking the default.
    taken.Remove(kF2, 0);
    PageFixture f([&taken](const CTemplateFolders& folders) {
        WriteTemplate(folders.user, "zeta", taken);
        WriteTemplate(folders.installed, "Alpha", KeyMap());
        WriteTemplate(folders.installed, "zeta", KeyMap());
        WriteTemplate(folders.user, "beta", KeyMap());
    });
    QComboBox* list = f.Control<QComboBox>("keyTemplates");
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    // The built-in templates come first in a fixed order, then the folder templates with a
    // "Template: " prefix in sorted order; "zeta", present in both folders, is listed once.
    QCOMPARE(items, QStringList({"VT420/320/220 Keyboard", "SCO Console Keyboard", "Linux Console Keyboard",
                                 "AT386 Keyboard", "Wyse 60 Keyboard", "Template: Alpha", "Template: beta",
                                 "Template: zeta"}));
    // The title is read before the template is chosen, to check later that only the key map is
    // taken from the template.
    const std::string title = f.sheet->Settings().GetString(setting::Title);
    f.ClickKey(kA);
    f.ChooseTemplate("Template: zeta");
    // The user's template is found first; only its key map is taken.
    QVERIFY(f.Keys() == taken);
    // A, current before the choice, must show the template's sequence both in colour and in the
    // detail box.
    QCOMPARE(f.Shown(kA), key_colors::kRed);
    QCOMPARE(f.Shown(kF2), key_colors::kGreen);
    QCOMPARE(Detail(f), QString("x"));
    QCOMPARE(f.sheet->Settings().GetString(setting::Title), title);
    QVERIFY(f.Messages().empty());
}

void CKeyMapPageTest::MenuPathsResolveOnTheSessionMenuBar() {
    const std::vector<const char*>& paths = CPageKeymap::MenuPaths();
    // 32 paths, each resolving to a nonzero command on the session menu bar, and all 32 ids
    // distinct, so no two paths name the same command.
    QCOMPARE(paths.size(), size_t(32));
    std::set<int> ids;
    for (const char* path : paths) {
        const int id = FindMenuCommand(MenuBarWithSession(), path);
        QVERIFY2(id != 0, path);
        ids.insert(id);
    }
    QCOMPARE(ids.size(), paths.size());
    QCOMPARE(QString(paths.front()), QString("Connection: New..."));
    QCOMPARE(QString(paths.back()), QString("Print: Print Setup"));
}

void CKeyMapPageTest::DialogChoosesATargetKey() {
    CTestPlatform platform;
    CMapVtKeyDlg dialog(platform);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Map to VT Key"));
    // The picture sits at (20, 38) in the dialog, so the click helper adds that offset to picture
    // coordinates.
    QCOMPARE(dialog.Picture().pos(), QPoint(20, 38));
    QLineEdit* name = dialog.findChild<QLineEdit*>("selectedKey");
    auto click = [&dialog](QPoint inPicture) {
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, inPicture + QPoint(20, 38));
    };
    auto pressOk = [&] {
        // Finds the OK button by its text and clicks it; a button without that exact text is never
        // pressed.
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == "OK") {
                button->click();
            }
        }
    };
    auto messages = [&platform] {
        std::vector<std::string> texts;
        for (const auto& shown : platform.messages) {
            texts.push_back(shown.text);
        }
        platform.messages.clear();
        return texts;
    };

    // OK with no key selected must keep the dialog open and show the prompt.
    pressOk();
    QVERIFY(dialog.isVisible());
    QCOMPARE(messages(), std::vector<std::string>{"Please select one VT key click left mouse button."});

    // The line at y 70 belongs to Caps Lock, not Tab; modifier keys are refused.
    click(QPoint(30, 70));
    QCOMPARE(dialog.SelectedKey(), kVtCapsLock);
    QCOMPARE(name->text(), QString("Caps Lock"));
    pressOk();
    QVERIFY(dialog.isVisible());
    // A modifier key can be selected and named, but OK refuses it and the dialog stays open.
    QCOMPARE(messages(), std::vector<std::string>{"Selected VT key cannot be mapped to."});
    click(Centre(*VtKeyRect(kVtCtrl)));
    pressOk();
    QCOMPARE(messages(), std::vector<std::string>{"Selected VT key cannot be mapped to."});
    click(QPoint(30, 60));
    QCOMPARE(dialog.SelectedKey(), kVtTab);

    // A click between keys or beside the picture keeps the selection.
    click(Centre(*VtKeyRect(kVtPf1)));
    // (100, 25) is in picture coordinates; the next click is at (10, 60) in dialog coordinates,
    // left of where the picture starts at x 20.
    click(QPoint(100, 25));
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(10, 60));
    QCOMPARE(dialog.SelectedKey(), kVtPf1);
    QCOMPARE(name->text(), QString("PF1"));
    pressOk();
    // With PF1 selected, OK closes the dialog as accepted and shows no message.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(messages().empty());
}

// The page edits the sheet's copy of the key map: OK carries it back to the
// session being edited, Cancel leaves the session's map as it was.
void CKeyMapPageTest::SheetOkCarriesTheKeyMapBackCancelDropsIt() {
    CTestPlatform platform;
    QTemporaryDir dir;
    // Runs Cancel first, then OK, each with a fresh editor, settings and key map.
    for (bool ok : {false, true}) {
        CSettingsEditor editor;
        editor.platform = &platform;
        editor.templates = {dir.filePath("user").toStdString(), dir.filePath("installed").toStdString()};
        // The run callback stands in for the user: it selects the Key Map page, maps Ctrl+A to a
        // sequence, then accepts or rejects the sheet.
        editor.run = [ok](CSettingsSheet& sheet) {
            for (int i = 0; i < sheet.PageCount(); ++i) {
                if (sheet.Page(i)->Title() == "Key Map") {
                    sheet.SelectPage(i);
                }
            }
            auto* page = qobject_cast<CPageKeymap*>(sheet.CurrentPage());
            // Returning false when the page is missing makes the compare on the result fail for
            // the OK round.
            if (page == nullptr) {
                return false;
            }
            // Offset literals (20, 7) are used here in place of the page constants used in the
            // fixture.
            QTest::mouseClick(page, Qt::LeftButton, {}, Centre(*PcKeyRect(kA)) + QPoint(20, 7));
            page->findChild<QCheckBox*>("Ctrl")->click();
            QComboBox* mapping = page->findChild<QComboBox*>("mapping");
            mapping->setCurrentIndex(CPageKeymap::kSequence);
            emit mapping->activated(CPageKeymap::kSequence);
            page->findChild<QPlainTextEdit*>("text")->setPlainText("<ESC>x");
            page->findChild<QPushButton*>("Set")->click();
            if (ok) {
                sheet.accept();
            } else {
                sheet.reject();
            }
            // The callback's result is what EditNewSessionSettings is compared against.
            return sheet.result() == QDialog::Accepted;
        };
        CSessionSettings settings;
        KeyMap keys;
        QCOMPARE(EditNewSessionSettings(settings, keys, editor), ok);
        // Only after OK does the caller's map hold Ctrl+A as action 255 with the ESC byte followed
        // by "x"; after Cancel the lookup must equal an empty action.
        QCOMPARE(keys.Lookup(kA, kModCtrl), ok ? (KeyMapAction{255, "\x1bx"}) : KeyMapAction{});
        // Plain A is untouched in both rounds.
        QVERIFY(keys.Lookup(kA, 0) == KeyMapAction{});
    }
}

// QTEST_MAIN supplies main() for this test object, and the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CKeyMapPageTest)
#include "key_map_page_test.moc"
