// Feeds arbitrary host bytes through the character-set state the way the
// engine does (translate every byte, collect escape sequences, dispatch
// designations and shifts) with settings taken from the first bytes, and
// checks the invariants the engine relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terminal/charsets.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Settings from the first four bytes, deliberately including invalid values.
CCharsetPrefs PrefsFrom(const uint8_t* data, size_t size) {
    CCharsetPrefs prefs;
    if (size >= 4) {
        prefs.primarySet = static_cast<int8_t>(data[0]) % 20;
        prefs.secondarySet = static_cast<int8_t>(data[1]) % 20;
        prefs.upss = static_cast<int8_t>(data[2]) % 20;
        prefs.nrc = static_cast<int8_t>(data[3]) % 16;
    }
    return prefs;
}

class CFeeder {
public:
    explicit CFeeder(const CCharsetPrefs& prefs) : prefs_(prefs), state_(prefs) {}

    void Byte(uint8_t b) {
        const char16_t c = state_.TranslateByte(b, prefs_);
        if (b < 0x20) {
            Check(c == b);  // C0 controls always stay controls
        }
        if (escape_) {
            EscapeByte(b);
            return;
        }
        if (c == 0x1B) {
            escape_ = true;
            intermediates_.clear();
        } else if (c <= 0xFF && state_.ShiftFromControl(static_cast<uint8_t>(c))) {
            Check(IsControlChar(c));
        } else if (!IsControlChar(c)) {
            CheckTyping(c);
        }
    }

private:
    void EscapeByte(uint8_t b) {
        if (b >= 0x20 && b <= 0x2F) {
            if (intermediates_.size() < 4) {
                intermediates_.push_back(static_cast<char>(b));
            }
            return;
        }
        escape_ = false;
        if (!state_.DesignateFromEscape(intermediates_, b, prefs_) && intermediates_.empty()) {
            state_.ShiftFromEscape(b);
        }
        Check(state_.GL() >= 0 && state_.GL() < 4 && state_.GR() >= 0 && state_.GR() < 4);
    }

    // Typing back a displayed character never sends a C0 byte for it.
    void CheckTyping(char16_t c) {
        const auto sent = state_.EncodeChar(c, prefs_);
        Check(!sent || *sent >= 0x20);
    }

    CCharsetPrefs prefs_;
    CCharsetState state_;
    bool escape_ = false;
    std::string intermediates_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFeeder feeder(PrefsFrom(data, size));
    for (size_t i = size >= 4 ? 4 : 0; i < size; ++i) {
        feeder.Byte(data[i]);
    }
    return 0;
}
