/*
 * Binds the generic store to the session schema and adds typed helpers over its rows. NotifyChange
 * turns a changed row index into refresh flags of a CTermChanges record through the kChangeRules
 * table; ApplyFrom and the by-key setters consult it before each write. The other helpers read and
 * write fixed rows directly by index and raise no flags. They cover tab stops as one byte per
 * column in TabList, palette entries as four little-endian bytes in Palette, and the colour map as
 * the parallel blocks Mapped, ForeColor and BackColor indexed by the low four attribute bits. They
 * also cover the printer choice and the palette buttons, held as three parallel arrays.
 */
#include "settings/session_settings.h"

#include <algorithm>

using namespace setting;

namespace {

// Which flag a change of the settings from `first` to `last` (inclusive) raises.
struct ChangeRule {
    // An inclusive range of schema indexes, so multi-row ranges depend on the enum order that the
    // static_asserts below pin.
    int first;
    int last;
    // The member of CTermChanges set to 1 when an index inside the range changes.
    int32_t CTermChanges::*flag;
};

// One index may fall in several rules and then raises every matching flag: a change of Columns
// sets clearHistory, pagesFromSettings, viewsLayout and resetMargins.
constexpr ChangeRule kChangeRules[] = {
    {Columns, Columns, &CTermChanges::clearHistory},
    {History, History, &CTermChanges::clearHistory},
    {Columns, Pages, &CTermChanges::pagesFromSettings},
    {Columns, Pages, &CTermChanges::viewsLayout},
    {FitFont, FitFont, &CTermChanges::viewsLayout},
    {DarkScreen, DarkScreen, &CTermChanges::repaint},
    {Palette, Mapped, &CTermChanges::repaint},
    {Title, Title, &CTermChanges::title},
    {FontName, FontUse80, &CTermChanges::fonts},
    {CursorType, CursorVisible, &CTermChanges::caret},
    {CursorBlink, CursorBlink, &CTermChanges::caret},
    {Columns, Pages, &CTermChanges::resetMargins},
    {SaveLines, SaveLines, &CTermChanges::historySize},
    {ButtonCaption, ButtonCaption, &CTermChanges::buttons},
    {NumericKeypad, NumericKeypad, &CTermChanges::numLock},
    {NumLock, NumLock, &CTermChanges::numLock},
    // FlowControl belongs here too: a live serial port must learn of it.
    {HostName, FlowControl, &CTermChanges::transport},
};

// Columns..Pages covers exactly Columns, Lines and Pages, and Palette..Mapped exactly its four
// colour rows, only while these stay adjacent in the enum.
static_assert(Lines == Columns + 1 && Pages == Columns + 2);
static_assert(Mapped == Palette + 3 && FlowControl == Local + 1);

// Palette entries served by the accessors, four bytes each, 64 bytes in all as kPaletteSize.
constexpr int kColorCount = 16;

}  // namespace

// Ignores element and value; with no context the change still goes ahead with nothing recorded.
// Flags are only set, never cleared, so one record gathers the effects of many changes until its
// consumers clear them.
bool CSessionSettings::NotifyChange(CTermChanges* context, int index, int, const SettingNewValue&) {
    if (context == nullptr) {
        return true;
    }
    for (const ChangeRule& rule : kChangeRules) {
        if (index >= rule.first && index <= rule.last) {
            context->*rule.flag = 1;
        }
    }
    return true;
}

// Writes through SetInt, which bypasses NotifyChange, so no refresh flags result from a new
// layout.
void CSessionSettings::SetPageLayout(int pages, int lines, int columns) {
    SetInt(Pages, pages);
    SetInt(Lines, lines);
    SetInt(Columns, columns);
}

void CSessionSettings::ClearTabStops() {
    std::fill_n(GetBlob(TabList), kTabListSize, 0);
}

void CSessionSettings::SetTabStop(int column, bool on) {
    // Columns outside the list are ignored.
    if (column >= 0 && column < kTabListSize) {
        GetBlob(TabList)[column] = on ? 1 : 0;
    }
}

int CSessionSettings::NextTabStop(int column) const {
    // The last column has no column after it and also yields -1. With stops at 8 and 16, column 8
    // gives 16, and column 16 with no later stop gives kTabListSize - 1, the last column.
    if (column < 0 || column > kTabListSize - 2) {
        return -1;
    }
    const uint8_t* tabs = GetBlob(TabList);
    for (int next = column + 1; next < kTabListSize; ++next) {
        if (tabs[next] != 0) {
            return next;
        }
    }
    return kTabListSize - 1;
}

uint32_t CSessionSettings::GetPaletteColor(int i) const {
    // Out-of-range indexes return 0, the same value as a stored all-zero entry.
    if (i < 0 || i >= kColorCount) {
        return 0;
    }
    const uint8_t* entry = GetBlob(Palette) + i * 4;
    // Byte 0 is the lowest byte: stored bytes 10 20 30 00 (hex) read as 0x00302010.
    return static_cast<uint32_t>(entry[0]) | (static_cast<uint32_t>(entry[1]) << 8) |
           (static_cast<uint32_t>(entry[2]) << 16) | (static_cast<uint32_t>(entry[3]) << 24);
}

void CSessionSettings::SetPaletteColor(int i, uint32_t color) {
    if (i < 0 || i >= kColorCount) {
        return;
    }
    uint8_t* entry = GetBlob(Palette) + i * 4;
    for (int b = 0; b < 4; ++b) {
        entry[b] = static_cast<uint8_t>(color >> (8 * b));
    }
}

int CSessionSettings::IsAttributeMapped(int attr) const {
    // attr & 15 keeps any attribute value inside the 16-entry map; the result is the stored byte,
    // nonzero when mapped.
    return GetBlob(Mapped)[attr & 15];
}

void CSessionSettings::SetAttributeMapping(int attr, int foreground, int background) {
    int c = attr & 15;
    // A negative colour unmaps the attribute; its ForeColor and BackColor bytes keep their old
    // values, but GetAttributeColors no longer reads them.
    if (foreground < 0 || background < 0) {
        GetBlob(Mapped)[c] = 0;
        return;
    }
    GetBlob(Mapped)[c] = 1;
    // Colours are truncated to one byte.
    GetBlob(ForeColor)[c] = static_cast<uint8_t>(foreground);
    GetBlob(BackColor)[c] = static_cast<uint8_t>(background);
}

void CSessionSettings::SetAttributeMappingWhere(int bold, int underline, int blink, int reverse,
                                                int foreground, int background) {
    // A -1 lets either value of that bit match: bold 1 with the rest -1 selects all odd indexes 1,
    // 3, ..., 15, eight attributes.
    const int wanted[4] = {bold, underline, blink, reverse};
    for (int c = 0; c < 16; ++c) {
        bool matches = true;
        for (int bit = 0; bit < 4; ++bit) {
            if (wanted[bit] != -1 && wanted[bit] != ((c >> bit) & 1)) {
                matches = false;
            }
        }
        if (matches) {
            SetAttributeMapping(c, foreground, background);
        }
    }
}

AttributeColors CSessionSettings::GetAttributeColors(uint16_t attrWord) const {
    int c = attrWord & 15;
    if (GetBlob(Mapped)[c] != 0) {
        return {true, GetBlob(ForeColor)[c], GetBlob(BackColor)[c]};
    }
    // Unmapped attributes take their colours from the word itself: 0x5A03 gives index 3,
    // foreground 10 from bits 8-11 and background 5 from bits 12-15.
    return {false, (attrWord >> 8) & 15, (attrWord >> 12) & 15};
}

// True when toggling the bit never changes the mapping. Each pair c and c | mask, such as 0 and 1
// for bit 0, must agree on Mapped and, where mapped, on both colours. Bits outside 0..3 give
// false.
bool CSessionSettings::IsMappingIndependentOf(int bit) const {
    if (bit < 0 || bit > 3) {
        return false;
    }
    const uint8_t* mapped = GetBlob(Mapped);
    const uint8_t* fore = GetBlob(ForeColor);
    const uint8_t* back = GetBlob(BackColor);
    const int mask = 1 << bit;
    for (int c = 0; c < 16; ++c) {
        if ((c & mask) != 0) {
            continue;
        }
        int d = c | mask;
        if (mapped[c] != mapped[d]) {
            return false;
        }
        if (mapped[c] != 0 && (fore[c] != fore[d] || back[c] != back[d])) {
            return false;
        }
    }
    return true;
}

PrinterChoice CSessionSettings::GetPrinter(IPlatform& platform) const {
    PrinterChoice choice;
    if (GetInt(DefaultPrinter) != 0) {
        // "device,driver,port": each part may be empty.
        std::string entry = platform.DefaultPrinterEntry();
        // "dev,drv,port" gives device dev and driver drv; an entry with no comma is all device
        // with an empty driver; the port part is dropped.
        size_t first = entry.find(',');
        choice.device = entry.substr(0, first);
        if (first != std::string::npos) {
            size_t second = entry.find(',', first + 1);
            choice.driver =
                entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        }
        return choice;
    }
    choice.device = GetString(PrinterName);
    choice.driver = GetString(DriverName);
    const uint8_t* block = GetBlob(PrinterParam);
    // An all-zero block counts as no parameters chosen, so parameters stays empty.
    if (std::any_of(block, block + kPrinterParamSize, [](uint8_t b) { return b != 0; })) {
        choice.parameters.assign(block, block + kPrinterParamSize);
    }
    return choice;
}

void CSessionSettings::SetPrinter(int useDefault, std::string_view driver, std::string_view device,
                                  std::span<const uint8_t> parameters) {
    SetInt(DefaultPrinter, useDefault);
    // Choosing the default leaves the stored driver, name and parameters as they were.
    if (useDefault != 0) {
        return;
    }
    SetString(DriverName, driver);
    SetString(PrinterName, device);
    // A shorter record leaves zeros after it rather than bytes of an older choice.
    uint8_t* block = GetBlob(PrinterParam);
    std::fill_n(block, kPrinterParamSize, 0);
    SetBlob(PrinterParam, parameters.data(), parameters.size());
}

bool CSessionSettings::PrintSetup(IPlatform& platform) {
    PrinterChoice choice = GetPrinter(platform);
    if (!platform.PrintSetup(choice)) {
        return false;
    }
    // The result is stored as an explicit printer, so DefaultPrinter becomes 0 even when the
    // session had used the default one.
    SetPrinter(0, choice.driver, choice.device, choice.parameters);
    return true;
}

std::string CSessionSettings::GetButtonCaption(int i) const {
    // The button accessors do not check i; it must be an element index of the button arrays.
    return GetElementString(ButtonCaption, i);
}

ButtonDefinition CSessionSettings::GetButton(int i) const {
    return {GetElement(ButtonAction, i), GetElementString(ButtonString, i)};
}

void CSessionSettings::SetButton(int i, std::string_view caption, int32_t action, std::string_view string) {
    SetElementString(ButtonCaption, i, caption);
    SetElement(ButtonAction, i, action);
    SetElementString(ButtonString, i, string);
}
