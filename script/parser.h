// Parses script text one top-level statement at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "script/lexer.h"
#include "script/tree.h"

class CScriptParser {
public:
    // How deeply statements, parentheses, calls and subscripts may nest.
    static constexpr int kMaxNesting = 200;
    // How tall one expression tree may grow (long operator chains too).
    static constexpr int kMaxExpressionDepth = 1000;
    // An error quotes at most this many characters of a token, then "...".
    static constexpr size_t kMaxQuotedToken = 40;

    // Function definitions are appended to functions and assigned to their
    // names in globals while they are parsed.
    CScriptParser(std::string_view text, ScriptScope& globals,
                  std::vector<std::unique_ptr<ScriptFunction>>& functions);

    // The next statement; a Return statement with isEnd set at the end of the
    // text. Raises the parser's script errors.
    std::unique_ptr<ScriptStatement> ParseStatement();

    // The line the lexer has reached.
    int Line() const { return m_lexer.Line(); }

private:
    class CNestingGuard;

    void Advance();
    void EnsureStarted();
    // Raises a syntax error; `token`, when given, is quoted (shortened when long).
    [[noreturn]] void Fail(int code, std::string token = {}) const;
    void Expect(char punctuation);

    std::unique_ptr<ScriptStatement> ParseNested();
    std::unique_ptr<ScriptStatement> ParseGuarded(ScriptStatementKind kind);
    std::unique_ptr<ScriptStatement> ParseIf();
    std::unique_ptr<ScriptStatement> ParseWhile();
    std::unique_ptr<ScriptStatement> ParseFunction();
    std::unique_ptr<ScriptStatement> ParseReturn();
    std::unique_ptr<ScriptStatement> ParseBlock();
    std::unique_ptr<ScriptStatement> ParseExpressionStatement();
    std::vector<std::string> ParseParameters();

    std::unique_ptr<ScriptExpression> ParseExpression(int minimumStrength);
    std::unique_ptr<ScriptExpression> ParsePrimary();
    std::unique_ptr<ScriptExpression> ParseNamed();
    std::vector<std::unique_ptr<ScriptExpression>> ParseList(char closing);
    std::unique_ptr<ScriptExpression> MakeBinary(const ScriptToken& op,
                                                 std::unique_ptr<ScriptExpression> left,
                                                 std::unique_ptr<ScriptExpression> right) const;

    CScriptLexer m_lexer;
    ScriptToken m_token;
    bool m_started = false;
    int m_nesting = 0;
    ScriptScope& m_globals;
    std::vector<std::unique_ptr<ScriptFunction>>& m_functions;
};

// The binding strength of an operator (1 for `=` up to 6 for `*`), 0 when the
// text is not one of the language's operators.
int ScriptOperatorStrength(std::string_view op);
