// The built zvqfile program, run as a user runs it from a shell.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "converter/convert.h"
#include "converter/zvqfile.h"
#include "tests/converter/old_fixture.h"
#include "tests/converter/temp_folder.h"

namespace {

struct RunResult {
    // Stays -1 when the program did not exit normally, for example when a signal ended it.
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps the text in single quotes and turns each quote inside it into '\'' so the shell passes it
// as one word. Example: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class CliTest : public ::testing::Test {
protected:
    // Every test writes its files into this temporary folder.
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }

    // Runs the program with `args`, after `setup` (shell commands) in the same shell.
    // Standard output goes to `output` ("&-" closes it) instead of being kept.
    RunResult Run(const std::vector<std::string>& args, const std::string& setup = "",
                  const std::string& output = "") {
        // `exec` replaces the shell with the program, so the exit status is the program's own, and
        // the setup commands (ulimit, trap) run in the same process first and still apply to it.
        std::string command = setup + " exec " + ShellQuote(ZVQFILE_PATH);
        for (const std::string& arg : args) {
            command += " " + ShellQuote(arg);
        }
        // `output` is inserted unquoted so a value like "&-" forms the redirection ">&-", which
        // closes standard output.
        const std::string stdoutTarget = output.empty() ? ShellQuote(dir / ".stdout") : output;
        command += " >" + stdoutTarget + " 2>" + ShellQuote(dir / ".stderr");
        int raw = std::system(command.c_str());
        RunResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = AsText(ReadTestFile(dir / ".stdout"));
        result.err = AsText(ReadTestFile(dir / ".stderr"));
        // The capture files are removed, so dir.List() afterwards sees only the files the test and
        // the program made.
        std::filesystem::remove(dir / ".stdout");
        std::filesystem::remove(dir / ".stderr");
        return result;
    }

    // The expected output, made in-process by the converter library, to compare against what the
    // program wrote.
    std::vector<uint8_t> Converted() {
        std::vector<uint8_t> out;
        EXPECT_EQ(ConvertOldSession(old, out), ConvertStatus::Ok);
        return out;
    }

    CTempFolder dir;
    // Each test gets its own old-format file built from the default fixture.
    std::vector<uint8_t> old = BuildOldFile(OldFixture{});
};

TEST_F(CliTest, UsageAndVersion) {
    const std::string usage =
        "Zorvane Session File Convertor\n\nSupport previous Zorvane versions up to 2.7.\n"
        "Convert to version 3.0 format.\n\nUsage:\n\tzvqfile <filename> <save as>\n<save as> is optional.\n";
    RunResult none = Run({});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, usage);
    EXPECT_EQ(none.err, "");

    // Two empty arguments are treated the same as none.
    RunResult empty = Run({"", ""});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, usage);

    RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);

    RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zvqfile Version 1.0\n");
    EXPECT_EQ(version.err, "");
}

// Text that cannot be written to standard output is a failure, said on standard
// error. A conversion prints nothing, so a closed standard output does not matter.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure) {
    // /dev/full makes every write fail, and "&-" leaves no standard output at all. With no
    // arguments the program prints the usage text, so a closed output fails as well.
    const struct {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"--help"}, "/dev/full"},
        {{"--version"}, "/dev/full"},
        {{}, "&-"},
    };
    for (const auto& c : cases) {
        RunResult result = Run(c.args, "", c.output);
        EXPECT_EQ(result.status, 1) << c.output;
        EXPECT_TRUE(result.err.starts_with("zvqfile: cannot write standard output")) << result.err;
    }
    std::string in = dir / "a.zvq";
    WriteTestFile(in, old);
    // A one-argument run converts in place, and a closed standard output does not stop it.
    RunResult converted = Run({in}, "", "&-");
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(ReadTestFile(in), Converted());
}

TEST_F(CliTest, TooManyArgumentsIsAUsageError) {
    std::string in = dir / "a.zvq";
    WriteTestFile(in, old);
    // Three names are one too many, which gives status 2 and the usage line on standard error. The
    // input stays unchanged and no other file is created.
    RunResult result = Run({in, dir / "b.zvq", dir / "c.zvq"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("too many arguments"), std::string::npos);
    EXPECT_NE(result.err.find("zvqfile <filename> <save as>"), std::string::npos);
    EXPECT_EQ(ReadTestFile(in), old);
    EXPECT_EQ(dir.List().size(), 1u);
}

// Names come from the shell whole, blanks and letter case included.
TEST_F(CliTest, NamesWithBlanksConvertSilently) {
    std::string in = dir / "My Old Session.ZVQ";
    // The quoting keeps the leading and trailing blanks, so the output file really has those
    // blanks in its name.
    std::string out = dir / "  New Name .zvq";
    WriteTestFile(in, old);
    RunResult result = Run({in, out});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadTestFile(in), old);
    EXPECT_EQ(ReadTestFile(out), Converted());

    // With one name the input is overwritten by its converted form.
    RunResult inPlace = Run({in});
    EXPECT_EQ(inPlace.status, 0);
    EXPECT_EQ(inPlace.err, "");
    EXPECT_EQ(ReadTestFile(in), Converted());
}

TEST_F(CliTest, FailuresGoToStandardErrorWithStatus1) {
    std::string missing = dir / "gone away.zvq";
    RunResult notFound = Run({missing});
    EXPECT_EQ(notFound.status, 1);
    EXPECT_EQ(notFound.out, "");
    EXPECT_EQ(notFound.err, missing + " was not found.\n");

    std::string current = dir / "current.zvq";
    WriteTestFile(current, Converted());
    // An already converted file is refused: no output file appears and the input keeps its bytes.
    RunResult refused = Run({current, dir / "out.zvq"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, current + " contained an unexpected object.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.zvq"));
    EXPECT_EQ(ReadTestFile(current), Converted());
}

// A write that fails part way (here the file size limit) leaves the input as it was.
TEST_F(CliTest, FailedInPlaceWriteKeepsTheInput) {
    std::string in = dir / "session.zvq";
    WriteTestFile(in, old);
    // Standard error still takes the message: the limit is one 512-byte block.
    ASSERT_GT(Converted().size(), 512u);
    // Ignoring SIGXFSZ makes an over-limit write return an error instead of killing the program,
    // and `ulimit -f 1` in the same shell allows one 512-byte block.
    RunResult result = Run({in}, "trap '' XFSZ; ulimit -f 1;");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Disk full while accessing " + in + ".\n");
    EXPECT_EQ(ReadTestFile(in), old);
    // A single file means no half-written or temporary file is left behind.
    EXPECT_EQ(dir.List().size(), 1u);
}

}  // namespace
