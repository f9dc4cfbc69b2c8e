// The installed session file type as a desktop sees it: Qt's MIME database,
// reading only the installed tree, knows session files by name and by content.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeDatabase>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

const char kSessionType[] = "application/x-zorvane-session";

}  // namespace

class InstalledMimeTest : public QObject {
    Q_OBJECT

private slots:
    void sessionFilesByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addRow("lower") << "host.zvq";
        QTest::addRow("upper") << "HOST.ZVQ";
        QTest::addRow("blanks") << "VT420 132 Columns.zvq";
    }

    void sessionFilesByName() {
        QFETCH(QString, name);
        QMimeDatabase db;
        QCOMPARE(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name(), QString(kSessionType));
    }

    // A session file copied to a name without the extension is still known by
    // its header; other bytes are not.
    void sessionFilesByContent() {
        QFile shipped(QDir(qEnvironmentVariable("ZV_TEMPLATE_DIR")).filePath("default.zvq"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray session = shipped.readAll();
        QMimeDatabase db;
        QCOMPARE(db.mimeTypeForData(session).name(), QString(kSessionType));
        QVERIFY(db.mimeTypeForData(QByteArray("\x14ZVX V3.00 Setup File")).name() != kSessionType);
        QVERIFY(db.mimeTypeForData(QByteArray("ZVQ V3.00 Setup File")).name() != kSessionType);
    }
};

QTEST_MAIN(InstalledMimeTest)
#include "installed_mime_test.moc"
