#include "keyboard/menu_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CMenuItem Command(const std::string& text, int id) {
    return {text, id, false, {}};
}
CMenuItem Separator() {
    return {"", 0, false, {}};
}
CMenuItem Popup(const std::string& text, std::vector<CMenuItem> items) {
    return {text, 0, true, std::move(items)};
}

// Part of the menu bar shown while a session window is open.
std::vector<CMenuItem> SessionMenuBar() {
    return {
        Popup("&Connection", {Command("&New...", 57600), Command("&Open...", 57601), Command("&Close", 57602),
                              Separator(), Command("&Save", 57603), Command("Save &As...", 57604),
                              Command("Save As Tem&plate...", 32796), Separator(), Command("E&xit", 57665)}),
        Popup("&Edit", {Command("&Copy", 57634), Command("&Paste", 57637), Separator(),
                        Command("&Select All", 32776), Separator(), Command("&Find", 57636)}),
        Popup("&View", {Command("&Larger Font", 32774), Command("S&maller Font", 32775)}),
        Popup("&Window", {Command("&New Window", 57648), Command("N&ext", 32797), Separator(),
                          Command("&Hold Screen", 32802)}),
        Popup("&Help", {Command("&About Zorvane ...", 57664)}),
        // Test items: a nested popup, a repeated name, a popup and a command of the same name.
        Popup("&Test", {Popup("&Sub", {Command("&Deep", 1)}), Command("Twice", 2), Command("Tw&ice", 3),
                        Popup("Both", {Command("Inner", 4)}), Command("Both", 5), Command("A&&B", 6),
                        Command("Save", 7)}),
        Popup("&Test", {Command("Second", 8)}),
    };
}

TEST(FindMenuCommandTest, Paths) {
    struct Case {
        std::string path;
        int id;
    };
    const Case cases[] = {
        {"Edit: Select All", 32776},
        {"Window: Hold Screen", 32802},
        {"Connection: New...", 57600},
        {"Connection: Save As Template...", 32796},
        {"Connection: Save", 57603},
        {"View: Smaller Font", 32775},
        {"Help: About Zorvane ...", 57664},
        {"Edit:Copy", 57634},
        {"  Edit \t:\t Paste  ", 57637},
        {"Test: Sub: Deep", 1},
        {"Test: Twice", 2},  // first match wins
        {"Test: Both", 5},   // the last part names a command
        {"Test: Both: Inner", 4},
        {"Test: AB", 6},      // every '&' is skipped
        {"Test: Second", 0},  // only the first "Test" popup is searched
        {"", 0},
        {"   ", 0},
        {"Edit", 0},              // a popup is not a command
        {"Edit:", 0},             // the empty part names a separator, which has no command
        {"Edit: Copy: More", 0},  // a command is not a popup
        {"edit: copy", 0},        // case-sensitive
        {"&Edit: &Copy", 0},      // the path is compared without removing its own '&'
        {"Edit: Select", 0},      // the whole text must match
        {"Edit: Select All Now", 0},
        {"Edit: Select  All", 0},  // inner blanks count
        {"Nowhere: Copy", 0},
        {"Window: Hold Screen:", 0},
        {":", 0},
        {"Test: Sub: Deep: Deeper", 0},
    };
    const auto menuBar = SessionMenuBar();
    for (const auto& c : cases) {
        EXPECT_EQ(FindMenuCommand(menuBar, c.path), c.id) << "path: \"" << c.path << "\"";
    }
}

TEST(FindMenuCommandTest, EmptyMenuBar) {
    EXPECT_EQ(FindMenuCommand({}, "Edit: Copy"), 0);
    EXPECT_EQ(FindMenuCommand({Popup("&Edit", {})}, "Edit: Copy"), 0);
}

}  // namespace
