// Searches of displayed text for the characters at which a pattern can
// begin, eight characters at a time where the processor allows it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

// Up to this many leads or pairs are compared eight characters at a time;
// more leads are looked up in a table one character at a time.
inline constexpr size_t kMaxVectorLeads = 8;

// The position of the first character of text that is one of leads, or
// text.size() when there is none. Characters of leads are below 256.
size_t FindAnyOf(std::u16string_view text, const std::vector<char16_t>& leads,
                 const std::array<bool, 256>& isLead);

// The position of the first two characters of text that are one of pairs
// (at most kMaxVectorLeads), or the last position when there are none: the
// last character, whose follower is not known yet, is never passed over.
// 0 for empty text.
size_t FindAnyPairOf(std::u16string_view text, const std::vector<std::pair<char16_t, char16_t>>& pairs);
