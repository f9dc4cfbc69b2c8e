// One QAction per command id and the route a command takes: the active view,
// its document, the main window, then the application. The first target that
// has a handler carries the command out; before a menu shows, the same route
// sets each item's enabled and checked state. A command no target handles is
// disabled.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <vector>

#include "keyboard/menu_path.h"
#include "session/command_target.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    // The targets in route order, asked afresh for each command.
    using TargetChain = std::function<std::vector<ICommandTarget*>()>;

    explicit CCommandRouter(TargetChain chain, QObject* parent = nullptr);

    // The action of `id`, made on first use with its prompt as status tip
    // and tool tip.
    QAction* Action(int id);
    // Carries the command out along the route; false when nothing handled it.
    bool Execute(int id);
    // Whether a command is being carried out. A command may run a nested
    // event loop (a question, a wait), in which nothing may take away the
    // menu it was chosen from.
    bool Executing() const { return executing_ > 0; }
    // Runs each time the outermost command has returned.
    void SetAfterCommand(std::function<void()> afterCommand) { afterCommand_ = std::move(afterCommand); }
    // The command's state along the route (disabled when nothing handles it).
    CommandState State(int id) const;
    // Sets the action's enabled and checked state from the route.
    void Update(int id);
    void UpdateAll();

    // Replaces the menus of `bar` by `items`; each popup updates its items
    // before it shows and then calls `beforeShow` (if set) with the menu.
    void FillMenuBar(QMenuBar* bar, const std::vector<CMenuItem>& items);
    void SetBeforeShow(std::function<void(QMenu*)> beforeShow) { beforeShow_ = std::move(beforeShow); }
    // A context menu of `items` with texts of its own: its entries carry
    // their command ids along the route and take their state from it when
    // the menu shows. The caller owns the menu.
    QMenu* PopupMenu(const std::vector<CMenuItem>& items, QWidget* parent);

private:
    bool Route(int id);
    void FillMenu(QMenu* menu, const std::vector<CMenuItem>& items);

    TargetChain chain_;
    std::map<int, QAction*> actions_;
    std::function<void(QMenu*)> beforeShow_;
    std::function<void()> afterCommand_;
    int executing_ = 0;  // commands under way, nested ones included
};
