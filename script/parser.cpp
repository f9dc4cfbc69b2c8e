/*
 * Recursive-descent parser that turns the lexer's tokens into statement and expression trees, one
 * top-level statement per ParseStatement call, so each can run before the next is read.
 * ParseNested dispatches statements on the current token, and expressions use precedence climbing
 * over kOperators. Two limits bound the work: CNestingGuard counts active ParseNested and
 * ParsePrimary frames against kMaxNesting, and each node records its depth so MakeBinary and
 * ParseNamed reject trees taller than kMaxExpressionDepth. Function definitions go into the shared
 * function list and globals while parsing, and every error is thrown through Fail with the lexer's
 * line.
 */
#include "script/parser.h"

#include <algorithm>
#include <array>
#include <utility>

#include "script/error.h"

namespace {

struct OperatorStrength {
    std::string_view text;
    int strength;
};

// Higher strength binds tighter; "=" is the weakest and is grouped to the left like the rest, so a
// = b = c becomes (a = b) = c.
constexpr std::array kOperators{
    OperatorStrength{"=", 1},  OperatorStrength{"||", 2}, OperatorStrength{"&&", 3},
    OperatorStrength{"==", 4}, OperatorStrength{"!=", 4}, OperatorStrength{"<", 4},
    OperatorStrength{"<=", 4}, OperatorStrength{">", 4},  OperatorStrength{">=", 4},
    OperatorStrength{"+", 5},  OperatorStrength{"-", 5},  OperatorStrength{"*", 6},
    OperatorStrength{"/", 6},  OperatorStrength{"%", 6},
};

// The tallest item decides; an empty list gives 0.
int DepthOf(const std::vector<std::unique_ptr<ScriptExpression>>& list) {
    int depth = 0;
    for (const auto& item : list) {
        depth = std::max(depth, item->depth);
    }
    return depth;
}

}  // namespace

// Linear search of the table; 0 marks text the lexer called an operator that the language does not
// have.
int ScriptOperatorStrength(std::string_view op) {
    for (const OperatorStrength& entry : kOperators) {
        if (entry.text == op) {
            return entry.strength;
        }
    }
    return 0;
}

// Counts one level of nesting for as long as it lives; too many levels end
// the script instead of exhausting the stack.
class CScriptParser::CNestingGuard {
public:
    // The count is undone before Fail because a destructor does not run when the constructor
    // throws; without it m_nesting would stay one level too high.
    explicit CNestingGuard(CScriptParser& parser) : m_parser(parser) {
        if (++m_parser.m_nesting > kMaxNesting) {
            --m_parser.m_nesting;
            m_parser.Fail(SE_NESTING_TOO_DEEP);
        }
    }
    ~CNestingGuard() { --m_parser.m_nesting; }
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;

private:
    CScriptParser& m_parser;
};

CScriptParser::CScriptParser(std::string_view text, ScriptScope& globals,
                             std::vector<std::unique_ptr<ScriptFunction>>& functions)
    : m_lexer(text), m_globals(globals), m_functions(functions) {}

void CScriptParser::Advance() {
    m_token = m_lexer.Next();
}

// The first token is read on the first ParseStatement call, not in the constructor.
void CScriptParser::EnsureStarted() {
    if (!m_started) {
        m_started = true;
        Advance();
    }
}

// A 50-character token is quoted as its first 40 characters followed by "...".
void CScriptParser::Fail(int code, std::string token) const {
    if (token.size() > kMaxQuotedToken) {
        token.resize(kMaxQuotedToken);
        token += "...";
    }
    throw CScriptException(code, std::move(token), Line());
}

void CScriptParser::Expect(char punctuation) {
    // The token is consumed only when it matches; otherwise the error is raised at it.
    if (!m_token.IsPunctuation(punctuation)) {
        Fail(SE_UNEXPECTED_CHARACTER);
    }
    Advance();
}

std::unique_ptr<ScriptStatement> CScriptParser::ParseStatement() {
    EnsureStarted();
    // At the end the same synthetic Return is given again on every call, because m_token stays at
    // End once reached.
    if (m_token.kind == ScriptTokenKind::End) {
        auto end = std::make_unique<ScriptStatement>();
        end->kind = ScriptStatementKind::Return;
        end->isEnd = true;
        end->line = m_token.line;
        return end;
    }
    return ParseNested();
}

// A statement inside another one (or at the top level, not at the end).
std::unique_ptr<ScriptStatement> CScriptParser::ParseNested() {
    // The guard lives for the whole statement, its bodies included, so nested blocks and if/while
    // chains each take one level.
    CNestingGuard guard(*this);
    if (m_token.kind == ScriptTokenKind::Keyword) {
        if (m_token.text == "if") {
            return ParseIf();
        }
        if (m_token.text == "while") {
            return ParseWhile();
        }
        if (m_token.text == "function") {
            return ParseFunction();
        }
        if (m_token.text == "return") {
            return ParseReturn();
        }
        // `else` without its `if`.
        Fail(SE_UNEXPECTED_CHARACTER);
    }
    if (m_token.IsPunctuation('{')) {
        return ParseBlock();
    }
    if (m_token.kind == ScriptTokenKind::End) {
        // The text ended inside a block or before an if/while body.
        Fail(SE_UNEXPECTED_CHARACTER);
    }
    return ParseExpressionStatement();
}

// "keyword ( expression ) body": the shape that if and while share.
std::unique_ptr<ScriptStatement> CScriptParser::ParseGuarded(ScriptStatementKind kind) {
    auto statement = std::make_unique<ScriptStatement>();
    statement->kind = kind;
    // The line is that of the keyword, taken before Advance moves past it.
    statement->line = m_token.line;
    Advance();
    Expect('(');
    statement->expression = ParseExpression(0);
    Expect(')');
    // The body is one nested statement or a block; text that ends here fails in ParseNested.
    statement->body = ParseNested();
    return statement;
}

std::unique_ptr<ScriptStatement> CScriptParser::ParseIf() {
    auto statement = ParseGuarded(ScriptStatementKind::If);
    // An else joins the nearest if, because the inner ParseIf takes it before the outer one looks.
    if (m_token.IsKeyword("else")) {
        Advance();
        statement->otherwise = ParseNested();
    }
    return statement;
}

std::unique_ptr<ScriptStatement> CScriptParser::ParseWhile() {
    return ParseGuarded(ScriptStatementKind::While);
}

std::unique_ptr<ScriptStatement> CScriptParser::ParseFunction() {
    auto statement = std::make_unique<ScriptStatement>();
    statement->kind = ScriptStatementKind::Function;
    statement->line = m_token.line;
    Advance();
    if (m_token.kind != ScriptTokenKind::Identifier) {
        Fail(SE_INVALID_FUNCTION_NAME, m_token.text);
    }
    auto function = std::make_unique<ScriptFunction>();
    function->name = m_token.text;
    function->scope.SetEnclosing(&m_globals);
    Advance();
    Expect('(');
    function->parameters = ParseParameters();
    // Each parameter is predeclared in the function's own scope, whose enclosing scope is globals.
    for (const std::string& parameter : function->parameters) {
        function->scope.SetLocal(parameter, ScriptValue());
    }
    ScriptFunction* defined = function.get();
    // Ownership moves into the shared list before the body is parsed, so defined stays valid and
    // is owned even if the body throws.
    m_functions.push_back(std::move(function));
    defined->body = ParseNested();
    // The name is bound only after the body parsed; a later definition of the same name replaces
    // the binding. The returned statement carries only kind and line.
    m_globals.SetLocal(defined->name, ScriptValue::Function(defined));
    return statement;
}

// Parameter names, separated by optional commas, up to and including `)`.
std::vector<std::string> CScriptParser::ParseParameters() {
    std::vector<std::string> parameters;
    // Commas are optional, so (a b) and (a, b) both give two parameters, and a trailing comma is
    // accepted; End is not an identifier, so the loop cannot run past the text.
    while (!m_token.IsPunctuation(')')) {
        if (m_token.kind != ScriptTokenKind::Identifier) {
            Fail(SE_INVALID_PARAMETER_NAME, m_token.text);
        }
        parameters.push_back(m_token.text);
        Advance();
        if (m_token.IsPunctuation(',')) {
            Advance();
        }
    }
    Advance();
    return parameters;
}

std::unique_ptr<ScriptStatement> CScriptParser::ParseReturn() {
    auto statement = std::make_unique<ScriptStatement>();
    statement->kind = ScriptStatementKind::Return;
    statement->line = m_token.line;
    Advance();
    // Only a bare return; is accepted: no value follows the keyword.
    Expect(';');
    return statement;
}

std::unique_ptr<ScriptStatement> CScriptParser::ParseBlock() {
    auto statement = std::make_unique<ScriptStatement>();
    statement->kind = ScriptStatementKind::Block;
    statement->line = m_token.line;
    Advance();
    // Text that ends inside the block makes ParseNested fail, which ends this loop; {} gives a
    // block with no statements.
    while (!m_token.IsPunctuation('}')) {
        statement->statements.push_back(ParseNested());
    }
    Advance();
    return statement;
}

std::unique_ptr<ScriptStatement> CScriptParser::ParseExpressionStatement() {
    auto statement = std::make_unique<ScriptStatement>();
    statement->kind = ScriptStatementKind::Expression;
    statement->line = m_token.line;
    statement->expression = ParseExpression(0);
    Expect(';');
    return statement;
}

// Operator precedence: an operator is taken only when it binds tighter than
// the minimum; its right operand is parsed with its own strength as the
// minimum, so equal strengths associate to the left.
std::unique_ptr<ScriptExpression> CScriptParser::ParseExpression(int minimumStrength) {
    // For 1 - 2 - 3: the right operand of the first - is parsed with minimum 5 and stops at the
    // second - (5 <= 5), giving 1 - 2; the loop then takes the second -, giving (1 - 2) - 3. For 1
    // + 2 * 3, * (6) beats the minimum 5, giving 1 + (2 * 3).
    auto left = ParsePrimary();
    while (m_token.kind == ScriptTokenKind::Operator) {
        const int strength = ScriptOperatorStrength(m_token.text);
        // An unknown operator fails even where it would otherwise end the expression.
        if (strength == 0) {
            Fail(SE_UNEXPECTED_OPERATOR);
        }
        if (strength <= minimumStrength) {
            break;
        }
        // The token is copied because Advance overwrites m_token.
        const ScriptToken op = m_token;
        Advance();
        auto right = ParseExpression(strength);
        left = MakeBinary(op, std::move(left), std::move(right));
    }
    return left;
}

std::unique_ptr<ScriptExpression> CScriptParser::MakeBinary(const ScriptToken& op,
                                                            std::unique_ptr<ScriptExpression> left,
                                                            std::unique_ptr<ScriptExpression> right) const {
    auto node = std::make_unique<ScriptExpression>();
    node->kind = ScriptExpressionKind::Binary;
    node->line = op.line;
    node->name = op.text;
    // Left-associative chains grow here in the loop without recursing, so this depth check, not
    // the nesting guard, bounds them: each operator adds one level.
    node->depth = 1 + std::max(left->depth, right->depth);
    if (node->depth > kMaxExpressionDepth) {
        Fail(SE_NESTING_TOO_DEEP);
    }
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
}

std::unique_ptr<ScriptExpression> CScriptParser::ParsePrimary() {
    // Parentheses recurse through ParseExpression back into here, so each open parenthesis takes a
    // nesting level.
    CNestingGuard guard(*this);
    auto node = std::make_unique<ScriptExpression>();
    node->line = m_token.line;
    switch (m_token.kind) {
        case ScriptTokenKind::Number:
            node->value = ScriptValue::Number(ParseLeadingNumber(m_token.text));
            Advance();
            return node;
        case ScriptTokenKind::String:
            // Moving the text out is harmless because Advance replaces m_token next.
            node->value = ScriptValue::String(std::move(m_token.text));
            Advance();
            return node;
        case ScriptTokenKind::Identifier:
            return ParseNamed();
        default:
            break;
    }
    if (m_token.IsPunctuation('(')) {
        Advance();
        auto inner = ParseExpression(0);
        Expect(')');
        // The inner node is returned as it is, so parentheses add no tree depth.
        return inner;
    }
    Fail(SE_UNEXPECTED_CHARACTER);
}

// A variable, a call `name(...)` or a subscript `name[...]`.
std::unique_ptr<ScriptExpression> CScriptParser::ParseNamed() {
    auto node = std::make_unique<ScriptExpression>();
    node->line = m_token.line;
    // The name is moved out before Advance replaces the token.
    node->name = std::move(m_token.text);
    Advance();
    if (m_token.IsPunctuation('(')) {
        node->kind = ScriptExpressionKind::Call;
        Advance();
        node->arguments = ParseList(')');
    } else if (m_token.IsPunctuation('[')) {
        node->kind = ScriptExpressionKind::Subscript;
        Advance();
        node->arguments = ParseList(']');
    } else {
        node->kind = ScriptExpressionKind::Variable;
        // A variable returns with its default depth; only calls and subscripts compute one.
        return node;
    }
    // A call or subscript is one level taller than its deepest argument; f() gets depth 1.
    node->depth = 1 + DepthOf(node->arguments);
    if (node->depth > kMaxExpressionDepth) {
        Fail(SE_NESTING_TOO_DEEP);
    }
    return node;
}

// Expressions separated by optional commas, up to and including the closing
// punctuation.
std::vector<std::unique_ptr<ScriptExpression>> CScriptParser::ParseList(char closing) {
    std::vector<std::unique_ptr<ScriptExpression>> list;
    // As with parameters, commas are optional: f(a b) has two arguments. Text that ends inside the
    // list fails in ParsePrimary.
    while (!m_token.IsPunctuation(closing)) {
        list.push_back(ParseExpression(0));
        if (m_token.IsPunctuation(',')) {
            Advance();
        }
    }
    Advance();
    return list;
}
