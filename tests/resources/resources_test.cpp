// The compiled-in pictures: every toolbar icon and the program icon exist under
// their names and draw a real picture at the toolbar's size and at twice it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include "resources/resources.h"

namespace {

// The toolbar's pictures in button order.
const QStringList kToolbarIcons = {"new",         "disabled32810", "open",        "save",         "print",
                                   "copy",        "paste",         "larger-font", "smaller-font", "settings",
                                   "vt-keyboard", "capture",       "help",        "exit"};

// The share of pixels of `image` that are not fully transparent.
double CoveredShare(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype covered = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            covered += qAlpha(argb.pixel(x, y)) != 0;
        }
    }
    return double(covered) / double(argb.width() * argb.height());
}

// The number of different colours in `image` (transparent pixels count once).
// Creates `path` (and its folders) with a line of text.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>\n");
}

int ColourCount(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            colours.insert(argb.pixel(x, y));
        }
    }
    return int(colours.size());
}

}  // namespace

class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InitZorvaneResources(); }

    // The folder holds exactly the toolbar's pictures, none missing, none extra.
    void toolbarFolderHoldsTheFourteenIcons() {
        QStringList expected;
        for (const QString& name : kToolbarIcons) {
            expected << name + ".svg";
        }
        expected.sort();
        QStringList present = QDir(":/toolbar").entryList(QDir::Files, QDir::Name);
        QCOMPARE(present, expected);
    }

    void iconDraws_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QStringList paths;
        for (const QString& name : kToolbarIcons) {
            paths << ":/toolbar/" + name + ".svg";
        }
        paths << ":/icons/zorvane.svg";
        for (const QString& path : paths) {
            for (int size : {16, 32}) {
                QTest::addRow("%s@%d", qPrintable(path), size) << path << size;
            }
        }
    }

    // Each picture draws at the requested size (the SVG icon engine is present
    // and the file parses), covers a good part of its square and is more than
    // one flat colour.
    void iconDraws() {
        QFETCH(QString, path);
        QFETCH(int, size);
        const QIcon icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        const double covered = CoveredShare(image);
        QVERIFY2(covered > 0.2, qPrintable(QString("%1 covers %2").arg(path).arg(covered)));
        QVERIFY2(ColourCount(image) >= 3, qPrintable(path));
    }

    // The build tree's program folder holds its own copy of the manual.
    void manualFoundBesideProgramInBuildTree() {
        const QString bin = qEnvironmentVariable("ZV_BIN_DIR");
        QVERIFY(!bin.isEmpty());
        QCOMPARE(QString::fromStdString(UserManualFile(bin.toStdString())), QDir(bin).filePath("index.htm"));
    }

    // An installed program finds share/zorvane/index.htm before a file beside
    // itself; nothing is found where neither exists.
    void manualLookupOrder() {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const std::string bin = prefix.filePath("bin").toStdString();
        QCOMPARE(UserManualFile(bin), std::string());
        Touch(prefix.filePath("bin/index.htm"));
        QCOMPARE(UserManualFile(bin), prefix.filePath("bin/index.htm").toStdString());
        Touch(prefix.filePath("share/zorvane/index.htm"));
        QCOMPARE(UserManualFile(bin), prefix.filePath("share/zorvane/index.htm").toStdString());
        QCOMPARE(UserManualFile(bin + "/"), prefix.filePath("share/zorvane/index.htm").toStdString());
        QCOMPARE(UserManualFile(""), std::string());
    }
};

QTEST_MAIN(ResourcesTest)
#include "resources_test.moc"
