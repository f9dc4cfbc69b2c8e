#include "script/matcher.h"

#include <algorithm>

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

// A search for a lead that skipped fewer characters than this is followed by
// a stretch of kStepStretch characters stepped one by one.
constexpr size_t kShortSkip = 16;
constexpr size_t kStepStretch = 256;

}  // namespace

void CScriptMatcher::SetPatterns(const std::vector<std::string>& patterns) {
    Clear();
    for (const std::string& text : patterns) {
        if (text.empty()) {
            continue;
        }
        m_texts.push_back(text);
        const auto lead = static_cast<unsigned char>(text[0]);
        if (!m_isLead[lead]) {
            m_isLead[lead] = true;
            m_leads.push_back(lead);
        }
    }
    FindPairs();
    if (m_texts.empty()) {
        return;
    }
    // A script that waits in a loop waits for the same patterns again and
    // again: their automaton is kept.
    if (m_automaton.Patterns() == m_texts) {
        m_automaton.Restart();
        m_useAutomaton = true;
    } else {
        m_useAutomaton = m_automaton.Build(m_texts, m_maxAutomatonCells);
    }
    if (!m_useAutomaton) {
        for (const std::string& text : m_texts) {
            m_patterns.push_back(Pattern{text, FailureFunction(text), 0});
        }
    }
}

// The first two characters of every pattern, when all have two or more and
// they are few enough to be searched for eight characters at a time.
void CScriptMatcher::FindPairs() {
    for (const std::string& text : m_texts) {
        if (text.size() < 2) {
            m_pairs.clear();
            return;
        }
        const std::pair<char16_t, char16_t> pair(static_cast<unsigned char>(text[0]),
                                                 static_cast<unsigned char>(text[1]));
        if (std::find(m_pairs.begin(), m_pairs.end(), pair) == m_pairs.end()) {
            m_pairs.push_back(pair);
        }
    }
    if (m_pairs.size() > kMaxVectorLeads) {
        m_pairs.clear();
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
    m_leads.clear();
    m_isLead.fill(false);
    m_pairs.clear();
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

CScriptMatcher::RunResult CScriptMatcher::StepThrough(std::u16string_view text) {
    if (m_useAutomaton) {
        const CPatternAutomaton::Followed followed = m_automaton.Follow(text);
        if (followed.found == CPatternAutomaton::kNoMatch) {
            return {followed.taken, false};
        }
        m_result = m_texts[followed.found];
        return {followed.taken, true};
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (Step(text[i])) {
            return {i + 1, true};
        }
    }
    return {text.size(), false};
}

CScriptMatcher::RunResult CScriptMatcher::StepWhilePartlyMatched(std::u16string_view text) {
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

// Between partial matches every pattern stands at its start, where only a
// lead character moves any of them, or, when every pattern has two or more
// characters, only a lead followed by the pattern's second character (any
// other lead's partial match ends with the next character): where those are
// rare, everything up to the next one is passed over by the search. Where
// they are frequent the search would stop every few characters, so after a
// short skip the patterns are followed character by character through a
// stretch of the text, which the automaton does with one look-up each.
CScriptMatcher::RunResult CScriptMatcher::FeedRun(std::u16string_view text) {
    if (m_count > 0) {
        return CollectRun(text);
    }
    size_t at = 0;
    while (at < text.size()) {
        RunResult stepped;
        if (AnyPartlyMatched()) {
            stepped = StepWhilePartlyMatched(text.substr(at));
        } else {
            const std::u16string_view rest = text.substr(at);
            const size_t skipped =
                m_pairs.empty() ? FindAnyOf(rest, m_leads, m_isLead) : FindAnyPairOf(rest, m_pairs);
            at += skipped;
            if (at == text.size()) {
                break;
            }
            stepped = skipped < kShortSkip ? StepThrough(text.substr(at, kStepStretch))
                                           : StepWhilePartlyMatched(text.substr(at));
        }
        at += stepped.taken;
        if (stepped.complete) {
            return {at, true};
        }
    }
    return {text.size(), false};
}
