// zvrun on a Local session: scripts that send and wait, settings, errors,
// time-outs and scripts that never end on their own.
#include <gtest/gtest.h>

#include <signal.h>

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
    // Every character sent before the wait reaches it: the script keeps the
    // echoed text while it computes, and nothing is dropped or deadlocks.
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
    {"CallbackLoopsForever",
     "function f(c) { while (1) { } }\nterm.Send(\"a\");\nterm.Wait(\"zz\", 0, f);\n"},
    // Text arrives for the script while it computes forever.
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

// A command that the script runs ends with the session: zvrun ends within a
// second of its time-out and leaves nothing of the command behind.
TEST(ZvrunEndless, TimeOutEndsARunningCommand) {
    CScratch scratch;
    const std::string pidFile = scratch.Path() + "/cmd.pid";
    const RunResult result = scratch.Run(
        {"--local", "--timeout", "1",
         scratch.Write("cmd.zvs", "sys.System(\"echo $$ > cmd.pid; exec sleep 8 >/dev/null 2>&1\");\n")});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("zvrun: timed out after 1 seconds"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("did not stop in time"), std::string::npos) << result.err;
    EXPECT_LT(result.elapsed, 2500ms);  // the second after the time-out, and zvrun's own start
    EXPECT_TRUE(ProcessEnded(pidFile));
}

// SIGINT and SIGTERM end the session cleanly, the script's command with it,
// with the exit status 128 + the signal's number.
struct SignalCase {
    const char* name;
    int signal;
};

class ZvrunSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ZvrunSignalTest, EndsTheSessionAndItsCommand) {
    CScratch scratch;
    const std::string pidFile = scratch.Path() + "/cmd.pid";
    const int signal = GetParam().signal;
    RunExtras extras;
    extras.guard = 20s;
    extras.whileRunning = [&](pid_t zvrun) {
        if (WaitForFile(pidFile)) {
            ::kill(zvrun, signal);
        }
    };
    const RunResult result = scratch.Run(
        {"--local", scratch.Write("cmd.zvs", "sys.System(\"echo $$ > cmd.pid; exec sleep 30\");\n")}, extras);
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_NE(result.err.find(std::string("zvrun: stopped by ") + GetParam().name), std::string::npos)
        << result.err;
    EXPECT_LT(result.elapsed, 10s);
    EXPECT_TRUE(ProcessEnded(pidFile));
}

INSTANTIATE_TEST_SUITE_P(Signals, ZvrunSignalTest,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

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
