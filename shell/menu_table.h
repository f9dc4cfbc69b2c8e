// The menus, tool bar and command prompts of the main window, as tables. The
// same trees build the Qt menus and serve the key map's menu paths and the
// scripts' term.DoMenu.
#pragma once

#include <vector>

#include "keyboard/menu_path.h"

// The menu bar while no session window is open.
const std::vector<CMenuItem>& MenuBarWithoutSession();
// The menu bar while a session window is open.
const std::vector<CMenuItem>& MenuBarWithSession();

// The context menu of a session window ("View Popup").
const std::vector<CMenuItem>& ViewPopupMenu();

// The prompt of a command: the status bar text, then after a line break the
// tool tip. Null when the command has none.
const char* CommandPrompt(int id);

// The tool bar, in order.
struct ToolbarButton {
    int id = 0;             // 0: a separator
    const char* icon = "";  // the resource name under :/toolbar/
};
const std::vector<ToolbarButton>& ToolbarButtons();

// Every command id that appears in either menu bar or on the tool bar.
std::vector<int> AllCommandIds();
