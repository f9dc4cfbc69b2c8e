/*
 * Converts PrinterParams to and from the fixed-size little-endian block. One table lists each
 * stored word's offset, the member it fills and its allowed range, and both directions walk that
 * table. Encoding writes the magic and version, then each field or the no-value word. Decoding
 * refuses short or foreign blocks, then sets only the members whose word is in range.
 */
#include "platform/printer_param.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {'Z', 'V', 'P', 'P'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kNoValue = 0xFFFF;

// One stored field: its offset, the member it fills and its valid range.
struct Field {
    size_t offset;
    std::optional<int> PrinterParams::*member;
    int low;
    int high;
};

// Each bound is inclusive on both sides, so copies of 0 are encoded as 0xFFFF and decode as no
// value.
constexpr std::array<Field, 6> kFields{{
    {6, &PrinterParams::paper, 0, PrinterParams::kMaxPaperId},
    {8, &PrinterParams::orientation, 0, 1},
    {10, &PrinterParams::resolution, 1, PrinterParams::kMaxResolution},
    {12, &PrinterParams::copies, 1, PrinterParams::kMaxCopies},
    {14, &PrinterParams::duplex, 0, 2},
    {16, &PrinterParams::colour, 0, 1},
}};

uint16_t ReadWord(const uint8_t* data, size_t offset) {
    // The low byte comes first: the bytes 0x58 0x02 read as 0x0258, which is 600.
    return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

void WriteWord(std::vector<uint8_t>& block, size_t offset, uint16_t value) {
    block[offset] = static_cast<uint8_t>(value & 0xFF);
    block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> EncodePrinterParams(const PrinterParams& params) {
    std::vector<uint8_t> block(PrinterParams::kBlockSize, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), block.begin());
    WriteWord(block, 4, kVersion);
    for (const Field& field : kFields) {
        const std::optional<int>& value = params.*field.member;
        const bool valid = value && *value >= field.low && *value <= field.high;
        WriteWord(block, field.offset, valid ? static_cast<uint16_t>(*value) : kNoValue);
    }
    return block;
}

std::optional<PrinterParams> DecodePrinterParams(const uint8_t* data, size_t size) {
    // The length is checked before memcmp, so no read goes past a short block.
    if (data == nullptr || size < PrinterParams::kBlockSize ||
        std::memcmp(data, kMagic, sizeof kMagic) != 0 || ReadWord(data, 4) != kVersion) {
        return std::nullopt;
    }
    PrinterParams params;
    for (const Field& field : kFields) {
        const int value = ReadWord(data, field.offset);
        // 0xFFFF (65535) is above every field's high bound, so an empty field stays unset. A block
        // holding only such words decodes to params with no values, not to nullopt.
        if (value >= field.low && value <= field.high) {
            params.*field.member = value;
        }
    }
    return params;
}
