/*
 * Turns the bytes of an old session file into the bytes of a current one. ReadOldSession fills a
 * COldSession, and the key map block kept in that record is parsed into a KeyMap. The tables below
 * copy each old field into its row of a CConverterSettings store through member pointers.
 * WriteSessionBody then serializes the store and the key map, and only after that is the caller's
 * output vector replaced.
 */
#include "converter/convert.h"

#include <array>
#include <string>

#include "converter/converter_schema.h"
#include "keyboard/key_map.h"
#include "settings/archive.h"
#include "settings/session_file.h"

namespace {

using namespace convsetting;

// Pairs a schema row index with a pointer to the int32_t member of COldSession that supplies its
// value; FillConverterStore reads it with old.*field.
struct IntRow {
    Index index;
    int32_t COldSession::*field;
};

struct TextRow {
    Index index;
    std::string COldSession::*field;
};

// The integer settings and the old field each one receives, in schema order.
constexpr IntRow kIntRows[] = {
    {CursorType, &COldSession::cursorType},
    {CursorVisible, &COldSession::cursorVisible},
    {DarkScreen, &COldSession::darkScreen},
    {CursorBlink, &COldSession::cursorBlink},
    {LineDraw, &COldSession::lineDraw},
    {FontSize, &COldSession::fontSize},
    {FontBold, &COldSession::fontBold},
    {FFNeeded, &COldSession::ffNeeded},
    {Redirect, &COldSession::redirect},
    {DefaultPrinter, &COldSession::defaultPrinter},
    {PrintFontSize, &COldSession::printFontSize},
    {PrintFontBold, &COldSession::printFontBold},
    {Interpret, &COldSession::interpret},
    {AutoWrap, &COldSession::autoWrap},
    {EightBitChars, &COldSession::eightBitChars},
    {TermID, &COldSession::termId},
    {HideABM, &COldSession::hideABM},
    {Columns, &COldSession::columns},
    {Lines, &COldSession::lines},
    {Pages, &COldSession::pages},
    {SaveLines, &COldSession::saveLines},
    {NewLine, &COldSession::newLine},
    {NumericKeypad, &COldSession::numericKeypad},
    {CursorKeys, &COldSession::cursorKeys},
    {MarginBell, &COldSession::marginBell},
    {WarningBell, &COldSession::warningBell},
    {BackArrow, &COldSession::backArrow},
    {NumLock, &COldSession::numLock},
    {HostType, &COldSession::hostType},
    {Port, &COldSession::port},
    {Speed, &COldSession::speed},
    {Parity, &COldSession::parity},
    {StopBits, &COldSession::stopBits},
    {DataLength, &COldSession::dataLength},
    {LocalEcho, &COldSession::localEcho},
    {Local, &COldSession::local},
    {UPSS, &COldSession::upss},
    {PrimarySet, &COldSession::primarySet},
    {SecondarySet, &COldSession::secondarySet},
    {NRC, &COldSession::nrc},
    {Maximize, &COldSession::maximize},
    {CopySpace, &COldSession::copySpace},
    {AutoClose, &COldSession::autoClose},
    {AutoExit, &COldSession::autoExit},
    {History, &COldSession::history},
    {FitFont, &COldSession::fitFont},
    {LoginScript, &COldSession::loginScript},
    {CaptureDebug, &COldSession::captureDebug},
    {AutoCopy, &COldSession::autoCopy},
    {Height, &COldSession::height},
    {Width, &COldSession::width},
    {Maximized, &COldSession::maximized},
    {ButtonBar, &COldSession::buttonBar},
    {ToolBar, &COldSession::toolBar},
    {StatusBar, &COldSession::statusBar},
};

// Text settings and their string members, read the same way; Title has no row here because it has
// no old field and is always written empty.
constexpr TextRow kTextRows[] = {
    {FontName, &COldSession::fontName},
    {DriverName, &COldSession::driverName},
    {PrinterName, &COldSession::printerName},
    {PrintFontName, &COldSession::printFontName},
    {AnswerBack, &COldSession::answerBack},
    {HostName, &COldSession::hostName},
    {Proxy, &COldSession::proxy},
    {UserID, &COldSession::userId},
    {Password, &COldSession::password},
    {Script, &COldSession::script},
};

// Written as the ButtonAction of every button index by FillButtons.
constexpr int32_t kSendSequence = 0;

// The palette as 16 little-endian words 0x00BBGGRR.
std::array<uint8_t, kConvPaletteSize> PaletteBytes(const COldSession& old) {
    // Value-initialized so no byte is left undefined; old.palette has kOldColorCount (16) entries
    // of 4 bytes each, which fills exactly the 64 bytes of kConvPaletteSize.
    std::array<uint8_t, kConvPaletteSize> bytes{};
    for (size_t i = 0; i < old.palette.size(); ++i) {
        for (size_t b = 0; b < 4; ++b) {
            // Byte b of entry i holds bits 8b to 8b+7, lowest first: an entry 0x00112233 at i = 1
            // gives bytes[4..7] = 0x33, 0x22, 0x11, 0x00.
            bytes[i * 4 + b] = static_cast<uint8_t>(old.palette[i] >> (8 * b));
        }
    }
    return bytes;
}

void FillBlocks(const COldSession& old, CSettingStore& store) {
    // Each blob is passed with its old array's size, which matches the row size in the schema: 148
    // for PrinterParam, 132 for TabList and 16 for each colour map.
    store.SetBlob(PrinterParam, old.printerParam.data(), old.printerParam.size());
    store.SetBlob(TabList, old.tabList.data(), old.tabList.size());
    auto palette = PaletteBytes(old);
    store.SetBlob(Palette, palette.data(), palette.size());
    store.SetBlob(ForeColor, old.foreColor.data(), old.foreColor.size());
    store.SetBlob(BackColor, old.backColor.data(), old.backColor.size());
    store.SetBlob(Mapped, old.mapped.data(), old.mapped.size());
}

// A V2.01 file has no buttons: captions and strings are written empty.
void FillButtons(const COldSession& old, CSettingStore& store) {
    for (int i = 0; i < kConvButtonCount; ++i) {
        // The old arrays hold kOldButtonCount (8) strings, the same as kConvButtonCount, so the
        // index stays in range.
        store.SetElementString(ButtonCaption, i, old.buttonCaption[static_cast<size_t>(i)]);
        store.SetElementString(ButtonString, i, old.buttonString[static_cast<size_t>(i)]);
        store.SetElement(ButtonAction, i, kSendSequence);
    }
}

}  // namespace

// The fields an old file may lack keep the values COldSession starts with,
// which are the current defaults: no printer block leaves DefaultPrinter 1, an
// all-zero PrinterParam and empty printer names; a V2.01 file leaves the window
// group 0 and the buttons empty.
void FillConverterStore(const COldSession& old, CSettingStore& store) {
    // Values are stored as read, with no range checks; the flag fields are already 0 or 1 from the
    // old reader's bit tests.
    for (const IntRow& row : kIntRows) {
        store.SetInt(row.index, old.*row.field);
    }
    for (const TextRow& row : kTextRows) {
        store.SetString(row.index, old.*row.field);
    }
    // Title has no field in the old formats, so it is set to the empty string.
    store.SetString(Title, "");
    FillBlocks(old, store);
    FillButtons(old, store);
}

void ReadOldKeyMap(const COldSession& old, KeyMap& keys) {
    // The reader runs over the copy of the block kept in the record, not over the whole file; a
    // CFormatError from Deserialize is caught by the caller.
    CArchiveReader in(old.keyMapBlock);
    keys.Deserialize(in);
}

ConvertStatus ConvertOldSession(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    COldSession old;
    // Each OldReadStatus maps to the ConvertStatus of the same name, and every failure returns
    // before output is touched.
    switch (ReadOldSession(input, old)) {
        case OldReadStatus::Ok:
            break;
        case OldReadStatus::UnexpectedObject:
            return ConvertStatus::UnexpectedObject;
        case OldReadStatus::EndOfFile:
            return ConvertStatus::EndOfFile;
    }
    // The key map is parsed before the store is filled, so a rejected block stops the conversion
    // before any writing starts.
    KeyMap keys;
    try {
        ReadOldKeyMap(old, keys);
    } catch (const CFormatError&) {
        // The block's structure and length were checked while reading, so the
        // key map refused its contents.
        return ConvertStatus::UnexpectedObject;
    }
    CConverterSettings store;
    FillConverterStore(old, store);
    CArchiveWriter out;
    WriteSessionBody(store, keys, out);
    // Assigned only after every step has succeeded, which is what leaves output unchanged on each
    // error return.
    output = out.Bytes();
    return ConvertStatus::Ok;
}
