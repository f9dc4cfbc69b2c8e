/*
 * Resolves a menu path one part at a time. FindMenuCommand splits the path at each ':' and trims
 * each part. FindItem then takes the first item in the current menu whose text, with every '&'
 * skipped, equals that part and whose popup flag fits the part's place in the path. Each popup
 * found becomes the menu searched for the next part.
 */
#include "keyboard/menu_path.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

std::string_view Trim(std::string_view part) {
    while (!part.empty() && IsBlank(part.front())) {
        part.remove_prefix(1);
    }
    while (!part.empty() && IsBlank(part.back())) {
        part.remove_suffix(1);
    }
    return part;
}

// The item text compared with `name`, every '&' of the text skipped.
bool TextMatches(const std::string& text, std::string_view name) {
    // at counts the characters of name matched so far, so "&Select All" matches "Select All" and
    // the whole name must be used up.
    size_t at = 0;
    for (char ch : text) {
        if (ch == '&') {
            continue;
        }
        if (at == name.size() || name[at] != ch) {
            return false;
        }
        ++at;
    }
    return at == name.size();
}

const CMenuItem* FindItem(const std::vector<CMenuItem>& menu, std::string_view name, bool wantPopup) {
    auto it = std::find_if(menu.begin(), menu.end(), [&](const CMenuItem& item) {
        return item.isPopup == wantPopup && TextMatches(item.text, name);
    });
    return it == menu.end() ? nullptr : &*it;
}

}  // namespace

int FindMenuCommand(const std::vector<CMenuItem>& menuBar, const std::string& path) {
    if (path.empty()) {
        return 0;
    }
    const std::vector<CMenuItem>* menu = &menuBar;
    std::string_view rest = path;
    for (;;) {
        size_t colon = rest.find(':');
        std::string_view part = Trim(rest.substr(0, colon));
        // Only the part after the last colon may name a command item, so "Window: Hold Screen"
        // looks for popup "Window" and then command "Hold Screen" inside it.
        bool last = colon == std::string_view::npos;
        const CMenuItem* item = FindItem(*menu, part, !last);
        if (item == nullptr) {
            return 0;
        }
        if (last) {
            return item->commandId;
        }
        menu = &item->popup;
        rest.remove_prefix(colon + 1);
    }
}
