// The vtreplay program, run as a user runs it: options, inputs, text and JSON output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "settings/session_file.h"
#include "tests/common/test_platform.h"
#include "tests/vtreplay/replay_runner.h"
#include "tools/streamgen/stream_generator.h"

namespace {

// Address-space limits (ulimit -v) do not work with AddressSanitizer's shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, while Clang reports the sanitizer through __has_feature. A
// compiler with neither counts as not sanitized.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

const std::string kEsc = "\x1b";
// UTF-8 for U+FFFD, which the program prints for a cell holding an unpaired surrogate.
const std::string kReplacementUtf8 = "\xef\xbf\xbd";

// The lines of a text output, without their newlines.
std::vector<std::string> Lines(const std::string& text) {
    // Keeps only newline-terminated lines: "a\nb" gives just "a". A count of 24 therefore also
    // checks that the last row ends with a newline.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class VtReplay : public ::testing::Test {
protected:
    // args is taken by value so --json can be appended. EXPECT instead of ASSERT lets the caller
    // still inspect out after a failed status or JSON check.
    RunResult Json(const std::string& input, std::vector<std::string> args = {}) {
        args.push_back("--json");
        RunResult result = runner.Run(args, input);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(IsWellFormedJson(result.out)) << result.out;
        return result;
    }

    // One runner per test, so each test has its own temporary folder, removed with the fixture.
    CReplayRunner runner;
};

TEST_F(VtReplay, PrintsEveryRowOfTheCurrentPageWithoutTrailingBlanks) {
    // ESC[5;10H moves to row 5, column 10, so X follows nine spaces on the fifth line. The colour
    // sequences add no text, and the spaces after Hello and after the reset are dropped.
    const RunResult result =
        runner.Run({}, "Hello  \r\nWorld" + kEsc + "[5;10HX" + kEsc + "[1;31mred" + kEsc + "[m  ");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = Lines(result.out);
    // Every row of the 24-line page is printed, blank rows included.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "Hello");
    EXPECT_EQ(lines[1], "World");
    EXPECT_EQ(lines[4], "         Xred");
    EXPECT_EQ(lines[23], "");
}

TEST_F(VtReplay, JsonDescribesCursorMarginsModesRowsAndAttributes) {
    // Margins rows 2-20 and columns 5-70, insert and origin mode on, then "XY" in
    // bold red at origin-relative line 2, column 3 (page row 2, column 6).
    const std::string input = kEsc + "[2;20r" + kEsc + "[5;70s" + kEsc + "[4h" + kEsc + "[?6h" + kEsc +
                              "[2;3H" + kEsc + "[1;31mXY" + kEsc + "[m";
    const std::string out = Json(input).out;
    // JSON positions are zero-based. The page row is 2 and the cursor sits just after XY at column
    // 8, while margins 2-20 and 5-70 appear as 1-19 and 4-69.
    EXPECT_TRUE(Contains(out, R"({"columns":80,"lines":24,"pages":6,"page":0,)")) << out;
    EXPECT_TRUE(Contains(out, R"("cursor":{"row":2,"col":8,"pendingWrap":false})")) << out;
    EXPECT_TRUE(Contains(out, R"("margins":{"top":1,"bottom":19,"left":4,"right":69})")) << out;
    EXPECT_TRUE(Contains(out, R"("originMode":true,"insertMode":true)")) << out;
    // rows hold text only, here six spaces then XY. In attrs each row lists runs of first column,
    // last column and value, and row 2 splits into three runs around XY at columns 6 and 7.
    EXPECT_TRUE(Contains(out, R"("rows":["","","      XY","",)")) << out;
    // Bold sets 0x0001 and red is foreground index 9: 0x0901 = 2305.
    EXPECT_TRUE(Contains(out, R"("attrs":[[[0,79,1792]],[[0,79,1792]],[[0,5,1792],[6,7,2305],[8,79,1792]],)"))
        << out;
    // No reply was asked for and no line scrolled off, so both are empty.
    EXPECT_TRUE(Contains(out, R"("history":[],"replies":"",)")) << out;
    EXPECT_TRUE(Contains(out, R"("scripts":[]})")) << out;
}

TEST_F(VtReplay, JsonHoldsHistoryOtherPagesAndReplies) {
    std::string input;
    // 30 lines on a 24-line page push L1 to L6 into history and leave L7 to L30 on page 0; the
    // last line has no CR LF, so nothing more scrolls.
    for (int i = 1; i <= 30; ++i) {
        input += "L" + std::to_string(i) + (i < 30 ? "\r\n" : "");
    }
    // Text on page 2, back to page 1, then DA1 and ENQ.
    input += kEsc + "[2 P" + kEsc + "[Hpage two" + kEsc + "[1 P" + kEsc + "[c\x05";
    const std::string out = Json(input, {"--set", "AnswerBack=ab"}).out;
    EXPECT_TRUE(Contains(out, R"("history":["L1","L2","L3","L4","L5","L6"])")) << out;
    EXPECT_TRUE(Contains(out, R"("page":0,)")) << out;
    // rows shows only the current page, page 0, so page two's text appears only in pageRows, as
    // its second entry.
    EXPECT_FALSE(Contains(out, R"("rows":["page two",)")) << out;
    EXPECT_TRUE(Contains(out, R"("pageRows":[["L7","L8",)")) << out;
    EXPECT_TRUE(Contains(out, R"(],["page two","",)")) << out;
    // VT220 identity (TermID 2) answers "\e[?62;1;2;6;7;8;9c", then the answerback "ab".
    EXPECT_TRUE(Contains(out, R"("replies":"1b5b3f36323b313b323b363b373b383b39636162")")) << out;
}

TEST_F(VtReplay, EveryPageIsReportedWhateverStateTheParserIsIn) {
    // Text on pages 2 and 3, back to page 1; the input then ends inside a control
    // sequence or inside a device control string. Every page is read from the
    // screen memory.
    const std::string pages = kEsc + "[2 P" + kEsc + "[Hpage two" + kEsc + "[3 P" + kEsc + "[2;5Hthree" +
                              kEsc + "[1 P" + kEsc + "[Hone";
    const struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {{}, pages + kEsc + "[2;"},
        {{}, pages + kEsc + "P$tunfinished"},
        {{"--chunk", "1"}, pages + kEsc + "[2"},
    };
    // Each case must still report page 0 with "one", page 2's text, and page 3's "three" on its
    // second row after four spaces, with no null anywhere.
    for (const auto& c : cases) {
        const std::string out = Json(c.input, c.args).out;
        EXPECT_TRUE(Contains(out, R"("page":0,)")) << out;
        EXPECT_TRUE(Contains(out, R"("rows":["one","",)")) << out;
        EXPECT_TRUE(Contains(out, R"("pageRows":[["one","",)")) << out;
        EXPECT_TRUE(Contains(out, R"(],["page two","",)")) << out;
        EXPECT_TRUE(Contains(out, R"(],["","    three","",)")) << out;
        EXPECT_FALSE(Contains(out, "null")) << out;
    }
    // With Interpret off the host cannot select pages: the others are blank, not left out.
    const std::string out = Json("A\r\n", {"--set", "Interpret=0"}).out;
    // Controls are shown by name, so "A\r\n" stays on the first row as A<CR><LF>.
    EXPECT_TRUE(Contains(out, R"("pageRows":[["A<CR><LF>","",)")) << out;
    EXPECT_TRUE(Contains(out, R"(],["","",)")) << out;
    EXPECT_FALSE(Contains(out, "null")) << out;
}

TEST_F(VtReplay, SetChangesSettingsByKeyIncludingHostScript) {
    // Columns=132 widens each attrs run to 0-131. The quote in AnswerBack is escaped in the
    // settings output, and Title is given as a Latin-1 byte.
    const std::string out = Json("\x05", {"--set", "Columns=132", "--set", "AnswerBack=a\"b", "--set",
                                          "HostScript=1", "--set", "Title=caf\xe9"})
                                .out;
    EXPECT_TRUE(Contains(out, R"({"columns":132,)")) << out;
    EXPECT_TRUE(Contains(out, R"("replies":"612262")")) << out;
    EXPECT_TRUE(Contains(out, R"("HostScript":1)")) << out;
    EXPECT_TRUE(Contains(out, R"("AnswerBack":"a\"b")")) << out;
    EXPECT_TRUE(Contains(out, "\"Title\":\"caf\xc3\xa9\"")) << out;  // 8-bit text shown as UTF-8
    EXPECT_TRUE(Contains(out, R"("attrs":[[[0,131,1792]],)")) << out;
}

TEST_F(VtReplay, BadOptionsSettingsAndFilesGiveOneLineAndStatusTwo) {
    // The cases are an unknown option, a missing or malformed number, a setting without key or
    // value, an unknown key, a non-number or overflowing value, TabList=1, a missing input, a
    // folder given as input, and a missing or unreadable session file.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--chunk", "0"},
        {"--chunk", "12x"},
        {"--chunk"},
        {"--repeat", "-1"},
        {"--set", "novalue"},
        {"--set", "=1"},
        {"--set", "NoSuchKey=1"},
        {"--set", "Columns=abc"},
        {"--set", "Columns=99999999999"},
        {"--set", "TabList=1"},
        {runner.PathOf("missing.bin")},
        {runner.PathOf("")},  // a folder
        {"--session", runner.PathOf("missing.zvq")},
        {"--session", runner.WriteFile("garbage.zvq", "not a session file")},
    };
    // Each case must fail before any output: status 2, nothing on standard output, and exactly one
    // line on standard error.
    for (const auto& args : cases) {
        const RunResult result = runner.Run(args, "text");
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_EQ(result.out, "") << args[0];
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
        EXPECT_TRUE(result.err.starts_with("vtreplay: ")) << result.err;
    }
    // The message names what was wrong, either the unknown key or the session loader's own text.
    EXPECT_TRUE(Contains(runner.Run({"--set", "NoSuchKey=1"}).err, "NoSuchKey"));
    EXPECT_TRUE(
        Contains(runner.Run({"--session", runner.PathOf("garbage.zvq")}).err, "Unexpected file format."));
}

TEST_F(VtReplay, SetRefusesValuesTheSettingCannotTake) {
    const struct {
        std::string key;
        std::string value;
    } cases[] = {{"Columns", "133"}, {"Pages", "0"}, {"TermID", "99"}, {"AutoWrap", "2"}, {"Lines", "30"}};
    for (const auto& c : cases) {
        const RunResult result = runner.Run({"--set", c.key + "=" + c.value}, "text");
        EXPECT_EQ(result.status, 2) << c.key;
        EXPECT_EQ(result.out, "") << c.key;
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
        EXPECT_TRUE(Contains(result.err, "bad value for " + c.key + ": " + c.value)) << result.err;
    }
}

TEST_F(VtReplay, OldSessionFileNamesTheConverterOnOneLine) {
    // An archive holding only the old header string is enough to be recognised as the older
    // format.
    CArchiveWriter archive;
    archive.WriteString(kSessionHeaderV250);
    const std::string path =
        runner.WriteFile("old.zvq", std::string(archive.Bytes().begin(), archive.Bytes().end()));
    const RunResult result = runner.Run({"--session", path}, "text");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_TRUE(Contains(result.err, "previous version")) << result.err;
    EXPECT_TRUE(Contains(result.err, kConverterAddress)) << result.err;
}

TEST_F(VtReplay, ReadsStandardInputFilesAndRepeats) {
    const std::string input = "one\r\ntwo\r\n";
    const std::string file = runner.WriteFile("input.bin", input);
    // The same bytes given as a file, as standard input and as "-" must print the same page.
    const RunResult fromFile = runner.Run({file});
    const RunResult fromStdin = runner.Run({}, input);
    const RunResult fromDash = runner.Run({"-"}, input);
    EXPECT_EQ(fromFile.out.substr(0, 8), "one\ntwo\n");
    EXPECT_EQ(fromStdin.out, fromFile.out);
    EXPECT_EQ(fromDash.out, fromFile.out);
    // Files and standard input are fed in the order named, each --repeat pass in full.
    const RunResult twice = runner.Run({file, "-", "--repeat", "2"}, "x\r\n");
    const std::vector<std::string> lines = Lines(twice.out);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"one", "two", "x", "one", "two", "x", ""}));
}

TEST_F(VtReplay, ChunkOfOneGivesTheSameSessionAsTheDefault) {
    // Every stream class, so that sequences are split at every possible byte.
    for (const auto& entry : StreamClassNames()) {
        CStreamGenerator generator(entry.streamClass, 7);
        // 48 KiB per class with seed 7. The JSON from chunks of 1 and 7 bytes must equal the
        // default's, so no sequence depends on arriving in one piece.
        const std::vector<uint8_t> bytes = generator.Generate(48 * 1024);
        const std::string file = runner.WriteFile(entry.name, std::string(bytes.begin(), bytes.end()));
        // The file argument replaces standard input, which stays empty.
        const RunResult whole = Json("", {file});
        const RunResult single = Json("", {file, "--chunk", "1"});
        EXPECT_EQ(single.out, whole.out) << entry.name;
        EXPECT_EQ(Json("", {file, "--chunk", "7"}).out, whole.out) << entry.name;
    }
}

// Pieces of a pipe (at most 64 KiB per read) joined into chunks that straddle
// them, or one chunk larger than the whole input, give the same session.
TEST_F(VtReplay, ChunksAcrossReadsGiveTheSameSession) {
    CStreamGenerator generator(EStreamClass::Vt420, 3);
    // 600 KiB, 614400 bytes, spans several pipe reads of at most 64 KiB. A chunk of 1000 straddles
    // their borders, and 3000000 is larger than the whole input.
    const std::vector<uint8_t> bytes = generator.Generate(600 * 1024);
    const std::string file = runner.WriteFile("vt420.bin", std::string(bytes.begin(), bytes.end()));
    const RunResult whole = Json("", {file});
    for (const char* chunk : {"1000", "3000000"}) {
        // cat feeds a pipe and /dev/stdin names it, so the program reads a stream, not a regular
        // file.
        RunResult piped = runner.Run({"--json", "--chunk", chunk, "/dev/stdin"}, "", {.feed = "cat " + file});
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, whole.out) << chunk;
    }
}

TEST_F(VtReplay, HostScriptRequestsAreRecordedNotRun) {
    // One inline script ended by ESC \, one script file named in a string ended by the 8-bit
    // terminator 0x9c, and then a different device control string that must be ignored.
    const std::string input = kEsc + "P$tterm.Send(\"x\");\r\n" + kEsc + "\\" + kEsc + "P$s/tmp/a b.zvs\x9c" +
                              kEsc + "Pq ignored" + kEsc + "\\";
    const std::string out = Json(input, {"--set", "LoginScript=1"}).out;
    // Requests are listed in order, with the inline source's CR LF escaped by the JSON writer.
    // Nothing is run, so no reply appears.
    EXPECT_TRUE(Contains(out, R"("scripts":[{"file":false,"source":"term.Send(\"x\");\u000d\u000a"},)"
                              R"({"file":true,"source":"/tmp/a b.zvs"}]})"))
        << out;
    EXPECT_TRUE(Contains(out, R"("replies":"")")) << out;
}

TEST_F(VtReplay, UnpairedSurrogateInACellPrintsAsReplacementCharacter) {
    // DECFRA stores the character code unchanged: 55357 is a lone high surrogate.
    const std::string input = kEsc + "[55357;1;1;1;1$x" + kEsc + "[65;1;2;1;2$x";
    const RunResult text = runner.Run({}, input);
    ASSERT_EQ(text.status, 0);
    // Text and JSON output both show U+FFFD then A on the first row.
    EXPECT_EQ(Lines(text.out)[0], kReplacementUtf8 + "A");
    EXPECT_TRUE(Contains(Json(input).out, "\"rows\":[\"" + kReplacementUtf8 + "A\",")) << text.out;
}

TEST_F(VtReplay, BenchPrintsOnlyTheThroughputLine) {
    // 1000 bytes fed three times give the 3000 in the message. Even with --json, nothing goes to
    // standard output.
    const RunResult result = runner.Run({"--bench", "--repeat", "3", "--json"}, std::string(1000, 'x'));
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // Seconds with three decimals and MB/s with one, then a newline.
    EXPECT_TRUE(std::regex_match(result.err, std::regex(R"(3000 bytes in \d+\.\d{3} s: \d+\.\d MB/s\n)")))
        << result.err;
}

TEST_F(VtReplay, SessionFileIsLoadedAndSetOverridesIt) {
    CSessionSettings settings;
    settings.SetInt(setting::Columns, 132);
    settings.SetString(setting::AnswerBack, "zz");
    KeyMap keys;
    std::string error;
    const std::string path = runner.PathOf("session.zvq");
    // The saved file sets 132 columns and answerback zz. --set then replaces the answerback, while
    // Columns still comes from the file, and ENQ's reply carries q.
    ASSERT_TRUE(SaveSessionFile(path, settings, keys, {}, error)) << error;
    const std::string out = Json("\x05", {"--session", path, "--set", "AnswerBack=q"}).out;
    EXPECT_TRUE(Contains(out, R"({"columns":132,)")) << out;
    EXPECT_TRUE(Contains(out, R"("replies":"71")")) << out;
}

// Inputs are read as streams: /dev/null, a pipe given by name (as process
// substitution gives it), a FIFO, and a pipe repeated from the bytes kept.
TEST_F(VtReplay, ReadsAnyReadableFile) {
    const std::string data = runner.WriteFile("data.bin", "ab");
    const std::string fifo = runner.PathOf("fifo");
    // The FIFO has no writer yet. The case that reads it starts cat in the background from setup,
    // so the program's open finds a writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        RunSetup options;
        std::string firstLine;
    } cases[] = {
        {{"/dev/null"}, {}, ""},
        {{"/dev/stdin"}, {.feed = "cat " + data}, "ab"},
        {{fifo}, {.setup = "cat " + data + " >" + fifo + " &"}, "ab"},
        {{"/dev/stdin", data, "--repeat", "3"}, {.feed = "cat " + data}, "abababababab"},
        {{"--repeat", "2"}, {.feed = "cat " + data}, "abab"},
    };
    for (const auto& c : cases) {
        const RunResult result = runner.Run(c.args, "", c.options);
        EXPECT_EQ(result.status, 0) << c.args[0] << ": " << result.err;
        EXPECT_EQ(result.err, "");
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_EQ(lines.size(), 24u) << c.args[0];
        EXPECT_EQ(lines[0], c.firstLine) << c.args[0];
    }
}

// Repeating what cannot be read twice keeps its bytes, up to a limit.
TEST_F(VtReplay, RepeatingAPipeKeepsAtMost64MiB) {
    // One byte over 64 MiB (67108864 bytes) of zeros, coming from a pipe.
    const RunSetup pipe{.feed = "head -c 67108865 /dev/zero"};
    // Repeating needs the whole pipe kept, which passes the limit, so the run fails before any
    // output.
    const RunResult refused = runner.Run({"--repeat", "2", "/dev/stdin"}, "", pipe);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(
        refused.err,
        "vtreplay: /dev/stdin: over 64 MiB cannot be kept to be read again for --repeat; give a regular "
        "file instead\n");
    // Read once, the same stream is accepted: the limit applies only to bytes kept for --repeat.
    const RunResult once = runner.Run({"--bench", "/dev/stdin"}, "", pipe);
    EXPECT_EQ(once.status, 0) << once.err;
}

// A session file that is a FIFO or a device is refused at once.
TEST_F(VtReplay, SessionFileThatIsNotARegularFileIsRefusedWithoutWaiting) {
    const std::string fifo = runner.PathOf("session.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& session : {fifo, std::string("/dev/null")}) {
        // timeout ends the run if opening the FIFO waits for a writer. The expected status 2 and
        // message show that it was refused first.
        const RunResult result = runner.Run({"--session", session}, "text", {.prefix = "timeout 20"});
        EXPECT_EQ(result.status, 2) << session;
        EXPECT_EQ(result.err, "vtreplay: " + session + ": cannot read " + session + ": not a regular file\n");
    }
}

// Memory does not grow with the input, replies are kept only for --json, and
// running out of memory is one line with status 2.
TEST_F(VtReplay, MemoryStaysSmallAndRunningOutIsOneLine) {
    // ulimit -v would also cap the sanitizer's shadow memory, so the test cannot run there.
    if (kAddressSanitizer) {
        GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    }
    std::string requests;
    // 4 << 20 is 4194304 requests of 3 bytes each, 12 MiB of input.
    for (int i = 0; i < 4 << 20; ++i) {
        requests += kEsc + "[c";  // DA1: 19 bytes of reply each, 76 MiB in all
    }
    const std::string file = runner.WriteFile("requests.bin", requests);
    // ulimit -v counts KiB. It runs in the same shell command before the program, so the limit
    // applies to the program.
    const std::string limit = "ulimit -v 65536;";  // 64 MiB of address space
    const RunResult zeros =
        runner.Run({"--bench"}, "", {.feed = "head -c 300000000 /dev/zero", .setup = limit});
    EXPECT_EQ(zeros.status, 0) << zeros.err;
    EXPECT_TRUE(zeros.err.starts_with("300000000 bytes in ")) << zeros.err;
    // With --bench the replies are not kept and the run fits. With --json they would need about 76
    // MiB, so that run must fail with one line.
    const RunResult bench = runner.Run({"--bench", file}, "", {.setup = limit});
    EXPECT_EQ(bench.status, 0) << bench.err;
    const RunResult json = runner.Run({"--json", file}, "", {.setup = limit});
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.err, "vtreplay: out of memory\n");
}

// Output that cannot be written is an error: /dev/full, a closed standard output.
TEST_F(VtReplay, OutputThatCannotBeWrittenIsAnError) {
    // /dev/full fails every write with ENOSPC, and &- closes standard output, giving EBADF. Each
    // must be reported with status 2, even for --help.
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string reason;
    } cases[] = {
        {{"--json"}, "/dev/full", "No space left on device"},
        {{}, "/dev/full", "No space left on device"},
        {{"--help"}, "/dev/full", "No space left on device"},
        {{"--json"}, "&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        const RunResult result = runner.Run(c.args, "text", {.output = c.output});
        EXPECT_EQ(result.status, 2) << c.output;
        EXPECT_EQ(result.err, "vtreplay: cannot write standard output: " + c.reason + "\n");
    }
    // Nothing to write: a closed standard output does not matter.
    EXPECT_EQ(runner.Run({"--bench"}, "text", {.output = "&-"}).status, 0);
}

TEST_F(VtReplay, EveryToolHasHelp) {
    // RunProgram runs each built tool the same way. Each must print usage to standard output and
    // nothing to standard error.
    const std::vector<std::string> tools = {VTREPLAY_PATH, STREAMGEN_PATH, TRANSPORT_BENCH_PATH};
    for (const std::string& tool : tools) {
        const RunResult result = runner.RunProgram(tool, {"--help"});
        EXPECT_EQ(result.status, 0) << tool << ": " << result.err;
        EXPECT_TRUE(result.out.starts_with("usage: ")) << tool << ": " << result.out;
        EXPECT_EQ(result.err, "") << tool;
    }
}

}  // namespace
