// Watches the characters the host displays for the patterns of term.Wait, or
// collects the characters of term.Get.
#pragma once

#include <string>
#include <vector>

class CScriptMatcher {
public:
    // Prepares a wait for any of the patterns; empty patterns never match.
    void SetPatterns(const std::vector<std::string>& patterns);
    // Prepares the collection of count characters.
    void SetCount(int count);
    // Forgets patterns, count and result.
    void Clear();

    // Gives the matcher one displayed character; true when the wait or the
    // collection is complete. A pattern is found wherever it occurs: each
    // pattern keeps its partial match with a failure function, so after
    // "aa" the pattern "aab" is still found in "aaab". When several patterns
    // complete on the same character, the earlier one wins.
    bool Feed(char16_t character);

    // The pattern that matched, or the characters collected so far (their low 8 bits).
    const std::string& Result() const { return m_result; }
    bool Active() const { return m_count > 0 || !m_patterns.empty(); }

private:
    struct Pattern {
        std::string text;
        std::vector<size_t> failure;  // length of the longest proper border of text[0..i]
        size_t matched = 0;
    };

    static bool Same(char16_t character, char patternCharacter);
    static bool Advance(Pattern& pattern, char16_t character);

    std::vector<Pattern> m_patterns;
    int m_count = 0;
    std::string m_result;
};
