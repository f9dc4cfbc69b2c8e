// The key map block of a session file. All integers little-endian:
//   u32 plain slot count (101 when written), that many action bytes,
//   u32 entry count, entries (u8 key, u8 modifiers, u8 action, string value),
//   8 reserved bytes (written as 0; a nonzero last byte is a format error).
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "keyboard/key_map.h"
#include "settings/archive.h"

namespace {

constexpr size_t kReservedBytes = 8;
// Key, modifiers, action and the shortest string (its length byte).
constexpr size_t kSmallestEntry = 4;

// Remembers which (key, modifiers) pairs have been read already.
class CPairSet {
public:
    // True when the pair was not in the set before.
    bool Insert(uint8_t key, uint8_t modifiers) {
        size_t index = static_cast<size_t>(key) << 8 | modifiers;
        if (seen_[index]) {
            return false;
        }
        seen_[index] = true;
        return true;
    }

private:
    std::vector<bool> seen_ = std::vector<bool>(256 * 256);
};

}  // namespace

void KeyMap::Serialize(CArchiveWriter& archive) const {
    archive.WriteU32(kKeyCount);
    archive.WriteBytes(plain.data(), plain.size());
    archive.WriteU32(static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        archive.WriteU8(entry.key);
        archive.WriteU8(entry.modifiers);
        archive.WriteU8(entry.action);
        archive.WriteString(entry.value);
    }
    for (size_t i = 0; i < kReservedBytes; ++i) {
        archive.WriteU8(0);
    }
}

void KeyMap::Deserialize(CArchiveReader& archive) {
    entries.clear();
    uint32_t slots = archive.ReadU32();
    size_t direct = std::min<size_t>(slots, plain.size());
    archive.ReadBytes(plain.data(), direct);
    // A damaged block with more slots than keys: the surplus is skipped (and a
    // count beyond the end of the data is a format error, not a long wait).
    archive.Skip(slots - direct);

    uint32_t count = archive.ReadU32();
    if (count > archive.Remaining() / kSmallestEntry) {
        throw CFormatError();
    }
    CPairSet seen;
    for (uint32_t i = 0; i < count; ++i) {
        KeyMapEntry entry;
        entry.key = archive.ReadU8();
        entry.modifiers = archive.ReadU8();
        entry.action = archive.ReadU8();
        entry.value = archive.ReadString();
        if (seen.Insert(entry.key, entry.modifiers)) {
            entries.push_back(std::move(entry));
        }
    }

    std::array<uint8_t, kReservedBytes> reserved{};
    archive.ReadBytes(reserved.data(), reserved.size());
    if (reserved.back() != 0) {
        throw CFormatError();
    }
}
