/*
 * Resolves names from this table outward through its enclosing tables; the first match wins, so
 * inner variables shadow outer ones.
 */
#include "script/scope.h"

ScriptValue* ScriptScope::Find(const std::string& name) {
    for (ScriptScope* scope = this; scope != nullptr; scope = scope->m_enclosing) {
        auto it = scope->m_variables.find(name);
        if (it != scope->m_variables.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

void ScriptScope::Assign(const std::string& name, ScriptValue value) {
    if (ScriptValue* existing = Find(name)) {
        *existing = std::move(value);
        return;
    }
    // No table in the chain has the name, so it is created in this innermost one.
    m_variables[name] = std::move(value);
}
