// Variable tables: a map from name (exact case) to value with a link to the
// enclosing table.
#pragma once

#include <map>
#include <string>

#include "script/value.h"

class ScriptScope {
public:
    explicit ScriptScope(ScriptScope* enclosing = nullptr) : m_enclosing(enclosing) {}

    // The value of a name here or in an enclosing table, or null.
    ScriptValue* Find(const std::string& name);
    // Assigns to an existing variable here or in an enclosing table, or
    // creates it here.
    void Assign(const std::string& name, ScriptValue value);
    // Sets a variable of this table, whether or not an enclosing one has it.
    void SetLocal(const std::string& name, ScriptValue value) { m_variables[name] = std::move(value); }

    ScriptScope* Enclosing() const { return m_enclosing; }
    void SetEnclosing(ScriptScope* enclosing) { m_enclosing = enclosing; }

private:
    std::map<std::string, ScriptValue, std::less<>> m_variables;
    ScriptScope* m_enclosing;
};
