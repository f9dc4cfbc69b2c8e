// The trees that the parser builds for one statement, and user functions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/scope.h"
#include "script/value.h"

enum class ScriptExpressionKind : int { Constant = 0, Variable = 1, Binary = 2, Call = 3, Subscript = 4 };

struct ScriptExpression {
    ScriptExpressionKind kind = ScriptExpressionKind::Constant;
    int line = 1;
    int depth = 1;      // height of the tree below and including this node
    ScriptValue value;  // Constant
    std::string name;   // Variable, Call, Subscript: the name; Binary: the operator
    std::unique_ptr<ScriptExpression> left;
    std::unique_ptr<ScriptExpression> right;
    std::vector<std::unique_ptr<ScriptExpression>> arguments;  // Call arguments, Subscript indexes
};

enum class ScriptStatementKind : int {
    Expression = 0,
    Block = 1,
    If = 2,
    While = 3,
    Function = 4,
    Return = 5
};

struct ScriptStatement {
    ScriptStatementKind kind = ScriptStatementKind::Expression;
    int line = 1;
    bool isEnd = false;                            // a Return statement made from the end of the text
    std::unique_ptr<ScriptExpression> expression;  // Expression statement; If and While condition
    std::vector<std::unique_ptr<ScriptStatement>> statements;  // Block
    std::unique_ptr<ScriptStatement> body;                     // If: then-statement; While: body
    std::unique_ptr<ScriptStatement> otherwise;                // If: else-statement or null
};

// A user function: it serves as a term.Wait callback. Its parameters are
// variables of its own table from the moment it is defined.
struct ScriptFunction {
    std::string name;
    std::vector<std::string> parameters;
    std::unique_ptr<ScriptStatement> body;
    ScriptScope scope;
};
