// The terminal window's mouse and clipboard input on live sessions: dragging
// selects (stream, Ctrl block), Copy and AutoCopy put the selected text on
// the clipboard, Paste sends the clipboard through the character sets,
// scrolling while the button is held outside, Select All, Hold Screen, the
// scroll bars, and the palette and page commands.
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <mutex>

#include "shell/command_ids.h"
#include "tests/session_window/input_fixture.h"

namespace {

struct CellPos {
    int row;
    int column;
};

// Known text on the first rows of a Local session's page.
const char kScreen[] = "alpha beta\r\n0123456789ABCDEF\r\ngamma  delta\r\nxyz";

bool ShowKnownText(InputFixture& f) {
    return f.Show(kScreen, 3, 3);
}

CommandState StateOf(CVT420View& view, int id) {
    CommandState state;
    if (!view.OnUpdateCommand(id, state)) {
        qFatal("no update handler for command %d", id);
    }
    return state;
}

}  // namespace

Q_DECLARE_METATYPE(CellPos)

class CViewInputTest : public QObject {
    Q_OBJECT
private slots:
    void dragSelectsAndCopies_data();
    void dragSelectsAndCopies();
    void autoCopyAndCopyState();
    void pasteSendsWhatTheCharacterSetsEncode();
    void selectAllCoversHistoryAndPage();
    void holdingBelowTheWindowScrollsDown();
    void holdScreenStopsTheDisplay();
    void scrollBarSteps();
    void paletteButtonsAndPages();
};

void CViewInputTest::dragSelectsAndCopies_data() {
    QTest::addColumn<CellPos>("from");
    QTest::addColumn<CellPos>("to");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("copySpace");
    QTest::addColumn<QString>("text");
    const QString rowTwo = "gamma  delta";
    QTest::newRow("one row: the far cell is left out")
        << CellPos{1, 2} << CellPos{1, 6} << false << 0 << "2345";
    QTest::newRow("one row, right to left") << CellPos{1, 6} << CellPos{1, 2} << false << 0 << "2345";
    QTest::newRow("two rows: trailing blanks dropped, CR LF between")
        << CellPos{0, 6} << CellPos{1, 3} << false << 0 << "beta\r\n012";
    QTest::newRow("two rows with CopySpace: blanks kept")
        << CellPos{0, 6} << CellPos{1, 3} << false << 1 << "beta" + QString(70, ' ') + "\r\n012";
    QTest::newRow("upwards across rows")
        << CellPos{2, 3} << CellPos{0, 2} << false << 0 << "pha beta\r\n0123456789ABCDEF\r\ngam";
    QTest::newRow("Ctrl: a block, blanks kept")
        << CellPos{1, 10} << CellPos{3, 4} << true << 0 << "456789A\r\na  delt\r\n       ";
    QTest::newRow("to column 0 of a later row: that row is empty")
        << CellPos{1, 0} << CellPos{3, 0} << false << 0 << "0123456789ABCDEF\r\n" + rowTwo + "\r\n";
}

// Drags on the window, then Copy; the clipboard holds what was selected.
void CViewInputTest::dragSelectsAndCopies() {
    QFETCH(CellPos, from);
    QFETCH(CellPos, to);
    QFETCH(bool, ctrl);
    QFETCH(int, copySpace);
    QFETCH(QString, text);
    InputFixture f;
    f.doc.Settings().SetInt(setting::CopySpace, copySpace);
    QVERIFY(f.OpenLocal());
    QVERIFY(ShowKnownText(f));
    QApplication::clipboard()->setText("before");
    f.Drag(f.CellCentre(from.row, from.column), f.CellCentre(to.row, to.column),
           ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QVERIFY(!f.view->IsSelecting());
    QCOMPARE(f.view->Selection().block, ctrl);
    QVERIFY(f.view->OnCommand(cmd::kCopy));
    QCOMPARE(InputFixture::Clipboard(), text);
}

// A click selects nothing and Copy is disabled; after a drag it is enabled.
// AutoCopy copies on release; without it the clipboard stays as it was.
void CViewInputTest::autoCopyAndCopyState() {
    InputFixture f;
    QVERIFY(f.OpenLocal());
    QVERIFY(ShowKnownText(f));
    QApplication::clipboard()->setText("before");
    f.Drag(f.CellCentre(1, 3), f.CellCentre(1, 3));
    QVERIFY(!f.view->HasSelection());
    QVERIFY(!StateOf(*f.view, cmd::kCopy).enabled);
    f.Drag(f.CellCentre(1, 0), f.CellCentre(1, 3));
    QVERIFY(StateOf(*f.view, cmd::kCopy).enabled);
    QCOMPARE(InputFixture::Clipboard(), QString("before"));

    f.doc.Settings().SetInt(setting::AutoCopy, 1);
    f.Drag(f.CellCentre(2, 0), f.CellCentre(2, 5));
    QCOMPARE(InputFixture::Clipboard(), QString("gamma"));
    // A new press removes the old selection at once.
    QTest::mousePress(f.Viewport(), Qt::LeftButton, {}, f.CellCentre(0, 0));
    QVERIFY(!f.view->HasSelection());
    QTest::mouseRelease(f.Viewport(), Qt::LeftButton, {}, f.CellCentre(0, 0));
    // Typing drops the selection through the view.
    f.Drag(f.CellCentre(2, 0), f.CellCentre(2, 5));
    QVERIFY(f.view->HasSelection());
    f.view->DropSelection();
    QVERIFY(!f.view->HasSelection());
}

// Paste: every character the host's sets can encode, in one piece; line ends
// unchanged; the rest dropped. Enabled only while the clipboard has text.
void CViewInputTest::pasteSendsWhatTheCharacterSetsEncode() {
    InputFixture f;
    QVERIFY(f.OpenTelnet());
    QApplication::clipboard()->clear();
    QVERIFY(!StateOf(*f.view, cmd::kPaste).enabled);
    auto* image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(image);
    QVERIFY(!StateOf(*f.view, cmd::kPaste).enabled);

    // é and Œ are in DEC Supplemental (GR); × and 一 are in no set in use.
    QApplication::clipboard()->setText(QString::fromUtf8("ab\r\ncd\u00e9\u00d7\u4e00\u0152!"));
    QVERIFY(StateOf(*f.view, cmd::kPaste).enabled);
    QVERIFY(f.view->OnCommand(cmd::kPaste));
    const std::string expected = "ab\r\ncd\xE9\xD7!";
    std::string got;
    QVERIFY(f.host->ReadExactly(expected.size(), got));
    QCOMPARE(QByteArray::fromStdString(got), QByteArray::fromStdString(expected));
}

// Select All: from the first history line to the last column of the page.
void CViewInputTest::selectAllCoversHistoryAndPage() {
    InputFixture f;
    QVERIFY(f.OpenLocal());
    std::string lines;
    for (int i = 0; i < 30; ++i) {
        lines += "line " + std::to_string(i) + "\r\n";
    }
    QVERIFY(f.Show(lines, 23, 0));
    QCOMPARE(f.HistoryCount(), 7);
    QVERIFY(StateOf(*f.view, cmd::kSelectAll).enabled);
    QVERIFY(f.view->OnCommand(cmd::kSelectAll));
    const ViewSelection s = f.view->Selection();
    QCOMPARE(QList<int>({s.startRow, s.startColumn, s.endRow, s.endColumn}), QList<int>({0, 0, 30, 79}));
    QVERIFY(!s.block);
    f.view->Copy();
    const QStringList rows = InputFixture::Clipboard().split("\r\n");
    QCOMPARE(rows.size(), 31);
    QCOMPARE(rows.first(), QString("line 0"));
    QCOMPARE(rows[29], QString("line 29"));
    QCOMPARE(rows.last(), QString());
}

// The button held below the window: one line further down every 100 ms,
// extending the selection, until the end of the scroll range.
void CViewInputTest::holdingBelowTheWindowScrollsDown() {
    InputFixture f;
    QVERIFY(f.OpenLocal(900, 0));
    f.view->resize(900, 10 * f.CellHeight());
    std::string lines;
    for (int i = 0; i < 20; ++i) {
        lines += "row " + std::to_string(i) + "\r\n";
    }
    QVERIFY(f.Show(lines, 20, 0));
    f.view->ScrollToLine(0);
    QCOMPARE(f.view->TopLine(), 0);
    const int bottom = f.view->verticalScrollBar()->maximum();
    QVERIFY(bottom > 4);

    // Every position the view passes through, and when.
    QList<int> positions;
    QElapsedTimer clock;
    connect(f.view->verticalScrollBar(), &QScrollBar::valueChanged, this, [&](int value) {
        positions << value;
        if (value == 1) {
            clock.start();
        }
    });
    QTest::mousePress(f.Viewport(), Qt::LeftButton, {}, f.CellCentre(1, 0));
    const QPoint below(20, f.Viewport()->height() + 10);
    QTest::mouseMove(f.Viewport(), below);
    QCOMPARE(f.view->TopLine(), 1);  // the move itself is the first step
    QTRY_COMPARE_WITH_TIMEOUT(f.view->TopLine(), bottom, 10000);
    // One line at a time, no faster than one per 100 ms (timers may be late,
    // never early on the whole).
    const qint64 took = clock.elapsed();
    QList<int> oneByOne;
    for (int line = 1; line <= bottom; ++line) {
        oneByOne << line;
    }
    QCOMPARE(positions, oneByOne);
    QVERIFY2(took >= (bottom - 1) * 95, qPrintable(QString::number(took)));
    QTest::qWait(250);
    QCOMPARE(f.view->TopLine(), bottom);
    const int lastShown = bottom + below.y() / f.CellHeight();
    QCOMPARE(f.view->Selection().endRow, lastShown);
    QTest::mouseRelease(f.Viewport(), Qt::LeftButton, {}, below);
    QVERIFY(!f.view->IsSelecting());
    f.view->ScrollToLine(0);
    QTest::qWait(250);
    QCOMPARE(f.view->TopLine(), 0);  // released: no more scrolling
    QCOMPARE(f.view->Selection().startRow, 1);
}

// Hold Screen: nothing new is shown while held; the check mark follows;
// released, the held output appears.
void CViewInputTest::holdScreenStopsTheDisplay() {
    InputFixture f;
    QVERIFY(f.OpenLocal());
    QVERIFY(!StateOf(*f.view, cmd::kHoldScreen).checked);
    QVERIFY(f.view->OnCommand(cmd::kHoldScreen));
    const CommandState held = StateOf(*f.view, cmd::kHoldScreen);
    QVERIFY(held.enabled && held.checked);
    const std::string text = "held";
    f.doc.Session().Transport()->Send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    QTest::qWait(200);
    QCOMPARE(f.PageRow(0), QString());
    QVERIFY(f.view->OnCommand(cmd::kHoldScreen));
    QVERIFY(!StateOf(*f.view, cmd::kHoldScreen).checked);
    QVERIFY(f.WaitForCursor(0, 4));
    QCOMPARE(f.PageRow(0), QString("held"));
}

// Page up and down move by one row less than is visible; the wheel scrolls
// the history; the horizontal bar follows its thumb only once it is let go.
void CViewInputTest::scrollBarSteps() {
    InputFixture f;
    QVERIFY(f.OpenLocal(900, 0));
    f.view->resize(40 * f.CellWidth(), 10 * f.CellHeight() + 20);
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += "row " + std::to_string(i) + "\r\n";
    }
    QVERIFY(f.Show(lines, 23, 0));
    QScrollBar* vertical = f.view->verticalScrollBar();
    const int visible = f.Viewport()->height() / f.CellHeight();
    const int top = f.view->TopLine();
    vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(f.view->TopLine(), top - (visible - 1));
    vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(f.view->TopLine(), top - visible);

    QWheelEvent wheel(QPointF(10, 10), f.Viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.Viewport(), &wheel);
    QVERIFY(f.view->TopLine() < top - visible);

    QScrollBar* horizontal = f.view->horizontalScrollBar();
    QVERIFY(f.view->HorizontalBarShown());
    horizontal->setSliderDown(true);
    horizontal->setSliderPosition(5);
    QCOMPARE(f.view->LeftColumn(), 0);
    horizontal->setSliderDown(false);
    QCOMPARE(f.view->LeftColumn(), 5);
}

// The palette: a button sends or runs its string by its action, an empty
// string or an unknown action does nothing; "<" and ">" stay within 0 to 3.
void CViewInputTest::paletteButtonsAndPages() {
    InputFixture f;
    QVERIFY(f.OpenLocal());
    CSessionSettings& settings = f.doc.Settings();
    settings.SetButton(0, "Send", 0, "sent");
    settings.SetButton(1, "Empty", 0, "");
    settings.SetButton(2, "Odd", 3, "odd");
    settings.SetButton(9, "Page one", 0, "P1");
    QVERIFY(!StateOf(*f.view, cmd::kPalettePrevious).enabled);
    QVERIFY(StateOf(*f.view, cmd::kPaletteNext).enabled);
    for (int id : {cmd::kPaletteButton0 + 1, cmd::kPaletteButton0 + 2, cmd::kPaletteButton0}) {
        QVERIFY(StateOf(*f.view, id).enabled);
        QVERIFY(f.view->OnCommand(id));
    }
    QVERIFY(f.WaitForCursor(0, 4));
    QTest::qWait(100);
    QCOMPARE(f.PageRow(0), QString("sent"));
    {
        std::lock_guard guard(f.platform.lock);
        QVERIFY(f.platform.messages.empty());  // "odd" did not run as a script
    }

    QSignalSpy pages(f.view.get(), &CVT420View::buttonPageChanged);
    QVERIFY(f.view->OnCommand(cmd::kPaletteNext));
    QVERIFY(f.view->OnCommand(cmd::kPaletteButton0 + 1));
    QVERIFY(f.WaitForCursor(0, 6));
    QCOMPARE(f.PageRow(0), QString("sentP1"));
    for (int i = 0; i < 4; ++i) {
        f.view->OnCommand(cmd::kPaletteNext);
    }
    QCOMPARE(f.view->ButtonPage(), 3);
    QVERIFY(!StateOf(*f.view, cmd::kPaletteNext).enabled);
    QCOMPARE(pages.last().first().toInt(), 3);
}

QTEST_MAIN(CViewInputTest)
#include "view_input_test.moc"
