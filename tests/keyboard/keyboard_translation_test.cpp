/*
 * Tests that CKeyboardTranslation turns key-down events and typed characters into bytes for a
 * session, or into key-map actions, through the IKeyboardSession and IKeyboardWindow interfaces.
 * FakeSession answers the translation's reads of settings, key map, cursor column and margin, and
 * records its Send and CarryOutKeyAction calls in sent and carriedOut. RecordingWindow counts
 * selection drops. The fixture builds one translation on its session, platform and window for the
 * whole test, so table-driven cases reset the state they rely on before each press.
 */
#include "keyboard/keyboard_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_tables.h"
#include "tests/common/test_platform.h"

namespace {

// A session with the default key map that records what it is asked to do.
class FakeSession : public IKeyboardSession {
public:
    // Returns a copy, so the translation sees whatever a case stored in settings just before the
    // call.
    KeyboardSettings ReadKeyboardSettings() const override { return settings; }
    // Writes straight into settings, which lets the Num Lock test observe the keypad mode switch
    // as settings.modes.numericKeypad.
    void SetNumericKeypad(bool numeric) override { settings.modes.numericKeypad = numeric; }
    KeyMapAction LookupKey(int pcKey, int modifierBits) const override {
        // Answers from the test-owned map, so entries a test adds with SetValued are what the
        // translation finds for that key and modifier combination.
        return keys.Lookup(pcKey, modifierBits);
    }
    // Records the action instead of running it; ValuedActions compares this list in call order.
    void CarryOutKeyAction(const KeyMapAction& action) override { carriedOut.push_back(action); }
    std::optional<uint8_t> EncodeChar(char16_t character) const override {
        // Every code unit below 0x100 becomes its own byte except U+00A4, so both a Latin-1 sign
        // and anything from U+0100 up take the refusal path: U+00E9 gives byte 0xE9, U+20AC gives
        // nullopt.
        if (character < 0x100 && character != u'\u00a4') {
            return static_cast<uint8_t>(character);
        }
        return std::nullopt;  // stands for a character the host sets cannot show
    }
    // Keeps each Send call as a separate string, so tests can tell one joined sequence from
    // several sends.
    void Send(std::string_view bytes) override { sent.emplace_back(bytes); }
    // column and rightMargin feed the margin-bell check; tests set both per case.
    int CursorColumn() const override { return column; }
    int RightMargin() const override { return rightMargin; }

    KeyboardSettings settings;
    KeyMap keys;
    int column = 0;
    int rightMargin = 79;
    std::vector<std::string> sent;
    std::vector<KeyMapAction> carriedOut;
};

class RecordingWindow : public IKeyboardWindow {
public:
    // Lets tests check that the selection is dropped once per input that sends bytes, and not for
    // inputs that send nothing or only carry out an action.
    void DropSelection() override { ++drops; }
    int drops = 0;
};

class KeyboardTranslationTest : public ::testing::Test {
protected:
    // Presses a key and returns what was sent for it (joined).
    std::string Press(int vk, bool extended = false, int bits = 0, bool* typeChar = nullptr) {
        // Cleared first so the result holds only this press; earlier sends are lost, and tests
        // needing the whole history read sent without Press.
        session.sent.clear();
        // The result says whether the key is still to be typed by its character; it is written out
        // only when the caller passes a pointer.
        const bool result = translation.TranslateKeyDown(vk, extended, bits);
        if (typeChar != nullptr) {
            *typeChar = result;
        }
        std::string all;
        for (const std::string& s : session.sent) {
            all += s;
        }
        return all;
    }

    FakeSession session;
    CTestPlatform platform;
    RecordingWindow window;
    // Declared after session, platform and window, so those members already exist when the
    // translation is constructed with them.
    CKeyboardTranslation translation{session, platform, &window};
};

TEST_F(KeyboardTranslationTest, DefaultMapKeysInTheirModes) {
    struct Case {
        const char* what;
        int vk;
        bool extended;
        int bits;
        // nullptr keeps the default settings; otherwise the function switches the modes the case
        // depends on.
        void (*setup)(KeyboardSettings&);
        std::string expected;
    } cases[] = {
        {"Enter", VK_RETURN, false, 0, nullptr, "\r"},
        {"Enter, NewLine", VK_RETURN, false, 0, [](KeyboardSettings& s) { s.modes.newLine = true; }, "\r\n"},
        {"Backspace", VK_BACK, false, 0, nullptr, "\x7f"},
        {"Backspace, BackArrow off", VK_BACK, false, 0,
         [](KeyboardSettings& s) { s.modes.backArrowDelete = false; }, "\b"},
        {"Up", VK_UP, true, 0, nullptr, "\x1b[A"},
        {"Up, application", VK_UP, true, 0, [](KeyboardSettings& s) { s.modes.normalCursorKeys = false; },
         "\x1bOA"},
        {"Up, 8-bit", VK_UP, true, 0, [](KeyboardSettings& s) { s.eightBitControls = true; },
         "\x9b"
         "A"},
        {"Up, application 8-bit", VK_UP, true, 0,
         [](KeyboardSettings& s) {
             // ESC O becomes the single byte 0x8F, so the expected bytes are 0x8F then A.
             s.eightBitControls = true;
             s.modes.normalCursorKeys = false;
         },
         "\x8f"
         "A"},
        {"keypad 8 with Num Lock off", VK_UP, false, 0, nullptr, "8"},
        {"keypad 5 with Num Lock on", VK_NUMPAD0 + 5, false, 0, nullptr, "5"},
        {"keypad 5 with Num Lock off", VK_CLEAR, false, 0, nullptr, "5"},
        {"keypad 7, application", VK_NUMPAD0 + 7, false, 0,
         [](KeyboardSettings& s) { s.modes.numericKeypad = false; }, "\x1bOw"},
        {"keypad 0, application", VK_NUMPAD0, false, 0,
         [](KeyboardSettings& s) { s.modes.numericKeypad = false; }, "\x1bOp"},
        {"keypad Enter", VK_RETURN, true, 0, nullptr, "\r"},
        {"keypad Enter, application", VK_RETURN, true, 0,
         [](KeyboardSettings& s) { s.modes.numericKeypad = false; }, "\x1bOM"},
        {"Divide is PF2 in both keypad modes", VK_DIVIDE, true, 0,
         [](KeyboardSettings& s) { s.modes.numericKeypad = false; }, "\x1bOQ"},
        {"Num Lock is PF1 with the NumLock setting off", VK_NUMLOCK, true, 0, nullptr, "\x1bOP"},
        {"F5 is VT F5: nothing", VK_F1 + 4, false, 0, nullptr, ""},
        {"F6", VK_F1 + 5, false, 0, nullptr, "\x1b[17~"},
        {"F11", VK_F1 + 10, false, 0, nullptr, "\x1b[23~"},
        {"Shift+F1 is VT F11", VK_F1, false, kModShift, nullptr, "\x1b[23~"},
        {"Shift+F5 is Help", VK_F1 + 4, false, kModShift, nullptr, "\x1b[28~"},
        {"Shift+F6 is Do", VK_F1 + 5, false, kModShift, nullptr, "\x1b[29~"},
        {"Ctrl+Add is keypad minus", VK_ADD, false, kModCtrl, nullptr, "-"},
        {"Add is keypad comma", VK_ADD, false, 0, nullptr, ","},
        {"Home is Find", VK_HOME, true, 0, nullptr, "\x1b[1~"},
        {"Delete is Remove", VK_DELETE, true, 0, nullptr, "\x1b[3~"},
        {"keypad Decimal with Num Lock off", VK_DELETE, false, 0, nullptr, "."},
        {"Page Down is Next, 8-bit", VK_NEXT, true, 0, [](KeyboardSettings& s) { s.eightBitControls = true; },
         "\x9b"
         "6~"},
    };
    for (const Case& c : cases) {
        // Reset per case so one case's modes cannot leak into the next.
        session.settings = {};
        if (c.setup != nullptr) {
            c.setup(session.settings);
        }
        // Starts true so the check proves Press wrote false: every mapped key, even F5 which sends
        // nothing, is consumed rather than typed.
        bool typeChar = true;
        EXPECT_EQ(Press(c.vk, c.extended, c.bits, &typeChar), c.expected) << c.what;
        EXPECT_FALSE(typeChar) << c.what;
    }
}

// Keys the map leaves alone, and keys no table names, are typed by their
// character; a virtual key beyond the table is dropped.
TEST_F(KeyboardTranslationTest, UnmappedKeysAreLeftToTheirCharacter) {
    // typeChar is the TranslateKeyDown result each case expects.
    struct Case {
        int vk;
        int bits;
        bool typeChar;
    } cases[] = {
        {VK_A, 0, true},
        {VK_A, kModCtrl, true},
        {VK_A + 25, kModShift, true},
        {VK_0 + 2, kModAlt, true},
        {VK_SPACE, 0, true},
        {VK_ESCAPE, 0, true},
        {VK_TAB, 0, true},
        {VK_SNAPSHOT, 0, true},
        {VK_SHIFT, kModShift, true},
        {VK_F1 + 6, kModAlt, true},
        {0x5B, 0, true},
        {256, 0, false},
        {0x10000, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a Press that never writes it fails the
        // check.
        bool typeChar = !c.typeChar;
        EXPECT_EQ(Press(c.vk, false, c.bits, &typeChar), "") << c.vk;
        EXPECT_EQ(typeChar, c.typeChar) << c.vk;
    }
    // None of these keys reached an action or sent a byte, so nothing is carried out and the
    // selection stays.
    EXPECT_TRUE(session.carriedOut.empty());
    EXPECT_EQ(window.drops, 0);
}

TEST_F(KeyboardTranslationTest, TypedCharactersGoThroughTheCharacterSets) {
    translation.TranslateChar(u'a');
    translation.TranslateChar(u'\x03');    // Ctrl+C arrives as its control character
    translation.TranslateChar(u'\u00e9');  // a Latin-1 letter the host sets carry
    translation.TranslateChar(u'\u00a4');  // refused: nothing is sent
    translation.TranslateChar(u'\u20ac');  // refused
    // Only three Send calls: U+00A4 and U+20AC fail EncodeChar and nothing goes out for them.
    EXPECT_EQ(session.sent, (std::vector<std::string>{"a", "\x03", "\xe9"}));
    // One drop per character sent; the two refused characters leave the selection alone.
    EXPECT_EQ(window.drops, 3);
}

TEST_F(KeyboardTranslationTest, CharactersAreNotConvertedToEightBitControls) {
    // With eightBitControls on, a typed ESC and a typed '[' still go out as two 7-bit sends and
    // are not merged into 0x9B, unlike the key-map sequence in ValuedActions.
    session.settings.eightBitControls = true;
    translation.TranslateChar(u'\x1b');
    translation.TranslateChar(u'[');
    EXPECT_EQ(session.sent, (std::vector<std::string>{"\x1b", "["}));
}

TEST_F(KeyboardTranslationTest, NumLockSwitchesTheKeypadWithTheSetting) {
    session.settings.numLockSwitchesKeypad = true;
    session.settings.modes.numericKeypad = true;

    // With the setting on and no modifier, Num Lock sends nothing and sets the keypad mode from
    // the platform's Num Lock state: off gives application mode, so keypad 7 then sends ESC O w.
    platform.numLock = false;
    EXPECT_EQ(Press(VK_NUMLOCK, true), "");
    EXPECT_FALSE(session.settings.modes.numericKeypad);
    EXPECT_EQ(Press(VK_NUMPAD0 + 7), "\x1bOw");

    // On gives numeric mode back, and keypad 7 sends the digit.
    platform.numLock = true;
    EXPECT_EQ(Press(VK_NUMLOCK, true), "");
    EXPECT_TRUE(session.settings.modes.numericKeypad);
    EXPECT_EQ(Press(VK_NUMPAD0 + 7), "7");

    // Any modifier, Caps Lock included, sends the key to the key map (PF1).
    platform.numLock = false;
    // Num Lock is off here, yet numericKeypad stays true after each press, so a press with any
    // modifier bit skips the mode switch; only with Caps Lock does the map produce PF1.
    for (int bits : {kModCapsLock, kModShift, kModCtrl, kModAlt}) {
        EXPECT_EQ(Press(VK_NUMLOCK, true, bits), bits == kModCapsLock ? "\x1bOP" : "") << bits;
        EXPECT_TRUE(session.settings.modes.numericKeypad) << bits;
    }
    EXPECT_EQ(window.drops, 3);  // the two keypad 7s and PF1; the mode switches sent nothing
}

TEST_F(KeyboardTranslationTest, MarginBellRingsForOnePrintableByteAtItsColumn) {
    session.settings.marginBell = true;
    session.rightMargin = 79;
    // rings says whether exactly one information beep must follow the case's input.
    struct Case {
        const char* what;
        int column;
        bool marginBell;
        void (*type)(CKeyboardTranslation&);
        bool rings;
    } cases[] = {
        {"character at column 72", 72, true, [](CKeyboardTranslation& t) { t.TranslateChar(u'x'); }, true},
        {"character at column 71", 71, true, [](CKeyboardTranslation& t) { t.TranslateChar(u'x'); }, false},
        {"character at column 73", 73, true, [](CKeyboardTranslation& t) { t.TranslateChar(u'x'); }, false},
        {"bell off", 72, false, [](CKeyboardTranslation& t) { t.TranslateChar(u'x'); }, false},
        {"control character", 72, true, [](CKeyboardTranslation& t) { t.TranslateChar(u'\r'); }, false},
        {"DEL", 72, true, [](CKeyboardTranslation& t) { t.TranslateChar(u'\x7f'); }, false},
        {"Latin-1 byte", 72, true, [](CKeyboardTranslation& t) { t.TranslateChar(u'\u00e9'); }, false},
        {"keypad digit, numeric", 72, true,
         [](CKeyboardTranslation& t) { t.TranslateKeyDown(VK_NUMPAD0 + 3, false, 0); }, true},
        {"a sequence of several bytes", 72, true,
         [](CKeyboardTranslation& t) { t.TranslateKeyDown(VK_UP, true, 0); }, false},
        {"Backspace (DEL)", 72, true, [](CKeyboardTranslation& t) { t.TranslateKeyDown(VK_BACK, false, 0); },
         false},
    };
    for (const Case& c : cases) {
        // Cleared per case so each expectation sees only its own input's beeps.
        platform.beeps.clear();
        session.column = c.column;
        session.settings.marginBell = c.marginBell;
        // With margin 79 the bell column is 72 (79 - 7), so 71 and 73 stay silent. Only a single
        // printable ASCII byte rings: '\r', DEL from TranslateChar or Backspace, byte 0xE9 and the
        // three bytes ESC [ A do not, while numeric keypad 3 sends '3' and rings.
        c.type(translation);
        if (c.rings) {
            EXPECT_EQ(platform.beeps, std::vector<unsigned>{MB_ICONINFORMATION}) << c.what;
        } else {
            EXPECT_TRUE(platform.beeps.empty()) << c.what;
        }
    }
    // The bell column follows the right margin.
    platform.beeps.clear();
    // Margin 40 moves the bell to column 33, again seven columns before the margin.
    session.rightMargin = 40;
    session.column = 33;
    translation.TranslateChar(u'x');
    EXPECT_EQ(platform.beeps.size(), 1u);
}

TEST_F(KeyboardTranslationTest, ValuedActions) {
    // The first argument is the PC key number (41 to 44 are A to D in the key tables); the second
    // picks the modifier combination named in the trailing comment.
    session.keys.SetValued(41, 2, KeyMap::kSendSequence,
                           "\x1b[x\x9b"
                           "y");                                             // Ctrl+A
    session.keys.SetValued(42, 0, KeyMap::kRunScript, "term.Send(\"b\");");  // B
    session.keys.SetValued(43, 4, KeyMap::kRunScriptFile, "/tmp/c.zvs");     // Shift+C
    session.keys.SetValued(44, 1, KeyMap::kMenuCommand, "Edit: Copy");       // Alt+D

    // The stored sequence mixes a 7-bit ESC [ and an 8-bit 0x9B; with eightBitControls off both go
    // out as ESC [.
    EXPECT_EQ(Press(VK_A, false, kModCtrl), "\x1b[x\x1b[y");
    session.settings.eightBitControls = true;
    // With eightBitControls on, both become 0x9B, so the sequence passes through the same control
    // conversion as built-in keys.
    EXPECT_EQ(Press(VK_A, false, kModCtrl), "\x9bx\x9by");
    // One drop for each of the two sends.
    EXPECT_EQ(window.drops, 2);

    bool typeChar = true;
    EXPECT_EQ(Press(VK_A + 1, false, 0, &typeChar), "");
    EXPECT_FALSE(typeChar);
    EXPECT_EQ(Press(VK_A + 2, false, kModShift, &typeChar), "");
    EXPECT_FALSE(typeChar);
    EXPECT_EQ(Press(VK_A + 3, false, kModAlt, &typeChar), "");
    EXPECT_FALSE(typeChar);
    // F1 has no SetValued entry here, so the default map's menu command is carried out.
    EXPECT_EQ(Press(VK_F1, false, 0, &typeChar), "");  // default map: Hold Screen
    EXPECT_FALSE(typeChar);

    // Actions arrive in press order with their value text unchanged.
    EXPECT_EQ(session.carriedOut, (std::vector<KeyMapAction>{{KeyMap::kRunScript, "term.Send(\"b\");"},
                                                             {KeyMap::kRunScriptFile, "/tmp/c.zvs"},
                                                             {KeyMap::kMenuCommand, "Edit: Copy"},
                                                             {KeyMap::kMenuCommand, "Window: Hold Screen"}}));
    // Still 2: the four actions above sent no bytes.
    EXPECT_EQ(window.drops, 2);  // actions without bytes keep the selection
}

TEST_F(KeyboardTranslationTest, AnEmptySequenceSendsNothing) {
    session.keys.SetValued(41, 0, KeyMap::kSendSequence, "");
    bool typeChar = true;
    // An empty sequence still consumes the key, but Send is never called and the selection stays.
    EXPECT_EQ(Press(VK_A, false, 0, &typeChar), "");
    EXPECT_FALSE(typeChar);
    EXPECT_TRUE(session.sent.empty());
    EXPECT_EQ(window.drops, 0);
}

TEST_F(KeyboardTranslationTest, PeekActionCarriesNothingOut) {
    // PeekAction looks the key up like TranslateKeyDown but neither sends nor carries out; the
    // extended Up arrow gives 87, the number the VT key tests use for Up, and Alt+A and virtual
    // key 300 give 0.
    EXPECT_EQ(translation.PeekAction(VK_F1, false, 0),
              (KeyMapAction{KeyMap::kMenuCommand, "Window: Hold Screen"}));
    EXPECT_EQ(translation.PeekAction(VK_UP, true, 0).action, 87);
    EXPECT_EQ(translation.PeekAction(VK_A, false, kModAlt).action, 0);
    EXPECT_EQ(translation.PeekAction(300, false, 0).action, 0);
    EXPECT_TRUE(session.carriedOut.empty());
    EXPECT_TRUE(session.sent.empty());
}

}  // namespace
