// The patterns of one wait as one automaton (Aho-Corasick, with every
// transition filled in): one table look-up per character follows all the
// patterns at once, and each state knows the earliest pattern that ends
// there, so that when several patterns end on the same character the
// earlier one is found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPatternAutomaton {
public:
    static constexpr size_t kNoMatch = SIZE_MAX;

    // Builds the automaton for non-empty patterns. False, leaving it empty,
    // when its table would take more than maxCells entries.
    bool Build(const std::vector<std::string>& patterns, size_t maxCells);
    void Clear();

    // The patterns it was built for.
    const std::vector<std::string>& Patterns() const { return m_patterns; }
    // Back to the start, with no pattern partly matched.
    void Restart() { m_row = 0; }

    // Follows one character; the index of the pattern that ends on it, or kNoMatch.
    size_t Step(char16_t character) {
        const uint32_t target = m_next[m_row + (character < 256 ? m_symbol[character] : 0)];
        m_row = target & ~kEnds;
        return (target & kEnds) != 0 ? m_found[m_row / m_symbols] : kNoMatch;
    }
    // Follows the characters of text up to the first on which a pattern
    // ends; how many were followed (all when none ended) and the pattern.
    struct Followed {
        size_t taken = 0;
        size_t found = kNoMatch;
    };
    Followed Follow(std::u16string_view text);
    // The same, but stops too where no pattern is partly matched any more.
    Followed FollowWhilePartlyMatched(std::u16string_view text);
    // No pattern is partly matched.
    bool AtStart() const { return m_row == 0; }

private:
    // Follows text up to the first character on which a pattern ends, or,
    // when untilStart, on which no pattern is partly matched any more.
    Followed FollowUntil(std::u16string_view text, bool untilStart);
    void Insert(const std::string& pattern, size_t index, uint32_t& states);
    void Link();
    void StoreRows();

    static constexpr uint32_t kMissing = UINT32_MAX;
    // Marks a transition into a state at which a pattern ends.
    static constexpr uint32_t kEnds = uint32_t{1} << 31;

    std::vector<std::string> m_patterns;
    // Pattern bytes are numbered 1, 2, ...; every other character is 0.
    std::array<uint16_t, 256> m_symbol{};
    size_t m_symbols = 0;
    // Transitions, at state * m_symbols + symbol: while building the target
    // state, then the first entry of its row, with kEnds.
    std::vector<uint32_t> m_next;
    std::vector<size_t> m_found;  // per state
    uint32_t m_row = 0;           // the current state's row
};
