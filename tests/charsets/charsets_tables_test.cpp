// The sixteen character sets: names, characteristic positions of every table,
// and properties that hold for whole tables (controls, 94-set positions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/charsets.h"

namespace {

// CharsetName indexes a fixed list by id. Ids outside 0..kCharsetCount-1, such as -1 and 16, give
// an empty string rather than an error.
TEST(CharsetsTables, DisplayNames) {
    const std::vector<std::string_view> names = {
        "ASCII",
        "DEC Supplement Set",
        "DEC Graphic Set",
        "DEC Technical Set",
        "ISO 8859-1; ISO Latin 1; CP819",
        "ISO 8859-2; ISO Latin 2",
        "ISO 8859-3; ISO Latin 3",
        "ISO 8859-4; ISO Latin 4",
        "ISO 8859-5; ISO Cyrillic",
        "ISO 8859-7; ISO Greek; ELOT_928",
        "IBM PC; DOS; CP437",
        "IBM866; CP866 (Cyrillic)",
        "KOI8-r (Russian); CP878",
        "ISO 8859-8; ISO Hebrew",
        "ISO 8859-9; ISO Latin 5",
        "ISO 8859-6; ISO Arabic",
    };
    // ASSERT stops the test before names is indexed out of range if kCharsetCount no longer
    // matches the list.
    ASSERT_EQ(names.size(), static_cast<size_t>(kCharsetCount));
    for (int id = 0; id < kCharsetCount; ++id) {
        EXPECT_EQ(CharsetName(id), names[id]) << id;
    }
    EXPECT_EQ(CharsetName(-1), "");
    EXPECT_EQ(CharsetName(16), "");
}

// A state whose GR shows set `id` (through G2 and the PrimarySet setting).
CCharsetPrefs PrimaryIs(int id) {
    CCharsetPrefs prefs;
    prefs.primarySet = id;
    return prefs;
}

char16_t InGR(int id, uint8_t byte) {
    // A fresh default state invokes G2 into GR, and Lookup resolves G2 through prefs.primarySet.
    // The byte is therefore read from set id, without any designation.
    const CCharsetPrefs prefs = PrimaryIs(id);
    return CCharsetState(prefs).Lookup(byte, prefs);
}

// A state whose GL shows set `id` (designated into G0 directly).
char16_t InGL(int id, uint8_t byte) {
    // G0 is invoked into GL by default, so designating into it exposes the set's GL half. Empty
    // prefs are enough because no national or primary setting is involved.
    CCharsetState state{CCharsetPrefs{}};
    state.Designate(0, id);
    return state.Lookup(byte, {});
}

// One expected table entry: a charset id, the byte looked up and the character it must display.
struct Spot {
    int id;
    uint8_t byte;
    char16_t shown;
};

// For 94-character sets the GR byte is read with bit 7 cleared, so ASCII 0xC1 shows 'A'. Positions
// listed as a space are unassigned and display blank. ISO Latin 3 differs: its unassigned
// positions fall back to Latin-1.
TEST(CharsetsTables, CharacteristicPositionsInGR) {
    const std::vector<Spot> spots = {
        {CS_ASCII, 0xC1, u'A'},
        {CS_ASCII, 0xFE, u'~'},
        {CS_DEC_SUPPLEMENTAL, 0xA8, u'\u00A4'},
        {CS_DEC_SUPPLEMENTAL, 0xD7, u'\u0152'},
        {CS_DEC_SUPPLEMENTAL, 0xDD, u'\u0178'},
        {CS_DEC_SUPPLEMENTAL, 0xF7, u'\u0153'},
        {CS_DEC_SUPPLEMENTAL, 0xFD, u'\u00FF'},
        {CS_DEC_SUPPLEMENTAL, 0xA4, u' '},
        {CS_DEC_SUPPLEMENTAL, 0xDE, u' '},
        {CS_DEC_SUPPLEMENTAL, 0xE9, u'\u00E9'},
        {CS_DEC_SUPPLEMENTAL, 0xA0, u'\u00A0'},
        {CS_ISO_LATIN1, 0xA0, u'\u00A0'},
        {CS_ISO_LATIN1, 0xD7, u'\u00D7'},
        {CS_ISO_LATIN1, 0xFF, u'\u00FF'},
        {CS_ISO_LATIN2, 0xA1, u'\u0104'},
        {CS_ISO_LATIN2, 0xB9, u'\u0161'},
        {CS_ISO_LATIN2, 0xE8, u'\u010D'},
        {CS_ISO_LATIN2, 0xFF, u'\u02D9'},
        {CS_ISO_LATIN3, 0xA1, u'\u0126'},
        {CS_ISO_LATIN3, 0xDD, u'\u016C'},
        {CS_ISO_LATIN3, 0xFE, u'\u015D'},
        {CS_ISO_LATIN3, 0xA5, u'\u00A5'},  // unassigned positions show Latin-1
        {CS_ISO_LATIN3, 0xAE, u'\u00AE'},
        {CS_ISO_LATIN3, 0xBE, u'\u00BE'},
        {CS_ISO_LATIN3, 0xC3, u'\u00C3'},
        {CS_ISO_LATIN3, 0xD0, u'\u00D0'},
        {CS_ISO_LATIN3, 0xE3, u'\u00E3'},
        {CS_ISO_LATIN3, 0xF0, u'\u00F0'},
        {CS_ISO_LATIN4, 0xA2, u'\u0138'},
        {CS_ISO_LATIN4, 0xBD, u'\u014A'},
        {CS_ISO_LATIN4, 0xF2, u'\u014D'},
        {CS_ISO_CYRILLIC, 0xA1, u'\u0401'},
        {CS_ISO_CYRILLIC, 0xB0, u'\u0410'},
        {CS_ISO_CYRILLIC, 0xD0, u'\u0430'},
        {CS_ISO_CYRILLIC, 0xF0, u'\u2116'},
        {CS_ISO_GREEK, 0xA1, u'\u02BD'},
        {CS_ISO_GREEK, 0xA2, u'\u02BC'},
        {CS_ISO_GREEK, 0xC1, u'\u0391'},
        {CS_ISO_GREEK, 0xD3, u'\u03A3'},
        {CS_ISO_GREEK, 0xE1, u'\u03B1'},
        {CS_ISO_GREEK, 0xA4, u' '},
        {CS_ISO_GREEK, 0xA5, u' '},
        {CS_ISO_GREEK, 0xAA, u' '},
        {CS_ISO_GREEK, 0xAE, u' '},
        {CS_ISO_GREEK, 0xD2, u' '},
        {CS_ISO_GREEK, 0xFF, u' '},
        {CS_CP437, 0x80, u'\u00C7'},
        {CS_CP437, 0x9B, u'\u00A2'},
        {CS_CP437, 0xB3, u'\u2502'},
        {CS_CP437, 0xC4, u'\u2500'},
        {CS_CP437, 0xDB, u'\u2588'},
        {CS_CP437, 0xE1, u'\u00DF'},
        {CS_CP437, 0xFF, u'\u00A0'},
        {CS_CP866, 0x80, u'\u0410'},
        {CS_CP866, 0x9F, u'\u042F'},
        {CS_CP866, 0xA0, u'\u0430'},
        {CS_CP866, 0xE0, u'\u0440'},
        {CS_CP866, 0xF0, u'\u0401'},
        {CS_CP866, 0xFC, u'\u2116'},
        {CS_KOI8R, 0x80, u'\u2500'},
        {CS_KOI8R, 0xA3, u'\u0451'},
        {CS_KOI8R, 0xB3, u'\u0401'},
        {CS_KOI8R, 0xC1, u'\u0430'},
        {CS_KOI8R, 0xE1, u'\u0410'},
        {CS_KOI8R, 0xFF, u'\u042A'},
        {CS_ISO_HEBREW, 0xAA, u'\u00D7'},
        {CS_ISO_HEBREW, 0xAF, u'\u203E'},
        {CS_ISO_HEBREW, 0xDF, u'\u2017'},
        {CS_ISO_HEBREW, 0xE0, u'\u05D0'},
        {CS_ISO_HEBREW, 0xFA, u'\u05EA'},
        {CS_ISO_HEBREW, 0xA1, u' '},
        {CS_ISO_HEBREW, 0xBF, u' '},
        {CS_ISO_HEBREW, 0xDE, u' '},
        {CS_ISO_HEBREW, 0xFB, u' '},
        {CS_ISO_HEBREW, 0xFD, u' '},
        {CS_ISO_HEBREW, 0xFF, u' '},
        {CS_ISO_LATIN5, 0xD0, u'\u011E'},
        {CS_ISO_LATIN5, 0xDD, u'\u0130'},
        {CS_ISO_LATIN5, 0xFD, u'\u0131'},
        {CS_ISO_LATIN5, 0xFE, u'\u015F'},
        {CS_ISO_ARABIC, 0xAC, u'\u060C'},
        {CS_ISO_ARABIC, 0xC7, u'\u0627'},
        {CS_ISO_ARABIC, 0xE0, u'\u0640'},
        {CS_ISO_ARABIC, 0xA1, u' '},
        {CS_ISO_ARABIC, 0xFF, u' '},
        {CS_DEC_GRAPHICS, 0xEC, u'\u250C'},
        {CS_DEC_TECHNICAL, 0xC4, u'\u0394'},
    };
    for (const auto& s : spots) {
        // Bytes are printed in hex on failure so they match the table notation.
        EXPECT_EQ(InGR(s.id, s.byte), s.shown) << CharsetName(s.id) << " byte " << std::hex << int(s.byte);
    }
}

TEST(CharsetsTables, LineDrawingAndTechnicalPositionsInGL) {
    const std::vector<Spot> spots = {
        {CS_DEC_GRAPHICS, 0x41, u'A'},       {CS_DEC_GRAPHICS, 0x5E, u'^'},
        {CS_DEC_GRAPHICS, 0x5F, u' '},       {CS_DEC_GRAPHICS, 0x60, u'\u2666'},
        {CS_DEC_GRAPHICS, 0x61, u'\u2592'},  {CS_DEC_GRAPHICS, 0x62, u'\u2409'},
        {CS_DEC_GRAPHICS, 0x65, u'\u240A'},  {CS_DEC_GRAPHICS, 0x66, u'\u00B0'},
        {CS_DEC_GRAPHICS, 0x68, u'\u2424'},  {CS_DEC_GRAPHICS, 0x6A, u'\u2518'},
        {CS_DEC_GRAPHICS, 0x6B, u'\u2510'},  {CS_DEC_GRAPHICS, 0x6C, u'\u250C'},
        {CS_DEC_GRAPHICS, 0x6D, u'\u2514'},  {CS_DEC_GRAPHICS, 0x6E, u'\u253C'},
        {CS_DEC_GRAPHICS, 0x6F, u'\u2500'},  {CS_DEC_GRAPHICS, 0x73, u'\u2500'},
        {CS_DEC_GRAPHICS, 0x74, u'\u251C'},  {CS_DEC_GRAPHICS, 0x75, u'\u2524'},
        {CS_DEC_GRAPHICS, 0x76, u'\u2534'},  {CS_DEC_GRAPHICS, 0x77, u'\u252C'},
        {CS_DEC_GRAPHICS, 0x78, u'\u2502'},  {CS_DEC_GRAPHICS, 0x79, u'\u2264'},
        {CS_DEC_GRAPHICS, 0x7A, u'\u2265'},  {CS_DEC_GRAPHICS, 0x7B, u'\u03C0'},
        {CS_DEC_GRAPHICS, 0x7C, u'\u2260'},  {CS_DEC_GRAPHICS, 0x7D, u' '},
        {CS_DEC_GRAPHICS, 0x7E, u' '},       {CS_DEC_TECHNICAL, 0x21, u'\u23B7'},
        {CS_DEC_TECHNICAL, 0x24, u'\u2320'}, {CS_DEC_TECHNICAL, 0x25, u'\u2321'},
        {CS_DEC_TECHNICAL, 0x31, u'\u23B2'}, {CS_DEC_TECHNICAL, 0x32, u'\u23B3'},
        {CS_DEC_TECHNICAL, 0x3F, u'\u222B'}, {CS_DEC_TECHNICAL, 0x42, u'\u221E'},
        {CS_DEC_TECHNICAL, 0x4F, u'\u2261'}, {CS_DEC_TECHNICAL, 0x56, u'\u221A'},
        {CS_DEC_TECHNICAL, 0x5C, u'\u2229'}, {CS_DEC_TECHNICAL, 0x60, u'\u00AC'},
        {CS_DEC_TECHNICAL, 0x6F, u'\u2202'}, {CS_DEC_TECHNICAL, 0x70, u'\u03C0'},
        {CS_DEC_TECHNICAL, 0x76, u'\u0192'}, {CS_DEC_TECHNICAL, 0x7E, u'\u2193'},
        {CS_DEC_TECHNICAL, 0x52, u' '},      {CS_DEC_TECHNICAL, 0x38, u' '},
    };
    for (const auto& s : spots) {
        EXPECT_EQ(InGL(s.id, s.byte), s.shown) << CharsetName(s.id) << " byte " << std::hex << int(s.byte);
    }
}

// The 94-character sets, whose tables exclude space and DEL in both halves.
bool Is94(int id) {
    return id == CS_ASCII || id == CS_DEC_GRAPHICS || id == CS_DEC_TECHNICAL;
}
// The 128-position sets, whose GR half also covers 0x80..0x9F.
bool Is128(int id) {
    return id == CS_CP437 || id == CS_CP866 || id == CS_KOI8R;
}

// Every way a set can reach GL: designated into G0, via SO from G1 holding the
// SecondarySet, via LS2 from G2 holding the PrimarySet, and by a single shift.
std::vector<CCharsetState> GLPlacements(int id, CCharsetPrefs& prefs) {
    // prefs is an out parameter, so the caller looks up with the same primary and secondary sets
    // the four states were built with.
    prefs.primarySet = id;
    prefs.secondarySet = id;
    std::vector<CCharsetState> states(4, CCharsetState(prefs));
    states[0].Designate(0, id);
    // Latin-1 designated into G1 resolves through prefs.secondarySet, which is id here, so
    // invoking G1 into GL shows set id.
    states[1].Designate(1, CS_ISO_LATIN1);
    states[1].InvokeGL(1);
    // G2 resolves through primarySet, so locking it into GL (as LS2 does) shows id as well.
    states[2].InvokeGL(2);
    // A pending SS2 makes only the next GL byte read from G2, covering the single-shift path.
    states[3].SingleShift(2);
    return states;
}

TEST(CharsetsTables, C0BytesAreAlwaysControlsInGL) {
    for (int id = 0; id < kCharsetCount; ++id) {
        CCharsetPrefs prefs;
        for (CCharsetState& state : GLPlacements(id, prefs)) {
            for (int b = 0; b < 0x20; ++b) {
                // TranslateByte consumes the single shift, so each byte gets a fresh copy.
                // Otherwise only the first byte would meet the pending shift.
                CCharsetState copy = state;
                // Every C0 byte must come back unchanged as a control, in every placement, and
                // must still clear a pending shift.
                EXPECT_EQ(copy.TranslateByte(static_cast<uint8_t>(b), prefs), b)
                    << CharsetName(id) << " byte " << b;
                EXPECT_FALSE(copy.SingleShiftPending());
            }
        }
    }
}

TEST(CharsetsTables, GLGraphicPositionsNeverBecomeControls) {
    for (int id = 0; id < kCharsetCount; ++id) {
        CCharsetPrefs prefs;
        for (const CCharsetState& state : GLPlacements(id, prefs)) {
            for (int b = 0x20; b < 0x7F; ++b) {
                // Lookup does not consume the shift, so each state is reused across all bytes. No
                // set in any placement may yield a control for 0x20..0x7E, including the
                // 128-position sets.
                EXPECT_FALSE(IsControlChar(state.Lookup(static_cast<uint8_t>(b), prefs)))
                    << CharsetName(id) << " byte " << b;
            }
        }
    }
}

// Bytes 0x80..0x9F in GR behave three ways. 128-position sets show graphics. ASCII yields the C0
// control b - 0x80, for example 0x9B becomes ESC 0x1B. Every other set passes the byte through
// unchanged as the C1 control.
TEST(CharsetsTables, UpperControlRangeInGR) {
    for (int id = 0; id < kCharsetCount; ++id) {
        for (int b = 0x80; b < 0xA0; ++b) {
            const char16_t shown = InGR(id, static_cast<uint8_t>(b));
            if (Is128(id)) {
                EXPECT_FALSE(IsControlChar(shown)) << CharsetName(id) << " byte " << b;
            } else if (id == CS_ASCII) {
                EXPECT_EQ(shown, b - 0x80) << "byte " << b;
            } else {
                EXPECT_EQ(shown, b) << CharsetName(id) << " byte " << b;
            }
        }
    }
}

// 94-character sets keep space and DEL in both halves: GR 0xA0 shows space and 0xFF gives DEL
// 0x7F, mirroring GL 0x20 and 0x7F.
TEST(CharsetsTables, NinetyFourSetsLeaveSpaceAndDeleteAlone) {
    for (int id : {CS_ASCII, CS_DEC_GRAPHICS, CS_DEC_TECHNICAL}) {
        EXPECT_EQ(InGL(id, 0x20), u' ') << CharsetName(id);
        EXPECT_EQ(InGL(id, 0x7F), 0x7F) << CharsetName(id);
        EXPECT_EQ(InGR(id, 0xA0), u' ') << CharsetName(id);
        EXPECT_EQ(InGR(id, 0xFF), 0x7F) << CharsetName(id);
    }
}

TEST(CharsetsTables, UpperHalfGraphicsAreNeverControls) {
    for (int id = 0; id < kCharsetCount; ++id) {
        // 94-character sets are skipped because their GR 0xFF is DEL, a control.
        if (Is94(id)) {
            continue;
        }
        for (int b = 0xA0; b <= 0xFF; ++b) {
            EXPECT_FALSE(IsControlChar(InGR(id, static_cast<uint8_t>(b))))
                << CharsetName(id) << " byte " << b;
        }
    }
}

// Out-of-range primarySet and secondarySet fall back to defaults instead of failing. With primary
// 77, GR 0xA8 shows U+00A4 as DEC Supplemental does. An explicit Latin-1 designation into G2 then
// replaces that fallback, giving U+00A8.
TEST(CharsetsTables, InvalidSettingsFallBackToDefaults) {
    CCharsetPrefs prefs;
    prefs.primarySet = 77;
    prefs.secondarySet = -3;
    CCharsetState state(prefs);
    EXPECT_EQ(state.Lookup(0xA8, prefs), u'\u00A4');  // DEC Supplemental
    state.Designate(2, CS_ISO_LATIN1);
    EXPECT_EQ(state.Lookup(0xA8, prefs), u'\u00A8');  // ISO Latin-1
}

}  // namespace
