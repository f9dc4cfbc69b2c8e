// A script's assignment to an integer setting: the value is checked against
// the setting's rule (settings/setting_values.h), and Lines and Pages change
// together as one page arrangement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ScriptSettingCheck {
    bool accepted = true;
    // A setting that changes together with this one: Lines and Pages are one
    // page arrangement, so assigning either sets the other to match.
    std::optional<std::pair<std::string, int32_t>> companion;
};

// Checks an integer value for a setting key. Keys without a rule, and keys
// that name no setting, accept any value.
ScriptSettingCheck CheckScriptSettingValue(const std::string& key, int32_t value);

// True for the keys that CheckScriptSettingValue restricts.
bool HasScriptSettingRule(const std::string& key);
