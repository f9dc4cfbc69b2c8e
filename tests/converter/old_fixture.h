// Builds old session files (V2.01 and V2.50) for tests, field by field in the
// order of the old layout, with a distinct value in every field so that a field
// read from the wrong place shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/key_map.h"

struct OldFixture {
    int version = 2;                         // 1: V2.01, 2: V2.50
    std::string header;                      // when not empty, written instead of the version's header
    uint8_t displayFlags = 0xE5;             // group 1 (bit 5: printer block follows)
    uint8_t redirectFlags = 0x01;            // group 1, after the printer block
    uint8_t terminalFlags = 0xD3;            // group 2 (bit 6: answerback follows, bit 7: hidden)
    int16_t saveLines = 2000;                // group 2
    std::string answerBack = "AB\x01\xFFz";  // in clear; scrambled by the writer when bit 7 is set
    uint8_t keyboardFlags = 0xDB;            // group 3
    uint8_t fontFlags = 0x01;                // group 8
    uint8_t printFontFlags = 0x00;           // group 9
    uint8_t generalFlags = 0xB6;             // group 10 (bit 5: login strings follow)
    uint8_t generalFlags2 = 0x01;            // group 10, AutoCopy
    std::vector<uint8_t> keyMapBlock;        // group 11; empty: FixtureKeyMap()
    bool withTrailer = false;                // append bytes after the last group
};

// Where the writer put things, for tests that damage a file.
struct OldFixtureLayout {
    std::vector<size_t> reservedLastBytes;  // position of the last byte of every reserved run
};

// The key map the writer stores in group 11 unless told otherwise: not the default map.
KeyMap FixtureKeyMap();

std::vector<uint8_t> BuildOldFile(const OldFixture& fixture, OldFixtureLayout* layout = nullptr);

// The fixed values the writer puts in the fields not set through OldFixture.
namespace fixture_values {
inline constexpr int32_t kCursorType = 1;
inline constexpr int32_t kDefaultPrinter = 0;
inline const std::string kDriverName = "winspool";
inline const std::string kPrinterName = "Laser Printer 5";
inline constexpr int32_t kTermId = 4;
inline constexpr int32_t kLines = 36;
inline constexpr int32_t kPages = 3;
inline constexpr int32_t kColumns = 132;
inline constexpr int32_t kLocalEcho = 1;
inline constexpr int32_t kLocal = 1;
inline const std::string kProxy = "proxy.example.net";
inline const std::string kHostName = "host.example.org";
inline constexpr int32_t kHostType = 1;
inline constexpr int32_t kPort = 2;
inline constexpr int32_t kSpeed = 19200;
inline constexpr int32_t kParity = 2;
inline constexpr int32_t kStopBits = 1;
inline constexpr int32_t kDataLength = 7;
inline const std::string kFontName = "Lucida Console";
inline constexpr int32_t kFontSize = 11;
inline const std::string kPrintFontName = "Courier";
inline constexpr int32_t kPrintFontSize = 10;
inline const std::string kUserId = "alice";
inline const std::string kPassword = "s3cret";
inline const std::string kScript = "Wait(\"login:\")\r\nSend(UserID)\r\n";
inline constexpr int32_t kNrc = 7;
inline constexpr int32_t kPrimarySet = 3;
inline constexpr int32_t kSecondarySet = 5;
inline constexpr int32_t kUpss = 2;
inline constexpr int32_t kWindow[6] = {600, 800, 1, 1, 0, 1};  // Height .. StatusBar
// Printer parameters: byte i is i + 1 (mod 256). Tab stops: column c has c % 3 == 0.
// Palette colour i: 0x00BBGGRR with RR = i, GG = 0x10 + i, BB = 0x20 + i.
// Colour map combination c: foreground 15 - c, background c, mapped c % 2.
// Button i: caption "B<i>", string "send <i>".
}  // namespace fixture_values
