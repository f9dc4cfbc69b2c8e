/*
 * Implements the main window: an MDI area of session windows, a toolbar, four status panes, the
 * chat line and button palette bars, and the menu bar. Menus, toolbar and both bars send their
 * command ids to one CCommandRouter. Its chain is the active view, that view's document, this
 * frame and the application target. A 250 ms timer keeps title, menu set, enabled states and panes
 * current. Window size and bar visibility go to the profile's Window section or to session
 * settings, stored one pixel larger than the window.
 */
#include "shell/main_frame.h"
#include "resources/resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "platform/platform.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "settings/session_settings.h"
#include "shell/child_frame.h"
#include "shell/command_ids.h"
#include "shell/command_router.h"
#include "shell/control_bars.h"
#include "shell/menu_table.h"
#include "shell/recent_files.h"

namespace {

constexpr const char* kWindowSection = "Window";
constexpr int kRefreshIntervalMs = 250;
// The ids of the palette's ten buttons, whose enabled state UpdateControlBars copies from the
// router.
constexpr int kPaletteCommands[] = {1174, 1175, 1176, 1177, 1178, 1179, 1180, 1181, 1213, 1214};

QToolBar* MakeBar(const QString& title, QWidget* content, QMainWindow* window) {
    auto* bar = new QToolBar(title, window);
    bar->setObjectName(title);
    // Bars may dock at the top or bottom edge but cannot float.
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    bar->setFloatable(false);
    bar->addWidget(content);
    return bar;
}

bool Shown(const QWidget* bar) {
    // isHidden rather than isVisible, so a bar still counts as shown while the whole window is
    // hidden or minimized.
    return !bar->isHidden();
}

}  // namespace

CMainFrame::CMainFrame(IPlatform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
    router_ = new CCommandRouter(
        [this] {
            std::vector<ICommandTarget*> chain;
            if (CVT420View* view = ActiveView()) {
                chain.push_back(view);
                chain.push_back(&view->Document());
            }
            chain.push_back(this);
            if (appTarget_) {
                chain.push_back(appTarget_);
            }
            return chain;
        },
        this);
    router_->SetBeforeShow([this](QMenu* menu) { FillRecentFiles(menu); });
    // A rebuild that RebuildMenuBar deferred while a command ran is queued again here, after that
    // command has returned.
    router_->SetAfterCommand([this] {
        if (rebuildPending_) {
            QMetaObject::invokeMethod(this, &CMainFrame::RebuildMenuBar, Qt::QueuedConnection);
        }
    });

    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    setWindowIcon(QIcon(":/icons/zorvane.svg"));

    CreateToolBar();
    CreateStatusBar();
    CreateControlBars();
    ApplyWindowProfile();
    UpdateMenuBar();
    UpdateTitle();

    idleTimer_ = new QTimer(this);
    connect(idleTimer_, &QTimer::timeout, this, &CMainFrame::RefreshState);
    idleTimer_->start(kRefreshIntervalMs);
    // When the desktop session ends, the shutdown is cancelled if any session refuses to
    // disconnect.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            if (!QueryCloseSessions()) {
                manager.cancel();
            }
        });
    }
}

CMainFrame::~CMainFrame() {
    // Tearing the widgets down hides the session windows; nothing here may
    // react to that any more.
    idleTimer_->stop();
    disconnect(mdi_, nullptr, this, nullptr);
    for (CChildFrame* frame : SessionWindows()) {
        disconnect(frame, nullptr, this, nullptr);
        // Clears the frame pointer that AddSessionWindow gave the view.
        frame->View()->SetViewFrame(nullptr);
    }
}

void CMainFrame::CreateToolBar() {
    toolBar_ = addToolBar("Toolbar");
    toolBar_->setObjectName("Toolbar");
    toolBar_->setIconSize(QSize(16, 16));
    for (const ToolbarButton& button : ToolbarButtons()) {
        // A table entry with id 0 stands for a separator.
        if (button.id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = router_->Action(button.id);
        action->setIcon(QIcon(QString(":/toolbar/%1.svg").arg(button.icon)));
        // An action with no menu text shows its tooltip as its text on the toolbar.
        if (action->text().isEmpty()) {
            action->setText(action->toolTip());
        }
        toolBar_->addAction(action);
    }
}

void CMainFrame::CreateStatusBar() {
    const char* samples[] = {"132:24", "CAP", "NUM", "Printing"};
    for (int i = 0; i < 4; ++i) {
        auto* pane = new QLabel(this);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // Each pane is at least as wide as its sample text plus 8 pixels, so the longest expected
        // text fits.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(samples[i]) + 8);
        statusBar()->addPermanentWidget(pane);
        panes_[i] = pane;
    }
    statusBar()->showMessage(QString());
}

void CMainFrame::CreateControlBars() {
    chat_ = new CChatLine;
    palette_ = new CButtonPalette;
    chatBar_ = MakeBar("Chat Line", chat_, this);
    paletteBar_ = MakeBar("Button Palette", palette_, this);
    addToolBar(Qt::BottomToolBarArea, chatBar_);
    // The break puts the palette on a row of its own in the bottom area, apart from the chat line.
    addToolBarBreak(Qt::BottomToolBarArea);
    addToolBar(Qt::BottomToolBarArea, paletteBar_);
    connect(chat_, &CChatLine::commandRequested, router_, &CCommandRouter::Execute);
    connect(palette_, &CButtonPalette::commandRequested, router_, &CCommandRouter::Execute);
}

void CMainFrame::ApplyWindowProfile() {
    IProfile& profile = platform_.Profile();
    // Stored sizes are one larger than the window: a stored 620 by 460 resizes to 619 by 459, and
    // SaveWindowProfile adds the 1 back.
    ResizeClient(profile.GetInt(kWindowSection, "width", 620) - 1,
                 profile.GetInt(kWindowSection, "height", 460) - 1);
    toolBar_->setVisible(profile.GetInt(kWindowSection, "toolbar", 1) != 0);
    statusBar()->setVisible(profile.GetInt(kWindowSection, "statusbar", 1) != 0);
    paletteBar_->setVisible(profile.GetInt(kWindowSection, "buttonbar", 0) != 0);
    chatBar_->setVisible(profile.GetInt(kWindowSection, "chatline", 0) != 0);
}

void CMainFrame::ResizeClient(int width, int height) {
    // A zero or negative size, such as a stored 0 or 1, leaves the window as it is.
    if (width > 0 && height > 0) {
        resize(width, height);
    }
}

QSize CMainFrame::NormalSize() const {
    // While the window is maximized or minimized, its normal geometry is the size to keep, so the
    // size stored is the one it would restore to.
    if ((isMaximized() || isMinimized()) && normalGeometry().isValid()) {
        return normalGeometry().size();
    }
    return size();
}

void CMainFrame::SaveWindowProfile() {
    IProfile& profile = platform_.Profile();
    const QSize normal = NormalSize();
    profile.WriteInt(kWindowSection, "maximized", isMaximized() ? 1 : 0);
    profile.WriteInt(kWindowSection, "width", normal.width() + 1);
    profile.WriteInt(kWindowSection, "height", normal.height() + 1);
    profile.WriteInt(kWindowSection, "toolbar", Shown(toolBar_) ? 1 : 0);
    profile.WriteInt(kWindowSection, "statusbar", Shown(statusBar()) ? 1 : 0);
    profile.WriteInt(kWindowSection, "buttonbar", Shown(paletteBar_) ? 1 : 0);
    profile.WriteInt(kWindowSection, "chatline", Shown(chatBar_) ? 1 : 0);
}

void CMainFrame::StoreLayout(CSessionSettings& settings) const {
    const QSize normal = NormalSize();
    // The same values and +1 offset as SaveWindowProfile, but into the session's settings instead
    // of the program profile.
    settings.SetInt(setting::Maximized, isMaximized() ? 1 : 0);
    settings.SetInt(setting::Width, normal.width() + 1);
    settings.SetInt(setting::Height, normal.height() + 1);
    settings.SetInt(setting::ToolBar, Shown(toolBar_) ? 1 : 0);
    settings.SetInt(setting::StatusBar, Shown(statusBar()) ? 1 : 0);
    settings.SetInt(setting::ButtonBar, Shown(paletteBar_) ? 1 : 0);
    settings.SetInt(setting::ChatLine, Shown(chatBar_) ? 1 : 0);
}

void CMainFrame::ApplyLayout(const CSessionSettings& settings) {
    ResizeClient(settings.GetInt(setting::Width) - 1, settings.GetInt(setting::Height) - 1);
    toolBar_->setVisible(settings.GetInt(setting::ToolBar) != 0);
    statusBar()->setVisible(settings.GetInt(setting::StatusBar) != 0);
    paletteBar_->setVisible(settings.GetInt(setting::ButtonBar) != 0);
    chatBar_->setVisible(settings.GetInt(setting::ChatLine) != 0);
}

void CMainFrame::UpdateButtonCaptions(const CSessionSettings& settings, int page) {
    std::array<QString, 8> captions;
    for (int k = 0; k < 8; ++k) {
        // Page p shows captions 8p to 8p+7; for example, page 2 takes captions 16 to 23.
        captions[k] = QString::fromLatin1(settings.GetButtonCaption(8 * page + k));
    }
    palette_->SetCaptions(captions);
}

void CMainFrame::AddSessionWindow(CChildFrame* frame) {
    mdi_->addSubWindow(frame);
    // The view gets this frame as its view frame.
    frame->View()->SetViewFrame(this);
    connect(frame, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateTitle);
    frame->show();
    mdi_->setActiveSubWindow(frame);
    // Called directly so that menus, title, captions and states follow the new window at once.
    OnSubWindowActivated();
}

QList<CChildFrame*> CMainFrame::SessionWindows() const {
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        // Only CChildFrame subwindows count as session windows.
        if (auto* frame = qobject_cast<CChildFrame*>(window)) {
            frames.append(frame);
        }
    }
    return frames;
}

CChildFrame* CMainFrame::ActiveChild() const {
    return qobject_cast<CChildFrame*>(mdi_->currentSubWindow());
}

CVT420View* CMainFrame::ActiveView() const {
    CChildFrame* frame = ActiveChild();
    return frame ? frame->View() : nullptr;
}

CVT420Doc* CMainFrame::ActiveDocument() const {
    CVT420View* view = ActiveView();
    return view ? &view->Document() : nullptr;
}

bool CMainFrame::QueryCloseSessions() {
    // The sessions are listed before the first question: while one waits for
    // its disconnection, windows (of it or of others whose hosts hang up)
    // close and go, and a session may go with its last window.
    QList<QPointer<CVT420Doc>> sessions;
    for (CChildFrame* frame : SessionWindows()) {
        // Several windows can share one document; each document is asked only once.
        if (!sessions.contains(&frame->Document())) {
            sessions.append(&frame->Document());
        }
    }
    for (const QPointer<CVT420Doc>& doc : sessions) {
        // A QPointer becomes null once its document is deleted during an earlier question, so such
        // sessions are skipped; the first refusal ends the loop and cancels.
        if (doc != nullptr && !doc->ConfirmDisconnect()) {
            return false;
        }
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The profile is saved even when a session then refuses and the close is cancelled.
    SaveWindowProfile();
    if (!QueryCloseSessions()) {
        event->ignore();
        return;
    }
    mdi_->closeAllSubWindows();
    // A session window still open after closeAllSubWindows cancels the close as well.
    if (!SessionWindows().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

QString CMainFrame::HelpFilePath() {
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
    return QString::fromStdString(UserManualFile(programFolder));
}

bool CMainFrame::OnCommand(int id) {
    CommandState state;
    // A command runs only when OnUpdateCommand claims it; for example, Cascade with no session
    // window returns false here.
    if (!OnUpdateCommand(id, state)) {
        return false;
    }
    switch (id) {
        case cmd::kViewToolbar:
            toolBar_->setVisible(!Shown(toolBar_));
            break;
        case cmd::kViewStatusBar:
            statusBar()->setVisible(!Shown(statusBar()));
            break;
        case cmd::kButtonPalette:
            paletteBar_->setVisible(!Shown(paletteBar_));
            break;
        case cmd::kChatLine:
            chatBar_->setVisible(!Shown(chatBar_));
            break;
        case cmd::kHelpContent:
            QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFilePath()));
            break;
        case cmd::kHelpOnWeb:
            QDesktopServices::openUrl(QUrl(kHelpOnWebAddress));
            break;
        case cmd::kNextWindow:
            mdi_->activateNextSubWindow();
            break;
        case cmd::kCascade:
            mdi_->cascadeSubWindows();
            break;
        case cmd::kTile:
            mdi_->tileSubWindows();
            break;
        case cmd::kArrangeIcons:
            ArrangeIcons();
            break;
        default:
            return false;
    }
    return true;
}

bool CMainFrame::OnUpdateCommand(int id, CommandState& state) {
    const bool hasWindows = !SessionWindows().isEmpty();
    auto toggle = [&state](const QWidget* bar) {
        state = CommandState{true, Shown(bar), true};
        return true;
    };
    switch (id) {
        case cmd::kViewToolbar:
            return toggle(toolBar_);
        case cmd::kViewStatusBar:
            return toggle(statusBar());
        case cmd::kButtonPalette:
            return toggle(paletteBar_);
        case cmd::kChatLine:
            return toggle(chatBar_);
        case cmd::kHelpContent:
        case cmd::kHelpOnWeb:
            state.enabled = true;
            return true;
        case cmd::kNextWindow:
        case cmd::kCascade:
        case cmd::kTile:
        case cmd::kArrangeIcons:
            // The window arrangement commands are claimed and enabled only while at least one
            // session window exists.
            state.enabled = hasWindows;
            return hasWindows;
        default:
            return false;
    }
}

void CMainFrame::ArrangeIcons() {
    int x = 0;
    for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (window->isMinimized()) {
            // Minimized windows are lined up along the bottom of the viewport in creation order,
            // each starting where the previous one's width ends.
            window->move(x, mdi_->viewport()->height() - window->height());
            x += window->width();
        }
    }
}

void CMainFrame::OnSubWindowActivated() {
    UpdateMenuBar();
    UpdateTitle();
    if (CChildFrame* frame = ActiveChild()) {
        UpdateButtonCaptions(frame->Document().Settings(), frame->View()->ButtonPage());
    } else {
        // With no active session, all eight caption buttons get empty captions.
        palette_->SetCaptions({});
    }
    RefreshState();
}

void CMainFrame::UpdateMenuBar() {
    const bool withSession = !SessionWindows().isEmpty();
    // The first call builds the menus at once; later calls act only when the with-session state
    // has changed and no rebuild is already waiting.
    if (!menusBuilt_) {
        RebuildMenuBar();
    } else if (withSession != sessionMenus_ && !rebuildPending_) {
        // A menu command may be what closed the last window: the menus are
        // replaced once that menu has finished, never under it.
        rebuildPending_ = true;
        QMetaObject::invokeMethod(this, &CMainFrame::RebuildMenuBar, Qt::QueuedConnection);
    }
}

void CMainFrame::RebuildMenuBar() {
    if (menusBuilt_ && !rebuildPending_) {
        return;  // an earlier queued call did it
    }
    if (router_->Executing()) {
        // Queued calls also run in the nested event loops of a command (its
        // question, the wait for a disconnection): the router asks again once
        // the command has returned.
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    const bool withSession = !SessionWindows().isEmpty();
    menusBuilt_ = true;
    sessionMenus_ = withSession;
    // The menu set follows whether any session window exists.
    router_->FillMenuBar(menuBar(), withSession ? MenuBarWithSession() : MenuBarWithoutSession());
    for (QAction* top : menuBar()->actions()) {
        QMenu* menu = top->menu();
        // The menu tables place only the first recent-file entry; entries 2 to
        // CRecentFileList::kSize are inserted after it, in order.
        QAction* first = router_->Action(cmd::kRecentFile1);
        if (menu == nullptr || !menu->actions().contains(first)) {
            continue;
        }
        qsizetype at = menu->actions().indexOf(first);
        // value() gives null when the first entry is last, and insertAction with a null before
        // appends.
        QAction* before = menu->actions().value(at + 1);
        for (int i = 1; i < CRecentFileList::kSize; ++i) {
            menu->insertAction(before, router_->Action(cmd::kRecentFile1 + i));
        }
    }
}

void CMainFrame::FillRecentFiles(QMenu* menu) {
    // Runs before every menu shows; only a menu holding the recent-file entries is refilled.
    if (!menu->actions().contains(router_->Action(cmd::kRecentFile1))) {
        return;
    }
    std::vector<std::string> files;
    if (recentFiles_) {
        files = recentFiles_->Files();
    }
    for (int i = 0; i < CRecentFileList::kSize; ++i) {
        QAction* action = router_->Action(cmd::kRecentFile1 + i);
        if (i < static_cast<int>(files.size())) {
            // Ampersands are doubled so they show instead of becoming mnemonics, and the number
            // gets the mnemonic: a third file "a&b" shows as "&3 a&&b".
            QString name = QString::fromStdString(files[i]).replace("&", "&&");
            action->setText(QString("&%1 %2").arg(i + 1).arg(name));
            action->setVisible(true);
            action->setEnabled(true);
        } else {
            action->setText("Recent File");
            // With no files, only the first entry stays, as a disabled "Recent File".
            action->setVisible(i == 0);
            action->setEnabled(false);
        }
    }
}

void CMainFrame::UpdateTitle() {
    // A maximized session window adds " - [its title]" to the frame's title
    // itself, so the frame then names only the program.
    // After a settings change of its title a session window names the
    // caption itself.
    QString title = kTitle;
    if (CChildFrame* frame = ActiveChild()) {
        const QString caption = frame->View()->MainCaption();
        if (!caption.isEmpty()) {
            title = caption;
        } else {
            // With no caption of its own, a maximized window leaves only the program name, and
            // otherwise the document title comes first.
            title = frame->isMaximized() ? QString("Zorvane") : frame->Document().Title() + " - Zorvane";
        }
    }
    // The title is set only when it changed, since this runs on every timer tick.
    if (title != titleBase_) {
        titleBase_ = title;
        setWindowTitle(title);
    }
}

void CMainFrame::UpdatePanes() {
    CVT420Doc* doc = ActiveDocument();
    panes_[0]->setText(doc ? doc->PaneText(cmd::kPaneCursor) : QString());
    // The NUM pane follows the platform's Num Lock state even with no session open.
    panes_[2]->setText(platform_.GetNumLock() ? "NUM" : QString());
    panes_[3]->setText(doc ? doc->PaneText(cmd::kPanePrinting) : QString());
}

void CMainFrame::UpdateControlBars() {
    for (int id : kPaletteCommands) {
        palette_->SetCommandEnabled(id, router_->State(id).enabled);
    }
    chat_->SetSendEnabled(router_->State(cmd::kChatSend).enabled);
}

// Runs on every timer tick and after each activation, bringing menu set, title, toolbar states,
// bar buttons and panes up to date.
void CMainFrame::RefreshState() {
    UpdateMenuBar();
    UpdateTitle();
    for (const ToolbarButton& button : ToolbarButtons()) {
        if (button.id != 0) {
            router_->Update(button.id);
        }
    }
    UpdateControlBars();
    UpdatePanes();
}

// ---- What the session windows ask ----

QString CMainFrame::TakeChatLine(bool& hadFocus) {
    return chat_->TakeLine(hadFocus);
}

void CMainFrame::ShowButtonPage(const CSessionSettings& settings, int page) {
    // Enabled states are refreshed together with the new captions instead of waiting for the next
    // tick.
    UpdateButtonCaptions(settings, page);
    UpdateControlBars();
}

void CMainFrame::ShowViewPopup(const QPoint& globalPosition) {
    QMenu* menu = router_->PopupMenu(ViewPopupMenu(), this);
    // The menu deletes itself once closed; popup shows it and returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void CMainFrame::CaptionChanged() {
    UpdateTitle();
}
