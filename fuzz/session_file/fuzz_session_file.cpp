// Loads arbitrary bytes as a session file into a fresh store and key map. A file
// that loads must also survive a save and a second load unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "settings/session_file.h"
#include "tests/common/test_platform.h"

namespace {

bool SameSettings(const CSessionSettings& a, const CSessionSettings& b) {
    for (int i = 0; i < a.RowCount(); ++i) {
        if (!a.SameValue(b, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSessionSettings settings;
    KeyMap keys;
    CTestPlatform platform;
    try {
        CArchiveReader archive(std::span<const uint8_t>(data, size));
        LoadSession(settings, keys, archive, platform);
    } catch (const CFormatError&) {
        return 0;
    }
    CArchiveWriter writer;
    WriteSessionBody(settings, keys, writer);
    CSessionSettings again;
    KeyMap againKeys;
    CArchiveReader reread(writer.Bytes());
    LoadSession(again, againKeys, reread, platform);  // a file we wrote must load
    if (!SameSettings(settings, again) || !(keys == againKeys)) {
        std::abort();
    }
    return 0;
}
