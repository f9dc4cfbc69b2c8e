/*
 * Tests the generic setting store and the session schema built on it. A small schema with one row
 * of each kind shows that the store works from whatever descriptor table it is given. The session
 * tests cover row lookup, defaults, reset, blob copying, copying between stores, change
 * notification through the NotifyChange hook, and key-based reads and writes through
 * CSettingValue. Values are addressed by row index, so each test builds a fresh store and reads
 * back by index, id or key.
 */
#include "settings/setting_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "settings/session_settings.h"

using namespace setting;

namespace {

// A small schema of every kind, to check the store is not tied to the session schema.
constexpr uint8_t kSmallBlock[4] = {1, 2, 3, 4};
// Rows are addressed by position: 0 Number, 1 Text, 2 Block, 3 Numbers, 4 Texts. EndOfSchema only
// marks the end and is not counted, so RowCount is 5.
constexpr SettingDescriptor kSmallSchema[] = {
    IntSetting(0x101, "Number", 7),
    StringSetting(0x102, "Text", "abc"),
    BlobSetting(0x103, "Block", 4, kSmallBlock),
    ArraySetting(0x104, "Numbers", 3, SE_INT),
    ArraySetting(0x105, "Texts", 2, SE_TEXT),
    EndOfSchema(),
};

// Records every NotifyChange and refuses changes of one index.
class CRecordingStore : public CSettingStore {
public:
    CRecordingStore() : CSettingStore(kSmallSchema) {}
    // One NotifyChange as seen by the hook: the row index and the element passed with it.
    struct Call {
        int index;
        int element;
    };
    std::vector<Call> calls;
    // -1 matches no row index, so by default every change is accepted.
    int refuse = -1;

protected:
    // Returning false refuses the change, and ApplyFrom then keeps the old value, as row 2 does in
    // the refusal test.
    bool NotifyChange(CTermChanges*, int index, int element, const SettingNewValue&) override {
        calls.push_back({index, element});
        return index != refuse;
    }
};

// The expected words hold the size in the upper 16 bits and the kind in the low bits. 148 is 0x94
// and SK_BLOB gives 2, so the word is 0x00940002; 32 is 0x20 with SK_ARRAY 3. The session rows
// PrinterParam and ButtonCaption must carry these same words.
TEST(SettingKindSize, PacksKindAndSize) {
    EXPECT_EQ(SettingKindSize(SK_BLOB, 148), 0x00940002u);
    EXPECT_EQ(SettingKindSize(SK_ARRAY, 32), 0x00200003u);
    EXPECT_EQ(kSessionSchema[PrinterParam].kindSize, 0x00940002u);
    EXPECT_EQ(kSessionSchema[ButtonCaption].kindSize, 0x00200003u);
    EXPECT_EQ(kSessionSchema[ButtonCaption].ElementKind(), SE_TEXT);
}

// Each of the 84 rows must be found again by its own id and key. Ids must rise strictly in table
// order, and no id may have 0xA above its low byte. An id absent from the table gives -1.
TEST(SessionSchema, RowsAreUniqueAndInGroupOrder) {
    CSessionSettings store;
    ASSERT_EQ(store.RowCount(), 84);
    for (int i = 0; i < store.RowCount(); ++i) {
        EXPECT_EQ(store.FindIndexById(kSessionSchema[i].id), i) << kSessionSchema[i].key;
        EXPECT_EQ(store.FindIndexByKey(kSessionSchema[i].key), i) << kSessionSchema[i].key;
        if (i > 0) {
            EXPECT_GT(kSessionSchema[i].id, kSessionSchema[i - 1].id) << kSessionSchema[i].key;
        }
        EXPECT_NE(kSessionSchema[i].id >> 8, 0xAu);
    }
    EXPECT_EQ(store.FindIndexByKey("8BitChars"), EightBitChars);
    EXPECT_EQ(store.FindIndexById(0x60b), FlowControl);
    EXPECT_EQ(store.FindIndexById(0xc07), ChatLine);
    EXPECT_EQ(store.FindIndexById(0xe01), -1);
}

TEST(SessionSchema, NewStoreHasDefaults) {
    CSessionSettings store;
    EXPECT_EQ(store.GetInt(TermID), 2);
    EXPECT_EQ(store.GetInt(SaveLines), 800);
    EXPECT_EQ(store.GetInt(Columns), 80);
    EXPECT_EQ(store.GetInt(SecondarySet), 4);
    EXPECT_EQ(store.GetInt(DataLength), 0);
    EXPECT_EQ(store.GetString(FontName132), "Courier New");
    EXPECT_EQ(store.GetString(HostName), "");
    EXPECT_EQ(
        store.GetString(Script),
        "term.Wait(\"name:|NAME:|login:|LOGIN:\");\r\nterm.SendRaw(term.UserID);\r\nterm.Send(\"<CR>\");\r\n"
        "term.Wait(\"word:|WORD:\");\r\nterm.SendRaw(term.Password);\r\nterm.Send(\"<CR>\");\r\n");
    // Stops are set at columns 8, 16 and so on up to 128, while column 0 is not a stop, which
    // gives the 16 stops counted.
    int stops = 0;
    for (int column = 0; column < kTabListSize; ++column) {
        bool stop = store.GetBlob(TabList)[column] != 0;
        EXPECT_EQ(stop, column % 8 == 0 && column >= 8 && column <= 128) << column;
        stops += stop;
    }
    EXPECT_EQ(stops, 16);
    const uint32_t palette[16] = {0x000000, 0x000080, 0x008000, 0x800000, 0x008080, 0x800080,
                                  0x808000, 0xc0c0c0, 0x808080, 0x0000ff, 0x00ff00, 0xff0000,
                                  0x00ffff, 0xff00ff, 0xffff00, 0xffffff};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(store.GetPaletteColor(i), palette[i]) << i;
    }
    for (int i = 0; i < kButtonCount; ++i) {
        EXPECT_EQ(store.GetButtonCaption(i), "");
        EXPECT_EQ(store.GetElement(ButtonAction, i), 0);
    }
    // ASSERT stops at the first nonzero byte instead of reporting all 148.
    for (int b = 0; b < kPrinterParamSize; ++b) {
        ASSERT_EQ(store.GetBlob(PrinterParam)[b], 0);
    }
}

// ResetAll restores scalars and blobs but leaves array rows, the button captions and actions, as
// set. The palette is a blob, so colour 0 goes back to its default 0. ResetSetting resets one row,
// and Lines returns to 24.
TEST(SettingStore, ResetAllKeepsArraysAndRestoresTheRest) {
    CSessionSettings store;
    store.SetButton(3, "Cap", 2, "file.zvs");
    store.SetInt(TermID, 0);
    store.SetString(Title, "x");
    store.SetPaletteColor(0, 0x123456);
    store.ResetAll();
    EXPECT_EQ(store.GetButtonCaption(3), "Cap");
    EXPECT_EQ(store.GetButton(3).action, 2);
    EXPECT_EQ(store.GetInt(TermID), 2);
    EXPECT_EQ(store.GetString(Title), "");
    EXPECT_EQ(store.GetPaletteColor(0), 0u);
    store.SetInt(Lines, 36);
    store.ResetSetting(Lines);
    EXPECT_EQ(store.GetInt(Lines), 24);
}

// SetBlob copies the smaller of the given length and the block size, and returns the count: 156
// bytes into the 148-byte PrinterParam gives 148. Two bytes into Palette overwrite only bytes 0
// and 1, so colour 0 becomes 0x0909 with its other bytes still from the default 0. Byte 4 keeps
// 128, the low byte of default colour 1 (0x000080).
TEST(SettingStore, SetBlobCopiesAtMostTheBlockSize) {
    CSessionSettings store;
    std::vector<uint8_t> big(156, 0xAB);
    EXPECT_EQ(store.SetBlob(PrinterParam, big.data(), big.size()), 148);
    EXPECT_EQ(store.GetBlob(PrinterParam)[147], 0xAB);
    uint8_t two[2] = {9, 9};
    EXPECT_EQ(store.SetBlob(Palette, two, 2), 2);
    EXPECT_EQ(store.GetPaletteColor(0), 0x0909u);
    EXPECT_EQ(store.GetBlob(Palette)[4], 128);  // the rest is kept
}

// GetBlob returns writable storage, edited in place below. A string with an embedded NUL must keep
// its length 3 through SetString and CopyFrom, and every row must compare equal afterwards.
TEST(SettingStore, GenericSchemaAndCopy) {
    CSettingStore a(kSmallSchema);
    ASSERT_EQ(a.RowCount(), 5);
    EXPECT_EQ(a.GetInt(0), 7);
    EXPECT_EQ(a.GetString(1), "abc");
    EXPECT_EQ(a.GetStringLength(1), 3);
    EXPECT_EQ(a.GetBlob(2)[3], 4);
    a.SetInt(0, -5);
    a.SetString(1, std::string("a\0b", 3));
    a.GetBlob(2)[0] = 99;
    a.SetElement(3, 2, 42);
    a.SetElementString(4, 1, "t");
    CSettingStore b(kSmallSchema);
    b.CopyFrom(a);
    for (int i = 0; i < b.RowCount(); ++i) {
        EXPECT_TRUE(b.SameValue(a, i)) << i;
    }
    EXPECT_EQ(b.GetStringLength(1), 3);
}

// CopyFrom matches rows by id, not position, and copies a row only when kind and size also agree.
// 0x101 is an int in both, so row 0 takes 55, and 0x104 brings element 1 = 77. 0x102 is an int in
// the source and 0x105 has 3 elements against 2, so Text keeps "abc" and Texts keeps "". 0x103 is
// absent from the source and keeps its default.
TEST(SettingStore, CopyFromAnotherSchemaCopiesSharedRowsOnly) {
    // Same ids as kSmallSchema in another order; 0x102 has another kind, 0x105 another size.
    constexpr SettingDescriptor kOther[] = {
        ArraySetting(0x104, "Numbers", 3, SE_INT),
        IntSetting(0x102, "Text", 1),
        ArraySetting(0x105, "Texts", 3, SE_TEXT),
        IntSetting(0x101, "Number", 0),
        EndOfSchema(),
    };
    CSettingStore source(kOther);
    source.SetInt(3, 55);
    source.SetInt(1, 66);
    source.SetElement(0, 1, 77);
    source.SetElementString(2, 0, "no");
    CSettingStore target(kSmallSchema);
    target.CopyFrom(source);
    EXPECT_EQ(target.GetInt(0), 55);
    EXPECT_EQ(target.GetString(1), "abc");
    EXPECT_EQ(target.GetElement(3, 1), 77);
    EXPECT_EQ(target.GetElementString(4, 0), "");
}

// ApplyFrom compares row by row, calls NotifyChange only for rows that differ and does so in index
// order.
TEST(SettingStore, ApplyFromNotifiesOnlyDifferencesAndHonoursRefusal) {
    CRecordingStore target;
    CRecordingStore source;
    // Two fresh stores hold the same defaults, so no call is made.
    target.ApplyFrom(source, nullptr);
    EXPECT_TRUE(target.calls.empty());

    source.SetInt(0, 1);
    source.SetElementString(4, 0, "x");
    // Byte 1 of Block changes from its default 2 to 0.
    source.GetBlob(2)[1] = 0;
    target.refuse = 2;
    target.ApplyFrom(source, nullptr);
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[0].index, 0);
    EXPECT_EQ(target.calls[1].index, 2);
    EXPECT_EQ(target.calls[2].index, 4);
    // An array row is reported once with element -1, not once per changed element.
    EXPECT_EQ(target.calls[2].element, -1);
    EXPECT_EQ(target.GetInt(0), 1);
    // Row 2 was refused and keeps 2, while rows 0 and 4 take the source values.
    EXPECT_EQ(target.GetBlob(2)[1], 2);  // refused
    EXPECT_EQ(target.GetElementString(4, 0), "x");
}

// GetByKey reads scalar rows only. Keys compare case-sensitively, so "columns" misses; a blob or
// array key gives no value, and so does the empty key.
TEST(SettingStore, GetByKey) {
    CSessionSettings store;
    struct Case {
        const char* key;
        std::optional<CSettingValue> expected;
    };
    const Case cases[] = {
        {"Columns", CSettingValue(80)},
        {"FontName", CSettingValue("Courier New")},
        {"8BitChars", CSettingValue(0)},
        {"columns", std::nullopt},
        {"Palette", std::nullopt},
        {"ButtonCaption", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetByKey(c.key), c.expected) << c.key;
    }
}

TEST(SettingStore, GetElementByKey) {
    CSessionSettings store;
    store.SetButton(31, "last", 1, "script");
    struct Case {
        const char* key;
        int element;
        std::optional<CSettingValue> expected;
    };
    // The palette exposes 64 byte elements. Default colour 15 is 0xffffff, so bytes 60 to 62 are
    // 255 and byte 63 is 0, which fits four bytes per colour, lowest byte first. Indices 64 and -1
    // lie outside, and a scalar row like Columns has no elements.
    const Case cases[] = {
        {"Palette", 63, CSettingValue(0)},
        {"Palette", 60, CSettingValue(255)},
        {"Palette", 64, std::nullopt},
        {"Palette", -1, std::nullopt},
        {"ButtonCaption", 31, CSettingValue("last")},
        {"ButtonCaption", 32, std::nullopt},
        {"ButtonAction", 31, CSettingValue(1)},
        {"TabList", 8, CSettingValue(1)},
        {"Columns", 0, std::nullopt},
        {"Nope", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetElementByKey(c.key, c.element), c.expected) << c.key << " " << c.element;
    }
}

// SetByKey converts the value to the row's kind with CSettingValue's rules: "  36 lines" becomes
// 36 and -12 becomes "-12". It records in CTermChanges which parts must react. It returns true
// whenever the key is found, and an unchanged value records nothing.
TEST(SettingStore, SetByKeyConvertsAndReportsChanges) {
    CSessionSettings store;
    CTermChanges changes;
    EXPECT_TRUE(store.SetByKey("Lines", CSettingValue("  36 lines"), &changes));
    EXPECT_EQ(store.GetInt(Lines), 36);
    EXPECT_EQ(changes.pagesFromSettings, 1);
    EXPECT_TRUE(store.SetByKey("Title", CSettingValue(-12), &changes));
    EXPECT_EQ(store.GetString(Title), "-12");
    EXPECT_EQ(changes.title, 1);

    CTermChanges unchanged;
    EXPECT_TRUE(store.SetByKey("Columns", CSettingValue(80), &unchanged));  // same value: found, no change
    EXPECT_FALSE(unchanged.Any());

    // HostScript is a known key, yet the write is refused: the call gives false and the row stays
    // 0.
    EXPECT_FALSE(store.SetByKey("HostScript", CSettingValue(1), &unchanged));
    EXPECT_EQ(store.GetInt(HostScript), 0);
    // A blob row needs an element, and keys are case-sensitive.
    EXPECT_FALSE(store.SetByKey("Palette", CSettingValue(1), &unchanged));
    EXPECT_FALSE(store.SetByKey("lines", CSettingValue(1), &unchanged));
    EXPECT_FALSE(unchanged.Any());
}

// A palette element keeps only the low byte of 0x1FF. An integer becomes text for a caption, and
// text becomes an integer for an action. Out-of-range elements, scalar rows and unknown keys give
// false.
TEST(SettingStore, SetElementByKey) {
    CSessionSettings store;
    CTermChanges changes;
    EXPECT_TRUE(store.SetElementByKey("Palette", 0, CSettingValue(0x1FF), &changes));
    EXPECT_EQ(store.GetBlob(Palette)[0], 0xFF);  // low byte
    EXPECT_EQ(changes.repaint, 1);
    EXPECT_TRUE(store.SetElementByKey("ButtonCaption", 5, CSettingValue(7), &changes));
    EXPECT_EQ(store.GetButtonCaption(5), "7");
    EXPECT_EQ(changes.buttons, 1);
    EXPECT_TRUE(store.SetElementByKey("ButtonAction", 5, CSettingValue("2"), &changes));
    EXPECT_EQ(store.GetButton(5).action, 2);
    EXPECT_FALSE(store.SetElementByKey("ButtonAction", 32, CSettingValue(1), &changes));
    EXPECT_FALSE(store.SetElementByKey("TabList", -1, CSettingValue(1), &changes));
    EXPECT_FALSE(store.SetElementByKey("Columns", 0, CSettingValue(1), &changes));
    EXPECT_FALSE(store.SetElementByKey("Unknown", 0, CSettingValue(1), &changes));
}

// AsInt skips leading whitespace and takes an optional sign followed directly by digits, stopping
// at the first non-digit. No digits gives 0, so "- 3" fails because a space follows the sign.
// Values beyond int32 clamp to the nearer limit.
TEST(SettingValue, ConversionsFollowTheScriptLanguage) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"12abc", 12},
        {"  -7", -7},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"\t\n42", 42},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSettingValue(c.text).AsInt(), c.value) << c.text;
    }
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int; AsText prints it in full.
    EXPECT_EQ(CSettingValue(-2147483647 - 1).AsText(), "-2147483648");
    EXPECT_EQ(CSettingValue("x").AsText(), "x");
    EXPECT_EQ(CSettingValue(3).AsInt(), 3);
}

}  // namespace
