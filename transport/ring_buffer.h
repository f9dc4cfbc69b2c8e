// A byte FIFO shared by the reader thread and the threads that echo locally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Starts at the capacity given to Init and grows (doubling) when a Put does not
// fit, up to a hard cap, so that neither received nor echoed bytes are dropped.
// The cap (kDefaultMaxCapacity, 64 MiB) lies far above any paste; only a Put that
// would pass it is refused, entirely. Every operation holds the ring's mutex.
class CRingBuffer {
public:
    static constexpr size_t kDefaultMaxCapacity = size_t{64} << 20;

    // Allocates `capacity` bytes (at least 1) and empties the ring; false if the
    // allocation fails or capacity exceeds maxCapacity.
    bool Init(size_t capacity, size_t maxCapacity = kDefaultMaxCapacity);
    // All or nothing: stores the bytes, growing the storage if needed; false (and
    // nothing stored) only when the ring would pass its cap.
    bool Put(const uint8_t* data, size_t length);
    // Copies up to `max` bytes out in FIFO order; returns the count (0 when empty).
    size_t Get(uint8_t* destination, size_t max);
    size_t Used() const;
    size_t Capacity() const;

private:
    bool GrowLocked(size_t needed);

    mutable std::mutex lock_;
    std::vector<uint8_t> storage_;
    size_t maxCapacity_ = 0;
    size_t used_ = 0;
    size_t readIndex_ = 0;
    size_t writeIndex_ = 0;
};
