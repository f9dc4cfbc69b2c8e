// Old session files converted and loaded back the way the terminal program loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "converter/convert.h"
#include "converter/converter_schema.h"
#include "keyboard/key_map.h"
#include "settings/archive.h"
#include "settings/session_file.h"
#include "settings/session_settings.h"
#include "tests/common/test_platform.h"
#include "tests/converter/old_fixture.h"

namespace {

using namespace fixture_values;

// The load target: the settings and key map that LoadSession fills, and the platform it reports
// messages to.
struct Loaded {
    CSessionSettings settings;
    KeyMap keys;
    CTestPlatform platform;
};

std::vector<uint8_t> Convert(const OldFixture& fixture) {
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT, so a failed conversion still returns whatever was written and the
    // test goes on.
    EXPECT_EQ(ConvertOldSession(BuildOldFile(fixture), out), ConvertStatus::Ok);
    return out;
}

// Loads a converted file into `into` (a fresh session unless the test prepared it).
void Load(const std::vector<uint8_t>& file, Loaded& into) {
    CArchiveReader in(file);
    LoadSession(into.settings, into.keys, in, into.platform);
    // The whole file must be consumed and the load must show no message box, otherwise a record
    // was misread or reported.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_TRUE(into.platform.messages.empty());
}

struct IntExpectation {
    setting::Index index;
    int32_t value;
};

// The default fixture, V2.50 with every optional part present.
const IntExpectation kFullFixtureInts[] = {
    {setting::CursorType, kCursorType},
    {setting::CursorVisible, 1},
    {setting::DarkScreen, 1},
    {setting::CursorBlink, 0},
    {setting::LineDraw, 1},
    {setting::FFNeeded, 1},
    {setting::FontSize, kFontSize},
    {setting::FontBold, 1},
    {setting::Redirect, 1},
    {setting::DefaultPrinter, kDefaultPrinter},
    {setting::PrintFontSize, kPrintFontSize},
    {setting::PrintFontBold, 0},
    {setting::Interpret, 1},
    {setting::AutoWrap, 1},
    {setting::EightBitChars, 1},
    {setting::TermID, kTermId},
    {setting::HideABM, 1},
    {setting::Columns, kColumns},
    {setting::Lines, kLines},
    {setting::Pages, kPages},
    {setting::SaveLines, 2000},
    {setting::NewLine, 1},
    {setting::NumericKeypad, 1},
    {setting::CursorKeys, 0},
    {setting::MarginBell, 1},
    {setting::WarningBell, 1},
    {setting::BackArrow, 1},
    {setting::NumLock, 1},
    {setting::HostType, kHostType},
    {setting::Port, kPort},
    {setting::Speed, kSpeed},
    {setting::Parity, kParity},
    {setting::StopBits, kStopBits},
    {setting::DataLength, kDataLength},
    {setting::LocalEcho, kLocalEcho},
    {setting::Local, kLocal},
    {setting::UPSS, kUpss},
    {setting::PrimarySet, kPrimarySet},
    {setting::SecondarySet, kSecondarySet},
    {setting::NRC, kNrc},
    {setting::Maximize, 0},
    {setting::CopySpace, 1},
    {setting::AutoClose, 1},
    {setting::AutoExit, 0},
    {setting::History, 0},
    {setting::FitFont, 1},
    {setting::LoginScript, 1},
    {setting::CaptureDebug, 1},
    {setting::AutoCopy, 1},
    {setting::Height, kWindow[0]},
    {setting::Width, kWindow[1]},
    {setting::Maximized, kWindow[2]},
    {setting::ButtonBar, kWindow[3]},
    {setting::ToolBar, kWindow[4]},
    {setting::StatusBar, kWindow[5]},
};

struct TextExpectation {
    setting::Index index;
    std::string value;
};

// The answerback is built with an explicit std::string so its raw bytes are compared exactly.
// Title is expected empty.
const TextExpectation kFullFixtureTexts[] = {
    {setting::FontName, kFontName},
    {setting::DriverName, kDriverName},
    {setting::PrinterName, kPrinterName},
    {setting::PrintFontName, kPrintFontName},
    {setting::AnswerBack, std::string("AB\x01\xFFz")},
    {setting::HostName, kHostName},
    {setting::Proxy, kProxy},
    {setting::UserID, kUserId},
    {setting::Password, kPassword},
    {setting::Script, kScript},
    {setting::Title, ""},
};

TEST(ConvertTest, FullV250FileCarriesEveryMappedField) {
    Loaded loaded;
    // A title set beforehand shows that the converter writes an empty title record rather than
    // leaving the field alone.
    loaded.settings.SetString(setting::Title, "a title the converter empties");
    Load(Convert(OldFixture{}), loaded);
    const CSessionSettings& s = loaded.settings;
    for (const IntExpectation& e : kFullFixtureInts) {
        EXPECT_EQ(s.GetInt(e.index), e.value) << s.Row(e.index).key;
    }
    for (const TextExpectation& e : kFullFixtureTexts) {
        EXPECT_EQ(s.GetString(e.index), e.value) << s.Row(e.index).key;
    }
    // The fixture fills the 148 printer parameter bytes with 1, 2, 3 and so on, and the 132 tab
    // stops with one at every third column.
    for (int i = 0; i < 148; ++i) {
        ASSERT_EQ(s.GetBlob(setting::PrinterParam)[i], static_cast<uint8_t>(i + 1)) << i;
    }
    for (int c = 0; c < 132; ++c) {
        ASSERT_EQ(s.GetBlob(setting::TabList)[c], c % 3 == 0 ? 1 : 0) << c;
    }
    for (int i = 0; i < 16; ++i) {
        // Each palette entry packs three bytes. Example: i = 1 gives 0x21 << 16 | 0x11 << 8 | 0x01
        // = 0x211101.
        EXPECT_EQ(s.GetPaletteColor(i), static_cast<uint32_t>(((0x20 + i) << 16) | ((0x10 + i) << 8) | i));
        EXPECT_EQ(s.GetBlob(setting::ForeColor)[i], 15 - i);
        EXPECT_EQ(s.GetBlob(setting::BackColor)[i], i);
        EXPECT_EQ(s.GetBlob(setting::Mapped)[i], i % 2);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.GetElementString(setting::ButtonCaption, i), "B" + std::to_string(i));
        EXPECT_EQ(s.GetElementString(setting::ButtonString, i), "send " + std::to_string(i));
        // Every converted button has action 0.
        EXPECT_EQ(s.GetElement(setting::ButtonAction, i), 0);
    }
    EXPECT_EQ(loaded.keys, FixtureKeyMap());
}

TEST(ConvertTest, OutputStartsWithTheCurrentHeader) {
    std::vector<uint8_t> file = Convert(OldFixture{});
    ASSERT_GE(file.size(), 21u);
    EXPECT_EQ(file[0], 0x14);
    // The first byte, 0x14 = 20, is the length of the 20-character header text after it, which is
    // also the string that SkipString passes over below.
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 21), "ZVQ V3.00 Setup File");
}

// The records written are exactly the converter's 75 rows, in schema order, with
// 8-element button arrays; the seven settings the old formats never had are absent.
TEST(ConvertTest, RecordsAreTheConverterSchemaInOrder) {
    std::vector<uint8_t> file = Convert(OldFixture{});
    CArchiveReader in(file);
    // Each record is a 16-bit id (0 ends the list) and a kind byte. An int takes 4 bytes, a blob a
    // 16-bit length and its bytes, and an array a 16-bit count, an element kind and then texts or
    // 4-byte values.
    in.SkipString();
    std::vector<uint32_t> ids;
    for (uint16_t id = in.ReadU16(); id != 0; id = in.ReadU16()) {
        ids.push_back(id);
        switch (in.ReadU8()) {
            case SK_INT:
                in.Skip(4);
                break;
            case SK_STRING:
                in.SkipString();
                break;
            case SK_BLOB:
                in.Skip(in.ReadU16());
                break;
            case SK_ARRAY: {
                uint16_t count = in.ReadU16();
                EXPECT_EQ(count, 8) << std::hex << id;
                uint8_t elementKind = in.ReadU8();
                for (uint16_t i = 0; i < count; ++i) {
                    elementKind == SE_TEXT ? in.SkipString() : in.Skip(4);
                }
                break;
            }
            default:
                // FAIL returns from the test, since past an unknown kind the record bounds are
                // unknown.
                FAIL() << "bad kind for id " << std::hex << id;
        }
    }
    ASSERT_EQ(ids.size(), 75u);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], kConverterSchema[i].id);
    }
    for (uint32_t missing : {0x109u, 0x10au, 0x10bu, 0x10cu, 0x60bu, 0x90eu, 0xc07u}) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), missing), 0) << std::hex << missing;
    }
}

// A setting without a record keeps the value the session had before loading:
// defaults for a fresh session, and buttons 8 to 31 stay as they were.
TEST(ConvertTest, SettingsTheConverterLacksKeepTheirValues) {
    std::vector<uint8_t> file = Convert(OldFixture{});
    Loaded fresh;
    Load(file, fresh);
    // The values a fresh session has by default, which the file does not touch.
    EXPECT_EQ(fresh.settings.GetString(setting::FontName132), "Courier New");
    EXPECT_EQ(fresh.settings.GetInt(setting::FontSize132), 9);
    EXPECT_EQ(fresh.settings.GetInt(setting::FontUse80), 1);
    EXPECT_EQ(fresh.settings.GetInt(setting::FlowControl), 0);
    EXPECT_EQ(fresh.settings.GetInt(setting::HostScript), 0);
    EXPECT_EQ(fresh.settings.GetInt(setting::ChatLine), 0);
    EXPECT_EQ(fresh.settings.GetElementString(setting::ButtonCaption, 8), "");

    Loaded prepared;
    prepared.settings.SetInt(setting::FlowControl, 2);
    prepared.settings.SetInt(setting::ChatLine, 1);
    prepared.settings.SetString(setting::FontName132, "Terminal");
    // Buttons 8 and 31 lie past the 8 that the file carries, so they must survive the load.
    prepared.settings.SetButton(8, "kept", 2, "kept.zvs");
    prepared.settings.SetButton(31, "last", 1, "x");
    Load(file, prepared);
    EXPECT_EQ(prepared.settings.GetInt(setting::FlowControl), 2);
    EXPECT_EQ(prepared.settings.GetInt(setting::ChatLine), 1);
    EXPECT_EQ(prepared.settings.GetString(setting::FontName132), "Terminal");
    EXPECT_EQ(prepared.settings.GetElementString(setting::ButtonCaption, 8), "kept");
    EXPECT_EQ(prepared.settings.GetElement(setting::ButtonAction, 8), 2);
    EXPECT_EQ(prepared.settings.GetElementString(setting::ButtonString, 31), "x");
    // Button 7 is inside the file's range and so takes the fixture's caption.
    EXPECT_EQ(prepared.settings.GetElementString(setting::ButtonCaption, 7), "B7");
}

// A V2.01 file has no buttons and no window group: empty buttons, window values 0.
TEST(ConvertTest, V201FileHasNoButtonsAndNoWindowGroup) {
    OldFixture fixture;
    // Version 1 builds the V2.01 layout.
    fixture.version = 1;
    Loaded loaded;
    // The button and height set before the load are overwritten, which shows the converter writes
    // empty button and zero window records instead of leaving them out.
    loaded.settings.SetButton(0, "old", 1, "old");
    loaded.settings.SetInt(setting::Height, 480);
    Load(Convert(fixture), loaded);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(loaded.settings.GetElementString(setting::ButtonCaption, i), "");
        EXPECT_EQ(loaded.settings.GetElementString(setting::ButtonString, i), "");
        EXPECT_EQ(loaded.settings.GetElement(setting::ButtonAction, i), 0);
    }
    for (setting::Index index : {setting::Height, setting::Width, setting::Maximized, setting::ButtonBar,
                                 setting::ToolBar, setting::StatusBar}) {
        EXPECT_EQ(loaded.settings.GetInt(index), 0) << loaded.settings.Row(index).key;
    }
    // Group 12 still read means the groups after the missing ones line up.
    EXPECT_EQ(loaded.settings.GetInt(setting::NRC), kNrc);  // group 12 still read
    EXPECT_EQ(loaded.keys, FixtureKeyMap());
}

// Without the printer block the printer takes the current defaults; the Redirect
// flag byte is still there and still read.
TEST(ConvertTest, NoPrinterBlockGivesDefaultPrinterAndKeepsRedirect) {
    OldFixture fixture;
    // Clearing bit 5 of the display flags leaves the printer block out of the old file.
    fixture.displayFlags &= static_cast<uint8_t>(~0x20);
    Loaded loaded;
    Load(Convert(fixture), loaded);
    const CSessionSettings& s = loaded.settings;
    // Defaults: DefaultPrinter 1, empty driver and printer names, and 148 zero parameter bytes.
    EXPECT_EQ(s.GetInt(setting::DefaultPrinter), 1);
    EXPECT_EQ(s.GetString(setting::DriverName), "");
    EXPECT_EQ(s.GetString(setting::PrinterName), "");
    const uint8_t* param = s.GetBlob(setting::PrinterParam);
    EXPECT_TRUE(std::all_of(param, param + 148, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(s.GetInt(setting::Redirect), 1);
    EXPECT_EQ(s.GetInt(setting::Interpret), 1);  // the groups after it line up
    EXPECT_EQ(s.GetString(setting::HostName), kHostName);

    // 0xFE has every bit set but bit 0, so Redirect becomes 0.
    fixture.redirectFlags = 0xFE;  // only bit 0 counts
    Loaded other;
    Load(Convert(fixture), other);
    EXPECT_EQ(other.settings.GetInt(setting::Redirect), 0);
}

// Each flag bit on its own sets exactly the setting it maps to.
struct FlagCase {
    // Pointer to the fixture's flag byte that holds the bit.
    uint8_t OldFixture::*flags;
    uint8_t bit;
    int index;  // -1: not carried over
};

// Every setting that any flag bit maps to. Each case checks all of them, so a bit that sets the
// wrong setting or none is caught.
const setting::Index kFlagSettings[] = {
    setting::CursorVisible, setting::DarkScreen, setting::CursorBlink,   setting::LineDraw,
    setting::FFNeeded,      setting::Redirect,   setting::Interpret,     setting::AutoWrap,
    setting::EightBitChars, setting::HideABM,    setting::NewLine,       setting::NumericKeypad,
    setting::CursorKeys,    setting::MarginBell, setting::WarningBell,   setting::BackArrow,
    setting::NumLock,       setting::FontBold,   setting::PrintFontBold, setting::Maximize,
    setting::CopySpace,     setting::AutoClose,  setting::History,       setting::FitFont,
    setting::LoginScript,   setting::AutoExit,   setting::CaptureDebug,  setting::AutoCopy,
};

// Cases with index -1 expect all listed settings to be 0. Bit 5 of the display flags and bit 6 of
// the terminal flags also bring optional blocks into the old file.
const FlagCase kFlagCases[] = {
    {&OldFixture::displayFlags, 0, setting::CursorVisible},
    {&OldFixture::displayFlags, 1, -1},
    {&OldFixture::displayFlags, 2, setting::DarkScreen},
    {&OldFixture::displayFlags, 3, setting::CursorBlink},
    {&OldFixture::displayFlags, 4, -1},
    {&OldFixture::displayFlags, 5, -1},  // printer block follows
    {&OldFixture::displayFlags, 6, setting::LineDraw},
    {&OldFixture::displayFlags, 7, setting::FFNeeded},
    {&OldFixture::redirectFlags, 0, setting::Redirect},
    {&OldFixture::terminalFlags, 0, setting::Interpret},
    {&OldFixture::terminalFlags, 1, setting::AutoWrap},
    {&OldFixture::terminalFlags, 2, -1},
    {&OldFixture::terminalFlags, 3, -1},
    {&OldFixture::terminalFlags, 4, setting::EightBitChars},
    {&OldFixture::terminalFlags, 5, -1},
    {&OldFixture::terminalFlags, 6, -1},  // answerback follows
    {&OldFixture::terminalFlags, 7, setting::HideABM},
    {&OldFixture::keyboardFlags, 0, setting::NewLine},
    {&OldFixture::keyboardFlags, 1, setting::NumericKeypad},
    {&OldFixture::keyboardFlags, 2, setting::CursorKeys},
    {&OldFixture::keyboardFlags, 3, setting::MarginBell},
    {&OldFixture::keyboardFlags, 4, setting::WarningBell},
    {&OldFixture::keyboardFlags, 5, -1},
    {&OldFixture::keyboardFlags, 6, setting::BackArrow},
    {&OldFixture::keyboardFlags, 7, setting::NumLock},
    {&OldFixture::fontFlags, 0, setting::FontBold},
    {&OldFixture::printFontFlags, 0, setting::PrintFontBold},
    {&OldFixture::generalFlags, 0, setting::Maximize},
    {&OldFixture::generalFlags, 1, setting::CopySpace},
    {&OldFixture::generalFlags, 2, setting::AutoClose},
    {&OldFixture::generalFlags, 3, setting::History},
    {&OldFixture::generalFlags, 4, setting::FitFont},
    {&OldFixture::generalFlags, 5, setting::LoginScript},
    {&OldFixture::generalFlags, 6, setting::AutoExit},
    {&OldFixture::generalFlags, 7, setting::CaptureDebug},
    {&OldFixture::generalFlags2, 0, setting::AutoCopy},
};

OldFixture AllFlagsClear() {
    OldFixture fixture;
    for (const FlagCase& flag : kFlagCases) {
        // The same byte is cleared once per bit listed for it. Clearing every flag also drops the
        // printer block, the answerback and the login strings.
        fixture.*flag.flags = 0;
    }
    return fixture;
}

TEST(ConvertTest, EachFlagBitSetsOnlyItsSetting) {
    for (const FlagCase& flag : kFlagCases) {
        OldFixture fixture = AllFlagsClear();
        // Exactly one bit is set, on a fixture with all flags clear, so one optional block may
        // appear or stay absent.
        fixture.*flag.flags = static_cast<uint8_t>(1u << flag.bit);
        Loaded loaded;
        Load(Convert(fixture), loaded);
        for (setting::Index index : kFlagSettings) {
            EXPECT_EQ(loaded.settings.GetInt(index), index == flag.index ? 1 : 0)
                << "bit " << int(flag.bit) << ", setting " << loaded.settings.Row(index).key;
        }
        // The host name is read after the optional blocks, so getting it right shows the rest of
        // the file still parsed.
        EXPECT_EQ(loaded.settings.GetString(setting::HostName), kHostName) << "bit " << int(flag.bit);
    }
}

TEST(ConvertTest, SaveLinesZeroBecomes800AndOtherValuesStay) {
    // Only a stored 0 is replaced, by 800. The other values, up to the int16 maximum 32767 and as
    // low as 1, pass through.
    const std::pair<int16_t, int32_t> cases[] = {{0, 800}, {2000, 2000}, {32767, 32767}, {1, 1}};
    for (const auto& [stored, expected] : cases) {
        OldFixture fixture;
        fixture.saveLines = stored;
        Loaded loaded;
        Load(Convert(fixture), loaded);
        EXPECT_EQ(loaded.settings.GetInt(setting::SaveLines), expected) << stored;
    }
}

// A hidden answerback is stored scrambled and written in clear; without the
// flag it is read as stored; without bit 6 there is none.
TEST(ConvertTest, AnswerBackIsWrittenInClear) {
    struct Case {
        uint8_t terminalFlags;
        std::string answerBack;
        std::string expected;
    };
    // 0xC0 has bits 6 and 7: answerback present and hidden. 0x40 has bit 6 only: present and
    // stored as is. The third case keeps all 5 bytes, trailing NUL included. 0x80 has the hidden
    // bit without bit 6, so no answerback at all.
    const Case cases[] = {
        {0xC0, "hidden answerback 123", "hidden answerback 123"},
        {0x40, "plain \x8e answerback", "plain \x8e answerback"},
        {0xC0, std::string("\x5A\x17\xC3\x8E\x00", 5), std::string("\x5A\x17\xC3\x8E\x00", 5)},
        {0x80, "not stored", ""},
    };
    for (const Case& c : cases) {
        OldFixture fixture;
        fixture.terminalFlags = c.terminalFlags;
        fixture.answerBack = c.answerBack;
        Loaded loaded;
        Load(Convert(fixture), loaded);
        EXPECT_EQ(loaded.settings.GetString(setting::AnswerBack), c.expected);
    }
    // The unscrambling function is checked directly on a fixed input and output, not only through
    // the fixture builder.
    EXPECT_EQ(UnscrambleAnswerBack("\x1b\x55\x80"), "ABC");
}

TEST(ConvertTest, WithoutLoginStringsTheLoginTextsAreEmpty) {
    OldFixture fixture;
    // A clear bit 5 of the general flags also leaves out the user, password and script strings.
    fixture.generalFlags = 0x00;
    Loaded loaded;
    Load(Convert(fixture), loaded);
    EXPECT_EQ(loaded.settings.GetInt(setting::LoginScript), 0);
    EXPECT_EQ(loaded.settings.GetString(setting::UserID), "");
    EXPECT_EQ(loaded.settings.GetString(setting::Password), "");
    EXPECT_EQ(loaded.settings.GetString(setting::Script), "");  // not the default login script
    // NRC comes from a later group, so its value shows the file still lines up with the login
    // strings missing.
    EXPECT_EQ(loaded.settings.GetInt(setting::NRC), kNrc);
}

TEST(ConvertTest, BytesAfterTheLastGroupAreIgnored) {
    for (int version : {1, 2}) {
        OldFixture plain;
        plain.version = version;
        OldFixture trailer = plain;
        // The trailer appends bytes after the last group. Both versions must give output identical
        // to the file without them.
        trailer.withTrailer = true;
        EXPECT_EQ(Convert(trailer), Convert(plain)) << version;
    }
}

}  // namespace
