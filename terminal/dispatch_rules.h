// Rule tables for escape and control sequences: for each final byte, rules
// are tried in order and the first whose intermediate condition holds names
// the handler. A final without a matching rule has no effect. A control
// sequence whose parameters begin with the private marker '<', '=' or '>'
// matches only a rule that names that marker: such sequences belong to other
// terminals' extensions (keyboard modes, for instance), not to the unmarked
// sequence with the same final.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "terminal/sequence_params.h"

enum class When : uint8_t {
    Always,   // whatever intermediates are present
    None,     // no intermediates at all
    Present,  // at least one intermediate
    Has,      // the given intermediate is among them
};

template <typename Handler>
struct DispatchRule {
    uint8_t final;
    When when;
    uint8_t intermediate;
    Handler handler;

    bool Matches(const CSequenceParams& p) const {
        if (p.LeadingMarker() != 0) {
            return when == When::Has && intermediate == p.LeadingMarker();
        }
        switch (when) {
            case When::Always:
                return true;
            case When::None:
                return !p.HasIntermediates();
            case When::Present:
                return p.HasIntermediates();
            case When::Has:
                return p.HasIntermediate(intermediate);
        }
        return false;
    }
};

// Index of the first rule of every final byte 0x00-0x7F (rules of one final
// are contiguous); kNoRule where none.
inline constexpr uint8_t kNoRule = 0xFF;

template <typename Handler, size_t N>
constexpr std::array<uint8_t, 128> IndexRules(const std::array<DispatchRule<Handler>, N>& rules) {
    static_assert(N < kNoRule);
    std::array<uint8_t, 128> index{};
    index.fill(kNoRule);
    for (size_t i = N; i-- > 0;) {
        index[rules[i].final & 0x7F] = static_cast<uint8_t>(i);
    }
    return index;
}

// True when the rules of every final byte are contiguous, as IndexRules needs.
template <typename Handler, size_t N>
constexpr bool RulesGroupedByFinal(const std::array<DispatchRule<Handler>, N>& rules) {
    for (size_t i = 0; i < N; ++i) {
        for (size_t j = i + 2; j < N; ++j) {
            if (rules[j].final == rules[i].final && rules[j - 1].final != rules[i].final) {
                return false;
            }
        }
    }
    return true;
}

template <typename Handler, size_t N>
Handler FindRule(const std::array<DispatchRule<Handler>, N>& rules, const std::array<uint8_t, 128>& index,
                 uint8_t final, const CSequenceParams& params) {
    for (size_t i = index[final & 0x7F]; i < N && rules[i].final == final; ++i) {
        if (rules[i].Matches(params)) {
            return rules[i].handler;
        }
    }
    return nullptr;
}
