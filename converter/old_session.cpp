#include "converter/old_session.h"

#include <stdexcept>

#include "settings/archive.h"

namespace {

// A wrong header or a nonzero last reserved byte. Kept apart from CFormatError,
// which the archive reader raises when the data ends early.
class CUnexpectedObject : public std::runtime_error {
public:
    CUnexpectedObject() : std::runtime_error("unexpected object") {}
};

using Field = int32_t COldSession::*;

// One bit of a flag byte and the field it sets.
struct FlagBit {
    uint8_t mask;
    Field field;
};

constexpr uint8_t kBit0 = 0x01, kBit1 = 0x02, kBit2 = 0x04, kBit3 = 0x08;
constexpr uint8_t kBit4 = 0x10, kBit5 = 0x20, kBit6 = 0x40, kBit7 = 0x80;

// Group 1. Bits 1 and 4 are not carried over; bit 5 announces the printer block.
constexpr FlagBit kDisplayFlags[] = {
    {kBit0, &COldSession::cursorVisible}, {kBit2, &COldSession::darkScreen},
    {kBit3, &COldSession::cursorBlink},   {kBit6, &COldSession::lineDraw},
    {kBit7, &COldSession::ffNeeded},
};
constexpr uint8_t kPrinterBlockFollows = kBit5;

// Group 2. Bits 2, 3 and 5 are not carried over; bit 6 announces the answerback.
constexpr FlagBit kTerminalFlags[] = {
    {kBit0, &COldSession::interpret},
    {kBit1, &COldSession::autoWrap},
    {kBit4, &COldSession::eightBitChars},
    {kBit7, &COldSession::hideABM},
};
constexpr uint8_t kAnswerBackFollows = kBit6;

// Group 3. Bit 5 is not carried over.
constexpr FlagBit kKeyboardFlags[] = {
    {kBit0, &COldSession::newLine},     {kBit1, &COldSession::numericKeypad},
    {kBit2, &COldSession::cursorKeys},  {kBit3, &COldSession::marginBell},
    {kBit4, &COldSession::warningBell}, {kBit6, &COldSession::backArrow},
    {kBit7, &COldSession::numLock},
};

// Group 10, first flag byte; bit 5 also announces the three login strings.
constexpr FlagBit kGeneralFlags[] = {
    {kBit0, &COldSession::maximize}, {kBit1, &COldSession::copySpace},    {kBit2, &COldSession::autoClose},
    {kBit3, &COldSession::history},  {kBit4, &COldSession::fitFont},      {kBit5, &COldSession::loginScript},
    {kBit6, &COldSession::autoExit}, {kBit7, &COldSession::captureDebug},
};
constexpr uint8_t kLoginStringsFollow = kBit5;

// Group 14, in file order.
constexpr Field kWindowFields[] = {
    &COldSession::height,    &COldSession::width,   &COldSession::maximized,
    &COldSession::buttonBar, &COldSession::toolBar, &COldSession::statusBar,
};

constexpr uint8_t kAnswerBackKey[4] = {0x5A, 0x17, 0xC3, 0x8E};
constexpr int32_t kSaveLinesWhenZero = 800;
constexpr size_t kKeyMapReservedSize = 8;
// An entry is a key, a modifier and an action byte and a string of at least one byte.
constexpr size_t kKeyMapMinEntrySize = 4;

template <size_t N>
void ApplyFlags(uint8_t flags, const FlagBit (&table)[N], COldSession& out) {
    for (const FlagBit& bit : table) {
        out.*bit.field = (flags & bit.mask) != 0 ? 1 : 0;
    }
}

// A reserved run of `size` bytes: read whole, only the last byte is examined.
void ReadReserved(CArchiveReader& in, size_t size) {
    in.Skip(size - 1);
    if (in.ReadU8() != 0) {
        throw CUnexpectedObject();
    }
}

void ReadHeader(CArchiveReader& in, COldSession& out) {
    std::string header = in.ReadString();
    if (header == kOldHeaderV201) {
        out.version = 1;
    } else if (header == kOldHeaderV250) {
        out.version = 2;
    } else {
        throw CUnexpectedObject();
    }
}

void ReadPrinterBlock(CArchiveReader& in, COldSession& out) {
    out.hasPrinter = true;
    out.defaultPrinter = in.ReadI32();
    out.driverName = in.ReadString();
    out.printerName = in.ReadString();
    in.ReadBytes(out.printerParam.data(), out.printerParam.size());
}

// The Redirect flag byte and its reserved run follow the printer block, and are
// there whether or not the block is.
void ReadDisplayGroup(CArchiveReader& in, COldSession& out) {
    out.cursorType = in.ReadI32();
    in.ReadI32();  // not carried over
    uint8_t flags = in.ReadU8();
    ApplyFlags(flags, kDisplayFlags, out);
    if ((flags & kPrinterBlockFollows) != 0) {
        ReadPrinterBlock(in, out);
    }
    out.redirect = (in.ReadU8() & kBit0) != 0 ? 1 : 0;
    ReadReserved(in, 7);
}

void ReadTerminalGroup(CArchiveReader& in, COldSession& out) {
    in.ReadI32();  // not carried over
    out.termId = in.ReadI32();
    out.lines = in.ReadI32();
    out.pages = in.ReadI32();
    out.columns = in.ReadI32();
    uint8_t flags = in.ReadU8();
    ApplyFlags(flags, kTerminalFlags, out);
    int16_t saveLines = static_cast<int16_t>(in.ReadU16());
    out.saveLines = saveLines == 0 ? kSaveLinesWhenZero : saveLines;
    if ((flags & kAnswerBackFollows) != 0) {
        std::string stored = in.ReadString();
        out.answerBack = out.hideABM != 0 ? UnscrambleAnswerBack(stored) : stored;
    }
    ReadReserved(in, 6);
}

void ReadKeyboardGroup(CArchiveReader& in, COldSession& out) {
    ApplyFlags(in.ReadU8(), kKeyboardFlags, out);
    ReadReserved(in, 8);
}

void ReadTabGroup(CArchiveReader& in, COldSession& out) {
    in.ReadBytes(out.tabList.data(), out.tabList.size());
    ReadReserved(in, 8);
}

void ReadCommunicationGroup(CArchiveReader& in, COldSession& out) {
    out.localEcho = in.ReadI32();
    out.local = in.ReadI32();
    out.proxy = in.ReadString();
    out.hostName = in.ReadString();
    out.hostType = in.ReadI32();
    out.port = in.ReadI32();
    out.speed = in.ReadI32();
    out.parity = in.ReadU8();
    out.stopBits = in.ReadU8();
    out.dataLength = in.ReadU8();
    ReadReserved(in, 8);
    ReadReserved(in, 8);
}

void ReadPaletteGroup(CArchiveReader& in, COldSession& out) {
    for (uint32_t& colour : out.palette) {
        colour = in.ReadU32();
    }
    ReadReserved(in, 8);
}

void ReadColorMapGroup(CArchiveReader& in, COldSession& out) {
    for (size_t c = 0; c < kOldColorCount; ++c) {
        out.foreColor[c] = in.ReadU8();
        out.backColor[c] = in.ReadU8();
        out.mapped[c] = in.ReadU8();
    }
    ReadReserved(in, 8);
}

void ReadFontGroup(CArchiveReader& in, std::string& name, int32_t& size, int32_t& bold) {
    name = in.ReadString();
    size = in.ReadI32();
    bold = (in.ReadU8() & kBit0) != 0 ? 1 : 0;
    ReadReserved(in, 7);
}

void ReadGeneralGroup(CArchiveReader& in, COldSession& out) {
    uint8_t flags = in.ReadU8();
    ApplyFlags(flags, kGeneralFlags, out);
    out.autoCopy = (in.ReadU8() & kBit0) != 0 ? 1 : 0;
    ReadReserved(in, 7);
    if ((flags & kLoginStringsFollow) != 0) {
        out.userId = in.ReadString();
        out.password = in.ReadString();
        out.script = in.ReadString();
    }
}

// Walks the key map block without building anything, so that an early end is
// told apart from a bad reserved byte, and keeps its bytes for the key map to
// read. A direct count above 101 is walked over like the key map reader skips it.
void ReadKeyMapGroup(CArchiveReader& in, std::span<const uint8_t> bytes, COldSession& out) {
    size_t start = in.Position();
    in.Skip(in.ReadU32());
    uint32_t entries = in.ReadU32();
    if (entries > in.Remaining() / kKeyMapMinEntrySize) {
        throw CFormatError();  // more entries than the rest of the file can hold
    }
    for (uint32_t i = 0; i < entries; ++i) {
        in.Skip(3);
        in.SkipString();
    }
    ReadReserved(in, kKeyMapReservedSize);
    auto block = bytes.subspan(start, in.Position() - start);
    out.keyMapBlock.assign(block.begin(), block.end());
}

void ReadInternationalGroup(CArchiveReader& in, COldSession& out) {
    out.nrc = in.ReadI32();
    out.primarySet = in.ReadI32();
    out.secondarySet = in.ReadI32();
    out.upss = in.ReadI32();
    ReadReserved(in, 8);
}

void ReadButtonGroup(CArchiveReader& in, COldSession& out) {
    for (size_t i = 0; i < kOldButtonCount; ++i) {
        out.buttonCaption[i] = in.ReadString();
        out.buttonString[i] = in.ReadString();
    }
    out.hasButtons = true;
}

void ReadWindowGroup(CArchiveReader& in, COldSession& out) {
    for (Field field : kWindowFields) {
        out.*field = in.ReadI32();
    }
    out.hasWindow = true;
}

void ReadAllGroups(CArchiveReader& in, std::span<const uint8_t> bytes, COldSession& out) {
    ReadHeader(in, out);
    ReadDisplayGroup(in, out);
    ReadTerminalGroup(in, out);
    ReadKeyboardGroup(in, out);
    ReadTabGroup(in, out);
    ReadCommunicationGroup(in, out);
    ReadPaletteGroup(in, out);
    ReadColorMapGroup(in, out);
    ReadFontGroup(in, out.fontName, out.fontSize, out.fontBold);
    ReadFontGroup(in, out.printFontName, out.printFontSize, out.printFontBold);
    ReadGeneralGroup(in, out);
    ReadKeyMapGroup(in, bytes, out);
    ReadInternationalGroup(in, out);
    if (out.version >= 2) {
        ReadButtonGroup(in, out);
        ReadWindowGroup(in, out);
    }
}

}  // namespace

std::string UnscrambleAnswerBack(const std::string& stored) {
    std::string text = stored;
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ kAnswerBackKey[i % 4]);
    }
    return text;
}

OldReadStatus ReadOldSession(std::span<const uint8_t> bytes, COldSession& out) {
    out = COldSession{};
    CArchiveReader in(bytes);
    try {
        ReadAllGroups(in, bytes, out);
    } catch (const CUnexpectedObject&) {
        return OldReadStatus::UnexpectedObject;
    } catch (const CFormatError&) {
        // The archive reader raises this only when a read needs more bytes than remain.
        return OldReadStatus::EndOfFile;
    }
    return OldReadStatus::Ok;
}
