#include "script/matcher.h"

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

}  // namespace

void CScriptMatcher::SetPatterns(const std::vector<std::string>& patterns) {
    Clear();
    for (const std::string& text : patterns) {
        if (!text.empty()) {
            m_patterns.push_back(Pattern{text, FailureFunction(text), 0});
        }
    }
}

void CScriptMatcher::SetCount(int count) {
    Clear();
    m_count = count > 0 ? count : 0;
}

void CScriptMatcher::Clear() {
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
    for (Pattern& pattern : m_patterns) {
        if (Advance(pattern, character)) {
            m_result = pattern.text;
            return true;
        }
    }
    return false;
}
