// The VT keyboard window: latches, the bytes each click sequence sends to the
// active session (no key map, no 8-bit conversion), the pressed key on move
// and release, the focus staying with the session view, keys passed on, and
// the View command that opens and closes the window.
#include <QAction>
#include <QMainWindow>
#include <QTest>
#include <functional>
#include <memory>
#include <variant>

#include "keyboard/keyboard_pictures.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "shell/command_ids.h"
#include "shell/command_router.h"
#include "shell/keyboard_picture.h"
#include "shell/main_frame.h"
#include "shell/vt_keyboard_window.h"
#include "tests/common/recording_transport.h"
#include "tests/common/test_platform.h"
#include "tests/shell/shell_test_support.h"

namespace {

// VT key codes.
constexpr int kCtrl = 73, kLeftShift = 74, kCapsLock = 75, kRightShift = 76;
// VT key codes, not PC key codes: they index the keyboard picture's key rectangles and name the
// latches the window reports.
constexpr int kA = 35, kC = 37, kQ = 51, k1 = 22, kPf1 = 91, kUp = 87, kReturn = 72, kF6 = 6;

// Centre of the key's rectangle in picture coordinates, which serve as widget coordinates because
// the window is exactly the picture's size; integer division rounds down.
QPoint Centre(int vtKey) {
    const CKeyRect* r = VtKeyRect(vtKey);
    return QPoint(r->left + r->width / 2, r->top + r->height / 2);
}

// A main window around one view of a live session whose transport records
// what is sent, and the VT keyboard window on it.
struct LiveKeyboard {
    CTestPlatform platform;
    CVT420Doc doc{platform, nullptr};
    CRecordingTransport* transport = nullptr;
    QMainWindow window;
    CVT420View* view = nullptr;
    // Read by the callback the keyboard window is given; setting it false makes the callback
    // return nullptr, as if no session window were open.
    bool sessionWindowOpen = true;
    // Reset first in the destructor, before the view is deleted, so the callback it holds can
    // never return a deleted view.
    std::unique_ptr<CVtKeyboardWnd> keyboard;

    LiveKeyboard() {
        doc.Settings().SetInt(setting::FitFont, 0);
        doc.Session().Prepare();
        auto recording = std::make_unique<CRecordingTransport>(platform);
        transport = recording.get();
        doc.Session().AdoptTransport(std::move(recording));
        view = new CVT420View(doc);
        window.setCentralWidget(view);
        window.resize(900, 500);
        view->OnInitialUpdate();
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        keyboard =
            std::make_unique<CVtKeyboardWnd>(&window, [this] { return sessionWindowOpen ? view : nullptr; });
        keyboard->show();
    }
    ~LiveKeyboard() {
        keyboard.reset();
        delete view;  // before the document it shows
        doc.Session().Shutdown();
    }
    // Waits with qWaitFor's default timeout for the session to report Connected.
    bool Start() {
        return doc.Session().Start() &&
               QTest::qWaitFor([this] { return doc.Session().State() == TransportState::Connected; });
    }
    // Both overloads click the keyboard window, so std::visit over a ClickCase entry picks a key's
    // centre or a raw point.
    void Click(int vtKey) { QTest::mouseClick(keyboard.get(), Qt::LeftButton, {}, Centre(vtKey)); }
    void Click(QPoint at) { QTest::mouseClick(keyboard.get(), Qt::LeftButton, {}, at); }
    // Grabs the window into an image and reads the colour at the key's fill point, so the tests
    // check what is drawn rather than internal state.
    QColor Shown(int vtKey) const {
        return keyboard->grab().toImage().pixelColor(keyboard->Picture().FillPoint(vtKey));
    }
};

using Setup = std::function<void(CSessionSettings&)>;

struct ClickCase {
    const char* what;
    // Mixing key codes and points lets a case click a part of a key that its centre does not
    // cover, such as the two parts of Return.
    std::vector<std::variant<int, QPoint>> clicks;  // VT keys, or points of the picture
    Setup setup;
    std::string expected;
};

}  // namespace

class CVtKeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void ClicksSendWhatTheVtKeySends();
    void LatchesShowAndLetGo();
    void KeyIsSentOnReleaseWherever();
    void PressBetweenKeysSendsNothing();
    void WithoutSessionWindowOnlyLatchesClear();
    void FocusStaysInTheSessionAndKeysPassOn();
    void ViewCommandOpensAndClosesTheWindow();
};

void CVtKeyboardTest::ClicksSendWhatTheVtKeySends() {
    LiveKeyboard k;
    QVERIFY(k.Start());
    const Setup application = [](CSessionSettings& s) {
        s.SetInt(setting::NumericKeypad, 0);
        s.SetInt(setting::CursorKeys, 0);
    };
    // The key map and the 8-bit setting play no part.
    const Setup eightBitNoMap = [](CSessionSettings& s) { s.SetInt(setting::EightBitChars, 1); };
    const Setup newLine = [](CSessionSettings& s) { s.SetInt(setting::NewLine, 1); };
    // The upper and lower parts of the Return key; with NewLine on each sends CR LF, giving the
    // expected four bytes.
    const QPoint returnUpper(276, 53), returnLower(300, 86);
    // Shift and Ctrl release after one key, Caps Lock stays until clicked again, and Shift under
    // Caps Lock gives the small letter; every case ends with all latches released, which the loop
    // checks.
    const ClickCase cases[] = {
        {"Shift, A", {kLeftShift, kA}, nullptr, "A"},
        {"Right Shift, A", {kRightShift, kA}, nullptr, "A"},
        {"Shift lets go after one key", {kLeftShift, kA, kA}, nullptr, "Aa"},
        {"Shift clicked twice is off", {kLeftShift, kLeftShift, kA}, nullptr, "a"},
        {"Right Shift switches Left Shift off, still shifted", {kLeftShift, kRightShift, kA}, nullptr, "A"},
        {"Caps Lock stays until clicked again", {kCapsLock, kA, kA, kCapsLock, kA}, nullptr, "AAa"},
        {"Caps Lock with Shift", {kCapsLock, kLeftShift, kA, kCapsLock}, nullptr, "a"},
        {"Ctrl, C", {kCtrl, kC}, nullptr, "\x03"},
        {"Ctrl, 1 sends nothing", {kCtrl, k1}, nullptr, ""},
        {"Ctrl lets go after one key", {kCtrl, k1, kC}, nullptr, "c"},
        {"PF1 numeric keypad", {kPf1}, nullptr, "\x1bOP"},
        {"PF1 application keypad", {kPf1}, application, "\x1bOP"},
        {"Up normal cursor keys", {kUp}, nullptr, "\x1b[A"},
        {"Up application cursor keys", {kUp}, application, "\x1bOA"},
        {"no 8-bit conversion", {kUp, kF6}, eightBitNoMap, "\x1b[A\x1b[17~"},
        {"Return, both parts", {returnUpper, returnLower}, newLine, "\r\n\r\n"},
        {"modifier keys alone send nothing", {kCtrl, kCtrl, kCapsLock, kCapsLock}, nullptr, ""},
    };
    // The settings are shared by all cases, so the four the cases touch are reset to the
    // numeric-keypad, normal-cursor, 7-bit baseline before each one.
    for (const ClickCase& c : cases) {
        CSessionSettings& settings = k.doc.Settings();
        settings.SetInt(setting::NumericKeypad, 1);
        settings.SetInt(setting::CursorKeys, 1);
        settings.SetInt(setting::EightBitChars, 0);
        settings.SetInt(setting::NewLine, 0);
        if (c.setup) {
            c.setup(settings);
        }
        for (const auto& click : c.clicks) {
            std::visit([&k](const auto& at) { k.Click(at); }, click);
        }
        // Waits until at least the expected number of bytes arrived; when nothing is expected this
        // returns at once.
        QVERIFY2(QTest::qWaitFor([&] { return k.transport->Written().size() >= c.expected.size(); }, 500),
                 c.what);
        // The extra wait lets stray or surplus bytes arrive, so they show up in the comparison,
        // above all where nothing is expected.
        QTest::qWait(20);
        QCOMPARE(QByteArray::fromStdString(k.transport->Take()), QByteArray::fromStdString(c.expected));
        for (int latch : {kCtrl, kLeftShift, kCapsLock, kRightShift}) {
            QVERIFY2(!k.keyboard->Latched(latch), c.what);
        }
    }
}

// Runs without Start because drawing the latches needs no connection: grey when free, red when
// latched; Right Shift releases Left Shift, and Q releases Ctrl and Shift but not Caps Lock.
void CVtKeyboardTest::LatchesShowAndLetGo() {
    LiveKeyboard k;
    for (int latch : {kCtrl, kLeftShift, kCapsLock, kRightShift}) {
        QCOMPARE(k.Shown(latch), key_colors::kGrey);
    }
    k.Click(kCtrl);
    k.Click(kLeftShift);
    k.Click(kCapsLock);
    QCOMPARE(k.Shown(kCtrl), key_colors::kRed);
    QCOMPARE(k.Shown(kLeftShift), key_colors::kRed);
    QCOMPARE(k.Shown(kCapsLock), key_colors::kRed);
    k.Click(kRightShift);
    QCOMPARE(k.Shown(kRightShift), key_colors::kRed);
    QCOMPARE(k.Shown(kLeftShift), key_colors::kGrey);
    k.Click(kQ);
    QCOMPARE(k.Shown(kCtrl), key_colors::kGrey);
    QCOMPARE(k.Shown(kRightShift), key_colors::kGrey);
    QCOMPARE(k.Shown(kCapsLock), key_colors::kRed);
    QCOMPARE(k.Shown(kQ), key_colors::kGrey);
}

void CVtKeyboardTest::KeyIsSentOnReleaseWherever() {
    LiveKeyboard k;
    QVERIFY(k.Start());
    // The key is chosen at the press: it shows yellow while the pointer is over it and grey once
    // it leaves.
    QTest::mousePress(k.keyboard.get(), Qt::LeftButton, {}, Centre(kA));
    QCOMPARE(k.keyboard->PressedKey(), kA);
    QCOMPARE(k.Shown(kA), key_colors::kYellow);
    QTest::mouseMove(k.keyboard.get(), Centre(kQ));
    QCOMPARE(k.Shown(kA), key_colors::kGrey);
    QTest::mouseMove(k.keyboard.get(), Centre(kA));
    QCOMPARE(k.Shown(kA), key_colors::kYellow);
    QTest::mouseMove(k.keyboard.get(), Centre(kQ));
    // Releasing over Q still sends the a pressed at the start, and PressedKey returns to 0.
    QTest::mouseRelease(k.keyboard.get(), Qt::LeftButton, {}, Centre(kQ));
    QVERIFY(QTest::qWaitFor([&] { return !k.transport->Written().empty(); }, 500));
    QCOMPARE(k.transport->Take(), std::string("a"));
    QCOMPARE(k.keyboard->PressedKey(), 0);
    QCOMPARE(k.Shown(kA), key_colors::kGrey);
}

// A press between keys after a key was clicked must not send that key again.
void CVtKeyboardTest::PressBetweenKeysSendsNothing() {
    LiveKeyboard k;
    QVERIFY(k.Start());
    k.Click(kA);
    QVERIFY(QTest::qWaitFor([&] { return !k.transport->Written().empty(); }, 500));
    QCOMPARE(k.transport->Take(), std::string("a"));
    const QPoint gaps[] = {{10, 25}, {100, 25}, {300, 125}, {5, 60}};
    for (const QPoint& gap : gaps) {
        // Each point is first confirmed to hit no key, so the test fails here rather than by
        // sending bytes if the picture's layout changes.
        QCOMPARE(HitTestKey(VtKeyRects(), gap.x(), gap.y()), 0);
        k.Click(gap);
    }
    QTest::qWait(50);
    QCOMPARE(k.transport->Take(), std::string());
}

void CVtKeyboardTest::WithoutSessionWindowOnlyLatchesClear() {
    LiveKeyboard k;
    QVERIFY(k.Start());
    // From here the callback returns no view, so clicks can only change the latches.
    k.sessionWindowOpen = false;
    for (int key : {kCtrl, kLeftShift, kCapsLock, kA}) {
        k.Click(key);
    }
    // Ctrl and Left Shift are released by the A click even though nothing is sent, while Caps Lock
    // stays latched.
    QVERIFY(!k.keyboard->Latched(kCtrl));
    QVERIFY(!k.keyboard->Latched(kLeftShift));
    QVERIFY(k.keyboard->Latched(kCapsLock));
    // A key pressed on the keyboard window with no session window is dropped as well.
    QTest::keyClick(k.keyboard.get(), Qt::Key_B);
    QTest::qWait(50);
    QCOMPARE(k.transport->Take(), std::string());
}

void CVtKeyboardTest::FocusStaysInTheSessionAndKeysPassOn() {
    LiveKeyboard k;
    QVERIFY(k.Start());
    // A tool window that neither accepts focus nor activates when shown, so the session window
    // keeps the keyboard focus.
    QVERIFY(k.keyboard->windowFlags().testFlag(Qt::Tool));
    QVERIFY(k.keyboard->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(k.keyboard->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(k.keyboard->windowTitle(), QString("VT Keyboard"));
    QCOMPARE(k.keyboard->size(), QSize(kVtPictureWidth, kVtPictureHeight));

    // Focus moved elsewhere in the session's main window comes back to the view.
    auto* other = new QWidget(&k.window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    other->setFocus();
    QVERIFY(!k.view->hasFocus());
    // Clicking a key hands the focus back to the session view.
    k.Click(kA);
    QVERIFY(QTest::qWaitFor([&] { return k.view->hasFocus(); }, 500));

    // A key that reaches the keyboard window is typed into the session.
    other->setFocus();
    QTest::keyClick(k.keyboard.get(), Qt::Key_X);
    // Waits for two bytes because the a from the earlier click is still recorded; nothing has
    // taken it yet.
    QVERIFY(QTest::qWaitFor([&] { return k.transport->Written().size() >= 2; }, 500));
    QCOMPARE(k.transport->Take(), std::string("ax"));
    QVERIFY(k.view->hasFocus());
}

void CVtKeyboardTest::ViewCommandOpensAndClosesTheWindow() {
    ShellFixture fixture;
    fixture.app = std::make_unique<CTerminalApp>(fixture.platform, nullptr, fixture.Dialogs());
    QVERIFY(fixture.app->InitInstance({}));
    CMainFrame* frame = fixture.app->MainFrame();
    frame->show();
    CCommandRouter& router = frame->Router();
    // The action's enabled and checked state changes only when Update is called, so each check is
    // preceded by an Update.
    QAction* action = router.Action(cmd::kVtKeyboard);
    router.Update(cmd::kVtKeyboard);
    QVERIFY(action->isEnabled());
    QVERIFY(!action->isChecked());

    // Executing the command toggles the window: it creates and shows it when closed and closes it
    // when open.
    QVERIFY(router.Execute(cmd::kVtKeyboard));
    CVtKeyboardWnd* window = frame->VtKeyboard();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(window->parentWidget(), frame);
    // Centred on the main window, give or take the window frames' widths.
    const QPoint offCentre = window->frameGeometry().center() - frame->frameGeometry().center();
    // Tolerance of 6 in Manhattan distance between the two frame centres.
    QVERIFY2(offCentre.manhattanLength() <= 6,
             qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    router.Update(cmd::kVtKeyboard);
    QVERIFY(action->isChecked());

    // The command closes it again.
    QVERIFY(router.Execute(cmd::kVtKeyboard));
    QVERIFY(frame->VtKeyboard() == nullptr);
    router.Update(cmd::kVtKeyboard);
    QVERIFY(!action->isChecked());

    // So does its close box, which clears the main window's reference.
    QVERIFY(router.Execute(cmd::kVtKeyboard));
    // A QPointer becomes null when its widget is deleted, so waiting on it shows that closing
    // deletes the window, and the frame's reference is cleared with it.
    QPointer<CVtKeyboardWnd> reopened = frame->VtKeyboard();
    QVERIFY(reopened != nullptr);
    reopened->close();
    QVERIFY(QTest::qWaitFor([&] { return reopened == nullptr; }, 1000));
    QVERIFY(frame->VtKeyboard() == nullptr);
    router.Update(cmd::kVtKeyboard);
    QVERIFY(!action->isChecked());

    // With a session window open, a click reaches its session.
    CVT420Doc* doc = fixture.NewLocalSession();
    QVERIFY(doc != nullptr);
    QVERIFY(router.Execute(cmd::kVtKeyboard));
    // Shift latches for one key, so the click on Q types a capital Q, which the local session
    // shows in its first screen row.
    QTest::mouseClick(frame->VtKeyboard(), Qt::LeftButton, {}, Centre(kLeftShift));
    QTest::mouseClick(frame->VtKeyboard(), Qt::LeftButton, {}, Centre(kQ));
    // The Local connection shows what it is sent.
    QVERIFY(QTest::qWaitFor([&] { return ScreenRow(*doc, 0).contains('Q'); }, 2000));
}

// Creates the QApplication and runs each private slot; the moc include is needed because Q_OBJECT
// is declared in this file.
QTEST_MAIN(CVtKeyboardTest)
#include "vt_keyboard_test.moc"
