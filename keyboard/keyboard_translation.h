// Turns key presses on the PC keyboard into what a VT keyboard sends: a key
// the key map maps is sent as its VT key or its sequence (or carries out its
// menu or script action); any other key is left to the character it types,
// which goes to the host through the session's character sets.
//
// Threads: the window thread only. The translation keeps no state between
// keys; the modes are read from the session at every key, so a mode the host
// changes takes effect at the next key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keyboard/key_map.h"
#include "keyboard/vt_keys.h"

class IPlatform;

// The session's keyboard settings as one reading.
struct KeyboardSettings {
    KeyboardModes modes;
    bool numLockSwitchesKeypad = false;  // the NumLock setting
    bool eightBitControls = false;
    bool marginBell = false;
};

// What the translation needs of the session.
class IKeyboardSession {
public:
    virtual ~IKeyboardSession() = default;
    virtual KeyboardSettings ReadKeyboardSettings() const = 0;
    // Sets the keypad mode (the Num Lock key with the NumLock setting on).
    virtual void SetNumericKeypad(bool numeric) = 0;
    virtual KeyMapAction LookupKey(int pcKey, int modifierBits) const = 0;
    // Carries out a key-map action that yields no bytes (a menu command, a
    // script text, a script file).
    virtual void CarryOutKeyAction(const KeyMapAction& action) = 0;
    // The host byte of a typed character through the current character sets.
    virtual std::optional<uint8_t> EncodeChar(char16_t character) const = 0;
    virtual void Send(std::string_view bytes) = 0;
    // The cursor column and the right margin column, both zero-based.
    virtual int CursorColumn() const = 0;
    virtual int RightMargin() const = 0;
};

// What the translation asks of the window that took the key.
class IKeyboardWindow {
public:
    virtual ~IKeyboardWindow() = default;
    // Bytes were sent: the text selection goes.
    virtual void DropSelection() = 0;
};

class CKeyboardTranslation {
public:
    // The margin bell rings when a printable byte is typed at this many
    // columns before the right margin.
    static constexpr int kMarginBellDistance = 7;

    // `window` may be null (no selection to drop).
    CKeyboardTranslation(IKeyboardSession& session, IPlatform& platform, IKeyboardWindow* window);

    // A key went down: `virtualKey` and `extended` name it, `modifierBits`
    // (kModAlt, kModCtrl, kModShift, kModCapsLock) give the modifier state at
    // that moment. True when the character the key types must still be typed
    // (TranslateChar), false when the key has been dealt with.
    bool TranslateKeyDown(int virtualKey, bool extended, int modifierBits);
    // Types one character.
    void TranslateChar(char16_t character);

    // The key-map action that a key-down would look up, without carrying
    // anything out (action 0 when the key is left to its character).
    KeyMapAction PeekAction(int virtualKey, bool extended, int modifierBits) const;

private:
    bool SwitchKeypadByNumLock(int pcKey, int modifierBits);
    std::string OutputOf(const KeyMapAction& action, int modifierBits, const KeyboardModes& modes);
    void SendTyped(const std::string& bytes, const KeyboardSettings& settings);
    void RingMarginBell(const std::string& bytes, const KeyboardSettings& settings);

    IKeyboardSession& session_;
    IPlatform& platform_;
    IKeyboardWindow* window_;
};
