/*
 * Turns script text into tokens on demand, tracking position and line. Next skips blanks and //
 * comments, then chooses a reader by the first character. Each reader advances m_pos past its
 * token and returns the token with the line it started on. m_line grows with every '\n' passed,
 * whether among blanks or inside a string. A character that starts no token throws
 * CScriptException carrying the current line; NUL is one such character.
 */
#include "script/lexer.h"

#include <array>

#include "script/error.h"

namespace {

// Compared against whole words, so a dotted name such as if.x stays an identifier.
constexpr std::array<std::string_view, 5> kKeywords{"if", "else", "while", "function", "return"};
constexpr std::string_view kPunctuation = "()[]{};,";
constexpr std::string_view kOperatorCharacters = "+-*/%=<>!&|";

// Only ASCII letters and digits form names and numbers.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsNameCharacter(char c) {
    // The dot lets term.Send read as one identifier, though a word must still start with a letter,
    // as Next checks.
    return IsLetter(c) || IsDigit(c) || c == '.';
}
bool IsOneOf(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

bool IsKeyword(std::string_view word) {
    for (std::string_view keyword : kKeywords) {
        if (keyword == word) {
            return true;
        }
    }
    return false;
}

}  // namespace

CScriptLexer::CScriptLexer(std::string_view text) : m_text(text) {}

// Returns '\0' past the end, so a '/' at the very end is not taken for a comment.
char CScriptLexer::Peek(size_t ahead) const {
    const size_t at = m_pos + ahead;
    return at < m_text.size() ? m_text[at] : '\0';
}

void CScriptLexer::SkipBlanksAndComments() {
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Only '\n' counts, so CR LF adds one line and a lone CR adds none.
            m_line += c == '\n' ? 1 : 0;
            ++m_pos;
        } else if (c == '/' && Peek(1) == '/') {
            // A NUL ends the comment too, so that Next reports it.
            while (m_pos < m_text.size() && m_text[m_pos] != '\r' && m_text[m_pos] != '\n' &&
                   m_text[m_pos] != '\0') {
                // The line break itself is left in place, so the outer loop passes it as a blank
                // and counts it.
                ++m_pos;
            }
        } else {
            return;
        }
    }
}

ScriptToken CScriptLexer::Next() {
    SkipBlanksAndComments();
    if (m_pos >= m_text.size()) {
        return ScriptToken{ScriptTokenKind::End, {}, m_line};
    }
    const char c = m_text[m_pos];
    if (IsLetter(c)) {
        return ReadWord();
    }
    if (IsDigit(c)) {
        return ReadNumber();
    }
    if (c == '"' || c == '\'') {
        return ReadString();
    }
    if (c == '$') {
        return ReadTermShortcut();
    }
    if (IsOneOf(kPunctuation, c)) {
        ++m_pos;
        return ScriptToken{ScriptTokenKind::Punctuation, std::string(1, c), m_line};
    }
    if (IsOneOf(kOperatorCharacters, c)) {
        return ReadOperator();
    }
    // Reached by any other byte, including NUL and bytes 0x80 to 0xFF, since none of these is in
    // the sets checked above.
    throw CScriptException(SE_INVALID_CHARACTER, {}, m_line);
}

ScriptToken CScriptLexer::ReadWord() {
    const size_t start = m_pos;
    while (m_pos < m_text.size() && IsNameCharacter(m_text[m_pos])) {
        ++m_pos;
    }
    std::string word(m_text.substr(start, m_pos - start));
    const ScriptTokenKind kind = IsKeyword(word) ? ScriptTokenKind::Keyword : ScriptTokenKind::Identifier;
    return ScriptToken{kind, std::move(word), m_line};
}

// `$Name` is short for `term.Name`.
ScriptToken CScriptLexer::ReadTermShortcut() {
    // Skips the '$'. The name is letters and digits only, so $User gives term.User and a bare $
    // gives term.
    ++m_pos;
    const size_t start = m_pos;
    while (m_pos < m_text.size() && (IsLetter(m_text[m_pos]) || IsDigit(m_text[m_pos]))) {
        ++m_pos;
    }
    return ScriptToken{ScriptTokenKind::Identifier,
                       "term." + std::string(m_text.substr(start, m_pos - start)), m_line};
}

ScriptToken CScriptLexer::ReadNumber() {
    const size_t start = m_pos;
    // Digits only: for 12.5 the token is 12, and the '.' then starts no token.
    while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
        ++m_pos;
    }
    return ScriptToken{ScriptTokenKind::Number, std::string(m_text.substr(start, m_pos - start)), m_line};
}

// A string runs to the next occurrence of its own quote; there are no escapes.
// Line breaks inside it count like any other; a NUL before the closing quote
// (or the end of the text) is an invalid character.
ScriptToken CScriptLexer::ReadString() {
    const char quote = m_text[m_pos];
    const int startLine = m_line;
    const size_t start = m_pos + 1;
    const size_t end = m_text.find(quote, start);
    // With no closing quote the body runs to the end of the text, so it is still checked for NUL
    // before the unterminated error.
    const std::string_view body = m_text.substr(start, end == std::string_view::npos ? end : end - start);
    for (char c : body) {
        if (c == '\0') {
            // A NUL is reported at the line reached inside the string, ahead of any
            // unterminated-string error.
            throw CScriptException(SE_INVALID_CHARACTER, {}, m_line);
        }
        m_line += c == '\n' ? 1 : 0;
    }
    if (end == std::string_view::npos) {
        // Reported at the line the string opened on, although m_line has already moved past the
        // string's line breaks.
        throw CScriptException(SE_UNTERMINATED_STRING, {}, startLine);
    }
    m_pos = end + 1;
    return ScriptToken{ScriptTokenKind::String, std::string(body), startLine};
}

ScriptToken CScriptLexer::ReadOperator() {
    const size_t start = m_pos;
    // Takes the longest run of operator characters, so a=-1 yields the single operator =- before
    // the number.
    while (m_pos < m_text.size() && IsOneOf(kOperatorCharacters, m_text[m_pos])) {
        ++m_pos;
    }
    return ScriptToken{ScriptTokenKind::Operator, std::string(m_text.substr(start, m_pos - start)), m_line};
}
