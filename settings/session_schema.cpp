/*
 * Defines the session schema: one descriptor per setting with its record id, key name, kind and
 * default, ending in an end marker. The blob defaults for the tab stops and the colour palette are
 * built at compile time by constexpr helpers, and their rows point at the resulting arrays.
 * FindSessionSetting finds a row by its key name.
 */
#include "settings/session_schema.h"

#include <array>

namespace {

// Tab stops every eight columns counting from column 0: columns 8, 16, ..., 128.
constexpr std::array<uint8_t, kTabListSize> MakeDefaultTabs() {
    // tabs{} starts with no stops, so column 0 and every column that is not a multiple of 8 stay
    // 0.
    std::array<uint8_t, kTabListSize> tabs{};
    for (int column = 8; column < kTabListSize; column += 8) {
        tabs[column] = 1;
    }
    return tabs;
}

struct Rgb {
    uint8_t red, green, blue;
};

// The 16 screen colours; index 3 is blue and 4 olive.
constexpr Rgb kDefaultColors[16] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {0, 0, 128},     {128, 128, 0}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},   {0, 0, 255},
    {255, 255, 0}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Each colour as the little-endian word 0x00BBGGRR.
constexpr std::array<uint8_t, kPaletteSize> MakeDefaultPalette() {
    // The fourth byte of each colour is left 0, as the 0x00BBGGRR word requires.
    std::array<uint8_t, kPaletteSize> palette{};
    for (int i = 0; i < 16; ++i) {
        // Example: colour 9, {255, 0, 0}, fills bytes 36 to 38 with FF 00 00, and byte 39 stays 0.
        palette[i * 4] = kDefaultColors[i].red;
        palette[i * 4 + 1] = kDefaultColors[i].green;
        palette[i * 4 + 2] = kDefaultColors[i].blue;
    }
    return palette;
}

// Namespace-scope constexpr arrays have static storage, so the data() pointers handed to the rows
// stay valid for the whole run of the program.
constexpr std::array<uint8_t, kTabListSize> kDefaultTabs = MakeDefaultTabs();
constexpr std::array<uint8_t, kPaletteSize> kDefaultPalette = MakeDefaultPalette();

}  // namespace

// The user id and the password are sent byte for byte (SendRaw), whatever
// characters they hold; only the line end is written in key notation.
const char kDefaultLoginScript[] =
    "term.Wait(\"name:|NAME:|login:|LOGIN:\");\r\n"
    "term.SendRaw(term.UserID);\r\n"
    "term.Send(\"<CR>\");\r\n"
    "term.Wait(\"word:|WORD:\");\r\n"
    "term.SendRaw(term.Password);\r\n"
    "term.Send(\"<CR>\");\r\n";

// The extra slot holds EndOfSchema. Rows are written to the file in this order, and each id serves
// as the record tag. Changing an id makes older files' records for it unknown, so they are
// skipped. Changing the kind of an existing id makes those files fail with CFormatError. Height to
// ChatLine are the rows the WindowStateHook fills before a save, and the two savedWhenChanged rows
// reach a file only when they differ from their defaults.
const SettingDescriptor kSessionSchema[setting::Count + 1] = {
    IntSetting(0x101, "CursorType", 0),
    IntSetting(0x102, "CursorVisible", 1),
    IntSetting(0x103, "DarkScreen", 1),
    IntSetting(0x104, "CursorBlink", 1),
    IntSetting(0x105, "LineDraw", 0),
    StringSetting(0x106, "FontName", "Courier New"),
    IntSetting(0x107, "FontSize", 9),
    IntSetting(0x108, "FontBold", 0),
    StringSetting(0x109, "FontName132", "Courier New"),
    IntSetting(0x10a, "FontSize132", 9),
    IntSetting(0x10b, "FontBold132", 0),
    IntSetting(0x10c, "FontUse80", 1),

    IntSetting(0x201, "FFNeeded", 0),
    IntSetting(0x202, "Redirect", 0),
    StringSetting(0x203, "DriverName"),
    StringSetting(0x204, "PrinterName"),
    BlobSetting(0x205, "PrinterParam", kPrinterParamSize),
    IntSetting(0x206, "DefaultPrinter", 1),
    StringSetting(0x207, "PrintFontName", "Courier New"),
    IntSetting(0x208, "PrintFontSize", 9),
    IntSetting(0x209, "PrintFontBold", 0),

    IntSetting(0x301, "Interpret", 1),
    IntSetting(0x302, "AutoWrap", 0),
    IntSetting(0x303, "8BitChars", 0),
    IntSetting(0x304, "TermID", 2),
    StringSetting(0x305, "AnswerBack"),
    IntSetting(0x306, "HideABM", 0),
    IntSetting(0x307, "Columns", kNarrowColumns),
    IntSetting(0x308, "Lines", 24),
    IntSetting(0x309, "Pages", 6),
    IntSetting(0x30a, "SaveLines", 800),

    BlobSetting(0x401, "TabList", kTabListSize, kDefaultTabs.data()),

    IntSetting(0x501, "NewLine", 0),
    IntSetting(0x502, "NumericKeypad", 1),
    IntSetting(0x503, "CursorKeys", 1),
    IntSetting(0x504, "MarginBell", 0),
    IntSetting(0x505, "WarningBell", 1),
    IntSetting(0x506, "BackArrow", 1),
    IntSetting(0x507, "NumLock", 0),

    StringSetting(0x601, "HostName"),
    StringSetting(0x602, "Proxy"),
    IntSetting(0x603, "HostType", 0),
    IntSetting(0x604, "Port", 0),
    IntSetting(0x605, "Speed", 0),
    IntSetting(0x606, "Parity", 0),
    IntSetting(0x607, "StopBits", 0),
    IntSetting(0x608, "DataLength", 0),
    IntSetting(0x609, "LocalEcho", 0),
    IntSetting(0x60a, "Local", 0),
    IntSetting(0x60b, "FlowControl", 0),

    IntSetting(0x701, "UPSS", 1),
    IntSetting(0x702, "PrimarySet", 1),
    IntSetting(0x703, "SecondarySet", 4),
    IntSetting(0x704, "NRC", 0),

    BlobSetting(0x801, "Palette", kPaletteSize, kDefaultPalette.data()),
    BlobSetting(0x802, "BackColor", kColorMapSize),
    BlobSetting(0x803, "ForeColor", kColorMapSize),
    BlobSetting(0x804, "Mapped", kColorMapSize),

    IntSetting(0x901, "Maximize", 1),
    IntSetting(0x902, "CopySpace", 0),
    IntSetting(0x903, "AutoClose", 1),
    IntSetting(0x904, "AutoExit", 0),
    IntSetting(0x905, "History", 1),
    IntSetting(0x906, "FitFont", 1),
    IntSetting(0x907, "LoginScript", 0),
    StringSetting(0x908, "UserID"),
    StringSetting(0x909, "Password"),
    StringSetting(0x90a, "Script", kDefaultLoginScript),
    IntSetting(0x90b, "CaptureDebug", 0),
    IntSetting(0x90c, "AutoCopy", 0),
    StringSetting(0x90d, "Title"),
    IntSetting(0x90e, "HostScript", 0),

    ArraySetting(0xb01, "ButtonCaption", kButtonCount, SE_TEXT),
    ArraySetting(0xb02, "ButtonString", kButtonCount, SE_TEXT),
    ArraySetting(0xb03, "ButtonAction", kButtonCount, SE_INT),

    IntSetting(0xc01, "Height", 0),
    IntSetting(0xc02, "Width", 0),
    IntSetting(0xc03, "Maximized", 0),
    IntSetting(0xc04, "ButtonBar", 0),
    IntSetting(0xc05, "ToolBar", 0),
    IntSetting(0xc06, "StatusBar", 0),
    IntSetting(0xc07, "ChatLine", 0),

    SavedWhenChanged(StringSetting(0xd01, "SshKeyFile")),
    SavedWhenChanged(IntSetting(0xd02, "SshLoginScript", 0)),

    EndOfSchema(),
};

// Compares the key with each row before the end marker, in order, and returns the first match, or
// -1 when none matches.
int FindSessionSetting(std::string_view key) {
    for (int i = 0; i < setting::Count; ++i) {
        if (key == kSessionSchema[i].key) {
            return i;
        }
    }
    return -1;
}
