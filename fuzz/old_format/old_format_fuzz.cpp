// Fuzz target: an old session file through the reader and the conversion. A
// file the converter accepts must give output that the session loader reads
// to its very end without a format error.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "converter/convert.h"
#include "keyboard/key_map.h"
#include "settings/archive.h"
#include "settings/session_file.h"
#include "settings/session_settings.h"
#include "tests/common/test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> output;
    if (ConvertOldSession(std::span<const uint8_t>(data, size), output) != ConvertStatus::Ok) {
        return 0;
    }
    CSessionSettings settings;
    KeyMap keys;
    CTestPlatform platform;
    CArchiveReader reader(output);
    try {
        LoadSession(settings, keys, reader, platform);
    } catch (const CFormatError&) {
        std::abort();
    }
    if (reader.Remaining() != 0 || !platform.messages.empty()) {
        std::abort();
    }
    return 0;
}
