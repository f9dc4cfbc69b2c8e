// The 148-byte printer parameter block a session stores: the settings the
// print-setup dialog chose, in a layout of our own. Little-endian:
//   0  magic "ZVPP"       4  version (16 bits, 1)
//   6  paper size id      8  orientation (0 portrait, 1 landscape)
//  10  resolution (dpi)  12  copies
//  14  duplex (0 none, 1 long side, 2 short side)
//  16  colour mode (0 grey, 1 colour)
//  18..147 zero
// All zero, or a block without the magic (an old file's device mode), means
// no stored settings. A field out of its range is ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct PrinterParams {
    static constexpr size_t kBlockSize = 148;
    static constexpr int kMaxPaperId = 255;
    static constexpr int kMaxResolution = 9600;
    static constexpr int kMaxCopies = 999;

    std::optional<int> paper;
    std::optional<int> orientation;
    std::optional<int> resolution;
    std::optional<int> copies;
    std::optional<int> duplex;
    std::optional<int> colour;

    bool operator==(const PrinterParams&) const = default;
};

// The block for `params`; a field without a value is stored as 0xFFFF,
// which the decoder ignores.
std::vector<uint8_t> EncodePrinterParams(const PrinterParams& params);
// The settings in a stored block (any length; only its first 148 bytes are
// read); nullopt when the block holds none of ours.
std::optional<PrinterParams> DecodePrinterParams(const uint8_t* data, size_t size);
