// The interface of the built-in objects (`term`, `sys`, files) and the
// argument access their methods share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/value.h"

class CScriptObject {
public:
    virtual ~CScriptObject() = default;
    // `object.name` or `object.name[index]`; raises 1052 unless overridden.
    virtual ScriptValue GetProperty(const std::string& name, std::optional<int> index);
    // `object.name = value` or `object.name[index] = value`; raises 1081 unless overridden.
    virtual void SetProperty(const std::string& name, const ScriptValue& value, std::optional<int> index);
    // `object.name(arguments)`; raises 1051 unless overridden.
    virtual ScriptValue CallMethod(const std::string& name, const std::vector<ScriptValue>& arguments);
};

// The built-in objects of one script; they live until the script ends.
class CScriptObjects {
public:
    CScriptObject* Add(std::unique_ptr<CScriptObject> object);

private:
    std::vector<std::unique_ptr<CScriptObject>> m_objects;
};

// Argument access for methods, counted from 0. A missing required argument
// raises 1020 with the method name; conversions raise 1030 or 1031.
std::string StringArgument(const std::vector<ScriptValue>& arguments, size_t position,
                           const std::string& method);
int32_t NumberArgument(const std::vector<ScriptValue>& arguments, size_t position, const std::string& method);
std::optional<int32_t> OptionalNumberArgument(const std::vector<ScriptValue>& arguments, size_t position);
// An optional function argument: another kind raises 1021 with the method name.
ScriptFunction* OptionalFunctionArgument(const std::vector<ScriptValue>& arguments, size_t position,
                                         const std::string& method);
