#include "script/matcher.h"

#include "script/lead_search.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct MatchCase {
    std::vector<std::string> patterns;
    std::u16string text;
    std::string result;  // "" when nothing matches
    size_t consumed;     // characters fed up to and including the match
};

class MatcherWait : public testing::TestWithParam<MatchCase> {};

TEST_P(MatcherWait, FindsPatternsWhereverTheyOccur) {
    const MatchCase& c = GetParam();
    CScriptMatcher matcher;
    matcher.SetPatterns(c.patterns);
    size_t fed = 0;
    bool matched = false;
    for (char16_t ch : c.text) {
        ++fed;
        if (matcher.Feed(ch)) {
            matched = true;
            break;
        }
    }
    EXPECT_EQ(matched, !c.result.empty());
    EXPECT_EQ(matcher.Result(), c.result);
    EXPECT_EQ(fed, c.consumed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatcherWait,
    testing::Values(MatchCase{{"login:", "Login:"}, u"Welcome\r\nLogin: ", "Login:", 15},
                    MatchCase{{"aab"}, u"aaab", "aab", 4}, MatchCase{{">> "}, u">>> ", ">> ", 4},
                    MatchCase{{"abab"}, u"abaabab", "abab", 7}, MatchCase{{"x"}, u"abc", "", 3},
                    // Both complete on the same character: the earlier pattern wins.
                    MatchCase{{"bc", "abc"}, u"abc", "bc", 3}, MatchCase{{"abc", "bc"}, u"abc", "abc", 3},
                    MatchCase{{"", "c"}, u"abc", "c", 3}, MatchCase{{"", ""}, u"abc", "", 3},
                    // Pattern bytes 0x80-0xFF stand for the characters U+0080-U+00FF.
                    MatchCase{{"caf\xE9"}, u"caf\u00e9", "caf\xE9", 4},
                    MatchCase{{"caf\xE9"}, u"caf\u01e9", "", 4}));

// Feeds text in runs of `runLength` characters; the characters taken up to
// and including the match (all of them when nothing matched).
size_t FeedInRuns(CScriptMatcher& matcher, std::u16string_view text, size_t runLength) {
    size_t at = 0;
    while (at < text.size()) {
        const CScriptMatcher::RunResult run = matcher.FeedRun(text.substr(at, runLength));
        at += run.taken;
        if (run.complete) {
            break;
        }
    }
    return at;
}

// Run by run, whatever the length of the runs, the matcher takes exactly the
// characters it takes one by one, and finds the same pattern: patterns split
// across runs, partial matches that restart, two patterns completing on the
// same character.
TEST_P(MatcherWait, RunsOfEveryLengthMatchAsCharactersDo) {
    const MatchCase& c = GetParam();
    for (size_t cells : {CScriptMatcher::kMaxAutomatonCells, size_t{0}}) {
        for (size_t runLength = 1; runLength <= c.text.size(); ++runLength) {
            CScriptMatcher matcher(cells);
            matcher.SetPatterns(c.patterns);
            EXPECT_EQ(FeedInRuns(matcher, c.text, runLength), c.consumed) << runLength << " cells " << cells;
            EXPECT_EQ(matcher.Result(), c.result) << runLength << " cells " << cells;
        }
    }
}

// Where a wait that starts at `from` ends (the characters taken up to and
// including the match, text.size() when nothing matches) and what it finds:
// the first character on which a pattern that lies wholly after `from` ends,
// the earliest such pattern. Computed the slow, plain way.
std::pair<size_t, std::string> PlainWait(std::u16string_view text, size_t from,
                                         const std::vector<std::string>& patterns) {
    for (size_t end = from + 1; end <= text.size(); ++end) {
        for (const std::string& pattern : patterns) {
            if (pattern.empty() || pattern.size() > end - from) {
                continue;
            }
            const size_t start = end - pattern.size();
            bool same = true;
            for (size_t k = 0; k < pattern.size() && same; ++k) {
                same = text[start + k] == static_cast<unsigned char>(pattern[k]);
            }
            if (same) {
                return {end, pattern};
            }
        }
    }
    return {text.size(), ""};
}

// Pseudo-random text over a few letters, the controls that scripts see and
// characters above 255 whose low byte equals a pattern letter, against
// pseudo-random patterns (repeated ones, prefixes and suffixes of each other
// among them): successive waits end where the plain computation says and
// find what it finds, character by character and run by run, with the
// automaton and with patterns followed one by one. Every third round the
// patterns are longer, made of words and spaces, and the text holds copies of
// them and of their words: the searches that pass over text then stop at
// pairs and third characters deep inside patterns, and in strides.
TEST(Matcher, WaitsOnRandomTextEndWhereThePlainSearchSays) {
    const std::u16string alphabet = u"abcab\t\r\n\u0161\u0162 ";
    const std::vector<std::string> words = {"ab", "bca", "c", "a b", " ", "\r\n", "cab", "Xa"};
    uint32_t state = 12345;
    const auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    const auto word = [&] { return words[next(static_cast<uint32_t>(words.size()))]; };
    for (int round = 0; round < 450; ++round) {
        const bool longPatterns = round % 3 == 2;
        std::vector<std::string> patterns;
        for (uint32_t count = 1 + next(5); count > 0; --count) {
            std::string pattern;
            if (longPatterns) {
                for (uint32_t pieces = 2 + next(4); pieces > 0; --pieces) {
                    pattern += word();
                }
            } else {
                // Every other round only patterns of two or more characters (or none).
                uint32_t length = next(5);
                length = round % 2 == 0 && length == 1 ? 2 : length;
                for (; length > 0; --length) {
                    pattern.push_back("abc\r\n "[next(6)]);
                }
            }
            patterns.push_back(pattern);
        }
        std::u16string text;
        while (text.size() < 400) {
            if (!longPatterns) {
                text.push_back(alphabet[next(static_cast<uint32_t>(alphabet.size()))]);
                continue;
            }
            const std::string& piece =
                next(6) == 0 ? patterns[next(static_cast<uint32_t>(patterns.size()))] : word();
            text.append(piece.begin(), piece.end());
        }
        const size_t runLength = 1 + next(40);
        for (size_t cells : {CScriptMatcher::kMaxAutomatonCells, size_t{0}}) {
            CScriptMatcher single(cells);
            CScriptMatcher runs(cells);
            size_t at = 0;
            while (at < text.size()) {
                const auto [end, found] = PlainWait(text, at, patterns);
                single.SetPatterns(patterns);
                runs.SetPatterns(patterns);
                size_t singleAt = at;
                while (singleAt < text.size() && !single.Feed(text[singleAt++])) {
                }
                const size_t runsAt = at + FeedInRuns(runs, std::u16string_view(text).substr(at), runLength);
                ASSERT_EQ(singleAt, end) << "round " << round << " cells " << cells;
                ASSERT_EQ(runsAt, end) << "round " << round << " cells " << cells;
                ASSERT_EQ(single.Result(), found) << "round " << round << " cells " << cells;
                ASSERT_EQ(runs.Result(), found) << "round " << round << " cells " << cells;
                at = end;
            }
        }
    }
}

// Each wait starts afresh, whether it waits for the same patterns as the one
// before (whose automaton is kept) or for others.
TEST(Matcher, EachWaitStartsAfresh) {
    CScriptMatcher matcher;
    matcher.SetPatterns({"ab", "x"});
    EXPECT_FALSE(matcher.Feed(u'a'));
    matcher.SetPatterns({"ab", "x"});
    EXPECT_FALSE(matcher.Feed(u'b'));
    EXPECT_TRUE(matcher.FeedRun(u"zab").complete);
    EXPECT_EQ(matcher.Result(), "ab");
    matcher.Clear();
    EXPECT_FALSE(matcher.Feed(u'x'));
    matcher.SetPatterns({"ac", "x"});
    EXPECT_FALSE(matcher.Feed(u'a'));
    EXPECT_TRUE(matcher.Feed(u'c'));
    EXPECT_EQ(matcher.Result(), "ac");
    matcher.SetPatterns({"ab"});
    EXPECT_FALSE(matcher.Feed(u'x'));
}

TEST(Matcher, GetTakesOnlyTheCharactersItCollects) {
    CScriptMatcher matcher;
    matcher.SetCount(4);
    EXPECT_EQ(matcher.FeedRun(u"ab").taken, 2u);
    const CScriptMatcher::RunResult last = matcher.FeedRun(u"cdef");
    EXPECT_EQ(last.taken, 2u);
    EXPECT_TRUE(last.complete);
    EXPECT_EQ(matcher.Result(), "abcd");
}

// The search for the characters that can begin a match, eight at a time for
// a few of them and through a table for more, over blocks and the tail.
TEST(Matcher, FindAnyOfFindsTheFirstLead) {
    struct FindCase {
        std::string leads;
        std::u16string text;
        size_t expected;
    };
    const FindCase cases[] = {
        {"x", u"", 0},
        {"x", u"abcdefghijklmnopqrstuvw", 23},
        {"x", u"abcdefghijklmnopqrstuvwx", 23},                             // in the tail after two blocks
        {"x", u"abcdefghijklmnxpqrstuvwx", 14},                             // in the second block
        {"h", u"abcdefghijklmnop", 7},                                      // last of the first block
        {"\x61", u"\u0161\u0161\u0161\u0161\u0161\u0161\u0161\u0161a", 8},  // 0x161 is not 'a'
        {"qrst", u"abcdefghijtlmnopq", 10},                                 // the last lead, in a block
        {"qrstuvwxy", u"abcdefghijklmnopy", 16},  // more leads than a block compares
        {"qrstuvwxy", u"abcdefgh\u0171\u0171", 10},
        {"\r\n", u"line one\r\n", 8},
    };
    for (const FindCase& c : cases) {
        std::vector<char16_t> leads;
        std::array<bool, 256> isLead{};
        for (char lead : c.leads) {
            leads.push_back(static_cast<unsigned char>(lead));
            isLead[static_cast<unsigned char>(lead)] = true;
        }
        EXPECT_EQ(FindAnyOf(c.text, leads, isLead), c.expected) << c.leads;
    }
}

// The search for probes, eight and sixteen positions at a time and one by one
// after the blocks: a probe's pair must be whole and its third character
// there; characters beyond the end are not known yet, so a probe whose known
// characters are there is found at the end.
TEST(Matcher, FindAnyProbeFindsTheFirstPossibleProbe) {
    struct ProbeCase {
        std::vector<PairProbe> probes;
        std::u16string text;
        size_t expected;
    };
    const PairProbe xy{u'x', u'y', 0, u'x', 0};
    const PairProbe xyThenZ{u'x', u'y', 0, u'z', 5};
    const PairProbe zThenXy{u'x', u'y', 3, u'z', 0};
    const std::u16string letters = u"abcdefghijklmnopqrstuvwABCDEFGHIJKLMNOPQRSTUVW";  // 46, no x, y or z
    const ProbeCase cases[] = {
        {{xy}, u"", 0},
        {{xy}, u"z", 1},
        {{xy}, letters, 46},
        {{xy}, u"xaxbxcxdxexfxgxhxixjxaxbxcxdxexfxgxhxixj", 40},            // leads without their followers
        {{xy}, letters + u"x", 46},                                         // its follower not known yet
        {{xy}, u"abcdefgxyjklmnopqrst", 7},                                 // across a narrow block's lanes
        {{xy}, letters.substr(0, 30) + u"xy" + letters.substr(0, 14), 30},  // in a second wide block
        {{xy}, letters + u"xy", 46},                                        // after the blocks
        {{xy, {u'r', u'e', 0, u'r', 0}}, u"abcdefghijklmnrexyzz", 14},
        {{{u'a', u'b', 0, u'a', 0}}, u"\u0161b\u0161b\u0161b\u0161b\u0161bab", 10},
        // A third character after the pair: wrong then right, wrong, not known yet.
        {{xyThenZ}, letters.substr(0, 20) + u"xyabcdxyabcz" + letters, 26},
        {{xyThenZ}, letters.substr(0, 20) + u"xyabcd" + letters, 72},
        {{xyThenZ}, letters.substr(0, 40) + u"xyabc", 40},
        {{xyThenZ}, letters.substr(0, 40) + u"xq", 42},
        // Before the pair.
        {{zThenXy}, letters.substr(0, 20) + u"zabxy" + letters, 20},
        {{zThenXy}, u"abxy" + letters, 50},
        {{zThenXy}, u"zabxy" + letters, 0},
        // Two probes with one pair and different third characters.
        {{{u'x', u'y', 0, u'z', 2}, {u'x', u'y', 2, u'w', 0}},
         letters.substr(0, 18) + u"xyab" + letters.substr(0, 9) + u"wAxy" + letters,
         31},
    };
    for (const ProbeCase& c : cases) {
        for (bool wide : {false, true}) {
            EXPECT_EQ(FindAnyProbe(c.text, c.probes, wide), c.expected)
                << "length " << c.text.size() << (wide ? " wide" : " narrow");
        }
    }
}

TEST(Matcher, GetCollectsCountCharacters) {
    CScriptMatcher matcher;
    matcher.SetCount(3);
    EXPECT_FALSE(matcher.Feed(u'a'));
    EXPECT_FALSE(matcher.Feed(u'b'));
    EXPECT_TRUE(matcher.Feed(u'c'));
    EXPECT_EQ(matcher.Result(), "abc");
}

TEST(Matcher, ClearForgetsEverything) {
    CScriptMatcher matcher;
    matcher.SetPatterns({"ok"});
    matcher.Feed(u'o');
    matcher.Clear();
    EXPECT_FALSE(matcher.Active());
    EXPECT_FALSE(matcher.Feed(u'k'));
    EXPECT_EQ(matcher.Result(), "");
}

}  // namespace
