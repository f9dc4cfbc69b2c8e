/*
 * Gives every built-in object a default that rejects each property read, property write and method
 * call by throwing with the member's name, so a subclass overrides only what it supports.
 * CScriptObjects owns a script's objects and hands out plain pointers to them. The argument
 * helpers check the position against the argument count before converting, so a missing required
 * argument throws SE_PARAMETER_MISSING, while a missing optional one gives nullopt or nullptr.
 */
#include "script/object.h"

#include "script/error.h"

ScriptValue CScriptObject::GetProperty(const std::string& name, std::optional<int> /*index*/) {
    throw CScriptException(SE_INVALID_PROPERTY, name);
}

void CScriptObject::SetProperty(const std::string& name, const ScriptValue& /*value*/,
                                std::optional<int> /*index*/) {
    throw CScriptException(SE_CANNOT_SET_PROPERTY, name);
}

ScriptValue CScriptObject::CallMethod(const std::string& name,
                                      const std::vector<ScriptValue>& /*arguments*/) {
    throw CScriptException(SE_INVALID_METHOD, name);
}

// The pointer stays valid while this container lives, because the vector moves only the
// unique_ptr, never the object.
CScriptObject* CScriptObjects::Add(std::unique_ptr<CScriptObject> object) {
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

namespace {

// Positions count from 0, so a position equal to the size is already missing.
const ScriptValue& Required(const std::vector<ScriptValue>& arguments, size_t position,
                            const std::string& method) {
    if (position >= arguments.size()) {
        throw CScriptException(SE_PARAMETER_MISSING, method);
    }
    return arguments[position];
}

}  // namespace

std::string StringArgument(const std::vector<ScriptValue>& arguments, size_t position,
                           const std::string& method) {
    return Required(arguments, position, method).ToString();
}

int32_t NumberArgument(const std::vector<ScriptValue>& arguments, size_t position,
                       const std::string& method) {
    return Required(arguments, position, method).ToNumber();
}

// Absence is not an error here, so no method name is needed; a present argument still goes through
// ToNumber.
std::optional<int32_t> OptionalNumberArgument(const std::vector<ScriptValue>& arguments, size_t position) {
    if (position >= arguments.size()) {
        return std::nullopt;
    }
    return arguments[position].ToNumber();
}

ScriptFunction* OptionalFunctionArgument(const std::vector<ScriptValue>& arguments, size_t position,
                                         const std::string& method) {
    if (position >= arguments.size()) {
        return nullptr;
    }
    // Only a Function value passes; any other kind at the position throws rather than counting as
    // absent.
    if (arguments[position].Kind() != ScriptValueKind::Function) {
        throw CScriptException(SE_PARAMETER_TYPE, method);
    }
    return arguments[position].FunctionValue();
}
