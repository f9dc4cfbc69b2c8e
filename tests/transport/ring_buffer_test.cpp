/*
 * Checks CRingBuffer, a byte FIFO that Init sizes and that Put fills and Get drains. The tests
 * cover order across the wrap, growth past the free room and the hard cap. TakeAll drains through
 * a 97-byte buffer, so chunk boundaries fall at uneven offsets against the sizes used.
 */
#include "transport/ring_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Sequence(size_t count, uint8_t first = 0) {
    std::vector<uint8_t> bytes(count);
    // The values are uint8_t and wrap past 255, so Sequence(1500, 50) runs 50..255, then 0 and
    // onwards.
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

std::vector<uint8_t> TakeAll(CRingBuffer& ring) {
    std::vector<uint8_t> out;
    uint8_t chunk[97];
    // The loop ends when Get returns 0, meaning the ring is empty.
    while (const size_t n = ring.Get(chunk, sizeof chunk)) {
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

TEST(RingBuffer, KeepsFifoOrderAcrossTheWrap) {
    CRingBuffer ring;
    ASSERT_TRUE(ring.Init(10));
    const auto first = Sequence(7);
    // Trace: 7 bytes are put, 5 are taken, and 5 and 6 remain at offsets 5 and 6. The next 8 bytes
    // fill offsets 7 to 9 and wrap to 0 to 4, so Used equals Capacity 10 without growing.
    ASSERT_TRUE(ring.Put(first.data(), first.size()));
    uint8_t out[5];
    ASSERT_EQ(ring.Get(out, 5), 5u);
    const auto second = Sequence(8, 100);  // wraps at the end of the storage
    ASSERT_TRUE(ring.Put(second.data(), second.size()));
    EXPECT_EQ(ring.Capacity(), 10u);
    EXPECT_EQ(ring.Used(), 10u);
    const std::vector<uint8_t> expected = {5, 6, 100, 101, 102, 103, 104, 105, 106, 107};
    EXPECT_EQ(TakeAll(ring), expected);
    // Get on an empty ring returns 0 and does not block.
    EXPECT_EQ(ring.Get(out, 5), 0u);
}

// A chunk larger than the free room is kept whole, in order, behind what waited,
// even when the waiting bytes wrap around the end of the storage.
TEST(RingBuffer, GrowsInsteadOfDroppingAChunk) {
    CRingBuffer ring;
    ASSERT_TRUE(ring.Init(1000));
    const auto filler = Sequence(900);
    ASSERT_TRUE(ring.Put(filler.data(), filler.size()));
    uint8_t scratch[800];
    ASSERT_EQ(ring.Get(scratch, 800), 800u);
    const auto wrapped = Sequence(700, 7);
    // Trace: 900 bytes are put and 800 taken, leaving 100 at offsets 800 to 899. 700 more fill to
    // the end and wrap, so 800 are used and 200 are free. The 1500-byte chunk forces growth to at
    // least 800 + 1500 = 2300.
    ASSERT_TRUE(ring.Put(wrapped.data(), wrapped.size()));  // 100 + 700 used, wrapped
    const auto big = Sequence(1500, 50);
    ASSERT_TRUE(ring.Put(big.data(), big.size()));
    EXPECT_GE(ring.Capacity(), 2300u);
    std::vector<uint8_t> expected(filler.begin() + 800, filler.end());
    expected.insert(expected.end(), wrapped.begin(), wrapped.end());
    expected.insert(expected.end(), big.begin(), big.end());
    EXPECT_EQ(TakeAll(ring), expected);
}

TEST(RingBuffer, RefusesWholeChunkPastTheCap) {
    CRingBuffer ring;
    // Init(16, 64) starts at 16 with a cap of 64. The 60 bytes grow it exactly to the cap. Adding
    // 5 would make 65, so the whole chunk is refused, while 4 fits exactly.
    ASSERT_TRUE(ring.Init(16, 64));
    const auto first = Sequence(60);
    ASSERT_TRUE(ring.Put(first.data(), first.size()));
    EXPECT_EQ(ring.Capacity(), 64u);
    const auto tooMuch = Sequence(5);
    EXPECT_FALSE(ring.Put(tooMuch.data(), tooMuch.size()));
    EXPECT_EQ(ring.Used(), 60u);  // nothing of the refused chunk was stored
    EXPECT_TRUE(ring.Put(tooMuch.data(), 4));
    EXPECT_EQ(TakeAll(ring).size(), 64u);
}

TEST(RingBuffer, InitRejectsCapacityAboveCapAndPutBeforeInit) {
    CRingBuffer ring;
    const uint8_t byte = 1;
    // Put before Init fails, and so does an Init whose capacity exceeds its own cap.
    EXPECT_FALSE(ring.Put(&byte, 1));
    EXPECT_FALSE(ring.Init(100, 50));
    EXPECT_TRUE(ring.Init(100));
    // The default cap is 64 MiB.
    EXPECT_EQ(CRingBuffer::kDefaultMaxCapacity, size_t{64} << 20);
}

}  // namespace
