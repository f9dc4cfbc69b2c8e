// Evaluates expression trees and executes statement trees.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "script/host.h"
#include "script/object.h"
#include "script/tree.h"

// How a statement ended: normally, or by a `return` outside a function body
// (which ends the script at once).
enum class ScriptFlow { Normal, Return };

// Raised when the host asks the script to stop; it ends the script quietly.
struct CScriptStopped {};

class CScriptInterpreter {
public:
    // The longest string a script may build; longer results raise 1075.
    static constexpr size_t kDefaultMaxStringLength = 1 << 20;

    CScriptInterpreter(IScriptHost& host, size_t maxStringLength = kDefaultMaxStringLength);

    // The objects that calls without an object part go to: "wait" and "send"
    // to term, every other name to sys.
    void BindObjects(CScriptObject* term, CScriptObject* sys);

    ScriptFlow Execute(const ScriptStatement& statement, ScriptScope& scope);
    ScriptValue Evaluate(const ScriptExpression& expression, ScriptScope& scope);

    ScriptValue GetVariable(ScriptScope& scope, const std::string& name, std::optional<int> index);
    void SetVariable(ScriptScope& scope, const std::string& name, const ScriptValue& value,
                     std::optional<int> index);

    // Runs a Wait callback for one displayed character: the character, as a
    // one-character string, goes to the first parameter in the function's
    // own table, then the body runs with that table.
    void RunCallback(ScriptFunction& function, char character);
    bool InCallback() const { return m_inCallback; }

    // The line of the statement or expression being worked on.
    int CurrentLine() const { return m_line; }
    size_t MaxStringLength() const { return m_maxStringLength; }

private:
    using BinaryHandler = ScriptValue (CScriptInterpreter::*)(const ScriptExpression&, ScriptScope&);
    static BinaryHandler FindBinaryHandler(const std::string& op);

    void CheckStop();
    ScriptFlow ExecuteBlock(const ScriptStatement& statement, ScriptScope& scope);
    ScriptFlow ExecuteWhile(const ScriptStatement& statement, ScriptScope& scope);

    ScriptValue EvaluateCall(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue EvaluateSubscript(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue EvaluateBinary(const ScriptExpression& expression, ScriptScope& scope);
    int SubscriptIndex(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue ReadObjectPart(ScriptScope& scope, const std::string& objectPart);

    ScriptValue Assign(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue LogicalAnd(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue LogicalOr(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Equal(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue NotEqual(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Less(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue LessEqual(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Greater(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue GreaterEqual(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Add(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Subtract(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Multiply(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Divide(const ScriptExpression& expression, ScriptScope& scope);
    ScriptValue Remainder(const ScriptExpression& expression, ScriptScope& scope);

    bool Equals(const ScriptExpression& expression, ScriptScope& scope);
    std::pair<int32_t, int32_t> NumberOperands(const ScriptExpression& expression, ScriptScope& scope);

    IScriptHost& m_host;
    size_t m_maxStringLength;
    CScriptObject* m_term = nullptr;
    CScriptObject* m_sys = nullptr;
    int m_line = 1;
    bool m_inCallback = false;
};
