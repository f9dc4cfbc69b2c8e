/*
 * Checks CScriptLexer by pulling tokens until End and comparing each token's kind, text and line
 * against a table. Malformed input is expected to throw CScriptException with a given code, line
 * and text. The tables fix the lexer's rules on operators, names, quotes, comments and line
 * counting.
 */
#include "script/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/error.h"

namespace {

using K = ScriptTokenKind;

struct Tok {
    K kind;
    std::string text;
    int line;
};

// The End token is kept in the result, so empty text yields exactly one token; the loop relies on
// the lexer reaching End or throwing.
std::vector<Tok> Tokens(const std::string& text) {
    CScriptLexer lexer(text);
    std::vector<Tok> tokens;
    for (;;) {
        ScriptToken token = lexer.Next();
        tokens.push_back({token.kind, token.text, token.line});
        if (token.kind == K::End) {
            return tokens;
        }
    }
}

struct TokenCase {
    std::string text;
    std::vector<Tok> expected;
};

class LexerTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(LexerTokens, SplitsTextIntoTokens) {
    const TokenCase& c = GetParam();
    const std::vector<Tok> got = Tokens(c.text);
    // A size mismatch is fatal so the loop below never indexes past either vector.
    ASSERT_EQ(got.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.text << " token " << i;
        EXPECT_EQ(got[i].text, c.expected[i].text) << c.text << " token " << i;
        EXPECT_EQ(got[i].line, c.expected[i].line) << c.text << " token " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LexerTokens,
    testing::Values(
        TokenCase{"", {{K::End, "", 1}}},
        TokenCase{"x = 12;",
                  {{K::Identifier, "x", 1},
                   {K::Operator, "=", 1},
                   {K::Number, "12", 1},
                   {K::Punctuation, ";", 1},
                   {K::End, "", 1}}},
        // Operator characters run together: `=-` is one token.
        TokenCase{"x =-1",
                  {{K::Identifier, "x", 1}, {K::Operator, "=-", 1}, {K::Number, "1", 1}, {K::End, "", 1}}},
        TokenCase{"a<=b!=c",
                  {{K::Identifier, "a", 1},
                   {K::Operator, "<=", 1},
                   {K::Identifier, "b", 1},
                   {K::Operator, "!=", 1},
                   {K::Identifier, "c", 1},
                   {K::End, "", 1}}},
        // Keywords are exact-case; names may hold dots and digits.
        TokenCase{"if If while term.Send2 x.y.z",
                  {{K::Keyword, "if", 1},
                   {K::Identifier, "If", 1},
                   {K::Keyword, "while", 1},
                   {K::Identifier, "term.Send2", 1},
                   {K::Identifier, "x.y.z", 1},
                   {K::End, "", 1}}},
        TokenCase{"$UserID $",
                  {{K::Identifier, "term.UserID", 1}, {K::Identifier, "term.", 1}, {K::End, "", 1}}},
        // Either quote; the other one may appear inside; no escapes.
        TokenCase{
            "'say \"hi\"' \"it's\" \"a\\\"",
            {{K::String, "say \"hi\"", 1}, {K::String, "it's", 1}, {K::String, "a\\", 1}, {K::End, "", 1}}},
        // Line breaks inside a string count.
        TokenCase{"\"a\nb\" x", {{K::String, "a\nb", 1}, {K::Identifier, "x", 2}, {K::End, "", 2}}},
        // A comment runs to the line break, which is counted once; CR alone is not a new line.
        TokenCase{"a // c \"x\n b\r\nc\rd//",
                  {{K::Identifier, "a", 1},
                   {K::Identifier, "b", 2},
                   {K::Identifier, "c", 3},
                   {K::Identifier, "d", 3},
                   {K::End, "", 3}}},
        TokenCase{
            "12abc(",
            {{K::Number, "12", 1}, {K::Identifier, "abc", 1}, {K::Punctuation, "(", 1}, {K::End, "", 1}}},
        TokenCase{"()[]{};,",
                  {{K::Punctuation, "(", 1},
                   {K::Punctuation, ")", 1},
                   {K::Punctuation, "[", 1},
                   {K::Punctuation, "]", 1},
                   {K::Punctuation, "{", 1},
                   {K::Punctuation, "}", 1},
                   {K::Punctuation, ";", 1},
                   {K::Punctuation, ",", 1},
                   {K::End, "", 1}}}));

struct ErrorCase {
    std::string text;
    int code;
    int line;
    std::string errorText;
};

class LexerErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(LexerErrors, RaisesScriptError) {
    const ErrorCase& c = GetParam();
    CScriptLexer lexer(c.text);
    try {
        // The cap of 100 tokens keeps the test finite if the lexer never reaches End; FAIL is
        // reached only when no exception was thrown.
        for (int i = 0; i < 100; ++i) {
            if (lexer.Next().kind == K::End) {
                break;
            }
        }
        FAIL() << "no error for " << c.text;
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.Code(), c.code) << c.text;
        EXPECT_EQ(e.Line(), c.line) << c.text;
        EXPECT_EQ(e.Text(), c.errorText) << c.text;
    }
}

// The string length constructor keeps the embedded NUL, so the lexer must read past it to the #
// and report 1010.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexerErrors,
    // 1010 names no character (only 1001 and 1002 quote a token).
    testing::Values(ErrorCase{"x = #1;", 1010, 1, ""}, ErrorCase{"\n\nx = @;", 1010, 3, ""},
                    ErrorCase{"x = \xE9;", 1010, 1, ""}, ErrorCase{"x = \x01;", 1010, 1, ""},
                    // A NUL does not end the text.
                    ErrorCase{std::string("a\0#", 3), 1010, 1, ""},
                    // Unterminated strings report the line where they start.
                    ErrorCase{"x = 1;\ny = \"abc\n\n", 1014, 2, ""}, ErrorCase{"x = 'abc\"", 1014, 1, ""}));

TEST(Lexer, AcceptsHighBytesInsideStringsAndComments) {
    const std::vector<Tok> got = Tokens("// caf\xE9\n'\xE9t\xE9'");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "\xE9t\xE9");
    EXPECT_EQ(got[0].line, 2);
}

}  // namespace
