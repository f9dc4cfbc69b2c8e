// Designations, locking and single shifts, national replacement and the
// host-visible scenarios of the character-set state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/charsets/charsets_test_util.h"

namespace {

// Checks the defaults CCharsetState derives from CCharsetPrefs. G0 and G1 hold ASCII, G2 and G3
// hold DEC Supplemental, GL invokes G0 and GR invokes G2, and no single shift is pending. An nrc
// value of 5 selects the German national set.
TEST(CharsetsState, InitialStateFollowsSettings) {
    CCharsetPrefs prefs;
    prefs.nrc = 5;
    CCharsetState state(prefs);
    EXPECT_EQ(state.G(0), CS_ASCII);
    EXPECT_EQ(state.G(1), CS_ASCII);
    EXPECT_EQ(state.G(2), CS_DEC_SUPPLEMENTAL);
    EXPECT_EQ(state.G(3), CS_DEC_SUPPLEMENTAL);
    EXPECT_EQ(state.GL(), 0);
    EXPECT_EQ(state.GR(), 2);
    EXPECT_FALSE(state.SingleShiftPending());
    EXPECT_EQ(state.National(), NationalSet::German);

    // A soft reset returns to the same state after any change.
    const CCharsetState fresh = state;
    state.Designate(3, CS_DEC_GRAPHICS);
    state.InvokeGL(3);
    state.InvokeGR(1);
    state.SingleShift(2);
    state.InitCharsets(prefs);
    EXPECT_EQ(state, fresh);
}

// Values outside the accepted range map to NationalSet::None rather than being clamped. This
// covers negatives, 12, 13 and large numbers, while 11 still selects Swiss in NationalCases.
TEST(CharsetsState, InvalidNrcSettingMeansNoNationalSet) {
    for (int nrc : {-1, 12, 13, 1000}) {
        CCharsetPrefs prefs;
        prefs.nrc = nrc;
        EXPECT_EQ(CCharsetState(prefs).National(), NationalSet::None) << nrc;
    }
}

// One escape sequence, ESC plus intermediates plus final, together with the G index it should
// fill, the charset id expected there and the national set expected afterwards.
struct DesignationCase {
    std::string intermediates;
    char final;
    int g;
    int id;
    NationalSet national;
};

// National replacement sets are designated as CS_ASCII plus a NationalSet, not as their own
// charset id. The designators ( ) * + address G0 to G3 and - . / address G1 to G3. The cases show
// both kinds accepting the same finals, including Latin-1's 'A'.
TEST(CharsetsDesignate, EscapeSequencesDesignateTheAddressedSet) {
    const std::vector<DesignationCase> cases = {
        {"(", 'B', 0, CS_ASCII, NationalSet::None},
        {")", '0', 1, CS_DEC_GRAPHICS, NationalSet::None},
        {"*", '>', 2, CS_DEC_TECHNICAL, NationalSet::None},
        {"+", '0', 3, CS_DEC_GRAPHICS, NationalSet::None},
        {"-", '0', 1, CS_DEC_GRAPHICS, NationalSet::None},  // 96-designators act alike
        {".", 'B', 2, CS_ASCII, NationalSet::None},
        {"/", '>', 3, CS_DEC_TECHNICAL, NationalSet::None},
        {"(%", '5', 0, CS_DEC_SUPPLEMENTAL, NationalSet::None},
        {"+%", '5', 3, CS_DEC_SUPPLEMENTAL, NationalSet::None},
        {"-", 'A', 1, CS_ISO_LATIN1, NationalSet::None},
        {".", 'A', 2, CS_ISO_LATIN1, NationalSet::None},
        {"/", 'A', 3, CS_ISO_LATIN1, NationalSet::None},
        {"(", 'A', 0, CS_ASCII, NationalSet::UnitedKingdom},
        {")", '4', 1, CS_ASCII, NationalSet::Dutch},
        {"*", '5', 2, CS_ASCII, NationalSet::Finnish},
        {"+", 'R', 3, CS_ASCII, NationalSet::French},
        {"(", '9', 0, CS_ASCII, NationalSet::FrenchCanadian},
        {"(", 'K', 0, CS_ASCII, NationalSet::German},
        {")", 'Y', 1, CS_ASCII, NationalSet::Italian},
        {"(", '6', 0, CS_ASCII, NationalSet::NorwegianDanish},
        {"*", '`', 2, CS_ASCII, NationalSet::NorwegianDanish},
        {"(%", '6', 0, CS_ASCII, NationalSet::Portuguese},
        {"(", 'Z', 0, CS_ASCII, NationalSet::Spanish},
        {"(", '7', 0, CS_ASCII, NationalSet::Swedish},
        {"(", '=', 0, CS_ASCII, NationalSet::Swiss},
        {"/", 'K', 3, CS_ASCII, NationalSet::German},
        // The G set comes from the first designator in the order ( ) * + - . /
        {"*(", '0', 0, CS_DEC_GRAPHICS, NationalSet::None},
        {"/)", '0', 1, CS_DEC_GRAPHICS, NationalSet::None},
    };
    for (const auto& c : cases) {
        // Each case starts from a default state so an earlier designation or national set cannot
        // leak into the next case.
        CCharsetState state{CCharsetPrefs{}};
        // A true result means the sequence was consumed. The empty braces pass default prefs,
        // which only the UPSS final '<' consults.
        EXPECT_TRUE(state.DesignateFromEscape(c.intermediates, static_cast<uint8_t>(c.final), {}))
            << c.intermediates << c.final;
        EXPECT_EQ(state.G(c.g), c.id) << c.intermediates << c.final;
        EXPECT_EQ(state.National(), c.national) << c.intermediates << c.final;
    }
}

// Final '<' designates whatever charset prefs.upss names. The prefs passed to DesignateFromEscape
// decide the result, not the prefs the state was built with.
TEST(CharsetsDesignate, UserPreferredSupplementalSetComesFromUpss) {
    CCharsetPrefs prefs;
    prefs.upss = CS_ISO_LATIN2;
    CCharsetState state(prefs);
    EXPECT_TRUE(state.DesignateFromEscape(")", '<', prefs));
    EXPECT_EQ(state.G(1), CS_ISO_LATIN2);

    // A damaged UPSS value designates nothing.
    prefs.upss = 99;
    EXPECT_TRUE(state.DesignateFromEscape(")", '<', prefs));
    EXPECT_EQ(state.G(1), CS_ISO_LATIN2);
}

// Returning false with the state untouched lets the caller route the sequence elsewhere. This
// covers sequences with no G designator, '#' line-size and alignment sequences, unknown finals,
// and intermediate forms for sets not supported here.
TEST(CharsetsDesignate, OtherSequencesAreLeftToTheCaller) {
    const std::vector<std::pair<std::string, char>> cases = {
        {"", 'K'},   {"", '7'},   {"", '='},    {"", '>'},    {"", 'B'},     // no G designator
        {"#", '5'},  {"#", '6'},  {"(#", '4'},  {"(#", '8'},                 // line sizes, DECALN
        {"(", 'X'},  {"(", 'c'},  {"(", '1'},   {")", '2'},                  // unknown finals
        {"(%", '0'}, {"(%", '2'}, {"(%", 'A'},  {"(\"", '?'}, {"(\"", '4'},  // other 2-byte sets
        {"(&", '4'}, {"( ", 'B'}, {"(%%", '5'},
    };
    for (const auto& [intermediates, final] : cases) {
        CCharsetState state{CCharsetPrefs{}};
        // The snapshot proves a rejected sequence changes nothing, not even partially.
        const CCharsetState before = state;
        EXPECT_FALSE(state.DesignateFromEscape(intermediates, static_cast<uint8_t>(final), {}))
            << intermediates << final;
        EXPECT_EQ(state, before) << intermediates << final;
    }
}

// Valid G indices are 0..3 and valid ids are 0..kCharsetCount-1. Outside these, Designate and
// DesignateNational return false, while invoke and single-shift calls are ignored without a
// result. G() reports -1 for an index outside 0..3.
TEST(CharsetsDesignate, DirectCallsCheckTheirArguments) {
    CCharsetState state{CCharsetPrefs{}};
    const CCharsetState before = state;
    EXPECT_FALSE(state.Designate(-1, CS_DEC_GRAPHICS));
    EXPECT_FALSE(state.Designate(4, CS_DEC_GRAPHICS));
    EXPECT_FALSE(state.Designate(0, -1));
    EXPECT_FALSE(state.Designate(0, kCharsetCount));
    EXPECT_FALSE(state.DesignateNational(4, NationalSet::German));
    state.InvokeGL(4);
    state.InvokeGR(-1);
    state.SingleShift(7);
    EXPECT_EQ(state, before);
    EXPECT_EQ(state.G(9), -1);
}

TEST(CharsetsDesignate, AsciiDesignationCancelsNationalReplacementEverywhere) {
    CMiniTerminal term;
    // Designating German into G0 makes '[' and '{' show Ä and ä.
    EXPECT_EQ(term.Feed("\x1b(K[{"), u"Ää");
    // Designating plain ASCII into G1 clears the national replacement for every G set. After SO
    // invokes G1 and SI returns to G0, both show unreplaced ASCII, so the national set belongs to
    // the whole state, not to one G set.
    EXPECT_EQ(term.Feed("\x1b)B\x0e[{\x0f[{"), u"[{[{");
    EXPECT_EQ(term.state.National(), NationalSet::None);
}

// Expected GL and GR invocation indices after feeding bytes, and the G set a pending single shift
// points at.
struct ShiftCase {
    const char* bytes;
    int gl;
    int gr;
    int single;  // -1: none pending
};

// Each case uses a new terminal so shifts don't accumulate. The last three cases show a pending
// shift surviving GR bytes such as 0xE9 and 0xA0, but cleared by the first byte below 0x80,
// whether CR or 'a'.
TEST(CharsetsShifts, LockingAndSingleShifts) {
    const std::vector<ShiftCase> cases = {
        {"\x0e", 1, 2, -1},         // SO
        {"\x0e\x0f", 0, 2, -1},     // SI
        {"\x1bn", 2, 2, -1},        // LS2
        {"\x1bo", 3, 2, -1},        // LS3
        {"\x1b~", 0, 1, -1},        // LS1R
        {"\x1b|", 0, 3, -1},        // LS3R
        {"\x1b|\x1b}", 0, 2, -1},   // LS2R
        {"\x1bN", 0, 2, 2},         // SS2
        {"\x1bO", 0, 2, 3},         // SS3
        {"\x8e", 0, 2, 2},          // 8-bit SS2
        {"\x8f", 0, 2, 3},          // 8-bit SS3
        {"\x8e\xe9\xa0", 0, 2, 2},  // GR bytes leave a single shift pending
        {"\x8e\x0d", 0, 2, -1},     // any byte below 0x80 consumes it, a control too
        {"\x8f"
         "a",
         0, 2, -1},
    };
    for (const auto& c : cases) {
        CMiniTerminal term;
        term.Feed(c.bytes);
        EXPECT_EQ(term.state.GL(), c.gl) << c.bytes;
        EXPECT_EQ(term.state.GR(), c.gr) << c.bytes;
        EXPECT_EQ(term.state.SingleShiftPending(), c.single >= 0) << c.bytes;
        if (c.single >= 0) {
            EXPECT_EQ(term.state.SingleShiftSet(), c.single) << c.bytes;
        }
    }
    CCharsetState state{CCharsetPrefs{}};
    // Bytes that are not shift functions return false and are left to the caller's other handlers.
    EXPECT_FALSE(state.ShiftFromEscape('x'));
    EXPECT_FALSE(state.ShiftFromControl(0x0D));
}

TEST(CharsetsShifts, SingleShiftAppliesToExactlyOneCharacter) {
    CMiniTerminal term;
    // ESC * 0 puts DEC Graphics in G2, and SS2 maps only the first 'q' through it, giving U+2500.
    // The second 'q' goes through GL as ASCII. The next Feed repeats this with G3, 7-bit SS3 and
    // DEC Technical, where 'a' shows α.
    EXPECT_EQ(term.Feed("\x1b*0\x8eqq"), u"\u2500q");
    EXPECT_EQ(term.Feed("\x1b+>\x1bOaa"), u"\u03B1a");
    // A pending shift survives GR bytes and is consumed by the next GL byte.
    CMiniTerminal fresh;
    // 0xE9 is read through GR (G2, DEC Supplemental) as é and leaves the SS3 pending, so the first
    // 'q' still comes from G3's DEC Graphics.
    EXPECT_EQ(fresh.Feed("\x1b+0\x8f\xe9qq"), u"\u00E9\u2500q");
    // A control consumes it too; the character after it is not shifted.
    EXPECT_EQ(term.Feed("\x8e\rq"), u"\rq");
}

// Lookup only queries through the locked GL and leaves the shift pending, while TranslateByte
// applies and consumes it. IsPlainAsciiGL counts the pending shift: it is false while a shift to
// DEC Graphics waits and true once the shift is consumed.
TEST(CharsetsShifts, LookupNeitherUsesNorConsumesSingleShift) {
    CCharsetState state{CCharsetPrefs{}};
    state.Designate(2, CS_DEC_GRAPHICS);
    state.SingleShift(2);
    EXPECT_EQ(state.Lookup('q', {}), u'q');
    EXPECT_TRUE(state.SingleShiftPending());
    EXPECT_FALSE(state.IsPlainAsciiGL());
    EXPECT_EQ(state.TranslateByte('q', {}), u'\u2500');
    EXPECT_TRUE(state.IsPlainAsciiGL());
}

struct NationalCase {
    NationalSet set;
    int nrcSetting;  // -1: not selectable in the settings
    const char* designation;
    std::u16string shown;  // at 23 40 5B 5C 5D 5E 5F 60 7B 7C 7D 7E
};

// Built once as a function-local static and shared by the tests below. Dutch has nrcSetting -1, so
// it can only be designated. Settings 1 to 11 are checked against NationalFromSetting.
const std::vector<NationalCase>& NationalCases() {
    static const std::vector<NationalCase> cases = {
        {NationalSet::UnitedKingdom, 1, "\x1b(A", u"£@[\\]^_`{|}~"},
        {NationalSet::Dutch, -1, "\x1b(4", u"#§ÄÖÜ^_`äöüß"},
        {NationalSet::Finnish, 2, "\x1b(5", u"#@ÄÖÅÜ_éäöåü"},
        {NationalSet::French, 3, "\x1b(R", u"£à°ç§^_`éùè¨"},
        {NationalSet::FrenchCanadian, 4, "\x1b(9", u"#àâçêî_ôéùèû"},
        {NationalSet::German, 5, "\x1b(K", u"#§ÄÖÜ^_`äöüß"},
        {NationalSet::Italian, 6, "\x1b(Y", u"£§°çé^_ùàòèì"},
        {NationalSet::NorwegianDanish, 7, "\x1b(6", u"#@ÆØÅ^_`æøå~"},
        {NationalSet::Portuguese, 8, "\x1b(%6", u"#@ÃÇÕ^_`ãçõ~"},
        {NationalSet::Spanish, 9, "\x1b(Z", u"£§¡Ñ¿^_`°ñç~"},
        {NationalSet::Swedish, 10, "\x1b(7", u"#ÉÄÖÅÜ_éäöåü"},
        {NationalSet::Swiss, 11, "\x1b(=", u"ùàéçêîèôäöüû"},
    };
    return cases;
}

// The twelve positions a national set may replace, in the same order as NationalCase::shown.
const std::string kReplaceable = "#@[\\]^_`{|}~";

// Collects every printable byte from 0x20 to 0x7E that is not in kReplaceable. National sets must
// leave these unchanged.
std::string OtherPrintables() {
    std::string other;
    for (char c = 0x20; c < 0x7F; ++c) {
        if (kReplaceable.find(c) == std::string::npos) {
            other.push_back(c);
        }
    }
    return other;
}

// Each national set is reached three ways and must show the same twelve replacements each time: a
// host designation into G0, the same designation into G2 invoked into GR, and the nrc setting.
TEST(CharsetsNational, EveryNationalSetReplacesItsTwelvePositions) {
    const std::string other = OtherPrintables();
    // Widening byte by byte is exact here, because printable ASCII has the same code values in
    // UTF-16.
    const std::u16string otherWide(other.begin(), other.end());
    for (const auto& c : NationalCases()) {
        // Designated by the host.
        CMiniTerminal host;
        host.Feed(c.designation);
        EXPECT_EQ(host.state.National(), c.set) << c.designation;
        EXPECT_EQ(host.Feed(kReplaceable), c.shown) << c.designation;
        EXPECT_EQ(host.Feed(other), otherWide) << c.designation;
        // Through GR (ASCII there): same replacements.
        std::string intoG2 = c.designation;
        // Index 1 is the first intermediate of every designation, so '(' becomes '*' and the same
        // final now targets G2. For example, ESC ( % 6 becomes ESC * % 6. ESC } then invokes G2
        // into GR.
        intoG2[1] = '*';
        host.Feed(intoG2 + "\x1b}");
        std::string high;
        for (char ch : kReplaceable) {
            // Setting bit 7 moves each position into GR; for example '[' 0x5B becomes 0xDB, which
            // GR reads through G2's national ASCII.
            high.push_back(static_cast<char>(ch | 0x80));
        }
        EXPECT_EQ(host.Feed(high), c.shown) << c.designation;

        // Chosen in the settings.
        if (c.nrcSetting > 0) {
            CCharsetPrefs prefs;
            prefs.nrc = c.nrcSetting;
            CMiniTerminal user(prefs);
            EXPECT_EQ(user.Feed(kReplaceable), c.shown) << c.nrcSetting;
            EXPECT_EQ(NationalFromSetting(c.nrcSetting), c.set);
        }
    }
}

// SetNationalMode switches whether the nrc setting applies. With nrc 3 (French), '@' shows à only
// while the mode is on. The national set is taken at construction or InitCharsets, so a later nrc
// of 5 shows § only after re-initialisation.
TEST(CharsetsNational, NationalModeFollowsTheSetting) {
    CCharsetPrefs prefs;
    prefs.nrc = 3;
    CCharsetState state(prefs);
    state.SetNationalMode(false, prefs);
    EXPECT_EQ(state.TranslateByte('@', prefs), u'@');
    state.SetNationalMode(true, prefs);
    EXPECT_EQ(state.TranslateByte('@', prefs), u'à');
    // A changed NRC setting waits for the next initialisation.
    prefs.nrc = 5;
    EXPECT_EQ(state.TranslateByte('@', prefs), u'à');
    state.InitCharsets(prefs);
    EXPECT_EQ(state.TranslateByte('@', prefs), u'§');
}

// The host-visible behaviour in the order a VT420 user meets it.
struct ScenarioCase {
    const char* name;
    CCharsetPrefs prefs;
    // Raw host bytes fed in a single Feed call; shown is the whole UTF-16 output expected from
    // them.
    std::string bytes;
    std::u16string shown;
};

// Builds prefs from raw numeric settings. upss defaults to 1, so only UPSS cases need to pass it.
CCharsetPrefs Prefs(int primary, int secondary, int nrc = 0, int upss = 1) {
    CCharsetPrefs prefs;
    prefs.primarySet = primary;
    prefs.secondarySet = secondary;
    prefs.nrc = nrc;
    prefs.upss = upss;
    return prefs;
}

// 0x9B is a graphic when GR holds a 128-position set like CP437. When GR holds ASCII, 0x9B maps to
// ESC, so the bytes after it designate DEC Graphics and 'q' shows U+2500.
TEST(CharsetsScenario, HostSequences) {
    const std::vector<ScenarioCase> cases = {
        {"defaults", {}, "\xe9\xa8", u"\u00E9\u00A4"},
        {"primary Latin-1", Prefs(4, 4), "\xa8", u"\u00A8"},
        {"line drawing", {}, "\x1b(0lqk\x1b(Blqk", u"┌─┐lqk"},
        {"SO/SI", {}, "\x1b)0\x0ex\x0fx", u"│x"},
        {"German NRC", Prefs(1, 4, 5), "[{", u"Ää"},
        {"KOI8-R secondary", Prefs(1, 12), "\x1b-A\x1b~\xc1", u"\u0430"},
        {"CP437 primary, 0x9B is a graphic", Prefs(10, 4), "\x9b[A", u"\u00A2[A"},
        {"ASCII in GR: 0x9B acts as ESC", {}, "\x1b*B\xc1\x9b(0q", u"A\u2500"},
        {"DEC Technical in GL", {}, "\x1b(>DaV", u"\u0394\u03B1\u221A"},
        {"UPSS Latin-2 in G3", Prefs(1, 4, 0, 5), "\x1b+<\x1b|\xa1", u"\u0104"},
        {"Greek primary", Prefs(9, 4), "\xc1", u"\u0391"},
    };
    for (const auto& c : cases) {
        // A new terminal for each case, built with that case's prefs.
        CMiniTerminal term(c.prefs);
        EXPECT_EQ(term.Feed(c.bytes), c.shown) << c.name;
    }
}

// The saved CCharsetState keeps designations and invocations, but the primary set is read from
// prefs at lookup time. So after the snapshot is restored, the changed primarySet applies at once:
// GR byte 0xB0 shows U+0410 from ISO Cyrillic.
TEST(CharsetsScenario, SettingsChangesTakeEffectAtOnceAndSurviveRestore) {
    CMiniTerminal term;
    const CCharsetState saved = term.state;  // DECSC
    term.Feed("\x1b*0\x1b}");
    term.prefs.primarySet = CS_ISO_CYRILLIC;
    term.state = saved;  // DECRC restores the sets, not the settings
    EXPECT_EQ(term.Feed("\xb0"), u"\u0410");
}

}  // namespace
