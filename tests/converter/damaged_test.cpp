// Damaged and hostile old files: every one ends in the right error and no output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/convert.h"
#include "keyboard/key_map.h"
#include "settings/archive.h"
#include "tests/converter/old_fixture.h"

namespace {

// Bytes the output buffer holds before each conversion; a failing conversion must leave them
// exactly as they were.
const std::vector<uint8_t> kUntouched = {0xDE, 0xAD};

// Checks every failure for output as well: out starts as kUntouched, and any status other than Ok
// also requires out to be unchanged, so each error case in this file also proves that nothing was
// written.
ConvertStatus ConvertBytes(const std::vector<uint8_t>& input) {
    std::vector<uint8_t> out = kUntouched;
    ConvertStatus status = ConvertOldSession(input, out);
    if (status != ConvertStatus::Ok) {
        EXPECT_EQ(out, kUntouched);
    }
    return status;
}

// Three fixtures covering the optional blocks: full keeps every default flag, so the printer
// block, answerback and login strings are all present; sparse is version 1 with those three flag
// bytes zero, so all three blocks and the buttons are absent; hidden keeps the answerback and
// stores it scrambled.
std::vector<OldFixture> Variants() {
    OldFixture full;
    OldFixture sparse;
    sparse.version = 1;
    sparse.displayFlags = 0x00;
    sparse.terminalFlags = 0x00;
    sparse.generalFlags = 0x00;
    OldFixture hidden;
    hidden.terminalFlags = 0xC0;
    return {full, sparse, hidden};
}

TEST(DamagedTest, TruncatedAtEveryPositionEndsEarly) {
    for (const OldFixture& fixture : Variants()) {
        std::vector<uint8_t> file = BuildOldFile(fixture);
        // The intact file must convert first, so any EndOfFile below comes from the cut and not
        // from other damage.
        ASSERT_EQ(ConvertBytes(file), ConvertStatus::Ok);
        // Every strict prefix, including the empty one, must end with EndOfFile and never with Ok
        // or UnexpectedObject.
        for (size_t length = 0; length < file.size(); ++length) {
            std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
            ASSERT_EQ(ConvertBytes(prefix), ConvertStatus::EndOfFile) << "length " << length;
        }
    }
}

// Only the last byte of a reserved run is examined; the fixture already fills
// the others with nonzero bytes.
TEST(DamagedTest, NonzeroLastReservedByteIsAnUnexpectedObject) {
    for (int version : {1, 2}) {
        OldFixture fixture;
        fixture.version = version;
        OldFixtureLayout layout;
        std::vector<uint8_t> file = BuildOldFile(fixture, &layout);
        // Thirteen runs in both versions: display, terminal, general, key map and international
        // have one each, and keyboard, communication, colours and fonts have two each.
        ASSERT_EQ(layout.reservedLastBytes.size(), 13u);
        for (size_t position : layout.reservedLastBytes) {
            std::vector<uint8_t> damaged = file;
            // A copy is damaged at one position at a time, so each failure points to a single
            // reserved byte.
            damaged[position] = 0x01;
            EXPECT_EQ(ConvertBytes(damaged), ConvertStatus::UnexpectedObject) << "byte " << position;
        }
    }
}

TEST(DamagedTest, OnlyTheTwoOldHeadersAreAccepted) {
    const char* headers[] = {
        "ZVQ V3.00 Setup File",
        "zvq v2.50 setup file",
        "ZVQ V2.70 Setup File",
        "ZVQ V2.50 Setup File ",
        "ZVQ V2.01",
        "x",
    };
    // Only the header differs from a valid file, so the header alone decides the result.
    for (const char* header : headers) {
        OldFixture fixture;
        fixture.header = header;
        EXPECT_EQ(ConvertBytes(BuildOldFile(fixture)), ConvertStatus::UnexpectedObject) << header;
    }
    EXPECT_EQ(ConvertBytes({0x00}), ConvertStatus::UnexpectedObject);  // empty header
}

// A header whose length claims far more than the file holds: an early end,
// without allocating what the length claims.
TEST(DamagedTest, HugeLengthsEndEarly) {
    EXPECT_EQ(ConvertBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'Z'}), ConvertStatus::EndOfFile);
    EXPECT_EQ(ConvertBytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), ConvertStatus::EndOfFile);
}

// Builds raw group 11 bytes: a direct count and that many copies of directByte, an entry count,
// the entries as given, and 8 zero bytes for the reserved run. The fixture writes the block
// verbatim in place of FixtureKeyMap.
std::vector<uint8_t> KeyMapBlock(uint32_t directCount, uint8_t directByte, uint32_t entryCount,
                                 const std::vector<uint8_t>& entries) {
    CArchiveWriter w;
    w.WriteU32(directCount);
    for (uint32_t i = 0; i < directCount; ++i) {
        w.WriteU8(directByte);
    }
    w.WriteU32(entryCount);
    w.WriteBytes(entries.data(), entries.size());
    for (int i = 0; i < 8; ++i) {
        w.WriteU8(0);
    }
    return w.Bytes();
}

TEST(DamagedTest, KeyMapBlockLimits) {
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        ConvertStatus expected;
    };
    const std::vector<uint8_t> oneEntry = {5, 0, KeyMap::kSendSequence, 2, 'h', 'i'};
    // Starts like oneEntry, but the string length is far larger than the bytes left in the file.
    const std::vector<uint8_t> hugeString = {5,    0,   KeyMap::kSendSequence, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0x7F};
    // Direct counts of 0, 50 and 300 all convert, so that count has no fixed value; counts and
    // lengths larger than the data end with EndOfFile.
    const Case cases[] = {
        {"one entry", KeyMapBlock(101, 0, 1, oneEntry), ConvertStatus::Ok},
        {"direct count 50", KeyMapBlock(50, 0, 0, {}), ConvertStatus::Ok},
        {"direct count 300", KeyMapBlock(300, 0, 0, {}), ConvertStatus::Ok},
        {"huge entry count", KeyMapBlock(101, 0, 0xFFFFFFFFu, oneEntry), ConvertStatus::EndOfFile},
        // The missing entry is read from the reserved run, and the groups after it no longer line up.
        {"entry count 2, one entry", KeyMapBlock(101, 0, 2, oneEntry), ConvertStatus::UnexpectedObject},
        {"huge string", KeyMapBlock(101, 0, 1, hugeString), ConvertStatus::EndOfFile},
        {"no direct bytes", KeyMapBlock(0, 0, 0, {}), ConvertStatus::Ok},
    };
    for (const Case& c : cases) {
        OldFixture fixture;
        fixture.keyMapBlock = c.block;
        EXPECT_EQ(ConvertBytes(BuildOldFile(fixture)), c.expected) << c.name;
    }
    // A direct count far beyond the four zero bytes that follow it.
    std::vector<uint8_t> hugeDirect = {0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    OldFixture fixture;
    fixture.keyMapBlock = hugeDirect;
    EXPECT_EQ(ConvertBytes(BuildOldFile(fixture)), ConvertStatus::EndOfFile);
}

}  // namespace
