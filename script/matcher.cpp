#include "script/matcher.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <tuple>

#include "script/lead_search.h"

namespace {

std::vector<size_t> FailureFunction(const std::string& text) {
    std::vector<size_t> failure(text.size(), 0);
    size_t border = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        while (border > 0 && text[i] != text[border]) {
            border = failure[border - 1];
        }
        if (text[i] == text[border]) {
            ++border;
        }
        failure[i] = border;
    }
    return failure;
}

bool IsWordCharacter(char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0;
}

// Whether the characters between a and b (exclusive) hold one that is not a
// letter or digit: a and b then likely lie in different words, which occur
// together far less often than the letters of one word do.
bool ApartInWords(const std::string& pattern, size_t a, size_t b) {
    const auto [low, high] = std::minmax(a, b);
    return std::any_of(pattern.begin() + static_cast<std::ptrdiff_t>(low) + 1,
                       pattern.begin() + static_cast<std::ptrdiff_t>(high),
                       [](char c) { return !IsWordCharacter(c); });
}

// The third character of a pattern's probe, next to the pair at `pair`: one
// in another word if there is one, the furthest from the pair, the rarer of
// two as far. The pair's own first character for a pattern of two.
size_t ThirdFor(const std::string& pattern, size_t pair) {
    size_t best = pair;
    std::tuple<bool, size_t, unsigned> bestKey{};
    for (size_t k = 0; k < pattern.size(); ++k) {
        if (k == pair || k == pair + 1) {
            continue;
        }
        const size_t near = k < pair ? pair : pair + 1;
        const std::tuple<bool, size_t, unsigned> key{ApartInWords(pattern, k, near),
                                                     k < pair ? pair - k : k - near,
                                                     UINT_MAX - Commonness(pattern[k])};
        if (best == pair || key > bestKey) {
            best = k;
            bestKey = key;
        }
    }
    return best;
}

// A search for a lead or a probe that stopped within kShortSkip characters is
// followed by a stretch of kStepStretch characters searched in strides (or,
// where the patterns are too short for strides, stepped one by one).
constexpr size_t kShortSkip = 16;
constexpr size_t kStepStretch = 256;

}  // namespace

void CScriptMatcher::SetPatterns(const std::vector<std::string>& patterns) {
    Clear();
    for (const std::string& text : patterns) {
        if (!text.empty()) {
            m_texts.push_back(text);
        }
    }
    if (m_texts.empty()) {
        return;
    }
    // A script that waits in a loop waits for the same patterns again and
    // again: what was prepared for them is kept.
    if (m_prepared == m_texts) {
        m_automaton.Restart();
    } else {
        Prepare();
    }
    m_useAutomaton = m_automatonFits;
    if (!m_useAutomaton) {
        for (const std::string& text : m_texts) {
            m_patterns.push_back(Pattern{text, FailureFunction(text), 0});
        }
    }
}

// The searches and the automaton for the patterns of m_texts.
void CScriptMatcher::Prepare() {
    m_prepared = m_texts;
    m_leads.clear();
    m_isLead.fill(false);
    for (const std::string& text : m_texts) {
        const auto lead = static_cast<unsigned char>(text[0]);
        if (!m_isLead[lead]) {
            m_isLead[lead] = true;
            m_leads.push_back(lead);
        }
    }
    FindProbes();
    m_skip.Build(m_texts);
    m_automatonFits = m_automaton.Build(m_texts, m_maxAutomatonCells);
}

// For every pattern a probe: its rarest two adjacent characters and a third
// (see ThirdFor); when all patterns have two or more characters and the
// probes are few enough to be compared a block at a time. With them, the
// furthest into a pattern that a probe lies.
void CScriptMatcher::FindProbes() {
    m_probes.clear();
    m_maxBaseOffset = 0;
    for (const std::string& text : m_texts) {
        if (text.size() < 2) {
            m_probes.clear();
            return;
        }
        const size_t pair = RarestPairAt(text);
        const size_t third = ThirdFor(text, pair);
        const size_t base = std::min(pair, third);
        const PairProbe probe{static_cast<unsigned char>(text[pair]),
                              static_cast<unsigned char>(text[pair + 1]), pair - base,
                              static_cast<unsigned char>(text[third]), third - base};
        if (std::find(m_probes.begin(), m_probes.end(), probe) == m_probes.end()) {
            m_probes.push_back(probe);
        }
        m_maxBaseOffset = std::max(m_maxBaseOffset, base);
    }
    if (m_probes.size() > kMaxVectorLeads) {
        m_probes.clear();
    }
}

void CScriptMatcher::SetCount(int count) {
    Clear();
    m_count = count > 0 ? count : 0;
}

void CScriptMatcher::Clear() {
    m_texts.clear();
    m_useAutomaton = false;
    m_patterns.clear();
    m_count = 0;
    m_result.clear();
}

// Pattern bytes stand for the characters 0 to 255 (ISO Latin-1), the same
// code that the screen shows for them.
bool CScriptMatcher::Same(char16_t character, char patternCharacter) {
    return character == static_cast<unsigned char>(patternCharacter);
}

bool CScriptMatcher::Advance(Pattern& pattern, char16_t character) {
    while (pattern.matched > 0 && !Same(character, pattern.text[pattern.matched])) {
        pattern.matched = pattern.failure[pattern.matched - 1];
    }
    if (Same(character, pattern.text[pattern.matched])) {
        ++pattern.matched;
    }
    if (pattern.matched == pattern.text.size()) {
        pattern.matched = pattern.failure[pattern.matched - 1];
        return true;
    }
    return false;
}

bool CScriptMatcher::Feed(char16_t character) {
    if (m_count > 0) {
        m_result.push_back(static_cast<char>(character & 0xFF));
        return m_result.size() >= static_cast<size_t>(m_count);
    }
    return Step(character);
}

bool CScriptMatcher::Step(char16_t character) {
    if (m_useAutomaton) {
        const size_t found = m_automaton.Step(character);
        if (found == CPatternAutomaton::kNoMatch) {
            return false;
        }
        m_result = m_texts[found];
        return true;
    }
    for (Pattern& pattern : m_patterns) {
        if (Advance(pattern, character)) {
            m_result = pattern.text;
            return true;
        }
    }
    return false;
}

bool CScriptMatcher::AnyPartlyMatched() const {
    if (m_useAutomaton) {
        return !m_automaton.AtStart();
    }
    return std::any_of(m_patterns.begin(), m_patterns.end(),
                       [](const Pattern& pattern) { return pattern.matched > 0; });
}

CScriptMatcher::RunResult CScriptMatcher::CollectRun(std::u16string_view text) {
    const size_t wanted = static_cast<size_t>(m_count) - m_result.size();
    const size_t taken = std::min(wanted, text.size());
    for (size_t i = 0; i < taken; ++i) {
        m_result.push_back(static_cast<char>(text[i] & 0xFF));
    }
    return {taken, taken == wanted};
}

CScriptMatcher::RunResult CScriptMatcher::Followed(const CPatternAutomaton::Followed& followed) {
    if (followed.found == CPatternAutomaton::kNoMatch) {
        return {followed.taken, false};
    }
    m_result = m_texts[followed.found];
    return {followed.taken, true};
}

CScriptMatcher::RunResult CScriptMatcher::StepThrough(std::u16string_view text) {
    if (m_useAutomaton) {
        return Followed(m_automaton.Follow(text));
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (Step(text[i])) {
            return {i + 1, true};
        }
    }
    return {text.size(), false};
}

CScriptMatcher::RunResult CScriptMatcher::StepWhilePartlyMatched(std::u16string_view text) {
    if (m_useAutomaton) {
        return Followed(m_automaton.FollowWhilePartlyMatched(text));
    }
    size_t i = 0;
    while (i < text.size()) {
        if (Step(text[i++])) {
            return {i, true};
        }
        if (!AnyPartlyMatched()) {
            break;
        }
    }
    return {i, false};
}

// Between partial matches every pattern stands at its start, and a match can
// only begin where the text holds one of the patterns' rarest pairs a little
// further on (or, with one-character patterns, a lead character): where those
// are rare, everything up to the next one is passed over by a search. Where
// they are frequent the search would stop every few characters, so after a
// short skip the text goes through the skipping search in strides, or, when
// the patterns are too short for strides, through the automaton, which
// follows a stretch of it with one look-up per character.
CScriptMatcher::RunResult CScriptMatcher::FeedRun(std::u16string_view text) {
    if (m_count > 0) {
        return CollectRun(text);
    }
    if (m_texts.empty()) {
        return {text.size(), false};  // only empty patterns, or none: nothing can match
    }
    size_t at = 0;
    while (at < text.size()) {
        const std::u16string_view rest = text.substr(at);
        const RunResult stepped = AnyPartlyMatched() ? StepWhilePartlyMatched(rest) : SkipAndStep(rest);
        at += stepped.taken;
        if (stepped.complete) {
            return {at, true};
        }
    }
    return {text.size(), false};
}

CScriptMatcher::RunResult CScriptMatcher::SkipAndStep(std::u16string_view text) {
    if (!m_probes.empty()) {
        return SkipToProbe(text);
    }
    if (m_skip.Usable()) {
        return SkipInStrides(text);
    }
    return SkipToLead(text);
}

CScriptMatcher::RunResult CScriptMatcher::SkipToLead(std::u16string_view text) {
    const size_t found = FindAnyOf(text, m_leads, m_isLead);
    if (found == text.size()) {
        return {found, false};
    }
    const RunResult stepped = found < kShortSkip ? StepThrough(text.substr(found, kStepStretch))
                                                 : StepWhilePartlyMatched(text.substr(found));
    return {found + stepped.taken, stepped.complete};
}

CScriptMatcher::RunResult CScriptMatcher::SkipInStrides(std::u16string_view text) {
    const size_t start = m_skip.PossibleStart(text);
    if (start == text.size()) {
        return {start, false};
    }
    const RunResult stepped = StepWhilePartlyMatched(text.substr(start));
    return {start + stepped.taken, stepped.complete};
}

// No probe lies before base position `found`: a match of a pattern with
// base offset b can then begin no earlier than found - b, and the patterns are
// followed from as far back as the largest base offset through `found`. When
// no probe is found, the same holds with found at the text's end.
CScriptMatcher::RunResult CScriptMatcher::SkipToProbe(std::u16string_view text) {
    const size_t found = FindAnyProbe(text, m_probes);
    if (found < kShortSkip && m_skip.Usable()) {
        return SkipInStrides(text.substr(0, kStepStretch));
    }
    const size_t start = found - std::min(found, m_maxBaseOffset);
    const size_t through = std::min(found + 1, text.size()) - start;
    const RunResult stepped =
        StepThrough(text.substr(start, found < kShortSkip ? std::max(through, kStepStretch) : through));
    return {start + stepped.taken, stepped.complete};
}
