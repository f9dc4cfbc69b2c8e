// The values the integer settings of the session schema may take: what the
// settings pages offer. A script's assignment, zvrun's --set and vtreplay's
// --set are all checked here, so none of them can move the page, the margins
// or the cursor outside the screen memory or index past a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The largest history the SaveLines setting may ask for.
inline constexpr int32_t kMaxSaveLines = 32767;

// True when the setting at `index` of the session schema restricts its values.
bool HasSettingValueRule(int index);

// True when the setting at `index` of the session schema may take `value`;
// a setting without a rule takes any value.
bool IsValidSettingValue(int index, int32_t value);

// An integer setting's value written as text (KEY=VALUE on a command line):
// the number when the whole text is a decimal integer the setting may take.
std::optional<int32_t> ParseSettingValue(int index, std::string_view text);
