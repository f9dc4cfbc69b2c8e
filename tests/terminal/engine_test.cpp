// Focused engine tests where a plain-text case does not fit: view
// notifications, settings changes, limits, printing failures, threads.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "tests/terminal/terminal_fakes.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature; GCC instead defines __SANITIZE_ADDRESS__,
// which the memory test checks alongside this macro.
#define ZV_HAS_ASAN 1
#endif
#endif
#ifndef ZV_HAS_ASAN
// Defaulting to 0 lets the memory test use the macro in a plain #if on any compiler.
#define ZV_HAS_ASAN 0
#endif

namespace {

// Each test gets a fresh rig whose terminal is already prepared with default settings before the
// test body runs.
class EngineTest : public testing::Test {
protected:
    void SetUp() override { rig.terminal.Prepare(); }
    CTerminalRig rig;
};

// Within one Feed the view hears one row span, from the first to the last row written, and then a
// single cursor event. The 1-based rows 3 and 7 arrive as 0-based "rows 2 6"; the untouched rows
// between them are included in the span.
TEST_F(EngineTest, ViewsLearnChangedRowsThenCursorOncePerChunk) {
    rig.views.events.clear();
    rig.Feed("\x1b[3;1Hab\x1b[7;1Hc");
    EXPECT_EQ(rig.views.events, (std::vector<std::string>{"rows 2 6", "cursor"}));
    rig.views.events.clear();
    rig.Feed("\x1b[5;5H");  // nothing written: only the cursor
    EXPECT_EQ(rig.views.events, (std::vector<std::string>{"cursor"}));
}

// Scrolling a line into history makes the view repaint through "history" rather than a row span.
// The next write, on the bottom row, is reported as an ordinary span again: row 23 of 24.
TEST_F(EngineTest, HistoryGrowthRepaintsInsteadOfRows) {
    rig.views.events.clear();
    rig.Feed("top\x1b[24;1H\n");
    EXPECT_EQ(rig.views.events, (std::vector<std::string>{"history", "cursor"}));
    rig.views.events.clear();
    rig.Feed("x");
    EXPECT_EQ(rig.views.events, (std::vector<std::string>{"rows 23 23", "cursor"}));
}

// The caret is recreated first, then every row of the page (0 to 23) is reported changed, then the
// cursor; all of it comes out of the one chunk.
TEST_F(EngineTest, HostPageFormatChangeRecreatesTheCaretAfterTheChunk) {
    rig.views.events.clear();
    rig.Feed("\x1b[?3h");
    EXPECT_EQ(rig.views.events, (std::vector<std::string>{"caret", "rows 0 23", "cursor"}));
}

// All six flags are set. ApplyChanges reads SaveLines at that moment (capacity becomes 5), applies
// the transport once and emits exactly three view events in this order. It then clears the flags
// it acted on and leaves title and buttons set.
TEST_F(EngineTest, ApplyChangesHandlesAndClearsItsFlags) {
    CTermChanges changes;
    changes.historySize = changes.fonts = changes.numLock = changes.transport = 1;
    changes.title = changes.buttons = 1;
    rig.terminal.Settings().SetInt(setting::SaveLines, 5);
    rig.views.events.clear();
    rig.terminal.ApplyChanges(changes);
    EXPECT_EQ(rig.views.events, (std::vector<std::string>{"fonts", "layout", "invalidate"}));
    EXPECT_EQ(rig.transport.applied, 1);
    EXPECT_EQ(rig.terminal.Screen().HistoryCapacity(), 5);
    CTermChanges left;
    left.title = left.buttons = 1;  // the view's flags stay for the view
    EXPECT_EQ(changes, left);
}

// Two line feeds at the bottom row push two lines into history, then margins and the cursor are
// moved off their defaults. Widening to 132 columns through ApplyFrom records the flags.
// ApplyChanges clears history, sets the margins to the new full page (right 131 = 132 - 1, bottom
// 23), homes the cursor and leaves no flag set.
TEST_F(EngineTest, ApplyChangesClearsHistoryAndResetsMarginsFromNewGeometry) {
    rig.Feed("a\x1b[24;1H\n\n\x1b[5;10r\x1b[5;5H");
    ASSERT_EQ(rig.terminal.Screen().HistoryCount(), 2);
    CSessionSettings edited;
    edited.CopyFrom(rig.terminal.Settings());
    edited.SetInt(setting::Columns, 132);
    CTermChanges changes;
    rig.terminal.Settings().ApplyFrom(edited, &changes);
    rig.terminal.ApplyChanges(changes);
    EXPECT_EQ(rig.terminal.Screen().HistoryCount(), 0);
    EXPECT_EQ(rig.terminal.RightMargin(), 131);
    EXPECT_EQ(rig.terminal.BottomMargin(), 23);
    EXPECT_EQ(rig.terminal.CursorRow(), 0);
    EXPECT_EQ(rig.terminal.CursorColumn(), 0);
    EXPECT_FALSE(changes.Any());
}

// Per these expectations a value of 1 means auto print and 2 means printer controller, and
// PrintMode reports the highest mode still running. Ending the controller returns the parser to
// Ground while auto print keeps running. The printer log records every start and stop in the order
// applied.
TEST_F(EngineTest, PrintFlagsStartAndStopBothModes) {
    CTermChanges changes;
    changes.printStart = 1;
    rig.terminal.ApplyChanges(changes);
    EXPECT_EQ(rig.terminal.PrintMode(), 1);
    changes.printStart = 2;  // printer controller while auto print runs: both kept
    rig.terminal.ApplyChanges(changes);
    EXPECT_EQ(rig.terminal.PrintMode(), 2);
    EXPECT_EQ(rig.terminal.State(), ParserState::PrinterController);
    changes.printStop = 2;
    rig.terminal.ApplyChanges(changes);
    EXPECT_EQ(rig.terminal.PrintMode(), 1);
    EXPECT_EQ(rig.terminal.State(), ParserState::Ground);
    changes.printStop = 1;
    rig.terminal.ApplyChanges(changes);
    EXPECT_EQ(rig.terminal.PrintMode(), 0);
    EXPECT_EQ(rig.printer.log,
              (std::vector<std::string>{"autoprint on", "controller on", "controller off", "autoprint off"}));
}

// A printer that refuses the controller leaves PrintMode at 0, so the bytes after the request are
// shown on the screen.
TEST_F(EngineTest, RefusedPrinterControllerDisplaysTheFollowingText) {
    rig.printer.accept = false;
    rig.Feed("\x1b[5iabc");
    EXPECT_EQ(rig.Row(0), u"abc");
    EXPECT_EQ(rig.terminal.PrintMode(), 0);
}

// The terminal is built outside the fixture so its destruction can be observed. Both print modes
// are started by host output, and the destructor ends them in the reverse of the start order: auto
// print first, then the controller.
TEST_F(EngineTest, DestructionEndsRunningPrintJobs) {
    CRecordingPrinter printer;
    {
        CTestPlatform platform;
        CVT420Terminal terminal(platform, TerminalLinks{nullptr, nullptr, nullptr, &printer});
        terminal.Prepare();
        const std::string on = "\x1b[?5i\x1b[5i";
        terminal.Receive(reinterpret_cast<const uint8_t*>(on.data()), on.size());
    }
    EXPECT_EQ(printer.log,
              (std::vector<std::string>{"autoprint on", "controller on", "autoprint off", "controller off"}));
}

// The string is ten characters past kMaxStringLength. No script starts, and the text after its
// terminator still lands at the start of row 0.
TEST_F(EngineTest, OverlongDeviceControlStringIsDiscardedWhole) {
    std::string text = "\x1bP$t";
    text.append(CVT420Terminal::kMaxStringLength + 10, 'x');
    text += "\x1b\\ok";
    rig.Feed(text);
    EXPECT_TRUE(rig.scripts.started.empty());
    EXPECT_EQ(rig.Row(0), u"ok");
    // A string just under the cap is still a script.
    std::string fits = "\x1bP$t" + std::string(CVT420Terminal::kMaxStringLength - 2, 'y') + "\x1b\\";
    // Only the payload after the opener reaches the script: its source length equals the payload
    // length.
    rig.Feed(fits);
    ASSERT_EQ(rig.scripts.started.size(), 1u);
    EXPECT_EQ(rig.scripts.started[0].source.size(), CVT420Terminal::kMaxStringLength - 2);
}

// Every kind of control string is read to its terminator however long it
// is: nothing of it shows, and the text after it does.
TEST(EngineStrings, OverlongControlStringsAreReadToTheirEnd) {
    // Each kind pairs an opener, written either as an escape pair or as a single byte, with a
    // terminator; several openers are tried with more than one terminator.
    const struct {
        std::string opener;
        std::string terminator;
    } kinds[] = {
        {"\x1b]", "\x07"}, {"\x9d", "\x1b\\"},  {"\x1b^", "\x9c"},
        {"\x9f", "\x9c"},  {"\x1bX", "\x1b\\"}, {"\x1bP", "\x9c"},
    };
    // A new rig for each kind keeps parser state and screen content from leaking between
    // iterations.
    for (const auto& kind : kinds) {
        CTerminalRig rig;
        rig.terminal.Prepare();
        rig.Feed(kind.opener + std::string(CVT420Terminal::kMaxStringLength + 10, 'x') + kind.terminator +
                 "ok");
        EXPECT_EQ(rig.Row(0), u"ok") << kind.opener;
        EXPECT_EQ(rig.terminal.State(), ParserState::Ground) << kind.opener;
        EXPECT_TRUE(rig.scripts.started.empty());
    }
}

// A host-started script begins after the characters before it reached the
// scripts, and before the characters after it.
TEST_F(EngineTest, HostScriptStartsBetweenTheCharactersAroundIt) {
    // Text and script starts are logged into one string so that their interleaving can be checked.
    struct COrderedScripts : CRecordingScripts {
        void PassToScripts(std::u16string_view text) override {
            for (char16_t c : text) {
                order.push_back(static_cast<char>(c));
            }
        }
        void RunScript(const std::string&, bool, bool) override { order += "[start]"; }
        std::string order;
    } scripts;
    // With scripts active, displayed text is also passed to PassToScripts.
    scripts.active = true;
    rig.terminal.SetScripts(&scripts);
    // The device control string in the middle carries the script "x". The expected order shows
    // "ab" delivered before the start and "cd" after it, while "x" itself is never passed as text.
    rig.Feed("ab\x1bP$tx\x1b\\cd");
    EXPECT_EQ(scripts.order, "ab[start]cd");
}

// Text reaches the scripts in whole pieces, never one per character, and a
// piece stays small however large the chunk of host output: a chunk of text
// without a single control, and one of short lines.
TEST_F(EngineTest, ScriptsReceiveTextInBoundedPieces) {
    // Records the size of the largest piece and the number of pieces, alongside everything
    // received.
    struct CPieceScripts : CRecordingScripts {
        void PassToScripts(std::u16string_view text) override {
            input.append(text);
            largest = std::max(largest, text.size());
            ++pieces;
        }
        size_t largest = 0;
        size_t pieces = 0;
    };
    // One chunk is 100000 printable bytes with no control at all; the other repeats a 16-byte CR
    // LF line until it reaches 100000 bytes (6250 lines).
    const std::string chunks[] = {std::string(100000, 'x'), [] {
                                      std::string lines;
                                      while (lines.size() < 100000) {
                                          lines += "a line of text\r\n";
                                      }
                                      return lines;
                                  }()};
    for (const std::string& chunk : chunks) {
        CTerminalRig other;
        CPieceScripts scripts;
        scripts.active = true;
        other.terminal.SetScripts(&scripts);
        other.terminal.Prepare();
        other.Feed(chunk);
        // Every byte, CR and LF included, reaches the scripts unchanged and widened to char16_t.
        EXPECT_EQ(scripts.input, std::u16string(chunk.begin(), chunk.end()));
        // At most 4096 characters per piece, and no more than one piece per 2048 bytes: 100000 /
        // 2048 gives 48 pieces. Passing one piece per line (6250) or per character would exceed
        // that.
        EXPECT_LE(scripts.largest, 4096u);
        EXPECT_LE(scripts.pieces, chunk.size() / 2048);
    }
}

// A separate rig is needed because the fixture's rig was prepared before these settings could be
// set. A script taken from the settings is passed as source text, not as a file, and is not marked
// host-started.
TEST_F(EngineTest, LoginScriptStartsAtPrepareWhenEnabled) {
    CTerminalRig other;
    other.terminal.Settings().SetInt(setting::LoginScript, 1);
    other.terminal.Settings().SetString(setting::Script, "term.Send(\"x\");");
    other.terminal.Prepare();
    ASSERT_EQ(other.scripts.started.size(), 1u);
    EXPECT_EQ(other.scripts.started[0].source, "term.Send(\"x\");");
    EXPECT_FALSE(other.scripts.started[0].isFile);
    EXPECT_FALSE(other.scripts.started[0].hostStarted);
    EXPECT_TRUE(rig.scripts.started.empty());  // LoginScript is off by default
}

// Prepare leaves the platform's NumLock alone while the NumLock setting is off. Once it is on, a
// numLock change makes the platform match the keypad mode. A mode change from the host takes
// effect only at the next numLock apply, which here switches NumLock off.
TEST(EngineNumLock, PrepareAndChangesBringNumLockInLineWithTheKeypad) {
    CTerminalRig rig;
    rig.platform.numLock = false;
    rig.terminal.Prepare();  // NumLock setting off: nothing
    EXPECT_FALSE(rig.platform.numLock);
    rig.terminal.Settings().SetInt(setting::NumLock, 1);
    CTermChanges changes;
    changes.numLock = 1;
    rig.terminal.ApplyChanges(changes);
    EXPECT_TRUE(rig.platform.numLock);  // numeric keypad: on
    rig.Feed("\x1b=");                  // the host's keypad mode does not sync at once
    EXPECT_TRUE(rig.platform.numLock);
    changes.numLock = 1;
    rig.terminal.ApplyChanges(changes);
    EXPECT_FALSE(rig.platform.numLock);
}

// The bell is tied to keyboard bytes, not to host output. Of the two keystrokes made at different
// columns, exactly one rings, and it uses MB_ICONINFORMATION.
TEST_F(EngineTest, MarginBellRingsEightColumnsBeforeTheRightMargin) {
    rig.terminal.Settings().SetInt(setting::MarginBell, 1);
    rig.Feed("\x1b[1;73H");
    rig.terminal.KeyboardByteSent('a');
    rig.terminal.KeyboardByteSent('\r');
    rig.Feed("\x1b[1;72H");
    rig.terminal.KeyboardByteSent('a');
    EXPECT_EQ(rig.platform.beeps, (std::vector<unsigned>{MB_ICONINFORMATION}));
}

// Pseudo-random host output through the printable fast path and through the
// general path (forced by a session with scripts) must leave identical screens.
std::string RandomHostOutput(uint32_t seed, size_t length) {
    // A mix of line controls, mode switches, margins, character set changes, oversized and empty
    // parameters and control strings, so that both paths see the same varied input.
    static const char* const kPieces[] = {"\r\n",
                                          "\n",
                                          "\r",
                                          "\t",
                                          "\b",
                                          "\x1b[7m",
                                          "\x1b[m",
                                          "\x1b[?7h",
                                          "\x1b[?7l",
                                          "\x1b[4h",
                                          "\x1b[4l",
                                          "\x1b[5;20r",
                                          "\x1b[r",
                                          "\x1b[10;60s",
                                          "\x1b[s",
                                          "\x1b[?6h",
                                          "\x1b[?6l",
                                          "\x1b[H",
                                          "\x1b[12;70H",
                                          "\x1b[2J",
                                          "\x1b[K",
                                          "\x1b[3L",
                                          "\x1b[2M",
                                          "\x1b[4@",
                                          "\x1b[3P",
                                          "\x1bM",
                                          "\x1b(0",
                                          "\x1b(B",
                                          "\x1b*0\x8e",
                                          "\x0e",
                                          "\x0f",
                                          "\x1b)0",
                                          "\x1b[2 P",
                                          "\x1b[1 P",
                                          "\x1b"
                                          "7",
                                          "\x1b"
                                          "8",
                                          "\x1b[?3h",
                                          "\x1b[?3l",
                                          "\x1b[1\"q",
                                          "\x1b[0\"q",
                                          "\x1b[2$J",
                                          "\xe9\xa8",
                                          "\x1b[36t",
                                          "\x1b[24t",
                                          "\x1b(0lqqk\x1b(B",
                                          "\x1b(K",
                                          "\x1b)<\x0e",
                                          "\x1bn",
                                          "\x1b*>",
                                          "\x1bO",
                                          "\x1b[12;4;;99999999999;1H",
                                          "\x1b]0;title\x07",
                                          "\x1b_apc\x1b\\",
                                          "\x1b[>4;1m"};
    std::string out;
    uint32_t state = seed;
    // A linear congruential step; the low 8 bits are dropped because the low bits of such a
    // generator repeat with short periods.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // One round in three appends a piece. Otherwise it appends a run of 0 to 119 printable ASCII
    // bytes, 0x20 + 0..94 giving 0x20..0x7E.
    while (out.size() < length) {
        if (next() % 3 == 0) {
            out += kPieces[next() % std::size(kPieces)];
        } else {
            const size_t run = next() % 120;
            for (size_t i = 0; i < run; ++i) {
                out.push_back(static_cast<char>(0x20 + next() % 95));
            }
        }
    }
    return out;
}

// Copies the raw bytes of every page row's characters and attributes across the full RowWidth,
// then the cursor, pending wrap and history count. Any difference in cells, attributes or position
// therefore makes two snapshots differ.
std::string PageSnapshot(const CVT420Terminal& t) {
    std::string out;
    for (int row = 0; row < t.Screen().LinesPerPage(); ++row) {
        const ScreenLine line = t.Screen().GetPageLine(row);
        out.append(reinterpret_cast<const char*>(line.characters), t.Screen().RowWidth() * sizeof(char16_t));
        out.append(reinterpret_cast<const char*>(line.attributes), t.Screen().RowWidth() * sizeof(uint16_t));
    }
    out += std::to_string(t.CursorRow()) + "," + std::to_string(t.CursorColumn()) + "," +
           std::to_string(t.PendingWrap()) + "," + std::to_string(t.Screen().HistoryCount());
    return out;
}

// Feeds the same random output to an engine on the fast paths and to one
// forced onto the general path (a capture file is open), with the given
// settings and scripts on both, comparing screens and script input after
// every chunk.
void ExpectPathsAgree(const std::vector<std::pair<std::string, std::string>>& settings, uint32_t seed) {
    // Both rigs get active scripts and identical settings. Only the second gets a capture file,
    // set after Prepare, which sends it down the general path.
    CTerminalRig fast;
    CTerminalRig general;
    fast.scripts.active = true;
    general.scripts.active = true;
    for (const auto& [key, value] : settings) {
        fast.SetByKey(key, value);
        general.SetByKey(key, value);
    }
    fast.terminal.Prepare();
    general.terminal.Prepare();
    general.terminal.SetCapture(&general.capture);
    const std::string text = RandomHostOutput(seed, 20000);
    // The chunk size depends on the seed and stays between 1 and 700: seed 1 gives 98, and seed 12
    // gives 1 + 1164 % 700 = 465. This moves the chunk boundaries to different places in the
    // stream.
    const size_t chunk = 1 + seed * 97 % 700;
    for (size_t at = 0; at < text.size(); at += chunk) {
        const std::string_view piece = std::string_view(text).substr(at, chunk);
        fast.Feed(piece);
        general.Feed(piece);
        // The comparison runs after every chunk, so a failure names the first offset where the
        // paths diverge.
        ASSERT_EQ(PageSnapshot(fast.terminal), PageSnapshot(general.terminal))
            << "seed " << seed << " at " << at;
        ASSERT_EQ(fast.scripts.input, general.scripts.input) << "seed " << seed << " at " << at;
    }
    // This makes sure the script comparison above was not trivially between two empty inputs.
    EXPECT_GT(general.scripts.input.size(), 0u);
}

TEST(EnginePaths, FastAndGeneralPathsGiveIdenticalScreensOnRandomOutput) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        ExpectPathsAgree({}, seed);
    }
}

// Text through other sets in GL: line drawing with LineDraw on, national
// replacement, the International settings behind G2/G3 and the user set.
TEST(EnginePaths, FastAndGeneralPathsAgreeThroughEveryKindOfSet) {
    // Four settings variants, each run with three seeds, seed being incremented before each use:
    // 101 through 112.
    const std::vector<std::pair<std::string, std::string>> variants[] = {
        {{"LineDraw", "1"}},
        {{"NRC", "5"}, {"LineDraw", "1"}},
        {{"PrimarySet", "2"}, {"SecondarySet", "10"}},
        {{"NRC", "3"}, {"PrimarySet", "8"}, {"UPSS", "3"}},
    };
    uint32_t seed = 100;
    for (const auto& settings : variants) {
        for (int i = 0; i < 3; ++i) {
            ExpectPathsAgree(settings, ++seed);
        }
    }
}

// Host output before Prepare must not crash, and it leaves the page unallocated, so GetPageLine
// yields null characters.
TEST(EngineUnprepared, ReceiveBeforePrepareIsHarmless) {
    CTerminalRig rig;
    rig.Feed("hello\x1b[2J\x1b[5;5H\x1b[?3h\x1b[36t\n\n");
    EXPECT_EQ(rig.terminal.Screen().GetPageLine(0).characters, nullptr);
}

// In glibc, uordblks counts bytes in use in ordinary heap blocks and hblkhd counts bytes in blocks
// mapped separately, so large arrays are included either way.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Bytes held by a prepared engine with the given SaveLines.
size_t EngineFootprint(int saveLines) {
    // The engine object is allocated and SaveLines set before the baseline is taken, so the
    // difference counts only what Prepare allocates for that history size.
    CTestPlatform platform;
    auto terminal = std::make_unique<CVT420Terminal>(platform);
    terminal->Settings().SetInt(setting::SaveLines, saveLines);
    const size_t before = HeapInUse();
    terminal->Prepare();
    return HeapInUse() - before;
}

// 800 saved lines must fit in 600 kB. 32767 lines must land between 17 and 18 MB; the lower bound
// proves the measurement actually sees the arrays.
TEST(EngineMemory, ScreenAndHistoryStayWithinBudget) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ZV_HAS_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not report through mallinfo2";
#endif
    EXPECT_LE(EngineFootprint(800), 600'000u);
    EXPECT_LE(EngineFootprint(32767), 18'000'000u);
    EXPECT_GE(EngineFootprint(32767), 17'000'000u);  // the measurement sees the arrays
}

// The window thread reads the screen under the lock while the reader thread
// writes it; run under the sanitizers this finds torn or freed reads.
TEST_F(EngineTest, WindowThreadReadsWhileReaderWrites) {
    // The window thread repeatedly reads every display line (history, then page) under ScreenLock.
    // Between reads, without holding the guard, it resizes history to 50 + (round % 7) * 10 lines
    // (60 first, always within 50..110), so resizes race with the reader's writes.
    std::atomic<bool> done{false};
    std::thread window([&] {
        CTermChanges changes;
        int round = 0;
        while (!done) {
            {
                std::lock_guard guard(rig.terminal.ScreenLock());
                const CScreenBuffer& screen = rig.terminal.Screen();
                for (int i = 0; i < screen.HistoryCount() + screen.LinesPerPage(); ++i) {
                    const ScreenLine line = screen.GetDisplayLine(i);
                    ASSERT_NE(line.characters, nullptr);
                    // The volatile read keeps the load from being optimised away, so the
                    // sanitizers see each access.
                    volatile char16_t first = line.characters[0];
                    (void)first;
                }
            }
            rig.terminal.Settings().SetInt(setting::SaveLines, 50 + (++round % 7) * 10);
            changes.historySize = 1;
            rig.terminal.ApplyChanges(changes);
        }
    });
    // 300 rounds of two lines each keep scrolling lines into history while the window thread
    // resizes it.
    for (int i = 0; i < 300; ++i) {
        rig.Feed("line of text\r\n\x1b[7mreverse\x1b[m\r\n");
    }
    done = true;
    window.join();
    EXPECT_GT(rig.terminal.Screen().HistoryCount(), 0);
}

}  // namespace
