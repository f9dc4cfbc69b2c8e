#include "script/setting_rules.h"

#include <array>
#include <string_view>

namespace {

// The VT420 page arrangements: lines per page and the number of pages.
struct Arrangement {
    int32_t lines;
    int32_t pages;
};
constexpr std::array kArrangements{Arrangement{24, 6}, Arrangement{25, 5}, Arrangement{36, 4},
                                   Arrangement{48, 3}, Arrangement{72, 2}, Arrangement{144, 1}};

struct Range {
    std::string_view key;
    int32_t minimum;
    int32_t maximum;
};
constexpr std::array kRanges{
    Range{"SaveLines", 0, 32767},    Range{"FontSize", 1, 1000}, Range{"FontSize132", 1, 1000},
    Range{"PrintFontSize", 1, 1000}, Range{"TermID", 0, 5},      Range{"NRC", 0, 11},
    Range{"HostType", 0, 3},         Range{"Parity", 0, 4},      Range{"StopBits", 0, 2},
    Range{"FlowControl", 0, 2},      Range{"CursorType", 0, 1},  Range{"Port", 0, 65535},
    Range{"Speed", 0, 0x7FFFFFFF},
};

ScriptSettingCheck Refused() {
    return ScriptSettingCheck{false, std::nullopt};
}

}  // namespace

ScriptSettingCheck CheckScriptSettingValue(const std::string& key, int32_t value) {
    if (key == "Columns") {
        return value == 80 || value == 132 ? ScriptSettingCheck{} : Refused();
    }
    if (key == "Lines" || key == "Pages") {
        const bool lines = key == "Lines";
        for (const Arrangement& arrangement : kArrangements) {
            if ((lines ? arrangement.lines : arrangement.pages) == value) {
                return ScriptSettingCheck{true,
                                          std::make_pair(std::string(lines ? "Pages" : "Lines"),
                                                         lines ? arrangement.pages : arrangement.lines)};
            }
        }
        return Refused();
    }
    for (const Range& range : kRanges) {
        if (range.key == key) {
            return value >= range.minimum && value <= range.maximum ? ScriptSettingCheck{} : Refused();
        }
    }
    return ScriptSettingCheck{};
}

bool HasScriptSettingRule(const std::string& key) {
    if (key == "Columns" || key == "Lines" || key == "Pages") {
        return true;
    }
    for (const Range& range : kRanges) {
        if (range.key == key) {
            return true;
        }
    }
    return false;
}
