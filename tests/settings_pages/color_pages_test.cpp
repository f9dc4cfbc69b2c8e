/*
 * Tests the palette strip widget and its geometry helpers, the Palette page and the Color Map
 * page, all against the settings copy held by a settings sheet. Before each test, init builds a
 * fresh test platform and sheet. OpenPalette and OpenColorMap size and show a page before calling
 * Fill. Tests drive real child widgets, found by object name, with mouse and key events. Results
 * are read back both from the widgets and from the settings the pages edit. Table-driven tests
 * call init again for every case, so no case sees another case's edits.
 */
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <bit>
#include <functional>
#include <memory>

#include "shell/color_map_rows.h"
#include "shell/page_color_map.h"
#include "shell/page_palette.h"
#include "shell/palette_strip.h"
#include "tests/settings_pages/pages_test_support.h"

namespace {

// The text the Color Map page shows through the platform's message box when a row-dependent
// control is used with no row selected; tests compare TakeMessages output against it.
const char kSelectFirst[] = "Please select an attribute in attributes list.";

// Maps every combination to (foreground, background).
void MapAll(CSessionSettings& settings, int foreground, int background) {
    // A -1 in each of the four attribute positions fixes none of them, so all sixteen combinations
    // get the same pair.
    settings.SetAttributeMappingWhere(-1, -1, -1, -1, foreground, background);
}

// Reads column 0 of each top-level row in list order, so a test can compare the rows the page
// built with an expected QStringList.
QStringList RowTexts(const QTreeWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts.append(list->topLevelItem(i)->text(0));
    }
    return texts;
}

// The x of the middle of cell i of a strip widget.
int CellMiddle(const QWidget* strip, int i) {
    // Uses the same StripArea and StripCell helpers as the hit test, so the point lands in cell i
    // at any widget size. For example, at width 162 the area starts at x 1 and each cell is ten
    // pixels wide, so cell 0 spans 1..10 and its middle is 1 + 10 / 2 = 6.
    const QRect cell = StripCell(StripArea(strip->rect()), i);
    return cell.left() + cell.width() / 2;
}

void ClickStrip(QWidget* strip, int x) {
    // Clicks at the widget's vertical centre with no modifiers, so only x chooses the cell.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(x, strip->height() / 2));
}

}  // namespace

// Qt Test runs each private slot as a test and calls init before each one.
class ColorPagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestPlatform> platform_;
    std::unique_ptr<CSettingsSheet> sheet_;
    CSessionSettings* settings_ = nullptr;  // the sheet's copy, which the pages edit

    // The page is sized and shown before Fill, so row and cell rectangles used for clicks and
    // grabs belong to a laid-out widget.
    std::unique_ptr<CPageColorMap> OpenColorMap() {
        auto page = std::make_unique<CPageColorMap>(*sheet_);
        page->resize(420, 520);
        page->show();
        page->Fill();
        return page;
    }

    std::unique_ptr<CPagePalette> OpenPalette() {
        auto page = std::make_unique<CPagePalette>(*sheet_);
        page->resize(420, 360);
        page->show();
        page->Fill();
        return page;
    }

    template <class T>
    static T* Child(QWidget* page, const char* name) {
        // findChild searches all descendants by object name. qFatal stops the whole run on a
        // missing name rather than returning null to the test.
        T* child = page->findChild<T*>(name);
        if (child == nullptr) {
            qFatal("no child %s", name);
        }
        return child;
    }

    // Clicks the centre of the row's visual rectangle in the viewport, so the selection changes
    // through the page's own mouse handling rather than by setting it directly.
    static void SelectRow(CPageColorMap& page, int row) {
        auto* list = Child<QTreeWidget>(&page, "attributes");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    }

private slots:
    void init() {
        // The sheet is destroyed first because MakeSheet gives it a pointer to the platform, and
        // assigning platform_ destroys the old platform.
        sheet_.reset();
        platform_ = std::make_unique<CTestPlatform>();
        sheet_ = MakeSheet(*platform_);
        // This pointer refers to storage inside sheet_, so it is only valid until the next init.
        settings_ = &sheet_->Settings();
    }

    // ------------------------------------------------------------ strip

    void stripCellsTileTheStripAndTheHitTestAgrees() {
        // Widths that divide by 16 and ones that do not.
        for (const int width : {162, 52, 100, 17}) {
            // StripArea insets one pixel on each side: for width 100 the area starts at 1 and is
            // 98 wide.
            const QRect strip = StripArea(QRect(0, 0, width, 20));
            QCOMPARE(strip.left(), 1);
            QCOMPARE(strip.width(), width - 2);
            // The first cell starts at the area's left edge and the last ends at its right edge,
            // so no pixels are lost when the width (for example 98 or 15) is not a multiple of 16.
            QCOMPARE(StripCell(strip, 0).left(), strip.left());
            QCOMPARE(StripCell(strip, 15).left() + StripCell(strip, 15).width(),
                     strip.left() + strip.width());
            // Neighbouring cells touch with no gap and no overlap.
            for (int i = 0; i + 1 < 16; ++i) {
                QCOMPARE(StripCell(strip, i).left() + StripCell(strip, i).width(),
                         StripCell(strip, i + 1).left());
            }
            // Every pixel of cell i must map back to i, so the hit test is the exact inverse of
            // the layout.
            for (int i = 0; i < 16; ++i) {
                const QRect cell = StripCell(strip, i);
                for (int x = cell.left(); x < cell.left() + cell.width(); ++x) {
                    QCOMPARE(StripCellAt(strip, x), i);
                }
            }
        }
    }

    void stripHitTestAtTheEdges() {
        const QRect strip = StripArea(QRect(0, 0, 162, 20));  // ten pixels a cell
        const struct {
            int x;
            int cell;
        } cases[] = {{0, -1}, {-5, -1}, {1, 0}, {10, 0}, {11, 1}, {160, 15}, {161, 15}};
        for (const auto& c : cases) {
            QVERIFY2(StripCellAt(strip, c.x) == c.cell, qPrintable(QString::number(c.x)));
        }
    }

    void stripShowsThePaletteAndReportsCellClicks() {
        settings_->SetPaletteColor(4, 0x00123456);
        CPaletteStrip strip(*settings_);
        strip.resize(162, 20);
        strip.show();
        // grab renders the widget to a pixmap; y 10 is the middle of the 20-pixel height.
        const QImage image = strip.grab().toImage();
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(image.pixelColor(CellMiddle(&strip, i), 10),
                     PaletteQColor(settings_->GetPaletteColor(i)));
        }
        QCOMPARE(image.pixelColor(CellMiddle(&strip, 4), 10), QColor(0x56, 0x34, 0x12));

        // The spy records each cellClicked emission with its cell index as the first argument.
        QSignalSpy clicks(&strip, &CPaletteStrip::cellClicked);
        ClickStrip(&strip, 0);  // the border left of cell 0
        QCOMPARE(clicks.count(), 0);
        ClickStrip(&strip, CellMiddle(&strip, 0));
        ClickStrip(&strip, 161);  // the border right of cell 15
        // The left-border click emitted nothing, while the middle of cell 0 and the right border
        // (cell 15) each emitted once.
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(clicks.at(0).at(0).toInt(), 0);
        QCOMPARE(clicks.at(1).at(0).toInt(), 15);
    }

    // ------------------------------------------------------------ Palette page

    void paletteOpeningAndLeavingChangesNothing() {
        // Values a script can store: a top byte the page does not show.
        settings_->SetPaletteColor(0, 0xFF000000);
        settings_->SetPaletteColor(7, 0x7F102030);
        // A full copy taken before the page opens, so anything Fill, the clicks or Store write
        // shows up as a difference.
        const CSessionSettings original = *settings_;
        std::unique_ptr<CPagePalette> page = OpenPalette();
        // Clicking only changes which colour the page shows; ColorIndex follows each click.
        for (const int cell : {0, 7, 15}) {
            ClickStrip(Child<QWidget>(page.get(), "strip"),
                       CellMiddle(Child<QWidget>(page.get(), "strip"), cell));
            QCOMPARE(page->ColorIndex(), cell);
        }
        QVERIFY(page->Store());
        // Two checks: no setting value differs, and replaying the edit as the sheet's OK does
        // raises no change flag.
        QCOMPARE(Differences(original, *settings_), std::vector<int>{});
        QVERIFY(!ChangesOf(original, *settings_).Any());
    }

    // In the default palette, colour 15 is (255, 255, 255) and colour 3 is (0, 0, 128).
    void paletteStripClickShowsThatColour() {
        std::unique_ptr<CPagePalette> page = OpenPalette();
        auto* strip = Child<QWidget>(page.get(), "strip");
        ClickStrip(strip, CellMiddle(strip, 15));
        QCOMPARE(page->ColorIndex(), 15);
        // The index box shows the selected colour number in decimal.
        QCOMPARE(Child<QLineEdit>(page.get(), "colorIndex")->text(), QString("15"));
        for (const char* name : {"red", "green", "blue"}) {
            QCOMPARE(Child<QLineEdit>(page.get(), name)->text(), QString("255"));
            // Each slider's object name is its box's name with "Slider" appended.
            QCOMPARE(Child<QSlider>(page.get(), qPrintable(QString(name) + "Slider"))->value(), 255);
        }
        ClickStrip(strip, CellMiddle(strip, 3));  // blue (0, 0, 128)
        QCOMPARE(Child<QLineEdit>(page.get(), "red")->text(), QString("0"));
        QCOMPARE(Child<QLineEdit>(page.get(), "blue")->text(), QString("128"));
        // The border selects nothing: colour 3 stays.
        ClickStrip(strip, 0);
        QCOMPARE(page->ColorIndex(), 3);
        QCOMPARE(Child<QLineEdit>(page.get(), "blue")->text(), QString("128"));
    }

    // How typed text becomes the red byte. "300" stores 300 & 0xFF = 44, but its slider stops at
    // 255. "-1" stores 0xFF = 255, but its slider stops at 0. "12abc" keeps the leading 12. "abc"
    // and an empty box give 0.
    void paletteTypedValuesReachThePaletteAtOnce() {
        const struct {
            const char* typed;
            int stored;  // the red byte of colour 5 afterwards
            int slider;
        } cases[] = {
            {"300", 44, 255}, {"200", 200, 200}, {"abc", 0, 0}, {"12abc", 12, 12}, {"", 0, 0}, {"-1", 255, 0},
        };
        for (const auto& c : cases) {
            // Each case gets a fresh sheet, so colour 5 starts from its default.
            init();
            std::unique_ptr<CPagePalette> page = OpenPalette();
            auto* strip = Child<QWidget>(page.get(), "strip");
            ClickStrip(strip, CellMiddle(strip, 5));  // (128, 0, 128)
            auto* red = Child<QLineEdit>(page.get(), "red");
            // Selecting all and deleting empties the box first, so the typed characters replace
            // "128" rather than joining it.
            red->selectAll();
            QTest::keyClick(red, Qt::Key_Delete);
            // keyClicks sends one key event per character; the checks read the state after the
            // last key.
            QTest::keyClicks(red, c.typed);
            // The low byte is red. The remaining bits, 0x8000, mean green 0 and blue 0x80, so only
            // red changed.
            const uint32_t color = settings_->GetPaletteColor(5);
            QVERIFY2(static_cast<int>(color & 0xFF) == c.stored, c.typed);
            QCOMPARE(color >> 8, 0x8000u);
            QCOMPARE(red->text(), QString(c.typed));  // the box keeps what was typed
            QCOMPARE(Child<QSlider>(page.get(), "redSlider")->value(), c.slider);
        }
    }

    void paletteSliderWritesItsBoxAndTheColour() {
        std::unique_ptr<CPagePalette> page = OpenPalette();
        auto* green = Child<QSlider>(page.get(), "greenSlider");
        green->setFocus();
        // End moves the slider to its maximum, 255.
        QTest::keyClick(green, Qt::Key_End);  // as the user moves it
        QCOMPARE(Child<QLineEdit>(page.get(), "green")->text(), QString("255"));
        // The page opens on colour 0, black by default; green 255 lands in bits 8..15, giving
        // 0x0000FF00.
        QCOMPARE(settings_->GetPaletteColor(0), 0x0000FF00u);
        // The swatch shows the new colour.
        const QImage swatch = Child<QWidget>(page.get(), "swatch")->grab().toImage();
        QCOMPARE(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(0, 255, 0));
    }

    void paletteDefaultRestoresEveryColour() {
        // The snapshot is taken before colour 9 is changed, so Default must also undo an edit the
        // page never showed.
        const CSessionSettings original = *settings_;
        settings_->SetPaletteColor(9, 0x00010203);
        std::unique_ptr<CPagePalette> page = OpenPalette();
        auto* blue = Child<QLineEdit>(page.get(), "blue");
        QTest::keyClicks(blue, "7");  // colour 0 gets blue 7
        QVERIFY(settings_->GetPaletteColor(0) != original.GetPaletteColor(0));
        Child<QPushButton>(page.get(), "default")->click();
        QCOMPARE(Differences(original, *settings_), std::vector<int>{});
        // Default also refreshes the open colour's boxes, so the blue box goes back to "0".
        QCOMPARE(blue->text(), QString("0"));
    }

    // ------------------------------------------------------------ Color Map rows

    void rowsOfTheCheckedAttributes() {
        // Rows list combinations of the checked attributes in order, naming them with two spaces
        // between names.
        const struct {
            int mask;
            QStringList rows;
        } cases[] = {
            {kAttrBold, {"Normal", "Bold"}},
            {kAttrBold | kAttrReverse, {"Normal", "Bold", "Reverse", "Bold  Reverse"}},
            {kAttrUnderline | kAttrBlink, {"Normal", "Underline", "Blinking", "Underline  Blinking"}},
        };
        for (const auto& c : cases) {
            QStringList rows;
            for (const int combination : RowCombinations(c.mask)) {
                rows.append(QString::fromStdString(RowText(combination)));
            }
            QCOMPARE(rows, c.rows);
        }
        // The name order for all four attributes is Bold, Underline, Blinking, Reverse.
        QCOMPARE(RowText(15), std::string("Bold  Underline  Blinking  Reverse"));
        // The position's bits handed out to the checked attributes give the same order.
        for (int mask = 0; mask < 16; ++mask) {
            // A mask with k checked attributes gives 2^k rows, for example 4 rows for Bold |
            // Reverse.
            const std::vector<int> rows = RowCombinations(mask);
            QCOMPARE(rows.size(), size_t(1) << std::popcount(static_cast<unsigned>(mask)));
            for (size_t p = 0; p < rows.size(); ++p) {
                // CombinationOfRow gives bit j of the row position to the j-th checked attribute,
                // counting from the low bit. With Bold | Reverse, position 1 is Bold, 2 is Reverse
                // and 3 is both, matching RowCombinations.
                QCOMPARE(CombinationOfRow(mask, static_cast<int>(p)), rows[p]);
            }
        }
    }

    // ------------------------------------------------------------ Color Map page

    void colorMapOpeningChangesNothing() {
        // Stored mappings, among them ones the same for every combination,
        // which no checked box can show.
        const std::function<void(CSessionSettings&)> setups[] = {
            [](CSessionSettings&) {},
            [](CSessionSettings& s) { MapAll(s, 14, 1); },
            [](CSessionSettings& s) {
                // Bold and Reverse are fixed here: bold-reverse maps to (4, 2) and plain reverse
                // to (3, 0). The other two attributes are left open.
                s.SetAttributeMappingWhere(1, -1, -1, 1, 4, 2);
                s.SetAttributeMappingWhere(0, -1, -1, 1, 3, 0);
            },
            [](CSessionSettings& s) { s.SetAttributeMapping(6, 9, 9); },
            [](CSessionSettings& s) {
                // A script's values: Mapped 5, colours beyond the palette,
                // colours kept behind an unmapped combination.
                MapAll(s, 200, 3);
                s.SetElementByKey("Mapped", 3, CSettingValue(5), nullptr);
                s.SetAttributeMapping(8, -1, -1);
                s.SetElementByKey("ForeColor", 8, CSettingValue(11), nullptr);
            },
        };
        for (const auto& setup : setups) {
            init();
            setup(*settings_);
            const CSessionSettings original = *settings_;
            // Every setup is opened on a fresh sheet and stored straight away. Nothing may change
            // even when the checked boxes cannot express the stored mapping.
            std::unique_ptr<CPageColorMap> page = OpenColorMap();
            // Even empty or uniform mappings open with some attribute checked; the next test shows
            // that this is Bold.
            QVERIFY(page->Mask() != 0);
            QVERIFY(page->Store());
            QCOMPARE(Differences(original, *settings_), std::vector<int>{});
            QVERIFY(!ChangesOf(original, *settings_).Any());
        }
    }

    void colorMapOpensOnTheAttributesTheMappingDependsOn() {
        // An empty or uniform mapping opens on Bold alone. A mapping that only Reverse fixes opens
        // on Reverse. A single mapped combination, Bold | Blink, differs from all its neighbours,
        // so all four attributes get checked and the list has 16 rows; for that case only the
        // count is compared.
        const struct {
            std::function<void(CSessionSettings&)> setup;
            int mask;
            QStringList rows;
        } cases[] = {
            {[](CSessionSettings&) {}, kAttrBold, {"Normal", "Bold"}},
            {[](CSessionSettings& s) { MapAll(s, 14, 1); }, kAttrBold, {"Normal", "Bold"}},
            {[](CSessionSettings& s) { s.SetAttributeMappingWhere(-1, -1, -1, 1, 4, 2); },
             kAttrReverse,
             {"Normal", "Reverse"}},
            {[](CSessionSettings& s) { s.SetAttributeMapping(kAttrBold | kAttrBlink, 4, 2); },
             kAttrBold | kAttrUnderline | kAttrBlink | kAttrReverse,
             {}},
        };
        for (const auto& c : cases) {
            init();
            c.setup(*settings_);
            std::unique_ptr<CPageColorMap> page = OpenColorMap();
            QCOMPARE(page->Mask(), c.mask);
            auto* list = Child<QTreeWidget>(page.get(), "attributes");
            // An empty expected list means "check the row count only".
            if (!c.rows.isEmpty()) {
                QCOMPARE(RowTexts(list), c.rows);
            } else {
                QCOMPARE(list->topLevelItemCount(), 16);
            }
        }
    }

    void colorMapEditsFollowTheCheckedAttributes() {
        std::unique_ptr<CPageColorMap> page = OpenColorMap();  // "Bold" checked
        auto* list = Child<QTreeWidget>(page.get(), "attributes");
        // Row 1 of the Bold-only list is "Bold", which stands for combination kAttrBold.
        SelectRow(*page, 1);
        QCOMPARE(page->SelectedCombination(), kAttrBold);
        auto* fore = Child<QWidget>(page.get(), "foreStrip");
        auto* back = Child<QWidget>(page.get(), "backStrip");
        // Clicking colours on a selected row maps it; the "Mapped to:" box ticks without being
        // clicked.
        ClickStrip(fore, CellMiddle(fore, 14));
        ClickStrip(back, CellMiddle(back, 1));
        QVERIFY(Child<QCheckBox>(page.get(), "mappedTo")->isChecked());
        QCOMPARE(Child<QSlider>(page.get(), "foreSlider")->value(), 14);
        QCOMPARE(Child<QSlider>(page.get(), "backSlider")->value(), 1);
        // With only Bold checked, the edit reaches all eight combinations that have the Bold bit.
        // The eight without it stay unmapped.
        for (int c = 0; c < 16; ++c) {
            const AttributeColors colors = settings_->GetAttributeColors(static_cast<uint16_t>(c));
            QCOMPARE(colors.mapped, (c & kAttrBold) != 0);
            if (colors.mapped) {
                QCOMPARE(colors.foreground, 14);
                QCOMPARE(colors.background, 1);
            }
        }

        // Checking "Underline" keeps them all and shows both bold rows with the sample.
        const CSessionSettings mapped = *settings_;
        Child<QCheckBox>(page.get(), "underline")->click();
        // Rows follow the Bold | Underline order: position 3 has both bits.
        QCOMPARE(RowTexts(list), (QStringList{"Normal", "Bold", "Underline", "Bold  Underline"}));
        QCOMPARE(Differences(mapped, *settings_), std::vector<int>{});
        SelectRow(*page, 1);  // the rebuilt list has no selection
        // The viewport is grabbed after the selection so the highlight is painted.
        const QImage image = list->viewport()->grab().toImage();
        // Behind the text: blue for the selected row ("Bold"), white for the others.
        const auto background = [&](int row) {
            // Three pixels left of column 1's start lies at the end of column 0, behind the row
            // text rather than the sample.
            return image.pixelColor(list->columnViewportPosition(1) - 3,
                                    list->visualItemRect(list->topLevelItem(row)).center().y());
        };
        QCOMPARE(background(1), QColor(0, 0, 255));
        QCOMPARE(background(0), QColor(Qt::white));
        // Rows 1 and 3 both have Bold, so both samples sit on background colour 1.
        for (const int row : {1, 3}) {
            const QRect rect = list->visualItemRect(list->topLevelItem(row));
            // The leading blank of " Sample " lies on colour 1, right after the first column.
            QCOMPARE(image.pixelColor(list->columnViewportPosition(1) + 1, rect.center().y()),
                     PaletteQColor(settings_->GetPaletteColor(1)));
        }

        // Unchecking "Bold" gives every combination its variant without bold: none mapped.
        Child<QCheckBox>(page.get(), "bold")->click();
        // With Bold unchecked, the list keeps only Underline.
        QCOMPARE(RowTexts(list), (QStringList{"Normal", "Underline"}));
        // Each combination now takes its non-bold variant, and those were never mapped.
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(settings_->IsAttributeMapped(c), 0);
        }
    }

    void colorMapMappedToAndSelection() {
        // First attribute position 1: every bold combination maps to (12, 3).
        settings_->SetAttributeMappingWhere(1, -1, -1, -1, 12, 3);
        std::unique_ptr<CPageColorMap> page = OpenColorMap();
        auto* mappedTo = Child<QCheckBox>(page.get(), "mappedTo");
        SelectRow(*page, 1);
        QVERIFY(mappedTo->isChecked());
        QCOMPARE(Child<QSlider>(page.get(), "foreSlider")->value(), 12);
        QCOMPARE(Child<QSlider>(page.get(), "backSlider")->value(), 3);
        // A key moves the selection: the sliders show the row reached.
        QTest::keyClick(Child<QTreeWidget>(page.get(), "attributes"), Qt::Key_Up);
        QCOMPARE(page->SelectedCombination(), 0);
        QVERIFY(!mappedTo->isChecked());
        QCOMPARE(Child<QSlider>(page.get(), "foreSlider")->value(), 0);
        // Ticking "Mapped to:" maps the row to the sliders' colours; unticking unmaps it.
        mappedTo->click();
        QCOMPARE(settings_->IsAttributeMapped(0), 1);
        QCOMPARE(settings_->IsAttributeMapped(kAttrUnderline), 1);
        QCOMPARE(settings_->IsAttributeMapped(kAttrBold), 1);
        SelectRow(*page, 1);
        // Unticking on row 1 unmaps every bold combination and leaves the non-bold ones mapped.
        mappedTo->click();
        QVERIFY(!mappedTo->isChecked());
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(settings_->IsAttributeMapped(c), (c & kAttrBold) != 0 ? 0 : 1);
        }
        // A row was selected for every edit, so no message was shown.
        QVERIFY(platform_->messages.empty());
    }

    void colorMapWithoutASelectedRowShowsTheMessageAndChangesNothing() {
        // A freshly filled list has no selected row.
        std::unique_ptr<CPageColorMap> page = OpenColorMap();
        const CSessionSettings original = *settings_;
        auto* mappedTo = Child<QCheckBox>(page.get(), "mappedTo");
        mappedTo->click();
        QCOMPARE(TakeMessages(*platform_), std::vector<std::string>{kSelectFirst});
        QVERIFY(!mappedTo->isChecked());  // the tick is taken back
        auto* fore = Child<QWidget>(page.get(), "foreStrip");
        ClickStrip(fore, CellMiddle(fore, 5));
        auto* back = Child<QWidget>(page.get(), "backStrip");
        ClickStrip(back, CellMiddle(back, 5));
        // Each strip click also shows the message. The sliders stay put and no setting changes.
        QCOMPARE(TakeMessages(*platform_), (std::vector<std::string>{kSelectFirst, kSelectFirst}));
        QCOMPARE(Child<QSlider>(page.get(), "foreSlider")->value(), 0);
        QCOMPARE(Differences(original, *settings_), std::vector<int>{});

        // A mapped row, then the list rebuilt: no row is selected any more.
        SelectRow(*page, 0);
        mappedTo->click();
        QVERIFY(mappedTo->isChecked());
        // Checking Blink rebuilds the list and drops the selection.
        Child<QCheckBox>(page.get(), "blink")->click();
        mappedTo->click();
        QCOMPARE(TakeMessages(*platform_), std::vector<std::string>{kSelectFirst});
        // The refused click puts the box back to its previous state, which here is ticked, and the
        // row stays mapped.
        QVERIFY(mappedTo->isChecked());
        QCOMPARE(settings_->IsAttributeMapped(0), 1);
    }

    void colorMapClearUnmapsEverything() {
        // Bold and Reverse fixed, so the page opens on four rows; row 3 is "Bold  Reverse", which
        // is mapped to (4, 2).
        settings_->SetAttributeMappingWhere(1, -1, -1, 1, 4, 2);
        std::unique_ptr<CPageColorMap> page = OpenColorMap();
        SelectRow(*page, 3);
        QVERIFY(Child<QCheckBox>(page.get(), "mappedTo")->isChecked());
        // Clear empties the mask and the list, clears the box, and unmaps all sixteen
        // combinations.
        Child<QPushButton>(page.get(), "clear")->click();
        QCOMPARE(page->Mask(), 0);
        QCOMPARE(Child<QTreeWidget>(page.get(), "attributes")->topLevelItemCount(), 0);
        QVERIFY(!Child<QCheckBox>(page.get(), "mappedTo")->isChecked());
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(settings_->IsAttributeMapped(c), 0);
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot of the class.
QTEST_MAIN(ColorPagesTest)
#include "color_pages_test.moc"
