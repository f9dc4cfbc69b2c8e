// Arbitrary bytes as a font's "cmap" table: the coverage reader must stay
// inside the table and report only the five group bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "session/cmap_coverage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if ((CmapCoverage(std::span(data, size)) & ~kAllFontGroups) != 0) {
        std::abort();
    }
    return 0;
}
