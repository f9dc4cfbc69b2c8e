// The keyboard translation's view of a live session: its keyboard settings,
// key map, character sets, cursor and transport. Settings, character sets and
// the cursor are read under the engine's screen lock, because the reader
// thread changes them when the host switches a mode.
#pragma once

#include "keyboard/keyboard_translation.h"

class CSession;

class CSessionKeyboard final : public IKeyboardSession {
public:
    explicit CSessionKeyboard(CSession& session) : session_(session) {}

    KeyboardSettings ReadKeyboardSettings() const override;
    void SetNumericKeypad(bool numeric) override;
    KeyMapAction LookupKey(int pcKey, int modifierBits) const override;
    void CarryOutKeyAction(const KeyMapAction& action) override;
    std::optional<uint8_t> EncodeChar(char16_t character) const override;
    // Nothing is sent before the session has its transport.
    void Send(std::string_view bytes) override;
    int CursorColumn() const override;
    int RightMargin() const override;

private:
    CSession& session_;
};
