// The session files of earlier versions ("ZVQ V2.01 Setup File" and
// "ZVQ V2.50 Setup File"): a positional layout of fixed groups, each closed by a
// reserved run, with no field tags. ReadOldSession reads such a file into a
// COldSession, the in-memory record of its fields, keeping only what the current
// format carries over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr char kOldHeaderV201[] = "ZVQ V2.01 Setup File";
inline constexpr char kOldHeaderV250[] = "ZVQ V2.50 Setup File";

inline constexpr size_t kOldPrinterParamSize = 148;
inline constexpr size_t kOldTabListSize = 132;
inline constexpr size_t kOldColorCount = 16;
inline constexpr size_t kOldButtonCount = 8;

// Every field an old file holds that the current format receives. Flags are 0 or 1.
struct COldSession {
    int version = 0;  // 1 for V2.01, 2 for V2.50

    // Group 1: display and printer.
    int32_t cursorType = 0;
    int32_t cursorVisible = 0;
    int32_t darkScreen = 0;
    int32_t cursorBlink = 0;
    int32_t lineDraw = 0;
    int32_t ffNeeded = 0;
    bool hasPrinter = false;  // the printer block was present
    int32_t defaultPrinter = 1;
    std::string driverName;
    std::string printerName;
    std::array<uint8_t, kOldPrinterParamSize> printerParam{};
    int32_t redirect = 0;

    // Group 2: terminal.
    int32_t termId = 0;
    int32_t lines = 0;
    int32_t pages = 0;
    int32_t columns = 0;
    int32_t interpret = 0;
    int32_t autoWrap = 0;
    int32_t eightBitChars = 0;
    int32_t hideABM = 0;
    int32_t saveLines = 0;
    std::string answerBack;  // in clear

    // Group 3: keyboard.
    int32_t newLine = 0;
    int32_t numericKeypad = 0;
    int32_t cursorKeys = 0;
    int32_t marginBell = 0;
    int32_t warningBell = 0;
    int32_t backArrow = 0;
    int32_t numLock = 0;

    // Group 4: tab stops.
    std::array<uint8_t, kOldTabListSize> tabList{};

    // Group 5: communication.
    int32_t localEcho = 0;
    int32_t local = 0;
    std::string proxy;
    std::string hostName;
    int32_t hostType = 0;
    int32_t port = 0;
    int32_t speed = 0;
    int32_t parity = 0;
    int32_t stopBits = 0;
    int32_t dataLength = 0;

    // Groups 6 and 7: palette (0x00BBGGRR) and colour map by attribute combination.
    std::array<uint32_t, kOldColorCount> palette{};
    std::array<uint8_t, kOldColorCount> foreColor{};
    std::array<uint8_t, kOldColorCount> backColor{};
    std::array<uint8_t, kOldColorCount> mapped{};

    // Groups 8 and 9: display and print fonts.
    std::string fontName;
    int32_t fontSize = 0;
    int32_t fontBold = 0;
    std::string printFontName;
    int32_t printFontSize = 0;
    int32_t printFontBold = 0;

    // Group 10: general.
    int32_t maximize = 0;
    int32_t copySpace = 0;
    int32_t autoClose = 0;
    int32_t history = 0;
    int32_t fitFont = 0;
    int32_t loginScript = 0;
    int32_t autoExit = 0;
    int32_t captureDebug = 0;
    int32_t autoCopy = 0;
    std::string userId;
    std::string password;
    std::string script;

    // Group 11: the key map block exactly as stored (its structure already checked).
    std::vector<uint8_t> keyMapBlock;

    // Group 12: international.
    int32_t nrc = 0;
    int32_t primarySet = 0;
    int32_t secondarySet = 0;
    int32_t upss = 0;

    // Group 13 (V2.50 only): buttons 0 to 7.
    bool hasButtons = false;
    std::array<std::string, kOldButtonCount> buttonCaption;
    std::array<std::string, kOldButtonCount> buttonString;

    // Group 14 (V2.50 only): main window layout.
    bool hasWindow = false;
    int32_t height = 0;
    int32_t width = 0;
    int32_t maximized = 0;
    int32_t buttonBar = 0;
    int32_t toolBar = 0;
    int32_t statusBar = 0;
};

enum class OldReadStatus {
    Ok,
    UnexpectedObject,  // wrong header or a nonzero last reserved byte
    EndOfFile,         // the file ends before the last group is complete
};

// Reads an old session file held in memory. Every length and count is checked
// against the bytes that remain, so hostile input allocates nothing beyond its
// own size. Bytes after the last group are ignored.
OldReadStatus ReadOldSession(std::span<const uint8_t> bytes, COldSession& out);

// The answerback of a file that hides it is stored XORed with a fixed 4-byte
// key; applying the operation again gives the text back.
std::string UnscrambleAnswerBack(const std::string& stored);
