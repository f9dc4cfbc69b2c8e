// Escape sequences: ESC, intermediates 0x20-0x2F, a final byte 0x30-0x7E.
#include <string_view>

#include "terminal/dispatch_rules.h"
#include "terminal/vt420_terminal.h"

struct EscapeTable {
    using T = CVT420Terminal;
    using R = DispatchRule<void (CVT420Terminal::*)()>;
    // Character-set designations go to ESC_Designate, which ignores a final
    // without a G-set intermediate.
    static constexpr std::array kRules = {
        R{'0', When::Always, 0, &T::ESC_Designate},
        R{'3', When::Has, '#', &T::ESC_LineSize},  // DECDHL top half
        R{'4', When::Has, '#', &T::ESC_LineSize},  // DECDHL bottom half
        R{'4', When::Always, 0, &T::ESC_Designate},
        R{'5', When::Has, '#', &T::ESC_LineSize},  // DECSWL
        R{'5', When::Always, 0, &T::ESC_Designate},
        R{'6', When::Has, '#', &T::ESC_LineSize},  // DECDWL
        R{'6', When::Present, 0, &T::ESC_Designate},
        R{'6', When::None, 0, &T::ESC_DECBI},
        R{'7', When::Present, 0, &T::ESC_Designate},
        R{'7', When::None, 0, &T::ESC_DECSC},
        R{'8', When::Has, ' ', &T::Ignore},
        R{'8', When::Always, 0, &T::ESC_DECRC},
        R{'9', When::Present, 0, &T::ESC_Designate},
        R{'9', When::None, 0, &T::ESC_DECFI},
        R{'<', When::Present, 0, &T::ESC_Designate},
        R{'=', When::Present, 0, &T::ESC_Designate},
        R{'=', When::None, 0, &T::ESC_DECKPAM},
        R{'>', When::Present, 0, &T::ESC_Designate},
        R{'>', When::None, 0, &T::ESC_DECKPNM},
        R{'A', When::Always, 0, &T::ESC_Designate},
        R{'B', When::Always, 0, &T::ESC_Designate},
        R{'D', When::Always, 0, &T::ESC_IND},
        R{'E', When::Always, 0, &T::ESC_NEL},
        R{'H', When::Always, 0, &T::ESC_HTS},
        R{'K', When::Always, 0, &T::ESC_Designate},
        R{'M', When::Has, ' ', &T::Ignore},  // conformance level 2
        R{'M', When::Always, 0, &T::ESC_RI},
        R{'N', When::Has, ' ', &T::Ignore},  // conformance level 3
        R{'N', When::Always, 0, &T::ESC_SS2},
        R{'O', When::Always, 0, &T::ESC_SS3},
        R{'P', When::Always, 0, &T::ESC_DCS},
        R{'R', When::Always, 0, &T::ESC_Designate},
        R{'X', When::Always, 0, &T::ESC_SOS},
        R{'Y', When::Always, 0, &T::ESC_Designate},
        R{'Z', When::Present, 0, &T::ESC_Designate},
        R{'Z', When::None, 0, &T::ESC_DECID},
        R{'[', When::Always, 0, &T::ESC_CSI},
        R{'\\', When::Always, 0, &T::ESC_ST},
        R{']', When::Always, 0, &T::ESC_OSC},
        R{'^', When::Always, 0, &T::ESC_PM},
        R{'_', When::Always, 0, &T::ESC_APC},
        R{'`', When::Always, 0, &T::ESC_Designate},
        R{'n', When::Always, 0, &T::ESC_LockingShift},  // LS2
        R{'o', When::Always, 0, &T::ESC_LockingShift},  // LS3
        R{'|', When::Always, 0, &T::ESC_LockingShift},  // LS3R
        R{'}', When::Always, 0, &T::ESC_LockingShift},  // LS2R
        R{'~', When::Always, 0, &T::ESC_LockingShift},  // LS1R
    };
    static_assert(RulesGroupedByFinal(kRules));
    static constexpr auto kIndex = IndexRules(kRules);
};

void CVT420Terminal::DispatchEscape(uint8_t final) {
    if (auto handler = FindRule(EscapeTable::kRules, EscapeTable::kIndex, final, params_)) {
        (this->*handler)();
    }
}

// SCS - designate a character set into G0-G3.
void CVT420Terminal::ESC_Designate() {
    const std::string_view intermediates(reinterpret_cast<const char*>(params_.Intermediates()),
                                         params_.IntermediateCount());
    charsets_.DesignateFromEscape(intermediates, final_, CharsetPrefs());
}

// DECDHL, DECSWL, DECDWL - the line size is recorded only.
void CVT420Terminal::ESC_LineSize() {
    static constexpr uint16_t kCodes[] = {3, 5, 0, 1};  // finals '3' to '6'
    cursor_.lineSize = kCodes[final_ - '3'];
}

// DECBI - back index: left one column, stopping at the left margin.
void CVT420Terminal::ESC_DECBI() {
    CursorLeft(1);
}
// DECSC - save cursor.
void CVT420Terminal::ESC_DECSC() {
    SaveCursor();
}
// DECRC - restore cursor.
void CVT420Terminal::ESC_DECRC() {
    RestoreCursor();
}
// DECFI - forward index: right one column, stopping at the right margin.
void CVT420Terminal::ESC_DECFI() {
    CursorRight(1);
}
// DECKPAM - application keypad.
void CVT420Terminal::ESC_DECKPAM() {
    settings_.SetInt(setting::NumericKeypad, 0);
}
// DECKPNM - numeric keypad.
void CVT420Terminal::ESC_DECKPNM() {
    settings_.SetInt(setting::NumericKeypad, 1);
}
// IND - index.
void CVT420Terminal::ESC_IND() {
    Index();
}
// NEL - next line.
void CVT420Terminal::ESC_NEL() {
    NextLine();
}
// HTS - horizontal tab set.
void CVT420Terminal::ESC_HTS() {
    settings_.SetTabStop(cursor_.column, true);
}
// RI - reverse index.
void CVT420Terminal::ESC_RI() {
    ReverseIndex();
}
// SS2 - single shift G2.
void CVT420Terminal::ESC_SS2() {
    charsets_.SingleShift(2);
}
// SS3 - single shift G3.
void CVT420Terminal::ESC_SS3() {
    charsets_.SingleShift(3);
}
// DCS - device control string.
void CVT420Terminal::ESC_DCS() {
    StartControlString(StringKind::Device);
}
// OSC - operating system command (a window title, for instance): discarded.
void CVT420Terminal::ESC_OSC() {
    StartControlString(StringKind::OperatingSystemCommand);
}
// PM - privacy message: discarded.
void CVT420Terminal::ESC_PM() {
    StartControlString(StringKind::Discarded);
}
// APC - application program command: discarded.
void CVT420Terminal::ESC_APC() {
    StartControlString(StringKind::Discarded);
}
// SOS - start of string: discarded.
void CVT420Terminal::ESC_SOS() {
    StartControlString(StringKind::Discarded);
}
// DECID - identify terminal: the primary device attributes.
void CVT420Terminal::ESC_DECID() {
    ReplyPrimaryAttributes();
}
// CSI - control sequence introducer.
void CVT420Terminal::ESC_CSI() {
    SetState(ParserState::ControlSequence);
}
// ST - string terminator outside a string.
void CVT420Terminal::ESC_ST() {
    SetState(ParserState::Ground);
}
// LS2, LS3, LS1R, LS2R, LS3R - locking shifts.
void CVT420Terminal::ESC_LockingShift() {
    charsets_.ShiftFromEscape(final_);
}
