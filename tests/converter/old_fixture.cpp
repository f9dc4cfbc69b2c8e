/*
 * Builds an old session file byte by byte with a CArchiveWriter held inside CFixtureWriter.
 * BuildOldFile writes the header and then the groups in the old order: display, terminal, keyboard
 * and tabs, communication, colours, fonts, general, key map, international, and buttons and window
 * for version 2 only. Printer, answerback and login blocks are written only when their flag bits
 * in OldFixture are set. Each reserved run is mostly filler ending in a zero byte, and
 * CFixtureWriter records the position of that byte in an optional OldFixtureLayout so tests can
 * damage exactly those bytes.
 */
#include "tests/converter/old_fixture.h"

#include "keyboard/key_map.h"
#include "settings/archive.h"

namespace {

using namespace fixture_values;

// XORed byte by byte over the answerback when bit 7 of the terminal flags is set; key byte i % 4
// is used for text byte i.
constexpr uint8_t kScrambleKey[4] = {0x5A, 0x17, 0xC3, 0x8E};

// Pairs the archive writer with a layout pointer that may be null, in which case reserved
// positions are not recorded.
class CFixtureWriter {
public:
    explicit CFixtureWriter(OldFixtureLayout* layout) : layout_(layout) {}

    CArchiveWriter out;

    // A reserved run whose bytes are all zero except for a few that are never examined.
    void Reserved(size_t size) {
        // For size 7 this writes 0xA0 to 0xA5 and then the zero; for size 1 the loop writes
        // nothing and only the zero is written.
        for (size_t i = 0; i + 1 < size; ++i) {
            out.WriteU8(static_cast<uint8_t>(0xA0 + i));
        }
        out.WriteU8(0);
        MarkReservedEnd();
    }

    // Records the index of the byte just written, so it must be called immediately after a run's
    // last byte.
    void MarkReservedEnd() {
        if (layout_ != nullptr) {
            layout_->reservedLastBytes.push_back(out.Bytes().size() - 1);
        }
    }

private:
    OldFixtureLayout* layout_;
};

// Output has the same length as the input, and applying Scramble twice gives back the input
// because XOR with the same key cancels; in the 5-byte default answerback, byte 4 reuses key byte
// 0.
std::string Scramble(const std::string& text) {
    std::string stored = text;
    for (size_t i = 0; i < stored.size(); ++i) {
        stored[i] = static_cast<char>(static_cast<uint8_t>(stored[i]) ^ kScrambleKey[i % 4]);
    }
    return stored;
}

void WriteDisplay(const OldFixture& f, CFixtureWriter& w) {
    w.out.WriteI32(kCursorType);
    w.out.WriteI32(0x7777);  // not carried over
    w.out.WriteU8(f.displayFlags);
    // Bit 5 decides the printer block: the default 0xE5 has it set, while the sparse variant's
    // 0x00 leaves the driver, printer and 148 parameter bytes out.
    if ((f.displayFlags & 0x20) != 0) {
        w.out.WriteI32(kDefaultPrinter);
        w.out.WriteString(kDriverName);
        w.out.WriteString(kPrinterName);
        for (int i = 0; i < 148; ++i) {
            w.out.WriteU8(static_cast<uint8_t>(i + 1));
        }
    }
    w.out.WriteU8(f.redirectFlags);
    w.Reserved(7);
}

void WriteTerminal(const OldFixture& f, CFixtureWriter& w) {
    w.out.WriteI32(0x6666);  // not carried over
    w.out.WriteI32(kTermId);
    w.out.WriteI32(kLines);
    w.out.WriteI32(kPages);
    w.out.WriteI32(kColumns);
    w.out.WriteU8(f.terminalFlags);
    // The cast keeps the 16-bit pattern, so a negative saveLines is stored as its two's
    // complement.
    w.out.WriteU16(static_cast<uint16_t>(f.saveLines));
    // Bit 6 adds the answerback string and bit 7 stores it scrambled; the default 0xD3 and the
    // hidden variant's 0xC0 both set both bits.
    if ((f.terminalFlags & 0x40) != 0) {
        w.out.WriteString((f.terminalFlags & 0x80) != 0 ? Scramble(f.answerBack) : f.answerBack);
    }
    w.Reserved(6);
}

void WriteKeyboardAndTabs(const OldFixture& f, CFixtureWriter& w) {
    w.out.WriteU8(f.keyboardFlags);
    w.Reserved(8);
    // 132 tab-stop bytes, one per column: columns 0, 3, 6 and so on get 1.
    for (int c = 0; c < 132; ++c) {
        w.out.WriteU8(c % 3 == 0 ? 1 : 0);
    }
    w.Reserved(8);
}

void WriteCommunication(CFixtureWriter& w) {
    w.out.WriteI32(kLocalEcho);
    w.out.WriteI32(kLocal);
    w.out.WriteString(kProxy);
    w.out.WriteString(kHostName);
    w.out.WriteI32(kHostType);
    w.out.WriteI32(kPort);
    w.out.WriteI32(kSpeed);
    w.out.WriteU8(static_cast<uint8_t>(kParity));
    w.out.WriteU8(static_cast<uint8_t>(kStopBits));
    w.out.WriteU8(static_cast<uint8_t>(kDataLength));
    w.Reserved(8);
    // Two runs back to back, each recorded separately in the layout.
    w.Reserved(8);
}

void WriteColours(CFixtureWriter& w) {
    for (uint32_t i = 0; i < 16; ++i) {
        // Colour i is packed as 0x00BBGGRR; for i = 1 that is 0x00211101.
        w.out.WriteU32(((0x20 + i) << 16) | ((0x10 + i) << 8) | i);
    }
    w.Reserved(8);
    for (int c = 0; c < 16; ++c) {
        w.out.WriteU8(static_cast<uint8_t>(15 - c));
        w.out.WriteU8(static_cast<uint8_t>(c));
        w.out.WriteU8(static_cast<uint8_t>(c % 2));
    }
    w.Reserved(8);
}

void WriteFonts(const OldFixture& f, CFixtureWriter& w) {
    w.out.WriteString(kFontName);
    w.out.WriteI32(kFontSize);
    w.out.WriteU8(f.fontFlags);
    w.Reserved(7);
    w.out.WriteString(kPrintFontName);
    w.out.WriteI32(kPrintFontSize);
    w.out.WriteU8(f.printFontFlags);
    w.Reserved(7);
}

void WriteGeneral(const OldFixture& f, CFixtureWriter& w) {
    w.out.WriteU8(f.generalFlags);
    w.out.WriteU8(f.generalFlags2);
    w.Reserved(7);
    // The login strings come after the reserved run and only when bit 5 is set, which the default
    // 0xB6 does.
    if ((f.generalFlags & 0x20) != 0) {
        w.out.WriteString(kUserId);
        w.out.WriteString(kPassword);
        w.out.WriteString(kScript);
    }
}

void WriteKeyMap(const OldFixture& f, CFixtureWriter& w) {
    // A supplied block is copied verbatim and no reserved position is recorded for it, so damage
    // tests that rely on the layout leave keyMapBlock empty.
    if (!f.keyMapBlock.empty()) {
        w.out.WriteBytes(f.keyMapBlock.data(), f.keyMapBlock.size());
        return;
    }
    FixtureKeyMap().Serialize(w.out);
    // Assumes the serialized map ends with its reserved run, so the last byte written is that
    // run's final byte.
    w.MarkReservedEnd();  // the key map block ends with its own reserved run
}

void WriteInternational(CFixtureWriter& w) {
    w.out.WriteI32(kNrc);
    w.out.WriteI32(kPrimarySet);
    w.out.WriteI32(kSecondarySet);
    w.out.WriteI32(kUpss);
    w.Reserved(8);
}

void WriteButtonsAndWindow(CFixtureWriter& w) {
    for (int i = 0; i < 8; ++i) {
        w.out.WriteString("B" + std::to_string(i));
        w.out.WriteString("send " + std::to_string(i));
    }
    for (int32_t value : kWindow) {
        w.out.WriteI32(value);
    }
}

}  // namespace

KeyMap FixtureKeyMap() {
    KeyMap keys;
    keys.SetVtKey(2, 4, 20);
    keys.SetValued(3, 0, KeyMap::kSendSequence, "\x1b[A");
    keys.SetValued(40, 2, KeyMap::kRunScript, "term.Send(\"x\");");
    return keys;
}

std::vector<uint8_t> BuildOldFile(const OldFixture& f, OldFixtureLayout* layout) {
    CFixtureWriter w(layout);
    // Any version other than 1 gets the V2.50 header, and a non-empty f.header replaces either
    // one.
    std::string header = f.version == 1 ? "ZVQ V2.01 Setup File" : "ZVQ V2.50 Setup File";
    w.out.WriteString(f.header.empty() ? header : f.header);
    WriteDisplay(f, w);
    WriteTerminal(f, w);
    WriteKeyboardAndTabs(f, w);
    WriteCommunication(w);
    WriteColours(w);
    WriteFonts(f, w);
    WriteGeneral(f, w);
    WriteKeyMap(f, w);
    WriteInternational(w);
    // Only version 2 carries the buttons and window values; version 1 files end with the
    // international group.
    if (f.version == 2) {
        WriteButtonsAndWindow(w);
    }
    // The trailer is appended after the last group, so a reader that stops at the end of the
    // groups never reaches it.
    if (f.withTrailer) {
        w.out.WriteString("trailing bytes that are never read");
    }
    return w.out.Bytes();
}
