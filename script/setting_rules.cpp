#include "script/setting_rules.h"

#include "settings/page_layout.h"
#include "settings/session_schema.h"
#include "settings/setting_values.h"

namespace {

// Lines and Pages are one page arrangement: the value assigned to one of them
// chooses the arrangement, and the other follows.
std::optional<std::pair<std::string, int32_t>> Companion(int index, int32_t value) {
    if (index == setting::Lines) {
        return std::make_pair(std::string("Pages"), static_cast<int32_t>(PagesForLines(value)));
    }
    if (index == setting::Pages) {
        return std::make_pair(std::string("Lines"), static_cast<int32_t>(LinesForPages(value)));
    }
    return std::nullopt;
}

}  // namespace

ScriptSettingCheck CheckScriptSettingValue(const std::string& key, int32_t value) {
    const int index = FindSessionSetting(key);
    if (index < 0) {
        return ScriptSettingCheck{};
    }
    if (!IsValidSettingValue(index, value)) {
        return ScriptSettingCheck{false, std::nullopt};
    }
    return ScriptSettingCheck{true, Companion(index, value)};
}

bool HasScriptSettingRule(const std::string& key) {
    return HasSettingValueRule(FindSessionSetting(key));
}
