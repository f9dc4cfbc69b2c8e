/*
 * Exercises the Qt platform layer: message boxes, work handed between threads, posted commands,
 * sound, Num Lock, the profile and the modem dialog. Each slot builds its own CQtPlatform over an
 * INI file in a temporary folder. A dialog is answered by arming HandleNextModal or AnswerNextBox
 * before the call that opens it, because that call blocks until the box closes and the timer must
 * already be queued on the window thread. Cross-thread slots start a worker that asks for a box,
 * then turn the event loop with QTRY macros so the posted work can run.
 */
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>
#include <thread>

#include "platform/qt_platform.h"
#include "tests/platform_qt/modal_helper.h"

namespace {

using Buttons = QMessageBox::StandardButtons;

// One row of the style table: the MB_ style passed in, the buttons, default and icon the box must
// show, the button the test clicks, and the ID that MessageBox must then return; name labels
// failures.
struct BoxCase {
    const char* name;
    unsigned style;
    Buttons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton click;
    int answer;
};

// Each row clicks a button chosen to expose a wrong mapping. A DEFBUTTON flag picks the button at
// that place in the order listed, e.g. YESNOCANCEL with DEFBUTTON3 expects Cancel as the default.
const BoxCase kBoxCases[] = {
    {"ok", MB_OK, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, IDOK},
    {"ok cancel", MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
     QMessageBox::Information, QMessageBox::Cancel, IDCANCEL},
    {"ok cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, QMessageBox::Ok | QMessageBox::Cancel,
     QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Ok, IDOK},
    {"yes no", MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
     QMessageBox::Question, QMessageBox::No, IDNO},
    {"yes no cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONWARNING,
     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Warning,
     QMessageBox::Yes, IDYES},
    {"retry cancel", MB_RETRYCANCEL | MB_ICONERROR, QMessageBox::Retry | QMessageBox::Cancel,
     QMessageBox::Retry, QMessageBox::Critical, QMessageBox::Retry, IDRETRY},
    {"abort retry ignore, second default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
     QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Retry, QMessageBox::NoIcon,
     QMessageBox::Ignore, IDIGNORE},
    {"abort retry ignore", MB_ABORTRETRYIGNORE, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
     QMessageBox::Abort, QMessageBox::NoIcon, QMessageBox::Abort, IDABORT},
    // A default beyond the last button falls back to the first.
    {"yes no, third default", MB_YESNO | MB_DEFBUTTON3, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
     QMessageBox::NoIcon, QMessageBox::Yes, IDYES},
};

// What a message box looked like when it was answered.
struct SeenBox {
    QString text;
    QString title;
    Buttons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Filled from whichever thread runs the handler; the tests expect true, so a box asked for by
    // another thread must still be built and answered on qApp's thread.
    bool onWindowThread = false;
};

// Records what a box shows before it is answered; the default push button goes through
// standardButton() so it compares with the table's enum values.
void Record(SeenBox& seen, QMessageBox* box) {
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->standardButton(box->defaultButton());
    seen.icon = box->icon();
    seen.onWindowThread = QThread::currentThread() == qApp->thread();
}

}  // namespace

class QtPlatformTest : public QObject {
    Q_OBJECT

private:
    // Holds every profile file and is removed with the test object, so each run starts without a
    // leftover profile.
    QTemporaryDir dir_;

    // Every slot uses the same file name in the same folder, which lets profileIsTheIniFileGiven
    // reopen what an earlier platform wrote.
    std::string ProfilePath() const { return (dir_.path() + "/Zorvane.conf").toStdString(); }

private slots:
    // For each row the answer is armed first, since MessageBox returns only after the timer's
    // handler has recorded the box and clicked a button.
    void messageBoxMapsButtonsDefaultAndIcon() {
        CQtPlatform platform(ProfilePath());
        for (const BoxCase& c : kBoxCases) {
            SeenBox seen;
            AnswerNextBox(c.click, [&](QMessageBox* box) { Record(seen, box); });
            const int answer = platform.MessageBox("Text of the box", "Caption", c.style);
            QVERIFY2(seen.buttons == c.buttons, c.name);
            QVERIFY2(seen.defaultButton == c.defaultButton, c.name);
            QVERIFY2(seen.icon == c.icon, c.name);
            QCOMPARE(seen.text, QString("Text of the box"));
            QCOMPARE(seen.title, QString("Caption"));
            QVERIFY2(answer == c.answer, c.name);
        }
    }

    // Escape must give IDCANCEL where a Cancel button exists, and otherwise the ID of the only
    // button, as MB_OK giving IDOK shows.
    void escapeAnswersCancelOrTheOnlyButton() {
        CQtPlatform platform(ProfilePath());
        const struct {
            unsigned style;
            int answer;
        } cases[] = {{MB_YESNOCANCEL, IDCANCEL}, {MB_OK, IDOK}, {MB_RETRYCANCEL, IDCANCEL}};
        for (const auto& c : cases) {
            // The key goes to the box itself, so Qt's own Escape handling picks the answering
            // button.
            HandleNextModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
            QCOMPARE(platform.MessageBox("Escape", "Caption", c.style), c.answer);
        }
    }

    // A MessageBox call from a worker thread has to hand the box to the window thread and block
    // until it is answered.
    void scriptThreadWaitsForTheAnswerFromTheWindowThread() {
        CQtPlatform platform(ProfilePath());
        SeenBox seen;
        AnswerNextBox(QMessageBox::No, [&](QMessageBox* box) { Record(seen, box); });
        auto answer = std::async(std::launch::async, [&] {
            return platform.MessageBox("Continue?", "Script", MB_YESNO | MB_ICONQUESTION);
        });
        // The script thread cannot have its answer before the window thread showed the box.
        QVERIFY(answer.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout);
        // Turning the event loop here lets the posted box appear and the armed timer answer it;
        // the bound turns a lost request into a failure instead of a hang.
        QTRY_VERIFY_WITH_TIMEOUT(answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 10000);
        QCOMPARE(answer.get(), IDNO);
        QCOMPARE(seen.text, QString("Continue?"));
        QVERIFY(seen.onWindowThread);
    }

    // A thread inside CReaderThreadScope must get its answer without the window thread, and its
    // box shows later once events run; the main thread runs no events while it waits up to five
    // seconds.
    void readerThreadNeverWaitsForABusyWindowThread() {
        CQtPlatform platform(ProfilePath());
        // The window thread blocks until the reader has finished, as a
        // disconnect does; the reader's box must not need the window thread.
        std::promise<int> readerAnswer;
        std::thread reader([&] {
            const CReaderThreadScope scope;
            // The test expects IDOK back before any box has been shown.
            readerAnswer.set_value(platform.MessageBox("Cannot connect", "Host", MB_OK | MB_ICONERROR));
        });
        std::future<int> answer = readerAnswer.get_future();
        const bool finished = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!finished) {
            // Release a reader that wrongly waits, so that the failure is reported.
            AnswerNextBox(QMessageBox::Ok);
            // Without this the join below would block on a reader stuck waiting for its box.
            QTRY_VERIFY_WITH_TIMEOUT(answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                     10000);
        }
        reader.join();
        // Checked only after join, because an early return from QVERIFY while reader is still
        // joinable would end the process.
        QVERIFY(finished);
        QCOMPARE(answer.get(), IDOK);

        // Once the window thread runs again the posted box shows.
        SeenBox seen;
        // The reader's posted box is still queued, so the answer armed now catches it when
        // QTRY_COMPARE turns the event loop.
        AnswerNextBox(QMessageBox::Ok, [&](QMessageBox* box) { Record(seen, box); });
        QTRY_COMPARE_WITH_TIMEOUT(seen.text, QString("Cannot connect"), 10000);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QVERIFY(seen.onWindowThread);
    }

    // The reader mark survives the end of a nested scope, is cleared only by the outermost one and
    // is seen only by the thread that set it.
    void readerScopesNestAndEndWithTheirThread() {
        QVERIFY(!IsReaderThread());
        {
            const CReaderThreadScope outer;
            {
                const CReaderThreadScope inner;
                QVERIFY(IsReaderThread());
            }
            QVERIFY(IsReaderThread());
        }
        QVERIFY(!IsReaderThread());
        // Starts true so the check below passes only if the other thread really reads false.
        bool seenOnOtherThread = true;
        // here lives until the slot ends, so the main thread is still a reader while the other
        // thread asks.
        const CReaderThreadScope here;
        std::thread([&] { seenOnOtherThread = IsReaderThread(); }).join();
        QVERIFY(!seenOnOtherThread);
    }

    // Destroying the platform must release a worker blocked in MessageBox and leave no box behind;
    // the worker gets IDNO, the button MB_DEFBUTTON2 names, though nothing was clicked.
    void destroyingThePlatformReleasesAWaitingThread() {
        auto platform = std::make_unique<CQtPlatform>(ProfilePath());
        std::atomic<bool> asking{false};
        auto answer = std::async(std::launch::async, [&] {
            // Set before the call, so the spin below knows the worker has started asking.
            asking = true;
            return platform->MessageBox("Never shown", "Script", MB_YESNO | MB_DEFBUTTON2);
        });
        // The window thread processes no events here, so the box is never shown.
        while (!asking.load()) {
            std::this_thread::yield();
        }
        QVERIFY(answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout);
        // reset runs while the worker, which holds platform by reference, is still inside
        // MessageBox.
        platform.reset();
        QVERIFY(answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        QCOMPARE(answer.get(), IDNO);
        // Delivers anything the worker posted; no modal may remain afterwards.
        QCoreApplication::processEvents();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Commands posted from any thread run later on the window thread, in posting order, through
    // the handler set beforehand.
    void postedCommandRunsOnTheWindowThread() {
        CQtPlatform platform(ProfilePath());
        std::vector<int> commands;
        bool onWindowThread = false;
        platform.SetCommandHandler([&](int id) {
            commands.push_back(id);
            onWindowThread = QThread::currentThread() == qApp->thread();
        });
        // join makes the worker's post come first, fixing the expected order 32771 then 57600.
        std::thread([&] { platform.PostCommand(32771); }).join();
        platform.PostCommand(57600);
        QVERIFY(commands.empty());  // posted, not run at once
        QTRY_COMPARE(commands.size(), size_t(2));
        QCOMPARE(commands, (std::vector<int>{32771, 57600}));
        QVERIFY(onWindowThread);
    }

    void soundFileGoesToTheFirstPlayerFound() {
        const QString player = dir_.path() + "/player";
        const QString played = dir_.path() + "/played";
        QFile script(player);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The player writes to a .tmp file and renames it, so the poll below never sees a
        // half-written result.
        script.write(
            QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(played).toUtf8());
        script.close();
        // Execute permission lets the path be run directly as a player.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString sound = dir_.path() + "/ding.wav";
        QFile soundFile(sound);
        QVERIFY(soundFile.open(QIODevice::WriteOnly));
        soundFile.close();

        CQtPlatform platform(ProfilePath());
        platform.SetSoundPlayers({"zv-no-such-player", player});
        // A missing file comes first; the check below expects only the existing file's path in
        // played.
        platform.PlaySoundFile((dir_.path() + "/missing.wav").toStdString());
        platform.PlaySoundFile(sound.toStdString());
        // Playing is asynchronous, so the test polls for the result file.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(played), 10000);
        QFile result(played);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // Only the existing file reached the player.
        QCOMPARE(QString::fromUtf8(result.readAll()), sound);

        // With only an unknown player the call simply returns.
        platform.SetSoundPlayers({"zv-no-such-player"});
        platform.PlaySoundFile(sound.toStdString());  // no player: nothing happens
    }

    void numLockOffAndUnchangedWithoutX11() {
        CQtPlatform platform(ProfilePath());
        // Tests run on the offscreen platform, where Num Lock reads off and SetNumLock changes
        // nothing.
        QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
        platform.SetNumLock(true);
        QVERIFY(!platform.GetNumLock());
    }

    // A value written through one platform's profile is read back by a new platform on the same
    // path.
    void profileIsTheIniFileGiven() {
        {
            CQtPlatform platform(ProfilePath());
            QVERIFY(platform.Profile().WriteString("Transport", "Proxy", "gate"));
        }
        CQtPlatform again(ProfilePath());
        QCOMPARE(again.Profile().GetString("Transport", "Proxy", ""), std::string("gate"));
    }

    // The modem dialog has three line edits: name, device, init string. Accept copies them into
    // the entry and returns true; reject leaves it and returns false.
    void configureModemEditsTheEntry() {
        CQtPlatform platform(ProfilePath());
        ModemEntry modem{"Office", "/dev/ttyS0", "ATZ"};
        HandleNextModal<QDialog>([](QDialog* dialog) {
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            QCOMPARE(edits.size(), 3);
            QCOMPARE(edits[0]->text(), QString("Office"));
            edits[1]->setText("/dev/ttyUSB0");
            edits[2]->setText("AT&F,E0");
            dialog->accept();
        });
        QVERIFY(platform.ConfigureModem(modem));
        QCOMPARE(modem.name, std::string("Office"));
        QCOMPARE(modem.device, std::string("/dev/ttyUSB0"));
        QCOMPARE(modem.init, std::string("AT&F,E0"));

        // The name is changed but the dialog rejected, so the entry must keep Office.
        HandleNextModal<QDialog>([](QDialog* dialog) {
            dialog->findChildren<QLineEdit*>()[0]->setText("Changed");
            dialog->reject();
        });
        QVERIFY(!platform.ConfigureModem(modem));
        QCOMPARE(modem.name, std::string("Office"));

        // Only the window thread shows dialogs.
        bool accepted = true;
        // From another thread ConfigureModem returns false without a dialog; nothing is armed to
        // answer one.
        std::thread([&] { accepted = platform.ConfigureModem(modem); }).join();
        QVERIFY(!accepted);
    }
};

// QTEST_MAIN builds the QApplication that the boxes and dialogs need.
QTEST_MAIN(QtPlatformTest)
#include "qt_platform_test.moc"
