/*
 * Implements IPlatform on Qt Widgets. Message boxes map the MB_* style bits to QMessageBox buttons
 * and icons, and map the clicked button back to an ID* answer. MessageBox chooses its route by the
 * calling thread: it shows the box inline on the window thread, posts it and returns the default
 * at once on a reader thread, and otherwise posts it and waits through a PendingBox, a mutex and a
 * condition variable that Answer and the destructor release. Beeps, commands and posted boxes are
 * queued to the window thread. Sounds go to a detached external player, and printing goes to
 * CQtPrintService.
 */
#include "platform/qt_platform.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>
#include <array>

#include "platform/cups_printing.h"
#include "platform/headless_platform.h"

#ifdef ZV_HAVE_X11
#include "platform/x11_num_lock.h"
#else
// Without X11 support Num Lock is never available.
class CX11NumLock {};
#endif

namespace {

// Pairs a Qt button with the ID* value that MessageBox returns when that button is clicked.
struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of each MB_TYPEMASK value, left to right (NoButton ends a row).
constexpr std::array<std::array<ButtonAnswer, 3>, 6> kButtonRows{{
    {{{QMessageBox::Ok, IDOK}, {QMessageBox::NoButton, 0}, {QMessageBox::NoButton, 0}}},
    {{{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::NoButton, 0}}},
    {{{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}},
    {{{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}},
    {{{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::NoButton, 0}}},
    {{{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::NoButton, 0}}},
}};

const std::array<ButtonAnswer, 3>& ButtonRow(unsigned style) {
    // A type value past the six rows falls back to row 0, a lone OK. For example, type 2 selects
    // Abort/Retry/Ignore.
    const unsigned type = style & MB_TYPEMASK;
    return kButtonRows[type < kButtonRows.size() ? type : 0];
}

QMessageBox::Icon IconOf(unsigned style) {
    // Only the icon bits are compared, and any other value gives a box without an icon.
    switch (style & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QString CaptionOr(const std::string& caption) {
    return caption.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(caption);
}

// The answer of a box closed without one of its buttons.
int ClosedAnswer(unsigned style) {
    // Cancel wins where the row has it. A Yes/No row has no Cancel, so closing that box answers
    // its DefaultMessageBoxButton.
    for (const ButtonAnswer& entry : ButtonRow(style)) {
        if (entry.answer == IDCANCEL) {
            return IDCANCEL;
        }
    }
    return DefaultMessageBoxButton(style);
}

// A small dialog editing one modem entry.
bool EditModem(QWidget* parent, ModemEntry& modem) {
    // The line edits are read after exec(). They are still alive then because the layouts hand
    // them to the dialog, which is destroyed only when the function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Configure Modem"));
    auto* name = new QLineEdit(QString::fromStdString(modem.name));
    auto* device = new QLineEdit(QString::fromStdString(modem.device));
    auto* init = new QLineEdit(QString::fromStdString(modem.init));
    name->setMinimumWidth(240);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), name);
    form->addRow(QStringLiteral("&Device:"), device);
    form->addRow(QStringLiteral("&Init String:"), init);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // The name and device are trimmed, but the init string is kept exactly as typed. On cancel,
    // `modem` is left untouched.
    modem.name = name->text().trimmed().toStdString();
    modem.device = device->text().trimmed().toStdString();
    modem.init = init->text().toStdString();
    return true;
}

}  // namespace

int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned style) {
    // The box starts with NoButton, so only the buttons of the style's row are added.
    QMessageBox box(IconOf(style), CaptionOr(caption), QString::fromStdString(text), QMessageBox::NoButton,
                    parent);
    const int defaultAnswer = DefaultMessageBoxButton(style);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const ButtonAnswer& entry : ButtonRow(style)) {
        if (entry.button == QMessageBox::NoButton) {
            break;
        }
        QPushButton* button = box.addButton(entry.button);
        buttons.emplace_back(button, entry.answer);
        // The button whose answer equals DefaultMessageBoxButton(style) becomes the box's default,
        // so Enter picks it.
        if (entry.answer == defaultAnswer) {
            box.setDefaultButton(button);
        }
    }
    box.exec();
    // When no recorded button was clicked (Escape, or the window's close button), the answer comes
    // from ClosedAnswer.
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button) {
            return answer;
        }
    }
    return ClosedAnswer(style);
}

QString FindSoundPlayer(const QStringList& candidates) {
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

const QStringList CQtPlatform::kSoundPlayers{QStringLiteral("pw-play"), QStringLiteral("paplay"),
                                             QStringLiteral("aplay")};

CQtPlatform::CQtPlatform(std::string profilePath, QObject* parent)
    : QObject(parent), profile_(std::move(profilePath)), soundPlayers_(kSoundPlayers) {
#ifdef ZV_HAVE_X11
    // The X11 helper is opened only on the xcb platform. Elsewhere numLock_ stays null, and the
    // lock getters report off.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        numLock_ = CX11NumLock::Open(nullptr);
    }
#endif
}

CQtPlatform::~CQtPlatform() {
    // Threads still waiting for a box that will never show get its default button.
    std::lock_guard guard(pendingLock_);
    // Setting closing_ under the lock keeps AskAndWait from queuing new boxes. Marking a box done
    // wakes its thread, which then returns the default answer it preset.
    closing_ = true;
    for (const std::shared_ptr<PendingBox>& box : pending_) {
        box->done = true;
    }
    pending_.clear();
    answered_.notify_all();
}

void CQtPlatform::SetDialogParent(QWidget* parent) {
    dialogParent_ = parent;
}

bool CQtPlatform::OnWindowThread() const {
    // thread() is the thread this QObject lives in, which is the thread that created it.
    return QThread::currentThread() == thread();
}

int CQtPlatform::Show(const std::string& text, const std::string& caption, unsigned style) {
    // dialogParent_ is a QPointer, so once the parent window is deleted, data() gives null and the
    // box shows without an owner.
    return ShowMessageBox(dialogParent_.data(), text, caption, style);
}

int CQtPlatform::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
    if (OnWindowThread()) {
        return Show(text, caption, style);
    }
    // A reader thread must never block. Its box is still shown, but the answer is discarded and
    // the caller gets the default at once.
    if (IsReaderThread()) {
        QMetaObject::invokeMethod(
            this, [this, text, caption, style] { Show(text, caption, style); }, Qt::QueuedConnection);
        return DefaultMessageBoxButton(style);
    }
    return AskAndWait(text, caption, style);
}

int CQtPlatform::AskAndWait(const std::string& text, const std::string& caption, unsigned style) {
    auto box = std::make_shared<PendingBox>();
    // The answer is preset to the default, so a box released by the destructor, or refused because
    // closing_ is set, still yields a usable answer.
    box->answer = DefaultMessageBoxButton(style);
    {
        std::lock_guard guard(pendingLock_);
        if (closing_) {
            return box->answer;
        }
        pending_.push_back(box);
    }
    // The lambda holds its own shared_ptr to the box, so Answer can write to it whether or not the
    // waiter is still around.
    QMetaObject::invokeMethod(
        this, [this, box, text, caption, style] { Answer(box, Show(text, caption, style)); },
        Qt::QueuedConnection);
    std::unique_lock guard(pendingLock_);
    // The predicate re-checks done, which covers spurious wakeups and the case where Answer ran
    // before this wait began.
    answered_.wait(guard, [&] { return box->done; });
    return box->answer;
}

void CQtPlatform::Answer(const std::shared_ptr<PendingBox>& box, int answer) {
    std::lock_guard guard(pendingLock_);
    // Removing the box keeps the destructor from touching an already answered box.
    std::erase(pending_, box);
    box->answer = answer;
    box->done = true;
    answered_.notify_all();
}

void CQtPlatform::PostMessageBox(const std::string& text, const std::string& caption, unsigned style,
                                 std::function<void()> closed) {
    // Queued even on the window thread: the caller may hold the screen lock.
    QMetaObject::invokeMethod(
        this,
        [this, text, caption, style, closed = std::move(closed)] {
            // `closed` runs only after Show returns, and it runs on the window thread.
            Show(text, caption, style);
            if (closed) {
                closed();
            }
        },
        Qt::QueuedConnection);
}

std::string CQtPlatform::DefaultPrinterEntry() {
    return cups_printing::DefaultDestinationEntry();
}

bool CQtPlatform::PrintSetup(PrinterChoice& choice) {
    return CQtPrintService::PrintSetup(dialogParent_.data(), choice);
}

void CQtPlatform::MessageBeep(unsigned) {
    // One sound for every type: the desktop's bell.
    if (OnWindowThread()) {
        // The beep type is ignored. Off the window thread, the beep is queued there instead of
        // being played directly.
        QApplication::beep();
    } else {
        QMetaObject::invokeMethod(
            this, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
}

void CQtPlatform::PlaySoundFile(const std::string& path) {
    const QString file = QString::fromStdString(path);
    // An empty path, a missing file or a directory is ignored silently.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        return;
    }
    // The player is looked up on the PATH at each call, trying soundPlayers_ in order.
    const QString player = FindSoundPlayer(soundPlayers_);
    if (!player.isEmpty()) {
        // The player is not waited for, and a failure to start it is ignored.
        QProcess::startDetached(player, {file});
    }
}

bool CQtPlatform::GetNumLock() {
#ifdef ZV_HAVE_X11
    if (numLock_) {
        return numLock_->Get();
    }
#endif
    return false;
}

bool CQtPlatform::GetCapsLock() {
#ifdef ZV_HAVE_X11
    if (numLock_) {
        // Caps Lock is read through the same helper's display connection, so it too is reported
        // off when there is no helper.
        return numLock_->GetCapsLock();
    }
#endif
    return false;
}

void CQtPlatform::SetNumLock(bool on) {
#ifdef ZV_HAVE_X11
    if (numLock_) {
        numLock_->Set(on);
    }
#else
    (void)on;
#endif
}

void CQtPlatform::PostCommand(int commandId) {
    // The command is queued even from the window thread, so it runs after the current event.
    // commandHandler_ is checked only when the command runs.
    QMetaObject::invokeMethod(
        this,
        [this, commandId] {
            if (commandHandler_) {
                commandHandler_(commandId);
            }
        },
        Qt::QueuedConnection);
}

bool CQtPlatform::ConfigureModem(ModemEntry& modem) {
    // On any other thread the call answers false without showing the dialog.
    return OnWindowThread() && EditModem(dialogParent_.data(), modem);
}
