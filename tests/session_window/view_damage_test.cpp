// Damage from the reader thread reaches the window thread merged and paced to
// display frames; a window on a flooded session keeps painting at most once
// per frame and stays responsive.
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/session_window/view_fixture.h"

class CViewDamageTest : public QObject {
    Q_OBJECT
private slots:
    void readerDamageArrivesMergedOnce();
    void settingsChangesOnTheWindowThreadApplyAtOnce();
    void deliveriesArePacedToFrames();
    void floodedWindowPaintsPerFrameAndStaysResponsive();
};

void CViewDamageTest::readerDamageArrivesMergedOnce() {
    std::vector<ViewDamage> delivered;
    CDamageCollector collector([&](const ViewDamage& d) { delivered.push_back(d); });
    std::thread reader([&] {
        collector.RowsChanged(5, 6);
        collector.RowsChanged(1, 2);
        collector.CursorChanged();
        collector.RecreateCaret();  // the host changed the page format
    });
    reader.join();
    QVERIFY(delivered.empty());
    QTRY_COMPARE(delivered.size(), size_t{1});
    const ViewDamage& d = delivered[0];
    QCOMPARE(d.firstRow, 1);
    QCOMPARE(d.lastRow, 6);
    QVERIFY(d.cursor && d.caret && d.fonts && d.layout && d.repaint);
    QVERIFY(!d.history);
    QTest::qWait(3 * CDamageCollector::kFrameMilliseconds);
    QCOMPARE(delivered.size(), size_t{1});
}

void CViewDamageTest::settingsChangesOnTheWindowThreadApplyAtOnce() {
    std::vector<ViewDamage> delivered;
    CDamageCollector collector([&](const ViewDamage& d) { delivered.push_back(d); });
    collector.RebuildFonts();
    QCOMPARE(delivered.size(), size_t{1});
    QVERIFY(delivered[0].fonts && !delivered[0].caret);
    collector.RecreateCaret();
    QCOMPARE(delivered.size(), size_t{2});
    QVERIFY(delivered[1].caret && !delivered[1].fonts);
}

// A reader reporting without pause gets at most one delivery per frame.
void CViewDamageTest::deliveriesArePacedToFrames() {
    CDamageCollector collector([](const ViewDamage&) {});
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        for (int row = 0; !stop; row = (row + 1) % 24) {
            collector.RowsChanged(row, row);
        }
    });
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(400);
    stop = true;
    reader.join();
    const qint64 elapsed = clock.elapsed();
    QVERIFY(collector.Deliveries() >= 5);
    QVERIFY2(collector.Deliveries() <= elapsed / CDamageCollector::kFrameMilliseconds + 2,
             qPrintable(QString::number(collector.Deliveries())));
}

// A thread feeds the engine as fast as it can (the reader's part) while the
// window paints; the window's event loop must keep turning.
void CViewDamageTest::floodedWindowPaintsPerFrameAndStaysResponsive() {
    ViewFixture f(900, 520);
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    std::string block;
    for (int i = 0; block.size() < 64 * 1024; ++i) {
        block += "\x1b[1;3" + std::to_string(i % 8) + "mline " + std::to_string(i) +
                 "\x1b[0m the quick brown fox jumps over the lazy dog 0123456789\r\n";
    }
    constexpr int kBlocks = 1024;  // about 67 MB
    std::atomic<bool> done{false};
    std::atomic<qint64> drained{0};
    const int paintsBefore = f.view->PaintCount();
    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
        for (int i = 0; i < kBlocks; ++i) {
            f.doc.Terminal().Receive(reinterpret_cast<const uint8_t*>(block.data()), block.size());
        }
        drained = clock.elapsed();
        done = true;
    });
    qint64 worstGap = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] { worstGap = std::max(worstGap, tick.restart()); });
    probe.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 60000);
    reader.join();
    QTest::qWait(3 * CDamageCollector::kFrameMilliseconds);
    probe.stop();
    const int paints = f.view->PaintCount() - paintsBefore;
    const double seconds = std::max<qint64>(drained, 1) / 1000.0;
    qInfo(
        "flood: %.1f MB in %lld ms (%.1f MB/s), %d deliveries, %d paints (%.1f per second), worst event-loop "
        "gap "
        "%lld ms",
        block.size() * kBlocks / 1e6, drained.load(), block.size() * kBlocks / 1e6 / seconds,
        f.doc.Damage().Deliveries(), paints, paints / seconds, worstGap);
    QVERIFY(paints >= 1);
    // The paints after the last delivery (three frames of waiting) included.
    QVERIFY(paints <= drained / CDamageCollector::kFrameMilliseconds + 5);
    // A window that waited for the reader would stall for the whole drain
    // (seconds); half a second leaves room for a machine busy with other work.
    QVERIFY2(worstGap < 500, qPrintable(QString::number(worstGap)));
    std::lock_guard guard(f.doc.Terminal().ScreenLock());
    QVERIFY(f.doc.Terminal().Screen().HistoryCount() > 0);
}

QTEST_MAIN(CViewDamageTest)
#include "view_damage_test.moc"
