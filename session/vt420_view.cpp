/*
 * Paints one window on a session's terminal and keeps its scroll position, scroll bars, caret and
 * font in step with the engine. Rows are display rows, counting the history first and then the
 * live page, so topLine_ and the vertical bar count from the oldest history row. The engine's
 * changes arrive as ViewDamage through ApplyDamage, which recomputes the layout, invalidates rows
 * and places the caret. paintEvent then copies only the exposed cells and colours into a Snapshot
 * under the screen lock and draws from that copy, splitting rows by the selection and into
 * attribute runs. The font belongs to the document, so a size change lays out every view of the
 * session again.
 */
#include "session/vt420_view.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "session/display_font.h"
#include "session/font_catalog.h"
#include "session/view_damage.h"
#include "session/view_frame.h"
#include "session/vt420_doc.h"
#include "settings/session_schema.h"
#include "shell/command_ids.h"

namespace {

constexpr char kFontMissing[] =
    "Cannot find specified font for displaying.\nYou may need to use 'Display' page of Settings dialog to "
    "change display font.";

// The bar caret's height in pixels.
constexpr int kBarCaretHeight = 2;

int CeilDiv(int a, int b) {
    // Rounds a positive quotient up: CeilDiv(50, 16) is (50 + 15) / 16 = 4.
    return (a + b - 1) / b;
}

QColor FromColorRef(uint32_t value) {
    // Red comes from the low byte, green from the next and blue from the third; the top byte is
    // ignored, so 0x0000FF gives pure red.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

// What one paint draws, copied under the screen lock: the cells of the
// visible part of the rows to paint, and the colour settings.
class CVT420View::Snapshot {
public:
    int history = 0;
    int lines = 0;
    int columns = 0;
    // firstRow..lastRow are display rows and firstColumn..lastColumn page columns, both inclusive;
    // the defaults leave both ranges empty.
    int firstRow = 0;
    int lastRow = -1;
    int firstColumn = 0;
    int lastColumn = -1;
    bool darkScreen = true;
    std::array<QColor, 16> palette;
    std::array<uint8_t, kColorMapSize> mapped{};
    std::array<uint8_t, kColorMapSize> fore{};
    std::array<uint8_t, kColorMapSize> back{};

    void Copy(const CVT420Terminal& terminal) {
        const int width = Width();
        // The copy is a dense grid of Width() cells per row. A row the screen does not return, or
        // a column past its stored row width, is filled with a blank and the default attribute, so
        // every index in range is valid.
        characters_.resize(static_cast<size_t>(std::max(0, (lastRow - firstRow + 1) * width)));
        attributes_.resize(characters_.size());
        for (int row = firstRow; row <= lastRow && width > 0; ++row) {
            const ScreenLine line = terminal.Screen().GetDisplayLine(row);
            const size_t at = static_cast<size_t>((row - firstRow) * width);
            for (int c = 0; c < width; ++c) {
                const bool present =
                    line.characters != nullptr && firstColumn + c < terminal.Screen().RowWidth();
                characters_[at + c] = present ? line.characters[firstColumn + c] : BLANK_CHAR;
                attributes_[at + c] = present ? line.attributes[firstColumn + c] : ATTR_DEFAULT;
            }
        }
    }
    // Both callers read the colours under the screen lock, so one paint sees one consistent colour
    // set.
    void CopyColors(const CSessionSettings& settings) {
        darkScreen = settings.GetInt(setting::DarkScreen) != 0;
        for (int i = 0; i < 16; ++i) {
            palette[i] = FromColorRef(settings.GetPaletteColor(i));
        }
        std::copy_n(settings.GetBlob(setting::Mapped), kColorMapSize, mapped.begin());
        std::copy_n(settings.GetBlob(setting::ForeColor), kColorMapSize, fore.begin());
        std::copy_n(settings.GetBlob(setting::BackColor), kColorMapSize, back.begin());
    }
    int Width() const { return std::max(0, lastColumn - firstColumn + 1); }
    char16_t Character(int row, int column) const { return characters_[Index(row, column)]; }
    uint16_t Attribute(int row, int column) const { return attributes_[Index(row, column)]; }
    // Foreground and background palette colours of an attribute word.
    std::pair<QColor, QColor> Colors(uint16_t attribute) const {
        // The low four bits pick a colour-map entry. When that entry is mapped, the fore and back
        // tables name the palette entries; otherwise bits 8 to 11 and 12 to 15 do. Attribute
        // 0x7200 with entry 0 unmapped gives palette 2 on palette 7.
        const int c = attribute & 15;
        if (mapped[c] != 0) {
            return {palette[fore[c] & 15], palette[back[c] & 15]};
        }
        return {palette[(attribute >> 8) & 15], palette[(attribute >> 12) & 15]};
    }
    QColor DefaultBackground() const {
        const auto [foreground, background] = Colors(ATTR_DEFAULT);
        // A light screen is drawn inverted, so its background is the default foreground colour.
        return darkScreen ? background : foreground;
    }

private:
    size_t Index(int row, int column) const {
        return static_cast<size_t>((row - firstRow) * Width() + (column - firstColumn));
    }
    std::vector<char16_t> characters_;
    std::vector<uint16_t> attributes_;
};

CVT420View::CVT420View(CVT420Doc& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The bars start switched off with range 0; SetBar turns each one on with its range once
    // RecalcLayout finds that the page does not fit.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt does not clear the area before paintEvent, which fills both the cells and the margin
    // beyond the grid itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);  // the view has the focus and takes composed text
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    // Horizontally the view follows the thumb once it is let go.
    horizontalScrollBar()->setTracking(false);
    blink_.setInterval(kBlinkMilliseconds);
    connect(&blink_, &QTimer::timeout, this, &CVT420View::Blink);
    connect(&autoScroll_, &QTimer::timeout, this, &CVT420View::AutoScroll);
    // Registration puts the view on the document's damage list; the destructor takes it off again.
    doc_.AddView(this);
}

CVT420View::~CVT420View() {
    doc_.RemoveView(this);
}

CSessionSettings& CVT420View::Settings() {
    return doc_.Settings();
}

const CSessionSettings& CVT420View::Settings() const {
    return doc_.Session().Settings();
}

const CDisplayFont& CVT420View::Font() const {
    return doc_.Font();
}

int CVT420View::CellWidth() const {
    return Font().CellWidth();
}

int CVT420View::CellHeight() const {
    return Font().CellHeight();
}

double CVT420View::ScreenDpi() const {
    return logicalDpiY();
}

CVT420View::Geometry CVT420View::ReadGeometry() const {
    const CVT420Terminal& terminal = doc_.Session().Terminal();
    auto guard = terminal.LockScreen();
    // The three counts are read in one locked step, so they belong to the same screen state.
    return {terminal.Screen().HistoryCount(), terminal.Lines(), terminal.Columns()};
}

// The 132-column font is in use when the page is 132 columns wide and the
// 80-column font is not shared.
CVT420View::FontChoice CVT420View::FontInUse() const {
    const CSessionSettings& s = Settings();
    if (s.GetInt(setting::Columns) == kWideColumns && s.GetInt(setting::FontUse80) == 0) {
        return {setting::FontSize132, setting::FontName132, setting::FontBold132};
    }
    return {setting::FontSize, setting::FontName, setting::FontBold};
}

void CVT420View::OnInitialUpdate() {
    // The view becomes the document's current one. A missing face is reported, but the font is
    // still created with it.
    doc_.SetCurrentView(this);
    const QString face = QString::fromStdString(Settings().GetString(setting::FontName));
    if (!IsDisplayFontInstalled(face)) {
        doc_.Session().Platform().MessageBox(kFontMissing, CTransport::kAppCaption, MB_OK | MB_ICONWARNING);
    }
    const int size = std::clamp(Settings().GetInt(setting::FontSize), CDisplayFont::kMinSettingSize,
                                CDisplayFont::kMaxSettingSize);
    doc_.Font().Create(face, size, Settings().GetInt(setting::FontBold) != 0, ScreenDpi());
    // A maximized window lays out through resizeEvent once its size changes; otherwise the layout,
    // with fitting, runs here.
    if (Settings().GetInt(setting::Maximize) != 0 && parentWidget() != nullptr) {
        parentWidget()->showMaximized();
    } else {
        RecalcLayout(true);
    }
}

void CVT420View::CreateFont(int points) {
    const FontChoice choice = FontInUse();
    doc_.Font().Create(QString::fromStdString(Settings().GetString(choice.faceIndex)), points,
                       Settings().GetInt(choice.boldIndex) != 0, ScreenDpi());
    // The font is the session's: every window on it follows.
    for (CVT420View* view : doc_.Views()) {
        view->RecalcLayout(false);
        view->viewport()->update();
        QMetaObject::invokeMethod(
            view, [view] { view->ApplyDamage(ViewDamage{.caret = true}); }, Qt::QueuedConnection);
    }
}

// The settings changed: the font in use as stored, at any size the settings
// accept, so that a face chosen together with such a size takes effect.
void CVT420View::RebuildFont() {
    const int size = std::clamp(Settings().GetInt(FontInUse().sizeIndex), CDisplayFont::kMinSettingSize,
                                CDisplayFont::kMaxSettingSize);
    CreateFont(size);
}

bool CVT420View::SetFontSize(int size, bool absolute) {
    // A relative change of 0 rebuilds the font at the stored size, which is how a fonts damage
    // arrives.
    if (!absolute && size == 0) {
        RebuildFont();
        return true;
    }
    const int sizeIndex = FontInUse().sizeIndex;
    // A relative size adds to the stored one: 12 with +1 gives 13. A size outside the command
    // range is refused and nothing changes.
    const int newSize = absolute ? size : Settings().GetInt(sizeIndex) + size;
    if (newSize < kMinCommandFontSize || newSize > kMaxCommandFontSize) {
        return false;
    }
    {
        auto guard = doc_.Terminal().LockScreen();
        // The size is stored under the screen lock because the reader may read the settings.
        Settings().SetInt(sizeIndex, newSize);
    }
    CreateFont(newSize);
    return true;
}

void CVT420View::SetBar(Qt::Orientation orientation, bool needed, int maximum) {
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    const int position = orientation == Qt::Vertical ? topLine_ : leftColumn_;
    // A bar that is not needed gets the range 0 to 0. When the position is past the new maximum,
    // the view first scrolls back to it, so topLine_ and leftColumn_ stay within their bar's
    // range.
    const int top = needed ? maximum : 0;
    bar->setRange(0, top);
    if (position > top) {
        orientation == Qt::Vertical ? ScrollToLine(top) : ScrollToCol(top);
    }
    const Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    orientation == Qt::Vertical ? setVerticalScrollBarPolicy(policy) : setHorizontalScrollBarPolicy(policy);
}

void CVT420View::RecalcLayout(bool fit) {
    const Geometry g = ReadGeometry();
    // inLayout_ stops re-entry: a fitted font size lays out every view again, this one included,
    // and those inner calls return at once. With no lines there is nothing to divide the height
    // by.
    if (inLayout_ || g.lines <= 0) {
        return;
    }
    inLayout_ = true;
    // The client size without bars (the view has no frame).
    int w = contentsRect().width();
    int h = contentsRect().height();
    if (fit && Settings().GetInt(setting::FitFont) != 0) {
        // Fitting takes the row height that fills the client height, at least kMinFitRowHeight,
        // and converts it to points. 600 pixels over 24 lines at 96 dpi gives 25 * 72 / 96 =
        // 18.75, passed as 18. SetFontSize may refuse the size, which leaves the font as it was.
        const int rowHeight = std::max(h / g.lines, kMinFitRowHeight);
        if (rowHeight != CellHeight()) {
            SetFontSize(static_cast<int>(rowHeight * 72 / ScreenDpi()), true);
        }
    }
    const int cw = CellWidth();
    const int ch = CellHeight();
    const int neededWidth = cw * g.columns;
    const int neededHeight = ch * g.lines;
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    bool vertical = false;
    bool horizontal = false;
    // Any history needs the vertical bar, and the width it takes may then force the horizontal
    // one. Without history the horizontal bar is tested first, and its height may then force the
    // vertical one.
    if (g.history > 0 || h < neededHeight) {
        vertical = true;
        w -= barWidth;
        if (w < neededWidth) {
            horizontal = true;
            h -= barHeight;
        }
    } else if (w < neededWidth) {
        horizontal = true;
        h -= barHeight;
        if (h < neededHeight) {
            vertical = true;
            w -= barWidth;
        }
    }
    // The vertical range covers the history plus the page rows that do not fit. With 100 history
    // rows, 24 lines of 16 pixels (384 needed) and 360 pixels of height, the range is 100 +
    // CeilDiv(24, 16) = 102.
    const int verticalMax = g.history + (h < neededHeight ? CeilDiv(neededHeight - h, ch) : 0);
    const int horizontalMax = w < neededWidth ? CeilDiv(neededWidth - w, cw) : 0;
    SetBar(Qt::Vertical, vertical, verticalMax);
    SetBar(Qt::Horizontal, horizontal, horizontalMax);
    // A page step keeps one row (column) of the old view in sight.
    verticalScrollBar()->setPageStep(std::max(1, h / ch - 1));
    horizontalScrollBar()->setPageStep(std::max(1, w / cw - 1));
    // Recorded for ScrollTowards, which scrolls only along the bars that are shown.
    vBarShown_ = vertical;
    hBarShown_ = horizontal;
    inLayout_ = false;
}

void CVT420View::ScrollToLine(int line) {
    line = std::clamp(line, 0, verticalScrollBar()->maximum());
    if (line == topLine_) {
        return;
    }
    const int dy = (topLine_ - line) * CellHeight();
    topLine_ = line;
    viewport()->scroll(0, dy);
    // The caret rectangle moves with the pixels, so the next UpdateCaretArea invalidates where the
    // caret now is.
    caretRect_.translate(0, dy);
    // scrolling_ makes the scrollContentsBy that setValue may trigger return without scrolling a
    // second time.
    scrolling_ = true;
    verticalScrollBar()->setValue(line);
    scrolling_ = false;
}

void CVT420View::ScrollToCol(int column) {
    column = std::clamp(column, 0, horizontalScrollBar()->maximum());
    if (column == leftColumn_) {
        return;
    }
    const int dx = (leftColumn_ - column) * CellWidth();
    leftColumn_ = column;
    viewport()->scroll(dx, 0);
    caretRect_.translate(dx, 0);
    scrolling_ = true;
    horizontalScrollBar()->setValue(column);
    scrolling_ = false;
}

// The user moved a bar.
void CVT420View::scrollContentsBy(int, int) {
    if (scrolling_) {
        return;
    }
    // Horizontal tracking is off, so a dragged horizontal thumb arrives here only once it is
    // released.
    ScrollToLine(verticalScrollBar()->value());
    ScrollToCol(horizontalScrollBar()->value());
}

void CVT420View::InvalidateRows(int first, int last) {
    const int ch = CellHeight();
    // first and last are display rows. Rows outside the view give a rectangle beyond the viewport,
    // which the update clips.
    viewport()->update(0, (first - topLine_) * ch, viewport()->width(), (last - first + 1) * ch);
}

void CVT420View::ApplyDamage(const ViewDamage& damage) {
    if (damage.fonts) {
        SetFontSize(0, false);
    }
    if (damage.layout) {
        RecalcLayout(true);
    }
    // A history change shifts every display row, so the layout is recomputed and the whole
    // viewport repainted instead of single rows.
    if (damage.history) {
        RecalcLayout(false);
        viewport()->update();
    } else if (damage.firstRow >= 0) {
        // Damage rows count from the top of the page; adding the history count turns them into
        // display rows.
        const int history = ReadGeometry().history;
        InvalidateRows(damage.firstRow + history, damage.lastRow + history);
    }
    if (damage.repaint) {
        viewport()->update();
    }
    if (damage.cursor || damage.layout || damage.repaint) {
        // A cursor move, a new layout or a repaint each scroll the cursor back into view.
        PlaceCaret(true);
    }
    if (damage.caret && hasFocus_) {
        StopCaret();
        StartCaret();
    }
}

void CVT420View::ApplySettingsChanges(CTermChanges& changes) {
    ViewDamage damage;
    // Each flag taken here is reset to 0 in changes, so afterwards the caller's structure holds
    // only what this view did not handle.
    damage.fonts = std::exchange(changes.fonts, 0) != 0;
    damage.layout = std::exchange(changes.viewsLayout, 0) != 0;
    damage.repaint = std::exchange(changes.repaint, 0) != 0;
    damage.caret = std::exchange(changes.caret, 0) != 0;
    if (!damage.Empty()) {
        ApplyDamage(damage);
    }
    if (std::exchange(changes.buttons, 0) != 0) {
        // The button page is announced again, and the frame, when one is attached, redraws it from
        // the settings.
        emit buttonPageChanged(buttonPage_);
        if (frame_ != nullptr) {
            frame_->ShowButtonPage(Settings(), buttonPage_);
        }
    }
    if (std::exchange(changes.title, 0) != 0) {
        UpdateMainCaption();
    }
}

// ---- Caret ----

QRect CVT420View::CaretRect() const {
    if (!caretShown_) {
        return {};
    }
    const CVT420Terminal& terminal = doc_.Session().Terminal();
    int row = 0;
    int column = 0;
    {
        auto guard = terminal.LockScreen();
        // The cursor's display row is its page row plus the history count.
        row = terminal.CursorRow() + terminal.Screen().HistoryCount();
        column = terminal.CursorColumn();
    }
    const int cw = CellWidth();
    const int ch = CellHeight();
    const QRect cell((column - leftColumn_) * cw, (row - topLine_) * ch, cw, ch);
    // CursorType 1 is the bar: the bottom kBarCaretHeight pixel rows of the cell.
    if (Settings().GetInt(setting::CursorType) == 1) {
        return {cell.left(), cell.bottom() + 1 - kBarCaretHeight, cw, kBarCaretHeight};
    }
    return cell;
}

void CVT420View::UpdateCaretArea() {
    // Both the old and the new rectangle are invalidated, so the old caret is erased and the new
    // one drawn.
    if (!caretRect_.isEmpty()) {
        viewport()->update(caretRect_);
    }
    caretRect_ = CaretRect();
    if (!caretRect_.isEmpty()) {
        viewport()->update(caretRect_);
    }
}

// Scrolling follows the cursor in every window of the session, focused or
// not, so that a window beside the active one keeps showing the live screen;
// only the caret belongs to the focused window.
void CVT420View::PlaceCaret(bool scroll) {
    if (scroll) {
        const CVT420Terminal& terminal = doc_.Session().Terminal();
        int row = 0;
        int column = 0;
        {
            auto guard = terminal.LockScreen();
            row = terminal.CursorRow() + terminal.Screen().HistoryCount();
            column = terminal.CursorColumn();
        }
        ScrollIntoView(row, column);
    }
    if (!hasFocus_) {
        return;
    }
    const bool visible = Settings().GetInt(setting::CursorVisible) != 0;
    if (visible && !caretShown_) {
        // A caret that has just become visible starts in its on phase, so it shows at once instead
        // of after a blink interval.
        caretOn_ = true;
    }
    caretShown_ = visible;
    UpdateCaretArea();
}

void CVT420View::ScrollIntoView(int row, int column) {
    const int history = ReadGeometry().history;
    const int visibleRows = viewport()->height() / CellHeight();
    if (row < topLine_) {
        ScrollToLine(row);
    } else if (row < topLine_ + visibleRows && topLine_ < history) {
        ScrollToLine(history);
    } else if (row >= topLine_ + visibleRows) {
        ScrollToLine(std::max(row - visibleRows + 1, history));
    }
    const int visibleColumns = viewport()->width() / CellWidth();
    if (column < leftColumn_) {
        ScrollToCol(column);
    } else if (column >= leftColumn_ + visibleColumns) {
        ScrollToCol(column - visibleColumns + 1);
    }
}

void CVT420View::StartCaret() {
    // Clearing caretShown_ first lets PlaceCaret treat a visible cursor as newly shown and start
    // it in its on phase.
    caretShown_ = false;
    PlaceCaret(false);
    if (Settings().GetInt(setting::CursorBlink) != 0) {
        blink_.start();
    } else {
        blink_.stop();
    }
}

void CVT420View::StopCaret() {
    blink_.stop();
    caretShown_ = false;
    UpdateCaretArea();
}

void CVT420View::Blink() {
    // Only the phase flips here; DrawCaret reads it when the caret's rectangle is repainted.
    caretOn_ = !caretOn_;
    if (!caretRect_.isEmpty()) {
        viewport()->update(caretRect_);
    }
}

void CVT420View::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    hasFocus_ = true;
    StartCaret();
}

void CVT420View::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    hasFocus_ = false;
    StopCaret();
}

// ---- Painting ----

QColor CVT420View::DefaultBackground() const {
    Snapshot colors;
    {
        auto guard = doc_.Session().Terminal().LockScreen();
        // Only the colour part of a Snapshot is filled, under the screen lock as in paintEvent.
        colors.CopyColors(Settings());
    }
    return colors.DefaultBackground();
}

void CVT420View::SetSelection(const ViewSelection& selection) {
    selection_ = selection;
    // The whole viewport is repainted because the old and the new selection may each lie anywhere
    // in it.
    viewport()->update();
}

void CVT420View::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout(true);
}

void CVT420View::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    const QRect clip = event->rect();
    const int cw = CellWidth();
    const int ch = CellHeight();
    Snapshot snapshot;
    {
        const CVT420Terminal& terminal = doc_.Session().Terminal();
        auto guard = terminal.LockScreen();
        snapshot.history = terminal.Screen().HistoryCount();
        snapshot.lines = terminal.Lines();
        snapshot.columns = terminal.Columns();
        // The exposed rectangle becomes the cells under it, clipped to the page's columns and to
        // the last display row. Only those cells are copied, and the drawing after the block uses
        // the copy without holding the lock.
        snapshot.firstColumn = clip.left() / cw + leftColumn_;
        snapshot.lastColumn = std::min(clip.right() / cw + leftColumn_, snapshot.columns - 1);
        snapshot.firstRow = clip.top() / ch + topLine_;
        snapshot.lastRow = std::min(clip.bottom() / ch + topLine_, snapshot.history + snapshot.lines - 1);
        snapshot.CopyColors(Settings());
        snapshot.Copy(terminal);
    }
    QPainter painter(viewport());
    // Outside the grid: below the last display row and right of the last column.
    const QColor background = snapshot.DefaultBackground();
    // Pixels below the last display row and right of the last column get the default background.
    // When the grid reaches past the clip, these rectangles have no area and draw nothing.
    const int gridBottom = (snapshot.history + snapshot.lines - topLine_) * ch;
    const int gridRight = (snapshot.columns - leftColumn_) * cw;
    painter.fillRect(QRect(clip.left(), gridBottom, clip.width(), clip.bottom() + 1 - gridBottom),
                     background);
    painter.fillRect(QRect(gridRight, clip.top(), clip.right() + 1 - gridRight, clip.height()), background);
    // -1 means no font has been set on the painter yet, so the first text span sets one; after
    // that the spans change it only when underlining changes.
    int underline = -1;
    for (int row = snapshot.firstRow; row <= snapshot.lastRow; ++row) {
        DrawRow(painter, snapshot, row, underline);
    }
    DrawCaret(painter);
}

// Splits a row's columns by the selection.
void CVT420View::DrawRow(QPainter& painter, const Snapshot& snapshot, int row, int& underline) const {
    const int first = snapshot.firstColumn;
    const int last = snapshot.lastColumn;
    const ViewSelection& s = selection_;
    // Each piece is clipped to the exposed columns; an empty piece draws nothing in DrawSpan.
    auto span = [&](int from, int to, bool selected) {
        DrawSpan(painter, snapshot, row, std::max(from, first), std::min(to, last), selected, underline);
    };
    if (s.startRow < 0 || row < s.startRow || row > s.endRow) {
        span(first, last, false);
    } else if (s.block || s.startRow == s.endRow) {
        span(first, s.startColumn - 1, false);
        span(s.startColumn, s.endColumn, true);
        span(s.endColumn + 1, last, false);
    } else if (row == s.startRow) {
        span(first, s.startColumn - 1, false);
        span(s.startColumn, last, true);
    } else if (row == s.endRow) {
        span(first, s.endColumn, true);
        span(s.endColumn + 1, last, false);
    } else {
        span(first, last, true);
    }
}

void CVT420View::DrawSpan(QPainter& painter, const Snapshot& snapshot, int row, int from, int to,
                          bool selected, int& underline) const {
    // The span is clipped again to the page, so selection columns outside it draw nothing.
    from = std::max(from, 0);
    to = std::min(to, snapshot.columns - 1);
    if (from > to) {
        return;
    }
    // Light Screen draws the whole screen inverted, and the selection plain.
    if (!snapshot.darkScreen) {
        selected = !selected;
    }
    const int cw = CellWidth();
    const int ch = CellHeight();
    const int y = (row - topLine_) * ch;
    int column = from;
    while (column <= to) {
        const uint16_t attribute = snapshot.Attribute(row, column);
        int end = column;
        // Cells that share one attribute form a run and are filled and drawn together.
        while (end < to && snapshot.Attribute(row, end + 1) == attribute) {
            ++end;
        }
        auto [foreground, background] = snapshot.Colors(attribute);
        if (selected) {
            // The selection shows as swapped foreground and background.
            std::swap(foreground, background);
        }
        const int x = (column - leftColumn_) * cw;
        if ((attribute & ATTR_LINEDRAW) != 0) {
            DrawLineRun(painter, snapshot, row, column, end, foreground, background, underline);
        } else {
            const int wantUnderline = (attribute & ATTR_UNDERLINE) != 0 ? 1 : 0;
            // The painter's font changes only when underlining changes; underline carries the
            // current state across spans and rows.
            if (wantUnderline != underline) {
                painter.setFont(wantUnderline != 0 ? Font().Underlined() : Font().Normal());
                underline = wantUnderline;
            }
            painter.fillRect(x, y, (end - column + 1) * cw, ch, background);
            painter.setPen(foreground);
            DrawTextRun(painter, snapshot, row, column, end);
        }
        column = end + 1;
    }
}

// One call for a run the face covers alike (Latin-1); cell by cell otherwise,
// since another face's glyphs may advance by another width. Blank runs
// without underline need only their background.
void CVT420View::DrawTextRun(QPainter& painter, const Snapshot& snapshot, int row, int from, int to) const {
    const int cw = CellWidth();
    // y is the text baseline: the top of the row plus the font's ascent.
    const int y = (row - topLine_) * CellHeight() + Font().Ascent();
    QString text;
    text.reserve(to - from + 1);
    bool narrow = true;
    bool blank = true;
    for (int c = from; c <= to; ++c) {
        const char16_t ch = snapshot.Character(row, c);
        text.append(QChar(ch));
        // Any character from 0x100 up sends the whole run to the cell-by-cell path.
        narrow = narrow && ch < 0x100;
        blank = blank && ch == BLANK_CHAR;
    }
    // An underlined blank run still draws, since its underline shows.
    if (blank && !painter.font().underline()) {
        return;
    }
    if (narrow) {
        painter.drawText(QPoint((from - leftColumn_) * cw, y), text);
        return;
    }
    for (int c = from; c <= to; ++c) {
        painter.drawText(QPoint((c - leftColumn_) * cw, y), QString(text[c - from]));
    }
}

// Box-drawing characters as lines; any other character of a line-drawing run
// as text in the normal font.
void CVT420View::DrawLineRun(QPainter& painter, const Snapshot& snapshot, int row, int from, int to,
                             const QColor& foreground, const QColor& background, int& underline) const {
    const int cw = CellWidth();
    const int ch = CellHeight();
    const int y = (row - topLine_) * ch;
    for (int c = from; c <= to; ++c) {
        const int x = (c - leftColumn_) * cw;
        const char16_t character = snapshot.Character(row, c);
        const int glyph = CLineGlyphCache::GlyphFor(character);
        // A character that has a line glyph is drawn by the glyph cache in the cell's colours.
        if (glyph >= 0) {
            glyphs_.Draw(painter, x, y, QSize(cw, ch), glyph, foreground, background);
            continue;
        }
        painter.fillRect(x, y, cw, ch, background);
        // The text is drawn in the normal font, and underline is set to 0 so later spans know
        // which font the painter holds.
        if (underline != 0) {
            painter.setFont(Font().Normal());
            underline = 0;
        }
        painter.setPen(foreground);
        painter.drawText(QPoint(x, y + Font().Ascent()), QString(QChar(character)));
    }
}

// A block caret inverts its cell; a bar caret the bottom two pixel rows.
void CVT420View::DrawCaret(QPainter& painter) const {
    if (!hasFocus_ || !caretShown_ || !caretOn_ || caretRect_.isEmpty()) {
        return;
    }
    // XOR with white inverts the colour of each pixel under the caret; the mode is reset for any
    // drawing that follows.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(caretRect_, Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool CVT420View::OnCommand(int id) {
    switch (id) {
        case cmd::kLargerFont:
            ChangeFontBy(1);
            return true;
        case cmd::kSmallerFont:
            ChangeFontBy(-1);
            return true;
        case cmd::kPrintSelection:
            PrintSelection();
            return true;
        case cmd::kPrint:
            // Print prints the selected lines when there is a selection, and otherwise the page
            // through the document's command.
            if (HasSelection()) {
                PrintSelection();
            } else {
                doc_.OnCommand(cmd::kPrintPage);
            }
            return true;
        default:
            // Any other id goes to the view's shared command handling.
            return CarryOutViewCommand(id);
    }
}

// Whole lines from the first selected row to the last, in display numbering.
void CVT420View::PrintSelection() {
    if (HasSelection()) {
        doc_.Session().Printer().PrintLines(std::min(selection_.startRow, selection_.endRow),
                                            std::max(selection_.startRow, selection_.endRow));
    }
}

// Larger/Smaller Font: a size chosen by hand ends fitting.
void CVT420View::ChangeFontBy(int delta) {
    SetFontSize(delta, false);
    auto guard = doc_.Terminal().LockScreen();
    Settings().SetInt(setting::FitFont, 0);
}

bool CVT420View::OnUpdateCommand(int id, CommandState& state) {
    // The stored size of the font in use bounds Larger and Smaller Font: each is enabled only
    // while one more step stays within the command range.
    const int size = Settings().GetInt(FontInUse().sizeIndex);
    switch (id) {
        case cmd::kLargerFont:
            state.enabled = size < kMaxCommandFontSize;
            return true;
        case cmd::kSmallerFont:
            state.enabled = size > kMinCommandFontSize;
            return true;
        case cmd::kPrintSelection:
        case cmd::kPrint: {
            auto guard = doc_.Terminal().LockScreen();
            // Print needs only print mode 0; Print Selection also needs a selection.
            state.enabled = doc_.Terminal().PrintMode() == 0 && (id == cmd::kPrint || HasSelection());
            return true;
        }
        default:
            return UpdateViewCommand(id, state);
    }
}
