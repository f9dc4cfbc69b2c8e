// The window that shows a session: a fixed-pitch character grid over the
// session's history and current page, with scroll bars, colours through the
// session's colour map, line graphics and a caret at the terminal cursor.
// The mouse selects text; the clipboard, the palette, the chat line and the
// context menu reach the session through the same window.
//
// Threads: window thread only. Screen changes reach the view as merged damage
// (ApplyDamage) at most once per display frame; painting copies the visible
// cells under the engine's screen lock and draws after releasing it.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>
#include <memory>
#include <string>

#include "keyboard/keyboard_translation.h"
#include "session/command_target.h"
#include "session/line_glyphs.h"
#include "session/session_keyboard.h"

class CDisplayFont;
class CSessionSettings;
class IViewFrame;
struct CTermChanges;
class CVT420Doc;
struct ViewDamage;

// A selection of display cells, made with the mouse or Select All.
// startRow -1 means none.
struct ViewSelection {
    int startRow = -1;
    int startColumn = 0;
    int endRow = -1;
    int endColumn = 0;
    bool block = false;
};

class CVT420View : public QAbstractScrollArea, public ICommandTarget, private IKeyboardWindow {
    Q_OBJECT
public:
    // The size range of Larger/Smaller Font and of fitting, in points.
    static constexpr int kMinCommandFontSize = 6;
    static constexpr int kMaxCommandFontSize = 32;
    // The smallest row height that fitting chooses, in pixels.
    static constexpr int kMinFitRowHeight = 12;
    // Caret blink half-period with CursorBlink on.
    static constexpr int kBlinkMilliseconds = 250;

    explicit CVT420View(CVT420Doc& doc, QWidget* parent = nullptr);
    ~CVT420View() override;

    CVT420Doc& Document() { return doc_; }

    // Once the view is in its frame: the font check, the display font, the
    // first layout.
    void OnInitialUpdate();
    // Scroll ranges and bars for the window size; with `fit` and FitFont on,
    // a font size that fits Lines rows into the height.
    void RecalcLayout(bool fit);
    // Larger/Smaller Font and fitting (6 to 32 points); false when refused.
    // SetFontSize(0, false) recreates the font from the settings as they are,
    // with any size the settings accept.
    bool SetFontSize(int size, bool absolute);

    // Acts on merged screen and settings changes (window thread).
    void ApplyDamage(const ViewDamage& damage);
    // The rest of a settings change after the engine's part, for the
    // session's current view: clears each flag it handles (fonts, layout,
    // repaint, caret, buttons: the palette shows this window's page, title:
    // the main window's caption).
    void ApplySettingsChanges(CTermChanges& changes);

    void ScrollToLine(int line);
    void ScrollToCol(int column);
    // Repaints display rows first..last (history lines count first).
    void InvalidateRows(int first, int last);
    // Moves the caret to the terminal cursor; with `scroll`, brings it into view.
    void PlaceCaret(bool scroll);

    int TopLine() const { return topLine_; }
    int LeftColumn() const { return leftColumn_; }
    bool VerticalBarShown() const { return vBarShown_; }
    bool HorizontalBarShown() const { return hBarShown_; }
    // The caret's cell rectangle in viewport pixels, empty when there is none.
    QRect CaretRect() const;
    const ViewSelection& Selection() const { return selection_; }
    void SetSelection(const ViewSelection& selection);

    // The palette colours of the window background: the default background,
    // or the default foreground with Light Screen.
    QColor DefaultBackground() const;

    // The page (0 to 3) of the button palette this window shows.
    int ButtonPage() const { return buttonPage_; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    // How many times the grid was painted (for measurements).
    int PaintCount() const { return paintCount_; }

    // ---- Keyboard input (view_keyboard.cpp) ----
    // The results of the last key-down and of the last system key-down (a
    // key pressed with Alt, or F10): whether its character is to be typed.
    bool LastKeyHandled() const { return lastKeyHandled_; }
    bool LastSystemKeyHandled() const { return lastSystemKeyHandled_; }
    // ---- end of keyboard input ----

    // ---- Mouse, selection, clipboard and the view's commands ----
    // (view_selection.cpp, view_clipboard.cpp, view_commands.cpp)

    // The main window the view is shown in (palette, chat line, context
    // menu, caption); null while it has none. It must outlive the view or
    // be reset first.
    void SetViewFrame(IViewFrame* frame) { frame_ = frame; }
    // Removes the selection and repaints its rows (a key stroke that sends
    // bytes drops it).
    void DropSelection() override;
    // Everything: all history and the whole page.
    void SelectAll();
    bool HasSelection() const { return selection_.startRow >= 0; }
    bool IsSelecting() const { return selecting_; }
    // The selected text as Copy puts it on the clipboard: rows joined by
    // CR LF, trailing blanks of a stream row dropped unless CopySpace is on.
    QString SelectedText() const;
    // Copy: the selection to the clipboard (nothing without one).
    void Copy();
    // Paste: the clipboard's text to the host.
    void Paste();
    // Sends text to the host as typed characters: each UTF-16 unit through
    // the character sets, those without a host byte dropped, in one Send.
    void SendText(const QString& text);
    // The main window's caption set by the last settings change of the
    // title ("%s - Zorvane Version 3.0"); empty before the first.
    QString MainCaption() const { return mainCaption_; }

signals:
    void buttonPageChanged(int page);

protected:
    // ---- Keyboard input (view_keyboard.cpp) ----
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Text an input method composed (a dead key and its letter, a compose
    // sequence) is typed as a key's text is; what it is still composing is
    // not shown.
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Tab and Backtab are keys for the host, not focus moves.
    bool focusNextPrevChild(bool next) override;
    // ---- end of keyboard input ----
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A display cell: row (history lines first) and column.
    struct Cell {
        int row = 0;
        int column = 0;
        bool operator==(const Cell&) const = default;
    };
    Cell CellAt(const QPoint& position) const;
    void StartSelection(const QPoint& position, bool block);
    void ExtendSelection(const QPoint& position);
    void ScrollTowards(const QPoint& position);
    void AutoScroll();
    void FinishSelection();
    void OfferPrimarySelection();
    void PastePrimarySelection();
    bool ClipboardHasText() const;
    bool CarryOutViewCommand(int id);
    bool UpdateViewCommand(int id, CommandState& state);
    void PressPaletteButton(int index);
    void ChangeButtonPage(int step);
    void SendChatLine();
    void ToggleHold();
    void ShowContextMenu(const QPoint& position);
    void SendBytes(const std::string& bytes);
    void UpdateMainCaption();

    IViewFrame* frame_ = nullptr;
    Cell anchor_;
    Cell current_;
    QPoint pointer_;  // where the last mouse event of a selection was
    bool selecting_ = false;
    QTimer autoScroll_;
    QString mainCaption_;  // empty until a settings change of the title
    // ---- end of mouse, selection and clipboard ----

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Geometry {
        int history = 0;
        int lines = 24;
        int columns = 80;
    };
    struct FontChoice {
        int sizeIndex;
        int faceIndex;
        int boldIndex;
    };
    class Snapshot;

    CSessionSettings& Settings();
    const CSessionSettings& Settings() const;
    const CDisplayFont& Font() const;
    Geometry ReadGeometry() const;
    FontChoice FontInUse() const;
    void CreateFont(int points);
    void RebuildFont();
    double ScreenDpi() const;
    int CellWidth() const;
    int CellHeight() const;
    void SetBar(Qt::Orientation orientation, bool needed, int maximum);
    void ScrollIntoView(int row, int column);
    void ChangeFontBy(int delta);
    void PrintSelection();

    // `underline` is the underline state of the painter's font, -1 at the
    // start of a paint: fonts switch only when it changes.
    void DrawRow(QPainter& painter, const Snapshot& snapshot, int row, int& underline) const;
    void DrawSpan(QPainter& painter, const Snapshot& snapshot, int row, int from, int to, bool selected,
                  int& underline) const;
    void DrawTextRun(QPainter& painter, const Snapshot& snapshot, int row, int from, int to) const;
    void DrawLineRun(QPainter& painter, const Snapshot& snapshot, int row, int from, int to,
                     const QColor& foreground, const QColor& background, int& underline) const;
    void DrawCaret(QPainter& painter) const;

    // ---- Keyboard input (view_keyboard.cpp) ----
    CKeyboardTranslation& Keyboard();
    // Whether the view takes a key before shortcuts see it: every key but an
    // unmapped one with Alt (the menus' access keys).
    bool TakesKey(const QKeyEvent& event);
    void TypeText(const QKeyEvent& event, bool control);
    // F10 and a lone Alt tap that the key map leaves alone open the menu bar.
    void ActivateMenuBar();
    // ---- end of keyboard input ----

    void StartCaret();
    void StopCaret();
    void Blink();
    void UpdateCaretArea();

    CVT420Doc& doc_;
    mutable CLineGlyphCache glyphs_;  // built on demand while painting
    ViewSelection selection_;
    bool caretShown_ = false;
    bool caretOn_ = false;  // blink phase
    QRect caretRect_;
    QTimer blink_;
    bool hasFocus_ = false;
    bool inLayout_ = false;
    bool hBarShown_ = false;
    bool vBarShown_ = false;
    bool scrolling_ = false;  // the view moves its own bars
    int topLine_ = 0;
    int leftColumn_ = 0;
    int buttonPage_ = 0;
    int paintCount_ = 0;

    // ---- Keyboard input (view_keyboard.cpp) ----
    std::unique_ptr<CSessionKeyboard> keySession_;
    std::unique_ptr<CKeyboardTranslation> keyboard_;
    bool lastKeyHandled_ = false;
    bool lastSystemKeyHandled_ = false;
    bool altTapped_ = false;  // Alt went down and no other key since
    // ---- end of keyboard input ----
};
