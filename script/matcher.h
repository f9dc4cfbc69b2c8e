// Watches the characters the host displays for the patterns of term.Wait, or
// collects the characters of term.Get.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/lead_search.h"
#include "script/pattern_automaton.h"
#include "script/skip_search.h"

class CScriptMatcher {
public:
    // The largest automaton built for a wait (table entries); patterns that
    // would need more are followed one by one.
    static constexpr size_t kMaxAutomatonCells = size_t{1} << 16;

    explicit CScriptMatcher(size_t maxAutomatonCells = kMaxAutomatonCells)
        : m_maxAutomatonCells(maxAutomatonCells) {}

    // What a run of characters did: how many were taken, and whether the
    // wait or the collection completed on the last of them.
    struct RunResult {
        size_t taken = 0;
        bool complete = false;
    };

    // Prepares a wait for any of the patterns; empty patterns never match.
    void SetPatterns(const std::vector<std::string>& patterns);
    // Prepares the collection of count characters.
    void SetCount(int count);
    // Forgets patterns, count and result.
    void Clear();

    // Gives the matcher one displayed character; true when the wait or the
    // collection is complete. A pattern is found wherever it occurs, so after
    // "aa" the pattern "aab" is still found in "aaab": the patterns are
    // followed together by one automaton, or, when that would be too large,
    // each keeps its partial match with a failure function. When several
    // patterns complete on the same character, the earlier one wins.
    bool Feed(char16_t character);
    // Gives the matcher a run of displayed characters, with the same meaning
    // as feeding them one by one: it stops after the character that completes
    // the wait or the collection. While no pattern is partly matched, the run
    // is searched for the next character that can begin one, and only from
    // there are the patterns stepped.
    RunResult FeedRun(std::u16string_view text);

    // The pattern that matched, or the characters collected so far (their low 8 bits).
    const std::string& Result() const { return m_result; }
    bool Active() const { return m_count > 0 || !m_texts.empty(); }

private:
    struct Pattern {
        std::string text;
        std::vector<size_t> failure;  // length of the longest proper border of text[0..i]
        size_t matched = 0;
    };

    static bool Same(char16_t character, char patternCharacter);
    static bool Advance(Pattern& pattern, char16_t character);
    // Follows the patterns over one character; true when one completes.
    bool Step(char16_t character);
    bool AnyPartlyMatched() const;
    void Prepare();
    void FindProbes();
    RunResult CollectRun(std::u16string_view text);
    // What the automaton followed, with the pattern it found as the result.
    RunResult Followed(const CPatternAutomaton::Followed& followed);
    // Steps the patterns through the whole text, or up to a completion.
    RunResult StepThrough(std::u16string_view text);
    // Steps the patterns from the start of text until none is partly matched
    // or one completes.
    RunResult StepWhilePartlyMatched(std::u16string_view text);
    // With no pattern partly matched: passes over the text in which no match
    // can begin, then steps the patterns from where one can.
    RunResult SkipAndStep(std::u16string_view text);
    RunResult SkipToLead(std::u16string_view text);
    RunResult SkipInStrides(std::u16string_view text);
    RunResult SkipToProbe(std::u16string_view text);

    size_t m_maxAutomatonCells;
    std::vector<std::string> m_texts;  // the non-empty patterns, in order
    bool m_useAutomaton = false;
    // Prepared for the patterns of m_prepared, and kept for the next wait:
    // the automaton (when it fits), the skipping search and the leads.
    std::vector<std::string> m_prepared;
    CPatternAutomaton m_automaton;
    bool m_automatonFits = false;
    CSkipSearch m_skip;
    std::vector<Pattern> m_patterns;  // only when there is no automaton
    // The first characters of the patterns, where a match can begin.
    std::vector<char16_t> m_leads;
    std::array<bool, 256> m_isLead{};
    // Their rarest two characters with a third, when searching for those
    // pays, and the furthest into a pattern that a probe lies.
    std::vector<PairProbe> m_probes;
    size_t m_maxBaseOffset = 0;
    int m_count = 0;
    std::string m_result;
};
