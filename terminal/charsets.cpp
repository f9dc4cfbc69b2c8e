// Character-set state: designation, invocation, single shifts and the two
// translations (received byte -> character, typed character -> byte).
#include "terminal/charsets.h"

#include <algorithm>
#include <span>
#include <string>

#include "terminal/charsets_tables.h"

namespace {

// Four G sets, G0 to G3; IsGIndex guards every index into g_, and the Designate, Invoke and
// SingleShift calls quietly ignore an out-of-range index.
constexpr int kGCount = 4;
// GIndexFromIntermediates tries these characters in this order and takes the first one found
// anywhere in the intermediates, so ")(" selects G0 because '(' is tried first.
constexpr std::string_view kGDesignators = "()*+-./";  // the order in which G is chosen
// Parallel to kGDesignators, position for position: '(' gives G0, ')' and '-' give G1, '*' and '.'
// give G2, '+' and '/' give G3. Both must keep the same length.
constexpr std::array<int, 7> kGIndexOf = {0, 1, 2, 3, 1, 2, 3};

bool IsGIndex(int g) {
    return g >= 0 && g < kGCount;
}

// A set identifier as held in a G set -> the set that is really used: 1 stands
// for the PrimarySet setting and 4 for the SecondarySet setting (one step only,
// so PrimarySet = 4 means ISO Latin-1 itself).
int ResolveId(int id, const CCharsetPrefs& prefs) {
    if (id == CS_DEC_SUPPLEMENTAL) {
        // An invalid preference keeps the set's own identifier, so CharsetTable is not handed the
        // bad setting.
        return IsValidCharsetId(prefs.primarySet) ? prefs.primarySet : CS_DEC_SUPPLEMENTAL;
    }
    if (id == CS_ISO_LATIN1) {
        return IsValidCharsetId(prefs.secondarySet) ? prefs.secondarySet : CS_ISO_LATIN1;
    }
    return id;
}

// One-byte designation finals (after a G designator and nothing else).
struct CDesignation {
    // Matched against the final byte of the escape sequence.
    uint8_t final;
    int charset;  // set identifier, or -1 for a national set
    NationalSet national;
};

// Searched linearly and the first match wins, so a duplicate final would hide any later row. Two
// finals select the Norwegian/Danish set. 'A' reaches this table only through a 94-character
// designator, because DesignateFromEscape handles the 96-character case first.
constexpr std::array<CDesignation, 15> kDesignations = {{
    {'B', CS_ASCII, NationalSet::None},
    {'0', CS_DEC_GRAPHICS, NationalSet::None},
    {'>', CS_DEC_TECHNICAL, NationalSet::None},
    {'A', -1, NationalSet::UnitedKingdom},
    {'4', -1, NationalSet::Dutch},
    {'5', -1, NationalSet::Finnish},
    {'R', -1, NationalSet::French},
    {'9', -1, NationalSet::FrenchCanadian},
    {'K', -1, NationalSet::German},
    {'Y', -1, NationalSet::Italian},
    {'6', -1, NationalSet::NorwegianDanish},
    {'`', -1, NationalSet::NorwegianDanish},
    {'Z', -1, NationalSet::Spanish},
    {'7', -1, NationalSet::Swedish},
    {'=', -1, NationalSet::Swiss},
}};

// Two-byte designations "%5" and "%6".
constexpr std::array<CDesignation, 2> kPercentDesignations = {{
    {'5', CS_DEC_SUPPLEMENTAL, NationalSet::None},
    {'6', -1, NationalSet::Portuguese},
}};

// A locking shift changes gl_ or gr_ until the next shift. A single shift applies only to the next
// byte below 0x80 (see TranslateByte).
enum class ShiftKind : uint8_t { LockGL, LockGR, Single };

struct CShift {
    uint8_t code;
    ShiftKind kind;
    int g;
};

// Looked up by ShiftFromEscape using the escape's final byte.
constexpr std::array<CShift, 7> kEscapeShifts = {{
    {'n', ShiftKind::LockGL, 2},  // LS2
    {'o', ShiftKind::LockGL, 3},  // LS3
    {'~', ShiftKind::LockGR, 1},  // LS1R
    {'}', ShiftKind::LockGR, 2},  // LS2R
    {'|', ShiftKind::LockGR, 3},  // LS3R
    {'N', ShiftKind::Single, 2},  // SS2
    {'O', ShiftKind::Single, 3},  // SS3
}};

// 0x8E and 0x8F are the one-byte C1 forms of the SS2 and SS3 escapes above.
constexpr std::array<CShift, 4> kControlShifts = {{
    {0x0E, ShiftKind::LockGL, 1},  // SO (LS1)
    {0x0F, ShiftKind::LockGL, 0},  // SI (LS0)
    {0x8E, ShiftKind::Single, 2},  // SS2
    {0x8F, ShiftKind::Single, 3},  // SS3
}};

const CDesignation* FindDesignation(std::span<const CDesignation> rows, uint8_t final) {
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [final](const CDesignation& row) { return row.final == final; });
    return it == rows.end() ? nullptr : &*it;
}

const CShift* FindShift(std::span<const CShift> rows, uint8_t code) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [code](const CShift& row) { return row.code == code; });
    return it == rows.end() ? nullptr : &*it;
}

// A null row means the code is not a shift. The function then returns false and changes nothing,
// so the caller can handle the byte some other way.
bool ApplyShift(CCharsetState& state, const CShift* shift) {
    if (shift == nullptr) {
        return false;
    }
    switch (shift->kind) {
        case ShiftKind::LockGL:
            state.InvokeGL(shift->g);
            break;
        case ShiftKind::LockGR:
            state.InvokeGR(shift->g);
            break;
        case ShiftKind::Single:
            state.SingleShift(shift->g);
            break;
    }
    return true;
}

// Intermediates that are not G designators.
std::string ExtraIntermediates(std::string_view intermediates) {
    // For example, "(%" yields "%". An empty result marks a plain designation, and "%" marks a
    // two-byte one.
    std::string extra;
    for (char ch : intermediates) {
        if (kGDesignators.find(ch) == std::string_view::npos) {
            extra.push_back(ch);
        }
    }
    return extra;
}

bool IsC1Code(char16_t c) {
    return c >= 0x80 && c <= 0x9F;
}

// Searches positions from..0x7F of a table set for `c`.
std::optional<uint8_t> FindInTable(const CCharsetTable& set, uint8_t from, char16_t c) {
    // Starting at the larger of `from` and set.first skips positions the set does not define. The
    // lowest matching position is returned when a character appears twice.
    for (unsigned p = std::max<unsigned>(from, set.first); p <= 0x7F; ++p) {
        if (set.Entry(static_cast<uint8_t>(p)) == c) {
            return static_cast<uint8_t>(p);
        }
    }
    return std::nullopt;
}

}  // namespace

NationalSet NationalFromSetting(int nrc) {
    // Any out-of-range setting, including a negative one, means no national set rather than an
    // invalid enum value.
    const bool valid = nrc >= 0 && nrc <= static_cast<int>(NationalSet::Swiss);
    return valid ? static_cast<NationalSet>(nrc) : NationalSet::None;
}

std::string_view CharsetName(int id) {
    // An invalid identifier yields an empty name.
    return IsValidCharsetId(id) ? CharsetTable(id).name : std::string_view();
}

int CCharsetState::GIndexFromIntermediates(std::string_view intermediates) {
    for (size_t i = 0; i < kGDesignators.size(); ++i) {
        if (intermediates.find(kGDesignators[i]) != std::string_view::npos) {
            return kGIndexOf[i];
        }
    }
    return -1;
}

void CCharsetState::InitCharsets(const CCharsetPrefs& prefs) {
    // This is the reset state. G0 and G1 hold ASCII, G2 and G3 hold the supplemental set, GL
    // invokes G0 and GR invokes G2, and any pending single shift is dropped.
    g_ = {CS_ASCII, CS_ASCII, CS_DEC_SUPPLEMENTAL, CS_DEC_SUPPLEMENTAL};
    gl_ = 0;
    gr_ = 2;
    singleShift_ = false;
    singleShiftSet_ = 0;
    national_ = NationalFromSetting(prefs.nrc);
}

bool CCharsetState::Designate(int g, int id) {
    if (!IsGIndex(g) || !IsValidCharsetId(id)) {
        return false;
    }
    g_[g] = static_cast<uint8_t>(id);
    // A national set is stored as ASCII in a G set plus the single national_ field, so designating
    // plain ASCII must clear national_. Because national_ is shared, it affects every G set that
    // holds ASCII.
    if (id == CS_ASCII) {
        national_ = NationalSet::None;
    }
    return true;
}

bool CCharsetState::DesignateNational(int g, NationalSet set) {
    if (!IsGIndex(g)) {
        return false;
    }
    // Stored as ASCII, TranslateFrom then applies NationalReplacement for this G set.
    g_[g] = CS_ASCII;
    national_ = set;
    return true;
}

bool CCharsetState::DesignateFromEscape(std::string_view intermediates, uint8_t final,
                                        const CCharsetPrefs& prefs) {
    const int g = GIndexFromIntermediates(intermediates);
    // Without a G designator among the intermediates, the sequence is not a designation.
    if (g < 0) {
        return false;
    }
    const std::string extra = ExtraIntermediates(intermediates);
    const CDesignation* row = nullptr;
    if (extra.empty()) {
        // '<' takes the user-preferred supplemental set from the preferences.
        if (final == '<') {  // user-preferred supplemental set
            Designate(g, prefs.upss);
            return true;
        }
        // 'A' through a 96-character designator is ISO Latin-1 (the SecondarySet).
        const bool is96 = intermediates.find_first_of("()*+") == std::string_view::npos;
        if (final == 'A' && is96) {
            return Designate(g, CS_ISO_LATIN1);
        }
        row = FindDesignation(kDesignations, final);
    } else if (extra == "%") {
        row = FindDesignation(kPercentDesignations, final);
    }
    if (row == nullptr) {
        return false;
    }
    // A charset value of -1 marks a national row.
    return row->charset >= 0 ? Designate(g, row->charset) : DesignateNational(g, row->national);
}

void CCharsetState::InvokeGL(int g) {
    if (IsGIndex(g)) {
        gl_ = static_cast<uint8_t>(g);
    }
}

void CCharsetState::InvokeGR(int g) {
    if (IsGIndex(g)) {
        gr_ = static_cast<uint8_t>(g);
    }
}

void CCharsetState::SingleShift(int g) {
    if (IsGIndex(g)) {
        singleShift_ = true;
        singleShiftSet_ = static_cast<uint8_t>(g);
    }
}

bool CCharsetState::ShiftFromEscape(uint8_t final) {
    return ApplyShift(*this, FindShift(kEscapeShifts, final));
}

bool CCharsetState::ShiftFromControl(uint8_t code) {
    return ApplyShift(*this, FindShift(kControlShifts, code));
}

void CCharsetState::SetNationalMode(bool on, const CCharsetPrefs& prefs) {
    national_ = on ? NationalFromSetting(prefs.nrc) : NationalSet::None;
}

bool CCharsetState::IsPlainAsciiGL() const {
    return !singleShift_ && g_[gl_] == CS_ASCII && national_ == NationalSet::None;
}

char16_t CCharsetState::TranslateByte(uint8_t b, const CCharsetPrefs& prefs) {
    // The single shift applies only to bytes below 0x80, including C0 controls. A GR byte leaves
    // it pending: after SS2, 0xE1 still goes through GR and the next 0x41 goes through G2.
    int g = b < 0x80 ? gl_ : gr_;
    if (b < 0x80 && singleShift_) {
        singleShift_ = false;
        g = singleShiftSet_;
    }
    return TranslateFrom(g, b, prefs);
}

char16_t CCharsetState::Lookup(uint8_t b, const CCharsetPrefs& prefs) const {
    // Unlike TranslateByte, this neither uses nor consumes a pending single shift.
    return TranslateFrom(b < 0x80 ? gl_ : gr_, b, prefs);
}

char16_t CCharsetState::TranslateFrom(int g, uint8_t b, const CCharsetPrefs& prefs) const {
    if (b < 0x20) {
        return b;  // C0 controls are never translated, whatever set GL holds
    }
    // Dropping the high bit lets one table serve both GL and GR: 0x41 and 0xC1 both read position
    // 0x41.
    const auto p = static_cast<uint8_t>(b & 0x7F);
    const CCharsetTable& set = CharsetTable(ResolveId(g_[g], prefs));
    switch (set.kind) {
        case CharsetKind::Ascii:
            return NationalReplacement(national_, p);
        case CharsetKind::Latin1:
            // Position 0x69 becomes U+00E9 whether it arrives through GL as 0x69 or through GR as
            // 0xE9.
            return static_cast<char16_t>(p + 0x80);
        case CharsetKind::Table:
            break;
    }
    if (p < set.first) {
        return b;  // 0x80-0x9F through a 94- or 96-position set: C1 controls
    }
    if (set.is94 && (p == 0x20 || p == 0x7F)) {
        return p;  // SPACE and DEL are not part of a 94-character set
    }
    return set.Entry(p);
}

std::optional<uint8_t> CCharsetState::EncodeChar(char16_t c, const CCharsetPrefs& prefs) const {
    // GL is tried first, then GR; C0 and C1 codes pass through as their own byte; anything else
    // cannot be typed. U+00E9 with ASCII in GL and Latin-1 in GR fails through GL and yields 0xE9
    // through GR.
    if (auto byte = EncodeThroughGL(c, prefs)) {
        return byte;
    }
    if (auto byte = EncodeThroughGR(c, prefs)) {
        return byte;
    }
    if (c < 0x20 || IsC1Code(c)) {
        return static_cast<uint8_t>(c);
    }
    return std::nullopt;
}

std::optional<uint8_t> CCharsetState::EncodeThroughGL(char16_t c, const CCharsetPrefs& prefs) const {
    const CCharsetTable* set = &CharsetTable(ResolveId(g_[gl_], prefs));
    if (!set->reversible) {
        set = &CharsetTable(CS_ASCII);  // line drawing and technical symbols are typed as ASCII
    }
    switch (set->kind) {
        case CharsetKind::Ascii:
            if (national_ != NationalSet::None) {
                if (c > 0xFF) {
                    return std::nullopt;
                }
                // A character that the national set places at some position yields that position.
                // Otherwise the character's own value is used.
                return NationalPositionOf(national_, c).value_or(static_cast<uint8_t>(c));
            }
            // DEL (0x7F) is accepted here, while C0 codes are left to EncodeChar's final step.
            return (c >= 0x20 && c <= 0x7F) ? std::optional<uint8_t>(static_cast<uint8_t>(c)) : std::nullopt;
        case CharsetKind::Latin1:
            // Through GL, Latin-1 loses its high bit: U+00E9 gives 0x69.
            return (c >= 0xA0 && c <= 0xFF) ? std::optional<uint8_t>(static_cast<uint8_t>(c - 0x80))
                                            : std::nullopt;
        case CharsetKind::Table:
            // Positions below 0x20 of a 128-position set cannot be reached through GL
            // (those bytes are C0 controls), so they are not searched.
            return FindInTable(*set, 0x20, c);
    }
    return std::nullopt;
}

std::optional<uint8_t> CCharsetState::EncodeThroughGR(char16_t c, const CCharsetPrefs& prefs) const {
    int id = ResolveId(g_[gr_], prefs);
    // A GR set that cannot be typed in is replaced by the user-preferred supplemental set,
    // resolved the same way. If that set is invalid or also not reversible, nothing is returned.
    if (!CharsetTable(id).reversible) {
        if (!IsValidCharsetId(prefs.upss)) {
            return std::nullopt;
        }
        id = ResolveId(prefs.upss, prefs);
    }
    const CCharsetTable& set = CharsetTable(id);
    if (!set.reversible) {
        return std::nullopt;
    }
    switch (set.kind) {
        case CharsetKind::Ascii:
            if (national_ != NationalSet::None) {
                if (c > 0xFF) {
                    return std::nullopt;
                }
                const uint8_t position = NationalPositionOf(national_, c).value_or(static_cast<uint8_t>(c));
                // XOR with 0x80 sets the high bit of a position below 0x80, so the byte arrives
                // through GR.
                return static_cast<uint8_t>(position ^ 0x80);
            }
            if (c < 0x20) {
                return static_cast<uint8_t>(c);
            }
            // 'A' (0x41) gives 0xC1, and DEL gives 0xFF.
            return c <= 0x7F ? std::optional<uint8_t>(static_cast<uint8_t>(c + 0x80)) : std::nullopt;
        case CharsetKind::Latin1:
            return (c >= 0xA0 && c <= 0xFF) ? std::optional<uint8_t>(static_cast<uint8_t>(c)) : std::nullopt;
        case CharsetKind::Table:
            // The found position gets 0x80 added to address it through GR: position 0x41 becomes
            // byte 0xC1.
            if (auto p = FindInTable(set, 0x00, c)) {
                return static_cast<uint8_t>(*p + 0x80);
            }
            return std::nullopt;
    }
    return std::nullopt;
}
