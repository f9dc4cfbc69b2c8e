/*
 * Starts a private Xvfb on an unused display number and checks CX11NumLock against it. Num Lock
 * set on one connection reads back there and on a second connection, a Caps Lock set by a plain
 * Xlib client is read without moving Num Lock, and a display with no server gives null. Every slot
 * uses display_, so initTestCase must have started the server first.
 */
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "platform/x11_num_lock.h"

// Num Lock on a private X server (Xvfb): what is set reads back.
class X11NumLockTest : public QObject {
    Q_OBJECT

private:
    QProcess server_;
    QString display_;

private slots:
    void initTestCase() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) {
            QSKIP("Xvfb is not installed");
        }
        // The number comes from the process id so parallel runs tend to differ; numbers whose
        // socket already exists are skipped.
        int number = 40 + getpid() % 200;
        while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number))) {
            ++number;
        }
        display_ = QString(":%1").arg(number);
        server_.start(xvfb, {display_, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        QVERIFY(server_.waitForStarted());
        // A started process is not yet accepting connections; the socket appearing shows it is.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number)), 10000);
    }

    void cleanupTestCase() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

    void setReadsBack() {
        std::unique_ptr<CX11NumLock> numLock = CX11NumLock::Open(display_.toLocal8Bit().constData());
        QVERIFY(numLock != nullptr);
        numLock->Set(true);
        QVERIFY(numLock->Get());
        numLock->Set(false);
        QVERIFY(!numLock->Get());
        // Left on so the second connection has a known state to read.
        numLock->Set(true);
        // A second connection sees the same lock: it belongs to the display.
        std::unique_ptr<CX11NumLock> other = CX11NumLock::Open(display_.toLocal8Bit().constData());
        QVERIFY(other != nullptr);
        QVERIFY(other->Get());
    }

    // Caps Lock reads what another client locked, apart from Num Lock.
    void capsLockReadsTheDisplaysLock() {
        std::unique_ptr<CX11NumLock> numLock = CX11NumLock::Open(display_.toLocal8Bit().constData());
        QVERIFY(numLock != nullptr);
        Display* other = XOpenDisplay(display_.toLocal8Bit().constData());
        QVERIFY(other != nullptr);
        numLock->Set(false);
        // LockMask is the Caps Lock modifier; XSync makes the server apply it before the read.
        XkbLockModifiers(other, XkbUseCoreKbd, LockMask, LockMask);
        XSync(other, False);
        QVERIFY(numLock->GetCapsLock());
        QVERIFY(!numLock->Get());
        XkbLockModifiers(other, XkbUseCoreKbd, LockMask, 0);
        XSync(other, False);
        QVERIFY(!numLock->GetCapsLock());
        XCloseDisplay(other);
    }

    void missingDisplayGivesNothing() { QVERIFY(CX11NumLock::Open(":4999") == nullptr); }
};

// No GUI is needed, since the test talks to X directly.
QTEST_GUILESS_MAIN(X11NumLockTest)
#include "x11_num_lock_test.moc"
