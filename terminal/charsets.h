// Character sets of the terminal engine, after the DEC VT420 / ISO 2022 model:
// four graphic sets G0-G3, locking shifts that invoke one of them into GL
// (bytes 0x00-0x7F) and one into GR (bytes 0x80-0xFF), single shifts SS2/SS3,
// and a national replacement set that rewrites twelve ASCII positions.
//
// CCharsetState is a small value type: DECSC saves a copy, DECRC assigns it
// back. The user's set choices (PrimarySet, SecondarySet, UPSS, NRC) are not
// part of it: they come in as CCharsetPrefs on every call that needs them, so
// a changed setting takes effect at once and restoring a saved state never
// brings back old settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Character set identifiers, the values held by the PrimarySet, SecondarySet
// and UPSS settings.
enum CharsetId : int {
    CS_ASCII = 0,
    CS_DEC_SUPPLEMENTAL = 1,  // in a G set: "the PrimarySet setting"
    CS_DEC_GRAPHICS = 2,
    CS_DEC_TECHNICAL = 3,
    CS_ISO_LATIN1 = 4,  // in a G set: "the SecondarySet setting"
    CS_ISO_LATIN2 = 5,
    CS_ISO_LATIN3 = 6,
    CS_ISO_LATIN4 = 7,
    CS_ISO_CYRILLIC = 8,
    CS_ISO_GREEK = 9,
    CS_CP437 = 10,
    CS_CP866 = 11,
    CS_KOI8R = 12,
    CS_ISO_HEBREW = 13,
    CS_ISO_LATIN5 = 14,
    CS_ISO_ARABIC = 15,
};
constexpr int kCharsetCount = 16;
constexpr bool IsValidCharsetId(int id) {
    return id >= 0 && id < kCharsetCount;
}

// National replacement sets. Values 1-11 are those of the NRC setting; Dutch
// can only be designated by the host.
enum class NationalSet : uint8_t {
    None = 0,
    UnitedKingdom = 1,
    Finnish = 2,
    French = 3,
    FrenchCanadian = 4,
    German = 5,
    Italian = 6,
    NorwegianDanish = 7,
    Portuguese = 8,
    Spanish = 9,
    Swedish = 10,
    Swiss = 11,
    Dutch = 12,
};

// The NRC setting value as a national set; anything outside 0-11 is None.
NationalSet NationalFromSetting(int nrc);

// The International settings the translation reads. Out-of-range values are
// tolerated: an invalid PrimarySet/SecondarySet acts as its default (DEC
// Supplemental / ISO Latin-1), an invalid UPSS designates nothing, an invalid
// NRC means no national set.
struct CCharsetPrefs {
    int primarySet = CS_DEC_SUPPLEMENTAL;  // PrimarySet setting
    int secondarySet = CS_ISO_LATIN1;      // SecondarySet setting
    int upss = CS_DEC_SUPPLEMENTAL;        // UPSS setting
    int nrc = 0;                           // NRC setting

    bool operator==(const CCharsetPrefs&) const = default;
};

// Display name of a set ("ASCII", "DEC Supplement Set", ...); empty for an
// invalid identifier.
std::string_view CharsetName(int id);

// The sets the International page lists, in its order.
constexpr std::array<int, 13> kIntlPageCharsets = {1, 4, 5, 6, 7, 8, 15, 9, 13, 14, 10, 11, 12};

// Whether the engine executes the translated character as a control rather
// than displaying it: C0 (below 0x20), DEL and C1 (0x7F-0x9F).
constexpr bool IsControlChar(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

class CCharsetState {
public:
    // Designators that address G0-G3 in an escape sequence: '(' ')' '*' '+'
    // (94-character sets) and '-' '.' '/' (96-character sets, G1-G3).
    // Returns the G index of the first found in that order, or -1.
    static int GIndexFromIntermediates(std::string_view intermediates);

    // The state after InitCharsets (also the soft-reset state): G0 = G1 =
    // ASCII, G2 = G3 = PrimarySet, GL = G0, GR = G2, no single shift, the
    // national set of the NRC setting.
    CCharsetState() = default;
    explicit CCharsetState(const CCharsetPrefs& prefs) { InitCharsets(prefs); }
    void InitCharsets(const CCharsetPrefs& prefs);

    // Puts set `id` into G[g]; designating ASCII cancels national replacement.
    // Ignored (false) unless 0 <= g <= 3 and `id` is a valid identifier.
    bool Designate(int g, int id);
    // Puts ASCII with national set `set` into G[g]; the national set then
    // applies to every G set that holds ASCII. Ignored (false) unless
    // 0 <= g <= 3.
    bool DesignateNational(int g, NationalSet set);

    // SCS designation from the Escape state: ESC, `intermediates`, `final`.
    // Returns true when the sequence is a character-set designation with a G
    // designator and was applied. Returns false, changing nothing, for
    // anything else, which the caller dispatches itself: no G designator
    // (ESC 7 is DECSC), ESC # 3/4/5/6 (line sizes), unknown finals, and
    // two-byte designators other than "%5" (DEC Supplemental) and "%6"
    // (Portuguese), for example the VT5xx sets "\"?" or "%0".
    bool DesignateFromEscape(std::string_view intermediates, uint8_t final, const CCharsetPrefs& prefs);

    // Locking shifts: SI = InvokeGL(0), SO = InvokeGL(1), LS2 (ESC n) =
    // InvokeGL(2), LS3 (ESC o) = InvokeGL(3); LS1R (ESC ~) = InvokeGR(1),
    // LS2R (ESC }) = InvokeGR(2), LS3R (ESC |) = InvokeGR(3). An index
    // outside 0-3 is ignored.
    void InvokeGL(int g);
    void InvokeGR(int g);
    // SS2 (0x8E, ESC N) = SingleShift(2), SS3 (0x8F, ESC O) = SingleShift(3).
    void SingleShift(int g);
    // Applies the shift named by the final byte of an escape sequence without
    // intermediates: 'n', 'o', '~', '}', '|', 'N', 'O'. False for any other.
    bool ShiftFromEscape(uint8_t final);
    // Applies SO, SI, SS2 or SS3 (0x0E, 0x0F, 0x8E, 0x8F). False for any other.
    bool ShiftFromControl(uint8_t code);

    // National replacement mode (DECNRCM): on selects the national set of the
    // NRC setting, off cancels national replacement.
    void SetNationalMode(bool on, const CCharsetPrefs& prefs);
    void SetNational(NationalSet set) { national_ = set; }

    // Received byte -> character. Call it for every received byte, in every
    // parser state: a pending single shift is consumed by the next byte below
    // 0x80 whatever it is, and bytes 0x80-0xFF leave it pending.
    //
    // The result is either a character to display or a control code
    // (IsControlChar) that the engine executes in the Ground state; nothing
    // else "displays nothing". Guarantees:
    // - a byte 0x00-0x1F always comes back unchanged: C0 controls stay
    //   controls whatever set GL or a single shift selects (no 96- or
    //   128-position set can turn ESC, CR, LF or CAN into a graphic or a C1
    //   control);
    // - 0x80-0x9F come back unchanged (C1 controls) while GR holds a 94- or
    //   96-position set or ISO Latin-1; through a 128-position set (CP437,
    //   CP866, KOI8-R) they are graphics; through ASCII they are the C0
    //   controls 0x00-0x1F;
    // - the 94-character sets (ASCII, DEC Special Graphics, DEC Technical)
    //   leave positions 0x20 (space) and 0x7F (DEL) alone.
    char16_t TranslateByte(uint8_t b, const CCharsetPrefs& prefs);
    // The same translation as if no single shift were pending, changing
    // nothing (for drawing text that is not part of the received stream).
    char16_t Lookup(uint8_t b, const CCharsetPrefs& prefs) const;

    // Typed character -> the byte that makes the host see it, trying GL, then
    // GR, then passing C0/C1 codes through; nullopt when it cannot be sent.
    // Never produces a C0 byte for a graphic character.
    std::optional<uint8_t> EncodeChar(char16_t c, const CCharsetPrefs& prefs) const;

    // True when GL plainly shows ASCII: no single shift pending, GL holds
    // ASCII and no national set is in force (the engine's fast path).
    bool IsPlainAsciiGL() const;

    // Read access, for tests, DECRQSS-like reports and the debugger.
    int G(int g) const { return (g >= 0 && g < 4) ? g_[g] : -1; }
    int GL() const { return gl_; }
    int GR() const { return gr_; }
    bool SingleShiftPending() const { return singleShift_; }
    int SingleShiftSet() const { return singleShiftSet_; }
    NationalSet National() const { return national_; }

    bool operator==(const CCharsetState&) const = default;

private:
    char16_t TranslateFrom(int g, uint8_t b, const CCharsetPrefs& prefs) const;
    std::optional<uint8_t> EncodeThroughGL(char16_t c, const CCharsetPrefs& prefs) const;
    std::optional<uint8_t> EncodeThroughGR(char16_t c, const CCharsetPrefs& prefs) const;

    std::array<uint8_t, 4> g_ = {CS_ASCII, CS_ASCII, CS_DEC_SUPPLEMENTAL, CS_DEC_SUPPLEMENTAL};
    uint8_t gl_ = 0;
    uint8_t gr_ = 2;
    bool singleShift_ = false;
    uint8_t singleShiftSet_ = 0;
    NationalSet national_ = NationalSet::None;
};
