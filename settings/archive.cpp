/*
 * Reads and writes little-endian integers, raw bytes and length-prefixed strings over a byte
 * buffer. The reader moves one position through a borrowed span, and every read first calls Need,
 * which throws CFormatError when fewer bytes remain than asked. The writer only appends to its own
 * vector. ReadString and SkipString share ReadStringLength, which decodes the prefixes WriteString
 * emits and also a wide-character form that the writer never produces.
 */
#include "settings/archive.h"

#include <cstring>

void CArchiveReader::Need(size_t count) const {
    // Comparing against Remaining() instead of computing pos_ + count cannot overflow, so even a
    // huge length read from the file fails cleanly.
    if (count > Remaining()) {
        throw CFormatError();
    }
}

uint8_t CArchiveReader::ReadU8() {
    Need(1);
    return data_[pos_++];
}

uint16_t CArchiveReader::ReadU16() {
    Need(2);
    uint16_t value = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
}

uint32_t CArchiveReader::ReadU32() {
    Need(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Walks from the highest byte down, so the bytes 01 02 03 04 give 0x04030201.
        value = (value << 8) | data_[pos_ + static_cast<size_t>(i)];
    }
    pos_ += 4;
    return value;
}

void CArchiveReader::ReadBytes(uint8_t* out, size_t count) {
    Need(count);
    if (count > 0) {
        std::memcpy(out, data_.data() + pos_, count);
    }
    pos_ += count;
}

void CArchiveReader::Skip(size_t count) {
    Need(count);
    pos_ += count;
}

size_t CArchiveReader::ReadStringLength(bool& wide) {
    wide = false;
    size_t length = ReadU8();
    if (length < 0xFF) {
        return length;
    }
    length = ReadU16();
    // Example: the bytes FF 2C 01 give 300, while FF FE FF 05 give a wide string of 5 characters.
    if (length == 0xFFFE) {
        // 16-bit characters follow, announced by 0xFF 0xFFFE; the real length
        // comes next in the same three forms.
        wide = true;
        length = ReadU8();
        if (length < 0xFF) {
            return length;
        }
        length = ReadU16();
    }
    // 0xFFFF in either 16-bit slot means a 32-bit length follows; for example, FF FF FF 00 00 01
    // 00 gives 65536.
    if (length == 0xFFFF) {
        length = ReadU32();
    }
    return length;
}

std::string CArchiveReader::ReadString() {
    bool wide = false;
    size_t length = ReadStringLength(wide);
    if (!wide) {
        Need(length);
        std::string text(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return text;
    }
    // Each wide character takes two bytes, so comparing against half of Remaining() checks the
    // length before reserve without computing length * 2; with 9 bytes left, a length of 5 is
    // refused.
    if (length > Remaining() / 2) {
        throw CFormatError();
    }
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint16_t ch = ReadU16();
        text.push_back(static_cast<char>(ch <= 0xFF ? ch : '?'));
    }
    return text;
}

void CArchiveReader::SkipString() {
    bool wide = false;
    size_t length = ReadStringLength(wide);
    // The same halving check keeps length * 2 within what is left before Skip is called.
    if (wide && length > Remaining() / 2) {
        throw CFormatError();
    }
    Skip(wide ? length * 2 : length);
}

void CArchiveWriter::WriteU16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void CArchiveWriter::WriteU32(uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void CArchiveWriter::WriteString(const std::string& text) {
    size_t length = text.size();
    // The 16-bit form stops at 0xFFFD because the reader takes 0xFFFE and 0xFFFF as its wide and
    // 32-bit markers, so a length of 0xFFFE itself takes the 32-bit form.
    if (length < 0xFF) {
        WriteU8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<uint16_t>(length));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<uint32_t>(length));
    }
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), length);
}
