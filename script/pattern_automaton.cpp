#include "script/pattern_automaton.h"

#include <algorithm>
#include <queue>

bool CPatternAutomaton::Build(const std::vector<std::string>& patterns, size_t maxCells) {
    Clear();
    size_t length = 0;
    for (const std::string& pattern : patterns) {
        length += pattern.size();
        for (char byte : pattern) {
            uint16_t& symbol = m_symbol[static_cast<unsigned char>(byte)];
            if (symbol == 0) {
                symbol = static_cast<uint16_t>(++m_symbols);
            }
        }
    }
    ++m_symbols;  // symbol 0: characters of no pattern
    const size_t maxStates = length + 1;
    if (maxStates > (kEnds - 1) / m_symbols || maxStates * m_symbols > maxCells) {
        Clear();
        return false;
    }
    m_next.assign(maxStates * m_symbols, kMissing);
    m_found.assign(maxStates, kNoMatch);
    uint32_t states = 1;
    for (size_t index = 0; index < patterns.size(); ++index) {
        Insert(patterns[index], index, states);
    }
    m_next.resize(states * m_symbols);
    m_found.resize(states);
    Link();
    StoreRows();
    m_patterns = patterns;
    return true;
}

// The loop of Step with the tables held in locals, for long stretches.
CPatternAutomaton::Followed CPatternAutomaton::Follow(std::u16string_view text) {
    return FollowUntil(text, false);
}

CPatternAutomaton::Followed CPatternAutomaton::FollowWhilePartlyMatched(std::u16string_view text) {
    return FollowUntil(text, true);
}

CPatternAutomaton::Followed CPatternAutomaton::FollowUntil(std::u16string_view text, bool untilStart) {
    const uint32_t* next = m_next.data();
    uint32_t row = m_row;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t character = text[i];
        const uint32_t target = next[row + (character < 256 ? m_symbol[character] : 0)];
        row = target & ~kEnds;
        if ((target & kEnds) != 0) {
            m_row = row;
            return {i + 1, m_found[row / m_symbols]};
        }
        if (untilStart && row == 0) {
            m_row = row;
            return {i + 1, kNoMatch};
        }
    }
    m_row = row;
    return {text.size(), kNoMatch};
}

void CPatternAutomaton::Clear() {
    m_patterns.clear();
    m_symbol.fill(0);
    m_symbols = 0;
    m_next.clear();
    m_found.clear();
    m_row = 0;
}

// Adds the pattern's path to the tree of prefixes; the first pattern to end
// at a state keeps it.
void CPatternAutomaton::Insert(const std::string& pattern, size_t index, uint32_t& states) {
    uint32_t state = 0;
    for (char byte : pattern) {
        uint32_t& next = m_next[state * m_symbols + m_symbol[static_cast<unsigned char>(byte)]];
        if (next == kMissing) {
            next = states++;
        }
        state = next;
    }
    m_found[state] = std::min(m_found[state], index);
}

// Breadth first, so that the state a failed character falls back to is
// complete before the states that use it: a missing transition becomes the
// fallback's, and a state also finds the patterns that end at its fallback
// (the earliest of them all).
void CPatternAutomaton::Link() {
    std::vector<uint32_t> fallback(m_found.size(), 0);
    std::queue<uint32_t> pending;
    for (size_t symbol = 0; symbol < m_symbols; ++symbol) {
        uint32_t& next = m_next[symbol];
        if (next == kMissing) {
            next = 0;
        } else {
            pending.push(next);
        }
    }
    while (!pending.empty()) {
        const uint32_t state = pending.front();
        pending.pop();
        m_found[state] = std::min(m_found[state], m_found[fallback[state]]);
        for (size_t symbol = 0; symbol < m_symbols; ++symbol) {
            uint32_t& next = m_next[state * m_symbols + symbol];
            const uint32_t viaFallback = m_next[fallback[state] * m_symbols + symbol];
            if (next == kMissing) {
                next = viaFallback;
            } else {
                fallback[next] = viaFallback;
                pending.push(next);
            }
        }
    }
}

// Each transition names the row of its target, so that a step is one look-up
// and an addition, and says whether a pattern ends there.
void CPatternAutomaton::StoreRows() {
    for (uint32_t& target : m_next) {
        const bool ends = m_found[target] != kNoMatch;
        target = static_cast<uint32_t>(target * m_symbols) | (ends ? kEnds : 0);
    }
}
