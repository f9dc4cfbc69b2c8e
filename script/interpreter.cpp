/*
 * Walks the parsed statement and expression trees recursively and keeps m_line at the line being
 * worked on, so an error raised anywhere can be stamped with that line. Before each statement and
 * each loop round the host is polled, and a stop request unwinds as CScriptStopped. Dotted names
 * are split at their first dot: the part before the dot is read as a variable, and the rest goes
 * to that value's method or property. Binary operators are found by their text in a table of
 * member-function pointers and work on 32-bit integers or strings. BindObjects must be called
 * before any undotted call can succeed.
 */
#include "script/interpreter.h"

#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include "script/error.h"

namespace {

// The longest object part of a dotted name.
constexpr size_t kMaxObjectPartLength = 63;

// The member half keeps any further dots, so the object receives "b.c" unchanged.
struct SplitName {
    std::string objectPart;
    std::string member;
};

// Splits `a.b.c` at its first dot into `a` and `b.c`; no value without a dot.
std::optional<SplitName> SplitAtDot(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    // A dot at index 63 leaves a 63-character object part, which passes. A dot at index 64 raises
    // SE_NAME_TOO_LONG with that 64-character part as its text.
    if (dot > kMaxObjectPartLength) {
        throw CScriptException(SE_NAME_TOO_LONG, name.substr(0, dot));
    }
    return SplitName{name.substr(0, dot), name.substr(dot + 1)};
}

// Comparisons produce the numbers 1 and 0, the same values that the short-circuit paths of && and
// || return.
ScriptValue Truth(bool value) {
    return ScriptValue::Number(value ? 1 : 0);
}

}  // namespace

CScriptInterpreter::CScriptInterpreter(IScriptHost& host, size_t maxStringLength)
    : m_host(host), m_maxStringLength(maxStringLength) {}

// The pointers are stored but never deleted here. While they are null, undotted calls raise
// SE_INVALID_METHOD.
void CScriptInterpreter::BindObjects(CScriptObject* term, CScriptObject* sys) {
    m_term = term;
    m_sys = sys;
}

// A stop is thrown as CScriptStopped, not as a CScriptException, so handlers that catch script
// errors do not catch it.
void CScriptInterpreter::CheckStop() {
    if (m_host.StopRequested()) {
        throw CScriptStopped{};
    }
}

// ---------------------------------------------------------------- statements

ScriptFlow CScriptInterpreter::Execute(const ScriptStatement& statement, ScriptScope& scope) {
    CheckStop();
    // The line is set before the expression is evaluated, so an error from a constant, which sets
    // no line of its own, reports the statement's line.
    m_line = statement.line;
    switch (statement.kind) {
        case ScriptStatementKind::Expression:
            Evaluate(*statement.expression, scope);
            return ScriptFlow::Normal;
        case ScriptStatementKind::Block:
            return ExecuteBlock(statement, scope);
        case ScriptStatementKind::If:
            if (Evaluate(*statement.expression, scope).IsTrue()) {
                return Execute(*statement.body, scope);
            }
            return statement.otherwise ? Execute(*statement.otherwise, scope) : ScriptFlow::Normal;
        case ScriptStatementKind::While:
            return ExecuteWhile(statement, scope);
        case ScriptStatementKind::Function:
            // Function statements are skipped at run time.
            return ScriptFlow::Normal;  // defined while it was parsed
        case ScriptStatementKind::Return:
            // In a function body a return has no effect: a callback always runs to
            // its end. Elsewhere it ends the script.
            return m_inCallback ? ScriptFlow::Normal : ScriptFlow::Return;
    }
    // Reached only by a kind value outside the enumeration.
    return ScriptFlow::Normal;
}

ScriptFlow CScriptInterpreter::ExecuteBlock(const ScriptStatement& statement, ScriptScope& scope) {
    for (const auto& inner : statement.statements) {
        // A Return from any nested statement passes outward through every enclosing block and
        // loop, which ends the script.
        if (Execute(*inner, scope) == ScriptFlow::Return) {
            return ScriptFlow::Return;
        }
    }
    return ScriptFlow::Normal;
}

ScriptFlow CScriptInterpreter::ExecuteWhile(const ScriptStatement& statement, ScriptScope& scope) {
    for (;;) {
        CheckStop();
        // The body moves m_line forward, so it is reset on each round. An error in the condition
        // then reports the while line.
        m_line = statement.line;
        if (!Evaluate(*statement.expression, scope).IsTrue()) {
            return ScriptFlow::Normal;
        }
        if (Execute(*statement.body, scope) == ScriptFlow::Return) {
            return ScriptFlow::Return;
        }
    }
}

void CScriptInterpreter::RunCallback(ScriptFunction& function, char character) {
    if (function.parameters.empty()) {
        // A function without parameters cannot receive the character, so it fails with
        // SE_PARAMETER_TYPE, naming the function.
        throw CScriptException(SE_PARAMETER_TYPE, function.name);
    }
    // The parameter is set in the function's own scope, not in the caller's. The body therefore
    // sees only its own table, and the value stays there after the call.
    function.scope.SetLocal(function.parameters.front(), ScriptValue::String(std::string(1, character)));
    const int line = m_line;
    // The flag is saved and restored so that nested callbacks and the code that called Wait see
    // their own state. On an exception only the flag is restored, so the error still carries the
    // line inside the body. On normal exit, m_line goes back to the caller's line.
    const bool wasInCallback = m_inCallback;
    m_inCallback = true;
    try {
        // The flow result is discarded. A return inside the body yields Normal anyway, because
        // m_inCallback is set.
        Execute(*function.body, function.scope);
    } catch (...) {
        m_inCallback = wasInCallback;
        throw;
    }
    m_inCallback = wasInCallback;
    m_line = line;
}

// --------------------------------------------------------------- expressions

ScriptValue CScriptInterpreter::Evaluate(const ScriptExpression& expression, ScriptScope& scope) {
    switch (expression.kind) {
        case ScriptExpressionKind::Constant:
            return expression.value;
        case ScriptExpressionKind::Variable:
            // Variables stamp their own line; constants do not.
            m_line = expression.line;
            return GetVariable(scope, expression.name, std::nullopt);
        case ScriptExpressionKind::Binary:
            return EvaluateBinary(expression, scope);
        case ScriptExpressionKind::Call:
            return EvaluateCall(expression, scope);
        case ScriptExpressionKind::Subscript:
            return EvaluateSubscript(expression, scope);
    }
    return ScriptValue();
}

ScriptValue CScriptInterpreter::EvaluateCall(const ScriptExpression& expression, ScriptScope& scope) {
    std::vector<ScriptValue> arguments;
    arguments.reserve(expression.arguments.size());
    for (const auto& argument : expression.arguments) {
        arguments.push_back(Evaluate(*argument, scope));
    }
    // The arguments are evaluated left to right before the name is resolved, so an error in an
    // argument is raised first. The line is set again afterwards because the arguments moved it.
    m_line = expression.line;
    const std::optional<SplitName> split = SplitAtDot(expression.name);
    if (!split) {
        // Only the exact names "wait" and "send" go to term; every other undotted name goes to
        // sys.
        CScriptObject* target = expression.name == "wait" || expression.name == "send" ? m_term : m_sys;
        if (target == nullptr) {
            throw CScriptException(SE_INVALID_METHOD, expression.name);
        }
        return target->CallMethod(expression.name, arguments);
    }
    const ScriptValue object = ReadObjectPart(scope, split->objectPart);
    switch (object.Kind()) {
        case ScriptValueKind::Object:
            return object.ObjectValue()->CallMethod(split->member, arguments);
        case ScriptValueKind::String:
            // A method call on a string value returns a default ScriptValue without an error,
            // after all arguments have been evaluated.
            return ScriptValue();  // a call on a string does nothing
        default:
            throw CScriptException(SE_INVALID_OBJECT_TYPE, expression.name);
    }
}

// The one index of `name[index]`, a number not below 0.
int CScriptInterpreter::SubscriptIndex(const ScriptExpression& expression, ScriptScope& scope) {
    // Zero or several index expressions raise SE_SUBSCRIPT_REQUIRED.
    if (expression.arguments.size() != 1) {
        m_line = expression.line;
        throw CScriptException(SE_SUBSCRIPT_REQUIRED, expression.name);
    }
    // ToNumber converts the index to a number, so a string index is accepted. Only the lower bound
    // is checked here.
    const int32_t index = Evaluate(*expression.arguments.front(), scope).ToNumber();
    if (index < 0) {
        m_line = expression.line;
        throw CScriptException(SE_SUBSCRIPT_INVALID, expression.name);
    }
    return index;
}

ScriptValue CScriptInterpreter::EvaluateSubscript(const ScriptExpression& expression, ScriptScope& scope) {
    const int index = SubscriptIndex(expression, scope);
    m_line = expression.line;
    return GetVariable(scope, expression.name, index);
}

ScriptValue CScriptInterpreter::ReadObjectPart(ScriptScope& scope, const std::string& objectPart) {
    // The value is returned by copy, so the caller keeps it even if the scope changes during a
    // later method call.
    const ScriptValue* value = scope.Find(objectPart);
    if (value == nullptr) {
        throw CScriptException(SE_VARIABLE_NOT_FOUND, objectPart);
    }
    return *value;
}

ScriptValue CScriptInterpreter::GetVariable(ScriptScope& scope, const std::string& name,
                                            std::optional<int> index) {
    const std::optional<SplitName> split = SplitAtDot(name);
    if (!split) {
        const ScriptValue* value = scope.Find(name);
        if (value == nullptr) {
            throw CScriptException(SE_VARIABLE_NOT_FOUND, name);
        }
        return *value;
    }
    const ScriptValue object = ReadObjectPart(scope, split->objectPart);
    switch (object.Kind()) {
        case ScriptValueKind::String:
            // A string's only property is Length, so "abc".Length gives 3. Any other member raises
            // SE_INVALID_PROPERTY.
            if (split->member != "Length") {
                throw CScriptException(SE_INVALID_PROPERTY, split->member);
            }
            // The size is clamped to INT32_MAX, so a length beyond the 32-bit range cannot wrap to
            // a negative number.
            return ScriptValue::Number(static_cast<int32_t>(
                std::min<size_t>(object.Text().size(), std::numeric_limits<int32_t>::max())));
        case ScriptValueKind::Object:
            return object.ObjectValue()->GetProperty(split->member, index);
        default:
            // Numbers and other non-object kinds raise SE_OBJECT_REQUIRED with the full dotted
            // name.
            throw CScriptException(SE_OBJECT_REQUIRED, name);
    }
}

void CScriptInterpreter::SetVariable(ScriptScope& scope, const std::string& name, const ScriptValue& value,
                                     std::optional<int> index) {
    // A right side that produced no value is refused before the name is split, for plain and
    // dotted names alike.
    if (value.IsNone()) {
        throw CScriptException(SE_VALUE_REQUIRED, name);
    }
    const std::optional<SplitName> split = SplitAtDot(name);
    if (!split) {
        scope.Assign(name, value);
        return;
    }
    const ScriptValue object = ReadObjectPart(scope, split->objectPart);
    // Strings have no settable properties, so assigning to s.Length raises SE_OBJECT_REQUIRED.
    if (object.Kind() != ScriptValueKind::Object) {
        throw CScriptException(SE_OBJECT_REQUIRED, split->objectPart);
    }
    object.ObjectValue()->SetProperty(split->member, value, index);
}

// ------------------------------------------------------------------ operators

CScriptInterpreter::BinaryHandler CScriptInterpreter::FindBinaryHandler(const std::string& op) {
    struct Entry {
        std::string_view op;
        BinaryHandler handler;
    };
    // The table is built once at compile time and scanned linearly on each evaluation. Adding an
    // operator needs both an entry here and a matching member function.
    static constexpr std::array kHandlers{
        Entry{"=", &CScriptInterpreter::Assign},        Entry{"&&", &CScriptInterpreter::LogicalAnd},
        Entry{"||", &CScriptInterpreter::LogicalOr},    Entry{"==", &CScriptInterpreter::Equal},
        Entry{"!=", &CScriptInterpreter::NotEqual},     Entry{"<", &CScriptInterpreter::Less},
        Entry{"<=", &CScriptInterpreter::LessEqual},    Entry{">", &CScriptInterpreter::Greater},
        Entry{">=", &CScriptInterpreter::GreaterEqual}, Entry{"+", &CScriptInterpreter::Add},
        Entry{"-", &CScriptInterpreter::Subtract},      Entry{"*", &CScriptInterpreter::Multiply},
        Entry{"/", &CScriptInterpreter::Divide},        Entry{"%", &CScriptInterpreter::Remainder},
    };
    for (const Entry& entry : kHandlers) {
        if (entry.op == op) {
            return entry.handler;
        }
    }
    return nullptr;
}

ScriptValue CScriptInterpreter::EvaluateBinary(const ScriptExpression& expression, ScriptScope& scope) {
    const BinaryHandler handler = FindBinaryHandler(expression.name);
    if (handler == nullptr) {
        m_line = expression.line;
        // An unknown operator raises SE_UNEXPECTED_OPERATOR with no text.
        throw CScriptException(SE_UNEXPECTED_OPERATOR);
    }
    return (this->*handler)(expression, scope);
}

// `=`: the right operand first, then the target, a variable or `name[index]`.
ScriptValue CScriptInterpreter::Assign(const ScriptExpression& expression, ScriptScope& scope) {
    // The value is evaluated before the target. In a[i] = f(), f() therefore runs before the index
    // expression i.
    ScriptValue value = Evaluate(*expression.right, scope);
    const ScriptExpression& target = *expression.left;
    std::optional<int> index;
    if (target.kind == ScriptExpressionKind::Subscript) {
        index = SubscriptIndex(target, scope);
    } else if (target.kind != ScriptExpressionKind::Variable) {
        m_line = expression.line;
        throw CScriptException(SE_CANNOT_ASSIGN);
    }
    m_line = expression.line;
    SetVariable(scope, target.name, value, index);
    // The assigned value is returned, so an assignment can itself serve as an expression.
    return value;
}

ScriptValue CScriptInterpreter::LogicalAnd(const ScriptExpression& expression, ScriptScope& scope) {
    // The right side runs only when the left side is true. The result is the right side's number
    // rather than 1, so 1 && 5 gives 5.
    if (!Evaluate(*expression.left, scope).IsTrue()) {
        return ScriptValue::Number(0);
    }
    const ScriptValue right = Evaluate(*expression.right, scope);
    m_line = expression.line;
    return ScriptValue::Number(right.ToNumber());
}

ScriptValue CScriptInterpreter::LogicalOr(const ScriptExpression& expression, ScriptScope& scope) {
    // Likewise, 0 || 7 gives 7, while any true left side gives 1 without evaluating the right
    // side.
    if (Evaluate(*expression.left, scope).IsTrue()) {
        return ScriptValue::Number(1);
    }
    const ScriptValue right = Evaluate(*expression.right, scope);
    m_line = expression.line;
    return ScriptValue::Number(right.ToNumber());
}

// Compares as the left operand's kind: numbers as numbers, strings byte by byte.
bool CScriptInterpreter::Equals(const ScriptExpression& expression, ScriptScope& scope) {
    const ScriptValue left = Evaluate(*expression.left, scope);
    const ScriptValue right = Evaluate(*expression.right, scope);
    m_line = expression.line;
    // The left operand's kind decides the comparison. In 5 == "5" the string goes through
    // ToNumber, and in "5" == 5 the number goes through ToString.
    switch (left.Kind()) {
        case ScriptValueKind::Number:
            return left.NumberValue() == right.ToNumber();
        case ScriptValueKind::String:
            return left.Text() == right.ToString();
        default:
            // Objects and other kinds on the left raise SE_NOT_SUPPORTED.
            throw CScriptException(SE_NOT_SUPPORTED, expression.name);
    }
}

ScriptValue CScriptInterpreter::Equal(const ScriptExpression& expression, ScriptScope& scope) {
    return Truth(Equals(expression, scope));
}

ScriptValue CScriptInterpreter::NotEqual(const ScriptExpression& expression, ScriptScope& scope) {
    return Truth(!Equals(expression, scope));
}

std::pair<int32_t, int32_t> CScriptInterpreter::NumberOperands(const ScriptExpression& expression,
                                                               ScriptScope& scope) {
    // The left operand is evaluated before the right, and both are converted with ToNumber, so a
    // string operand in <, -, * or / is treated as a number.
    const ScriptValue left = Evaluate(*expression.left, scope);
    const ScriptValue right = Evaluate(*expression.right, scope);
    m_line = expression.line;
    return {left.ToNumber(), right.ToNumber()};
}

ScriptValue CScriptInterpreter::Less(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    return Truth(a < b);
}

ScriptValue CScriptInterpreter::LessEqual(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    return Truth(a <= b);
}

ScriptValue CScriptInterpreter::Greater(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    return Truth(a > b);
}

ScriptValue CScriptInterpreter::GreaterEqual(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    return Truth(a >= b);
}

// `+`: a sum for a number on the left, a concatenation for a string.
ScriptValue CScriptInterpreter::Add(const ScriptExpression& expression, ScriptScope& scope) {
    const ScriptValue left = Evaluate(*expression.left, scope);
    const ScriptValue right = Evaluate(*expression.right, scope);
    m_line = expression.line;
    // A string on the left concatenates: "1" + 2 gives "12". A number on the left converts the
    // right operand with ToNumber.
    switch (left.Kind()) {
        case ScriptValueKind::Number:
            return ScriptValue::Number(WrappingAdd(left.NumberValue(), right.ToNumber()));
        case ScriptValueKind::String: {
            std::string tail = right.ToString();
            // The tail size is tested first, so the subtraction cannot wrap. With the default
            // limit of 1048576, a left side of 1048000 bytes and a tail of 1000 bytes fail,
            // because 1048000 > 1047576.
            if (tail.size() > m_maxStringLength || left.Text().size() > m_maxStringLength - tail.size()) {
                throw CScriptException(SE_STRING_TOO_LONG);
            }
            return ScriptValue::String(left.Text() + tail);
        }
        default:
            throw CScriptException(SE_NOT_SUPPORTED, expression.name);
    }
}

ScriptValue CScriptInterpreter::Subtract(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    return ScriptValue::Number(WrappingSubtract(a, b));
}

ScriptValue CScriptInterpreter::Multiply(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    return ScriptValue::Number(WrappingMultiply(a, b));
}

ScriptValue CScriptInterpreter::Divide(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    const std::optional<int32_t> quotient = CheckedDivide(a, b);
    // Any case in which CheckedDivide gives no value is reported as SE_DIVISION_BY_ZERO.
    if (!quotient) {
        throw CScriptException(SE_DIVISION_BY_ZERO);
    }
    return ScriptValue::Number(*quotient);
}

ScriptValue CScriptInterpreter::Remainder(const ScriptExpression& expression, ScriptScope& scope) {
    const auto [a, b] = NumberOperands(expression, scope);
    const std::optional<int32_t> remainder = CheckedRemainder(a, b);
    // Any case in which CheckedRemainder gives no value is reported in the same way.
    if (!remainder) {
        throw CScriptException(SE_DIVISION_BY_ZERO);
    }
    return ScriptValue::Number(*remainder);
}
