// The platform services of the terminal program, on Qt Widgets.
//
// Threads: the object belongs to the window thread (the thread that creates
// it). Message boxes asked for on that thread run at once. A transport's
// reader thread (IsReaderThread()) never waits for the window thread: its
// boxes are posted and the call returns the box's default button at once.
// Every other thread (a script) posts its box to the window thread and waits
// for the answer; when the platform is destroyed first, waiting threads get
// the default button.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ini_profile.h"
#include "platform/platform.h"
#include "platform/qt_print_service.h"

class CX11NumLock;

// Shows a QMessageBox with the text, caption, buttons, default button and
// icon of `style` (MB_* values) and returns the answer (IDOK, IDYES, ...). A
// box closed without a button (Escape, the window's close button) answers
// Cancel where the box has one, otherwise its default button.
int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned style);

// The first of `candidates` (program names) found on the PATH, or empty.
QString FindSoundPlayer(const QStringList& candidates);

class CQtPlatform : public QObject, public IPlatform {
    Q_OBJECT
public:
    // Sound players tried in order by PlaySoundFile.
    static const QStringList kSoundPlayers;

    explicit CQtPlatform(std::string profilePath = DefaultProfilePath(), QObject* parent = nullptr);
    ~CQtPlatform() override;

    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    void MessageBeep(unsigned type) override;
    void PlaySoundFile(const std::string& path) override;
    // Num Lock through XKB when the program runs on an X11 display; elsewhere
    // it is reported off and left alone.
    bool GetNumLock() override;
    void SetNumLock(bool on) override;
    bool GetCapsLock() override;
    IProfile& Profile() override { return profile_; }
    // A box of the reader or another thread is queued to the window thread;
    // `closed` runs there when it is gone.
    void PostMessageBox(const std::string& text, const std::string& caption, unsigned style,
                        std::function<void()> closed) override;
    // CUPS's default destination as "name,make and model,".
    std::string DefaultPrinterEntry() override;
    // The print-setup dialog (window thread only).
    bool PrintSetup(PrinterChoice& choice) override;
    IPrintService* PrintService() override { return &printService_; }
    // Queued to the window thread, where the command handler carries it out.
    void PostCommand(int commandId) override;
    // A dialog editing the modem's name, device and init string; window thread only.
    bool ConfigureModem(ModemEntry& modem) override;

    // The window that owns message boxes (the main window); none by default.
    void SetDialogParent(QWidget* parent);
    // Carries out posted commands; set by the main window.
    void SetCommandHandler(std::function<void(int)> handler) { commandHandler_ = std::move(handler); }
    // The players PlaySoundFile looks for (kSoundPlayers by default).
    void SetSoundPlayers(QStringList players) { soundPlayers_ = std::move(players); }

private:
    // A box asked for by a thread that waits for its answer.
    struct PendingBox {
        bool done = false;
        int answer = IDOK;
    };

    bool OnWindowThread() const;
    int Show(const std::string& text, const std::string& caption, unsigned style);
    int AskAndWait(const std::string& text, const std::string& caption, unsigned style);
    void Answer(const std::shared_ptr<PendingBox>& box, int answer);

    CIniProfile profile_;
    QPointer<QWidget> dialogParent_;
    std::function<void(int)> commandHandler_;  // window thread only
    QStringList soundPlayers_;
    std::unique_ptr<CX11NumLock> numLock_;  // null when not on X11
    CQtPrintService printService_;

    std::mutex pendingLock_;
    std::condition_variable answered_;
    std::vector<std::shared_ptr<PendingBox>> pending_;  // under pendingLock_
    bool closing_ = false;                              // under pendingLock_
};
