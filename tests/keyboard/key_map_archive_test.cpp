/*
 * Checks the binary record a KeyMap writes and reads through the archive classes. Serialized and
 * ReadInto pass one map through a writer or a reader, and ReadInto's result, the count of bytes
 * left unread, shows whether a read stopped exactly at the end of the record. CBlock writes
 * records field by field, so tests can feed counts, tables and entries that Serialize never
 * produces. As Layout pins down, a record is a 32-bit little-endian table count and that many
 * plain-table bytes, a 32-bit entry count, the entries, and 8 reserved bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "settings/archive.h"

namespace {

// Writes the whole map and returns its bytes as a vector that does not depend on the local writer.
std::vector<uint8_t> Serialized(const KeyMap& map) {
    CArchiveWriter writer;
    map.Serialize(writer);
    return writer.Bytes();
}

// Reads `bytes` into `map`; returns the bytes left unread.
size_t ReadInto(KeyMap& map, const std::vector<uint8_t>& bytes) {
    CArchiveReader reader(bytes);
    map.Deserialize(reader);
    // Zero means Deserialize consumed the record exactly; ReadsNoFurtherThanTheBlock relies on
    // trailing bytes staying counted here.
    return reader.Remaining();
}

// Builds a key map block by hand.
class CBlock {
public:
    // Every builder method returns *this, so a whole record can be written in one chained
    // expression.
    CBlock& U32(uint32_t value) {
        writer_.WriteU32(value);
        return *this;
    }
    CBlock& Bytes(size_t count, uint8_t value) {
        for (size_t i = 0; i < count; ++i) {
            writer_.WriteU8(value);
        }
        return *this;
    }
    // Fields go in the order Deserialize reads them; WriteString adds the length prefix, a single
    // zero byte for an empty value, as Layout shows.
    CBlock& Entry(uint8_t key, uint8_t modifiers, uint8_t action, const std::string& value) {
        writer_.WriteU8(key);
        writer_.WriteU8(modifiers);
        writer_.WriteU8(action);
        writer_.WriteString(value);
        return *this;
    }
    // A nonzero last byte makes the read fail (HostileCountsAreFormatErrors), while the 0x55
    // filler shows that the first seven bytes are not checked.
    CBlock& Reserved(uint8_t last = 0) {
        Bytes(7, 0x55);  // only the last reserved byte is examined
        writer_.WriteU8(last);
        return *this;
    }
    // Returns a reference into writer_; callers that chain on a temporary CBlock bind the result
    // with auto, which copies the vector before the temporary dies at the end of the statement.
    const std::vector<uint8_t>& Get() const { return writer_.Bytes(); }

private:
    CArchiveWriter writer_;
};

// Differs from every template in ways the format must carry: an embedded NUL, a 300-byte value, a
// 70000-byte value and a valued action with an empty value.
KeyMap OddMap() {
    KeyMap map;
    map.ApplyTemplate(1);
    map.SetValued(41, 7, KeyMap::kRunScript, std::string("a\0b", 3));
    map.SetValued(42, 2, KeyMap::kSendSequence, std::string(300, '\x9b'));  // 16-bit length
    map.SetValued(43, 0, KeyMap::kRunScriptFile, std::string(70000, 'f'));  // 32-bit length
    map.SetValued(44, 1, KeyMap::kMenuCommand, "");
    return map;
}

TEST(KeyMapArchiveTest, RoundTripGivesTheSameMap) {
    for (int index = 0; index < KeyMap::kTemplateCount; ++index) {
        KeyMap map;
        ASSERT_TRUE(map.ApplyTemplate(index));
        // Reading into a map that already holds OddMap's mappings checks that Deserialize replaces
        // old contents instead of merging with them.
        KeyMap back = OddMap();
        EXPECT_EQ(ReadInto(back, Serialized(map)), 0u);
        EXPECT_EQ(back, map) << "template " << index;
    }
    KeyMap odd = OddMap();
    KeyMap back;
    EXPECT_EQ(ReadInto(back, Serialized(odd)), 0u);
    EXPECT_EQ(back, odd);
    // Equality alone could pass if both sides lost the long value the same way, so its length is
    // checked directly.
    EXPECT_EQ(back.Lookup(43, 0).value.size(), 70000u);
}

TEST(KeyMapArchiveTest, Layout) {
    KeyMap map;
    std::vector<uint8_t> bytes = Serialized(map);
    // 101 as a 32-bit little-endian count, one table byte per PC key.
    const std::vector<uint8_t> head = {101, 0, 0, 0};
    // Ensures the fixed offsets read below lie inside the vector.
    ASSERT_GT(bytes.size(), 4u + 101 + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), head);
    // Table byte i holds the action of PC key i + 1, so offset 4 + 22 is key 23 and offset 4 + 0
    // is F1.
    EXPECT_EQ(bytes[4 + 22], 72);  // Enter is VT Return
    EXPECT_EQ(bytes[4 + 0], KeyMap::kMenuCommand);
    const std::vector<uint8_t> count = {12, 0, 0, 0};
    // The entry count follows the table at offset 4 + 101 = 105; the default map has 12 entries.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 105, bytes.begin() + 109), count);
    // First entry: Shift+F10 to VT F20, empty value.
    const std::vector<uint8_t> first = {10, 4, 20, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 109, bytes.begin() + 113), first);
    // Eleven VT entries of 4 bytes, the F1 entry (3 bytes, length, path), 8 reserved bytes.
    const std::string path = "Window: Hold Screen";
    // Worked size for the default map: 109 + 44 + 3 + 1 + 19 (the path) + 8 = 184 bytes.
    EXPECT_EQ(bytes.size(), 109u + 11 * 4 + 3 + 1 + path.size() + 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()), std::vector<uint8_t>(8, 0));
    // The record always starts with 101, whatever the map holds.
    std::vector<uint8_t> odd = Serialized(OddMap());
    EXPECT_EQ(std::vector<uint8_t>(odd.begin(), odd.begin() + 4), head);
}

TEST(KeyMapArchiveTest, EveryTruncationIsAFormatError) {
    std::vector<uint8_t> bytes = Serialized(KeyMap());
    // Every proper prefix, from zero bytes up to one byte short, must throw, including prefixes
    // cut inside the reserved bytes.
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
        KeyMap map;
        EXPECT_THROW(ReadInto(map, part), CFormatError) << "size " << size;
    }
}

TEST(KeyMapArchiveTest, ShortDirectTableKeepsTheRest) {
    KeyMap map;
    // Clearing key 100 makes the map differ from a fresh default, so the loop below proves that
    // keys 51 to 101 keep what the map held before the read, not what a reset would give.
    map.Remove(100, 0);
    const KeyMap before = map;
    auto block = CBlock().U32(50).Bytes(50, 7).U32(1).Entry(60, 2, 9, "").Reserved().Get();
    EXPECT_EQ(ReadInto(map, block), 0u);
    for (int key = 1; key <= KeyMap::kKeyCount; ++key) {
        uint8_t want = key <= 50 ? 7 : before.plain[key - 1];
        EXPECT_EQ(map.plain[key - 1], want) << "key " << key;
    }
    ASSERT_EQ(map.entries.size(), 1u);  // the old entries were cleared
    EXPECT_EQ(map.entries[0], (KeyMapEntry{60, 2, 9, ""}));
}

TEST(KeyMapArchiveTest, SurplusDirectBytesAreSkipped) {
    CBlock block;
    // The count of 300 exceeds the 101-slot table; the 199 surplus bytes must be skipped so that
    // the entry count is read at the right offset.
    block.U32(300).Bytes(101, 3).Bytes(199, 0xEE).U32(1).Entry(5, 4, 6, "").Reserved();
    KeyMap map;
    EXPECT_EQ(ReadInto(map, block.Get()), 0u);
    for (uint8_t action : map.plain) {
        EXPECT_EQ(action, 3);
    }
    // The entry after the skipped bytes is found, so the skip length was exact.
    EXPECT_EQ(map.Lookup(5, 4).action, 6);
}

TEST(KeyMapArchiveTest, HostileCountsAreFormatErrors) {
    // In order: a table count far beyond the data, 102 table bytes promised with 101 present, an
    // entry count far beyond the data, three entries without room for them, an entry with no
    // reserved bytes after it, a nonzero last reserved byte, and a reserved area one byte short.
    const std::vector<std::vector<uint8_t>> blocks = {
        CBlock().U32(0xFFFFFFFF).Bytes(200, 0).Get(),
        CBlock().U32(102).Bytes(101, 0).Get(),
        CBlock().U32(101).Bytes(101, 0).U32(0xFFFFFFFF).Reserved().Get(),
        // Nine more bytes than zero entries need: room for two 4-byte entries, not three.
        CBlock().U32(101).Bytes(101, 0).U32(3).Reserved().Bytes(1, 0).Get(),
        CBlock().U32(101).Bytes(101, 0).U32(1).Entry(1, 0, 255, "abc").Get(),
        CBlock().U32(101).Bytes(101, 0).U32(0).Reserved(1).Get(),
        CBlock().U32(101).Bytes(101, 0).U32(0).Bytes(7, 0).Get(),
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        KeyMap map;
        EXPECT_THROW(ReadInto(map, blocks[i]), CFormatError) << "block " << i;
    }
}

TEST(KeyMapArchiveTest, ReadsNoFurtherThanTheBlock) {
    auto block = CBlock().U32(101).Bytes(101, 0).U32(0).Reserved().U32(0xDEADBEEF).Get();
    KeyMap map;
    // The 4 trailing bytes stay unread, so Deserialize stops at the end of the reserved area.
    EXPECT_EQ(ReadInto(map, block), 4u);
    EXPECT_TRUE(map.entries.empty());
}

TEST(KeyMapArchiveTest, DamagedEntriesAreHarmless) {
    CBlock block;
    block.U32(101).Bytes(30, 150).Bytes(71, 0);  // keys 1 to 30 hold an action never stored
    // Of these five entries only the repeated (32, Ctrl) pair is dropped, which leaves four.
    block.U32(5)
        .Entry(31, 4, 200, "")        // action never stored
        .Entry(32, 2, 7, "")          // a VT key
        .Entry(32, 2, 8, "")          // the same pair again: dropped
        .Entry(0, 0, 255, "nowhere")  // no such key
        .Entry(33, 9, 255, "odd modifiers")
        .Reserved();
    KeyMap map;
    ASSERT_EQ(ReadInto(map, block.Get()), 0u);
    EXPECT_EQ(map.entries.size(), 4u);
    // Lookup reports nothing for a plain slot or an entry whose action it does not recognise, yet
    // both are kept.
    EXPECT_EQ(map.Lookup(1, 0), KeyMapAction{});
    EXPECT_EQ(map.Lookup(31, 4), KeyMapAction{});
    // Of the two (32, Ctrl) entries, the first one read wins.
    EXPECT_EQ(map.Lookup(32, 2).action, 7);
    EXPECT_EQ(map.Lookup(0, 0), KeyMapAction{});
    EXPECT_EQ(map.Lookup(33, 1), KeyMapAction{});
    EXPECT_EQ(map.plain[0], 150);  // kept as read, written back as read
    KeyMap again;
    // Writing the damaged map and reading it back gives an equal map, so unrecognised data
    // survives a save.
    ReadInto(again, Serialized(map));
    EXPECT_EQ(again, map);
}

TEST(KeyMapArchiveTest, WideStringValue) {
    CArchiveWriter writer;
    writer.WriteU32(101);
    for (int i = 0; i < 101; ++i) {
        writer.WriteU8(0);
    }
    writer.WriteU32(1);
    writer.WriteU8(7);
    writer.WriteU8(0);
    writer.WriteU8(KeyMap::kRunScriptFile);
    writer.WriteU8(0xFF);
    writer.WriteU16(0xFFFE);  // 16-bit characters follow
    // The count is in characters: two 16-bit characters follow, and with the 8 reserved bytes
    // nothing is left over.
    writer.WriteU8(2);
    writer.WriteU16('a');
    writer.WriteU16(0x263A);
    for (int i = 0; i < 8; ++i) {
        writer.WriteU8(0);
    }
    KeyMap map;
    ASSERT_EQ(ReadInto(map, writer.Bytes()), 0u);
    // 'a' comes through unchanged, while the 16-bit character 0x263A comes back as '?'.
    EXPECT_EQ(map.entries.at(0).value, "a?");
}

}  // namespace
