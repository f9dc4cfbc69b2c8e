// The session schema: every setting a session remembers, in the order whose
// positions are the indexes used throughout the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/page_layout.h"
#include "settings/setting_store.h"

namespace setting {

// Row indexes of the session schema, each named as its key ("8BitChars" is
// EightBitChars).
enum Index : int {
    // Display (0x1nn)
    CursorType = 0,
    CursorVisible,
    DarkScreen,
    CursorBlink,
    LineDraw,
    FontName,
    FontSize,
    FontBold,
    FontName132,
    FontSize132,
    FontBold132,
    FontUse80,
    // Printing (0x2nn)
    FFNeeded,
    Redirect,
    DriverName,
    PrinterName,
    PrinterParam,
    DefaultPrinter,
    PrintFontName,
    PrintFontSize,
    PrintFontBold,
    // Terminal (0x3nn)
    Interpret,
    AutoWrap,
    EightBitChars,
    TermID,
    AnswerBack,
    HideABM,
    Columns,
    Lines,
    Pages,
    SaveLines,
    // Tab stops (0x4nn)
    TabList,
    // Keyboard (0x5nn)
    NewLine,
    NumericKeypad,
    CursorKeys,
    MarginBell,
    WarningBell,
    BackArrow,
    NumLock,
    // Communication (0x6nn)
    HostName,
    Proxy,
    HostType,
    Port,
    Speed,
    Parity,
    StopBits,
    DataLength,
    LocalEcho,
    Local,
    FlowControl,
    // International (0x7nn)
    UPSS,
    PrimarySet,
    SecondarySet,
    NRC,
    // Colours (0x8nn)
    Palette,
    BackColor,
    ForeColor,
    Mapped,
    // General (0x9nn)
    Maximize,
    CopySpace,
    AutoClose,
    AutoExit,
    History,
    FitFont,
    LoginScript,
    UserID,
    Password,
    Script,
    CaptureDebug,
    AutoCopy,
    Title,
    HostScript,
    // Buttons (0xBnn)
    ButtonCaption,
    ButtonString,
    ButtonAction,
    // Main window (0xCnn)
    Height,
    Width,
    Maximized,
    ButtonBar,
    ToolBar,
    StatusBar,
    ChatLine,
    // SSH (0xDnn), saved only when changed
    SshKeyFile,
    SshLoginScript,
    Count
};

static_assert(ChatLine == 81 && SshLoginScript == 83 && Count == 84);

}  // namespace setting

// The HostType of an SSH session (the transports name it kHostSsh).
inline constexpr int kHostTypeSsh = 4;

// Sizes of the session's blocks and arrays.
inline constexpr int kPrinterParamSize = 148;
inline constexpr int kTabListSize = kWideColumns;  // one byte per column
inline constexpr int kPaletteSize = 64;
inline constexpr int kColorMapSize = 16;
inline constexpr int kButtonCount = 32;

// The session schema, 84 rows and the terminating row.
extern const SettingDescriptor kSessionSchema[setting::Count + 1];

// The index of the row whose key is `key` (exact comparison), or -1.
int FindSessionSetting(std::string_view key);

// The default login script text.
extern const char kDefaultLoginScript[];
