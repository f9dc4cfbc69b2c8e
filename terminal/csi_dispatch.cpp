// Control sequences: CSI, parameters and intermediates 0x20-0x3F, a final
// byte 0x40-0x7E. One handler per sequence; the table names them by final
// and intermediate condition, in the order in which they are tried.
#include <algorithm>
#include <climits>

#include "terminal/dispatch_rules.h"
#include "terminal/vt420_terminal.h"

struct CsiTable {
    using T = CVT420Terminal;
    using R = DispatchRule<void (CVT420Terminal::*)()>;
    static constexpr std::array kRules = {
        R{'@', When::Always, 0, &T::CSI_ICH},
        R{'A', When::Always, 0, &T::CSI_CUU},
        R{'B', When::Always, 0, &T::CSI_CUD},
        R{'C', When::Always, 0, &T::CSI_CUF},
        R{'D', When::Always, 0, &T::CSI_CUB},
        R{'H', When::Always, 0, &T::CSI_CUP},
        R{'J', When::Has, '$', &T::CSI_DECSED},
        R{'J', When::Always, 0, &T::CSI_ED},
        R{'K', When::Has, '$', &T::CSI_DECSEL},
        R{'K', When::Always, 0, &T::CSI_EL},
        R{'L', When::Always, 0, &T::CSI_IL},
        R{'M', When::Always, 0, &T::CSI_DL},
        R{'P', When::Has, ' ', &T::CSI_PPA},
        R{'P', When::Always, 0, &T::CSI_DCH},
        R{'Q', When::Has, ' ', &T::CSI_PPR},
        R{'R', When::Has, ' ', &T::CSI_PPB},
        R{'U', When::Always, 0, &T::CSI_NP},
        R{'V', When::Always, 0, &T::CSI_PP},
        R{'X', When::Always, 0, &T::CSI_ECH},
        R{'c', When::Has, '>', &T::CSI_DA2},
        R{'c', When::Has, '=', &T::CSI_DA3},
        R{'c', When::Always, 0, &T::CSI_DA1},
        R{'f', When::Always, 0, &T::CSI_CUP},  // HVP
        R{'g', When::Always, 0, &T::CSI_TBC},
        R{'h', When::Always, 0, &T::CSI_SM},
        R{'i', When::Always, 0, &T::CSI_MC},
        R{'l', When::Always, 0, &T::CSI_RM},
        R{'m', When::Always, 0, &T::CSI_SGR},
        R{'p', When::Has, '"', &T::Ignore},  // DECSCL
        R{'p', When::Has, '$', &T::Ignore},  // DECRQM: no reply
        R{'p', When::Has, '!', &T::CSI_DECSTR},
        R{'q', When::Has, '"', &T::CSI_DECSCA},
        R{'q', When::Has, '+', &T::Ignore},
        R{'q', When::Has, '*', &T::CSI_DECSTR},  // DECSR performs the soft reset
        R{'r', When::Has, '$', &T::CSI_DECCARA},
        R{'r', When::None, 0, &T::CSI_DECSTBM},
        R{'s', When::Always, 0, &T::CSI_DECSLRM},
        R{'t', When::Has, '$', &T::CSI_DECRARA},
        R{'t', When::None, 0, &T::CSI_DECSLPP},
        R{'v', When::Has, '$', &T::CSI_DECCRA},
        R{'x', When::Has, '$', &T::CSI_DECFRA},
        R{'x', When::Has, '*', &T::CSI_DECSACE},
        R{'z', When::Has, '$', &T::CSI_DECERA},
        R{'{', When::Has, '$', &T::CSI_DECSERA},
        R{'|', When::Has, '$', &T::CSI_DECSCPP},
        R{'}', When::Has, '=', &T::Ignore},
        R{'}', When::Has, '$', &T::Ignore},
        R{'}', When::Has, '\'', &T::CSI_DECIC},
        R{'~', When::Has, '\'', &T::CSI_DECDC},
    };
    static_assert(RulesGroupedByFinal(kRules));
    static constexpr auto kIndex = IndexRules(kRules);
};

void CVT420Terminal::DispatchControlSequence(uint8_t final) {
    if (auto handler = FindRule(CsiTable::kRules, CsiTable::kIndex, final, params_)) {
        (this->*handler)();
    }
}

// ICH - insert characters.
void CVT420Terminal::CSI_ICH() {
    InsertCharacters(params_.Param(0, 1));
}
// CUU - cursor up.
void CVT420Terminal::CSI_CUU() {
    CursorUp(params_.Param(0, 1), false);
}
// CUD - cursor down.
void CVT420Terminal::CSI_CUD() {
    CursorDown(params_.Param(0, 1), false, false);
}
// CUF - cursor forward.
void CVT420Terminal::CSI_CUF() {
    CursorRight(params_.Param(0, 1));
}
// CUB - cursor backward.
void CVT420Terminal::CSI_CUB() {
    CursorLeft(params_.Param(0, 1));
}
// CUP, HVP - cursor position.
void CVT420Terminal::CSI_CUP() {
    CursorTo(params_.Param(0, 1), params_.Param(1, 1));
}
// ED - erase in display.
void CVT420Terminal::CSI_ED() {
    EraseInDisplay(params_.Param(0, 0), false);
}
// DECSED - selective erase in display.
void CVT420Terminal::CSI_DECSED() {
    EraseInDisplay(params_.Param(0, 0), true);
}
// EL - erase in line.
void CVT420Terminal::CSI_EL() {
    EraseInLine(params_.Param(0, 0), false);
}
// DECSEL - selective erase in line.
void CVT420Terminal::CSI_DECSEL() {
    EraseInLine(params_.Param(0, 0), true);
}
// IL - insert lines.
void CVT420Terminal::CSI_IL() {
    InsertLines(params_.Param(0, 1));
}
// DL - delete lines.
void CVT420Terminal::CSI_DL() {
    DeleteLines(params_.Param(0, 1));
}
// DCH - delete characters.
void CVT420Terminal::CSI_DCH() {
    DeleteCharacters(params_.Param(0, 1));
}
// ECH - erase characters.
void CVT420Terminal::CSI_ECH() {
    EraseCharacters(params_.Param(0, 1));
}

// PPA - page position absolute; an omitted page does nothing.
void CVT420Terminal::CSI_PPA() {
    const int page = params_.Param(0, -1);
    if (page != -1) {
        GoToPage(page);
    }
}

// PPR - page position relative (forward).
void CVT420Terminal::CSI_PPR() {
    GoToPage(int64_t{screen_.CurrentPage()} + 1 + params_.Param(0, 1));
}
// PPB - page position backward.
void CVT420Terminal::CSI_PPB() {
    GoToPage(int64_t{screen_.CurrentPage()} + 1 - params_.Param(0, 1));
}

// NP - next page; the cursor goes home even when the page did not change.
void CVT420Terminal::CSI_NP() {
    CSI_PPR();
    cursor_.row = 0;
    cursor_.column = 0;
    cursor_.pendingWrap = false;
}

// PP - preceding page; the cursor goes home even when the page did not change.
void CVT420Terminal::CSI_PP() {
    CSI_PPB();
    cursor_.row = 0;
    cursor_.column = 0;
    cursor_.pendingWrap = false;
}

// DA1 - primary device attributes. A sequence with '?' or several parameters
// is a reply (our own, echoed back by local echo) and is not answered.
void CVT420Terminal::CSI_DA1() {
    if (!params_.HasIntermediate('?') && params_.ParamCount() <= 1) {
        ReplyPrimaryAttributes();
    }
}

// DA2 - secondary device attributes; a reply carries several parameters.
void CVT420Terminal::CSI_DA2() {
    if (params_.ParamCount() <= 1) {
        ReplySecondaryAttributes();
    }
}

// DA3 - tertiary device attributes (unit identification).
void CVT420Terminal::CSI_DA3() {
    ReplyTertiaryAttributes();
}

// TBC - tab clear: 0 at the cursor column, 3 all.
void CVT420Terminal::CSI_TBC() {
    const int mode = params_.Param(0, 0);
    if (mode == 0) {
        settings_.SetTabStop(cursor_.column, false);
    } else if (mode == 3) {
        settings_.ClearTabStops();
    }
}

// A mode number as SM, RM and MC see it: negative with the '?' marker.
static int ModeNumber(const CSequenceParams& params, int index) {
    const int value = params.Param(index, 0);
    return params.HasIntermediate('?') ? -value : value;
}

// SM, DECSET - set modes.
void CVT420Terminal::CSI_SM() {
    for (int i = 0; i < params_.ParamCount(); ++i) {
        SetMode(ModeNumber(params_, i), true);
    }
}

// RM, DECRST - reset modes.
void CVT420Terminal::CSI_RM() {
    for (int i = 0; i < params_.ParamCount(); ++i) {
        SetMode(ModeNumber(params_, i), false);
    }
}

// MC - media copy.
void CVT420Terminal::CSI_MC() {
    MediaCopy(ModeNumber(params_, 0));
}

// SGR - select graphic rendition; no parameter at all means 0.
void CVT420Terminal::CSI_SGR() {
    if (params_.ParamCount() == 0) {
        cursor_.attribute = ApplyRendition(cursor_.attribute, 0);
        return;
    }
    for (int i = 0; i < params_.ParamCount(); ++i) {
        cursor_.attribute = ApplyRendition(cursor_.attribute, params_.Param(i, 0));
    }
}

// DECSTR - soft terminal reset (also DECSR).
void CVT420Terminal::CSI_DECSTR() {
    SoftReset();
}

// DECSCA - select character protection attribute.
void CVT420Terminal::CSI_DECSCA() {
    if (params_.Param(0, 0) == 1) {
        cursor_.attribute |= ATTR_PROTECTED;
    } else {
        cursor_.attribute &= static_cast<uint16_t>(~ATTR_PROTECTED);
    }
}

// DECSTBM - set top and bottom margins; the left and right margins become the whole line.
void CVT420Terminal::CSI_DECSTBM() {
    SetMargins(params_.Param(0, 1) - 1, params_.Param(1, lines_) - 1, 0, columns_ - 1);
}

// DECSLRM - set left and right margins (0 keeps the left margin).
void CVT420Terminal::CSI_DECSLRM() {
    SetMargins(-1, -1, params_.Param(0, 0) - 1, params_.Param(1, columns_) - 1);
}

// DECSLPP - set lines per page; omitted keeps the current lines.
void CVT420Terminal::CSI_DECSLPP() {
    SetPageFormat(params_.Param(0, -1), -1);
}

// DECSCPP - set columns per page.
void CVT420Terminal::CSI_DECSCPP() {
    SetPageFormat(-1, params_.Param(0, -1));
}

// DECSACE - select attribute change extent: 2 rectangle, otherwise stream.
void CVT420Terminal::CSI_DECSACE() {
    cursor_.rectangleExtent = params_.Param(0, 0) == 2;
}

// DECIC - insert columns.
void CVT420Terminal::CSI_DECIC() {
    InsertColumns(params_.Param(0, 1));
}
// DECDC - delete columns.
void CVT420Terminal::CSI_DECDC() {
    DeleteColumns(params_.Param(0, 1));
}
