// A key map block from a session file: reading never crashes or allocates
// beyond what the data justifies, and a block that reads back is written and
// read again to the same key map.
#include <cstdint>
#include <cstdlib>

#include "keyboard/key_map.h"
#include "settings/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyMap map;
    try {
        CArchiveReader reader({data, size});
        map.Deserialize(reader);
    } catch (const CFormatError&) {
        return 0;
    }
    for (int key = 0; key <= KeyMap::kKeyCount + 1; ++key) {
        for (int modifiers = 0; modifiers < 16; ++modifiers) {
            map.Lookup(key, modifiers);
        }
        map.HasMappings(key);
    }
    CArchiveWriter writer;
    map.Serialize(writer);
    KeyMap again;
    CArchiveReader reader(writer.Bytes());
    again.Deserialize(reader);
    if (!(again == map) || reader.Remaining() != 0) {
        std::abort();
    }
    return 0;
}
