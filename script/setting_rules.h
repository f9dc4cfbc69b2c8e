// The values a script may assign to the integer settings whose range the
// settings pages restrict, so that no assignment can move the page, the
// margins or the cursor outside the screen memory or index past a table.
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

// Checks an integer value for a setting key. Keys without a rule accept any value.
ScriptSettingCheck CheckScriptSettingValue(const std::string& key, int32_t value);

// True for the keys that CheckScriptSettingValue restricts.
bool HasScriptSettingRule(const std::string& key);
