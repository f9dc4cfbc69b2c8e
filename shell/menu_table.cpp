/*
 * Builds the menu trees, the command prompts and the tool bar list from small helper constructors.
 * Each public accessor builds its table once, in a function-local static, and returns a reference
 * to it, so every caller shares one copy that lasts for the program's life. The with-session bar
 * adds Edit, Window and Print menus and extra Connection and View items. AllCommandIds walks both
 * bars recursively, then the tool bar, and returns each id once, sorted.
 */
#include "shell/menu_table.h"

#include <algorithm>
#include <utility>

#include "shell/command_ids.h"

namespace {

// A plain command entry: not a popup, and with no children.
CMenuItem Item(const char* text, int id) {
    return CMenuItem{text, id, false, {}};
}
// A separator is recognized by id 0 on a non-popup entry, which is why CollectIds adds nothing for
// it.
CMenuItem Separator() {
    return CMenuItem{"", 0, false, {}};
}
// A popup carries id 0, and its commands live only in its children.
CMenuItem Popup(const char* text, std::vector<CMenuItem> items) {
    return CMenuItem{text, 0, true, std::move(items)};
}
// The place of the recent-file list; the window fills in the files.
CMenuItem RecentFiles() {
    // A single entry with the first recent-file id; this table holds no file names and no further
    // ids, so from this entry only kRecentFile1 reaches AllCommandIds.
    return Item("Recent File", cmd::kRecentFile1);
}

// Both bars share the bar toggles. `more` holds the session-only items that are appended after
// them, and it is empty without a session.
CMenuItem ViewBars(std::vector<CMenuItem> more) {
    std::vector<CMenuItem> items = {
        Item("&Toolbar", cmd::kViewToolbar),    Item("&Status Bar", cmd::kViewStatusBar),
        Item("Ch&at Line", cmd::kChatLine),     Item("&Button Palette", cmd::kButtonPalette),
        Item("&VT Keyboard", cmd::kVtKeyboard),
    };
    // Move iterators move each appended item, together with any child vector it has, instead of
    // copying it.
    items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return Popup("&View", std::move(items));
}

CMenuItem HelpMenu() {
    return Popup("&Help",
                 {Item("&Content", cmd::kHelpContent), Separator(), Item("Help on the &Web", cmd::kHelpOnWeb),
                  Separator(), Item("&About Zorvane ...", cmd::kAbout)});
}

std::vector<CMenuItem> BuildWithoutSession() {
    return {
        Popup("&Connection",
              {Item("&New...", cmd::kNew), Item("&Open...", cmd::kOpen), Separator(),
               Item("Se&ttings...", cmd::kSettings), Separator(), Item("P&rint Setup...", cmd::kPrintSetup),
               Separator(), RecentFiles(), Separator(), Item("E&xit", cmd::kExit)}),
        ViewBars({}),
        HelpMenu(),
    };
}

std::vector<CMenuItem> BuildWithSession() {
    return {
        Popup("&Connection",
              {Item("&New...", cmd::kNew), Item("&Open...", cmd::kOpen), Item("&Close", cmd::kClose),
               Separator(), Item("&Save", cmd::kSave), Item("Save &As...", cmd::kSaveAs),
               Item("Save As Tem&plate...", cmd::kSaveAsTemplate), Separator(),
               Item("Se&ttings...", cmd::kSettings), Separator(), Item("&Run Script...", cmd::kRunScript),
               Separator(), RecentFiles(), Separator(), Item("E&xit", cmd::kExit)}),
        Popup("&Edit", {Item("&Copy", cmd::kCopy), Item("&Paste", cmd::kPaste), Separator(),
                        Item("&Select All", cmd::kSelectAll), Separator(), Item("&Find", cmd::kFind)}),
        ViewBars({Separator(), Item("&History", cmd::kHistory), Item("&Clear History", cmd::kClearHistory),
                  Separator(), Item("&Larger Font", cmd::kLargerFont),
                  Item("S&maller Font", cmd::kSmallerFont), Item("&Font Master", cmd::kFontMaster)}),
        Popup("&Window",
              {Item("&New Window", cmd::kNewWindow), Item("&Cascade", cmd::kCascade),
               Item("&Tile", cmd::kTile), Item("&Arrange Icons", cmd::kArrangeIcons), Separator(),
               Item("N&ext", cmd::kNextWindow), Separator(), Item("&Hold Screen", cmd::kHoldScreen)}),
        Popup("&Print",
              {Item("Print &Page", cmd::kPrintPage), Item("Print &Selection", cmd::kPrintSelection),
               Item("Print &All", cmd::kPrintAll), Separator(), Item("Printing &Mode", cmd::kPrintingMode),
               Separator(), Item("Print Se&tup", cmd::kPrintSetup)}),
        HelpMenu(),
    };
}

// One row of kPrompts: a command id and its prompt text.
struct Prompt {
    int id;
    const char* text;
};

// The program's own prompts, then the framework's standard ones.
constexpr Prompt kPrompts[] = {
    {cmd::kNew, "Create a new connection to remote system.\nCreate new connection"},
    {cmd::kOpen, "Open a saved connection from file.\nOpen connection"},
    {cmd::kSave, "Save current session and settings to a file.\nSave connection"},
    {cmd::kSaveAs, "Save current session with a new name\nSave As"},
    {cmd::kPrint, "Print selected text or current terminal page.\nPrint selected text or terminal page"},
    {cmd::kExit, "Quit the application; prompts to close connections\nExit"},
    {cmd::kSettings,
     "Change settings for terminal emulating, communication, display, etc.\nCustomize terminal "
     "emulation"},
    {cmd::kLargerFont, "Enlarge display font\nEnlarge display font"},
    {cmd::kSmallerFont, "Reduce display font\nReduce display font"},
    {cmd::kPrintPage, "Print current terminal page."},
    {cmd::kPrintSelection, "Print current selected text."},
    {cmd::kPrintAll, "Print all text of current session."},
    {cmd::kPrintingMode, "Transparent printing mode."},
    {cmd::kVtKeyboard, "Display VT keyboard\nDisplay VT keyboard"},
    {cmd::kHelpContent, "Help content about Zorvane\nHelp"},
    {cmd::kCapture, "Capture terminal text into a file\nCapture to File"},
    {cmd::kSaveAsTemplate, "Save current settings as a template for later use.\nSave as template"},
    {cmd::kHelpOnWeb, "Visit Trevalon Web Site for Latest Help Materials"},
    {cmd::kClose, "Close the active document\nClose"},
    {cmd::kPrintSetup, "Change the printer and printing options\nPrint Setup"},
    {cmd::kRecentFile1, "Open this document"},
    {cmd::kAbout, "Display program information, version number and copyright\nAbout"},
    {cmd::kCopy, "Copy the selection and put it on the Clipboard\nCopy"},
    {cmd::kPaste, "Insert Clipboard contents\nPaste"},
    {cmd::kFind, "Find the specified text\nFind"},
    {cmd::kViewToolbar, "Show or hide the toolbar\nToggle ToolBar"},
    {cmd::kViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
    {cmd::kNewWindow, "Open another window for the active document\nNew Window"},
    {cmd::kArrangeIcons, "Arrange icons at the bottom of the window\nArrange Icons"},
    {cmd::kCascade, "Arrange windows so they overlap\nCascade Windows"},
    {cmd::kTile, "Arrange windows as non-overlapping tiles\nTile Windows"},
};

// Depth-first walk in which a popup's children stand in for the popup itself, while popups and
// separators, both with id 0, add nothing. Ids are appended in menu order with duplicates kept,
// and AllCommandIds removes those.
void CollectIds(const std::vector<CMenuItem>& items, std::vector<int>& ids) {
    for (const CMenuItem& item : items) {
        if (item.isPopup) {
            CollectIds(item.popup, ids);
        } else if (item.commandId != 0) {
            ids.push_back(item.commandId);
        }
    }
}

}  // namespace

const std::vector<CMenuItem>& MenuBarWithoutSession() {
    // Built on the first call. A function-local static is initialized exactly once, even when the
    // first calls run concurrently, and the reference stays valid afterward.
    static const std::vector<CMenuItem> bar = BuildWithoutSession();
    return bar;
}

const std::vector<CMenuItem>& MenuBarWithSession() {
    static const std::vector<CMenuItem> bar = BuildWithSession();
    return bar;
}

// A flat context menu with no popups. kPrint and kCapture appear here and on the tool bar but in
// neither menu bar, and AllCommandIds picks them up only through the tool bar.
const std::vector<CMenuItem>& ViewPopupMenu() {
    static const std::vector<CMenuItem> popup = {
        Item("Copy", cmd::kCopy),
        Item("Paste", cmd::kPaste),
        Separator(),
        Item("Close", cmd::kClose),
        Item("Settings", cmd::kSettings),
        Item("Print", cmd::kPrint),
        Separator(),
        Item("Capture", cmd::kCapture),
    };
    return popup;
}

// A linear search in table order in which the first row with the id wins. An id without a row,
// such as kHistory, falls through to null.
const char* CommandPrompt(int id) {
    for (const Prompt& prompt : kPrompts) {
        if (prompt.id == id) {
            return prompt.text;
        }
    }
    return nullptr;
}

const std::vector<ToolbarButton>& ToolbarButtons() {
    // Entries written as {} keep id 0 and an empty icon, which ToolbarButton defines as a
    // separator.
    static const std::vector<ToolbarButton> buttons = {
        {cmd::kNew, "new"},
        {cmd::kToolbarNoHandler, "disabled32810"},
        {cmd::kOpen, "open"},
        {cmd::kSave, "save"},
        {cmd::kPrint, "print"},
        {},
        {cmd::kCopy, "copy"},
        {cmd::kPaste, "paste"},
        {},
        {cmd::kLargerFont, "larger-font"},
        {cmd::kSmallerFont, "smaller-font"},
        {},
        {cmd::kSettings, "settings"},
        {},
        {cmd::kVtKeyboard, "vt-keyboard"},
        {},
        {cmd::kCapture, "capture"},
        {},
        {cmd::kHelpContent, "help"},
        {cmd::kExit, "exit"},
    };
    return buttons;
}

std::vector<int> AllCommandIds() {
    std::vector<int> ids;
    // Both bars are walked because each holds ids the other lacks: kClose appears only with a
    // session, and kPrintSetup appears in both.
    CollectIds(MenuBarWithSession(), ids);
    CollectIds(MenuBarWithoutSession(), ids);
    for (const ToolbarButton& button : ToolbarButtons()) {
        if (button.id != 0) {
            ids.push_back(button.id);
        }
    }
    // Sorting brings equal ids together so std::unique can drop the repeats. For example, kNew is
    // collected from both bars and from the tool bar, three times in all, and remains once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
