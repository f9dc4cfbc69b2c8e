/*
 * Implements the keyboard translation's view of a session by forwarding each call to the session's
 * engine, key map, scripts or transport. Settings, character sets, the cursor column and the
 * margin are read under the engine's screen lock. Key lookup and script actions are passed on
 * without taking that lock.
 */
#include "session/session_keyboard.h"

#include "session/session.h"

KeyboardSettings CSessionKeyboard::ReadKeyboardSettings() const {
    const CVT420Terminal& terminal = session_.Terminal();
    const auto guard = terminal.LockScreen();
    const CSessionSettings& settings = terminal.Settings();
    KeyboardSettings result;
    // Each setting is stored as an integer, and any nonzero value counts as on.
    result.modes.newLine = settings.GetInt(setting::NewLine) != 0;
    result.modes.numericKeypad = settings.GetInt(setting::NumericKeypad) != 0;
    result.modes.normalCursorKeys = settings.GetInt(setting::CursorKeys) != 0;
    result.modes.backArrowDelete = settings.GetInt(setting::BackArrow) != 0;
    result.numLockSwitchesKeypad = settings.GetInt(setting::NumLock) != 0;
    result.eightBitControls = settings.GetInt(setting::EightBitChars) != 0;
    result.marginBell = settings.GetInt(setting::MarginBell) != 0;
    return result;
}

void CSessionKeyboard::SetNumericKeypad(bool numeric) {
    CVT420Terminal& terminal = session_.Terminal();
    const auto guard = terminal.LockScreen();
    // Written under the screen lock because the reader thread reads and changes the same setting.
    terminal.Settings().SetInt(setting::NumericKeypad, numeric ? 1 : 0);
}

KeyMapAction CSessionKeyboard::LookupKey(int pcKey, int modifierBits) const {
    return session_.Terminal().Keys().Lookup(pcKey, modifierBits);
}

void CSessionKeyboard::CarryOutKeyAction(const KeyMapAction& action) {
    session_.Scripts().CarryOutKeyAction(action);
}

std::optional<uint8_t> CSessionKeyboard::EncodeChar(char16_t character) const {
    const CVT420Terminal& terminal = session_.Terminal();
    const auto guard = terminal.LockScreen();
    return terminal.Charsets().EncodeChar(character, terminal.CharsetPrefs());
}

void CSessionKeyboard::Send(std::string_view bytes) {
    if (CTransport* transport = session_.Transport()) {
        // A send before the session has a transport is dropped silently.
        transport->Send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

int CSessionKeyboard::CursorColumn() const {
    const auto guard = session_.Terminal().LockScreen();
    // CursorColumn and RightMargin take the lock separately, so a caller that reads both may see
    // two different states.
    return session_.Terminal().CursorColumn();
}

int CSessionKeyboard::RightMargin() const {
    const auto guard = session_.Terminal().LockScreen();
    return session_.Terminal().RightMargin();
}
