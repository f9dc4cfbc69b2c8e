// zvrun's inputs and outputs: a script or a session file given as a pipe or a
// FIFO is read once, and output that cannot be written is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"
#include "zvrun_test_support.h"

namespace zvrun_test {
namespace {

// A bash command line and what it must give.
struct ShellCase {
    const char* name;
    const char* command;
    int status;
    std::vector<std::string> errorTexts;  // each must appear on standard error
};

void ExpectRun(const ShellCase& c, const RunResult& result) {
    EXPECT_EQ(result.status, c.status) << c.command << "\n" << result.err;
    for (const std::string& text : c.errorTexts) {
        EXPECT_NE(result.err.find(text), std::string::npos) << "missing \"" << text << "\" in:\n"
                                                            << result.err;
    }
}

class ZvrunInputTest : public ::testing::TestWithParam<ShellCase> {};

// A saved Local session with the user "bob", and a script that names the
// user; both may be given through pipes.
TEST_P(ZvrunInputTest, PipesAreReadOnce) {
    CScratch scratch;
    CSessionSettings settings;
    settings.SetInt(setting::HostType, 2);
    settings.SetString(setting::UserID, "bob");
    std::string error;
    ASSERT_TRUE(SaveSessionFile(scratch.Path() + "/bob.zvq", settings, KeyMap(), {}, error)) << error;
    scratch.Write("user.zvs", "MessageBox(\"user \" + term.UserID);\n");
    ExpectRun(GetParam(), scratch.RunShell(GetParam().command, 20s));
}

const ShellCase kInputCases[] = {
    // Read twice, the second reading found nothing and the run "succeeded".
    {"ScriptFromProcessSubstitution",
     "\"$ZVRUN\" --local <(printf 'x = = ;')",
     1,
     {"Script Error:\n\n/dev/fd/", " (Line 1) : E1011 Unexpected character\n"}},
    {"ScriptFromStandardInput",
     "printf 'x = 1;\\ny = = ;' | \"$ZVRUN\" --local /dev/stdin",
     1,
     {"Script Error:\n\n/dev/stdin (Line 2) : E1011 Unexpected character\n"}},
    // Read twice, a FIFO waited for a second writer that never came.
    {"ScriptFromFifo",
     "mkfifo in.zvs && { cat user.zvs > in.zvs & } && \"$ZVRUN\" --local in.zvs",
     0,
     {"user \n"}},
    {"SessionFileFromProcessSubstitution",
     "\"$ZVRUN\" --session <(cat bob.zvq) <(cat user.zvs)",
     0,
     {"user bob\n"}},
    {"SessionFileFromFifo",
     "mkfifo s.zvq && { cat bob.zvq > s.zvq & } && \"$ZVRUN\" --session s.zvq user.zvs",
     0,
     {"user bob\n"}},
    {"DamagedSessionFromPipe",
     "\"$ZVRUN\" --session <(printf 'not a session') user.zvs",
     4,
     {"Unexpected file format."}},
    {"FolderAsScript", "\"$ZVRUN\" --local .", 4, {"zvrun: cannot read script file .: Is a directory\n"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ZvrunInputTest, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<ShellCase>& info) { return info.param.name; });

class ZvrunOutputTest : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ZvrunOutputTest, UnwrittenOutputIsAFailure) {
    CScratch scratch;
    scratch.Write("ok.zvs", "MessageBox(\"done\");\n");
    scratch.Write("bad.zvs", "x = = ;\n");
    scratch.Write("quiet.zvs", "x = 1;\n");
    ExpectRun(GetParam(), scratch.RunShell(GetParam().command));
}

const ShellCase kOutputCases[] = {
    {"ScreenToClosedOutput",
     "\"$ZVRUN\" --local --screen ok.zvs >&-",
     5,
     {"done\n", "zvrun: cannot write the screen to standard output: Bad file descriptor\n"}},
    {"ScreenToFullDevice",
     "\"$ZVRUN\" --local --screen ok.zvs >/dev/full",
     5,
     {"zvrun: cannot write the screen to standard output: No space left on device\n"}},
    // The script error came first and keeps its status; the lost screen is still told.
    {"ScriptErrorKeepsItsStatus",
     "\"$ZVRUN\" --local --screen bad.zvs >&-",
     1,
     {"E1011", "zvrun: cannot write the screen"}},
    {"HelpToClosedOutput", "\"$ZVRUN\" --help >&-", 5, {"zvrun: cannot write the usage text: "}},
    // Message boxes are the script's output on standard error.
    {"MessagesToClosedError", "\"$ZVRUN\" --local ok.zvs 2>&-", 5, {}},
    {"MessagesToFullDevice", "\"$ZVRUN\" --local ok.zvs 2>/dev/full", 5, {}},
    // Closed descriptors are no failure while nothing is written to them.
    {"QuietScriptWithClosedOutputs", "\"$ZVRUN\" --local quiet.zvs >&- 2>&-", 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Outputs, ZvrunOutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<ShellCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zvrun_test
