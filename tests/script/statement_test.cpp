// Statements and whole programs, checked through the calls the fake host records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/script/script_test_support.h"

namespace {

using Calls = std::vector<std::string>;

// Gives term.UserID and term.Password the values that the login and dollar-shortcut cases expect
// to see sent: alice and secret.
CFakeScriptHost LoginHost() {
    CFakeScriptHost host;
    host.settings["UserID"] = ScriptValue::String("alice");
    host.settings["Password"] = ScriptValue::String("secret");
    return host;
}

struct ProgramCase {
    const char* name;
    std::string script;
    // Wait and Get consume this text from the front, and what they leave stays in host.incoming,
    // as the callback test checks.
    std::string incoming;  // text the host displays
    Calls expected;
};

class Programs : public testing::TestWithParam<ProgramCase> {};

TEST_P(Programs, MakeTheExpectedCalls) {
    const ProgramCase& c = GetParam();
    CFakeScriptHost host = LoginHost();
    host.incoming = c.incoming;
    // Runs under the default text-script name and not as host-started. Code 0 means no error was
    // raised, and the recorded calls must match in order.
    const ScriptRunResult result = RunTestScript(host, c.script);
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(result.outcome, ScriptOutcome::Finished);
    EXPECT_EQ(host.calls, c.expected);
}

// Recorded calls read "Wait:pattern:timeout" and "Get:count:timeout", with the timeout in
// milliseconds or "none": Wait with 5 records 5000, and Get(10, 2) records 2000. The conditions
// cases expect the strings "0" and "abc" to count as false and "7 days" as true. A Wait on "zz"
// that finds nothing returns an empty string, sent as "[]". Get(10, 2) with only "def" left gives
// those three characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Programs,
    testing::Values(
        ProgramCase{
            "if_else",
            "x = 1; if (x == 1) send(\"a\"); else send(\"b\"); if (x == 2) send(\"c\"); else send(\"d\");",
            "", Calls{"Send:a", "Send:d"}},
        ProgramCase{"else_binds_to_nearest_if", "if (0) if (1) send(\"a\"); else send(\"b\"); send(\"c\");",
                    "", Calls{"Send:c"}},
        ProgramCase{"string_conditions",
                    "if (\"0\") send(\"a\"); else send(\"b\"); if (\"abc\") send(\"c\"); else send(\"d\");"
                    "if (\"7 days\") send(\"e\"); else send(\"f\");",
                    "", Calls{"Send:b", "Send:d", "Send:e"}},
        ProgramCase{"while_loop", "i = 0; while (i < 3) { send(\"n\" + i); i = i + 1; }", "",
                    Calls{"Send:n0", "Send:n1", "Send:n2"}},
        ProgramCase{"nested_blocks", "{ { send(\"a\"); } send(\"b\"); } { }", "", Calls{"Send:a", "Send:b"}},
        // A return outside a function ends the script at once, even in a loop.
        ProgramCase{"return_in_loop", "i = 0; while (1) { send(\"x\"); return; send(\"y\"); } send(\"z\");",
                    "", Calls{"Send:x"}},
        ProgramCase{"return_in_block", "send(\"a\"); { return; send(\"b\"); } send(\"c\");", "",
                    Calls{"Send:a"}},
        ProgramCase{"return_at_top", "send(\"a\"); return; send(\"b\");", "", Calls{"Send:a"}},
        ProgramCase{"function_definition_does_nothing", "function f(c) { send(\"never\"); } send(\"a\");", "",
                    Calls{"Send:a"}},
        // The default login script.
        ProgramCase{"login_script",
                    "term.Wait(\"name:|NAME:|login:|LOGIN:\");\r\nterm.Send(term.UserID+\"<CR>\");\r\n"
                    "term.Wait(\"word:|WORD:\");\r\nterm.Send(term.Password+\"<CR>\");\r\n",
                    "Welcome\r\nlogin: Password: ",
                    Calls{"Wait:name:|NAME:|login:|LOGIN::none", "Send:alice<CR>", "Wait:word:|WORD::none",
                          "Send:secret<CR>"}},
        ProgramCase{"dollar_shortcut", "send($UserID + $Password);", "", Calls{"Send:alicesecret"}},
        ProgramCase{"wait_result",
                    "r = term.Wait(\"ok|Login:\", 5); send(r); r = wait(\"zz\"); send(\"[\" + r + \"]\");",
                    "xx Login: ok", Calls{"Wait:ok|Login::5000", "Send:Login:", "Wait:zz:none", "Send:[]"}},
        ProgramCase{"get", "send(term.Get(3)); send(term.Get(10, 2));", "abcdef",
                    Calls{"Get:3:none", "Send:abc", "Get:10:2000", "Send:def"}}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// Five characters (a, b, c, $ and space) reach f before the pattern "$ " completes. So n is 5,
// seen ends with the match itself, and the wait leaves "rest" unread.
TEST(Callbacks, RunForEveryCharacterUntilTheMatchIncludingIt) {
    CFakeScriptHost host = LoginHost();
    host.captured["R"] = ScriptValue();
    host.captured["S"] = ScriptValue();
    host.incoming = "abc$ rest";
    const ScriptRunResult result = RunTestScript(host,
                                                 "n = 0; seen = \"\";\n"
                                                 "function f(c) { n = n + 1; seen = seen + c; }\n"
                                                 "term.Wait(\"$ \", 0, f);\n"
                                                 "term.R = n; term.S = seen;");
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(Describe(host.captured["R"]), "n:5");
    EXPECT_EQ(Describe(host.captured["S"]), "s:abc$ ");
    EXPECT_EQ(host.incoming, "rest");
}

TEST(Callbacks, ReturnInsideAFunctionHasNoEffect) {
    auto host = CapturingHost();
    host.incoming = "axbxc!";
    const ScriptRunResult result = RunTestScript(host,
                                                 "n = 0;\n"
                                                 "function f(c) { if (c == \"x\") return; n = n + 1; }\n"
                                                 "term.Wait(\"!\", 0, f); term.R = n;");
    EXPECT_EQ(result.code, 0) << result.report;
    // n is 6, one for each character of "axbxc!", so the return taken for each x does not skip the
    // increment that follows it.
    EXPECT_EQ(Describe(host.captured["R"]), "n:6");
}

// The error the runner should report: its code, the script line it points at, and its text, which
// is often the name of the function involved.
struct CallbackErrorCase {
    const char* name;
    std::string script;
    int code;
    int line;
    std::string text;
};

class CallbackErrors : public testing::TestWithParam<CallbackErrorCase> {};

TEST_P(CallbackErrors, EndTheScript) {
    const CallbackErrorCase& c = GetParam();
    CFakeScriptHost host;
    host.incoming = "abc";
    // The appended send sits on a line after the script, so finding no "Send:after" shows that the
    // error ended the run.
    const ScriptRunResult result = RunTestScript(host, c.script + "\nsend(\"after\");");
    EXPECT_EQ(result.code, c.code) << result.report;
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.text, c.text);
    for (const std::string& call : host.calls) {
        EXPECT_NE(call, "Send:after");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackErrors,
    testing::Values(
        CallbackErrorCase{"no_parameter", "function f() { }\nterm.Wait(\"c\", 0, f);", 1021, 2, "f"},
        CallbackErrorCase{"not_a_function", "term.Wait(\"c\", 0, \"f\");", 1021, 1, "Wait"},
        CallbackErrorCase{"waits_itself", "function f(c) {\n term.Wait(\"x\");\n}\nterm.Wait(\"c\", 0, f);",
                          1071, 2, "Wait"},
        CallbackErrorCase{"gets_itself", "function f(c) {\n x = term.Get(1);\n}\nterm.Wait(\"c\", 0, f);",
                          1071, 2, "Get"},
        CallbackErrorCase{"error_inside", "function f(c) {\n\n x = 1 / 0;\n}\nterm.Wait(\"c\", 0, f);", 1073,
                          3, ""}),
    [](const testing::TestParamInfo<CallbackErrorCase>& info) { return std::string(info.param.name); });

TEST(Running, StopRequestEndsAnEndlessLoopQuietly) {
    CFakeScriptHost host;
    // The fake host's stopAfterPolls budget ends the endless loop. Stopped with code 0 shows that
    // a stop is not turned into an error.
    host.stopAfterPolls = 1000;
    const ScriptRunResult result = RunTestScript(host, "while (1) { }");
    EXPECT_EQ(result.outcome, ScriptOutcome::Stopped);
    EXPECT_EQ(result.code, 0);
}

TEST(Running, StopRequestEndsAnEndlessCallback) {
    CFakeScriptHost host;
    host.stopAfterPolls = 1000;
    // One incoming character that does not match "y" hands control to the endless callback, so the
    // stop must reach into the callback.
    host.incoming = "x";
    const ScriptRunResult result =
        RunTestScript(host, "function f(c) { while (1) { } } term.Wait(\"y\", 0, f);");
    EXPECT_EQ(result.outcome, ScriptOutcome::Stopped);
}

TEST(Running, EmptyScriptFinishes) {
    CFakeScriptHost host;
    // Neither an empty text nor one holding only a comment is an error; both finish normally.
    EXPECT_EQ(RunTestScript(host, "").outcome, ScriptOutcome::Finished);
    EXPECT_EQ(RunTestScript(host, "  // only a comment\n").outcome, ScriptOutcome::Finished);
}

}  // namespace
