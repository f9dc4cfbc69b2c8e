// The converter's own settings schema: the 75 settings that the old formats
// carry, with the ids of the current session schema, so that the file the
// converter writes loads into a current session. Settings the old formats never
// had (the 132-column font, flow control, host scripts, the chat line) have no
// row, and the button palette has 8 buttons instead of 32. Some keys differ
// from the session schema's; keys are never written to files.
#pragma once

#include "settings/setting_store.h"

namespace convsetting {

// Row indexes of the converter schema, named after the session settings they fill.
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
    // Buttons (0xBnn)
    ButtonCaption,
    ButtonString,
    ButtonAction,
    // Window (0xCnn)
    Height,
    Width,
    Maximized,
    ButtonBar,
    ToolBar,
    StatusBar,
    Count  // 75
};

inline constexpr int kConvButtonCount = 8;
inline constexpr uint16_t kConvPrinterParamSize = 148;
inline constexpr uint16_t kConvTabListSize = 132;
inline constexpr uint16_t kConvPaletteSize = 64;
inline constexpr uint16_t kConvColorMapSize = 16;

}  // namespace convsetting

// The 75 rows and the terminating row.
extern const SettingDescriptor kConverterSchema[convsetting::Count + 1];

// The converter's store: a CSettingStore on kConverterSchema.
class CConverterSettings : public CSettingStore {
public:
    CConverterSettings() : CSettingStore(kConverterSchema) {}
};
