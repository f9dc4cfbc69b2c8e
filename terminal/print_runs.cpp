// Runs of text in Ground state, written a stretch at a time. They are taken
// while controls are interpreted and nothing needs the characters one by one
// (no capture, auto print or insert mode, no single shift pending). Scripts
// receive each stretch whole.
// Stretches end at the column before the right margin; the margin column and
// a pending wrap go through PutChar, so every byte has the effect PutChar
// would give it.
#include <algorithm>
#include <array>

#include "terminal/vt420_terminal.h"

// Plain ASCII in GL: the bytes are the characters.
size_t CVT420Terminal::FastPrint(const uint8_t* data, size_t length) {
    size_t n = 0;
    while (n < length && CGLTable::Covers(data[n])) {
        if (cursor_.pendingWrap || cursor_.column >= cursor_.right) {
            PutChar(data[n++]);
            continue;
        }
        const size_t limit = std::min(static_cast<size_t>(cursor_.right - cursor_.column), length - n);
        size_t run = 1;
        while (run < limit && CGLTable::Covers(data[n + run])) {
            ++run;
        }
        screen_.PutRun(cursor_.row, cursor_.column, data + n, static_cast<int>(run), cursor_.attribute);
        PassRunToScripts(data + n, run);
        cursor_.column += static_cast<int>(run);
        n += run;
    }
    return n;
}

// Any other set in GL: each byte through the GL table, box-drawing
// characters marked for line drawing when the LineDraw setting asks for it.
size_t CVT420Terminal::TranslatedPrint(const CGLTable& table, const uint8_t* data, size_t length) {
    const bool lineDraw = settings_.GetInt(setting::LineDraw) != 0;
    const uint16_t boxAttribute =
        lineDraw ? static_cast<uint16_t>(cursor_.attribute | ATTR_LINEDRAW) : cursor_.attribute;
    std::array<char16_t, CScreenBuffer::kMaxRowWidth> characters;
    std::array<uint16_t, CScreenBuffer::kMaxRowWidth> attributes;
    size_t n = 0;
    while (n < length && CGLTable::Covers(data[n])) {
        if (cursor_.pendingWrap || cursor_.column >= cursor_.right) {
            PutChar(table.At(data[n++]));
            continue;
        }
        const size_t limit =
            std::min({static_cast<size_t>(cursor_.right - cursor_.column), length - n, characters.size()});
        size_t run = 0;
        while (run < limit && CGLTable::Covers(data[n + run])) {
            const uint8_t b = data[n + run];
            characters[run] = table.At(b);
            attributes[run] = table.IsBoxDrawing(b) ? boxAttribute : cursor_.attribute;
            ++run;
        }
        screen_.PutCells(cursor_.row, cursor_.column, characters.data(), attributes.data(),
                         static_cast<int>(run));
        PassRunToScripts(characters.data(), run);
        cursor_.column += static_cast<int>(run);
        n += run;
    }
    return n;
}
