// Keys pressed on a live session's window: the bytes that reach the
// transport, shortcuts and menus that must not eat keys, the selection that
// typing drops, and the key-map actions that run commands and scripts.
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <fstream>
#include <functional>
#include <memory>

#include "keyboard/key_map.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "tests/common/recording_transport.h"
#include "tests/common/test_platform.h"

namespace {

// Command id of the "Hold Screen" item in the script menu bar that LiveWindow installs;
// KeyMapActionsRunCommandsAndScripts expects F1's default action to post exactly this id to the
// platform.
constexpr int kHoldScreen = 32802;
// PC key codes.
constexpr int kPcKey2 = 28;
// Passed as the PC key to SetValued, SetVtKey and Remove; the Qt key used in each test must be the
// matching physical key for the mapping to apply.
constexpr int kPcA = 41;
constexpr int kPcF = 46;
constexpr int kPcQ = 57;
// Removing (kPcF10, 0) deletes only the unmodified F10 entry, which is what lets the view hand F10
// to the menu bar.
constexpr int kPcF10 = 10;
// Modifier masks for key-map entries: distinct bits, so kAlt | kCtrl is 3 and names the Ctrl+Alt
// entry, and 0 names the key pressed alone.
constexpr int kAlt = 1;
constexpr int kCtrl = 2;

// A main window with a menu bar around one view of a live session whose
// transport records what is sent.
struct LiveWindow {
    CTestPlatform platform;
    // Declared after platform so it is built from a live platform and destroyed before it.
    CVT420Doc doc{platform, nullptr};
    // Non-owning pointer into the transport the session adopts; it stays valid until the session
    // is shut down in the destructor.
    CRecordingTransport* transport = nullptr;
    QMainWindow window;
    CVT420View* view = nullptr;

    // Fixes the font settings, prepares the session, hands it a recording transport while keeping
    // a pointer to read back what is written, installs a one-item menu bar for script commands,
    // then shows the view in an active window with focus so QTest key events are delivered to it
    // as typed keys.
    LiveWindow() {
        doc.Settings().SetInt(setting::FitFont, 0);
        doc.Settings().SetString(setting::FontName, "Liberation Mono");
        doc.Session().Prepare();
        auto recording = std::make_unique<CRecordingTransport>(platform);
        transport = recording.get();
        doc.Session().AdoptTransport(std::move(recording));
        // Gives the default map's "Window: Hold Screen" action a menu item to resolve to, with
        // kHoldScreen as its id.
        doc.Session().Scripts().SetMenuBar(
            {CMenuItem{"&Window", 0, true, {CMenuItem{"&Hold Screen", kHoldScreen, false, {}}}}});
        // Owned by the window once it is the central widget, but deleted explicitly in the
        // destructor to control the order.
        view = new CVT420View(doc);
        window.setCentralWidget(view);
        window.resize(900, 500);
        view->OnInitialUpdate();
        window.show();
        // Both the active window and the focus are needed: Start reports failure unless the view
        // still has focus once connected.
        QApplication::setActiveWindow(&window);
        view->setFocus();
    }
    ~LiveWindow() {
        // The view is deleted while the session still exists; Qt removes it from the window, so
        // the window's own destruction later does not delete it again.
        delete view;  // before the document it shows
        doc.Session().Shutdown();
    }
    // Polls up to 400 times at 5 ms, about two seconds, for Connected, and returns true only if
    // the session connected and the view kept the focus.
    bool Start() {
        if (!doc.Session().Start()) {
            return false;
        }
        for (int i = 0; i < 400 && doc.Session().State() != TransportState::Connected; ++i) {
            QTest::qWait(5);
        }
        return doc.Session().State() == TransportState::Connected && view->hasFocus();
    }
    // Returns what the transport recorded and clears it; the tests call it once before a press to
    // drop earlier output, so the next call holds only that press's bytes.
    std::string Sent() { return transport->Take(); }
};

// One row of the table: a label, the keys to press, an optional change applied on top of the
// default settings, and the exact bytes the transport must receive.
struct KeyCase {
    const char* what;
    std::function<void(QWidget*)> press;
    std::function<void(CSessionSettings&)> setup;
    std::string expected;
};

// keyClick derives the event's text from the key, which suffices for plain keys and control
// combinations.
void Click(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w, key, modifiers);
}

// Sends press and release with explicit text, for keys whose character cannot be derived from the
// key code: shifted letters, AltGr characters, Latin-1 and non-Latin characters.
void ClickText(QWidget* w, Qt::Key key, const QString& text,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Press, w, key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, w, key, text, modifiers);
}

// A style without its own Alt key navigation of the menu bar.
class AltTapStyle : public QProxyStyle {
public:
    // Returning 0 for SH_MenuBar_AltKeyNavigation makes the style decline Alt navigation of the
    // menu bar, so an Alt tap opens the menus only if the view handles it; every other hint is
    // forwarded to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

// Each slot builds its own LiveWindow, so settings, key-map changes and the selection do not carry
// over between slots.
class CViewKeysTest : public QObject {
    Q_OBJECT
private slots:
    void KeysSendWhatTheKeyboardSends();
    void ShortcutsDoNotEatKeys();
    void AltKeysTheMapLeavesAloneGoToTheMenus();
    void F10AndAltOpenTheMenuBarWhenUnmapped();
    void AltGrTypesTheLayoutsCharacter();
    void RepeatedKeysRepeat();
    void TypingDropsTheSelection();
    void KeyMapActionsRunCommandsAndScripts();
    void NumLockSwitchesTheKeypad();
    void CapsLockReachesTheKeyMap();
};

void CViewKeysTest::KeysSendWhatTheKeyboardSends() {
    LiveWindow w;
    QVERIFY(w.Start());
    // With EightBitChars on, the cursor case expects the single byte 0x9b instead of ESC [.
    const auto eightBit = [](CSessionSettings& s) { s.SetInt(setting::EightBitChars, 1); };
    // Setting NumericKeypad and CursorKeys to 0 selects application mode, as the expected ESC O
    // sequences for Up and the keypad show.
    const auto application = [](CSessionSettings& s) {
        s.SetInt(setting::NumericKeypad, 0);
        s.SetInt(setting::CursorKeys, 0);
    };
    // "\x9b" "A" is split into two literals because a hex escape swallows every following hex
    // digit, and A is one; written together it would be a single out-of-range escape, not 0x9b
    // followed by 'A'.
    const KeyCase cases[] = {
        {"letter", [](QWidget* v) { QTest::keyClicks(v, "ab"); }, nullptr, "ab"},
        {"Shift+letter", [](QWidget* v) { ClickText(v, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier); },
         nullptr, "A"},
        {"Return", [](QWidget* v) { Click(v, Qt::Key_Return); }, nullptr, "\r"},
        {"Return, NewLine", [](QWidget* v) { Click(v, Qt::Key_Return); },
         [](CSessionSettings& s) { s.SetInt(setting::NewLine, 1); }, "\r\n"},
        {"Backspace", [](QWidget* v) { Click(v, Qt::Key_Backspace); }, nullptr, "\x7f"},
        {"Backspace, BackArrow off", [](QWidget* v) { Click(v, Qt::Key_Backspace); },
         [](CSessionSettings& s) { s.SetInt(setting::BackArrow, 0); }, "\b"},
        {"Tab stays in the window", [](QWidget* v) { Click(v, Qt::Key_Tab); }, nullptr, "\t"},
        {"Escape", [](QWidget* v) { Click(v, Qt::Key_Escape); }, nullptr, "\x1b"},
        {"Space", [](QWidget* v) { Click(v, Qt::Key_Space); }, nullptr, " "},
        {"cursor keys",
         [](QWidget* v) {
             // Up, Down, Right and Left send ESC [ A to ESC [ D in that order.
             for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left})
                 Click(v, k);
         },
         nullptr, "\x1b[A\x1b[B\x1b[C\x1b[D"},
        {"cursor keys, application", [](QWidget* v) { Click(v, Qt::Key_Up); }, application, "\x1bOA"},
        {"cursor keys, 8-bit", [](QWidget* v) { Click(v, Qt::Key_Up); }, eightBit,
         "\x9b"
         "A"},
        {"editing keys",
         [](QWidget* v) {
             for (Qt::Key k : {Qt::Key_Home, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_End, Qt::Key_PageUp,
                               Qt::Key_PageDown})
                 Click(v, k);
         },
         nullptr, "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~"},
        {"F2 to F5 are local",
         [](QWidget* v) {
             // F2 to F5 are handled inside the program and send nothing to the host.
             for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5})
                 Click(v, k);
         },
         nullptr, ""},
        {"F6 to F12",
         [](QWidget* v) {
             // Loops over int because Qt's F-key values are consecutive; the expected codes jump
             // from 21 for F10 to 23 for F11.
             for (int k = Qt::Key_F6; k <= Qt::Key_F12; ++k)
                 Click(v, static_cast<Qt::Key>(k));
         },
         nullptr, "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
        {"Shift+F1, Shift+F5, Shift+F10",
         [](QWidget* v) {
             // The shifted keys send codes other than their unshifted ones: Shift+F1 sends 23~,
             // which plain F11 also sends.
             for (Qt::Key k : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F10})
                 Click(v, k, Qt::ShiftModifier);
         },
         nullptr, "\x1b[23~\x1b[28~\x1b[34~"},
        {"keypad, Num Lock on",
         [](QWidget* v) {
             // With Num Lock on, keypad digits and period send themselves, keypad plus sends a
             // comma and keypad Enter sends CR.
             for (Qt::Key k : {Qt::Key_7, Qt::Key_0, Qt::Key_Period, Qt::Key_Plus, Qt::Key_Enter})
                 Click(v, k, Qt::KeypadModifier);
         },
         nullptr, "70.,\r"},
        {"keypad, Num Lock off",
         [](QWidget* v) {
             // With Num Lock off the same keypad keys arrive as navigation keys flagged
             // KeypadModifier, yet still send the character of their keypad position: Home 7,
             // Clear 5, PageDown 3, Insert 0, Delete period.
             for (Qt::Key k : {Qt::Key_Home, Qt::Key_Clear, Qt::Key_PageDown, Qt::Key_Insert, Qt::Key_Delete})
                 Click(v, k, Qt::KeypadModifier);
         },
         nullptr, "7530."},
        {"keypad, application",
         [](QWidget* v) {
             // In application keypad mode each key sends ESC O plus a letter: 7 gives w, 0 gives
             // p, minus gives S, Enter gives M.
             for (Qt::Key k : {Qt::Key_7, Qt::Key_0, Qt::Key_Minus, Qt::Key_Enter})
                 Click(v, k, Qt::KeypadModifier);
         },
         application, "\x1bOw\x1bOp\x1bOS\x1bOM"},
        {"PF keys",
         [](QWidget* v) {
             // Slash, asterisk and minus send the sequences of PF2, PF3 and PF4, and Num Lock
             // sends PF1's ESC O P.
             for (Qt::Key k : {Qt::Key_Slash, Qt::Key_Asterisk, Qt::Key_Minus})
                 Click(v, k, Qt::KeypadModifier);
             Click(v, Qt::Key_NumLock);
         },
         nullptr, "\x1bOQ\x1bOR\x1bOS\x1bOP"},
        {"Ctrl+keypad Add",
         [](QWidget* v) { Click(v, Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier); }, nullptr, "-"},
        {"Ctrl combinations",
         [](QWidget* v) {
             // Ctrl with a letter sends the letter's position in the alphabet, A as 0x01, C as
             // 0x03, Z as 0x1a; Ctrl+[ sends ESC, 0x1b.
             for (Qt::Key k : {Qt::Key_A, Qt::Key_C, Qt::Key_Z, Qt::Key_BracketLeft})
                 Click(v, k, Qt::ControlModifier);
         },
         nullptr, "\x01\x03\x1a\x1b"},
        {"Latin-1 character", [](QWidget* v) { ClickText(v, Qt::Key_Eacute, QStringLiteral("\u00e9")); },
         nullptr, "\xe9"},
        {"text an input method composed, not what it is composing",
         [](QWidget* v) {
             // A preedit string is still being composed and must send nothing; only the commit
             // string reaches the host, as the Latin-1 bytes 0xe2 and 0xe9.
             QInputMethodEvent composing(QStringLiteral("^"), {});
             QApplication::sendEvent(v, &composing);
             QInputMethodEvent composed;
             composed.setCommitString(QStringLiteral("\u00e2\u00e9"));
             QApplication::sendEvent(v, &composed);
         },
         nullptr, "\xe2\xe9"},
        {"character without a host byte",
         [](QWidget* v) { ClickText(v, Qt::Key_unknown, QStringLiteral("\u4e2d")); }, nullptr, ""},
        {"Alt with an unmapped key types nothing", [](QWidget* v) { Click(v, Qt::Key_X, Qt::AltModifier); },
         nullptr, ""},
    };
    // Snapshot taken after the session has started, so each case starts from the same settings
    // however the previous case changed them.
    const CSessionSettings defaults = w.doc.Settings();
    for (const KeyCase& c : cases) {
        {
            // Settings are written only while holding the terminal's screen lock, as every test
            // that changes them during a live session does.
            const auto guard = w.doc.Terminal().LockScreen();
            w.doc.Settings() = defaults;
            if (c.setup) {
                c.setup(w.doc.Settings());
            }
        }
        // Drops output left by the previous case so the comparison covers this case alone.
        w.Sent();
        c.press(w.view);
        QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray::fromStdString(c.expected));
    }
}

// Every key goes to the session, even one that a window action claims.
void CViewKeysTest::ShortcutsDoNotEatKeys() {
    LiveWindow w;
    QVERIFY(w.Start());
    QAction copy(QStringLiteral("Copy"));
    copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction enter(QStringLiteral("Enter"));
    enter.setShortcut(QKeySequence(Qt::Key_Return));
    QAction f6(QStringLiteral("F6"));
    f6.setShortcut(QKeySequence(Qt::Key_F6));
    w.window.addAction(&copy);
    w.window.addAction(&enter);
    w.window.addAction(&f6);
    QSignalSpy copied(&copy, &QAction::triggered);
    QSignalSpy entered(&enter, &QAction::triggered);
    QSignalSpy f6ed(&f6, &QAction::triggered);
    // Another field that takes the focus, like the chat line.
    QToolBar* bar = w.window.addToolBar(QStringLiteral("chat"));
    // The line edit gives Tab and Backtab a widget to move focus to, which the test then checks
    // does not happen; focus is set back on the view before pressing.
    bar->addWidget(new QLineEdit);
    w.view->setFocus();

    Click(w.view, Qt::Key_C, Qt::ControlModifier);
    Click(w.view, Qt::Key_Return);
    Click(w.view, Qt::Key_F6);
    // Both Tab and Shift+Tab send TAB, which gives the two \t at the end of the expected bytes,
    // and the view keeps the focus.
    Click(w.view, Qt::Key_Tab);
    Click(w.view, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("\x03\r\x1b[17~\t\t"));
    QVERIFY(w.view->hasFocus());
    QCOMPARE(copied.count(), 0);
    QCOMPARE(entered.count(), 0);
    QCOMPARE(f6ed.count(), 0);
}

// Alt with a key the map leaves alone reaches the menus' access keys; a
// mapped Alt key goes to the session.
void CViewKeysTest::AltKeysTheMapLeavesAloneGoToTheMenus() {
    LiveWindow w;
    QVERIFY(w.Start());
    QAction file(QStringLiteral("File"));
    file.setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    QAction alta(QStringLiteral("A"));
    alta.setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    w.window.addAction(&file);
    w.window.addAction(&alta);
    QSignalSpy fileSpy(&file, &QAction::triggered);
    QSignalSpy altaSpy(&alta, &QAction::triggered);
    // Maps Alt+A to send a literal sequence, so Alt+A must reach the session while the unmapped
    // Alt+F goes to its shortcut.
    w.doc.Session().Keys().SetValued(kPcA, kAlt, KeyMap::kSendSequence, "<alt-a>");

    Click(w.view, Qt::Key_F, Qt::AltModifier);
    Click(w.view, Qt::Key_A, Qt::AltModifier);
    // The File shortcut fired once for Alt+F; the shortcut for Alt+A never fired, because the
    // mapped key went to the session.
    QCOMPARE(fileSpy.count(), 1);
    QCOMPARE(altaSpy.count(), 0);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("<alt-a>"));
    QVERIFY(!w.view->LastSystemKeyHandled());

    // Without a shortcut the key still reaches the view, which types nothing.
    Click(w.view, Qt::Key_G, Qt::AltModifier);
    QVERIFY(w.view->LastSystemKeyHandled());
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray());

    // A mapped Alt+F takes the key from the menu.
    w.doc.Session().Keys().SetValued(kPcF, kAlt, KeyMap::kSendSequence, "f!");
    Click(w.view, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(fileSpy.count(), 1);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("f!"));
}

void CViewKeysTest::F10AndAltOpenTheMenuBarWhenUnmapped() {
    LiveWindow w;
    QVERIFY(w.Start());
    QMenu* menu = w.window.menuBar()->addMenu(QStringLiteral("&File"));
    menu->addAction(QStringLiteral("&Open"));
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    // With the default map F10 is a VT key and sends ESC [ 21 ~ without showing the menu.
    Click(w.view, Qt::Key_F10);  // the default map: VT F10
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("\x1b[21~"));
    QCOMPARE(shown.count(), 0);

    w.doc.Session().Keys().Remove(kPcF10, 0);
    Click(w.view, Qt::Key_F10);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray());
    // The menu opens asynchronously, so the count is polled rather than read at once.
    QTRY_COMPARE(shown.count(), 1);
    // Closed so that the next opening is counted as a fresh aboutToShow.
    menu->close();

    // With a style that leaves Alt navigation to the program, Alt pressed
    // and released alone opens it too; Alt with a key does not.
    AltTapStyle style;
    // setStyle does not take ownership; the style is a local, so it is cleared again before the
    // function returns.
    w.view->setStyle(&style);
    QTest::keyPress(w.view, Qt::Key_Alt, Qt::AltModifier);
    // A key between Alt press and release cancels the tap, so the count stays at 1.
    Click(w.view, Qt::Key_G, Qt::AltModifier);
    QTest::keyRelease(w.view, Qt::Key_Alt);
    QCOMPARE(shown.count(), 1);
    QTest::keyPress(w.view, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w.view, Qt::Key_Alt);
    QTRY_COMPARE(shown.count(), 2);
    menu->close();
    w.view->setStyle(nullptr);
}

// AltGr is not Ctrl+Alt: the character it types is typed even where the key
// map maps the key or its Ctrl+Alt combination.
void CViewKeysTest::AltGrTypesTheLayoutsCharacter() {
    LiveWindow w;
    QVERIFY(w.Start());
    // Maps the 2 key alone and with Ctrl+Alt, and Ctrl+Alt+Q; none of these may catch the AltGr
    // events, which carry only GroupSwitchModifier and the layout's character.
    w.doc.Session().Keys().SetValued(kPcKey2, 0, KeyMap::kSendSequence, "two");
    w.doc.Session().Keys().SetValued(kPcKey2, kAlt | kCtrl, KeyMap::kSendSequence, "ctrl-alt-two");
    w.doc.Session().Keys().SetValued(kPcQ, kAlt | kCtrl, KeyMap::kSendSequence, "ctrl-alt-q");
    ClickText(w.view, Qt::Key_At, QStringLiteral("@"), Qt::GroupSwitchModifier);
    ClickText(w.view, Qt::Key_BraceLeft, QStringLiteral("{"), Qt::GroupSwitchModifier);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("@{"));
    // Plain 2 still uses its mapping, showing that the mapping is in force and was skipped only
    // for AltGr.
    Click(w.view, Qt::Key_2);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("two"));
}

void CViewKeysTest::RepeatedKeysRepeat() {
    LiveWindow w;
    QVERIFY(w.Start());
    // An auto-repeat event whose count is 3 must send its text three times.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true, 3);
    QApplication::sendEvent(w.view, &letter);
    // A non-text key with count 2 repeats its whole sequence, giving ESC [ 17 ~ twice.
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier, QString(), true, 2);
    QApplication::sendEvent(w.view, &f6);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("aaa\x1b[17~\x1b[17~"));
    QVERIFY(!w.view->LastKeyHandled());
}

void CViewKeysTest::TypingDropsTheSelection() {
    LiveWindow w;
    QVERIFY(w.Start());
    // Only startRow is checked; a startRow of -1 marks the selection as dropped.
    const ViewSelection some{0, 2, 0, 5, false};
    w.view->SetSelection(some);
    // Shift alone, Alt+X (which types nothing) and F2 (local) send no bytes, so the selection
    // survives all three.
    Click(w.view, Qt::Key_Shift);  // sends nothing: the selection stays
    Click(w.view, Qt::Key_X, Qt::AltModifier);
    Click(w.view, Qt::Key_F2);
    QCOMPARE(w.view->Selection().startRow, 0);
    Click(w.view, Qt::Key_B);
    QCOMPARE(w.view->Selection().startRow, -1);

    w.view->SetSelection(some);
    // A cursor key sends bytes too, so it drops the selection like a letter; the transport has
    // recorded only b and ESC [ A.
    Click(w.view, Qt::Key_Up);
    QCOMPARE(w.view->Selection().startRow, -1);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("b\x1b[A"));
}

void CViewKeysTest::KeyMapActionsRunCommandsAndScripts() {
    LiveWindow w;
    QVERIFY(w.Start());
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("keys.zvs")).toStdString();
    // The file holds the same script call as the inline mapping but sends different text, so the
    // two actions can be told apart.
    std::ofstream(file) << "term.Send(\"from file\");\n";
    w.doc.Session().Keys().SetValued(kPcA, kCtrl, KeyMap::kRunScript, "term.Send(\"from text\");");
    w.doc.Session().Keys().SetValued(kPcQ, kCtrl, KeyMap::kRunScriptFile, file);

    // F1's default action posts a command id through the platform rather than sending bytes.
    Click(w.view, Qt::Key_F1);  // default map: "Window: Hold Screen"
    {
        // postedCommands is read only under the platform's lock.
        std::lock_guard guard(w.platform.lock);
        QCOMPARE(w.platform.postedCommands, std::vector<int>{kHoldScreen});
    }
    Click(w.view, Qt::Key_A, Qt::ControlModifier);
    // The script's output arrives later, so it is polled; Written reads what was recorded without
    // clearing it.
    QTRY_COMPARE(QByteArray::fromStdString(w.transport->Written()), QByteArray("from text"));
    // Clears the inline script's output so the next check sees only the file script's text.
    w.Sent();
    Click(w.view, Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(QByteArray::fromStdString(w.transport->Written()), QByteArray("from file"));
    QVERIFY(!w.view->LastKeyHandled());
}

// With the NumLock setting on, the Num Lock key follows the platform's lock state: off sets
// NumericKeypad to 0 and keypad 5 sends ESC O u; on sets it back to 1 and keypad 5 sends the
// digit.
void CViewKeysTest::NumLockSwitchesTheKeypad() {
    LiveWindow w;
    QVERIFY(w.Start());
    {
        const auto guard = w.doc.Terminal().LockScreen();
        w.doc.Settings().SetInt(setting::NumLock, 1);
    }
    w.platform.numLock = false;
    Click(w.view, Qt::Key_NumLock);
    QCOMPARE(w.doc.Settings().GetInt(setting::NumericKeypad), 0);
    Click(w.view, Qt::Key_5, Qt::KeypadModifier);
    w.platform.numLock = true;
    Click(w.view, Qt::Key_NumLock);
    QCOMPARE(w.doc.Settings().GetInt(setting::NumericKeypad), 1);
    Click(w.view, Qt::Key_5, Qt::KeypadModifier);
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("\x1bOu"
                                                             "5"));
}

// With Caps Lock on (as the platform reports it), Num Lock is PF1 even with
// the NumLock setting, and a letter mapped to its VT key sends the capital.
void CViewKeysTest::CapsLockReachesTheKeyMap() {
    LiveWindow w;
    QVERIFY(w.Start());
    {
        const auto guard = w.doc.Terminal().LockScreen();
        w.doc.Settings().SetInt(setting::NumLock, 1);
    }
    constexpr int kVtA = 35;
    // kVtA is the VT A key; mapping the PC A key to it routes the letter through the VT key path,
    // which must pick its case from the platform's Caps Lock.
    w.doc.Session().Keys().SetVtKey(kPcA, 0, kVtA);
    w.platform.capsLock = true;
    w.platform.numLock = false;
    // With Caps Lock on, Num Lock sends PF1 instead of switching the keypad, so NumericKeypad
    // stays 1 and ESC O P is sent.
    Click(w.view, Qt::Key_NumLock);
    ClickText(w.view, Qt::Key_A, QStringLiteral("A"));  // the layout shows Caps Lock in the case
    QCOMPARE(w.doc.Settings().GetInt(setting::NumericKeypad), 1);
    w.platform.capsLock = false;
    ClickText(w.view, Qt::Key_A, QStringLiteral("a"));
    QCOMPARE(QByteArray::fromStdString(w.Sent()), QByteArray("\x1bOPAa"));
}

// Creates the QApplication the widgets need and runs every private slot as a test; the moc include
// below is needed because Q_OBJECT is declared in this file.
QTEST_MAIN(CViewKeysTest)
#include "view_keys_test.moc"
