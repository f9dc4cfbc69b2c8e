// Loads arbitrary bytes as a session file into a fresh store and key map. A file
// that loads must also survive a save and a second load unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/printer_param.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"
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
    // The printer block: whatever a file holds, decoding reads only its
    // bytes, and a block we decode comes back the same through our encoder.
    if (const auto params = DecodePrinterParams(settings.GetBlob(setting::PrinterParam), kPrinterParamSize)) {
        const std::vector<uint8_t> block = EncodePrinterParams(*params);
        if (DecodePrinterParams(block.data(), block.size()) != params) {
            std::abort();
        }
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
