/*
 * Routes one key press through the session's key map. The virtual key becomes a PC key code, and
 * the Num Lock key may switch the keypad mode. A mapped key yields bytes or a non-byte action.
 * Bytes go out through SendTyped, which also drops the selection and may ring the margin bell.
 */
#include "keyboard/keyboard_translation.h"

#include "keyboard/key_tables.h"
#include "platform/platform.h"

namespace {

constexpr int kPcNumLock = 85;
constexpr int kMaxVirtualKey = 255;
// Actions at or below this value are passed to VtKeySequence; higher ones are either a sequence or
// an action carried out by the session.
constexpr int kLastVtKeyAction = 251;

}  // namespace

CKeyboardTranslation::CKeyboardTranslation(IKeyboardSession& session, IPlatform& platform,
                                           IKeyboardWindow* window)
    : session_(session), platform_(platform), window_(window) {}

// Unlike a key-down, this skips the Num Lock switch, so for Num Lock it still reports the key-map
// action.
KeyMapAction CKeyboardTranslation::PeekAction(int virtualKey, bool extended, int modifierBits) const {
    if (virtualKey < 0 || virtualKey > kMaxVirtualKey) {
        return {};
    }
    const int pcKey = PcKeyFromVirtualKey(virtualKey, extended);
    return pcKey == 0 ? KeyMapAction{} : session_.LookupKey(pcKey, modifierBits);
}

bool CKeyboardTranslation::TranslateKeyDown(int virtualKey, bool extended, int modifierBits) {
    if (virtualKey < 0 || virtualKey > kMaxVirtualKey) {
        // An out-of-range virtual key is swallowed: false means no character is typed for it.
        return false;
    }
    const int pcKey = PcKeyFromVirtualKey(virtualKey, extended);
    if (pcKey == 0) {
        // No PC key, so the character the key types goes through TranslateChar.
        return true;
    }
    if (SwitchKeypadByNumLock(pcKey, modifierBits)) {
        return false;
    }
    const KeyMapAction action = session_.LookupKey(pcKey, modifierBits);
    if (action.action == KeyMap::kNoMapping) {
        return true;
    }
    const KeyboardSettings settings = session_.ReadKeyboardSettings();
    const std::string output = OutputOf(action, modifierBits, settings.modes);
    if (!output.empty()) {
        SendTyped(ConvertControls(output, settings.eightBitControls), settings);
    }
    // A mapped key counts as dealt with even when OutputOf produced no bytes.
    return false;
}

void CKeyboardTranslation::TranslateChar(char16_t character) {
    const std::optional<uint8_t> byte = session_.EncodeChar(character);
    if (!byte) {
        return;
    }
    SendTyped(std::string(1, static_cast<char>(*byte)), session_.ReadKeyboardSettings());
}

// With the NumLock setting on, Num Lock without any modifier (Caps Lock
// included) switches the keypad mode to what the Num Lock light now shows.
bool CKeyboardTranslation::SwitchKeypadByNumLock(int pcKey, int modifierBits) {
    if (pcKey != kPcNumLock || modifierBits != 0 || !session_.ReadKeyboardSettings().numLockSwitchesKeypad) {
        return false;
    }
    session_.SetNumericKeypad(platform_.GetNumLock());
    return true;
}

std::string CKeyboardTranslation::OutputOf(const KeyMapAction& action, int modifierBits,
                                           const KeyboardModes& modes) {
    if (action.action <= kLastVtKeyAction) {
        return VtKeySequence(action.action, modifierBits, modes);
    }
    if (action.action == KeyMap::kSendSequence) {
        return action.value;
    }
    // The empty result makes TranslateKeyDown send nothing.
    session_.CarryOutKeyAction(action);
    return {};
}

void CKeyboardTranslation::SendTyped(const std::string& bytes, const KeyboardSettings& settings) {
    session_.Send(bytes);
    if (window_ != nullptr) {
        window_->DropSelection();
    }
    RingMarginBell(bytes, settings);
}

// One printable byte typed at the bell column rings the asterisk sound.
void CKeyboardTranslation::RingMarginBell(const std::string& bytes, const KeyboardSettings& settings) {
    if (!settings.marginBell || bytes.size() != 1) {
        return;
    }
    const auto byte = static_cast<uint8_t>(bytes[0]);
    if (byte < 0x20 || byte > 0x7E) {
        return;
    }
    // With the right margin at column 79, the bell rings when the cursor is at column 72. A mapped
    // key that sends one printable byte rings as well.
    if (session_.CursorColumn() == session_.RightMargin() - kMarginBellDistance) {
        platform_.MessageBeep(MB_ICONINFORMATION);
    }
}
