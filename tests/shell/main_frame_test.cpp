// The main window: size and bars kept in the profile, both menu bars, the
// tool bar, command state along the route, the button palette and the chat
// line, and the rules for closing session windows.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "shell/child_frame.h"
#include "shell/command_ids.h"
#include "shell/command_router.h"
#include "shell/control_bars.h"
#include "shell/main_frame.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Each visible item of a menu as "text|id", "-" for a separator; popups of
// the bar as "Title: item, item, ...".
QStringList MenuTree(QMenuBar* bar) {
    // Goes through each top-level action of the bar and reads its popup menu. The strings keep the
    // bar's order, so a reordered, renamed or re-routed item fails the comparison with
    // kMenusWithoutSession or kMenusWithSession.
    QStringList menus;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        QStringList items;
        for (QAction* action : menu->actions()) {
            // Separators are recorded whether they are visible or not, while other hidden items
            // are dropped. The expected lists therefore show only the entries the frame leaves
            // visible at that moment.
            if (action->isSeparator()) {
                items << "-";
            } else if (action->isVisible()) {
                // The number after the bar is the command id held in the action's data. An item
                // with the right text but the wrong command still fails.
                items << QString("%1|%2").arg(action->text()).arg(action->data().toInt());
            }
        }
        menus << top->text() + ": " + items.join(", ");
    }
    return menus;
}

// Emits aboutToShow on every popup, so anything the frame connects to that signal updates the
// items before MenuTree reads their text and visibility.
void ShowMenus(QMenuBar* bar) {
    for (QAction* top : bar->actions()) {
        emit top->menu()->aboutToShow();
    }
}

// The bar with no session window has three popups. menuBarsSwitchWithSessionWindows waits for this
// count after the last document goes.
const QStringList kMenusWithoutSession = {
    "&Connection: &New...|57600, &Open...|57601, -, Se&ttings...|32771, -, P&rint Setup...|57606, -, "
    "Recent File|57616, -, E&xit|57665",
    "&View: &Toolbar|59392, &Status Bar|59393, Ch&at Line|32811, &Button Palette|32800, &VT Keyboard|32787",
    "&Help: &Content|32789, -, Help on the &Web|32803, -, &About Zorvane ...|57664",
};

// The six-popup bar for an open session. Print Setup keeps id 57606, which sits under Connection
// without a session and moves to the Print menu here.
const QStringList kMenusWithSession = {
    "&Connection: &New...|57600, &Open...|57601, &Close|57602, -, &Save|57603, Save &As...|57604, "
    "Save As Tem&plate...|32796, -, Se&ttings...|32771, -, &Run Script...|32809, -, Recent File|57616, -, "
    "E&xit|57665",
    "&Edit: &Copy|57634, &Paste|57637, -, &Select All|32776, -, &Find|57636",
    "&View: &Toolbar|59392, &Status Bar|59393, Ch&at Line|32811, &Button Palette|32800, &VT Keyboard|32787, "
    "-, "
    "&History|32772, &Clear History|32773, -, &Larger Font|32774, S&maller Font|32775, &Font Master|32792",
    "&Window: &New Window|57648, &Cascade|57650, &Tile|57651, &Arrange Icons|57649, -, N&ext|32797, -, "
    "&Hold Screen|32802",
    "&Print: Print &Page|32777, Print &Selection|32778, Print &All|32779, -, Printing &Mode|32780, -, "
    "Print Se&tup|57606",
    "&Help: &Content|32789, -, Help on the &Web|32803, -, &About Zorvane ...|57664",
};

}  // namespace

// Each test slot gets a fresh fixture from init and drops it in cleanup, so no test sees another's
// windows, documents or profile values.
class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstWindowAndProfile();
    void menuBarsSwitchWithSessionWindows();
    void toolBarOrderAndState();
    void barCommandsToggleAndCheck();
    void paletteLayout_data();
    void paletteLayout();
    void paletteWidgetAtNarrowWidth();
    void paletteButtonsAndPages();
    void chatLineSends();
    void contextMenuTakesTheCommandRoute();
    void captionAfterATitleChange();
    void layoutIntoSettingsAndBack();
    void closingAsksOnlyForTheLastWindow();
    void windowsClosedOneAfterTheOther();
    void autoExitEndsAfterTheLastSession();

private:
    CMainFrame* Frame() { return fixture_->app->MainFrame(); }
    std::unique_ptr<ShellFixture> fixture_;
};

// Starts the application on the fixture's test platform with the fixture's dialog answers and an
// empty command line. Each test therefore begins with the main window and no session.
void MainFrameTest::init() {
    fixture_ = std::make_unique<ShellFixture>();
    fixture_->app = std::make_unique<CTerminalApp>(fixture_->platform, nullptr, fixture_->Dialogs());
    QVERIFY(fixture_->app->InitInstance({}));
}

// Dropping the fixture answers any pending disconnect question with Yes before the application
// goes.
void MainFrameTest::cleanup() {
    fixture_.reset();
}

void MainFrameTest::firstWindowAndProfile() {
    CMainFrame* frame = Frame();
    // With an empty profile the frame opens at 619x459, and closing it writes 620 and 460. The
    // stored size is one more than the frame's, and reading subtracts one again, so a stored 801
    // comes back as 800.
    QCOMPARE(frame->size(), QSize(619, 459));
    QCOMPARE(frame->windowTitle(), QString("Zorvane Version 3.0"));
    QVERIFY(!frame->ToolBar()->isHidden());
    QVERIFY(!frame->statusBar()->isHidden());
    QVERIFY(frame->PaletteBar()->isHidden());
    QVERIFY(frame->ChatBar()->isHidden());

    // The chat line is turned on so the stored chatline value can be seen moving from its hidden
    // default to 1.
    frame->Router().Execute(cmd::kChatLine);
    // Closing the frame is what writes the Window section of the in-memory profile that the next
    // application reads.
    frame->close();
    CMemoryProfile& profile = fixture_->platform.profile;
    QCOMPARE(profile.GetInt("Window", "width", 0), 620);
    QCOMPARE(profile.GetInt("Window", "height", 0), 460);
    QCOMPARE(profile.GetInt("Window", "maximized", -1), 0);
    QCOMPARE(profile.GetInt("Window", "toolbar", -1), 1);
    QCOMPARE(profile.GetInt("Window", "statusbar", -1), 1);
    QCOMPARE(profile.GetInt("Window", "buttonbar", -1), 0);
    QCOMPARE(profile.GetInt("Window", "chatline", -1), 1);

    // The next run comes back the same, and a stored size is honoured.
    profile.WriteInt("Window", "width", 801);
    // Only width and toolbar are overwritten. Height stays at the 460 written on close, so the
    // next frame is 800x459 with the tool bar hidden and the chat line still shown.
    profile.WriteInt("Window", "toolbar", 0);
    CTerminalApp again(fixture_->platform, nullptr, fixture_->Dialogs());
    QVERIFY(again.InitInstance({}));
    QCOMPARE(again.MainFrame()->size(), QSize(800, 459));
    QVERIFY(again.MainFrame()->ToolBar()->isHidden());
    QVERIFY(!again.MainFrame()->ChatBar()->isHidden());
}

void MainFrameTest::menuBarsSwitchWithSessionWindows() {
    QMenuBar* bar = Frame()->menuBar();
    ShowMenus(bar);
    QCOMPARE(MenuTree(bar), kMenusWithoutSession);

    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    // The bar may be replaced after NewLocalSession returns, so the test polls until it holds the
    // six popups of kMenusWithSession.
    QVERIFY(QTest::qWaitFor([bar] { return bar->actions().size() == 6; }));
    ShowMenus(bar);
    QCOMPARE(MenuTree(bar), kMenusWithSession);
    // With the child window as it opens, the caption reads "Zorvane - [title]". After the child is
    // shown normal and the state is refreshed, it becomes "title - Zorvane".
    QCOMPARE(Frame()->windowTitle(), "Zorvane - [" + doc->Title() + "]");
    Frame()->ActiveChild()->showNormal();
    Frame()->RefreshState();
    QCOMPARE(Frame()->windowTitle(), doc->Title() + " - Zorvane");

    // The Local session is connected, so closing its only window asks whether to disconnect; the
    // answer Yes lets the document go.
    fixture_->platform.messageBoxAnswer = IDYES;
    Frame()->ActiveChild()->close();
    QVERIFY(QTest::qWaitFor([this] { return fixture_->app->Documents().empty(); }));
    // Once the last document is gone, the bar returns to the three popups and the caption to the
    // plain program title.
    QVERIFY(QTest::qWaitFor([bar] { return bar->actions().size() == 3; }));
    ShowMenus(bar);
    QCOMPARE(MenuTree(bar), kMenusWithoutSession);
    QCOMPARE(Frame()->windowTitle(), QString("Zorvane Version 3.0"));
}

void MainFrameTest::toolBarOrderAndState() {
    QList<int> ids;
    int icons = 0;
    for (QAction* action : Frame()->ToolBar()->actions()) {
        // A separator is recorded as 0, so the expected list shows where the groups break; every
        // other entry is its command id.
        ids << (action->isSeparator() ? 0 : action->data().toInt());
        icons += !action->isSeparator() && !action->icon().isNull();
    }
    // Twenty entries: fourteen command buttons and six separators, in bar order.
    const QList<int> expected = {57600, 32810, 57601, 57603, 57607, 0, 57634, 57637, 0,     32774,
                                 32775, 0,     32771, 0,     32787, 0, 32795, 0,     32789, 57665};
    QCOMPARE(ids, expected);

    CCommandRouter& router = Frame()->Router();
    // RefreshState asks the route for each action's state; without it the enabled flags checked
    // next could be stale.
    Frame()->RefreshState();
    QVERIFY(router.Action(cmd::kNew)->isEnabled());
    // kToolbarNoHandler is disabled both before and after a session opens.
    QVERIFY(!router.Action(cmd::kToolbarNoHandler)->isEnabled());
    QVERIFY(!router.Action(cmd::kSave)->isEnabled());
    // The tool tip and the status-bar tip are two separate texts on the same action.
    QCOMPARE(router.Action(cmd::kNew)->toolTip(), QString("Create new connection"));
    QCOMPARE(router.Action(cmd::kNew)->statusTip(), QString("Create a new connection to remote system."));

    QVERIFY(fixture_->NewLocalSession() != nullptr);
    Frame()->RefreshState();
    QVERIFY(router.Action(cmd::kSave)->isEnabled());
    QVERIFY(!router.Action(cmd::kToolbarNoHandler)->isEnabled());
}

void MainFrameTest::barCommandsToggleAndCheck() {
    CCommandRouter& router = Frame()->Router();
    const struct {
        int id;
        QWidget* bar;
    } bars[] = {{cmd::kViewToolbar, Frame()->ToolBar()},
                {cmd::kViewStatusBar, Frame()->statusBar()},
                {cmd::kButtonPalette, Frame()->PaletteBar()},
                {cmd::kChatLine, Frame()->ChatBar()}};
    for (const auto& [id, bar] : bars) {
        // The loop starts from the frame's current state. It covers bars shown by default (tool
        // bar and status bar) and hidden ones (palette and chat line) alike.
        const bool shown = !bar->isHidden();
        // Update pulls the check mark from the route. The check must follow the bar's visibility
        // both before and after the toggle.
        router.Update(id);
        QCOMPARE(router.Action(id)->isChecked(), shown);
        router.Action(id)->trigger();
        QCOMPARE(!bar->isHidden(), !shown);
        router.Update(id);
        QCOMPARE(router.Action(id)->isChecked(), !shown);
    }
}

void MainFrameTest::paletteLayout_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("buttonWidth");
    // A 385-pixel bar with 15-pixel arrows expects 40-pixel captions.
    QTest::newRow("narrow: 39 raised to 40") << 385 << 15 << 40;
    QTest::newRow("wide") << 800 << 15 << 91;
    // Same width with 20-pixel arrows: the arrows take more room and the captions shrink from 91
    // to 90.
    QTest::newRow("wider arrows") << 800 << 20 << 90;
}

void MainFrameTest::paletteLayout() {
    QFETCH(int, width);
    QFETCH(int, arrow);
    QFETCH(int, buttonWidth);
    PaletteGeometry geometry = LayoutPalette(width, QSize(arrow, 22));
    for (int k = 0; k < 8; ++k) {
        // The previous arrow ends at 4 + arrow, so the captions begin 4 pixels after it and step
        // by their width plus a 4-pixel gap. In the narrow row, slot 1 is at 15 + 8 + 44 = 67.
        QCOMPARE(geometry.captions[k], QRect(arrow + 8 + k * (buttonWidth + 4), 6, buttonWidth, 22));
    }
    QCOMPARE(geometry.previous, QRect(4, 6, arrow, 22));
    // The next arrow keeps a 4-pixel right margin, for example 800 - 15 - 4 = 781 in the wide
    // rows.
    QCOMPARE(geometry.next, QRect(width - arrow - 4, 6, arrow, 22));
    // At width 0 the first caption comes back as a null QRect.
    QVERIFY(LayoutPalette(0, QSize(arrow, 22)).captions[0].isNull());
}

void MainFrameTest::paletteWidgetAtNarrowWidth() {
    CButtonPalette palette;
    palette.resize(385, CButtonPalette::kHeight);
    palette.show();
    QCOMPARE(palette.Button(cmd::kPalettePrevious)->geometry(), QRect(4, 6, 15, 22));
    // Slot 1 lands at 15 + 8 + 44 = 67, the same rectangle that LayoutPalette gives for the narrow
    // row.
    QCOMPARE(palette.Button(cmd::kPaletteButton0 + 1)->geometry(), QRect(15 + 8 + 44, 6, 40, 22));
    QCOMPARE(palette.Button(cmd::kPaletteNext)->geometry(), QRect(385 - 15 - 4, 6, 15, 22));

    // In the main window the palette stretches across the frame.
    Frame()->Router().Execute(cmd::kButtonPalette);
    Frame()->resize(900, 500);
    // The palette follows the frame's new width only after the layout settles, hence the wait.
    QVERIFY(QTest::qWaitFor([this] { return Frame()->Palette()->width() > 800; }));
    QPushButton* next = Frame()->Palette()->Button(cmd::kPaletteNext);
    // right() is the last pixel inside the button, so right() + 1 is its end, and 4 more reach the
    // palette's edge, the same margin as in LayoutPalette.
    QCOMPARE(next->geometry().right() + 1 + 4, Frame()->Palette()->width());
}

void MainFrameTest::paletteButtonsAndPages() {
    CMainFrame* frame = Frame();
    frame->Router().Execute(cmd::kButtonPalette);
    frame->RefreshState();
    CButtonPalette* palette = frame->Palette();
    // Without a session the caption buttons are disabled even though the palette is visible.
    QVERIFY(!palette->Button(cmd::kPaletteButton0)->isEnabled());

    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    CSessionSettings& settings = doc->Settings();
    // With eight slots per page, index 9 falls on page 1 slot 1, index 8 on page 1 slot 0, and
    // index 1 on page 0 slot 1. Index 8 has an empty text to send.
    settings.SetButton(9, "Nine", 0, "xyz");
    settings.SetButton(8, "Empty", 1, "");
    settings.SetButton(1, "One", 0, "one");
    // The page-0 captions are pushed first; the refresh that follows enables the slots now that a
    // session is active.
    frame->UpdateButtonCaptions(settings, 0);
    frame->RefreshState();
    QVERIFY(palette->Button(cmd::kPaletteButton0)->isEnabled());
    QCOMPARE(palette->Button(cmd::kPaletteButton0 + 1)->text(), QString("One"));

    // Next moves the active view to page 1, where slot 1 shows index 9's caption.
    QTest::mouseClick(palette->Button(cmd::kPaletteNext), Qt::LeftButton);
    QCOMPARE(palette->Button(cmd::kPaletteButton0 + 1)->text(), QString("Nine"));
    QCOMPARE(frame->ActiveView()->ButtonPage(), 1);
    // Slot 0 of page 1 is index 8, so this click has no text to send.
    QTest::mouseClick(palette->Button(cmd::kPaletteButton0), Qt::LeftButton);  // empty: nothing
    // After a button the keyboard focus is back in the session window.
    frame->Router().Execute(cmd::kChatLine);
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    frame->Chat()->Edit()->setFocus();
    QTRY_VERIFY(frame->Chat()->Edit()->hasFocus());
    QTest::mouseClick(palette->Button(cmd::kPaletteButton0 + 1), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([doc] { return ScreenRow(*doc, 0) == "xyz"; }, 3000));
    QTRY_VERIFY(frame->ActiveView()->hasFocus());

    // The pages stop at 0 and 3; another window on the session starts at 0.
    for (int i = 0; i < 5; ++i) {
        frame->Router().Execute(cmd::kPaletteNext);
    }
    QCOMPARE(frame->ActiveView()->ButtonPage(), 3);
    frame->RefreshState();
    QVERIFY(!palette->Button(cmd::kPaletteNext)->isEnabled());
    QVERIFY(palette->Button(cmd::kPalettePrevious)->isEnabled());
    // The second window gets its own view, and that view's page starts at 0. The palette shows
    // page-0 captions again, so the page belongs to the view.
    frame->Router().Execute(cmd::kNewWindow);
    QCOMPARE(frame->SessionWindows().size(), 2);
    QCOMPARE(frame->ActiveView()->ButtonPage(), 0);
    QCOMPARE(palette->Button(cmd::kPaletteButton0 + 1)->text(), QString("One"));
    frame->Router().Execute(cmd::kPalettePrevious);
    QCOMPARE(frame->ActiveView()->ButtonPage(), 0);
}

void MainFrameTest::chatLineSends() {
    CMainFrame* frame = Frame();
    frame->Router().Execute(cmd::kChatLine);
    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    // Key clicks and focus checks need the frame to be the active window.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    frame->RefreshState();

    // Enter in the field: the text and CR (the cursor returns to column 0).
    QLineEdit* edit = frame->Chat()->Edit();
    edit->setFocus();
    QTest::keyClicks(edit, "hello");
    // Enter sends hello followed by CR, which returns the cursor to column 0 of row 0, and then
    // clears the field.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([doc] { return ScreenRow(*doc, 0) == "hello"; }, 3000));
    QVERIFY(edit->text().isEmpty());

    // Send: the text alone, and the focus goes into the field.
    edit->setText("HI");
    // Send writes HI with no CR at column 0, overwriting the h and e of hello, so row 0 reads
    // HIllo.
    QTest::mouseClick(frame->Chat()->SendButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([doc] { return ScreenRow(*doc, 0) == "HIllo"; }, 3000));
    QCOMPARE(QApplication::focusWidget(), edit);

    // With NewLine on, Enter sends CR LF: the next text starts a new line.
    doc->Settings().SetInt(setting::NewLine, 1);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "x");
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([doc] { return ScreenRow(*doc, 1) == "x"; }, 3000));
}

// A right click opens "View Popup" 4 pixels above the pointer; its items take
// their state from the route and carry their commands along it.
void MainFrameTest::contextMenuTakesTheCommandRoute() {
    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    CVT420View* view = Frame()->ActiveView();
    const QPoint click(30, 40);
    QApplication::clipboard()->setText("text");
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, click);
    // The popup is reached only through activePopupWidget, so it must still be open when
    // mouseClick returns.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->pos(), view->viewport()->mapToGlobal(click) - QPoint(0, 4));
    QStringList items;
    for (QAction* action : menu->actions()) {
        items << (action->isSeparator() ? QString("-")
                                        : QString("%1|%2").arg(action->text()).arg(action->data().toInt()));
    }
    QCOMPARE(items, QStringList({"Copy|57634", "Paste|57637", "-", "Close|57602", "Settings|32771",
                                 "Print|57607", "-", "Capture|32795"}));
    // Copy waits for a selection; Paste has the clipboard's text.
    QVERIFY(!menu->actions()[0]->isEnabled());
    QVERIFY(menu->actions()[1]->isEnabled());
    // Close, at index 3 after the separator, is enabled by the document's answer on the route.
    QVERIFY(menu->actions()[3]->isEnabled());
    // Each popup is closed before the next right click, so activePopupWidget returns the new one.
    menu->close();

    view->SelectAll();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, click);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QAction* copy = menu->actions().first();
    QVERIFY(copy->isEnabled());
    // The clipboard is cleared so the count below measures only what Copy put there.
    QApplication::clipboard()->clear();
    copy->trigger();
    // Copied lines are separated by CR LF, and the select-all copy carries 23 of them.
    QCOMPARE(QApplication::clipboard()->text().count("\r\n"), 23);
    menu->close();
    // The menu bar's items keep their own texts.
    QTRY_COMPARE(Frame()->menuBar()->actions().size(), 6);
    // The popup shows "Copy" while the router's action keeps "&Copy", so the popup items have
    // their own texts and do not rename the shared actions.
    QCOMPARE(Frame()->Router().Action(cmd::kCopy)->text(), QString("&Copy"));
}

// After a settings change of the title the main window is captioned with the
// Title setting, or with where the session connects when it is empty.
void MainFrameTest::captionAfterATitleChange() {
    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    Frame()->ActiveChild()->showNormal();
    for (const auto& [title, caption] :
         {std::pair{"Work", "Work - Zorvane Version 3.0"}, std::pair{"", "Echo - Zorvane Version 3.0"}}) {
        doc->Settings().SetString(setting::Title, title);
        // Only the title flag is set, so ApplySettingsChanges acts on the title change alone.
        CTermChanges changes;
        changes.title = 1;
        Frame()->ActiveView()->ApplySettingsChanges(changes);
        QCOMPARE(Frame()->windowTitle(), QString(caption));
        // The caption is already set by ApplySettingsChanges, and a route refresh must leave it
        // unchanged.
        Frame()->RefreshState();
        QCOMPARE(Frame()->windowTitle(), QString(caption));
    }
}

void MainFrameTest::layoutIntoSettingsAndBack() {
    CMainFrame* frame = Frame();
    // A 700x500 frame is stored as 701 and 501, the same one-over rule as the profile, and
    // ApplyLayout gives 700x500 back.
    frame->resize(700, 500);
    frame->Router().Execute(cmd::kButtonPalette);
    frame->Router().Execute(cmd::kViewToolbar);
    CSessionSettings settings;
    frame->StoreLayout(settings);
    QCOMPARE(settings.GetInt(setting::Width), 701);
    QCOMPARE(settings.GetInt(setting::Height), 501);
    QCOMPARE(settings.GetInt(setting::Maximized), 0);
    QCOMPARE(settings.GetInt(setting::ToolBar), 0);
    QCOMPARE(settings.GetInt(setting::StatusBar), 1);
    QCOMPARE(settings.GetInt(setting::ButtonBar), 1);
    QCOMPARE(settings.GetInt(setting::ChatLine), 0);

    // A second frame on the same platform shows that the layout carries over through the settings
    // alone.
    CMainFrame other(fixture_->platform);
    other.ApplyLayout(settings);
    QCOMPARE(other.size(), QSize(700, 500));
    QVERIFY(other.ToolBar()->isHidden());
    QVERIFY(!other.PaletteBar()->isHidden());
    QVERIFY(other.ChatBar()->isHidden());

    // A session never saved by a window holds no size: the frame keeps its own.
    CSessionSettings fresh;
    other.ApplyLayout(fresh);
    QCOMPARE(other.size(), QSize(700, 500));
}

void MainFrameTest::closingAsksOnlyForTheLastWindow() {
    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    CMainFrame* frame = Frame();
    frame->Router().Execute(cmd::kNewWindow);
    QCOMPARE(frame->SessionWindows().size(), 2);

    CTestPlatform& platform = fixture_->platform;
    frame->SessionWindows().first()->close();
    QVERIFY(QTest::qWaitFor([frame] { return frame->SessionWindows().size() == 1; }));
    // platform.messages records each message box shown, so an empty list means closing one of two
    // windows asked nothing.
    QVERIFY(platform.messages.empty());

    platform.messageBoxAnswer = IDNO;
    frame->SessionWindows().first()->close();
    QCOMPARE(platform.messages.size(), size_t(1));
    QCOMPARE(QString::fromStdString(platform.messages[0].text),
             QString("This session is still connected with remote host,\nAre you sure to disconnect?"));
    QCOMPARE(frame->SessionWindows().size(), 1);
    // After No, the transport is still connected: ConfirmDisconnect returned before it
    // disconnected.
    QCOMPARE(doc->Session().State(), TransportState::Connected);

    platform.messageBoxAnswer = IDYES;
    frame->SessionWindows().first()->close();
    QVERIFY(QTest::qWaitFor([this] { return fixture_->app->Documents().empty(); }));
    // The main frame stays visible after the last session window closes.
    QVERIFY(frame->isVisible());
}

// The first window's departure is still on its way when the last window
// closes: the session stays until the last window (and its view) has gone.
void MainFrameTest::windowsClosedOneAfterTheOther() {
    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    CMainFrame* frame = Frame();
    frame->Router().Execute(cmd::kNewWindow);
    // Each view registers with its document, so two windows mean two views.
    QCOMPARE(doc->Views().size(), size_t(2));
    QPointer<CChildFrame> first = frame->SessionWindows().first();
    first->close();
    // Runs the first window's deferred delete now, so it is destroyed before the last window
    // closes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    fixture_->platform.messageBoxAnswer = IDYES;
    QPointer<CChildFrame> last = frame->SessionWindows().first();
    last->close();
    QVERIFY(QTest::qWaitFor([this] { return fixture_->app->Documents().empty(); }));
    QVERIFY(last.isNull());
}

void MainFrameTest::autoExitEndsAfterTheLastSession() {
    fixture_->platform.messageBoxAnswer = IDYES;
    CVT420Doc* doc = fixture_->NewLocalSession();
    QVERIFY(doc != nullptr);
    // AutoExit is set on the live settings, so closing the last session window also takes the main
    // frame down.
    doc->Settings().SetInt(setting::AutoExit, 1);
    Frame()->ActiveChild()->close();
    QVERIFY(QTest::qWaitFor([this] { return !Frame()->isVisible(); }));
    QVERIFY(fixture_->app->Documents().empty());
}

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
