/*
 * Tests the in-memory session settings store by itself: tab stops, attribute colour mapping,
 * palette encoding, buttons and page layout, printer choice, and the change flags ApplyFrom raises
 * when it copies one store into another. CTestPlatform supplies the default printer entry and the
 * print setup result and records what each setup dialog was primed with. The store's columns run
 * from 0 to 131, and the last column acts as a tab stop whatever the list holds.
 */
#include "settings/session_settings.h"

#include <gtest/gtest.h>

#include "tests/common/test_platform.h"

using namespace setting;

namespace {

TEST(TabStops, NextTabStop) {
    CSessionSettings store;
    // Default stops fall every 8 columns; past the last one, column 131 is returned (128 and 130
    // give 131), and from 131 or a negative column there is none, -1.
    EXPECT_EQ(store.NextTabStop(0), 8);
    EXPECT_EQ(store.NextTabStop(8), 16);
    EXPECT_EQ(store.NextTabStop(128), 131);
    EXPECT_EQ(store.NextTabStop(130), 131);
    EXPECT_EQ(store.NextTabStop(131), -1);
    EXPECT_EQ(store.NextTabStop(-1), -1);
    store.SetTabStop(131, true);
    EXPECT_EQ(store.NextTabStop(129), 131);
    store.ClearTabStops();
    // With every stop cleared, column 131 is still returned as a stop.
    EXPECT_EQ(store.NextTabStop(0), 131);
    store.SetTabStop(3, true);
    EXPECT_EQ(store.NextTabStop(0), 3);
    store.SetTabStop(3, false);
    EXPECT_EQ(store.NextTabStop(0), 131);
}

TEST(TabStops, OutOfRangeColumnsChangeNothing) {
    CSessionSettings store;
    CSessionSettings before;
    // Columns 132 and -1 lie outside 0 to 131 and leave the tab list as it was.
    store.SetTabStop(132, true);
    store.SetTabStop(-1, true);
    EXPECT_TRUE(store.SameValue(before, TabList));
}

TEST(ColorMap, MappingAndColors) {
    CSessionSettings store;
    store.SetAttributeMapping(5, 2, 3);
    EXPECT_EQ(store.IsAttributeMapped(5), 1);
    EXPECT_EQ(store.IsAttributeMapped(0x15), 1);  // only the low four bits count
    // A foreground of -1 unmaps attribute 5 but leaves its stored colours in place.
    store.SetAttributeMapping(5, -1, 3);
    EXPECT_EQ(store.IsAttributeMapped(5), 0);
    EXPECT_EQ(store.GetBlob(ForeColor)[5], 2);  // colours kept
    EXPECT_EQ(store.GetBlob(BackColor)[5], 3);

    // In 0x7102 the low nibble 2 picks the attribute, while unmapped colours come from the word
    // itself: foreground 1 and background 7.
    AttributeColors plain = store.GetAttributeColors(0x7102);
    EXPECT_FALSE(plain.mapped);
    EXPECT_EQ(plain.foreground, 1);
    EXPECT_EQ(plain.background, 7);
    // Once attribute 2 is mapped, the same word takes the mapped colours 9 and 4.
    store.SetAttributeMapping(2, 9, 4);
    AttributeColors mapped = store.GetAttributeColors(0x7102);
    EXPECT_TRUE(mapped.mapped);
    EXPECT_EQ(mapped.foreground, 9);
    EXPECT_EQ(mapped.background, 4);
}

TEST(ColorMap, MappingWhereAndIndependence) {
    CSessionSettings store;
    // The first four arguments are conditions on attribute bits 0 to 3 (1 set, 0 clear, -1 either)
    // and the last two are colours, so every combination with bit 0 set is mapped.
    store.SetAttributeMappingWhere(1, -1, -1, -1, 4, 0);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(store.IsAttributeMapped(c), c & 1) << c;
    }
    // The argument is a bit index: only bit 0 decides mapping here, so bits 1 and 3 do not matter
    // and bit 0 does.
    EXPECT_TRUE(store.IsMappingIndependentOf(1));
    EXPECT_TRUE(store.IsMappingIndependentOf(3));
    EXPECT_FALSE(store.IsMappingIndependentOf(0));

    // Same Mapped values but other colours make a bit matter.
    store.SetAttributeMapping(1 | 2, 5, 0);
    EXPECT_FALSE(store.IsMappingIndependentOf(1));
    store.SetAttributeMappingWhere(0, 1, 0, 1, 6, 7);  // exactly combination 10
    EXPECT_EQ(store.IsAttributeMapped(10), 1);
    EXPECT_EQ(store.IsAttributeMapped(8), 0);
}

TEST(Palette, ColorsAreLittleEndianWords) {
    CSessionSettings store;
    store.SetPaletteColor(15, 0x00112233);
    // Each colour is a little-endian word at offset index*4, so colour 15 starts at byte 60 with
    // 0x33, and byte 62 holds 0x11.
    EXPECT_EQ(store.GetBlob(Palette)[60], 0x33);
    EXPECT_EQ(store.GetBlob(Palette)[62], 0x11);
    EXPECT_EQ(store.GetPaletteColor(15), 0x00112233u);
    store.SetPaletteColor(16, 1);  // ignored
    // Index 16 is outside the 16 colours and reads back as 0.
    EXPECT_EQ(store.GetPaletteColor(16), 0u);
}

TEST(Buttons, SetAndGet) {
    CSessionSettings store;
    store.SetButton(0, "Login", 1, "term.Send(\"x\");");
    ButtonDefinition button = store.GetButton(0);
    EXPECT_EQ(button.action, 1);
    EXPECT_EQ(button.string, "term.Send(\"x\");");
    EXPECT_EQ(store.GetButtonCaption(0), "Login");
    // Arguments are pages, lines and columns, in that order.
    store.SetPageLayout(4, 36, 132);
    EXPECT_EQ(store.GetInt(Pages), 4);
    EXPECT_EQ(store.GetInt(Lines), 36);
    EXPECT_EQ(store.GetInt(Columns), 132);
}

TEST(Printer, DefaultPrinterEntry) {
    struct Case {
        const char* entry;
        const char* device;
        const char* driver;
    };
    const Case cases[] = {
        {"A,B,C", "A", "B"}, {"Laser", "Laser", ""}, {"", "", ""}, {",,,", "", ""}, {"A,B", "A", "B"},
    };
    CSessionSettings store;
    store.SetString(PrinterName, "stored");
    store.GetBlob(PrinterParam)[0] = 1;
    for (const Case& c : cases) {
        CTestPlatform platform;
        platform.defaultPrinterEntry = c.entry;
        // With the default-printer setting at its initial value, the stored name and parameters
        // are passed over and the choice comes from the platform entry, with empty parameters.
        PrinterChoice choice = store.GetPrinter(platform);
        EXPECT_EQ(choice.device, c.device) << c.entry;
        EXPECT_EQ(choice.driver, c.driver) << c.entry;
        EXPECT_TRUE(choice.parameters.empty());
    }
}

TEST(Printer, StoredPrinterAndSetup) {
    CSessionSettings store;
    CTestPlatform platform;
    platform.defaultPrinterEntry = "Def,drv,port";
    // The first argument 0 selects the stored printer; the 200 parameter bytes are cut to the
    // 148-byte block.
    store.SetPrinter(0, "pdrv", "pdev", std::vector<uint8_t>(200, 7));
    PrinterChoice stored = store.GetPrinter(platform);
    EXPECT_EQ(stored.device, "pdev");
    EXPECT_EQ(stored.driver, "pdrv");
    EXPECT_EQ(stored.parameters, std::vector<uint8_t>(148, 7));

    // A cancelled setup changes nothing.
    store.SetPrinter(1, "", "", {});
    platform.printSetupAccepts = false;
    EXPECT_FALSE(store.PrintSetup(platform));
    // SetPrinter(1, ...) selected the system default, and a cancelled dialog leaves that choice.
    EXPECT_EQ(store.GetInt(DefaultPrinter), 1);
    ASSERT_EQ(platform.printSetupPrimes.size(), 1u);
    // The dialog is primed with the device taken from the default entry.
    EXPECT_EQ(platform.printSetupPrimes[0].device, "Def");

    // A confirmed one is recorded; a short block leaves zeros, not the old bytes.
    platform.printSetupAccepts = true;
    platform.printSetupResult = {"newdrv", "newdev", std::vector<uint8_t>(10, 3)};
    EXPECT_TRUE(store.PrintSetup(platform));
    EXPECT_EQ(store.GetInt(DefaultPrinter), 0);
    EXPECT_EQ(store.GetString(PrinterName), "newdev");
    EXPECT_EQ(store.GetString(DriverName), "newdrv");
    EXPECT_EQ(store.GetBlob(PrinterParam)[9], 3);
    EXPECT_EQ(store.GetBlob(PrinterParam)[10], 0);

    // A block chosen through the setup comes back unchanged.
    std::vector<uint8_t> block(148);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i + 1);
    }
    platform.printSetupResult = {"d", "e", block};
    EXPECT_TRUE(store.PrintSetup(platform));
    // A full 148-byte block round trips unchanged and then primes the next setup.
    EXPECT_EQ(store.GetPrinter(platform).parameters, block);
    EXPECT_TRUE(store.PrintSetup(platform));
    EXPECT_EQ(platform.printSetupPrimes.back().parameters, block);
}

// Which flags a change of one setting raises, through ApplyFrom.
TEST(TermChanges, ApplyFromRaisesTheFlagsOfEachSetting) {
    using F = int32_t CTermChanges::*;
    struct Case {
        int index;
        std::vector<F> flags;
    };
    const Case cases[] = {
        {Lines, {&CTermChanges::pagesFromSettings, &CTermChanges::viewsLayout, &CTermChanges::resetMargins}},
        {Columns,
         {&CTermChanges::clearHistory, &CTermChanges::pagesFromSettings, &CTermChanges::viewsLayout,
          &CTermChanges::resetMargins}},
        {Pages, {&CTermChanges::pagesFromSettings, &CTermChanges::viewsLayout, &CTermChanges::resetMargins}},
        {History, {&CTermChanges::clearHistory}},
        {FitFont, {&CTermChanges::viewsLayout}},
        {DarkScreen, {&CTermChanges::repaint}},
        {Palette, {&CTermChanges::repaint}},
        {Mapped, {&CTermChanges::repaint}},
        {Title, {&CTermChanges::title}},
        {FontName, {&CTermChanges::fonts}},
        {FontUse80, {&CTermChanges::fonts}},
        {CursorType, {&CTermChanges::caret}},
        {CursorVisible, {&CTermChanges::caret}},
        {CursorBlink, {&CTermChanges::caret}},
        {SaveLines, {&CTermChanges::historySize}},
        {ButtonCaption, {&CTermChanges::buttons}},
        {ButtonString, {}},
        {NumericKeypad, {&CTermChanges::numLock}},
        {NumLock, {&CTermChanges::numLock}},
        {HostName, {&CTermChanges::transport}},
        {Local, {&CTermChanges::transport}},
        {FlowControl, {&CTermChanges::transport}},
        {UPSS, {}},
        {TermID, {}},
        {LineDraw, {}},
        {HostScript, {}},
        {ChatLine, {}},
    };
    for (const Case& c : cases) {
        CSessionSettings target;
        CSessionSettings source;
        // Each setting is changed by its kind: ints incremented, strings replaced, the first blob
        // byte flipped, and element 31 of an array replaced.
        switch (kSessionSchema[c.index].Kind()) {
            case SK_INT:
                source.SetInt(c.index, source.GetInt(c.index) + 1);
                break;
            case SK_STRING:
                source.SetString(c.index, "changed");
                break;
            case SK_BLOB:
                source.GetBlob(c.index)[0] ^= 1;
                break;
            case SK_ARRAY:
                source.SetElementString(c.index, 31, "changed");
                break;
        }
        CTermChanges changes;
        // ApplyFrom copies source into target and sets a flag in changes for each effect the
        // copied settings need.
        target.ApplyFrom(source, &changes);
        CTermChanges expected;
        for (F flag : c.flags) {
            expected.*flag = 1;
        }
        // Flags not listed must stay zero; ButtonString, UPSS, TermID, LineDraw, HostScript and
        // ChatLine raise none.
        EXPECT_EQ(changes, expected) << kSessionSchema[c.index].key;
        EXPECT_TRUE(target.SameValue(source, c.index));
    }
}

TEST(TermChanges, IdenticalStoresChangeNothing) {
    CSessionSettings a;
    CSessionSettings b;
    CTermChanges changes;
    // Copying from an equal store raises no flag.
    a.ApplyFrom(b, &changes);
    EXPECT_FALSE(changes.Any());
}

}  // namespace
