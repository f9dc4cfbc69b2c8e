// The command ids of the terminal program's menus, tool bar, status bar panes
// and control bars. Key-map menu paths and term.DoMenu reach commands by these
// ids, so the values are fixed.
#pragma once

namespace cmd {

// Connection
constexpr int kNew = 57600;
constexpr int kOpen = 57601;
constexpr int kClose = 57602;
constexpr int kSave = 57603;
constexpr int kSaveAs = 57604;
constexpr int kPrintSetup = 57606;
constexpr int kPrint = 57607;
constexpr int kRecentFile1 = 57616;
constexpr int kAbout = 57664;
constexpr int kExit = 57665;
constexpr int kToolbarNoHandler = 32810;
constexpr int kSaveAsTemplate = 32796;
constexpr int kSettings = 32771;
constexpr int kRunScript = 32809;
// Edit
constexpr int kCopy = 57634;
constexpr int kFind = 57636;
constexpr int kPaste = 57637;
constexpr int kSelectAll = 32776;
// View
constexpr int kViewToolbar = 59392;
constexpr int kViewStatusBar = 59393;
constexpr int kChatLine = 32811;
constexpr int kButtonPalette = 32800;
constexpr int kVtKeyboard = 32787;
constexpr int kHistory = 32772;
constexpr int kClearHistory = 32773;
constexpr int kLargerFont = 32774;
constexpr int kSmallerFont = 32775;
constexpr int kFontMaster = 32792;
// Window
constexpr int kNewWindow = 57648;
constexpr int kArrangeIcons = 57649;
constexpr int kCascade = 57650;
constexpr int kTile = 57651;
constexpr int kNextWindow = 32797;
constexpr int kHoldScreen = 32802;
// Print
constexpr int kPrintPage = 32777;
constexpr int kPrintSelection = 32778;
constexpr int kPrintAll = 32779;
constexpr int kPrintingMode = 32780;
// Help
constexpr int kHelpContent = 32789;
constexpr int kHelpOnWeb = 32803;
// Capture (tool bar)
constexpr int kCapture = 32795;
// Status bar panes filled by the session
constexpr int kPanePrinting = 59142;
constexpr int kPaneCursor = 59143;
// Button palette and chat line
constexpr int kPaletteButton0 = 1174;  // to 1181
constexpr int kPalettePrevious = 1213;
constexpr int kPaletteNext = 1214;
constexpr int kChatSend = 1215;

}  // namespace cmd
