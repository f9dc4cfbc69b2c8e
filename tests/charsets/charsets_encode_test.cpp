// Typed characters -> host bytes (EncodeChar), and round trips through the
// received-byte translation.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "tests/charsets/charsets_test_util.h"

namespace {

struct EncodeCase {
    const char* name;
    CCharsetPrefs prefs;
    const char* setup;  // host bytes that prepare the state
    char16_t typed;
    std::optional<uint8_t> sent;
};

CCharsetPrefs Prefs(int primary, int secondary, int nrc = 0, int upss = 1) {
    CCharsetPrefs prefs;
    prefs.primarySet = primary;
    prefs.secondarySet = secondary;
    prefs.nrc = nrc;
    prefs.upss = upss;
    return prefs;
}

TEST(CharsetsEncode, Rules) {
    const std::vector<EncodeCase> cases = {
        {"ASCII", {}, "", u'a', 0x61},
        {"ASCII DEL", {}, "", 0x7F, 0x7F},
        {"GR DEC Supplemental", {}, "", u'\u00E9', 0xE9},
        {"GR DEC Supplemental OE", {}, "", u'\u0152', 0xD7},
        {"C0 passes through", {}, "", u'\r', 0x0D},
        {"C1 passes through", {}, "", 0x85, 0x85},
        {"not in any set", {}, "", u'\u4E00', std::nullopt},
        {"Latin-1 only char with DEC Supplemental", {}, "", u'\u00D7', std::nullopt},
        {"German NRC replaced", Prefs(1, 4, 5), "", u'ü', 0x7D},
        {"German NRC replaced capital", Prefs(1, 4, 5), "", u'Ä', 0x5B},
        {"German NRC other Latin-1 is itself", Prefs(1, 4, 5), "", u'é', 0xE9},
        {"German NRC beyond Latin-1", Prefs(1, 4, 5), "", u'\u0152', 0xD7},
        {"line drawing in GL types as ASCII", {}, "\x1b(0", u'q', 0x71},
        {"technical in GL types as ASCII", {}, "\x1b(>", u'a', 0x61},
        {"Latin-1 in GL", {}, "\x1b-A\x0e", u'é', 0x69},
        {"Latin-1 in GL, ASCII falls to GR", {}, "\x1b-A\x0e", u'a', std::nullopt},
        {"Latin-2 in GL", Prefs(1, 5), "\x1b-A\x0e", u'\u0104', 0x21},
        {"KOI8-R in GR", Prefs(12, 4), "", u'\u0430', 0xC1},
        {"CP437 in GR reaches 0x80-0x9F", Prefs(10, 4), "", u'\u00A2', 0x9B},
        {"non-reversible GR uses UPSS", {}, "\x1b*0\x1b}", u'\u00E9', 0xE9},
        {"UPSS names a set", Prefs(1, 4, 0, 8), "\x1b*0\x1b}", u'\u0430', 0xD0},
        {"UPSS itself not reversible", Prefs(1, 4, 0, 2), "\x1b*0\x1b}", u'\u00E9', std::nullopt},
        {"UPSS damaged", Prefs(1, 4, 0, 99), "\x1b*0\x1b}", u'\u00E9', std::nullopt},
        // GL holds ISO Cyrillic (SecondarySet via G1), which has neither 'a' nor 'ä'.
        {"ASCII in GR", Prefs(1, 8), "\x1b-A\x0e\x1b*B\x1b}", u'a', 0xE1},
        {"ASCII in GR, control", Prefs(1, 8), "\x1b-A\x0e\x1b*B\x1b}", u'\r', 0x0D},
        {"ASCII with NRC in GR", Prefs(1, 8), "\x1b-A\x0e\x1b*K\x1b}", u'ä', 0xFB},
        {"ASCII with NRC in GR, unreplaced", Prefs(1, 8), "\x1b-A\x0e\x1b*K\x1b}", u'a', 0xE1},
        {"ASCII with NRC in GR, beyond Latin-1", Prefs(1, 8), "\x1b-A\x0e\x1b*K\x1b}", u'\u0152',
         std::nullopt},
    };
    for (const auto& c : cases) {
        CMiniTerminal term(c.prefs);
        term.Feed(c.setup);
        EXPECT_EQ(term.state.EncodeChar(c.typed, term.prefs), c.sent) << c.name;
    }
}

TEST(CharsetsEncode, TypedGraphicsNeverBecomeC0Bytes) {
    // A 128-position set in GL: its positions 0x00-0x1F cannot be shown there,
    // so typing one of those characters must not send a control.
    for (int id : {CS_CP437, CS_CP866, CS_KOI8R}) {
        CMiniTerminal term(Prefs(CS_DEC_SUPPLEMENTAL, id));
        term.Feed("\x1b-A\x0e");
        for (int b = 0; b < 0x20; ++b) {
            CCharsetState probe = term.state;
            probe.InvokeGR(1);
            const char16_t c = probe.Lookup(static_cast<uint8_t>(0x80 + b), term.prefs);
            const auto sent = term.state.EncodeChar(c, term.prefs);
            if (sent) {
                EXPECT_GE(*sent, 0x20) << CharsetName(id) << " char " << std::hex << int(c);
            }
        }
    }
}

// Every character the tables can show, plus the whole 8-bit range.
std::vector<char16_t> CandidateCharacters() {
    std::set<char16_t> chars;
    for (int id = 0; id < kCharsetCount; ++id) {
        CCharsetPrefs prefs;
        prefs.primarySet = id;
        CCharsetState state(prefs);
        state.Designate(0, id);
        for (int b = 0x20; b <= 0xFF; ++b) {
            chars.insert(state.Lookup(static_cast<uint8_t>(b), prefs));
        }
    }
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        chars.insert(c);
    }
    return {chars.begin(), chars.end()};
}

bool IsReversible(int id) {
    return id != CS_DEC_GRAPHICS && id != CS_DEC_TECHNICAL;
}

// Whatever EncodeChar sends, the host's echo of that byte shows the typed
// character, for every pair of reversible sets in GL and GR.
TEST(CharsetsEncode, SentBytesDisplayTheTypedCharacter) {
    const std::vector<char16_t> candidates = CandidateCharacters();
    for (int gl = 0; gl < kCharsetCount; ++gl) {
        for (int gr = 0; gr < kCharsetCount; ++gr) {
            if (!IsReversible(gl) || !IsReversible(gr)) {
                continue;
            }
            CMiniTerminal term(Prefs(gr, gl));
            term.Feed("\x1b-A\x0e");  // G1 = SecondarySet into GL; GR keeps G2 = PrimarySet
            for (char16_t c : candidates) {
                if (IsControlChar(c)) {
                    continue;
                }
                if (auto sent = term.state.EncodeChar(c, term.prefs)) {
                    EXPECT_EQ(term.state.Lookup(*sent, term.prefs), c)
                        << "GL " << CharsetName(gl) << ", GR " << CharsetName(gr) << ", char " << std::hex
                        << int(c);
                }
            }
        }
    }
}

// Every character that appears once in a reversible set can be typed while
// that set is in GR (ASCII in GL), and comes back as the same position.
TEST(CharsetsEncode, RoundTripThroughEverySetInGR) {
    for (int id = 0; id < kCharsetCount; ++id) {
        if (!IsReversible(id) || id == CS_ASCII) {
            continue;
        }
        const CCharsetPrefs prefs = Prefs(id, CS_ISO_LATIN1);
        const CCharsetState state(prefs);
        const int first = (id == CS_CP437 || id == CS_CP866 || id == CS_KOI8R) ? 0x80 : 0xA0;
        std::multiset<char16_t> shown;
        for (int b = first; b <= 0xFF; ++b) {
            shown.insert(state.Lookup(static_cast<uint8_t>(b), prefs));
        }
        int checked = 0;
        for (int b = first; b <= 0xFF; ++b) {
            const char16_t c = state.Lookup(static_cast<uint8_t>(b), prefs);
            if (shown.count(c) != 1 || c < 0x80) {
                continue;  // blanks of unassigned positions, or typed through GL as ASCII
            }
            EXPECT_EQ(state.EncodeChar(c, prefs), std::optional<uint8_t>(b))
                << CharsetName(id) << " byte " << std::hex << b;
            ++checked;
        }
        EXPECT_GT(checked, 40) << CharsetName(id);
    }
}

}  // namespace
