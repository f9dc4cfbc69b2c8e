// Little-endian binary reading and writing for session files, with the
// length-prefixed string encoding they use. The reader works on bytes held in
// memory and checks every length against what is left, so a damaged or hostile
// file ends in CFormatError instead of a large allocation or an overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The file functions that every save and load uses.
#include "settings/safe_file.h"

// The archive format error: the file is not what it claims to be, or ends early.
class CFormatError : public std::runtime_error {
public:
    CFormatError() : std::runtime_error("Unexpected file format.") {}
};

class CArchiveReader {
public:
    explicit CArchiveReader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    void ReadBytes(uint8_t* out, size_t count);
    void Skip(size_t count);
    // A string in any of the encodings a writer may have used, 16-bit characters
    // included (converted to 8-bit; characters above 0xFF become '?').
    std::string ReadString();
    void SkipString();

    size_t Remaining() const { return data_.size() - pos_; }
    size_t Position() const { return pos_; }

private:
    // Reads the length of a string; sets `wide` when it announces 16-bit characters.
    size_t ReadStringLength(bool& wide);
    void Need(size_t count) const;

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

class CArchiveWriter {
public:
    void WriteU8(uint8_t value) { bytes_.push_back(value); }
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteBytes(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
    // Length byte below 255; else 0xFF and a 16-bit length up to 65533; else 0xFF 0xFFFF and 32 bits.
    void WriteString(const std::string& text);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
