#include "script/skip_search.h"

#include <algorithm>

namespace {

// Longer strides would need wider shifts; a stride this long already passes
// over nearly all of the text.
constexpr size_t kMaxStride = 64;

}  // namespace

bool CSkipSearch::Build(const std::vector<std::string>& patterns) {
    Clear();
    if (patterns.empty()) {
        return false;
    }
    size_t shortest = SIZE_MAX;
    for (const std::string& pattern : patterns) {
        shortest = std::min(shortest, pattern.size());
    }
    if (shortest < kMinLength) {
        return false;
    }
    const size_t stride = std::min(shortest, kMaxStride);
    m_shift.assign(size_t{1} << 16, static_cast<uint8_t>(stride - 1));
    // Only the first `stride` characters of each pattern decide a stride.
    for (const std::string& pattern : patterns) {
        for (size_t j = 1; j < stride; ++j) {
            uint8_t& shift = m_shift[Index(static_cast<unsigned char>(pattern[j - 1]),
                                           static_cast<unsigned char>(pattern[j]))];
            shift = std::min(shift, static_cast<uint8_t>(stride - 1 - j));
        }
    }
    m_stride = stride;
    return true;
}

void CSkipSearch::Clear() {
    m_stride = 0;
    m_shift.clear();
}

// The window is the `stride` characters ending at `end`. When its last two
// characters end no pattern's first `stride` there, no match begins in the
// window, and the window moves on by as much as those two characters allow:
// the table holds the least distance from their place in any pattern's first
// `stride` characters to its end.
size_t CSkipSearch::PossibleStart(std::u16string_view text) const {
    const size_t back = m_stride - 1;
    const uint8_t* shifts = m_shift.data();
    size_t end = back;
    while (end < text.size()) {
        const uint8_t shift = shifts[Index(text[end - 1], text[end])];
        if (shift == 0) {
            break;
        }
        end += shift;
    }
    return std::min(end - back, text.size());
}
