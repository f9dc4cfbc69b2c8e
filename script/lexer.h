// Splits script text into tokens, one at a time, counting lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class ScriptTokenKind : int {
    End = 0,
    Number = 1,
    String = 2,
    Identifier = 4,
    Keyword = 5,
    Punctuation = 6,
    Operator = 7,
};

struct ScriptToken {
    ScriptTokenKind kind = ScriptTokenKind::End;
    std::string text;
    int line = 1;  // line on which the token starts

    bool Is(ScriptTokenKind k, std::string_view t) const { return kind == k && text == t; }
    bool IsPunctuation(char c) const {
        return kind == ScriptTokenKind::Punctuation && text.size() == 1 && text[0] == c;
    }
    bool IsKeyword(std::string_view word) const { return Is(ScriptTokenKind::Keyword, word); }
};

// The lexer reads the whole text. Bytes from 0x80 to 0xFF are allowed inside
// strings and comments only; elsewhere they are invalid characters like any
// other unknown byte. A NUL is an invalid character wherever it stands, even
// in a string or a comment: it never ends the text early.
class CScriptLexer {
public:
    explicit CScriptLexer(std::string_view text);

    // Reads the next token; raises 1010 for a character that starts no token
    // or a NUL, and 1014 for a string without its closing quote.
    ScriptToken Next();

    // The line the lexer has reached (1 at the start).
    int Line() const { return m_line; }

private:
    void SkipBlanksAndComments();
    char Peek(size_t ahead = 0) const;
    ScriptToken ReadWord();
    ScriptToken ReadTermShortcut();
    ScriptToken ReadNumber();
    ScriptToken ReadString();
    ScriptToken ReadOperator();

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
};
