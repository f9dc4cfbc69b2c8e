// Printing of one session with a recording print service and a clock the
// test moves: the transparent-print filter and its job, the end timer, page/
// selection/all pagination, auto print and the failure messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "session/session.h"
#include "session/session_printer.h"
#include "settings/session_schema.h"
#include "tests/common/recording_print_service.h"
#include "tests/common/test_platform.h"

namespace {

using namespace std::chrono_literals;

// A platform whose posted boxes stay open until the test closes them.
class CHoldingPlatform : public CTestPlatform {
public:
    // Records the box and keeps its close callback instead of calling it, so the box stays open
    // until CloseAll; HostFailuresShowOneMessageAtATime depends on this to see whether the printer
    // posts a second box while one is still open.
    void PostMessageBox(const std::string& text, const std::string& caption, unsigned style,
                        std::function<void()> closed) override {
        // Both lists change under the base platform's lock, so a box posted from another thread is
        // recorded whole.
        std::lock_guard guard(lock);
        messages.push_back(ShownMessage{text, caption, style});
        open.push_back(std::move(closed));
    }
    // Acts as if the user closed every held box, in posting order, and then forgets them all.
    void CloseAll() {
        for (std::function<void()>& closed : open) {
            closed();
        }
        open.clear();
    }
    std::vector<std::function<void()>> open;
};

// Joins one VT420 terminal to a CSessionPrinter that reads the rig's own clock, `now`; the end
// timer is checked only when Advance calls CheckEndTimer, so tests decide exactly when time
// passes.
class PrintRig {
public:
    PrintRig() {
        platform.printService = &service;
        // The first comma-separated field is the device that raw jobs go to; the transparent-print
        // cases check that it arrives as "rawq".
        platform.defaultPrinterEntry = "rawq,CUPS,";
        terminal.Prepare();
        // The clock lambda captures this, so the printer always reads this rig's `now`; a rig must
        // stay where it was built.
        printer = std::make_unique<CSessionPrinter>(terminal, platform, &service,
                                                    PrintTiming{[this] { return now; }, false});
        printer->SetTitle("host1");
        // Once attached, the terminal hands the print control sequences in received bytes to this
        // printer.
        terminal.SetPrinter(printer.get());
    }
    // Detaches the printer first; the printer member, declared last, is destroyed before the
    // terminal, and the terminal must not keep a pointer to it.
    ~PrintRig() { terminal.SetPrinter(nullptr); }

    // Passes the whole string to the terminal as one received chunk.
    void Feed(const std::string& bytes) {
        terminal.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Sends one byte per chunk, so every control sequence is split across Receive calls and must
    // be put back together by the parser.
    void FeedEachByte(const std::string& bytes) {
        for (char b : bytes) {
            Feed(std::string(1, b));
        }
    }
    // Moves the clock and lets the end timer look.
    void Advance(std::chrono::milliseconds step) {
        // Only the fake clock moves; nothing real is waited for.
        now += step;
        printer->CheckEndTimer();
    }
    // Rebuilds a screen row as narrow chars, then cuts trailing spaces; for an all-blank row
    // find_last_not_of gives npos, npos + 1 wraps to 0, and the result is "".
    std::string Row(int row) const {
        const ScreenLine line = terminal.Screen().GetPageLine(row);
        std::string text;
        for (int column = 0; column < terminal.Columns(); ++column) {
            text += static_cast<char>(line.characters[column]);
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // Returns only the texts, in posting order, so the tests can compare them with one vector.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const CTestPlatform::ShownMessage& message : platform.messages) {
            texts.push_back(message.text);
        }
        return texts;
    }

    CHoldingPlatform platform;
    CRecordingPrintService service;
    // Starts at the clock's epoch; every delay in the tests is counted from here through Advance.
    CSessionPrinter::Clock::time_point now{};
    CVT420Terminal terminal{platform};
    std::unique_ptr<CSessionPrinter> printer;
};

// Takes the rows by value and trims trailing spaces in the copy; as in Row, a blank row becomes
// "".
std::vector<std::string> Trimmed(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        row.erase(row.find_last_not_of(' ') + 1);
    }
    return rows;
}

// What reaches the raw job for host bytes in printer-controller mode, and
// whether the mode ended; each case also arrives one byte per chunk.
TEST(TransparentPrinting, FilterPassesEverythingButTheEndSequence) {
    // modeAfter is the terminal's PrintMode once the input has been fed, and screenAfter is what
    // row 0 shows, trimmed.
    struct Case {
        const char* name;
        std::string input;
        std::string printed;
        int modeAfter;
        std::string screenAfter;
    };
    // Literals are split after "\x9b" because a hex escape would otherwise swallow the hex digit
    // that follows (for example the 5 of "5i"); the "other byte values" case gives its length, 13,
    // so the embedded NUL does not end the string.
    const std::vector<Case> cases{
        {"7-bit", "\x1b[5iabc\r\n\x1b[4iZ", "abc\r\n", 0, "Z"},
        {"8-bit",
         "\x9b"
         "5iabc\x9b"
         "4iZ",
         "abc", 0, "Z"},
        {"mixed forms",
         "\x1b[5ia\x9b"
         "4iZ",
         "a", 0, "Z"},
        {"a parameter 0 is printed", "\x1b[5ia\x1b[04ib", "a\x1b[04ib", 2, ""},
        {"repeated start dropped",
         "\x1b[5ia\x1b[5ib\x9b"
         "5ic\x1b[4i",
         "abc", 0, ""},
        {"ESC breaks ESC", "\x1b[5ia\x1b\x1b[4iZ", "a\x1b", 0, "Z"},
        {"ESC breaks 8-bit CSI",
         "\x9b"
         "5ia\x9b\x1b[4iZ",
         "a\x9b", 0, "Z"},
        {"CSI breaks CSI 4",
         "\x1b[5ia\x1b[4\x9b"
         "4iZ",
         "a\x1b[4", 0, "Z"},
        {"ESC breaks CSI 5",
         "\x1b[5ia\x9b"
         "5\x1b[4iZ",
         "a\x9b"
         "5",
         0, "Z"},
        {"other sequences printed",
         "\x1b[5i\x1b[1m\x1bx\x9b"
         "4m\x1b[4i",
         "\x1b[1m\x1bx\x9b"
         "4m",
         0, ""},
        {"other byte values", std::string("\x1b[5i\x00\x7f\x80\xff\x90\x1b[4i", 13),
         std::string("\x00\x7f\x80\xff\x90", 5), 0, ""},
    };
    // Every case runs twice on a fresh rig, once as a single chunk and once byte by byte, and must
    // give the same result both ways.
    for (const Case& c : cases) {
        for (bool eachByte : {false, true}) {
            PrintRig rig;
            eachByte ? rig.FeedEachByte(c.input) : rig.Feed(c.input);
            EXPECT_EQ(rig.terminal.PrintMode(), c.modeAfter) << c.name << " each byte " << eachByte;
            EXPECT_EQ(rig.Row(0), c.screenAfter) << c.name << " each byte " << eachByte;
            // Ends the job at once without moving the clock, so the raw job is closed and its
            // bytes are final before they are compared.
            rig.printer->EndJobNow();
            ASSERT_EQ(rig.service.raws.size(), 1u) << c.name;
            EXPECT_EQ(rig.service.raws[0].bytes, c.printed) << c.name << " each byte " << eachByte;
            EXPECT_EQ(rig.service.raws[0].document, "Zorvane Printing");
            EXPECT_EQ(rig.service.raws[0].device, "rawq");
            EXPECT_TRUE(rig.service.raws[0].closed);
        }
    }
}

// 2500 bytes after the start sequence: two full 1024-byte blocks go out as they fill, and the
// remaining 2500 - 2048 = 452 bytes wait in the buffer.
TEST(TransparentPrinting, RawBytesGoOutInBlocksOf1024) {
    PrintRig rig;
    rig.Feed("\x1b[5i" + std::string(2500, 'x'));
    EXPECT_EQ(rig.service.raws[0].writes, (std::vector<size_t>{1024, 1024}));
    rig.Feed("\x1b[4i");  // the end of a section hands over the rest at once
    EXPECT_EQ(rig.service.raws[0].writes, (std::vector<size_t>{1024, 1024, 452}));
    // The job stays open because the clock has not moved, so the end timer has not fired.
    EXPECT_FALSE(rig.service.raws[0].closed);
}

// Closes at exactly 5000 ms after the end sequence: 4999 ms is not enough and one more millisecond
// is; with FFNeeded set, a form feed is appended at the close.
TEST(TransparentPrinting, JobEndsFiveSecondsAfterTheEndSequenceWithFormFeedWhenAsked) {
    for (int formFeed : {0, 1}) {
        PrintRig rig;
        rig.terminal.Settings().SetInt(setting::FFNeeded, formFeed);
        rig.Feed("\x1b[5iab\x1b[4i");
        rig.Advance(4999ms);
        EXPECT_FALSE(rig.service.raws[0].closed);
        rig.Advance(1ms);
        EXPECT_TRUE(rig.service.raws[0].closed);
        EXPECT_EQ(rig.service.raws[0].bytes, formFeed ? "ab\f" : "ab");
    }
}

// A section that starts before the job ended continues it, and the delay
// counts from each section's end, not from the first.
TEST(TransparentPrinting, SectionsCloseTogetherShareOneJob) {
    // Timeline: the first section ends at 0 s, the second starts at 2 s and ends at 6 s; at 10 s
    // only 4 s have passed since that end, so the third section joins the same job, which closes 5
    // s after the third end.
    PrintRig rig;
    rig.Feed("\x1b[5ione\x1b[4i");
    rig.Advance(2s);
    rig.Feed("\x1b[5itwo");
    rig.Advance(4s);  // 6 s after the first end, inside the second section
    rig.Feed("2\x1b[4i");
    rig.Advance(4s);  // 4 s after the second end
    EXPECT_FALSE(rig.service.raws[0].closed);
    rig.Feed("\x1b[5ithree\x1b[4i");
    rig.Advance(5s);
    ASSERT_EQ(rig.service.raws.size(), 1u);
    EXPECT_EQ(rig.service.raws[0].bytes, "onetwo2three");
    EXPECT_TRUE(rig.service.raws[0].closed);
}

// The 6 s gap is longer than the 5 s delay, so the first job has closed before the second section
// begins and opens a new job.
TEST(TransparentPrinting, SectionsFarApartMakeTwoJobs) {
    PrintRig rig;
    rig.Feed("\x1b[5ione\x1b[4i");
    rig.Advance(6s);
    rig.Feed("\x1b[5itwo\x1b[4i");
    rig.Advance(6s);
    ASSERT_EQ(rig.service.raws.size(), 2u);
    EXPECT_EQ(rig.service.raws[0].bytes, "one");
    EXPECT_EQ(rig.service.raws[1].bytes, "two");
    EXPECT_TRUE(rig.service.raws[1].closed);
}

// The first 1024-byte block is refused; from then on the job takes no bytes, even "more" after
// writes are accepted again, yet it still closes on time and posts no message.
TEST(TransparentPrinting, FailedWriteDropsTheRestOfTheJobQuietly) {
    PrintRig rig;
    rig.service.acceptWrites = false;
    rig.Feed("\x1b[5i" + std::string(1500, 'x'));
    rig.service.acceptWrites = true;
    rig.Feed("more\x1b[4iZ");
    rig.Advance(5s);
    EXPECT_EQ(rig.service.raws[0].bytes, "");
    EXPECT_TRUE(rig.service.raws[0].closed);
    EXPECT_EQ(rig.Row(0), "Z");
    EXPECT_TRUE(rig.platform.messages.empty());
}

// The 13-character line wraps after 10 columns into "ABC"; "one", "two" and "0123456789" fill the
// 3-line first page, so "ABC" starts the second page at its top-left corner.
TEST(TransparentPrinting, DrawnTextPrintsEachLineOnceAndWrapsLongLines) {
    PrintRig rig;
    rig.terminal.Settings().SetInt(setting::Redirect, 1);
    rig.service.width = 60;   // 10 columns
    rig.service.height = 30;  // 3 lines a page
    rig.Feed("\x1b[5ione\r\ntwo\r\n0123456789ABC\r\n\x1b[4i");
    rig.Advance(5s);
    ASSERT_EQ(rig.service.drawings.size(), 1u);
    const RecordedDrawing& drawing = rig.service.drawings[0];
    EXPECT_EQ(drawing.document, "host1");
    EXPECT_TRUE(drawing.ended);
    // The third line filled page 1; the wrapped rest is page 2, which is the last sheet.
    ASSERT_EQ(drawing.pages.size(), 2u);
    EXPECT_EQ(rig.service.DrawnRows(0), (std::vector<std::string>{"one", "two", "0123456789", "ABC"}));
    EXPECT_EQ(drawing.pages[1][0].x, 0);
    EXPECT_EQ(drawing.pages[1][0].y, 0);
}

// Three lines fill the 3-line page exactly, and no further sheet is begun after the last line.
TEST(TransparentPrinting, DrawnJobEndingAtAPageBreakHasNoBlankSheet) {
    PrintRig rig;
    rig.terminal.Settings().SetInt(setting::Redirect, 1);
    rig.service.height = 30;
    rig.Feed("\x1b[5ia\r\nb\r\nc\r\n\x1b[4i");
    rig.Advance(5s);
    EXPECT_EQ(rig.service.drawings[0].pages.size(), 1u);
    EXPECT_TRUE(rig.service.drawings[0].ended);
}

TEST(Printing, PrintAllGivesHistoryOldestFirstThenThePage) {
    PrintRig rig;
    std::string text;
    for (int i = 0; i < 54; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    rig.Feed(text.substr(0, text.size() - 2));  // 30 lines scroll into history
    ASSERT_EQ(rig.terminal.Screen().HistoryCount(), 30);
    rig.printer->PrintLines(0, rig.terminal.Screen().HistoryCount() + rig.terminal.Lines() - 1);
    ASSERT_EQ(rig.service.drawings.size(), 1u);
    EXPECT_EQ(rig.service.drawings[0].pages.size(), 1u);  // 54 lines fit one page
    const std::vector<std::string> rows = Trimmed(rig.service.DrawnRows(0));
    ASSERT_EQ(rows.size(), 54u);
    EXPECT_EQ(rows.front(), "line 0");
    EXPECT_EQ(rows.back(), "line 53");
    EXPECT_EQ(rig.service.drawings[0].font.face, "Courier New");
    EXPECT_EQ(rig.service.drawings[0].font.pixelHeight, 9);  // 9 points at 72 ppi
}

// With no history the range -5..1000 is clamped to the 24 screen rows: 10 + 10 + 4 over three
// pages, and the fourth row of the last page sits at y = 30, 10 units per line.
TEST(Printing, LinesBreakIntoPagesAndRangesAreClamped) {
    PrintRig rig;
    rig.service.height = 100;  // 10 lines a page
    rig.Feed("top\x1b[24;1Hbottom");
    rig.printer->PrintLines(-5, 1000);
    ASSERT_EQ(rig.service.drawings.size(), 1u);
    const RecordedDrawing& drawing = rig.service.drawings[0];
    ASSERT_EQ(drawing.pages.size(), 3u);
    EXPECT_EQ(drawing.pages[0].size(), 10u);
    EXPECT_EQ(drawing.pages[2].size(), 4u);
    EXPECT_EQ(drawing.pages[2][3].y, 30);
    const std::vector<std::string> rows = Trimmed(rig.service.DrawnRows(0));
    EXPECT_EQ(rows.front(), "top");
    EXPECT_EQ(rows.back(), "bottom");
    EXPECT_EQ(rows[0].size(), 3u);

    // A range that ends before it starts yields no drawing job at all.
    rig.printer->PrintLines(5, 4);  // nothing to print: no job at all
    EXPECT_EQ(rig.service.drawings.size(), 1u);
}

// After NP the current page is page 1; the menu's Print Page and the host's CSI i both print its
// 24 rows, while CSI ? 1 i prints only the cursor row.
TEST(Printing, PageAndHostPrintsTakeTheCurrentPageAndTheCursorLine) {
    PrintRig rig;
    rig.Feed(
        "page one\x1b[U"
        "page two\r\nsecond row");  // NP: the next page
    ASSERT_EQ(rig.terminal.CurrentPage(), 1);
    rig.printer->PrintPage();
    rig.Feed("\x1b[i");    // the host prints the page
    rig.Feed("\x1b[?1i");  // and the cursor line
    ASSERT_EQ(rig.service.drawings.size(), 3u);
    for (size_t job : {0u, 1u}) {
        const std::vector<std::string> rows = Trimmed(rig.service.DrawnRows(job));
        ASSERT_EQ(rows.size(), 24u);
        EXPECT_EQ(rows[0], "page two");
        EXPECT_EQ(rows[1], "second row");
    }
    EXPECT_EQ(Trimmed(rig.service.DrawnRows(2)), (std::vector<std::string>{"second row"}));
}

// A row is printed when the cursor leaves it; "not printed" is still under the cursor when CSI ? 4
// i arrives, and the second CSI ? 5 i keeps the open job.
TEST(Printing, AutoPrintPrintsEachRowTheCursorLeaves) {
    PrintRig rig;
    rig.Feed("\x1b[?5ifirst\r\nsecond\r\n\x1b[?5ithird\r\nnot printed\x1b[?4i");
    ASSERT_EQ(rig.service.drawings.size(), 1u);  // the repeated start keeps the job
    EXPECT_EQ(Trimmed(rig.service.DrawnRows(0)), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(rig.service.drawings[0].ended);
    EXPECT_EQ(rig.terminal.PrintMode(), 0);

    // An auto-print job with no rows is aborted instead of ended and leaves no pages.
    rig.Feed("\x1b[?5i\x1b[?4i");  // nothing printed: no sheet
    ASSERT_EQ(rig.service.drawings.size(), 2u);
    EXPECT_TRUE(rig.service.drawings[1].pages.empty());
    EXPECT_TRUE(rig.service.drawings[1].aborted);
    EXPECT_FALSE(rig.service.drawings[1].ended);
}

// The raw transparent job and the drawn auto-print job run side by side, and each one keeps only
// its own text.
TEST(Printing, AutoPrintAndTransparentPrintingKeepBothJobs) {
    PrintRig rig;
    rig.Feed("\x1b[?5i\x1b[5iraw\x1b[4iline\r\n\x1b[?4i");
    rig.Advance(5s);
    EXPECT_EQ(rig.service.raws[0].bytes, "raw");
    EXPECT_EQ(Trimmed(rig.service.DrawnRows(0)), (std::vector<std::string>{"line"}));
}

// Fonts and paper from a file or a script may be anything: at least one
// line and one column a page, and the size kept within 4 to 64 points.
TEST(Printing, DegenerateFontAndPaperStillPrint) {
    // The point size is clamped into 4..64 pixels (0 and -3 both become 4, 1000 becomes 64); with
    // a cell taller than the page, or a page height of 0, each of the three lines gets a page of
    // its own.
    struct Case {
        int points;
        int cellHeight;
        int height;
        int expectedPixels;
        size_t expectedPages;
    };
    for (const Case& c : {Case{0, 0, 5, 4, 1}, Case{1000, 10, 5, 64, 3}, Case{-3, 20, 0, 4, 3}}) {
        PrintRig rig;
        rig.service.cellHeight = c.cellHeight;
        rig.service.cellWidth = 0;
        rig.service.height = c.height;
        rig.terminal.Settings().SetInt(setting::PrintFontSize, c.points);
        rig.Feed("a\r\nb\r\nc");
        rig.printer->PrintLines(0, 2);
        ASSERT_EQ(rig.service.drawings.size(), 1u);
        EXPECT_EQ(rig.service.drawings[0].font.pixelHeight, c.expectedPixels);
        EXPECT_EQ(rig.service.drawings[0].pages.size(), c.expectedPages);
    }
}

// Each case fails at a different step and must show exactly one message, leave print mode off and
// let the rest of the input reach the screen.
TEST(Printing, FailuresShowTheirMessages) {
    struct Case {
        const char* name;
        bool hasPrinter;
        bool acceptDocuments;
        bool acceptRaw;
        int redirect;
        std::string input;  // empty: Print Page from the menu
        const char* message;
    };
    const std::vector<Case> cases{
        {"page, no printer", false, true, true, 0, "", "Cannot setup printer."},
        {"page, document refused", true, false, true, 0, "", "Cannot start printing job."},
        {"host page, no printer", false, true, true, 0, "\x1b[0i", "Cannot setup printer."},
        {"auto print, no printer", false, true, true, 0, "\x1b[?5i", "Cannot setup printer."},
        {"auto print, document refused", true, false, true, 0, "\x1b[?5i", "Cannot start printer job."},
        {"raw transparent, no printer", false, true, true, 0, "\x1b[5i", "Cannot initialize printer."},
        {"raw transparent, queue refuses", true, true, false, 0, "\x1b[5i", "Cannot initialize printer."},
        {"drawn transparent, no printer", false, true, true, 1, "\x1b[5i", "Cannot setup printer."},
        {"drawn transparent, document refused", true, false, true, 1, "\x1b[5i", "Cannot start printer job."},
    };
    for (const Case& c : cases) {
        PrintRig rig;
        rig.service.hasPrinter = c.hasPrinter;
        rig.service.acceptDocuments = c.acceptDocuments;
        rig.service.acceptRawJobs = c.acceptRaw;
        rig.terminal.Settings().SetInt(setting::Redirect, c.redirect);
        if (c.input.empty()) {
            rig.printer->PrintPage();
        } else {
            rig.Feed(c.input + "shown");
        }
        EXPECT_EQ(rig.Messages(), (std::vector<std::string>{c.message})) << c.name;
        ASSERT_FALSE(rig.platform.messages.empty());
        EXPECT_EQ(rig.platform.messages[0].caption, "Zorvane");
        EXPECT_EQ(rig.terminal.PrintMode(), 0) << c.name;
        if (!c.input.empty()) {
            EXPECT_EQ(rig.Row(0), "shown") << c.name;  // the following text is displayed
        }
    }
}

// A host that repeats a refused request gets one box at a time, not a pile.
TEST(Printing, HostFailuresShowOneMessageAtATime) {
    // Four refused host requests in a row post one box, and the transparent text "ab" is still
    // shown; a new request posts another box only after that box is closed.
    PrintRig rig;
    rig.service.hasPrinter = false;
    rig.Feed("\x1b[5ia\x1b[5ib\x1b[?5i\x1b[0i");
    EXPECT_EQ(rig.platform.messages.size(), 1u);
    EXPECT_EQ(rig.Row(0), "ab");
    rig.platform.CloseAll();
    rig.Feed("\x1b[5i");
    EXPECT_EQ(rig.platform.messages.size(), 2u);
}

// The session's own timer thread ends the job (no window needed). The clock
// moves 5 s each time it is read, so the delay is over at the first look.
TEST(Printing, TheTimerThreadEndsTheJob) {
    // Each read of the clock moves it on by 5 s, and with true the printer checks the end timer
    // from its own thread; the loop gives that thread up to 10 s of real time.
    CTestPlatform platform;
    CRecordingPrintService service;
    platform.defaultPrinterEntry = "rawq,,";
    std::atomic<int> reads{0};
    CVT420Terminal terminal(platform);
    terminal.Prepare();
    CSessionPrinter printer(
        terminal, platform, &service,
        PrintTiming{[&] { return CSessionPrinter::Clock::time_point(++reads * 5s); }, true});
    terminal.SetPrinter(&printer);
    const std::string bytes = "\x1b[5iab\x1b[4i";
    terminal.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (printer.JobOpen() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(printer.JobOpen());
    // The printer is detached first, and the service's lock is held while its record is read,
    // since the timer thread may write it.
    terminal.SetPrinter(nullptr);
    std::lock_guard guard(service.lock);
    EXPECT_TRUE(service.raws.at(0).closed);
}

// Without any window (zvrun, vtreplay) the session still ends its job:
// disconnecting or closing the session ends it at once.
TEST(Printing, DisconnectingOrClosingTheSessionEndsAnOpenJob) {
    // A session with no window: Disconnect closes the open raw job at once; the bytes received
    // afterwards open a second job, which is closed when the session is destroyed at the end of
    // the block.
    CRecordingPrintService service;
    CTestPlatform platform;
    platform.printService = &service;
    platform.defaultPrinterEntry = "rawq,,";
    {
        CSession session(platform, nullptr);
        session.Prepare();
        const std::string bytes = "\x1b[5ihello\x1b[4i";
        session.Terminal().Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_EQ(service.raws.size(), 1u);
        EXPECT_FALSE(service.raws[0].closed);
        session.Disconnect();
        EXPECT_TRUE(service.raws[0].closed);
        session.Terminal().Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    ASSERT_EQ(service.raws.size(), 2u);
    EXPECT_TRUE(service.raws[1].closed);
    EXPECT_EQ(service.raws[0].bytes, "hello");
}

}  // namespace
