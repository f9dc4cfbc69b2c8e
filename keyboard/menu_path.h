// Finding a menu command by its path, such as "Window: Hold Screen": the key
// map's "run a menu command" action and the script command that runs menu items
// use it. The GUI builds the menu tree from its menu bar.
#pragma once

#include <string>
#include <vector>

struct CMenuItem {
    std::string text;  // as shown, '&' marking the access key ("&Select All")
    int commandId = 0;
    bool isPopup = false;
    std::vector<CMenuItem> popup;  // the items of a popup, in menu order
};

// The command id that `path` names in `menuBar`, or 0. The path is split at
// every ':'; each part, with blanks removed at both ends, is compared exactly
// with an item's text read with every '&' skipped. Every part but the last names
// a popup of the current menu, the last a command item; items are searched in
// menu order and the first one that fits wins. An empty path, a part that names
// nothing and a path that ends at a popup give 0.
int FindMenuCommand(const std::vector<CMenuItem>& menuBar, const std::string& path);
