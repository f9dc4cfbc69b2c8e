// Runs the plain-text engine cases in tests/terminal/cases/*.txt.
//
// A file holds many cases. "case NAME" starts one with a fresh engine at the
// default settings; the lines after it are commands:
//   set KEY VALUE        change a setting (before the first input: before Prepare)
//   apply KEY VALUE      change a setting as the settings sheet does (ApplyChanges)
//   in BYTES             feed bytes in one chunk (escapes: \e \r \n \t \b \s \\ \xHH)
//   bytes BYTES          feed the same bytes one at a time
//   row N TEXT           row N of the current page, trailing blanks removed (\uHHHH allowed)
//   cursor ROW COLUMN    0-based cursor position
//   pending 0|1          pending wrap flag
//   attr ROW COLUMN HEX  attribute word of a cell
//   reply BYTES          replies sent since the last reply check ("reply" alone: none)
//   margins T B L R      scrolling margins
//   page N               current page, 0-based
//   history N            number of history lines
//   hline N TEXT         display line N (history first)
//   setting KEY VALUE    an integer setting
//   beeps TYPES...       beeps asked of the platform so far (hex styles), "beeps" alone: none
//   capture BYTES        everything written to the capture file ("capture on" starts capturing)
//   scripts on           the session has scripts (characters are passed to them)
//   scripts TEXT         characters passed to the scripts so far
//   hostscripts N        number of scripts started
//   hostscript t|s TEXT  the last host-started script
//   printer LINE         printer requests so far, joined with " | "
//   state N              parser state
// Every case also runs with the printable fast path disabled; both runs must
// leave identical screens after every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/terminal/terminal_fakes.h"

namespace {

struct CaseLine {
    int number;
    std::string text;
};

struct Case {
    std::string file;
    std::string name;
    std::vector<CaseLine> lines;
};

std::string CasesDir() {
    const char* root = std::getenv("ZV_SOURCE_DIR");
    return (root != nullptr ? std::string(root) : std::string(ZV_DEFAULT_SOURCE_DIR)) +
           "/tests/terminal/cases";
}

std::vector<Case> LoadCases() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(CasesDir())) {
        if (entry.path().extension() == ".txt") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Case> cases;
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (line.empty() || line[0] == '#') {
                continue;
            }
            if (line.rfind("case ", 0) == 0) {
                cases.push_back(Case{path.stem().string(), line.substr(5), {}});
            } else if (!cases.empty()) {
                cases.back().lines.push_back(CaseLine{number, line});
            }
        }
    }
    return cases;
}

std::u16string Widen(const std::string& bytes) {
    std::u16string text;
    for (char b : bytes) {
        text.push_back(static_cast<unsigned char>(b));
    }
    return text;
}

// Splits off the first word; the rest keeps its spaces.
std::string Word(std::string& rest) {
    const size_t space = rest.find(' ');
    std::string word = rest.substr(0, space);
    rest = space == std::string::npos ? "" : rest.substr(space + 1);
    return word;
}

int Int(std::string& rest) {
    return std::stoi(Word(rest), nullptr, 0);
}

class CCaseRun {
public:
    // Expectations run as the case says. The path comparison feeds scripts on
    // both sides and forces the general path, which every byte takes while a
    // capture file is open, on one of them.
    enum class Mode { Expectations, FastPath, GeneralPath };

    explicit CCaseRun(Mode mode) : mode_(mode) { rig_.scripts.active = mode != Mode::Expectations; }

    // Runs one command line; false when it is not a command that feeds or sets.
    void Setup(const std::string& command, std::string rest) {
        if (command == "set") {
            const std::string key = Word(rest);
            rig_.SetByKey(key, rest);
        } else if (command == "apply") {
            Prepare();
            const std::string key = Word(rest);
            CSessionSettings copy;
            copy.CopyFrom(rig_.terminal.Settings());
            const int index = copy.FindIndexByKey(key);
            ASSERT_GE(index, 0) << key;
            copy.SetInt(index, std::stoi(rest, nullptr, 0));
            CTermChanges changes;
            rig_.terminal.Settings().ApplyFrom(copy, &changes);
            rig_.terminal.ApplyChanges(changes);
        } else if (command == "scripts" && rest == "on") {
            rig_.scripts.active = true;
        } else if (command == "capture" && rest == "on") {
            Prepare();
            rig_.terminal.SetCapture(&rig_.capture);
        } else if (command == "in" || command == "bytes") {
            Prepare();
            const std::string bytes = ToBytes(DecodeEscapes(rest));
            if (command == "in") {
                rig_.Feed(bytes);
            } else {
                for (char b : bytes) {
                    rig_.Feed(std::string_view(&b, 1));
                }
            }
        }
    }

    static bool IsSetup(const std::string& command, const std::string& rest) {
        return command == "set" || command == "apply" || command == "in" || command == "bytes" ||
               ((command == "capture" || command == "scripts") && rest == "on");
    }

    void Check(const std::string& command, std::string rest);

    void Prepare() {
        if (!prepared_) {
            rig_.terminal.Prepare();
            if (mode_ == Mode::GeneralPath) {
                rig_.terminal.SetCapture(&rig_.capture);
            }
            prepared_ = true;
        }
    }

    const CTerminalRig& Rig() const { return rig_; }

private:
    Mode mode_;
    CTerminalRig rig_;
    bool prepared_ = false;
    size_t repliesSeen_ = 0;
};

void CCaseRun::Check(const std::string& command, std::string rest) {
    Prepare();
    const CVT420Terminal& t = rig_.terminal;
    if (command == "row") {
        const int row = Int(rest);
        EXPECT_EQ(Printable(rig_.Row(row)), Printable(DecodeEscapes(rest))) << "row " << row;
    } else if (command == "cursor") {
        const int row = Int(rest);
        const int column = Int(rest);
        EXPECT_EQ(t.CursorRow(), row);
        EXPECT_EQ(t.CursorColumn(), column);
    } else if (command == "pending") {
        EXPECT_EQ(t.PendingWrap(), Int(rest) != 0);
    } else if (command == "attr") {
        const int row = Int(rest);
        const int column = Int(rest);
        EXPECT_EQ(rig_.Attr(row, column), std::stoi(rest, nullptr, 16)) << "attr " << row << "," << column;
    } else if (command == "reply") {
        const std::string sent = rig_.transport.sent.substr(repliesSeen_);
        repliesSeen_ = rig_.transport.sent.size();
        EXPECT_EQ(Printable(Widen(sent)), Printable(DecodeEscapes(rest)));
    } else if (command == "margins") {
        const int top = Int(rest), bottom = Int(rest), left = Int(rest), right = Int(rest);
        EXPECT_EQ((std::vector{t.TopMargin(), t.BottomMargin(), t.LeftMargin(), t.RightMargin()}),
                  (std::vector{top, bottom, left, right}));
    } else if (command == "page") {
        EXPECT_EQ(t.CurrentPage(), Int(rest));
    } else if (command == "history") {
        EXPECT_EQ(t.Screen().HistoryCount(), Int(rest));
    } else if (command == "hline") {
        const int index = Int(rest);
        EXPECT_EQ(Printable(rig_.HistoryLine(index)), Printable(DecodeEscapes(rest))) << "line " << index;
    } else if (command == "setting") {
        const std::string key = Word(rest);
        const int index = t.Settings().FindIndexByKey(key);
        ASSERT_GE(index, 0) << key;
        EXPECT_EQ(t.Settings().GetInt(index), std::stoi(rest, nullptr, 0)) << key;
    } else if (command == "beeps") {
        std::vector<unsigned> expected;
        while (!rest.empty()) {
            expected.push_back(static_cast<unsigned>(std::stoul(Word(rest), nullptr, 16)));
        }
        EXPECT_EQ(rig_.platform.beeps, expected);
    } else if (command == "capture") {
        EXPECT_EQ(Printable(Widen(rig_.capture.text)), Printable(DecodeEscapes(rest)));
    } else if (command == "scripts") {
        EXPECT_EQ(Printable(rig_.scripts.input), Printable(DecodeEscapes(rest)));
    } else if (command == "hostscript") {
        ASSERT_FALSE(rig_.scripts.started.empty());
        const auto& last = rig_.scripts.started.back();
        EXPECT_EQ(last.isFile, Word(rest) == "s");
        EXPECT_TRUE(last.hostStarted);
        EXPECT_EQ(Printable(Widen(last.source)), Printable(DecodeEscapes(rest)));
    } else if (command == "hostscripts") {
        EXPECT_EQ(static_cast<int>(rig_.scripts.started.size()), Int(rest));
    } else if (command == "printer") {
        std::string joined;
        for (const std::string& entry : rig_.printer.log) {
            joined += (joined.empty() ? "" : " | ") + entry;
        }
        EXPECT_EQ(joined, rest);
    } else if (command == "printed") {
        EXPECT_EQ(Printable(Widen(rig_.printer.printed)), Printable(DecodeEscapes(rest)));
    } else if (command == "state") {
        EXPECT_EQ(static_cast<int>(t.State()), Int(rest));
    } else {
        ADD_FAILURE() << "unknown command " << command;
    }
}

// Full page contents (all 132 cells), cursor and pending wrap.
std::string Snapshot(const CTerminalRig& rig) {
    std::ostringstream out;
    const CVT420Terminal& t = rig.terminal;
    for (int row = 0; row < t.Screen().LinesPerPage(); ++row) {
        const ScreenLine line = t.Screen().GetPageLine(row);
        for (int c = 0; line.characters != nullptr && c < t.Screen().RowWidth(); ++c) {
            out << static_cast<unsigned>(line.characters[c]) << ':' << line.attributes[c] << ' ';
        }
        out << '\n';
    }
    out << t.CursorRow() << ',' << t.CursorColumn() << ',' << t.PendingWrap() << ',' << t.CurrentPage();
    return out.str();
}

class TerminalCase : public testing::TestWithParam<Case> {};

TEST_P(TerminalCase, Expectations) {
    CCaseRun run(CCaseRun::Mode::Expectations);
    for (const CaseLine& line : GetParam().lines) {
        SCOPED_TRACE(GetParam().file + ".txt:" + std::to_string(line.number) + ": " + line.text);
        std::string rest = line.text;
        const std::string command = Word(rest);
        if (CCaseRun::IsSetup(command, rest)) {
            run.Setup(command, rest);
        } else {
            run.Check(command, rest);
        }
    }
}

TEST_P(TerminalCase, FastAndGeneralPathsAgree) {
    CCaseRun fast(CCaseRun::Mode::FastPath);
    CCaseRun general(CCaseRun::Mode::GeneralPath);
    for (const CaseLine& line : GetParam().lines) {
        std::string rest = line.text;
        const std::string command = Word(rest);
        if (!CCaseRun::IsSetup(command, rest)) {
            continue;
        }
        fast.Setup(command, rest);
        general.Setup(command, rest);
        ASSERT_EQ(Snapshot(fast.Rig()), Snapshot(general.Rig()))
            << GetParam().file << ".txt:" << line.number << ": " << line.text;
        ASSERT_EQ(Printable(fast.Rig().scripts.input), Printable(general.Rig().scripts.input))
            << GetParam().file << ".txt:" << line.number << ": " << line.text;
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file + "_" + info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalCase, testing::ValuesIn(LoadCases()), CaseName);

}  // namespace
