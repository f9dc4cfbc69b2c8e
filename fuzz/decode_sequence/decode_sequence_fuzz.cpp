// Typed key sequence text: decoding never crashes, a failed decode changes
// nothing, and the bytes of a successful decode survive encoding and decoding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keyboard/key_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string bytes = text;
    if (!DecodeSequence(bytes)) {
        if (bytes != text) {
            std::abort();
        }
        return 0;
    }
    std::string again = bytes;
    EncodeSequence(again);
    if (!DecodeSequence(again) || again != bytes) {
        std::abort();
    }
    return 0;
}
