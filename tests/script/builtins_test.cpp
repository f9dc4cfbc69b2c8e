// The built-in objects: settings as term properties, protected functions,
// sys methods, files, and the error report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/stdio_file.h"
#include "tests/script/script_test_support.h"

namespace {

using Calls = std::vector<std::string>;

// A fake host with the settings, arrays, menu path and capture slot the scripts use, and a
// validator that accepts only 80 or 132 for Columns.
CFakeScriptHost SessionHost() {
    CFakeScriptHost host;
    host.settings["UserID"] = ScriptValue::String("alice");
    host.settings["Password"] = ScriptValue::String("secret");
    host.settings["Script"] = ScriptValue::String("login");
    host.settings["LoginScript"] = ScriptValue::Number(1);
    host.settings["HostScript"] = ScriptValue::Number(0);
    host.settings["Columns"] = ScriptValue::Number(80);
    host.settings["FontName"] = ScriptValue::String("Courier New");
    // 32 elements, so index 31 is the last valid one and 32 or 40 fail with 1081.
    host.arrays["ButtonCaption"] = std::vector<ScriptValue>(32, ScriptValue::String(""));
    host.arrays["ButtonAction"] = std::vector<ScriptValue>(32, ScriptValue::Number(0));
    // R is a capture slot: a script assigns term.R to hand a value back to the test.
    host.captured["R"] = ScriptValue();
    host.menuPaths.insert("Edit: Copy");
    // As the settings pages: 80 or 132 columns only.
    host.validate = [](const std::string& key, const ScriptValue& value) {
        return key != "Columns" || value.NumberValue() == 80 || value.NumberValue() == 132;
    };
    return host;
}

// Assigned values take the setting's existing type: "132 wide" becomes 132 for numeric Columns, 12
// becomes "12" for string FontName, "2" becomes 2 in a numeric array; R then reads 132 + 2 = 134.
TEST(TermProperties, ReadAndAssignSettings) {
    CFakeScriptHost host = SessionHost();
    const ScriptRunResult result = RunTestScript(host,
                                                 "term.Columns = \"132 wide\";\n"
                                                 "term.FontName = 12;\n"
                                                 "term.ButtonCaption[0] = \"Go\";\n"
                                                 "term.ButtonAction[31] = \"2\";\n"
                                                 "term.R = term.Columns + term.ButtonAction[31];");
    ASSERT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(Describe(host.settings["Columns"]), "n:132");
    EXPECT_EQ(Describe(host.settings["FontName"]), "s:12");
    EXPECT_EQ(Describe(host.arrays["ButtonCaption"][0]), "s:Go");
    EXPECT_EQ(Describe(host.arrays["ButtonAction"][31]), "n:2");
    EXPECT_EQ(Describe(host.captured["R"]), "n:134");
}

// Setting Lines or Pages also rewrites the other so Lines × Pages stays 144, the starting 24 × 6,
// and in each pair the shrinking value is written first: Lines = 48 logs Pages=3 then Lines=48,
// Pages = 2 logs Pages=2 then Lines=72.
TEST(TermProperties, LinesAndPagesChangeTogetherWithoutLeavingThePageMemory) {
    CFakeScriptHost host = SessionHost();
    host.settings["Lines"] = ScriptValue::Number(24);
    host.settings["Pages"] = ScriptValue::Number(6);
    host.settings["SaveLines"] = ScriptValue::Number(800);
    const ScriptRunResult result = RunTestScript(
        host, "term.Lines = 48; term.Lines = \"24\"; term.Pages = 2; term.Pages = 6; term.SaveLines = 0;");
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(host.setLog, (std::vector<std::string>{"Pages=3", "Lines=48", "Lines=24", "Pages=6", "Pages=2",
                                                     "Lines=72", "Lines=24", "Pages=6", "SaveLines=0"}));
}

// One failing script: whether the host started it, the error code expected and the name or text
// the error carries.
struct ErrorCase {
    std::string script;
    bool hostInitiated;
    int code;
    std::string text;
};

class BuiltinErrors : public testing::TestWithParam<ErrorCase> {};

// Each case must fail with its code and text; the last check requires that a 1091 refusal never
// leaves a System call as the host's latest call.
TEST_P(BuiltinErrors, RaiseTheirCode) {
    const ErrorCase& c = GetParam();
    CFakeScriptHost host = SessionHost();
    const ScriptRunResult result = RunTestScript(host, c.script, c.hostInitiated);
    EXPECT_EQ(result.code, c.code) << c.script << "\n" << result.report;
    EXPECT_EQ(result.text, c.text) << c.script;
    EXPECT_EQ(host.calls.empty() || host.calls.back().rfind("System", 0) != 0 || c.code != 1091, true);
}

// 1081 covers unknown names, wrong case, indexing a plain setting, using a whole array, indexes
// past 31 and setting HostScript even from a user script; 1084 is a value the validator or range
// check refuses; 1030 and 1072 come from assigning the term object and a MessageBox result.
INSTANTIATE_TEST_SUITE_P(
    Settings, BuiltinErrors,
    testing::Values(ErrorCase{"x = term.NoSuchKey;", false, 1081, "NoSuchKey"},
                    ErrorCase{"term.NoSuchKey = 1;", false, 1081, "NoSuchKey"},
                    ErrorCase{"x = term.columns;", false, 1081, "columns"},
                    ErrorCase{"term.HostScript = 1;", false, 1081, "HostScript"},
                    ErrorCase{"x = term.ButtonCaption[32];", false, 1081, "ButtonCaption"},
                    ErrorCase{"x = term.ButtonCaption;", false, 1081, "ButtonCaption"},
                    ErrorCase{"x = term.Columns[0];", false, 1081, "Columns"},
                    ErrorCase{"term.ButtonCaption[40] = 1;", false, 1081, "ButtonCaption"},
                    ErrorCase{"term.Columns = 100;", false, 1084, "Columns"},
                    ErrorCase{"term.Columns = \"wide\";", false, 1084, "Columns"},
                    ErrorCase{"term.Lines = 30;", false, 1084, "Lines"},
                    ErrorCase{"term.Pages = 0;", false, 1084, "Pages"},
                    ErrorCase{"term.SaveLines = 0 - 1;", false, 1084, "SaveLines"},
                    ErrorCase{"term.Columns = term;", false, 1030, ""},
                    ErrorCase{"term.Columns = MessageBox(\"x\");", false, 1072, "term.Columns"}));

// Host-started scripts with HostScript at 0 get 1091 for System and OpenFile in both forms, for
// reading Password through term or $, and for writing Script, LoginScript, UserID, Password or
// HostScript.
INSTANTIATE_TEST_SUITE_P(Protected, BuiltinErrors,
                         testing::Values(ErrorCase{"x = sys.System(\"ls\");", true, 1091, "System"},
                                         ErrorCase{"f = sys.OpenFile(\"/tmp/x\", \"w\");", true, 1091,
                                                   "OpenFile"},
                                         ErrorCase{"x = System(\"ls\");", true, 1091, "System"},
                                         ErrorCase{"x = term.Password;", true, 1091, "Password"},
                                         ErrorCase{"x = $Password;", true, 1091, "Password"},
                                         ErrorCase{"term.Script = \"x\";", true, 1091, "Script"},
                                         ErrorCase{"term.LoginScript = 1;", true, 1091, "LoginScript"},
                                         ErrorCase{"term.UserID = \"x\";", true, 1091, "UserID"},
                                         ErrorCase{"term.Password = \"x\";", true, 1091, "Password"},
                                         ErrorCase{"term.HostScript = 1;", true, 1091, "HostScript"}));

// Grouped by code: 1051 for the calls listed first and for Flush, 1020 for too few arguments, 1082
// for a zero or negative Get length, 1075 for a huge one, 1083 for an unknown menu path, 1090 for
// a bad open mode, 1071 for using a closed file and 1052 for an unknown file property.
INSTANTIATE_TEST_SUITE_P(
    Methods, BuiltinErrors,
    testing::Values(
        ErrorCase{"Wait(\"x\");", false, 1051, "Wait"}, ErrorCase{"Send(\"x\");", false, 1051, "Send"},
        ErrorCase{"term.Foo();", false, 1051, "Foo"}, ErrorCase{"sys.Foo();", false, 1051, "Foo"},
        ErrorCase{"f();", false, 1051, "f"}, ErrorCase{"function f(c) { } f(\"x\");", false, 1051, "f"},
        ErrorCase{"term.Send();", false, 1020, "Send"}, ErrorCase{"term.Wait();", false, 1020, "Wait"},
        ErrorCase{"term.SendRaw();", false, 1020, "SendRaw"},
        ErrorCase{"x = sys.OpenFile(\"a\");", false, 1020, "OpenFile"},
        ErrorCase{"term.Send(sys);", false, 1031, ""}, ErrorCase{"x = term.Get(0);", false, 1082, ""},
        ErrorCase{"x = term.Get(0 - 5);", false, 1082, ""},
        ErrorCase{"x = term.Get(2000000000);", false, 1075, ""},
        ErrorCase{"term.DoMenu(\"Edit: Nothing\");", false, 1083, "Edit: Nothing"},
        ErrorCase{"f = sys.OpenFile(\"x\", \"q\");", false, 1090, "x"},
        ErrorCase{"f = sys.OpenFile(\"x\", \"w\"); f.Close(); f.Write(\"a\");", false, 1071, "Write"},
        ErrorCase{"f = sys.OpenFile(\"x\", \"w\"); f.Close(); f.Close();", false, 1071, "Close"},
        ErrorCase{"f = sys.OpenFile(\"x\", \"w\"); f.Flush();", false, 1051, "Flush"},
        ErrorCase{"f = sys.OpenFile(\"x\", \"w\"); y = f.Name;", false, 1052, "Name"},
        ErrorCase{"sys.X = 1;", false, 1081, "X"}));

// HostScript at 1 lifts the restrictions for host-started scripts: System returns the host's 3,
// adding the string Password leaves 3, and UserID can be set.
TEST(Protected, HostScriptSettingAllowsHostStartedScripts) {
    CFakeScriptHost host = SessionHost();
    host.settings["HostScript"] = ScriptValue::Number(1);
    host.systemResult = 3;
    const ScriptRunResult result =
        RunTestScript(host, "term.R = sys.System(\"dir\") + term.Password; term.UserID = \"bob\";", true);
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(Describe(host.captured["R"]), "n:3");
    EXPECT_EQ(Describe(host.settings["UserID"]), "s:bob");
    EXPECT_EQ(host.calls, Calls{"System:dir"});
}

// User-started scripts run System, set Script and read Password even with HostScript at 0; the 256
// from System comes back unchanged.
TEST(Protected, UserScriptsAreNeverRestricted) {
    CFakeScriptHost host = SessionHost();
    host.systemResult = 256;
    const ScriptRunResult result =
        RunTestScript(host, "term.R = System(\"true\"); term.Script = \"x\"; p = term.Password;", false);
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(Describe(host.captured["R"]), "n:256");
    EXPECT_EQ(Describe(host.settings["Script"]), "s:x");
}

// Calls reach the host with their arguments converted: 1 + 1 as 2, negative sleep and wait times
// as 0, and a Get length of 0 logged as none.
TEST(SysMethods, ReachTheHost) {
    CFakeScriptHost host = SessionHost();
    const ScriptRunResult result =
        RunTestScript(host,
                      "MessageBox(\"Done\"); sys.MessageBox(1 + 1);\n"
                      "sys.Sleep(250); sleep(0 - 5); sys.PlaySound(\"ding.wav\");\n"
                      "term.DoMenu(\"Edit: Copy\");\n"
                      "x = term.Wait(\"a\", 0 - 3); y = term.Get(1, 0);");
    EXPECT_EQ(result.code, 0) << result.report;
    EXPECT_EQ(host.calls, (Calls{"MessageBox:Done", "MessageBox:2", "Sleep:250", "Sleep:0",
                                 "PlaySound:ding.wav", "DoMenu:Edit: Copy", "Wait:a:0", "Get:1:none"}));
}

// Write appends text and numbers as text, so "one" then 2 gives one2; a file left open is closed
// when the script ends.
TEST(Files, WriteBytesAndCloseWhenTheScriptEnds) {
    CFakeScriptHost host = SessionHost();
    const ScriptRunResult result =
        RunTestScript(host,
                      "f = sys.OpenFile(\"a.txt\", \"w\"); f.Write(\"one\"); f.Write(2);"
                      "f.Close();\n"
                      "g = sys.OpenFile(\"b.txt\", \"a+\"); g.Write(\"left open\");");
    EXPECT_EQ(result.code, 0) << result.report;
    ASSERT_EQ(host.files.count("a.txt"), 1u);
    EXPECT_EQ(host.files["a.txt"]->content, "one2");
    EXPECT_TRUE(host.files["a.txt"]->closed);
    ASSERT_EQ(host.files.count("b.txt"), 1u);
    EXPECT_EQ(host.files["b.txt"]->content, "left open");
    EXPECT_TRUE(host.files["b.txt"]->closed);
}

// A script stopped by 1073 still has its open files closed.
TEST(Files, FilesAreClosedWhenTheScriptFails) {
    CFakeScriptHost host = SessionHost();
    const ScriptRunResult result = RunTestScript(host, "f = sys.OpenFile(\"a.txt\", \"w\"); x = 1 / 0;");
    EXPECT_EQ(result.code, 1073);
    ASSERT_EQ(host.files.count("a.txt"), 1u);
    EXPECT_TRUE(host.files["a.txt"]->closed);
}

// The written string holds a NUL, so all four bytes must reach the disk; after Close, Write
// returns false and a second Close is allowed.
TEST(Files, StdioFilesWriteRealBytes) {
    const std::string path = testing::TempDir() + "script_stdio_file.txt";
    {
        auto file = OpenStdioScriptFile(path, "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->Write(std::string("a\0b\n", 4)));
        file->Close();
        EXPECT_FALSE(file->Write("late"));
        file->Close();
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 4u);
    std::fclose(in);
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0b\n", 4));
    std::remove(path.c_str());
}

// A mode is r, w or a, then at most one + and one b in either order; anything else is refused, and
// opening gives null for a bad mode or a missing folder.
TEST(Files, StdioModesAreChecked) {
    for (const char* mode : {"r", "w", "a", "r+", "wb", "ab+", "a+b"}) {
        EXPECT_TRUE(IsValidFileMode(mode)) << mode;
    }
    for (const char* mode : {"", "q", "x", "rr", "w++", "wbb", "r+b+", "rw", "w,ccs=UTF-8"}) {
        EXPECT_FALSE(IsValidFileMode(mode)) << mode;
    }
    EXPECT_EQ(OpenStdioScriptFile("/nonexistent-dir/x", "w"), nullptr);
    EXPECT_EQ(OpenStdioScriptFile(testing::TempDir() + "x", "q"), nullptr);
}

TEST(ErrorReport, FormatsWithAndWithoutText) {
    CFakeScriptHost host = SessionHost();
    ScriptRunResult result =
        RunTestScript(host, "x = 1;\nf = sys.OpenFile(\"x\", \"q\");", false, "login.zvs");
    EXPECT_EQ(result.report, "Script Error:\n\nlogin.zvs  (Line 2) : E1090 Cannot open file: \"x\"");
    result = RunTestScript(host, "x = 1;\n\n\ny = (1;\n", false, "/home/u/a.zvs");
    EXPECT_EQ(result.report, "Script Error:\n\n/home/u/a.zvs (Line 4) : E1011 Unexpected character");
    result = RunTestScript(host, "x = 1;\ny = 1 +\n\n");
    EXPECT_EQ(result.report, "Script Error:\n\n<No Name> (Line 4) : E1011 Unexpected character");
}

// Unknown codes, 1092 and 0 among them, share the text of 1000.
TEST(ErrorReport, EveryCodeHasItsMessage) {
    const std::vector<std::pair<int, std::string>> cases{
        {1001, "Invalid function name"},
        {1013, "Invalid symbol in expression"},
        {1040, "Identifier name too long: maximum 64 characters"},
        {1053, "Variable not found"},
        {1081, "Cannot set property: invalid name or index"},
        {1082, "term.Get: invalid length"},
        {1083, "term.DoMenu: menu item not found"},
        {1091, "Protected script function disabled"},
        {1073, "Division by zero"},
        {1074, "Nesting too deep"},
        {1014, "String not terminated"},
        {1000, "Other error"},
        {1092, "Other error"},
        {0, "Other error"}};
    for (const auto& [code, message] : cases) {
        EXPECT_EQ(ScriptErrorMessage(code), message) << code;
    }
}

}  // namespace
