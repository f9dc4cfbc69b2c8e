// zvrun on a Local session: scripts that send and wait, settings, errors,
// time-outs and scripts that never end on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zvrun_test_support.h"

namespace zvrun_test {
namespace {

struct ScriptCase {
    const char* name;
    std::vector<std::string> options;  // before the script file
    const char* script;
    int status;
    std::vector<std::string> errorTexts;  // each must appear on standard error
};

class ZvrunLocalTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ZvrunLocalTest, RunsScript) {
    const ScriptCase& c = GetParam();
    CScratch scratch;
    std::vector<std::string> arguments = c.options;
    arguments.push_back(scratch.Write("case.zvs", c.script));
    const RunResult result = scratch.Run(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    for (const std::string& text : c.errorTexts) {
        EXPECT_NE(result.err.find(text), std::string::npos) << "missing \"" << text << "\" in:\n"
                                                            << result.err;
    }
}

const ScriptCase kScriptCases[] = {
    {"SendThenWaitSeesEchoedText",
     {"--local"},
     "term.Send(\"hello world<CR><LF>\");\n"
     "x = term.Wait(\"world\");\n"
     "MessageBox(\"matched \" + x);\n",
     0,
     {"matched world\n"}},
    {"SettingsAreSetAndRead",
     {"--local"},
     "term.Columns = 132;\n"
     "MessageBox(\"columns \" + term.Columns);\n"
     "term.UserID = \"alice\";\n"
     "MessageBox(\"user \" + term.UserID);\n"
     "term.ButtonCaption[2] = \"Go\";\n"
     "MessageBox(\"button \" + term.ButtonCaption[2]);\n"
     "term.Lines = 48;\n"
     "MessageBox(\"pages \" + term.Pages);\n",
     0,
     {"columns 132\n", "user alice\n", "button Go\n", "pages 3\n"}},
    // Every character sent before the wait reaches it: the reader holds the
    // echoed text while the script computes and neither drops nor deadlocks.
    {"NothingSentIsLostBeforeTheWait",
     {"--local"},
     "n = 0;\n"
     "function count(c) { n = n + 1; }\n"
     "i = 0;\n"
     "while (i < 2000) { term.Send(\"0123456789\"); i = i + 1; }\n"
     "term.Send(\"END\");\n"
     "x = term.Wait(\"END\", 0, count);\n"
     "MessageBox(\"count \" + n);\n",
     0,
     {"count 20003\n"}},
    // With local echo on a Local session every byte comes twice (echo, then loop-back).
    {"LocalEchoDoublesWithoutLoss",
     {"--local", "--set", "LocalEcho=1"},
     "n = 0;\n"
     "function count(c) { n = n + 1; }\n"
     "i = 0;\n"
     "while (i < 1000) { term.Send(\"0123456789\"); i = i + 1; }\n"
     "term.Send(\"END\");\n"
     "x = term.Wait(\"END\", 0, count);\n"
     "MessageBox(\"count \" + n);\n",
     0,
     {"count 20003\n"}},
    {"SyntaxErrorReportsFileAndLine",
     {"--local"},
     "x = 1;\ny = 2;\nz = 3;\na = 4 5;\n",
     1,
     {"Script Error:\n\n", "case.zvs (Line 4) : E1011 Unexpected character\n"}},
    {"DivisionByZeroIsAScriptError", {"--local"}, "x = 0;\ny = 5 / x;\n", 1, {"(Line 2) : E1073"}},
    {"ColumnsOutsideThePagesIsRefused", {"--local"}, "term.Columns = 100;\n", 1, {"E1084", "\"Columns\""}},
    {"HostScriptCannotBeAssigned", {"--local"}, "term.HostScript = 1;\n", 1, {"E1081"}},
    {"DoMenuFindsNothingWithoutMenus", {"--local"}, "term.DoMenu(\"Edit: Copy\");\n", 1, {"E1083"}},
    {"HugeStringsEndTheScript", {"--local"}, "s = \"x\";\nwhile (1) { s = s + s; }\n", 1, {"E1075"}},
    {"WaitInsideACallbackIsAnError",
     {"--local"},
     "function f(c) { term.Wait(\"y\"); }\n"
     "term.Send(\"x\");\n"
     "term.Wait(\"zz\", 0, f);\n",
     1,
     {"Script Error:"}},
    // A host-started script may not run commands unless HostScript allows it.
    {"HostStartedScriptIsProtected",
     {"--local"},
     "term.Send('<ESC>P$tsys.System(\"true\"); term.Send(\"hostran\");<ESC>\\x5c');\n"
     "MessageBox(\"saw [\" + term.Wait(\"hostran\", 3) + \"]\");\n",
     0,
     {"E1091 Protected script function disabled: \"System\"", "saw []\n"}},
    {"HostScriptSettingAllowsProtectedFunctions",
     {"--local", "--set", "HostScript=1"},
     "term.Send('<ESC>P$tsys.System(\"true\"); term.Send(\"hostran\");<ESC>\\x5c');\n"
     "MessageBox(\"saw [\" + term.Wait(\"hostran\", 10) + \"]\");\n",
     0,
     {"saw [hostran]\n"}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ZvrunLocalTest, ::testing::ValuesIn(kScriptCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

// Scripts that never end on their own stop cooperatively when the time runs out.
struct EndlessCase {
    const char* name;
    const char* script;
};

class ZvrunEndlessTest : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(ZvrunEndlessTest, TimeOutEndsTheSession) {
    CScratch scratch;
    const RunResult result =
        scratch.Run({"--local", "--timeout", "1", scratch.Write("endless.zvs", GetParam().script)});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("zvrun: timed out after 1 seconds"), std::string::npos) << result.err;
    EXPECT_LT(result.elapsed, 10s);
}

const EndlessCase kEndlessCases[] = {
    {"LoopForever", "while (1) { }\n"},
    {"WaitForever", "term.Wait(\"never\");\n"},
    {"SleepLong", "sys.Sleep(100000000);\n"},
    {"CallbackLoopsOnTheReader",
     "function f(c) { while (1) { } }\nterm.Send(\"a\");\nterm.Wait(\"zz\", 0, f);\n"},
    // The host keeps the reader busy while the script computes forever.
    {"LoopWhileTextIsHeld", "term.Send(\"pending text\");\nwhile (1) { }\n"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ZvrunEndlessTest, ::testing::ValuesIn(kEndlessCases),
                         [](const ::testing::TestParamInfo<EndlessCase>& info) { return info.param.name; });

TEST(ZvrunScreen, PrintsTheFinalPage) {
    CScratch scratch;
    const RunResult result =
        scratch.Run({"--local", "--screen",
                     scratch.Write("s.zvs", "term.Send(\"first<CR><LF>second\");\nterm.Wait(\"nd\");\n")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("first\nsecond\n\n", 0), 0u) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 24);
}

// A command that the script runs cannot be stopped cooperatively: zvrun
// still ends, a few seconds after the time-out.
TEST(ZvrunEndless, LongCommandDoesNotHoldTheExit) {
    CScratch scratch;
    const RunResult result =
        scratch.Run({"--local", "--timeout", "1",
                     scratch.Write("cmd.zvs", "sys.System(\"exec sleep 8 >/dev/null 2>&1\");\n")});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("zvrun: the script did not stop in time"), std::string::npos) << result.err;
    EXPECT_LT(result.elapsed, 8s);
}

// A page arrangement that a script assigns reaches the engine at once.
TEST(ZvrunScreen, AssignedLinesChangeThePage) {
    CScratch scratch;
    const RunResult result =
        scratch.Run({"--local", "--screen", scratch.Write("s.zvs", "term.Lines = 36;\nterm.Send(\"x\");\n")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 36) << result.out;
}

TEST(ZvrunScreen, DeepNestingIsAnErrorNotACrash) {
    CScratch scratch;
    const std::string script = "x = " + std::string(200000, '(') + "1;\n";
    const RunResult result = scratch.Run({"--local", scratch.Write("deep.zvs", script)});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("Script Error:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zvrun_test
