// A search that skips over displayed text in strides as long as the shortest
// pattern, looking at two characters per stride: where the patterns' own
// characters are frequent in the text (words a script waits for that also
// occur on their own), it passes over far more text than a search for the
// characters a match begins with, which stops at every such word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSkipSearch {
public:
    // Patterns shorter than this leave too short a stride to pay.
    static constexpr size_t kMinLength = 4;

    // Prepares the search for non-empty patterns; false, leaving it unusable,
    // when the shortest is shorter than kMinLength.
    bool Build(const std::vector<std::string>& patterns);
    void Clear();
    bool Usable() const { return m_stride > 0; }

    // The first position of text at which a match can begin, given that none
    // begins before the text: a pattern whose first characters may end a
    // stride there, or, near the end of the text, the first position whose
    // match would run on past it. text.size() only for empty text.
    size_t PossibleStart(std::u16string_view text) const;

private:
    // The place of two characters in the stride table: their low eight bits.
    // Characters above 255 thus stand for Latin-1 ones, which can only
    // shorten a stride.
    static size_t Index(char16_t first, char16_t second) {
        return (static_cast<size_t>(first & 0xFF) << 8) | (second & 0xFF);
    }

    size_t m_stride = 0;  // the length of the shortest pattern, at most 64
    // How far the end of the window may move on from two characters: for each
    // two pattern characters ending at place j of a pattern's first m_stride,
    // m_stride - 1 - j (0-based j); m_stride - 1 for any other two.
    std::vector<uint8_t> m_shift;
};
