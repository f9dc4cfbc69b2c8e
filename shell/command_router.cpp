/*
 * Gives each command id one cached QAction and carries commands and their enabled and checked
 * state along the target chain, which is asked afresh on every call. The menu bar's menus share
 * the cached actions, so updating an id updates it in every menu that holds it. Context menus get
 * actions of their own that route the same way. Execute counts nested calls so that the
 * after-command hook runs only once the outermost command has returned.
 */
#include "shell/command_router.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "shell/menu_table.h"

CCommandRouter::CCommandRouter(TargetChain chain, QObject* parent)
    : QObject(parent), chain_(std::move(chain)) {}

QAction* CCommandRouter::Action(int id) {
    auto found = actions_.find(id);
    if (found != actions_.end()) {
        return found->second;
    }
    // Parented to the router, so the router owns it; the menus only hold it.
    auto* action = new QAction(this);
    action->setData(id);
    if (const char* prompt = CommandPrompt(id)) {
        QString text = QString::fromUtf8(prompt);
        // The prompt is split at its first line break: "Opens a file\nOpen" gives the status tip
        // "Opens a file" and the tool tip "Open". Without a break, indexOf gives -1, left(-1)
        // keeps the whole text as status tip, and no tool tip is set.
        qsizetype lineBreak = text.indexOf('\n');
        action->setStatusTip(text.left(lineBreak));
        if (lineBreak >= 0) {
            action->setToolTip(text.mid(lineBreak + 1));
        }
    }
    // Going through Execute re-checks the state at trigger time, so a trigger that arrives while
    // the command is disabled does nothing.
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    actions_.emplace(id, action);
    return action;
}

bool CCommandRouter::Execute(int id) {
    if (!State(id).enabled) {
        return false;
    }
    // The count brackets only Route; a nested Execute, run from a nested event loop, raises it to
    // 2 and so does not fire the hook on its own return.
    ++executing_;
    const bool handled = Route(id);
    --executing_;
    if (executing_ == 0 && afterCommand_) {
        afterCommand_();
    }
    return handled;
}

bool CCommandRouter::Route(int id) {
    for (ICommandTarget* target : chain_()) {
        if (target->OnCommand(id)) {
            // A command may change any command's state, so every cached action is refreshed, not
            // only this one.
            UpdateAll();
            return true;
        }
    }
    return false;
}

CommandState CCommandRouter::State(int id) const {
    CommandState state;
    for (ICommandTarget* target : chain_()) {
        // Each target starts from the same preset, so what a declining target wrote into the state
        // never reaches the next one.
        state = CommandState{true, false, false};
        if (target->OnUpdateCommand(id, state)) {
            return state;
        }
    }
    return CommandState{};
}

void CCommandRouter::Update(int id) {
    CommandState state = State(id);
    QAction* action = Action(id);
    action->setEnabled(state.enabled);
    // A checked action is made checkable too, because QAction ignores setChecked on an action that
    // is not checkable.
    action->setCheckable(state.checkable || state.checked);
    action->setChecked(state.checked);
}

void CCommandRouter::UpdateAll() {
    for (const auto& [id, action] : actions_) {
        // Update finds the existing action through Action, so the map is not changed while it is
        // walked.
        Update(id);
    }
}

void CCommandRouter::FillMenuBar(QMenuBar* bar, const std::vector<CMenuItem>& items) {
    for (QAction* old : bar->actions()) {
        if (QMenu* menu = old->menu()) {
            // deleteLater rather than delete, so a menu whose signal is still being handled is not
            // destroyed under it.
            menu->deleteLater();
        }
    }
    bar->clear();
    for (const CMenuItem& item : items) {
        QMenu* menu = bar->addMenu(QString::fromStdString(item.text));
        FillMenu(menu, item.popup);
    }
}

void CCommandRouter::FillMenu(QMenu* menu, const std::vector<CMenuItem>& items) {
    for (const CMenuItem& item : items) {
        if (item.isPopup) {
            FillMenu(menu->addMenu(QString::fromStdString(item.text)), item.popup);
        } else if (item.commandId == 0) {
            menu->addSeparator();
        } else {
            QAction* action = Action(item.commandId);
            // The action is shared, so the last text set for an id is the text shown in every menu
            // that holds it.
            action->setText(QString::fromStdString(item.text));
            menu->addAction(action);
        }
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions()) {
            // Submenus are skipped here; each one updates its own items when it is about to show.
            if (!action->isSeparator() && !action->menu()) {
                Update(action->data().toInt());
            }
        }
        if (beforeShow_) {
            beforeShow_(menu);
        }
    });
}

QMenu* CCommandRouter::PopupMenu(const std::vector<CMenuItem>& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const CMenuItem& item : items) {
        if (item.commandId == 0) {
            menu->addSeparator();
            continue;
        }
        // Plain actions of this menu, not the cached ones, so their texts leave the shared actions
        // untouched.
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        const int id = item.commandId;
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // These actions are not in the cache, so the state is applied to them directly
                // instead of through Update.
                const CommandState state = State(action->data().toInt());
                action->setEnabled(state.enabled);
                action->setCheckable(state.checkable || state.checked);
                action->setChecked(state.checked);
            }
        }
    });
    return menu;
}
