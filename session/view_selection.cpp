// Selecting text with the mouse: stream and block selection, scrolling while
// the button is held outside the window, Select All, and the selected text.
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "session/display_font.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"

namespace {

// How often the view scrolls while the button is held outside it.
constexpr int kAutoScrollMilliseconds = 100;

// The cells of one row that a selection covers, before clipping to the page.
struct RowSpan {
    int from;
    int to;
};

RowSpan SpanOfRow(const ViewSelection& s, int row, int columns) {
    if (s.block) {
        return {s.startColumn, s.endColumn};
    }
    return {row == s.startRow ? s.startColumn : 0, row == s.endRow ? s.endColumn : columns - 1};
}

}  // namespace

// The cell under a point of the window; a point left of or above the window
// gives column or row 0 of what is shown there.
CVT420View::Cell CVT420View::CellAt(const QPoint& position) const {
    return {std::max(position.y() / CellHeight() + topLine_, 0),
            std::max(position.x() / CellWidth() + leftColumn_, 0)};
}

void CVT420View::StartSelection(const QPoint& position, bool block) {
    anchor_ = CellAt(position);
    current_ = anchor_;
    pointer_ = position;
    if (HasSelection()) {
        DropSelection();
    }
    selection_.block = block;
    selecting_ = true;
    autoScroll_.start(kAutoScrollMilliseconds);
}

// Outside the window, the view scrolls one step towards the pointer on each
// axis whose bar is shown.
void CVT420View::ScrollTowards(const QPoint& position) {
    const QRect client = viewport()->rect();
    if (hBarShown_ && position.x() < client.left()) {
        ScrollToCol(leftColumn_ - 1);
    } else if (hBarShown_ && position.x() > client.right()) {
        ScrollToCol(leftColumn_ + 1);
    }
    if (vBarShown_ && position.y() < client.top()) {
        ScrollToLine(topLine_ - 1);
    } else if (vBarShown_ && position.y() > client.bottom()) {
        ScrollToLine(topLine_ + 1);
    }
}

// The selection from the anchor to the cell under the pointer. A stream
// selection ends just before the far cell, so a click without a drag selects
// nothing.
void CVT420View::ExtendSelection(const QPoint& position) {
    ScrollTowards(position);
    const Cell cell = CellAt(position);
    if (cell == current_) {
        return;
    }
    current_ = cell;
    ViewSelection s;
    s.block = selection_.block;
    if (s.block) {
        s.startRow = std::min(anchor_.row, current_.row);
        s.endRow = std::max(anchor_.row, current_.row);
        s.startColumn = std::min(anchor_.column, current_.column);
        s.endColumn = std::max(anchor_.column, current_.column);
    } else {
        const bool anchorFirst =
            anchor_.row < current_.row || (anchor_.row == current_.row && anchor_.column < current_.column);
        const Cell first = anchorFirst ? anchor_ : current_;
        const Cell last = anchorFirst ? current_ : anchor_;
        s.startRow = first.row;
        s.startColumn = first.column;
        s.endRow = last.row;
        s.endColumn = last.column - 1;
        if (s.startRow == s.endRow && s.endColumn < s.startColumn) {
            s.startRow = -1;
            s.endRow = -1;
        }
    }
    SetSelection(s);
}

// While selecting, the held button outside the window keeps scrolling and
// extending (the pointer has not moved since its last move event).
void CVT420View::AutoScroll() {
    if (!selecting_) {
        autoScroll_.stop();
        return;
    }
    if (!viewport()->rect().contains(pointer_)) {
        ExtendSelection(pointer_);
    }
}

void CVT420View::FinishSelection() {
    selecting_ = false;
    autoScroll_.stop();
    if (!HasSelection()) {
        return;
    }
    OfferPrimarySelection();
    if (Settings().GetInt(setting::AutoCopy) != 0) {
        Copy();
    }
}

void CVT420View::DropSelection() {
    if (!HasSelection()) {
        return;
    }
    const ViewSelection old = selection_;
    selection_ = ViewSelection{};
    selection_.block = old.block;
    InvalidateRows(old.startRow, old.endRow);
}

void CVT420View::SelectAll() {
    const Geometry g = ReadGeometry();
    SetSelection(ViewSelection{0, 0, g.history + g.lines - 1, g.columns - 1, false});
    OfferPrimarySelection();
}

// Rows past the last display row are left out; each row's cells are clipped
// to the page, so the text is what the window shows selected.
QString CVT420View::SelectedText() const {
    if (!HasSelection()) {
        return {};
    }
    const ViewSelection s = selection_;
    const bool keepSpaces = s.block || Settings().GetInt(setting::CopySpace) != 0;
    const CVT420Terminal& terminal = doc_.Session().Terminal();
    auto guard = terminal.LockScreen();
    const int columns = std::min(terminal.Columns(), terminal.Screen().RowWidth());
    const int lastRow = std::min(s.endRow, terminal.Screen().HistoryCount() + terminal.Lines() - 1);
    QString text;
    for (int row = s.startRow; row <= lastRow; ++row) {
        if (row > s.startRow) {
            text += QStringLiteral("\r\n");
        }
        const RowSpan span = SpanOfRow(s, row, columns);
        const int from = std::max(span.from, 0);
        int to = std::min(span.to, columns - 1);
        const ScreenLine line = terminal.Screen().GetDisplayLine(row);
        if (line.characters == nullptr) {
            continue;
        }
        if (!keepSpaces) {
            while (to >= from && line.characters[to] == u' ') {
                --to;
            }
        }
        for (int column = from; column <= to; ++column) {
            text += QChar(line.characters[column]);
        }
    }
    return text;
}

// ---- Mouse ----

void CVT420View::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    switch (event->button()) {
        case Qt::LeftButton:
            StartSelection(position, (event->modifiers() & Qt::ControlModifier) != 0);
            break;
        case Qt::RightButton:
            ShowContextMenu(event->globalPosition().toPoint());
            break;
        case Qt::MiddleButton:
            PastePrimarySelection();
            break;
        default:
            QAbstractScrollArea::mousePressEvent(event);
            return;
    }
    event->accept();
}

void CVT420View::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || (event->buttons() & Qt::LeftButton) == 0) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    pointer_ = event->position().toPoint();
    ExtendSelection(pointer_);
    event->accept();
}

void CVT420View::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        event->accept();  // the press did the work
        return;
    }
    if (event->button() != Qt::LeftButton || !selecting_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    FinishSelection();
    event->accept();
}
