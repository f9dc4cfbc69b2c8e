// A miniature of the engine's byte loop for character-set tests: every byte is
// translated (so single shifts are consumed as in the engine), escape
// sequences are collected from raw bytes and dispatched to the designation and
// shift entry points, and the Ground-state results are recorded.
#pragma once

#include <string>
#include <string_view>

#include "terminal/charsets.h"

struct CMiniTerminal {
    CCharsetPrefs prefs;
    CCharsetState state{prefs};

    explicit CMiniTerminal(const CCharsetPrefs& p = {}) : prefs(p), state(p) {}

    // Feeds `bytes` and returns what Ground received: displayed characters and
    // controls other than SO, SI, SS2, SS3 and ESC, in order.
    std::u16string Feed(std::string_view bytes) {
        std::u16string out;
        for (char ch : bytes) {
            FeedByte(static_cast<uint8_t>(ch), out);
        }
        return out;
    }

private:
    void FeedByte(uint8_t b, std::u16string& out) {
        const char16_t c = state.TranslateByte(b, prefs);
        if (inEscape_) {
            EscapeByte(b);
            return;
        }
        if (c == 0x1B) {
            inEscape_ = true;
            intermediates_.clear();
            return;
        }
        if (IsControlChar(c) && c <= 0xFF && state.ShiftFromControl(static_cast<uint8_t>(c))) {
            return;
        }
        out.push_back(c);
    }

    void EscapeByte(uint8_t b) {
        if (b >= 0x20 && b <= 0x2F) {
            intermediates_.push_back(static_cast<char>(b));
            return;
        }
        inEscape_ = false;
        if (!state.DesignateFromEscape(intermediates_, b, prefs) && intermediates_.empty()) {
            state.ShiftFromEscape(b);
        }
    }

    bool inEscape_ = false;
    std::string intermediates_;
};
