// The program's main window: the session windows in an MDI area, the tool
// bar, the status bar, the button palette and the chat line, and the commands
// that belong to no one session (window navigation, bars, help). It keeps its
// size and its bars in the profile section "Window" between runs, and puts
// them into a session's settings when the session is saved.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>

#include "session/command_target.h"
#include "session/view_frame.h"

class CButtonPalette;
class CChatLine;
class CChildFrame;
class CCommandRouter;
class CRecentFileList;
class CSessionSettings;
class CVT420Doc;
class CVT420View;
class IPlatform;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

class CMainFrame : public QMainWindow, public ICommandTarget, public IViewFrame {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Zorvane Version 3.0";
    static constexpr const char* kHelpOnWebAddress = "https://zorvane.example.org/zorvane/help";

    explicit CMainFrame(IPlatform& platform, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CCommandRouter& Router() { return *router_; }
    QMdiArea* MdiArea() const { return mdi_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QToolBar* PaletteBar() const { return paletteBar_; }
    QToolBar* ChatBar() const { return chatBar_; }
    CButtonPalette* Palette() const { return palette_; }
    CChatLine* Chat() const { return chat_; }
    // The status bar panes after the message pane: cursor, CAP, NUM, Printing.
    QLabel* Pane(int index) const { return panes_[index]; }

    // The application, last on the command route.
    void SetApplicationTarget(ICommandTarget* target) { appTarget_ = target; }
    void SetRecentFiles(CRecentFileList* files) { recentFiles_ = files; }

    // Shows a session window in the MDI area and activates it.
    void AddSessionWindow(CChildFrame* frame);
    QList<CChildFrame*> SessionWindows() const;
    CChildFrame* ActiveChild() const;
    CVT420View* ActiveView() const;
    CVT420Doc* ActiveDocument() const;

    // The frame's size and bars into a session's layout settings, and back.
    void StoreLayout(CSessionSettings& settings) const;
    void ApplyLayout(const CSessionSettings& settings);
    void UpdateButtonCaptions(const CSessionSettings& settings, int page);

    // Asks the document of every session window, in window order, whether it
    // may close; false when one refuses.
    bool QueryCloseSessions();
    // Writes the window's size and bars to the profile section "Window".
    void SaveWindowProfile();

    // The user manual beside the program, or in the build tree's docs.
    static QString HelpFilePath();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    // Refreshes the menu bar, title, tool bar, bars and panes from the
    // active session window (also done on a short timer).
    void RefreshState();

    // IViewFrame: what the session windows ask of the main window.
    QString TakeChatLine(bool& hadFocus) override;
    void ShowButtonPage(const CSessionSettings& settings, int page) override;
    void ShowViewPopup(const QPoint& globalPosition) override;
    void CaptionChanged() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    void CreateStatusBar();
    void CreateControlBars();
    void ApplyWindowProfile();
    void ResizeClient(int width, int height);
    void OnSubWindowActivated();
    void UpdateMenuBar();
    void RebuildMenuBar();
    void UpdateTitle();
    void UpdatePanes();
    void UpdateControlBars();
    void FillRecentFiles(QMenu* menu);
    void ArrangeIcons();
    QSize NormalSize() const;

    IPlatform& platform_;
    CCommandRouter* router_ = nullptr;
    QMdiArea* mdi_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolBar* paletteBar_ = nullptr;
    QToolBar* chatBar_ = nullptr;
    CButtonPalette* palette_ = nullptr;
    CChatLine* chat_ = nullptr;
    std::array<QLabel*, 4> panes_{};
    QTimer* idleTimer_ = nullptr;
    ICommandTarget* appTarget_ = nullptr;
    CRecentFileList* recentFiles_ = nullptr;
    QString titleBase_;  // the title last set, before a maximized window's addition
    bool sessionMenus_ = false;
    bool menusBuilt_ = false;
    bool rebuildPending_ = false;
};
