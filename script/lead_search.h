// Searches of displayed text for where a pattern can occur: its first
// characters, or a probe of three of its characters, eight or sixteen
// positions at a time where the processor allows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Up to this many leads or probes are compared a block at a time; more are
// looked at one character at a time.
inline constexpr size_t kMaxVectorLeads = 8;

// The position of the first character of text that is one of leads, or
// text.size() when there is none. Characters of leads are below 256.
size_t FindAnyOf(std::u16string_view text, const std::vector<char16_t>& leads,
                 const std::array<bool, 256>& isLead);

// Two adjacent characters of a pattern and a third one, at their distances
// from a base position (the first of them in the pattern): where these are
// not all in the text, that pattern does not occur there.
struct PairProbe {
    char16_t first = 0;
    char16_t second = 0;
    size_t pairOffset = 0;  // of first; second follows it
    char16_t third = 0;
    size_t thirdOffset = 0;

    bool operator==(const PairProbe&) const = default;
};

// Whether a probe may lie at base position i of text: each of its characters
// is there or lies beyond the text's end, where it is not known yet.
bool ProbeMayHit(std::u16string_view text, size_t i, const PairProbe& probe);

// The first base position of text at which a probe may lie, or text.size()
// when there is none. The probes (at most kMaxVectorLeads) are compared
// sixteen positions at a time where the processor can (unless wide is false),
// else eight.
size_t FindAnyProbe(std::u16string_view text, const std::vector<PairProbe>& probes, bool wide = true);

// How common a pattern byte's character is in the text a host displays,
// roughly in tenths of a percent: spaces and lower-case letters common,
// capitals, digits and most punctuation rare.
unsigned Commonness(char character);

// Where in pattern (two or more characters) the two adjacent characters lie
// that are least likely to occur together in the text a host displays,
// judged by how common each character is in English text and listings
// (spaces and lower-case letters common, capitals, digits and most
// punctuation rare). A search for those two stops least often in vain.
size_t RarestPairAt(std::string_view pattern);
