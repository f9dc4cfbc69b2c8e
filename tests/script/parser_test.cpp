/*
 * Tests the script parser in two ways. Whole scripts run through RunTestScript against a
 * CFakeScriptHost, and the tests check the outcome, error code, line and quoted text it reports. A
 * CScriptParser is also driven directly, one statement at a time, over a global scope and a
 * function list, and the tests inspect the tree it builds. Parameterized suites cover syntax
 * errors (codes 1001, 1002, 1010 to 1012) and nesting limits (1074). Plain tests cover statements
 * run before an error, parameter lists, else binding, left association and nesting just under the
 * limits.
 */
#include "script/parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/script/script_test_support.h"

namespace {

using namespace std::string_literals;

// One script that must fail: the expected code, the line the error is reported on (the first line
// is 1), and the token it quotes, empty when none.
struct ParseErrorCase {
    std::string script;
    int code;
    int line;
    std::string text;
};

class ParseErrors : public testing::TestWithParam<ParseErrorCase> {};

// Every case must end Failed, and its code, line and quoted text must all match.
TEST_P(ParseErrors, EndTheScriptWithCodeAndLine) {
    const ParseErrorCase& c = GetParam();
    CFakeScriptHost host;
    const ScriptRunResult result = RunTestScript(host, c.script);
    EXPECT_EQ(result.outcome, ScriptOutcome::Failed) << c.script;
    EXPECT_EQ(result.code, c.code) << c.script;
    EXPECT_EQ(result.line, c.line) << c.script;
    EXPECT_EQ(result.text, c.text) << c.script;
}

// A long token: an error quotes its first 40 characters and "...".
const std::string kLong(100, 'x');
// Worked example: kLong has 100 characters, so the quoted text is 40 x's plus "...", 43 characters
// in all, while a token of exactly 40 stays whole.
const std::string kQuoted = std::string(40, 'x') + "...";

// Only 1001 and 1002 quote the token; 1010, 1011 and 1012 name none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseErrors,
    testing::Values(
        // No unary operators.
        ParseErrorCase{"x = -1;", 1011, 1, ""}, ParseErrorCase{"x =-1;", 1012, 1, ""},
        ParseErrorCase{"x = !y;", 1011, 1, ""}, ParseErrorCase{"x = 1 ! 2;", 1012, 1, ""},
        ParseErrorCase{"x = 1 === 2;", 1012, 1, ""},
        // An empty statement, and a missing `;` at the end of the text.
        ParseErrorCase{";", 1011, 1, ""}, ParseErrorCase{"x = 1;\nx = 1", 1011, 2, ""},
        ParseErrorCase{"function 1() {}", 1001, 1, "1"}, ParseErrorCase{"function if() {}", 1001, 1, "if"},
        ParseErrorCase{"function f(a 1) {}", 1002, 1, "1"},
        ParseErrorCase{"function f(a,,b) {}", 1002, 1, ","}, ParseErrorCase{"function f(a", 1002, 1, ""},
        ParseErrorCase{"function f a) {}", 1011, 1, ""}, ParseErrorCase{"else x = 1;", 1011, 1, ""},
        ParseErrorCase{"return 1;", 1011, 1, ""}, ParseErrorCase{"if x == 1 y = 2;", 1011, 1, ""},
        ParseErrorCase{"while (1 x = 2;", 1011, 1, ""}, ParseErrorCase{"x = (1 + 2;", 1011, 1, ""},
        ParseErrorCase{"}", 1011, 1, ""}, ParseErrorCase{"send(1 2", 1011, 1, ""},
        ParseErrorCase{"x = 1 '" + kLong + "';", 1011, 1, ""},
        // A block or a body still open at the end of the text.
        ParseErrorCase{"{ x = 1;\n\n", 1011, 3, ""}, ParseErrorCase{"if (1)", 1011, 1, ""},
        ParseErrorCase{"while (1) {", 1011, 1, ""},
        // Comments and strings spanning lines keep later line numbers right.
        ParseErrorCase{"x = 1;\n\n// note: a comment\ny = 2;\nz = -3;", 1011, 5, ""},
        ParseErrorCase{"s = 'one\ntwo\nthree';\nx = -1;", 1011, 4, ""},
        ParseErrorCase{"x = 1;\r\ny = 2;\r\nz = 3;\r\nw = 4 4;\r\n", 1011, 4, ""},
        // Long tokens are shortened; one of exactly 40 characters is not.
        ParseErrorCase{"function '" + kLong + "'() {}", 1001, 1, kQuoted},
        ParseErrorCase{"function f(a '" + kLong.substr(0, 40) + "') {}", 1002, 1, kLong.substr(0, 40)},
        ParseErrorCase{"function f(a '" + kLong + "') {}", 1002, 1, kQuoted},
        // A NUL is an invalid character wherever it stands, not the end of the text.
        ParseErrorCase{"x = 1;\n\0"s, 1010, 2, ""}, ParseErrorCase{"x = 1; // c\0\ny = 2;"s, 1010, 1, ""},
        ParseErrorCase{"s = 'a\nb\0c';"s, 1010, 2, ""}, ParseErrorCase{"s = 'a\0"s, 1010, 1, ""}));

TEST(Parser, StatementsBeforeASyntaxErrorHaveRun) {
    CFakeScriptHost host;
    const ScriptRunResult result =
        RunTestScript(host, "send(\"a\");\nsend(\"b\");\nsend(0 - - 1);\nsend(\"e\");");
    EXPECT_EQ(result.code, 1011);
    EXPECT_EQ(result.line, 3);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Send:a", "Send:b"}));
}

// The parser fills the global scope and function list it is given; "a b, c," shows that commas
// between parameters are optional and a trailing one is accepted, and a second ParseStatement
// reports the end.
TEST(Parser, FunctionParametersTakeOptionalCommas) {
    ScriptScope globals;
    std::vector<std::unique_ptr<ScriptFunction>> functions;
    CScriptParser parser("function f(a b, c,) { }", globals, functions);
    const auto statement = parser.ParseStatement();
    EXPECT_EQ(statement->kind, ScriptStatementKind::Function);
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions[0]->parameters, (std::vector<std::string>{"a", "b", "c"}));
    const ScriptValue* f = globals.Find("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Kind(), ScriptValueKind::Function);
    EXPECT_EQ(f->FunctionValue(), functions[0].get());
    // The parameters are variables of the function's own table from now on.
    ASSERT_NE(functions[0]->scope.Find("b"), nullptr);
    EXPECT_TRUE(functions[0]->scope.Find("b")->IsNone());
    EXPECT_TRUE(parser.ParseStatement()->isEnd);
}

// The else attaches to the inner if, so the outer if has no otherwise branch.
TEST(Parser, ElseBindsToTheNearestIf) {
    ScriptScope globals;
    std::vector<std::unique_ptr<ScriptFunction>> functions;
    CScriptParser parser("if (a) if (b) x = 1; else x = 2;", globals, functions);
    const auto outer = parser.ParseStatement();
    ASSERT_EQ(outer->kind, ScriptStatementKind::If);
    EXPECT_EQ(outer->otherwise, nullptr);
    ASSERT_EQ(outer->body->kind, ScriptStatementKind::If);
    EXPECT_NE(outer->body->otherwise, nullptr);
}

// The top node is the second "=", whose right side is the constant 1, so assignment groups left to
// right like any binary operator.
TEST(Parser, OperatorsAssociateToTheLeft) {
    ScriptScope globals;
    std::vector<std::unique_ptr<ScriptFunction>> functions;
    CScriptParser parser("a = b = 1;", globals, functions);
    const auto statement = parser.ParseStatement();
    const ScriptExpression& top = *statement->expression;
    ASSERT_EQ(top.kind, ScriptExpressionKind::Binary);
    EXPECT_EQ(top.name, "=");
    EXPECT_EQ(top.left->kind, ScriptExpressionKind::Binary);  // (a = b) = 1
    EXPECT_EQ(top.right->kind, ScriptExpressionKind::Constant);
}

// Deep nesting of every kind ends the script with a script error instead of
// exhausting the stack.
struct NestingCase {
    const char* name;
    std::string script;
};

// Joins `times` copies of piece, reserving once for the 100000-piece scripts; zero times gives an
// empty string.
std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

class NestingLimits : public testing::TestWithParam<NestingCase> {};

// Each case must fail with 1074, and the report must carry "E1074 Nesting too deep".
TEST_P(NestingLimits, RaiseNestingTooDeep) {
    CFakeScriptHost host;
    const ScriptRunResult result = RunTestScript(host, GetParam().script);
    EXPECT_EQ(result.code, 1074) << GetParam().name;
    EXPECT_EQ(result.report.find("E1074 Nesting too deep") != std::string::npos, true) << result.report;
}

// Balanced nesting of 300 parentheses still fails while 150 runs (see below), so the parenthesis
// limit lies between them; likewise 100000 added terms fail while 900 run.
INSTANTIATE_TEST_SUITE_P(
    Cases, NestingLimits,
    testing::Values(NestingCase{"parentheses 200 KB", "x = " + Repeat("(", 200 * 1024)},
                    NestingCase{"closed parentheses",
                                "x = " + Repeat("(", 300) + "1" + Repeat(")", 300) + ";"},
                    NestingCase{"blocks", Repeat("{", 100000)},
                    NestingCase{"if chain", Repeat("if (1) ", 50000) + "x = 1;"},
                    NestingCase{"else-if chain", "x = 1;" + Repeat(" if (x) x = 1; else", 5000) + " x = 2;"},
                    NestingCase{"calls", "x = " + Repeat("f(", 100000)},
                    NestingCase{"subscripts", "x = " + Repeat("a[", 100000)},
                    NestingCase{"long operator chain", "x = 1" + Repeat(" + 1", 100000) + ";"},
                    NestingCase{"right-nested assignment", Repeat("a = (", 5000)}),
    [](const testing::TestParamInfo<NestingCase>& info) {
        // Makes the case name usable as a test name: each character that is not a letter or digit
        // becomes '_', so "else-if chain" becomes "else_if_chain".
        std::string name = info.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// 150 nested parentheses, 900 added terms and 150 nested blocks all stay under the limits; the sum
// 1 + 900 = 901 is captured as R and described as "n:901".
TEST(Parser, NestingJustBelowTheLimitsRuns) {
    auto host = CapturingHost();
    const std::string script = "term.R = " + Repeat("(", 150) + "1" + Repeat(")", 150) + Repeat(" + 1", 900) +
                               ";\n" + Repeat("{", 150) + Repeat("}", 150);
    const ScriptRunResult result = RunTestScript(host, script);
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(Describe(host.captured["R"]), "n:901");
}

}  // namespace
