// The terminal view's painting, checked on grabbed pixels: colours through the
// palette and colour map, Light Screen, selection colours, underline runs,
// line graphics (also at device pixel ratio 2), the caret, scroll bars over
// history, fitting and the font size rules.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "session/font_catalog.h"
#include "session/line_glyphs.h"
#include "shell/command_ids.h"
#include "tests/session_window/view_fixture.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);

}  // namespace

class CViewRenderTest : public QObject {
    Q_OBJECT
private slots:
    void defaultBackgroundFillsBelowTheGrid_data();
    void defaultBackgroundFillsBelowTheGrid();
    void colorMapPicksPaletteColors();
    void selectionColorsFollowTheScreenMode_data();
    void selectionColorsFollowTheScreenMode();
    void underlineEndsWithItsRun();
    void lineGraphicsJoinAtTheCellCentre();
    void lineGraphicsAreCrispAtPixelRatioTwo();
    void caretShapes_data();
    void caretShapes();
    void verticalBarAppearsWithHistory();
    void fittingChoosesTwelvePixelRowsAtLeast();
    void settingsFontSizeOutsideCommandRangeIsUsed();
    void largerAndSmallerFontStayWithinRange();
    void currentViewFinishesSettingsChanges();
    void installedFontCheck_data();
    void installedFontCheck();
};

// The area below the last row has the default background, or with Light
// Screen the default foreground; blank cells the same.
void CViewRenderTest::defaultBackgroundFillsBelowTheGrid_data() {
    QTest::addColumn<int>("darkScreen");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("dark") << 1 << QColor(10, 20, 30);
    QTest::newRow("light") << 0 << kSilver;
}

void CViewRenderTest::defaultBackgroundFillsBelowTheGrid() {
    QFETCH(int, darkScreen);
    QFETCH(QColor, expected);
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetPaletteColor(0, 0x001E140A);  // (10, 20, 30)
    f.doc.Settings().SetInt(setting::DarkScreen, darkScreen);
    f.Open(900, 40 * 20);
    const QImage image = f.Grab();
    QVERIFY(24 * f.CellHeight() < image.height() - 4);
    QCOMPARE(f.CellPixel(image, 5, 5), expected);
    QCOMPARE(image.pixelColor(3, image.height() - 2), expected);
    QCOMPARE(f.view->DefaultBackground(), expected);
}

// Unmapped attributes use their own colour fields; a mapped combination
// (bold here) uses the colour map's pair.
void CViewRenderTest::colorMapPicksPaletteColors() {
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetAttributeMapping(ATTR_BOLD, 9, 12);
    f.Open(900, 500);
    f.Feed("\x1b[1mHH\x1b[0m\x1b[44mHH");
    const QImage image = f.Grab();
    QCOMPARE(f.CellPixel(image, 0, 0), kYellow);
    QVERIFY(f.CellHas(image, 0, 0, QColor(255, 0, 0)));
    uint16_t attribute = 0;
    {
        std::lock_guard guard(f.doc.Terminal().ScreenLock());
        attribute = f.doc.Terminal().Screen().GetDisplayLine(0).attributes[2];
    }
    const uint32_t ref = f.doc.Settings().GetPaletteColor((attribute >> 12) & 15);
    QVERIFY(((attribute >> 12) & 15) != 0);
    QCOMPARE(f.CellPixel(image, 0, 2), QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF));
}

// Selected cells swap colours; with Light Screen everything is inverted and
// the selection shows the normal colours. A stream selection runs from its
// start to the end of its first row and from the start of its last row.
void CViewRenderTest::selectionColorsFollowTheScreenMode_data() {
    QTest::addColumn<int>("darkScreen");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QColor>("selected");
    QTest::addColumn<QColor>("plain");
    QTest::newRow("dark stream") << 1 << false << kSilver << kBlack;
    QTest::newRow("light stream") << 0 << false << kBlack << kSilver;
    QTest::newRow("dark block") << 1 << true << kSilver << kBlack;
}

void CViewRenderTest::selectionColorsFollowTheScreenMode() {
    QFETCH(int, darkScreen);
    QFETCH(bool, block);
    QFETCH(QColor, selected);
    QFETCH(QColor, plain);
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetInt(setting::DarkScreen, darkScreen);
    f.Open(90 * 12, 500);
    f.view->SetSelection({.startRow = 0, .startColumn = 10, .endRow = 2, .endColumn = 5, .block = block});
    const QImage image = f.Grab();
    struct Cell {
        int row, column;
        bool stream, inBlock;
    };
    const Cell cells[] = {
        {0, 9, false, false}, {0, 10, true, false}, {0, 79, true, false}, {1, 0, true, false},
        {1, 7, true, false},  {2, 5, true, false},  {2, 6, false, false}, {3, 7, false, false},
    };
    for (const Cell& c : cells) {
        const bool isSelected = block ? (c.row <= 2 && c.column >= 10 && c.column <= 5) : c.stream;
        QCOMPARE(f.CellPixel(image, c.row, c.column), isSelected ? selected : plain);
    }
}

// A run with underline followed by one without: only the first is underlined.
void CViewRenderTest::underlineEndsWithItsRun() {
    ViewFixture f;
    f.Feed("\x1b[4m  \x1b[0m  ");
    const QImage image = f.Grab();
    QVERIFY(f.CellHas(image, 0, 0, kSilver));
    QVERIFY(f.CellHas(image, 0, 1, kSilver));
    QVERIFY(!f.CellHas(image, 0, 2, kSilver));
    QVERIFY(!f.CellHas(image, 0, 3, kSilver));
}

// ┌─┐ over │: lines run from the centre to the edges each glyph names.
void CViewRenderTest::lineGraphicsJoinAtTheCellCentre() {
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetInt(setting::LineDraw, 1);
    f.Open(900, 500);
    f.Feed("\x1b(0lqk\r\nx\x1b(B");
    const QImage image = f.Grab();
    const int cx = f.CellWidth() / 2;
    const int cy = f.CellHeight() / 2;
    const int right = f.CellWidth() - 1;
    const int bottom = f.CellHeight() - 1;
    struct Probe {
        int row, column, x, y;
        bool line;
    };
    const Probe probes[] = {
        {0, 0, cx, cy, true},     {0, 0, right, cy, true},  {0, 0, 0, cy, false},
        {0, 0, cx, bottom, true}, {0, 0, cx, 0, false},     {0, 1, 0, cy, true},
        {0, 1, right, cy, true},  {0, 1, cx, 0, false},     {0, 2, 0, cy, true},
        {0, 2, right, cy, false}, {0, 2, cx, bottom, true}, {1, 0, cx, 0, true},
        {1, 0, cx, bottom, true}, {1, 0, 0, cy, false},     {1, 0, cx + 1, cy, false},
    };
    for (const Probe& p : probes) {
        QCOMPARE(f.CellPixel(image, p.row, p.column, p.x, p.y), p.line ? kSilver : kBlack);
    }
    QCOMPARE(CLineGlyphCache::GlyphFor(u'\u253C'), 10);
    QCOMPARE(CLineGlyphCache::GlyphFor(u'\u2550'), -1);
}

// At two device pixels per pixel a line is exactly two device pixels wide,
// with no blended pixels beside it.
void CViewRenderTest::lineGraphicsAreCrispAtPixelRatioTwo() {
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetInt(setting::LineDraw, 1);
    f.Open(900, 500);
    f.Feed("\x1b(0x\x1b(B");
    QImage image(f.view->viewport()->size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    f.view->viewport()->render(&image);
    const int y = f.CellHeight();  // device row in the middle of the first cell
    const int cx = f.CellWidth() / 2;
    QCOMPARE(image.pixelColor(2 * cx - 1, y), kBlack);
    QCOMPARE(image.pixelColor(2 * cx, y), kSilver);
    QCOMPARE(image.pixelColor(2 * cx + 1, y), kSilver);
    QCOMPARE(image.pixelColor(2 * cx + 2, y), kBlack);
}

// The caret inverts the cursor cell (block) or its two bottom pixel rows
// (bar), only while the view has the focus and CursorVisible is on.
void CViewRenderTest::caretShapes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("visible");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("topInverted");
    QTest::addColumn<bool>("bottomInverted");
    QTest::newRow("block") << 0 << 1 << true << true << true;
    QTest::newRow("bar") << 1 << 1 << true << false << true;
    QTest::newRow("no focus") << 0 << 1 << false << false << false;
    QTest::newRow("hidden") << 0 << 0 << true << false << false;
}

void CViewRenderTest::caretShapes() {
    QFETCH(int, type);
    QFETCH(int, visible);
    QFETCH(bool, focus);
    QFETCH(bool, topInverted);
    QFETCH(bool, bottomInverted);
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetInt(setting::CursorType, type);
    f.doc.Settings().SetInt(setting::CursorVisible, visible);
    f.doc.Settings().SetInt(setting::CursorBlink, 0);
    f.Open(900, 500);
    if (focus) {
        f.Focus();
    }
    f.Feed("\x1b[3;5H");
    const QImage image = f.Grab();
    const int bottom = f.CellHeight() - 1;
    QCOMPARE(f.CellPixel(image, 2, 4, 1, 1), topInverted ? kWhite : kBlack);
    QCOMPARE(f.CellPixel(image, 2, 4, 1, bottom - 1), bottomInverted ? kWhite : kBlack);
    QCOMPARE(f.CellPixel(image, 2, 4, 1, bottom - 2), topInverted ? kWhite : kBlack);
    QCOMPARE(f.CellPixel(image, 2, 5, 1, bottom), kBlack);
}

// No history and room enough: no bars. Lines scrolled into the history make
// the vertical bar appear with the history as its range; the window keeps
// showing the live screen although it has no focus.
void CViewRenderTest::verticalBarAppearsWithHistory() {
    ViewFixture f(1200, 700);
    QVERIFY(!f.view->VerticalBarShown());
    QVERIFY(!f.view->HorizontalBarShown());
    std::string text;
    for (int i = 0; i < 30; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    f.Feed(text);
    QVERIFY(f.view->VerticalBarShown());
    QVERIFY(!f.view->HorizontalBarShown());
    QCOMPARE(f.view->verticalScrollBar()->maximum(), 7);
    QCOMPARE(f.view->TopLine(), 7);
    f.view->ScrollToLine(0);
    QCOMPARE(f.view->TopLine(), 0);
    QVERIFY(f.CellHas(f.Grab(), 0, 5, kSilver));  // "line 0" is at the top again
    f.Feed("y");
    QCOMPARE(f.view->TopLine(), 7);  // output brings the live screen back
}

// FitFont on, 100 pixels for 24 lines: rows of 12 pixels, the minimum.
void CViewRenderTest::fittingChoosesTwelvePixelRowsAtLeast() {
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetInt(setting::FitFont, 1);
    f.doc.Settings().SetInt(setting::FontSize, 20);
    f.Open(900, 100);
    QCOMPARE(f.doc.Settings().GetInt(setting::FontSize), static_cast<int>(12 * 72 / f.view->logicalDpiY()));
    QVERIFY(f.CellHeight() <= 12);
    f.view->resize(900, 24 * 20);
    QTRY_COMPARE(f.doc.Settings().GetInt(setting::FontSize),
                 static_cast<int>(20 * 72 / f.view->logicalDpiY()));
}

// A settings change takes the stored face and size even outside the 6 to 32
// points of the font commands, as long as the settings accept it.
void CViewRenderTest::settingsFontSizeOutsideCommandRangeIsUsed() {
    ViewFixture f;
    const double dpi = f.view->logicalDpiY();
    f.doc.Settings().SetString(setting::FontName, "DejaVu Sans Mono");
    for (const int size : {4, 36}) {
        f.doc.Settings().SetInt(setting::FontSize, size);
        CTermChanges changes;
        changes.fonts = 1;
        f.doc.Terminal().ApplyChanges(changes);
        QCOMPARE(QFontInfo(f.doc.Font().Normal()).family(), QStringLiteral("DejaVu Sans Mono"));
        QVERIFY(f.CellHeight() <= static_cast<int>(size * dpi) / 72);
        QVERIFY(f.CellHeight() >= static_cast<int>(size * dpi) / 72 - 3);
        QCOMPARE(f.doc.Settings().GetInt(setting::FontSize), size);
    }
}

// Larger/Smaller Font change the font in use by one point within 6 to 32 and
// end fitting; at a limit the command is disabled and refused.
void CViewRenderTest::largerAndSmallerFontStayWithinRange() {
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetInt(setting::Columns, 132);
    f.doc.Settings().SetInt(setting::FontUse80, 0);
    f.doc.Settings().SetInt(setting::FontSize132, 31);
    f.doc.Settings().SetInt(setting::FontSize, 6);
    f.Open(900, 500);
    f.doc.Settings().SetInt(setting::FitFont, 1);
    CommandState state;
    QVERIFY(f.view->OnUpdateCommand(cmd::kLargerFont, state));
    QVERIFY(state.enabled);
    QVERIFY(f.view->OnCommand(cmd::kLargerFont));
    QCOMPARE(f.doc.Settings().GetInt(setting::FontSize132), 32);
    QCOMPARE(f.doc.Settings().GetInt(setting::FontSize), 6);
    QCOMPARE(f.doc.Settings().GetInt(setting::FitFont), 0);
    QVERIFY(f.view->OnUpdateCommand(cmd::kLargerFont, state));
    QVERIFY(!state.enabled);
    QVERIFY(!f.view->SetFontSize(1, false));
    QVERIFY(!f.view->SetFontSize(5, true));
    QCOMPARE(f.doc.Settings().GetInt(setting::FontSize132), 32);
    QVERIFY(f.view->OnUpdateCommand(cmd::kSmallerFont, state));
    QVERIFY(state.enabled);
}

// The current view handles what the engine left of a change and clears it.
void CViewRenderTest::currentViewFinishesSettingsChanges() {
    ViewFixture f;
    QCOMPARE(f.doc.CurrentView(), f.view.get());
    QSignalSpy pages(f.view.get(), &CVT420View::buttonPageChanged);
    f.doc.Settings().SetInt(setting::FontSize, 20);
    f.doc.Settings().SetString(setting::Title, "Work");
    CTermChanges changes;
    changes.fonts = 1;
    changes.buttons = 1;
    changes.title = 1;
    f.view->ApplySettingsChanges(changes);
    QCOMPARE(f.CellHeight(), QFontMetrics(f.doc.Font().Normal()).height());
    QVERIFY(f.CellHeight() > 20);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(f.view->MainCaption(), QString("Work - Zorvane Version 3.0"));
    QVERIFY(!changes.Any());
}

// Installed: a fixed-pitch scalable family by its name or by an alias; not a
// proportional family, nor a name that only the generic fallback answers.
// Opening a view on a missing face warns once and still draws.
void CViewRenderTest::installedFontCheck_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("installed");
    QTest::newRow("family") << "Liberation Mono" << true;
    QTest::newRow("alias") << "Courier New" << true;
    QTest::newRow("family name in other case") << "liberation mono" << true;
    QTest::newRow("generic monospace name") << "Monospace" << true;
    QTest::newRow("alias of a proportional family") << "Arial" << false;
    QTest::newRow("proportional") << "DejaVu Sans" << false;
    QTest::newRow("unknown") << "No Such Family Anywhere" << false;
    QTest::newRow("empty") << "" << false;
}

void CViewRenderTest::installedFontCheck() {
    QFETCH(QString, face);
    QFETCH(bool, installed);
    QCOMPARE(IsDisplayFontInstalled(face), installed);
    ViewFixture f(900, 0, false);
    f.doc.Settings().SetString(setting::FontName, face.toStdString());
    f.Open(900, 500);
    if (installed) {
        QVERIFY(f.platform.messages.empty());
        return;
    }
    QCOMPARE(f.platform.messages.size(), size_t{1});
    QCOMPARE(f.platform.messages[0].text,
             std::string("Cannot find specified font for displaying.\nYou may need to use 'Display' page of "
                         "Settings dialog to change display font."));
    QVERIFY(f.CellWidth() > 0 && f.CellHeight() > 0);
}

QTEST_MAIN(CViewRenderTest)
#include "view_render_test.moc"
