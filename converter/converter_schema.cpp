#include "converter/converter_schema.h"

using namespace convsetting;

// Every row is filled from the old file or from a constant before the store is
// written, so these defaults never reach a file; integers and texts carry the
// session defaults all the same, blocks are left all zero.
const SettingDescriptor kConverterSchema[Count + 1] = {
    IntSetting(0x101, "CursorType", 0),
    IntSetting(0x102, "CursorVisible", 1),
    IntSetting(0x103, "DarkScreen", 1),
    IntSetting(0x104, "CursorBlink", 1),
    IntSetting(0x105, "LineDraw", 0),
    StringSetting(0x106, "FontName", "Courier New"),
    IntSetting(0x107, "FontSize", 9),
    IntSetting(0x108, "FontBold", 0),

    IntSetting(0x201, "FFNeeded", 0),
    IntSetting(0x202, "Redirect", 0),
    StringSetting(0x203, "DriverName"),
    StringSetting(0x204, "PrinterName"),
    BlobSetting(0x205, "PrinterParam", kConvPrinterParamSize),
    IntSetting(0x206, "DefaultPrinter", 1),
    StringSetting(0x207, "FontName", "Courier New"),
    IntSetting(0x208, "FontSize", 9),
    IntSetting(0x209, "FontBold", 0),

    IntSetting(0x301, "Interpret", 1),
    IntSetting(0x302, "AutoWrap", 0),
    IntSetting(0x303, "8BitChars", 0),
    IntSetting(0x304, "TermID", 2),
    StringSetting(0x305, "AnswerBack"),
    IntSetting(0x306, "HideABM", 0),
    IntSetting(0x307, "Columns", 80),
    IntSetting(0x308, "Lines", 24),
    IntSetting(0x309, "Pages", 6),
    IntSetting(0x30a, "SaveLines", 800),

    BlobSetting(0x401, "TabList", kConvTabListSize),

    IntSetting(0x501, "NewLine", 0),
    IntSetting(0x502, "NumericKeypad", 1),
    IntSetting(0x503, "CursorKeys", 1),
    IntSetting(0x504, "MarginBell", 0),
    IntSetting(0x505, "WarningBell", 1),
    IntSetting(0x506, "BackArrow", 1),
    IntSetting(0x507, "NumLock", 0),

    StringSetting(0x601, "Name"),
    StringSetting(0x602, "Proxy"),
    IntSetting(0x603, "Type", 0),
    IntSetting(0x604, "Port", 0),
    IntSetting(0x605, "Speed", 0),
    IntSetting(0x606, "Parity", 0),
    IntSetting(0x607, "StopBits", 0),
    IntSetting(0x608, "DataLength", 0),
    IntSetting(0x609, "LocalEcho", 0),
    IntSetting(0x60a, "Local", 0),

    IntSetting(0x701, "UPSS", 1),
    IntSetting(0x702, "SuppleSet1", 1),
    IntSetting(0x703, "SuppleSet2", 4),
    IntSetting(0x704, "NRC", 0),

    BlobSetting(0x801, "Palette", kConvPaletteSize),
    BlobSetting(0x802, "BackColor", kConvColorMapSize),
    BlobSetting(0x803, "ForeColor", kConvColorMapSize),
    BlobSetting(0x804, "Mapped", kConvColorMapSize),

    IntSetting(0x901, "Maximize", 1),
    IntSetting(0x902, "CopySpace", 0),
    IntSetting(0x903, "AutoClose", 1),
    IntSetting(0x904, "AutoExit", 0),
    IntSetting(0x905, "History", 1),
    IntSetting(0x906, "FitFont", 1),
    IntSetting(0x907, "LoginScript", 0),
    StringSetting(0x908, "UserID"),
    StringSetting(0x909, "Password"),
    StringSetting(0x90a, "Script"),
    IntSetting(0x90b, "CaptureDebug", 0),
    IntSetting(0x90c, "AutoCopy", 0),
    StringSetting(0x90d, "Title"),

    ArraySetting(0xb01, "Caption", kConvButtonCount, SE_TEXT),
    ArraySetting(0xb02, "String", kConvButtonCount, SE_TEXT),
    ArraySetting(0xb03, "Action", kConvButtonCount, SE_INT),

    IntSetting(0xc01, "Height", 0),
    IntSetting(0xc02, "Width", 0),
    IntSetting(0xc03, "Maximized", 0),
    IntSetting(0xc04, "ButtonBar", 0),
    IntSetting(0xc05, "ToolBar", 0),
    IntSetting(0xc06, "StatusBar", 0),

    EndOfSchema(),
};
