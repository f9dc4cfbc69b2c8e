/*
 * A byte FIFO guarded by one mutex and stored as a circular vector that grows by doubling, up to a
 * fixed maximum. Put copies in at writeIndex_ and Get copies out at readIndex_. Each copy takes at
 * most two pieces when the data wraps past the end, and used_ counts the bytes held.
 */
#include "transport/ring_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

bool CRingBuffer::Init(size_t capacity, size_t maxCapacity) {
    std::lock_guard guard(lock_);
    // A zero capacity becomes one, so the storage is never empty after a successful Init.
    capacity = std::max<size_t>(capacity, 1);
    if (capacity > maxCapacity) {
        return false;
    }
    try {
        storage_.assign(capacity, 0);
    } catch (const std::bad_alloc&) {
        storage_.clear();
        return false;
    }
    maxCapacity_ = maxCapacity;
    used_ = readIndex_ = writeIndex_ = 0;
    return true;
}

// Moves the contents to the front of a larger block. Caller holds the lock.
bool CRingBuffer::GrowLocked(size_t needed) {
    if (needed > maxCapacity_) {
        return false;
    }
    size_t capacity = std::max<size_t>(storage_.size(), 1);
    while (capacity < needed) {
        // Doubling is capped at the maximum, and needed never exceeds it, so the loop ends. For
        // example, size 1000 with maximum 3000 and 2500 needed gives 2000, then 3000.
        capacity = std::min(capacity * 2, maxCapacity_);
    }
    std::vector<uint8_t> bigger;
    try {
        bigger.resize(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t size = storage_.size();
    // The live bytes may wrap. The run from readIndex_ to the end is copied first, then the rest
    // from the front, so the bytes land in order at offset 0.
    const size_t firstPart = std::min(used_, size - readIndex_);
    std::memcpy(bigger.data(), storage_.data() + readIndex_, firstPart);
    std::memcpy(bigger.data() + firstPart, storage_.data(), used_ - firstPart);
    storage_.swap(bigger);
    readIndex_ = 0;
    writeIndex_ = used_ % storage_.size();
    return true;
}

bool CRingBuffer::Put(const uint8_t* data, size_t length) {
    std::lock_guard guard(lock_);
    if (length == 0) {
        return true;
    }
    if (storage_.empty() || length > storage_.size() - used_) {
        // Written as maxCapacity_ - used_ so that used_ + length cannot overflow for a huge
        // length. used_ never exceeds the storage size, which never exceeds the maximum.
        if (length > maxCapacity_ - used_ || !GrowLocked(used_ + length)) {
            return false;
        }
    }
    const size_t size = storage_.size();
    const size_t firstPart = std::min(length, size - writeIndex_);
    std::memcpy(storage_.data() + writeIndex_, data, firstPart);
    // The second copy takes the part that wraps to the front; its length is zero when nothing
    // wraps.
    std::memcpy(storage_.data(), data + firstPart, length - firstPart);
    writeIndex_ = (writeIndex_ + length) % size;
    used_ += length;
    return true;
}

size_t CRingBuffer::Get(uint8_t* destination, size_t max) {
    std::lock_guard guard(lock_);
    const size_t count = std::min(used_, max);
    if (count == 0) {
        return 0;
    }
    const size_t size = storage_.size();
    const size_t firstPart = std::min(count, size - readIndex_);
    std::memcpy(destination, storage_.data() + readIndex_, firstPart);
    std::memcpy(destination + firstPart, storage_.data(), count - firstPart);
    readIndex_ = (readIndex_ + count) % size;
    used_ -= count;
    return count;
}

size_t CRingBuffer::Used() const {
    std::lock_guard guard(lock_);
    return used_;
}

size_t CRingBuffer::Capacity() const {
    std::lock_guard guard(lock_);
    return storage_.size();
}
