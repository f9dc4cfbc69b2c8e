#include "script/matcher.h"

#include <gtest/gtest.h>

#include <string>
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
