// Expressions: values, conversions and operators, evaluated by running
// `term.R = <expression>;` and reading what the host received.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/script_test_support.h"

namespace {

// setup holds statements run before the assignment; expected uses Describe's kind prefix, "n:" for
// a number and "s:" for a string, as the cases show.
struct ValueCase {
    std::string setup;
    std::string expression;
    std::string expected;  // as Describe() writes it
};

class Expressions : public testing::TestWithParam<ValueCase> {};

// The newline keeps setup statements apart from the appended `term.R = ...;`, and the value is
// read back from what the host captured under "R".
TEST_P(Expressions, GiveTheirValue) {
    const ValueCase& c = GetParam();
    auto host = CapturingHost();
    const ScriptRunResult result = RunTestScript(host, c.setup + "\nterm.R = " + c.expression + ";");
    // A failed run is fatal here, so the captured value is never read, and result.report is
    // printed to explain why.
    ASSERT_EQ(result.code, 0) << c.expression << "\n" << result.report;
    EXPECT_EQ(Describe(host.captured["R"]), c.expected) << c.expression;
}

// Division truncates toward zero, so 0 - 7 / 2 and (0 - 7) / 2 both give -3, and a remainder takes
// the dividend's sign: (0 - 7) % 3 is -1 and 7 % (0 - 3) is 1. Subtraction and division group
// left, so 10 - 4 - 3 is 3. 65536 * 65536 is 2^32, which wraps to 0; the smallest number divided
// by -1 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Expressions,
    testing::Values(ValueCase{"", "1 + 2 * 3", "n:7"}, ValueCase{"", "(1 + 2) * 3", "n:9"},
                    ValueCase{"", "10 - 4 - 3", "n:3"}, ValueCase{"", "100 / 10 / 5", "n:2"},
                    ValueCase{"", "0 - 7 / 2", "n:-3"}, ValueCase{"", "(0 - 7) / 2", "n:-3"},
                    ValueCase{"", "(0 - 7) % 3", "n:-1"}, ValueCase{"", "7 % (0 - 3)", "n:1"},
                    // Wrap-around instead of traps.
                    ValueCase{"", "2147483647 + 1", "n:-2147483648"},
                    ValueCase{"", "0 - 2147483647 - 2", "n:2147483647"},
                    ValueCase{"", "65536 * 65536", "n:0"}, ValueCase{"", "2 * 1073741824", "n:-2147483648"},
                    ValueCase{"m = 0 - 2147483647 - 1;", "m / (0 - 1)", "n:-2147483648"},
                    ValueCase{"m = 0 - 2147483647 - 1;", "m % (0 - 1)", "n:0"},
                    // Literals beyond 32 bits hold at the largest number.
                    ValueCase{"", "2147483648", "n:2147483647"},
                    ValueCase{"", "99999999999999999999999999", "n:2147483647"},
                    ValueCase{"", "00012", "n:12"}));

// The left operand decides +: a string on the left concatenates, and a number on the left reads
// the right side's leading digits. So "12abc" gives 12, leading blanks and a sign are allowed, a
// sign followed by a space gives 0, and out-of-range text clamps to either 32-bit limit. Length
// counts the line break inside 'a\nb', giving 3.
INSTANTIATE_TEST_SUITE_P(
    Conversions, Expressions,
    testing::Values(ValueCase{"", "\"a\" + 1", "s:a1"}, ValueCase{"", "1 + \"2\"", "n:3"},
                    ValueCase{"", "0 + \"12abc\"", "n:12"}, ValueCase{"", "\"12abc\" + 0", "s:12abc0"},
                    ValueCase{"", "0 + \" \t-5x\"", "n:-5"}, ValueCase{"", "0 + \"+8\"", "n:8"},
                    ValueCase{"", "0 + \"abc\"", "n:0"}, ValueCase{"", "0 + \"- 5\"", "n:0"},
                    ValueCase{"", "0 + \"99999999999\"", "n:2147483647"},
                    ValueCase{"", "0 + \"-99999999999\"", "n:-2147483648"},
                    ValueCase{"", "\"x\" + (0 - 12)", "s:x-12"},
                    ValueCase{"", "'say \"hi\"'", "s:say \"hi\""},
                    ValueCase{"s = \"abc\";", "s.Length", "n:3"}, ValueCase{"s = \"\";", "s.Length", "n:0"},
                    ValueCase{"s = 'a\nb';", "s.Length", "n:3"}));

// A number on either side makes == numeric, so 10 == "10abc" is 1; two strings compare exactly and
// case-sensitively. Results are 1 or 0 and chain left to right: 2 < 3 == 1 is (1) == 1.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, Expressions,
    testing::Values(ValueCase{"", "\"10\" == 10", "n:1"}, ValueCase{"", "10 == \"10\"", "n:1"},
                    ValueCase{"", "10 == \"10abc\"", "n:1"}, ValueCase{"", "\"10\" == \"10 \"", "n:0"},
                    ValueCase{"", "\"abc\" == \"ABC\"", "n:0"}, ValueCase{"", "\"abc\" != \"ABC\"", "n:1"},
                    ValueCase{"", "\"10\" < \"9\"", "n:0"}, ValueCase{"", "3 <= 3", "n:1"},
                    ValueCase{"", "3 > 3", "n:0"}, ValueCase{"", "3 >= 3", "n:1"},
                    ValueCase{"", "2 < 3 == 1", "n:1"}, ValueCase{"", "1 == 1 == 1", "n:1"},
                    ValueCase{"", "1 + 1 == 2", "n:1"}));

// && and || return an operand converted to a number: "7 up" && "3" gives 3 and 0 || "7 up" gives
// 7. The undefined name is never evaluated because the left side decides, and "abc" counts as 0.
// && binds tighter, so 1 || 0 && 0 is 1. Indexing a plain variable writes the variable itself, and
// reading any index gives its value.
INSTANTIATE_TEST_SUITE_P(
    Logic, Expressions,
    testing::Values(ValueCase{"", "1 && 5", "n:5"}, ValueCase{"", "\"7 up\" && \"3\"", "n:3"},
                    ValueCase{"", "0 && undefined", "n:0"}, ValueCase{"", "\"abc\" && undefined", "n:0"},
                    ValueCase{"", "1 || undefined", "n:1"}, ValueCase{"", "0 || \"7 up\"", "n:7"},
                    ValueCase{"", "0 || 0", "n:0"}, ValueCase{"", "1 || 0 && 0", "n:1"},
                    ValueCase{"", "(x = 4)", "n:4"}, ValueCase{"x = 1;", "(x[3] = 7)", "n:7"},
                    ValueCase{"x = 1; x[3] = 7;", "x", "n:7"}, ValueCase{"x = 1;", "x[5]", "n:1"}));

// text is the detail the failure carries: a name, an operator or nothing.
struct ErrorCase {
    std::string script;
    int code;
    std::string text;
};

class ExpressionErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ExpressionErrors, RaiseTheirCode) {
    const ErrorCase& c = GetParam();
    auto host = CapturingHost();
    const ScriptRunResult result = RunTestScript(host, c.script);
    EXPECT_EQ(result.outcome, ScriptOutcome::Failed) << c.script;
    EXPECT_EQ(result.code, c.code) << c.script << "\n" << result.report;
    EXPECT_EQ(result.text, c.text) << c.script;
}

// Division by zero, including by a string reading as 0, is 1073. An object as the left operand
// gives 1071 naming the operator; on the right it gives 1030, or 1031 after a string. A
// 64-character name before the dot gives 1040, and endless doubling of a string gives 1075.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionErrors,
    testing::Values(ErrorCase{"x = 1 / 0;", 1073, ""}, ErrorCase{"x = 1 % (5 - 5);", 1073, ""},
                    ErrorCase{"x = 1 / \"abc\";", 1073, ""}, ErrorCase{"x = y;", 1053, "y"},
                    ErrorCase{"x = y.Length;", 1053, "y"}, ErrorCase{"a = b = 1;", 1070, ""},
                    ErrorCase{"(x) + 1 = 2;", 1070, ""}, ErrorCase{"1 = 2;", 1070, ""},
                    ErrorCase{"x = 5; y = x.Length;", 1032, "x.Length"},
                    ErrorCase{"s = \"abc\"; n = s.Foo;", 1052, "Foo"},
                    ErrorCase{"s = \"abc\"; s.Length = 2;", 1032, "s"}, ErrorCase{"x[0 - 1] = 7;", 1061, "x"},
                    ErrorCase{"x = 1; y = x[0 - 1];", 1061, "x"}, ErrorCase{"x[1, 2] = 7;", 1060, "x"},
                    ErrorCase{"x = 1; y = x[];", 1060, "x"}, ErrorCase{"x = term + 1;", 1071, "+"},
                    ErrorCase{"x = 1 + term;", 1030, ""}, ErrorCase{"x = \"a\" + sys;", 1031, ""},
                    ErrorCase{"x = term == term;", 1071, "=="}, ErrorCase{"x = 1 < sys;", 1030, ""},
                    ErrorCase{"if (term) x = 1;", 1030, ""},
                    ErrorCase{"function f(c) { } x = f + 1;", 1071, "+"},
                    ErrorCase{"x = MessageBox(\"hi\");", 1072, "x"},
                    ErrorCase{"x = 5; x.Foo();", 1050, "x.Foo"}, ErrorCase{"x = y.Foo();", 1053, "y"},
                    ErrorCase{"x = 1; x.y = 2;", 1032, "x"},
                    ErrorCase{"a123456789012345678901234567890123456789012345678901234567890123.b = 1;", 1040,
                              "a123456789012345678901234567890123456789012345678901234567890123"},
                    ErrorCase{"s = \"x\"; while (1) s = s + s;", 1075, ""}));

// One character shorter than the 1040 case passes the length check and fails only as an unknown
// name.
TEST(Expressions, ObjectPartOfSixtyThreeCharactersIsLookedUp) {
    CFakeScriptHost host;
    const ScriptRunResult result =
        RunTestScript(host, "x = a12345678901234567890123456789012345678901234567890123456789012.b;");
    EXPECT_EQ(result.code, 1053);
}

TEST(Expressions, CallOnAStringDoesNothing) {
    auto host = CapturingHost();
    const ScriptRunResult result = RunTestScript(host, "s = \"abc\"; s.Foo(1, 2); term.R = s;");
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(Describe(host.captured["R"]), "s:abc");
}

TEST(Expressions, RuntimeErrorsReportTheLineOfTheFailingStatement) {
    CFakeScriptHost host;
    const ScriptRunResult result = RunTestScript(host, "x = 1;\n\n// note\ny = 4 /\n 0;\nz = 2;\n");
    EXPECT_EQ(result.code, 1073);
    EXPECT_EQ(result.line, 4);
    EXPECT_EQ(result.report, "Script Error:\n\n<No Name> (Line 4) : E1073 Division by zero");
}

}  // namespace
