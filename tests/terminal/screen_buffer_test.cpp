/*
 * Exercises CScreenBuffer, which holds a block of 132-column lines split into pages, a ring of
 * lines scrolled into history, and change marks that views collect by taking them. In the fixture,
 * Allocate takes total page lines, history capacity and row width: 144 lines, which is six 24-line
 * pages at the default layout, 800 history lines and 132 columns. Display indices run through
 * history from oldest to newest and then through the current page. Rectangle calls take inclusive
 * top, left, bottom and right, and requests outside the page are refused or clipped.
 */
#include "terminal/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class ScreenBufferTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(buffer.Allocate(144, 800, 132)); }

    // Writes `text` at column 0 of a row.
    void Write(int row, const std::u16string& text, uint16_t attribute = ATTR_DEFAULT) {
        for (size_t i = 0; i < text.size(); ++i) {
            buffer.PutCell(row, static_cast<int>(i), text[i], attribute);
        }
    }
    // Reads count cells starting at from; the caller must stay within the row width.
    std::u16string Text(const ScreenLine& line, int from = 0, int count = 10) {
        return std::u16string(line.characters + from, line.characters + from + count);
    }
    std::u16string Row(int row, int from = 0, int count = 10) {
        return Text(buffer.GetPageLine(row), from, count);
    }

    CScreenBuffer buffer;
};

// Before anything is written, TakeChangedRows returns -1 for both ends. Every cell, up to column
// 131, starts blank with ATTR_DEFAULT, and history is not marked changed.
TEST_F(ScreenBufferTest, FreshBufferHasNoChangedRowsAndBlankCells) {
    int first = 0, last = 0;
    buffer.TakeChangedRows(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    const ScreenLine line = buffer.GetPageLine(5);
    EXPECT_EQ(line.characters[131], u' ');
    EXPECT_EQ(line.attributes[0], ATTR_DEFAULT);
    EXPECT_FALSE(buffer.TakeHistoryChanged());
}

// ClearPages marks every row of the current page, 0 to 23. Taking the marks resets them to -1.
// Writes to rows 3 and 9 then report the span 3..9, rows between included.
TEST_F(ScreenBufferTest, ChangedRowsSpanFirstToLastAndAreTakenOnce) {
    buffer.ClearPages();
    int first = 0, last = 0;
    buffer.TakeChangedRows(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 23);
    buffer.TakeChangedRows(first, last);
    EXPECT_EQ(first, -1);

    buffer.PutCell(3, 0, u'a', ATTR_DEFAULT);
    buffer.PutCell(9, 0, u'b', ATTR_DEFAULT);
    buffer.TakeChangedRows(first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 9);
}

// With capacity 3, pushing A, B, C and D drops A, and the rest read oldest first. Display index
// HistoryCount() + row is the same memory as that page row. Index 3 + 24 is past the page and
// yields null.
TEST_F(ScreenBufferTest, HistoryRingDropsOldestLine) {
    ASSERT_TRUE(buffer.Allocate(144, 3, 132));
    for (char16_t c : std::u16string(u"ABCD")) {
        buffer.PutCell(0, 0, c, ATTR_DEFAULT);
        buffer.PushToHistory(0);
    }
    EXPECT_EQ(buffer.HistoryCount(), 3);
    EXPECT_EQ(buffer.GetDisplayLine(0).characters[0], u'B');
    EXPECT_EQ(buffer.GetDisplayLine(1).characters[0], u'C');
    EXPECT_EQ(buffer.GetDisplayLine(2).characters[0], u'D');
    // Display index 3 is row 0 of the current page (which still holds D).
    EXPECT_EQ(buffer.GetDisplayLine(3).characters, buffer.GetPageLine(0).characters);
    EXPECT_TRUE(buffer.TakeHistoryChanged());
    EXPECT_FALSE(buffer.TakeHistoryChanged());
    // A history line never carries the changed mark.
    EXPECT_EQ(buffer.GetDisplayLine(2).flags & LINE_CHANGED, 0);
    EXPECT_EQ(buffer.GetDisplayLine(4).characters, buffer.GetPageLine(1).characters);
    EXPECT_EQ(buffer.GetDisplayLine(3 + 24).characters, nullptr);
}

// Seven pushes into a ring of 5 wrap it. Shrinking to 2 keeps the newest two, F and G. Growing to
// 10 keeps those two without adding any, and new pushes append after them. At capacity 0, a push
// stores nothing.
TEST_F(ScreenBufferTest, ResizeHistoryKeepsNewestLinesInOrder) {
    ASSERT_TRUE(buffer.Allocate(144, 5, 132));
    for (char16_t c : std::u16string(u"ABCDEFG")) {  // the ring wraps: C..G kept
        buffer.PutCell(0, 0, c, ATTR_DEFAULT);
        buffer.PushToHistory(0);
    }
    buffer.PutCell(7, 0, u'P', ATTR_DEFAULT);
    buffer.ResizeHistory(2);
    EXPECT_EQ(buffer.HistoryCount(), 2);
    EXPECT_EQ(buffer.GetDisplayLine(0).characters[0], u'F');
    EXPECT_EQ(buffer.GetDisplayLine(1).characters[0], u'G');
    buffer.ResizeHistory(10);
    EXPECT_EQ(buffer.HistoryCount(), 2);
    EXPECT_EQ(buffer.GetDisplayLine(0).characters[0], u'F');
    EXPECT_EQ(buffer.GetDisplayLine(1).characters[0], u'G');
    EXPECT_EQ(buffer.GetPageLine(7).characters[0], u'P');  // page memory kept
    buffer.PutCell(0, 0, u'H', ATTR_DEFAULT);
    buffer.PushToHistory(0);
    EXPECT_EQ(buffer.GetDisplayLine(2).characters[0], u'H');
    buffer.ResizeHistory(0);
    EXPECT_EQ(buffer.HistoryCount(), 0);
    buffer.PushToHistory(0);
    EXPECT_EQ(buffer.HistoryCount(), 0);
}

// Clearing history also discards a pending history-changed mark.
TEST_F(ScreenBufferTest, ClearHistoryForgetsLines) {
    buffer.PushToHistory(0);
    buffer.ClearHistory();
    EXPECT_EQ(buffer.HistoryCount(), 0);
    EXPECT_FALSE(buffer.TakeHistoryChanged());
}

// Row 1 takes source columns 5..77 and shifts them to start at 7, an insertion of two blanks at 5;
// the old columns 75..77 end at 77..79. Row 2 takes 7..79 to 5, a deletion of two, and columns
// 78..79 become blank.
TEST_F(ScreenBufferTest, MoveSpanInsertionAndDeletion) {
    std::u16string line(80, u'.');
    for (int i = 0; i < 80; ++i) {
        line[i] = static_cast<char16_t>(u'0' + i % 10);
    }
    Write(1, line);
    buffer.MoveSpan(1, 1, 5, 77, 7, true);
    EXPECT_EQ(Row(1, 0, 10), u"01234  567");
    EXPECT_EQ(Row(1, 77, 3), u"567");
    Write(2, line);
    buffer.MoveSpan(2, 1, 7, 79, 5, true);
    EXPECT_EQ(Row(2, 0, 8), u"01234789");
    EXPECT_EQ(Row(2, 75, 5), u"789  ");
}

// Even columns are protected. SelectiveEraseCells over columns 0..5 of row 0 blanks only the odd
// ones, while EraseCells blanks all of them regardless of protection.
TEST_F(ScreenBufferTest, SelectiveEraseKeepsProtectedCells) {
    for (int c = 0; c < 6; ++c) {
        buffer.PutCell(0, c, u'x', c % 2 ? ATTR_DEFAULT : ATTR_DEFAULT | ATTR_PROTECTED);
    }
    buffer.SelectiveEraseCells(0, 1, 0, 5);
    EXPECT_EQ(Row(0, 0, 6), u"x x x ");
    buffer.EraseCells(0, 1, 0, 5);
    EXPECT_EQ(Row(0, 0, 6), u"      ");
}

TEST_F(ScreenBufferTest, CopyRectOverlapDownMatchesCopyThroughTemporary) {
    for (int r = 0; r < 5; ++r) {
        Write(r, std::u16string(4, static_cast<char16_t>(u'a' + r)));
    }
    buffer.CopyRect(0, 0, 0, 3, 3, 0, 1, 0);
    EXPECT_EQ(Row(0, 0, 4), u"aaaa");
    EXPECT_EQ(Row(1, 0, 4), u"aaaa");
    EXPECT_EQ(Row(2, 0, 4), u"bbbb");
    EXPECT_EQ(Row(4, 0, 4), u"dddd");
    // Same row, to the right: overlapping move.
    Write(10, u"abcdef");
    buffer.CopyRect(0, 10, 0, 10, 3, 0, 10, 2);
    EXPECT_EQ(Row(10, 0, 6), u"ababcd");
    // Across pages: page 2 row 0 receives a copy, the current page does not change.
    buffer.CopyRect(0, 0, 0, 0, 3, 2, 0, 0);
    buffer.SelectPage(2);
    EXPECT_EQ(Row(0, 0, 4), u"aaaa");
}

// Valid pages are 0..5 (144 / 24). An index outside that range leaves the current page as it was.
// Selecting a page marks all 24 of its rows changed.
TEST_F(ScreenBufferTest, SelectPageOutsideRangeIsIgnored) {
    buffer.SelectPage(6);
    EXPECT_EQ(buffer.CurrentPage(), 0);
    buffer.SelectPage(-1);
    EXPECT_EQ(buffer.CurrentPage(), 0);
    buffer.SelectPage(5);
    EXPECT_EQ(buffer.CurrentPage(), 5);
    int first = 0, last = 0;
    buffer.TakeChangedRows(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 23);
}

// MoveRows takes source top, destination top, row count and a column range. Here it moves rows
// 1..23 of page 3 up to 0..22, which leaves row 23 blank. GetLine reads any page by number without
// selecting it, and returns null for a page or row out of range.
TEST_F(ScreenBufferTest, AnyPageIsReadableWithoutSelectingIt) {
    buffer.SelectPage(3);
    Write(0, u"three-0");
    Write(23, u"three-23");
    buffer.MoveRows(1, 0, 23, 0, 131, true);  // whole rows: the line map rotates
    buffer.SelectPage(0);
    Write(0, u"zero");
    EXPECT_EQ(Text(buffer.GetLine(3, 22), 0, 8), u"three-23");
    EXPECT_EQ(Text(buffer.GetLine(3, 23), 0, 8), u"        ");
    EXPECT_EQ(Text(buffer.GetLine(0, 0), 0, 4), u"zero");
    EXPECT_EQ(buffer.GetLine(0, 0).characters, buffer.GetPageLine(0).characters);
    for (const auto& [page, row] : {std::pair{6, 0}, {-1, 0}, {0, 24}, {0, -1}}) {
        EXPECT_EQ(buffer.GetLine(page, row).characters, nullptr) << page << "," << row;
    }
}

// For each count from 1 to 20, the run covers columns 2..1+count: column 1+count carries the run's
// attribute, and column 2+count keeps the dots and ATTR_DEFAULT. PutCells gives each cell its own
// attribute, so column 2+count holds attrs[count - 1].
TEST_F(ScreenBufferTest, RunsOfEveryLengthLandWholeAndStopAtTheLineEnd) {
    std::string bytes;
    std::u16string chars;
    std::vector<uint16_t> attrs;
    for (int i = 0; i < 40; ++i) {
        bytes.push_back(static_cast<char>('A' + i % 26));
        chars.push_back(static_cast<char16_t>(0x2500 + i));
        attrs.push_back(static_cast<uint16_t>(0x0700 + i));
    }
    const auto* text = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int count = 1; count <= 20; ++count) {
        Write(1, std::u16string(24, u'.'));
        buffer.PutRun(1, 2, text, count, 0x1234);
        const ScreenLine line = buffer.GetPageLine(1);
        EXPECT_EQ(Row(1, 0, 24), u".." + std::u16string(bytes.begin(), bytes.begin() + count) +
                                     std::u16string(22 - count, u'.'));
        EXPECT_EQ(line.attributes[1 + count], 0x1234) << count;
        EXPECT_EQ(line.attributes[2 + count], ATTR_DEFAULT) << count;

        buffer.PutCells(2, 3, chars.data(), attrs.data(), count);
        EXPECT_EQ(Row(2, 3, count), chars.substr(0, count));
        EXPECT_EQ(buffer.GetPageLine(2).attributes[2 + count], 0x0700 + count - 1);
    }
    // Both stop at the end of the line.
    buffer.PutRun(3, 120, text, 40, ATTR_DEFAULT);
    buffer.PutCells(4, 125, chars.data(), attrs.data(), 40);
    EXPECT_EQ(Row(3, 120, 12), u"ABCDEFGHIJKL");
    EXPECT_EQ(Row(4, 125, 7), chars.substr(0, 7));
    EXPECT_EQ(Row(5, 0, 3), u"   ");
}

TEST_F(ScreenBufferTest, RowsMoveWithinColumnsAndVacatedRowsAreBlank) {
    for (int r = 0; r < 6; ++r) {
        Write(r, std::u16string(6, static_cast<char16_t>(u'a' + r)));
    }
    buffer.MoveRows(2, 1, 4, 1, 4, true);  // up by one, columns 1..4
    EXPECT_EQ(Row(1, 0, 6), u"bccccb");
    EXPECT_EQ(Row(4, 0, 6), u"effffe");
    EXPECT_EQ(Row(5, 0, 6), u"f    f");
    buffer.MoveRows(0, 2, 2, 0, 5, true);  // down by two
    EXPECT_EQ(Row(0, 0, 6), u"      ");
    EXPECT_EQ(Row(1, 0, 6), u"      ");
    EXPECT_EQ(Row(2, 0, 6), u"aaaaaa");
    EXPECT_EQ(Row(3, 0, 6), u"bccccb");
}

// Whole rows move by rotating the line map: the result must equal a copy,
// leave other pages alone and survive a history resize.
TEST_F(ScreenBufferTest, WholeRowMovesMatchCopiesAndKeepOtherPages) {
    // Every row is filled across the full 132 columns, so a full-width move can be checked at both
    // ends.
    for (int r = 0; r < 24; ++r) {
        Write(r, std::u16string(132, static_cast<char16_t>(u'A' + r)));
    }
    buffer.SelectPage(1);
    Write(0, u"other");
    buffer.SelectPage(0);
    // Rows 3..7 move to 1..5, leaving rows 6 and 7 blank and row 8 untouched.
    buffer.MoveRows(3, 1, 5, 0, 131, true);  // up by two
    EXPECT_EQ(Row(0, 0, 3), u"AAA");
    EXPECT_EQ(Row(1, 129, 3), u"DDD");
    EXPECT_EQ(Row(5, 0, 3), u"HHH");
    EXPECT_EQ(Row(6, 0, 132), std::u16string(132, u' '));
    EXPECT_EQ(Row(7, 0, 132), std::u16string(132, u' '));
    EXPECT_EQ(Row(8, 0, 3), u"III");
    // Rows 10..20 move to 13..23, and the vacated rows 10..12 are blanked.
    buffer.MoveRows(10, 13, 11, 0, 131, true);  // down by three, to the last row
    EXPECT_EQ(Row(10, 0, 3), u"   ");
    EXPECT_EQ(Row(12, 0, 3), u"   ");
    EXPECT_EQ(Row(13, 0, 3), u"KKK");
    EXPECT_EQ(Row(23, 0, 3), u"UUU");
    // After the rotation, writes go to the row now at that position.
    buffer.PutCell(13, 0, u'k', ATTR_BOLD);  // writes reach the moved row
    EXPECT_EQ(Row(13, 0, 3), u"kKK");
    EXPECT_EQ(buffer.GetPageLine(13).attributes[0], ATTR_BOLD);
    buffer.PushToHistory(13);
    buffer.ResizeHistory(20);
    EXPECT_EQ(Row(13, 0, 3), u"kKK");
    EXPECT_EQ(Text(buffer.GetDisplayLine(0), 0, 3), u"kKK");
    buffer.SelectPage(1);
    EXPECT_EQ(Row(0, 0, 5), u"other");
    EXPECT_EQ(Row(1, 0, 3), u"   ");
}

TEST_F(ScreenBufferTest, AttributesXorAndSetAndFill) {
    buffer.XorAttributes(0, 0, 1, 2, ATTR_BOLD);
    EXPECT_EQ(buffer.GetPageLine(1).attributes[2], ATTR_DEFAULT | ATTR_BOLD);
    EXPECT_EQ(buffer.GetPageLine(1).attributes[3], ATTR_DEFAULT);
    buffer.SetAttributes(0, 0, 0, 0, 0x1234);
    EXPECT_EQ(buffer.GetPageLine(0).attributes[0], 0x1234);
    buffer.FillRect(3, 1, 4, 3, u'*', 0x0701);
    EXPECT_EQ(Row(4, 0, 5), u" *** ");
    EXPECT_EQ(buffer.GetPageLine(3).attributes[3], 0x0701);
}

// Ranges outside the page or the line are refused or clipped, never written.
TEST_F(ScreenBufferTest, OutOfRangeRequestsTouchNothingOutside) {
    Write(23, u"last");
    // Each of these falls outside the 24 rows and 132 columns, lies on page 7, which does not
    // exist, or overruns the page.
    buffer.PutCell(24, 0, u'x', ATTR_DEFAULT);
    buffer.PutCell(0, 132, u'x', ATTR_DEFAULT);
    buffer.PutCell(-1, 0, u'x', ATTR_DEFAULT);
    buffer.MoveSpan(0, 1, 100, 131, 110, true);
    buffer.MoveRows(20, 22, 5, 0, 131, true);
    buffer.EraseCells(22, 1000, 0, 1000);
    buffer.CopyRect(0, 0, 0, 30, 131, 0, 1, 0);
    buffer.CopyRect(0, 0, 0, 0, 3, 7, 0, 0);
    buffer.FillRect(-5, -5, 100, 500, u'#', ATTR_DEFAULT);
    // Page 1 (lines 24..47) is untouched by everything above.
    buffer.SelectPage(1);
    for (int r = 0; r < 24; ++r) {
        EXPECT_EQ(Row(r, 0, 132), std::u16string(132, u' ')) << r;
    }
}

// A layout of 2 pages of 72 lines still totals 144, and current page 5 is pulled back to 1, the
// last valid page. Three pages of 72 is refused and the layout stays at 72 lines per page.
TEST_F(ScreenBufferTest, PageLayoutKeepsCurrentPageInRange) {
    buffer.SelectPage(5);
    EXPECT_TRUE(buffer.SetPageLayout(2, 72));
    EXPECT_EQ(buffer.CurrentPage(), 1);
    EXPECT_FALSE(buffer.SetPageLayout(3, 72));  // 216 lines do not fit
    EXPECT_EQ(buffer.LinesPerPage(), 72);
}

// Rows 500 wide and a negative history capacity are refused, and a buffer that was never allocated
// yields null lines and ignores writes. A history of 32767 lines is accepted.
TEST(ScreenBufferAllocation, RefusesInvalidSizesAndStaysSmall) {
    CScreenBuffer buffer;
    EXPECT_FALSE(buffer.Allocate(144, 800, 500));
    EXPECT_FALSE(buffer.Allocate(144, -1, 132));
    EXPECT_FALSE(buffer.IsAllocated());
    EXPECT_EQ(buffer.GetPageLine(0).characters, nullptr);
    buffer.PutCell(0, 0, u'x', 0);  // no arrays: nothing happens
    EXPECT_TRUE(buffer.Allocate(144, 32767, 132));
}

}  // namespace
