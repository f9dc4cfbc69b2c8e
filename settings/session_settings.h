// The settings of one session: the generic store bound to the session schema,
// the change flags it records while another store is applied to it, and
// helpers for the settings that several parts of the program share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "settings/session_schema.h"
#include "settings/setting_store.h"

// What must be refreshed after settings changed. The caller zeroes the record
// before use; each consumer clears the flags it has handled.
struct CTermChanges {
    int32_t clearHistory = 0;
    int32_t pageFormat = 0;  // set by the engine while it handles pagesFromSettings
    int32_t pagesFromSettings = 0;
    int32_t viewsLayout = 0;
    int32_t repaint = 0;
    int32_t title = 0;
    int32_t fonts = 0;
    int32_t caret = 0;
    int32_t resetMargins = 0;
    int32_t historySize = 0;
    int32_t buttons = 0;
    int32_t numLock = 0;
    int32_t transport = 0;
    // 1 stops (starts) auto print; any other nonzero value stops (starts) the
    // printer controller. The store never sets these two.
    int32_t printStop = 0;
    int32_t printStart = 0;

    bool operator==(const CTermChanges&) const = default;
    bool Any() const { return *this != CTermChanges{}; }
};

// Foreground and background palette indexes for one attribute word.
struct AttributeColors {
    bool mapped = false;
    int foreground = 0;
    int background = 0;
};

// What a palette button does: 0 Send Sequence, 1 Execute Script, 2 Run Script File.
struct ButtonDefinition {
    int32_t action = 0;
    std::string string;
};

class CSessionSettings : public CSettingStore {
public:
    CSessionSettings() : CSettingStore(kSessionSchema) {}

    void SetPageLayout(int pages, int lines, int columns);

    // Tab stops: one byte per column 0..131 of TabList.
    void ClearTabStops();
    void SetTabStop(int column, bool on);
    // The first stop after `column` (131 when none); -1 for a column outside 0..130.
    int NextTabStop(int column) const;

    // Palette entry 0..15 as 0x00BBGGRR.
    uint32_t GetPaletteColor(int i) const;
    void SetPaletteColor(int i, uint32_t color);

    // The colour map, indexed by the attribute bits bold 1, underline 2, blink 4, reverse 8.
    int IsAttributeMapped(int attr) const;
    void SetAttributeMapping(int attr, int foreground, int background);
    void SetAttributeMappingWhere(int bold, int underline, int blink, int reverse, int foreground,
                                  int background);
    AttributeColors GetAttributeColors(uint16_t attrWord) const;
    bool IsMappingIndependentOf(int bit) const;

    // The printer the session prints on. With DefaultPrinter set it is the
    // platform's default printer and has no parameters; otherwise the stored one
    // (parameters empty while the stored block is all zero, that is none chosen).
    PrinterChoice GetPrinter(IPlatform& platform) const;
    void SetPrinter(int useDefault, std::string_view driver, std::string_view device,
                    std::span<const uint8_t> parameters);
    // Runs the platform's print-setup dialog; on OK records the choice and returns true.
    bool PrintSetup(IPlatform& platform);

    // Palette buttons 0..31.
    std::string GetButtonCaption(int i) const;
    ButtonDefinition GetButton(int i) const;
    void SetButton(int i, std::string_view caption, int32_t action, std::string_view string);

protected:
    // Records in `context` (when given) which refreshes the change needs; always agrees.
    bool NotifyChange(CTermChanges* context, int index, int element, const SettingNewValue& value) override;
};
