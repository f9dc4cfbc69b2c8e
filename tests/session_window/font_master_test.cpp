// Font Master and Available Fonts on a font list the test supplies, and the
// font catalogue on the installed fonts.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <map>
#include <memory>

#include "session/cmap_coverage.h"
#include "session/font_catalog.h"
#include "session/font_master.h"
#include "session/font_master_dlg.h"
#include "settings/session_schema.h"
#include "settings/session_settings.h"
#include "tests/platform_qt/modal_helper.h"

namespace {

constexpr unsigned kNoGreek = kAllFontGroups & ~kFontGroupGreek;

// Fonts with set coverage, in this order, and the face the chooser answers
// with (none: the chooser is cancelled).
class CListCatalog : public IFontCatalog {
public:
    struct Font {
        QString face;
        unsigned coverage;
    };

    explicit CListCatalog(std::vector<Font> fonts) : fonts_(std::move(fonts)) {}

    QStringList Candidates() const override {
        QStringList faces;
        for (const Font& f : fonts_) {
            faces.append(f.face);
        }
        return faces;
    }
    unsigned Coverage(const QString& face) const override {
        for (const Font& f : fonts_) {
            if (f.face == face) {
                return f.coverage;
            }
        }
        return 0;
    }
    bool ChooseFont(QWidget*, QString& face) const override {
        chooserStarts.append(face);
        if (chooserAnswer.isEmpty()) {
            return false;
        }
        face = chooserAnswer;
        return true;
    }

    QString chooserAnswer;
    // The faces the chooser was opened on.
    mutable QStringList chooserStarts;

private:
    std::vector<Font> fonts_;
};

// What a message box showed.
struct SeenBox {
    QString text;
    QString caption;
};

// Answers the next message box with `which` and records it in `seen`.
void AnswerBox(QMessageBox::StandardButton which, std::shared_ptr<std::vector<SeenBox>> seen) {
    AnswerNextBox(which, [seen](QMessageBox* box) { seen->push_back({box->text(), box->windowTitle()}); });
}

QLineEdit* SelectedField(const CFontMasterDlg& dialog) {
    return dialog.findChild<QLineEdit*>("selectedFont");
}

unsigned TickedGroups(const CFontMasterDlg& dialog) {
    unsigned groups = 0;
    for (int i = 0; i < kFontGroupCount; ++i) {
        groups |= dialog.findChild<QCheckBox*>(QString("group%1").arg(i))->isChecked() ? 1u << i : 0u;
    }
    return groups;
}

void Tick(CFontMasterDlg& dialog, unsigned groups) {
    for (int i = 0; i < kFontGroupCount; ++i) {
        dialog.findChild<QCheckBox*>(QString("group%1").arg(i))->setChecked((groups >> i & 1u) != 0);
    }
}

QStringList Entries(const CAvailableFontsDlg& dialog) {
    QStringList entries;
    const auto* list = dialog.findChild<QListWidget*>("fonts");
    for (int i = 0; i < list->count(); ++i) {
        entries.append(list->item(i)->text());
    }
    return entries;
}

void SelectEntry(CAvailableFontsDlg& dialog, const QString& face) {
    auto* list = dialog.findChild<QListWidget*>("fonts");
    list->setCurrentItem(list->findItems(face, Qt::MatchExactly).value(0));
}

void ClickSelect(CAvailableFontsDlg& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// The faces the next Available Fonts dialog offered; it is closed choosing
// `choose`, or cancelled when that is empty.
std::shared_ptr<QStringList> AnswerAvailableFonts(const QString& choose) {
    auto offered = std::make_shared<QStringList>();
    HandleNextModal<CAvailableFontsDlg>([offered, choose](CAvailableFontsDlg* dialog) {
        *offered = Entries(*dialog);
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        SelectEntry(*dialog, choose);
        ClickSelect(*dialog);
    });
    return offered;
}

}  // namespace

class CFontMasterTest : public QObject {
    Q_OBJECT

private:
    // Listed out of alphabetical order, as a font database may list them.
    CListCatalog fonts_{{{"Zeta Mono", kAllFontGroups},
                         {"alpha Mono", kFontGroupBasicLatin | kFontGroupCyrillic},
                         {"Beta Mono", kNoGreek},
                         {"Ascii Mono", 0}}};

private slots:
    void init() {
        fonts_.chooserAnswer.clear();
        fonts_.chooserStarts.clear();
    }

    // Basic Latin is required at first; OK without a font keeps the dialog
    // open with "Please select a font.".
    void okNeedsAFont() {
        CFontMasterDlg dialog(fonts_);
        QCOMPARE(TickedGroups(dialog), unsigned{kFontGroupBasicLatin});
        QVERIFY(SelectedField(dialog)->text().isEmpty());
        QVERIFY(SelectedField(dialog)->isReadOnly());
        dialog.show();
        auto seen = std::make_shared<std::vector<SeenBox>>();
        AnswerBox(QMessageBox::Ok, seen);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(seen->size(), size_t{1});
        QCOMPARE(seen->at(0).text, QString("Please select a font."));
        QCOMPARE(seen->at(0).caption, QString("Zorvane"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int{QDialog::Rejected});
    }

    // "Get Available Fonts" offers the candidates covering every ticked group,
    // sorted; the one selected goes into "Selected Font:" and OK accepts it.
    void availableFonts_data() {
        QTest::addColumn<unsigned>("ticked");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("nothing ticked: every candidate")
            << 0u << QStringList{"alpha Mono", "Ascii Mono", "Beta Mono", "Zeta Mono"};
        QTest::newRow("basic latin") << unsigned{kFontGroupBasicLatin}
                                     << QStringList{"alpha Mono", "Beta Mono", "Zeta Mono"};
        QTest::newRow("cyrillic and line drawing")
            << unsigned{kFontGroupCyrillic | kFontGroupLineDrawing} << QStringList{"Beta Mono", "Zeta Mono"};
        QTest::newRow("greek") << unsigned{kFontGroupGreek} << QStringList{"Zeta Mono"};
    }
    void availableFonts() {
        QFETCH(unsigned, ticked);
        QFETCH(QStringList, offered);
        CFontMasterDlg dialog(fonts_);
        Tick(dialog, ticked);
        const auto seenOffered = AnswerAvailableFonts(offered.last());
        dialog.GetAvailableFonts();
        QCOMPARE(*seenOffered, offered);
        QCOMPARE(SelectedField(dialog)->text(), offered.last());
        QCOMPARE(dialog.Groups(), ticked);
        dialog.accept();
        QCOMPARE(dialog.result(), int{QDialog::Accepted});
        QCOMPARE(dialog.SelectedFace(), offered.last());
    }

    // No match: the message, no list, nothing selected. A cancelled list
    // leaves the field as it was.
    void noAvailableFont() {
        CListCatalog fonts{{{"Ascii Mono", 0}}};
        CFontMasterDlg dialog(fonts);
        auto seen = std::make_shared<std::vector<SeenBox>>();
        AnswerBox(QMessageBox::Ok, seen);
        dialog.GetAvailableFonts();
        QCOMPARE(seen->size(), size_t{1});
        QCOMPARE(seen->at(0).text, QString("Cannot find any font meet your requirement."));
        QVERIFY(SelectedField(dialog)->text().isEmpty());

        Tick(dialog, 0);
        const auto offered = AnswerAvailableFonts(QString());
        dialog.GetAvailableFonts();
        QCOMPARE(*offered, QStringList{"Ascii Mono"});
        QVERIFY(SelectedField(dialog)->text().isEmpty());
    }

    // "Specify a Font" with every group requested and a font lacking Greek:
    // Yes unticks only Greek and takes the font, No changes nothing; a font
    // covering all requested groups is taken without a question.
    void specifyFont_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<unsigned>("groupsAfter");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("lacks Greek, Yes")
            << "Beta Mono" << int{QMessageBox::Yes} << 1 << kNoGreek << "Beta Mono";
        QTest::newRow("lacks Greek, No")
            << "Beta Mono" << int{QMessageBox::No} << 1 << kAllFontGroups << "Ascii Mono";
        QTest::newRow("covers all") << "Zeta Mono" << int{QMessageBox::Yes} << 0 << kAllFontGroups
                                    << "Zeta Mono";
        QTest::newRow("chooser cancelled")
            << "" << int{QMessageBox::Yes} << 0 << kAllFontGroups << "Ascii Mono";
    }
    void specifyFont() {
        QFETCH(QString, face);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(unsigned, groupsAfter);
        QFETCH(QString, fieldAfter);
        CFontMasterDlg dialog(fonts_);
        // An earlier choice, through the list.
        Tick(dialog, 0);
        AnswerAvailableFonts("Ascii Mono");
        dialog.GetAvailableFonts();
        QCOMPARE(SelectedField(dialog)->text(), QString("Ascii Mono"));

        Tick(dialog, kAllFontGroups);
        fonts_.chooserAnswer = face;
        auto seen = std::make_shared<std::vector<SeenBox>>();
        if (questions > 0) {
            AnswerBox(static_cast<QMessageBox::StandardButton>(answer), seen);
        }
        dialog.SpecifyFont();
        QCOMPARE(int(seen->size()), questions);
        if (questions > 0) {
            QCOMPARE(seen->at(0).text,
                     QString("The selected font doesn't match all character set requirements.\n"
                             "Do you want to use it anyway and change the character set "
                             "requirements?"));
            QCOMPARE(seen->at(0).caption, QString("Font Master"));
        }
        QCOMPARE(TickedGroups(dialog), groupsAfter);
        QCOMPARE(SelectedField(dialog)->text(), fieldAfter);
    }

    // Select without a selected entry asks for one and stays; a selected entry
    // shows the sample in its face, 32 pixels high; a double click selects.
    void availableFontsDialog() {
        CAvailableFontsDlg dialog({"Zeta Mono", "Liberation Mono"});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto seen = std::make_shared<std::vector<SeenBox>>();
        AnswerBox(QMessageBox::Ok, seen);
        ClickSelect(dialog);
        QCOMPARE(seen->size(), size_t{1});
        QCOMPARE(seen->at(0).text, QString("Please select a font by click its name."));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.Chosen().isEmpty());

        SelectEntry(dialog, "Liberation Mono");
        const auto* sample = dialog.findChild<QLabel*>("sample");
        QCOMPARE(sample->text(), QString("AaBb123\n"));
        QCOMPARE(QFontInfo(sample->font()).family(), QString("Liberation Mono"));
        QCOMPARE(sample->font().pixelSize(), 32);

        auto* list = dialog.findChild<QListWidget*>("fonts");
        const QListWidgetItem* zeta = list->findItems("Zeta Mono", Qt::MatchExactly).value(0);
        const QPoint centre = list->visualItemRect(zeta).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int{QDialog::Accepted});
        QCOMPARE(dialog.Chosen(), QString("Zeta Mono"));
    }

    // The entry point: the face chosen comes back, and "Specify a Font" starts
    // on the font stored for the button's use until one is selected.
    void runFontMaster_data() {
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("start");
        QTest::newRow("80 columns") << int(FontMasterUse::Display80) << "Stored 80";
        QTest::newRow("132 columns") << int(FontMasterUse::Display132) << "Stored 132";
        QTest::newRow("print") << int(FontMasterUse::Print) << "Stored Print";
    }
    void runFontMaster() {
        QFETCH(int, use);
        QFETCH(QString, start);
        CSessionSettings settings;
        settings.SetString(setting::FontName, "Stored 80");
        settings.SetString(setting::FontName132, "Stored 132");
        settings.SetString(setting::PrintFontName, "Stored Print");
        const CSessionSettings before = settings;
        fonts_.chooserAnswer = "Zeta Mono";
        HandleNextModal<CFontMasterDlg>([](CFontMasterDlg* dialog) {
            dialog->SpecifyFont();
            dialog->SpecifyFont();
            dialog->accept();
        });
        QString chosen = "unchanged";
        QVERIFY(RunFontMaster(nullptr, settings, static_cast<FontMasterUse>(use), chosen, fonts_));
        QCOMPARE(chosen, QString("Zeta Mono"));
        QCOMPARE(fonts_.chooserStarts, (QStringList{start, "Zeta Mono"}));
        for (int i = 0; i < settings.RowCount(); ++i) {
            QVERIFY2(settings.SameValue(before, i), qPrintable(QString("setting %1 changed").arg(i)));
        }
    }

    void runFontMasterCancelled() {
        CSessionSettings settings;
        HandleNextModal<CFontMasterDlg>([](CFontMasterDlg* dialog) { dialog->reject(); });
        QString chosen = "unchanged";
        QVERIFY(!RunFontMaster(nullptr, settings, FontMasterUse::Display80, chosen, fonts_));
        QCOMPARE(chosen, QString("unchanged"));
    }

    // The installed fonts: fixed-pitch outline families only, and no generic
    // names standing for one.
    void installedCatalogue() {
        const CSystemFontCatalog fonts;
        const QStringList candidates = fonts.Candidates();
        QVERIFY(candidates.contains("Liberation Mono"));
        QVERIFY(candidates.contains("DejaVu Sans Mono"));
        QVERIFY(!candidates.contains("DejaVu Sans"));
        QVERIFY(!candidates.contains("Liberation Sans"));
        QVERIFY(!candidates.contains("Monospace"));  // the generic name, not a font
        QCOMPARE(ListMatchingFonts(0), candidates);

        QCOMPARE(fonts.Coverage("Liberation Mono"), CheckFontCoverage("Liberation Mono"));
        QVERIFY(ListMatchingFonts(CheckFontCoverage("Liberation Mono")).contains("Liberation Mono"));
    }

    // "Specify a Font" on the installed fonts: Qt's own chooser, listing only
    // fixed-pitch scalable families, starting on the given face.
    void systemChooser() {
        auto listed = std::make_shared<QStringList>();
        auto started = std::make_shared<QString>();
        HandleNextModal<QFontDialog>([listed, started](QFontDialog* dialog) {
            *started = dialog->currentFont().family();
            for (const QListView* view : dialog->findChildren<QListView*>()) {
                for (int row = 0; row < view->model()->rowCount(); ++row) {
                    listed->append(view->model()->index(row, 0).data().toString());
                }
            }
            dialog->setCurrentFont(QFont("DejaVu Sans Mono"));
            dialog->accept();
        });
        QString face = "Liberation Mono";
        QVERIFY(CSystemFontCatalog().ChooseFont(nullptr, face));
        QCOMPARE(face, QString("DejaVu Sans Mono"));
        QCOMPARE(*started, QString("Liberation Mono"));
        QVERIFY(listed->contains("Liberation Mono"));
        QVERIFY(!listed->contains("DejaVu Sans"));
        QVERIFY(!listed->contains("Liberation Sans"));
    }

    // Our reading of the installed fonts' character maps agrees with the font
    // engine's own character lookup, group by group.
    void coverageAgreesWithFontEngine_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<unsigned>("atLeast");
        QTest::newRow("Liberation Mono") << "Liberation Mono"
                                         << unsigned{kFontGroupBasicLatin | kFontGroupExtendedLatin |
                                                     kFontGroupCyrillic | kFontGroupGreek};
        QTest::newRow("DejaVu Sans Mono") << "DejaVu Sans Mono" << kAllFontGroups;
    }
    void coverageAgreesWithFontEngine() {
        QFETCH(QString, face);
        QFETCH(unsigned, atLeast);
        QFont font(face);
        font.setPixelSize(16);
        const QRawFont raw = QRawFont::fromFont(font);
        QCOMPARE(raw.familyName(), face);
        unsigned expected = 0;
        for (int i = 0; i < kFontGroupCount; ++i) {
            int covered = 0;
            const auto ranges = FontGroupRanges(i);
            for (const CodeRange& range : ranges) {
                for (uint c = range.first; c <= range.last; ++c) {
                    covered += raw.supportsCharacter(c) ? 1 : 0;
                }
            }
            expected |= covered * 100 >= CodePointCount(ranges) * 80 ? 1u << i : 0u;
        }
        const unsigned coverage = CheckFontCoverage(face);
        QCOMPARE(coverage, expected);
        QCOMPARE(coverage & atLeast, atLeast);
    }
};

QTEST_MAIN(CFontMasterTest)
#include "font_master_test.moc"
