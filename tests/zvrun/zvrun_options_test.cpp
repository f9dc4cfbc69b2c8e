// zvrun's command line: where the session comes from, --set, and the exit
// statuses for bad options and connections that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"
#include "settings/templates.h"
#include "zvrun_test_support.h"

namespace zvrun_test {
namespace {

// Shared script that prints the UserID and HostType settings through MessageBox, whose text the
// tests look for on standard error; with UserID bob and HostType 2 it prints "user bob type 2".
constexpr const char* kShowUser = "MessageBox(\"user \" + term.UserID + \" type \" + term.HostType);\n";

// Each row is a command line that zvrun must refuse with exit status 4 before it runs any script.
struct BadOptionCase {
    const char* name;
    std::vector<std::string> arguments;  // "SCRIPT" stands for a readable script file
    const char* errorText;
};

class ZvrunBadOptionTest : public ::testing::TestWithParam<BadOptionCase> {};

// The placeholder is swapped for a script that would print "ran". So a passing case shows that the
// refusal is one line starting with "zvrun: " and that it came before any script ran.
TEST_P(ZvrunBadOptionTest, OneLineErrorAndStatus4) {
    CScratch scratch;
    const std::string script = scratch.Write("ok.zvs", "MessageBox(\"ran\");\n");
    std::vector<std::string> arguments = GetParam().arguments;
    // The loop replaces by reference, so in TwoScripts both placeholders become the same readable
    // file and only the count of scripts is at fault.
    for (std::string& argument : arguments) {
        if (argument == "SCRIPT") {
            argument = script;
        }
    }
    const RunResult result = scratch.Run(arguments);
    EXPECT_EQ(result.status, 4);
    // rfind with a start position of 0 can only match at the very beginning, so this checks that
    // the message is a prefix of standard error.
    EXPECT_EQ(result.err.rfind("zvrun: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(GetParam().errorText), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("ran"), std::string::npos) << "the script must not run";
}

// Values at the edge are refused on purpose: a time-out of 0, port 99999 (above 65535), AutoWrap=2
// for a flag, and Columns=100, which the page check also refuses when a script assigns it.
const BadOptionCase kBadOptions[] = {
    {"UnknownOption", {"--frobnicate", "SCRIPT"}, "unknown option: --frobnicate"},
    {"NoScript", {"--local"}, "no script file"},
    {"TwoScripts", {"--local", "SCRIPT", "SCRIPT"}, "more than one script"},
    {"TwoSources", {"--local", "--host", "example", "SCRIPT"}, "only one of"},
    {"MissingValue", {"SCRIPT", "--timeout"}, "needs a value"},
    {"BadTimeout", {"--timeout", "soon", "SCRIPT"}, "bad time-out"},
    {"ZeroTimeout", {"--timeout", "0", "SCRIPT"}, "bad time-out"},
    {"BadPort", {"--host", "example:99999", "SCRIPT"}, "bad port"},
    {"SetWithoutEquals", {"--set", "Columns", "SCRIPT"}, "KEY=VALUE"},
    {"UnknownKey", {"--local", "--set", "NoSuchKey=1", "SCRIPT"}, "unknown setting key: NoSuchKey"},
    {"IntegerNotDecimal", {"--local", "--set", "Port=0x17", "SCRIPT"}, "bad value for Port"},
    {"ValueThePagesRefuse", {"--local", "--set", "Columns=100", "SCRIPT"}, "bad value for Columns"},
    {"FlagBeyondOne", {"--local", "--set", "AutoWrap=2", "SCRIPT"}, "bad value for AutoWrap: 2"},
    {"ElementOutOfRange", {"--local", "--set", "ButtonCaption[32]=x", "SCRIPT"}, "no element 32"},
    {"UnreadableScript", {"--local", "missing.zvs"}, "cannot read script file missing.zvs"},
    {"UnreadableSession", {"--session", "missing.zvq", "SCRIPT"}, "missing.zvq"},
};

INSTANTIATE_TEST_SUITE_P(Options, ZvrunBadOptionTest, ::testing::ValuesIn(kBadOptions),
                         [](const ::testing::TestParamInfo<BadOptionCase>& info) { return info.param.name; });

// Text that is not in session format is refused with status 4, and the loader's own message is
// passed on.
TEST(ZvrunSession, DamagedSessionFileIsStatus4) {
    CScratch scratch;
    const RunResult result = scratch.Run(
        {"--session", scratch.Write("bad.zvq", "not a session file"), scratch.Write("s.zvs", kShowUser)});
    EXPECT_EQ(result.status, 4);
    EXPECT_NE(result.err.find("Unexpected file format."), std::string::npos) << result.err;
}

TEST(ZvrunSession, OldSessionFileNamesTheConverterOnOneLine) {
    CScratch scratch;
    const std::string header = kSessionHeaderV201;
    // The file is one length byte followed by the header text, so the header must be shorter than
    // 128 bytes for the cast to char to keep its length.
    const std::string file = scratch.Write("old.zvq", static_cast<char>(header.size()) + header);
    const RunResult result = scratch.Run({"--session", file, scratch.Write("s.zvs", kShowUser)});
    EXPECT_EQ(result.status, 4);
    const std::string expected = file + ": The file you are loading is saved by a previous version";
    EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
    // The converter's address followed by ".\n", together with the single newline counted below,
    // shows that the whole message is kept on one line.
    EXPECT_NE(result.err.find(std::string(kConverterAddress) + ".\n"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// The message is followed by a line that names the host, the port and the reason.
TEST(ZvrunSession, FailedConnectionIsStatus2WithTheReason) {
    CScratch scratch;
    const std::string script = scratch.Write("s.zvs", "MessageBox(\"ran\");\n");
    // UnusedPort returns a loopback port that was free a moment ago, so a connection to it is
    // expected to be refused.
    const std::string port = std::to_string(UnusedPort());
    const struct {
        std::string host;
        std::string reason;  // the start of the second line
    } cases[] = {
        {"127.0.0.1:" + port,
         "zvrun: could not connect to 127.0.0.1 port " + port + ": Connection refused\n"},
        // "not found", or "lookup failed: ..." where no name server answers.
        {"no-such-host.invalid", "zvrun: could not connect to no-such-host.invalid port 23: host name "},
    };
    // Each failing host must give status 2, and standard error must begin with the fixed message
    // line followed by the reason line; the script never runs.
    for (const auto& c : cases) {
        const RunResult result = scratch.Run({"--host", c.host, script});
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.err.rfind("Cannot connect to remote host\n" + c.reason, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find("ran"), std::string::npos);
    }
}

// Settings written to a session file: Local, with a user name.
void SaveLocalSession(CSessionSettings& settings, const char* user) {
    settings.SetInt(setting::HostType, 2);
    settings.SetString(setting::UserID, user);
}

TEST(ZvrunSession, SessionFileThenSetValuesLast) {
    CScratch scratch;
    CSessionSettings settings;
    SaveLocalSession(settings, "bob");
    std::string error;
    const std::string file = scratch.Path() + "/bob.zvq";
    // The session file is written with a default key map and an empty extra list; if saving fails,
    // error holds the reason.
    ASSERT_TRUE(SaveSessionFile(file, settings, KeyMap(), {}, error)) << error;
    const std::string script = scratch.Write("s.zvs", kShowUser);

    RunResult result = scratch.Run({"--session", file, script});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("user bob type 2\n"), std::string::npos) << result.err;

    // The session file is read first and --set is applied after it, so carol replaces bob while
    // HostType 2 from the file stays.
    result = scratch.Run({"--session", file, "--set", "UserID=carol", script});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("user carol type 2\n"), std::string::npos) << result.err;
}

TEST(ZvrunSession, DefaultTemplateChoosesTheTransport) {
    CScratch scratch;
    const std::string script = scratch.Write("s.zvs", kShowUser);
    // Without a template: the built-in defaults, a Telnet session with no host.
    RunResult result = scratch.Run({script});
    // Status 2 is the connection failure that the built-in Telnet defaults give, because they name
    // no host.
    EXPECT_EQ(result.status, 2) << result.err;
    // --set chooses the Local transport on top of the defaults.
    result = scratch.Run({"--set", "HostType=2", script});
    EXPECT_EQ(result.status, 0) << result.err;
    // UserID is empty here, so the output has two spaces between "user" and "type".
    EXPECT_NE(result.err.find("user  type 2\n"), std::string::npos) << result.err;

    CSessionSettings settings;
    SaveLocalSession(settings, "tess");
    // The template named default is saved under TemplateFolder, which lies inside the
    // XDG_DATA_HOME that Execute sets. The next run therefore picks it up with no option at all.
    ASSERT_TRUE(SaveTemplate(settings, KeyMap(), "default", {}, {scratch.TemplateFolder(), ""}));
    result = scratch.Run({script});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("user tess type 2\n"), std::string::npos) << result.err;
}

// --help prints usage to standard output and exits with 0, not with the status 4 of a bad option.
TEST(ZvrunSession, HelpIsNotAnError) {
    CScratch scratch;
    const RunResult result = scratch.Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("usage: zvrun"), std::string::npos);
}

}  // namespace
}  // namespace zvrun_test
