// The X11 conventions beside the clipboard, on a real X display: a finished
// selection becomes the primary selection, and the middle button pastes the
// primary selection to the host as Paste would, leaving the clipboard and the
// selection alone.
#include <QTest>

#include "tests/session_window/input_fixture.h"

class CViewPrimarySelectionTest : public QObject {
    Q_OBJECT
private slots:
    void selectionBecomesPrimaryAndMiddleButtonPastesIt();
    void selectAllIsOfferedToo();
};

void CViewPrimarySelectionTest::selectionBecomesPrimaryAndMiddleButtonPastesIt() {
    QVERIFY(QApplication::clipboard()->supportsSelection());
    InputFixture f;
    QVERIFY(f.OpenLocal());
    QVERIFY(f.Show("0123456789\r\n", 1, 0));
    QApplication::clipboard()->setText("clipboard");
    QApplication::clipboard()->setText("old primary", QClipboard::Selection);

    // Pressing and dragging offers nothing yet; letting go does.
    QTest::mousePress(f.Viewport(), Qt::LeftButton, {}, f.CellCentre(0, 2));
    QTest::mouseMove(f.Viewport(), f.CellCentre(0, 6));
    QCOMPARE(InputFixture::Clipboard(QClipboard::Selection), QString("old primary"));
    QTest::mouseRelease(f.Viewport(), Qt::LeftButton, {}, f.CellCentre(0, 6));
    QCOMPARE(InputFixture::Clipboard(QClipboard::Selection), QString("2345"));
    QCOMPARE(InputFixture::Clipboard(), QString("clipboard"));  // AutoCopy is off

    // A click selects nothing and leaves the primary selection as it was.
    QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, f.CellCentre(0, 8));
    QVERIFY(!f.view->HasSelection());
    QCOMPARE(InputFixture::Clipboard(QClipboard::Selection), QString("2345"));

    // The middle button sends the primary selection, through the character
    // sets like Paste: the Local loop-back shows it at the cursor.
    QApplication::clipboard()->setText(QString::fromUtf8("m\u00e9\u4e00!"), QClipboard::Selection);
    QTest::mouseClick(f.Viewport(), Qt::MiddleButton, {}, f.CellCentre(5, 5));
    QVERIFY(f.WaitForCursor(1, 3));
    QCOMPARE(f.PageRow(1), QString::fromUtf8("m\u00e9!"));
    QVERIFY(!f.view->HasSelection());
    QCOMPARE(InputFixture::Clipboard(), QString("clipboard"));
}

void CViewPrimarySelectionTest::selectAllIsOfferedToo() {
    InputFixture f;
    QVERIFY(f.OpenLocal());
    QVERIFY(f.Show("first\r\nsecond", 1, 6));
    f.view->SelectAll();
    const QStringList rows = InputFixture::Clipboard(QClipboard::Selection).split("\r\n");
    QCOMPARE(rows.size(), 24);
    QCOMPARE(rows.mid(0, 2), QStringList({"first", "second"}));
}

QTEST_MAIN(CViewPrimarySelectionTest)
#include "view_primary_selection_test.moc"
