/*
 * Finds where in UTF-16 text a pattern can begin, either at one of a set of lead characters or at
 * a probe of three pattern characters at fixed distances, and ranks pattern bytes by commonness.
 * Each search compares a block of positions with every lead or probe at once while a whole block
 * fits in the text. Blocks are eight positions with SSE2, or sixteen with AVX2 where the processor
 * has it. The tail is finished one position at a time through the lookup table or ProbeMayHit.
 * More than kMaxVectorLeads leads or probes, or a build without SSE2, skip the blocks entirely.
 */
#include "script/lead_search.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// How common a character is in displayed text, roughly in tenths of a
// percent: letter frequencies of English text, capitals a tenth of their
// small letters, and the rest by class.
constexpr std::array<uint16_t, 256> MakeCommonness() {
    std::array<uint16_t, 256> commonness{};
    commonness.fill(1);  // controls and characters above 127
    for (unsigned c = 0x21; c < 0x7F; ++c) {
        commonness[c] = 2;  // punctuation
    }
    constexpr uint16_t kLetters[26] = {65, 12, 23, 32, 100, 18, 16, 45, 57, 1,  6, 33, 20,
                                       57, 62, 16, 1,  50,  52, 75, 23, 8,  15, 2, 15, 1};
    for (unsigned k = 0; k < 26; ++k) {
        commonness['a' + k] = kLetters[k];
        // Capitals get a tenth of their small letter plus one, so 'e' at 100 gives 'E' 11 and 'j'
        // at 1 gives 'J' 1. No entry ends at 0, which keeps every pair product in RarestPairAt
        // above zero.
        commonness['A' + k] = static_cast<uint16_t>(kLetters[k] / 10 + 1);
    }
    for (unsigned c = '0'; c <= '9'; ++c) {
        commonness[c] = 5;
    }
    commonness[' '] = 180;
    commonness['\r'] = commonness['\n'] = 20;
    commonness['\t'] = 5;
    commonness['.'] = commonness[','] = commonness['-'] = 8;
    return commonness;
}

// Built at compile time and indexed by a byte value from 0 to 255.
constexpr std::array<uint16_t, 256> kCommonness = MakeCommonness();

// A linear scan starting at `from`. Characters of 256 or more are never leads, since isLead covers
// only 0 to 255. Returns text.size() when nothing is found, including when from is already at the
// end.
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
    // Sized for kMaxVectorLeads, so the caller passes one to that many leads; wanted[0] is read
    // below whatever the count.
    __m128i wanted[kMaxVectorLeads];
    for (size_t k = 0; k < leads.size(); ++k) {
        wanted[k] = _mm_set1_epi16(static_cast<short>(leads[k]));
    }
    size_t i = 0;
    // Runs only while all eight characters lie within the text; afterwards i is the first position
    // not yet examined.
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
        for (size_t k = 1; k < leads.size(); ++k) {
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[k]));
        }
        // movemask gives two bits per 16-bit lane, so the lowest set bit halved is the lane. A hit
        // in lane 2 sets bits 4 and 5, ctz gives 4, and the result is i + 2.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
        }
    }
    return FindInTable(text, i, isLead);
}
#endif

// Tries positions from to to - 1 in order against every probe and returns the first that may hit,
// else `to`. With no probes it returns `to`.
size_t FindProbeOneByOne(std::u16string_view text, size_t from, size_t to,
                         const std::vector<PairProbe>& probes) {
    for (size_t i = from; i < to; ++i) {
        for (const PairProbe& probe : probes) {
            if (ProbeMayHit(text, i, probe)) {
                return i;
            }
        }
    }
    return to;
}

// How far beyond a base position the probes' characters reach: blocks are
// compared as long as all of them lie within the text.
size_t ProbeReach(const std::vector<PairProbe>& probes) {
    size_t reach = 0;
    for (const PairProbe& probe : probes) {
        // A probe reads blocks starting at its pair offset, one past it, and its third offset; the
        // largest start bounds the read. With pairOffset 2 and thirdOffset 0 the reach is 3.
        reach = std::max({reach, probe.pairOffset + 1, probe.thirdOffset});
    }
    return reach;
}

#if defined(__SSE2__)
// Each block of eight positions is compared with the probes: the block with
// their first characters, the block one further on with their second ones,
// and the block at their third character's distance with that. The number of
// probes is fixed at compile time, so that every compared character stays in
// a register.
template <size_t Probes>
size_t FindProbeInBlocks(std::u16string_view text, const std::vector<PairProbe>& probes) {
    // Probes must equal probes.size(), since every index below Probes is read from probes.
    __m128i firsts[Probes];
    __m128i seconds[Probes];
    __m128i thirds[Probes];
    size_t pairOffsets[Probes];
    size_t thirdOffsets[Probes];
    for (size_t k = 0; k < Probes; ++k) {
        firsts[k] = _mm_set1_epi16(static_cast<short>(probes[k].first));
        seconds[k] = _mm_set1_epi16(static_cast<short>(probes[k].second));
        thirds[k] = _mm_set1_epi16(static_cast<short>(probes[k].third));
        pairOffsets[k] = probes[k].pairOffset;
        thirdOffsets[k] = probes[k].thirdOffset;
    }
    const auto load = [data = text.data()](size_t i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    };
    const size_t reach = ProbeReach(probes);
    size_t i = 0;
    // The furthest block starts at i + reach, so i + 8 + reach <= size keeps every load inside the
    // text. A hit in this loop therefore needs all three characters present.
    for (; i + 8 + reach <= text.size(); i += 8) {
        __m128i hits = _mm_setzero_si128();
#pragma GCC unroll 8
        for (size_t k = 0; k < Probes; ++k) {
            const size_t pair = i + pairOffsets[k];
            const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(load(pair), firsts[k]),
                                               _mm_cmpeq_epi16(load(pair + 1), seconds[k]));
            // A lane hits for a probe only when all three comparisons agree there. ORing over the
            // probes marks each base position where any probe lies.
            hits = _mm_or_si128(hits,
                                _mm_and_si128(both, _mm_cmpeq_epi16(load(i + thirdOffsets[k]), thirds[k])));
        }
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
        }
    }
    // The last positions, where a probe character could fall past the end, go through ProbeMayHit,
    // which counts such characters as possible.
    return FindProbeOneByOne(text, i, text.size(), probes);
}

#if defined(__x86_64__) || defined(__i386__)
// The same over blocks of sixteen positions, on processors that have the
// wider registers; chosen while the program runs.
template <size_t Probes>
__attribute__((target("avx2"))) size_t FindProbeInWideBlocks(std::u16string_view text,
                                                             const std::vector<PairProbe>& probes) {
    __m256i firsts[Probes];
    __m256i seconds[Probes];
    __m256i thirds[Probes];
    size_t pairOffsets[Probes];
    size_t thirdOffsets[Probes];
    for (size_t k = 0; k < Probes; ++k) {
        firsts[k] = _mm256_set1_epi16(static_cast<short>(probes[k].first));
        seconds[k] = _mm256_set1_epi16(static_cast<short>(probes[k].second));
        thirds[k] = _mm256_set1_epi16(static_cast<short>(probes[k].third));
        pairOffsets[k] = probes[k].pairOffset;
        thirdOffsets[k] = probes[k].thirdOffset;
    }
    const char16_t* data = text.data();
    const size_t reach = ProbeReach(probes);
    size_t i = 0;
    // Sixteen lanes per block; the same bound keeps each 32-byte load inside the text.
    for (; i + 16 + reach <= text.size(); i += 16) {
        __m256i hits = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (size_t k = 0; k < Probes; ++k) {
            const char16_t* pair = data + i + pairOffsets[k];
            const __m256i both = _mm256_and_si256(
                _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair)), firsts[k]),
                _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair + 1)),
                                   seconds[k]));
            const __m256i third =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + thirdOffsets[k]));
            hits = _mm256_or_si256(hits, _mm256_and_si256(both, _mm256_cmpeq_epi16(third, thirds[k])));
        }
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
        if (mask != 0) {
            // The mask has 32 bits, two per lane, so ctz halved again names the lane, from 0 to
            // 15.
            return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
        }
    }
    return FindProbeOneByOne(text, i, text.size(), probes);
}

bool HasWideBlocks() {
    // The processor check runs once, on the first call, and the static keeps its result.
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

using ProbeSearch = size_t (*)(std::u16string_view, const std::vector<PairProbe>&);

// The search for a given number of probes (1 to kMaxVectorLeads).
template <size_t... Counts>
ProbeSearch ProbeSearchFor(size_t probes, bool wide, std::index_sequence<Counts...>) {
#if defined(__x86_64__) || defined(__i386__)
    // Counts runs from 0 to kMaxVectorLeads - 1, so entry k is the search built for k + 1 probes.
    // probes must therefore be 1 to kMaxVectorLeads.
    static constexpr ProbeSearch kWide[] = {&FindProbeInWideBlocks<Counts + 1>...};
    // Passing wide as false forces the eight-lane search even where AVX2 is present.
    if (wide && HasWideBlocks()) {
        return kWide[probes - 1];
    }
#else
    (void)wide;
#endif
    static constexpr ProbeSearch kNarrow[] = {&FindProbeInBlocks<Counts + 1>...};
    return kNarrow[probes - 1];
}
#endif

}  // namespace

size_t FindAnyOf(std::u16string_view text, const std::vector<char16_t>& leads,
                 const std::array<bool, 256>& isLead) {
    // With no leads no position qualifies, and the block search needs at least one.
    if (leads.empty()) {
        return text.size();
    }
#if defined(__SSE2__)
    // Up to kMaxVectorLeads leads fit the block search's array; more go through the table scan.
    if (leads.size() <= kMaxVectorLeads) {
        return FindInBlocks(text, leads, isLead);
    }
#endif
    return FindInTable(text, 0, isLead);
}

bool ProbeMayHit(std::u16string_view text, size_t i, const PairProbe& probe) {
    const auto differs = [text](size_t at, char16_t wanted) {
        // A position past the end never differs, so a probe cut off by the end may still hit. In
        // text "ab" at base 1, a pair ('b','c') at offset 0 may hit, because its 'c' lies beyond
        // the end.
        return at < text.size() && text[at] != wanted;
    };
    const size_t pair = i + probe.pairOffset;
    return !differs(pair, probe.first) && !differs(pair + 1, probe.second) &&
           !differs(i + probe.thirdOffset, probe.third);
}

size_t FindAnyProbe(std::u16string_view text, const std::vector<PairProbe>& probes, bool wide) {
#if defined(__SSE2__)
    // Empty probes, or more than kMaxVectorLeads, go one by one; with none that search returns
    // text.size().
    if (!probes.empty() && probes.size() <= kMaxVectorLeads) {
        return ProbeSearchFor(probes.size(), wide, std::make_index_sequence<kMaxVectorLeads>())(text, probes);
    }
#else
    (void)wide;
#endif
    return FindProbeOneByOne(text, 0, text.size(), probes);
}

unsigned Commonness(char character) {
    // Casting through unsigned char makes bytes above 127 index 128 to 255 rather than a negative
    // slot where char is signed.
    return kCommonness[static_cast<unsigned char>(character)];
}

size_t RarestPairAt(std::string_view pattern) {
    size_t rarest = 0;
    unsigned rarestScore = UINT_MAX;
    // The score is the product of the two characters' commonness; the strict < keeps the earliest
    // pair on ties. Patterns shorter than two give 0. For "login:" the pairs score 2046, 992, 912,
    // 3249 and 114, so the result is 4, the pair "n:".
    for (size_t k = 0; k + 1 < pattern.size(); ++k) {
        const unsigned score = Commonness(pattern[k]) * Commonness(pattern[k + 1]);
        if (score < rarestScore) {
            rarest = k;
            rarestScore = score;
        }
    }
    return rarest;
}
