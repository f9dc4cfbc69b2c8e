// Filling and widening runs of 16-bit cells. The loops work in blocks of
// eight cells whose inner loop has a fixed count, so the compiler turns each
// block into one vector store even at -O2; the remainder goes cell by cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Sets `count` cells from `cells` on to `value`.
template <typename Cell>
void FillCells(Cell* cells, size_t count, Cell value) {
    constexpr size_t kBlock = 8;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) {
            cells[i + k] = value;
        }
    }
    for (; i < count; ++i) {
        cells[i] = value;
    }
}

// Copies `count` bytes into cells, each byte becoming the character of the
// same value. The bytes pass through local blocks, which tells the compiler
// that source and destination do not overlap.
inline void WidenBytes(char16_t* cells, const uint8_t* bytes, size_t count) {
    constexpr size_t kBlock = 8;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        uint8_t in[kBlock];
        char16_t out[kBlock];
        std::memcpy(in, bytes + i, kBlock);
        for (size_t k = 0; k < kBlock; ++k) {
            out[k] = in[k];
        }
        std::memcpy(cells + i, out, sizeof out);
    }
    for (; i < count; ++i) {
        cells[i] = bytes[i];
    }
}
