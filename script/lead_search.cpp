#include "script/lead_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

size_t FindInTable(std::u16string_view text, size_t from, const std::array<bool, 256>& isLead) {
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] < 256 && isLead[text[i]]) {
            return i;
        }
    }
    return text.size();
}

#if defined(__SSE2__)
// Compares blocks of eight characters with every lead at once; the tail
// shorter than a block goes through the table.
size_t FindInBlocks(std::u16string_view text, const std::vector<char16_t>& leads,
                    const std::array<bool, 256>& isLead) {
    __m128i wanted[kMaxVectorLeads];
    for (size_t k = 0; k < leads.size(); ++k) {
        wanted[k] = _mm_set1_epi16(static_cast<short>(leads[k]));
    }
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
        for (size_t k = 1; k < leads.size(); ++k) {
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[k]));
        }
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
        }
    }
    return FindInTable(text, i, isLead);
}
#endif

bool IsPair(char16_t first, char16_t second, const std::vector<std::pair<char16_t, char16_t>>& pairs) {
    for (const auto& [a, b] : pairs) {
        if (first == a && second == b) {
            return true;
        }
    }
    return false;
}

size_t FindPairOneByOne(std::u16string_view text, size_t from,
                        const std::vector<std::pair<char16_t, char16_t>>& pairs) {
    for (size_t i = from; i + 1 < text.size(); ++i) {
        if (IsPair(text[i], text[i + 1], pairs)) {
            return i;
        }
    }
    return text.empty() ? 0 : text.size() - 1;
}

#if defined(__SSE2__)
// Each block of eight characters is compared with the first characters of
// the pairs, the block one character further on with their second ones.
size_t FindPairInBlocks(std::u16string_view text, const std::vector<std::pair<char16_t, char16_t>>& pairs) {
    __m128i firsts[kMaxVectorLeads];
    __m128i seconds[kMaxVectorLeads];
    for (size_t k = 0; k < pairs.size(); ++k) {
        firsts[k] = _mm_set1_epi16(static_cast<short>(pairs[k].first));
        seconds[k] = _mm_set1_epi16(static_cast<short>(pairs[k].second));
    }
    size_t i = 0;
    for (; i + 9 <= text.size(); i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 1));
        __m128i hits = _mm_setzero_si128();
        for (size_t k = 0; k < pairs.size(); ++k) {
            hits = _mm_or_si128(
                hits, _mm_and_si128(_mm_cmpeq_epi16(here, firsts[k]), _mm_cmpeq_epi16(next, seconds[k])));
        }
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
        }
    }
    return FindPairOneByOne(text, i, pairs);
}
#endif

}  // namespace

size_t FindAnyOf(std::u16string_view text, const std::vector<char16_t>& leads,
                 const std::array<bool, 256>& isLead) {
    if (leads.empty()) {
        return text.size();
    }
#if defined(__SSE2__)
    if (leads.size() <= kMaxVectorLeads) {
        return FindInBlocks(text, leads, isLead);
    }
#endif
    return FindInTable(text, 0, isLead);
}

size_t FindAnyPairOf(std::u16string_view text, const std::vector<std::pair<char16_t, char16_t>>& pairs) {
#if defined(__SSE2__)
    if (pairs.size() <= kMaxVectorLeads) {
        return FindPairInBlocks(text, pairs);
    }
#endif
    return FindPairOneByOne(text, 0, pairs);
}
