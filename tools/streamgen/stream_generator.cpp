/*
 * Builds the synthetic streams piece by piece from one seeded CStreamRandom. AppendPiece picks the
 * class's generator, and each generator writes one line or screen operation from a word pool, a
 * rendition list and small CSI helpers. The random draws are always taken in the same order, so
 * the same class, seed, columns and lines give the same bytes. frame_ counts pieces for the
 * classes that rotate through kinds of piece, and Generate gathers pieces into a byte vector cut
 * at the requested size.
 */
#include "tools/streamgen/stream_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Pool that AppendWords and AppendColour draw from uniformly; numbers and punctuation sit beside
// words so lines vary in shape.
constexpr std::array<std::string_view, 48> kWords = {
    "the",     "terminal", "host",   "session", "line",   "page",    "screen",  "cursor", "margin", "scroll",
    "history", "report",   "status", "account", "ledger", "balance", "invoice", "total",  "order",  "item",
    "queue",   "printer",  "job",    "user",    "system", "file",    "record",  "field",  "update", "display",
    "error",   "warning",  "ready",  "done",    "42",     "1997",    "0.75",    "-",      "=",      "|",
    "VT420",   "DEC",      "ANSI",   "RMS",     "VMS",    "OpenVMS", "MAIL>",   "$",
};

// Renditions that real applications switch between: bold, reverse, underline and colours.
constexpr std::array<std::string_view, 12> kRenditions = {
    "1", "0", "7", "4", "1;31", "32", "0;33", "1;34", "4;36", "35;44", "37;41", "22;39;49",
};

// Plain decimal, no padding, as CSI parameters take it.
void AppendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

// Writes only ESC [ and the parameters; every caller appends the final character itself.
void AppendCsi(std::string& out, std::string_view body) {
    out += "\x1b[";
    out += body;
}

}  // namespace

// Built once on first call; the order follows the enum.
const std::vector<StreamClassName>& StreamClassNames() {
    static const std::vector<StreamClassName> names = {
        {EStreamClass::Plain, "plain"},   {EStreamClass::Colour, "colour"}, {EStreamClass::Cursor, "cursor"},
        {EStreamClass::Scroll, "scroll"}, {EStreamClass::Vt420, "vt420"},
    };
    return names;
}

// Exact, case-sensitive match; `out` is left untouched when no name matches.
bool ParseStreamClass(std::string_view name, EStreamClass& out) {
    for (const auto& entry : StreamClassNames()) {
        if (name == entry.name) {
            out = entry.streamClass;
            return true;
        }
    }
    return false;
}

// One splitmix64 step: the state moves by a fixed increment on each call and the result is mixed
// from it, so the sequence depends only on the seed.
uint64_t CStreamRandom::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

CStreamGenerator::CStreamGenerator(EStreamClass streamClass, uint64_t seed, int columns, int lines)
    : class_(streamClass), random_(seed), columns_(columns), lines_(lines) {}

// Each piece is trimmed to what is still missing, so only the last piece is cut. The loop ends
// because every class writes at least a line end or a sequence per piece; size 0 gives an empty
// vector.
std::vector<uint8_t> CStreamGenerator::Generate(size_t size) {
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    std::string piece;
    while (bytes.size() < size) {
        piece.clear();
        AppendPiece(piece);
        const size_t take = std::min(piece.size(), size - bytes.size());
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return bytes;
}

void CStreamGenerator::AppendPiece(std::string& out) {
    switch (class_) {
        case EStreamClass::Plain:
            return AppendPlain(out);
        case EStreamClass::Colour:
            return AppendColour(out);
        case EStreamClass::Cursor:
            return AppendCursor(out);
        case EStreamClass::Scroll:
            return AppendScroll(out);
        case EStreamClass::Vt420:
            return AppendVt420(out);
    }
}

// Stops at the first word that does not fit rather than trying a shorter one. For example, with
// width 10, "the" uses 3; "terminal" then needs 9 with its space, 12 > 10, so the line ends at 3
// columns. Width 0 writes nothing.
void CStreamGenerator::AppendWords(std::string& out, int width) {
    int used = 0;
    while (true) {
        const std::string_view word = kWords[static_cast<size_t>(random_.Below(kWords.size()))];
        // A separating space is counted for every word but the first.
        const int needed = static_cast<int>(word.size()) + (used > 0 ? 1 : 0);
        if (used + needed > width) {
            return;
        }
        if (used > 0) {
            out += ' ';
        }
        out += word;
        used += needed;
    }
}

void CStreamGenerator::AppendSgr(std::string& out) {
    AppendCsi(out, kRenditions[static_cast<size_t>(random_.Below(kRenditions.size()))]);
    out += 'm';
}

void CStreamGenerator::AppendCup(std::string& out, int row, int column) {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
}

// A line of text of random length, like a listing or a log, ended by CR LF.
void CStreamGenerator::AppendPlain(std::string& out) {
    // About one line in ten starts with a tab.
    if (random_.Chance(10)) {
        out += '\t';
    }
    // With 80 columns the text is 0 to 71 columns wide; 0 gives a bare CR LF.
    AppendWords(out, random_.Between(0, columns_ - 9));
    out += "\r\n";
}

// A line whose words change rendition every one to three words, like colourised
// listings and compiler output.
void CStreamGenerator::AppendColour(std::string& out) {
    int used = 0;
    // Each word is counted with its trailing space, so words plus spaces stay within width, which
    // is at least 8.
    const int width = random_.Between(8, columns_ - 1);
    while (true) {
        const std::string_view word = kWords[static_cast<size_t>(random_.Below(kWords.size()))];
        if (used + static_cast<int>(word.size()) + 1 > width) {
            break;
        }
        if (random_.Chance(45)) {
            AppendSgr(out);
        }
        out += word;
        out += ' ';
        used += static_cast<int>(word.size()) + 1;
    }
    // Resets the rendition so the next piece starts from normal text.
    out += "\x1b[m\r\n";
}

// A screen update of a full-screen application: every eighth piece redraws every row
// (position, text, erase to end of line); the others update a few fields in place.
void CStreamGenerator::AppendCursor(std::string& out) {
    // frame_ counts cursor pieces: pieces 0, 8, 16 and so on home the cursor, erase the display
    // and redraw every row.
    if (frame_++ % 8 == 0) {
        out += "\x1b[H\x1b[2J";
        for (int row = 1; row <= lines_; ++row) {
            AppendCup(out, row, 1);
            if (random_.Chance(30)) {
                AppendSgr(out);
            }
            AppendWords(out, random_.Between(0, columns_ - 1));
            out += "\x1b[m\x1b[K";
        }
        return;
    }
    const int fields = random_.Between(4, 12);
    for (int i = 0; i < fields; ++i) {
        // The column is at most columns_ - 16, so each field has at least 16 columns; with 80
        // columns and column 64 the words get 16 columns and end by column 79.
        const int column = random_.Between(1, columns_ - 16);
        AppendCup(out, random_.Between(1, lines_), column);
        AppendSgr(out);
        AppendWords(out, columns_ - column);
        out += "\x1b[m";
        if (random_.Chance(25)) {
            out += "\x1b[K";
        }
    }
    // Leaves the cursor at the start of the last line.
    AppendCup(out, lines_, 1);
}

// A region scrolled by line feeds and reverse index, with lines inserted and deleted
// inside it, as editors and pagers do.
void CStreamGenerator::AppendScroll(std::string& out) {
    // top lies in the upper half and bottom at least two lines below it, so the region has at
    // least 3 lines; with 24 lines top is 1 to 12.
    const int top = random_.Between(1, lines_ / 2);
    const int bottom = random_.Between(top + 2, lines_);
    out += "\x1b[";
    AppendNumber(out, top);
    out += ';';
    AppendNumber(out, bottom);
    out += 'r';
    // Starts on the bottom line of the region, so each CR LF scrolls the region up.
    AppendCup(out, bottom, 1);
    for (int i = random_.Between(2, 8); i > 0; --i) {
        out += "\r\n";
        AppendWords(out, random_.Between(0, columns_ - 1));
    }
    for (int i = random_.Between(1, 4); i > 0; --i) {
        AppendCup(out, random_.Between(top, bottom), 1);
        // Inserts (IL) or deletes (DL) 1 to 3 lines at a row inside the region.
        AppendCsi(out, std::to_string(random_.Between(1, 3)));
        out += random_.Chance(50) ? 'L' : 'M';
        AppendWords(out, random_.Between(0, columns_ - 1));
    }
    // From the top row each ESC M (reverse index) scrolls the region down before its words are
    // written.
    AppendCup(out, top, 1);
    for (int i = random_.Between(0, 3); i > 0; --i) {
        out += "\x1bM";
        AppendWords(out, random_.Between(0, columns_ - 1));
        out += '\r';
    }
    // ESC [ r resets the scrolling region to the whole page, so the next piece starts without
    // margins.
    out += "\x1b[r";
}

void CStreamGenerator::AppendVt420(std::string& out) {
    // Rotates through the three kinds in a fixed order.
    switch (frame_++ % 3) {
        case 0:
            return AppendMarginText(out);
        case 1:
            return AppendRectangleOps(out);
        default:
            return AppendLineDrawingBox(out);
    }
}

// Text scrolled inside a rectangle set by DECSTBM and DECSLRM (with DECLRMM on for
// terminals that need it), with columns inserted and deleted (DECIC, DECDC).
void CStreamGenerator::AppendMarginText(std::string& out) {
    // At least 4 lines (bottom >= top + 3) and at least 13 columns (right >= left + 12); the
    // 12-line and 40-column minimums keep these ranges non-empty.
    const int top = random_.Between(1, lines_ - 4);
    const int bottom = random_.Between(top + 3, lines_);
    const int left = random_.Between(1, columns_ / 2);
    const int right = random_.Between(left + 12, columns_);
    char head[96];
    // ?69h comes before the left and right margins are set; the cursor is then placed at the
    // bottom-left corner of the rectangle.
    std::snprintf(head, sizeof head, "\x1b[?69h\x1b[%d;%dr\x1b[%d;%ds\x1b[%d;%dH", top, bottom, left, right,
                  bottom, left);
    out += head;
    for (int i = random_.Between(3, 10); i > 0; --i) {
        // Each line fills at most the width between the margins.
        AppendWords(out, right - left + 1);
        out += "\r\n";
    }
    AppendCup(out, random_.Between(top, bottom), random_.Between(left, right));
    AppendCsi(out, std::to_string(random_.Between(1, 4)));
    // Inserts or deletes 1 to 4 columns.
    out += random_.Chance(50) ? "'}" : "'~";
    // Restores full-height margins and turns left/right margin mode off again.
    out += "\x1b[r\x1b[?69l";
}

// DECFRA, DECERA, DECCRA and DECCARA on random rectangles of the page.
void CStreamGenerator::AppendRectangleOps(std::string& out) {
    char sequence[96];
    for (int i = random_.Between(2, 5); i > 0; --i) {
        const int top = random_.Between(1, lines_);
        const int left = random_.Between(1, columns_);
        // Rectangles of at most 9 rows by 31 columns, clamped to the page.
        const int bottom = random_.Between(top, std::min(lines_, top + 8));
        const int right = random_.Between(left, std::min(columns_, left + 30));
        switch (random_.Below(4)) {
            case 0:
                // The fill character lies between 33 and 126, so it is printable and never a
                // space.
                std::snprintf(sequence, sizeof sequence, "\x1b[%d;%d;%d;%d;%d$x", random_.Between(33, 126),
                              top, left, bottom, right);
                break;
            case 1:
                std::snprintf(sequence, sizeof sequence, "\x1b[%d;%d;%d;%d$z", top, left, bottom, right);
                break;
            case 2:
                // Copies from page 1 to page 1; the destination corner is chosen so the copy fits,
                // for example with 24 lines and a 5-row rectangle (bottom - top = 4) the
                // destination row is 1 to 20.
                std::snprintf(sequence, sizeof sequence, "\x1b[%d;%d;%d;%d;1;%d;%d;1$v", top, left, bottom,
                              right, random_.Between(1, lines_ - (bottom - top)),
                              random_.Between(1, columns_ - (right - left)));
                break;
            default:
                std::snprintf(sequence, sizeof sequence, "\x1b[%d;%d;%d;%d;%s$r", top, left, bottom, right,
                              kRenditions[static_cast<size_t>(random_.Below(kRenditions.size()))].data());
                break;
        }
        out += sequence;
    }
    // Ends with a line of text at a random row.
    AppendCup(out, random_.Between(1, lines_), 1);
    AppendWords(out, columns_ - 1);
}

// A box drawn with DEC Special Graphics, designated into G0 or invoked from G1 by SO/SI.
void CStreamGenerator::AppendLineDrawingBox(std::string& out) {
    // top and left are chosen so the whole box fits; with 80 columns and width 40, left is 1 to
    // 41.
    const int height = random_.Between(3, std::min(10, lines_));
    const int width = random_.Between(4, 40);
    const int top = random_.Between(1, lines_ - height + 1);
    const int left = random_.Between(1, columns_ - width + 1);
    const bool useShift = random_.Chance(50);
    // Either designates DEC Special Graphics into G0 directly, or into G1 and shifts to it with
    // SO; `leave` undoes it with ASCII back in G0 or SI.
    const std::string_view enter = useShift ? "\x1b)0\x0e" : "\x1b(0";
    const std::string_view leave = useShift ? "\x0f" : "\x1b(B";
    auto row = [&](int r, char first, char fill, char last) {
        AppendCup(out, r, left);
        out += enter;
        out += first;
        out.append(static_cast<size_t>(width - 2), fill);
        out += last;
        out += leave;
    };
    // In DEC Special Graphics l, k, m and j draw the corners, q the horizontal line and x the
    // vertical line.
    row(top, 'l', 'q', 'k');
    for (int r = top + 1; r < top + height - 1; ++r) {
        row(r, 'x', ' ', 'x');
        // Text then goes inside the edges, at most width - 2 columns so it never overwrites the
        // right edge.
        AppendCup(out, r, left + 1);
        AppendWords(out, width - 2);
    }
    row(top + height - 1, 'm', 'q', 'j');
}
