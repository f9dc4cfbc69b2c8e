/*
 * Checks integer setting values against a fixed table of rules, one for each restricted setting of
 * the session schema. FindRule scans kRules for the setting's index. Allows then applies the
 * rule's kind: either an inclusive minimum-to-maximum test, or a check handed to the page-layout
 * functions for columns, lines and pages. A setting with no rule accepts any value.
 * ParseSettingValue first converts the whole text with std::from_chars and then runs the same
 * check.
 */
#include "settings/setting_values.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "settings/page_layout.h"
#include "settings/session_schema.h"

namespace {

using namespace setting;

// Chooses how Allows judges a value; only Range reads the rule's minimum and maximum, and the
// other kinds ask the page-layout functions instead.
enum class Allowed : uint8_t {
    Range,             // minimum to maximum
    ColumnCount,       // 80 or 132
    ArrangementLines,  // the lines per page of a page arrangement
    ArrangementPages,  // the page count of a page arrangement
};

struct ValueRule {
    Index index;
    Allowed allowed;
    int32_t minimum;
    int32_t maximum;
};

// Both bounds are inclusive: Range(TermID, 0, 5) accepts 0, 5 and everything between.
constexpr ValueRule Range(Index index, int32_t minimum, int32_t maximum) {
    return {index, Allowed::Range, minimum, maximum};
}
// A check box: off (0) or on (1).
constexpr ValueRule Flag(Index index) {
    return {index, Allowed::Range, 0, 1};
}
// Minimum and maximum stay 0 because Allows never reads them for these kinds.
constexpr ValueRule OneOf(Index index, Allowed allowed) {
    return {index, allowed, 0, 0};
}

// Settings that are not listed (UPSS, PrimarySet, SecondarySet, DataLength,
// Height, Width and the texts) take any value.
constexpr std::array kRules = {
    Range(CursorType, 0, 1),
    Flag(CursorVisible),
    Flag(DarkScreen),
    Flag(CursorBlink),
    Flag(LineDraw),
    Range(FontSize, 1, 1000),
    Flag(FontBold),
    Range(FontSize132, 1, 1000),
    Flag(FontBold132),
    Flag(FontUse80),
    Flag(FFNeeded),
    Flag(Redirect),
    Flag(DefaultPrinter),
    Range(PrintFontSize, 1, 1000),
    Flag(PrintFontBold),
    Flag(Interpret),
    Flag(AutoWrap),
    Flag(EightBitChars),
    Range(TermID, 0, 5),
    Flag(HideABM),
    OneOf(Columns, Allowed::ColumnCount),
    OneOf(Lines, Allowed::ArrangementLines),
    OneOf(Pages, Allowed::ArrangementPages),
    Range(SaveLines, 0, kMaxSaveLines),
    Flag(NewLine),
    Flag(NumericKeypad),
    Flag(CursorKeys),
    Flag(MarginBell),
    Flag(WarningBell),
    Flag(BackArrow),
    Flag(NumLock),
    Range(HostType, 0, kHostTypeSsh),
    Range(Port, 0, 65535),
    Range(Speed, 0, INT32_MAX),
    Range(Parity, 0, 4),
    Range(StopBits, 0, 2),
    Flag(LocalEcho),
    Flag(Local),
    Range(FlowControl, 0, 2),
    Range(NRC, 0, 11),
    Flag(Maximize),
    Flag(CopySpace),
    Flag(AutoClose),
    Flag(AutoExit),
    Flag(History),
    Flag(FitFont),
    Flag(LoginScript),
    Flag(CaptureDebug),
    Flag(AutoCopy),
    Flag(SshLoginScript),
    Flag(HostScript),
    Flag(Maximized),
    Flag(ButtonBar),
    Flag(ToolBar),
    Flag(StatusBar),
    Flag(ChatLine),
};

// A linear scan where the first rule with a matching index wins; null means the setting is
// unrestricted.
const ValueRule* FindRule(int index) {
    for (const ValueRule& rule : kRules) {
        if (rule.index == index) {
            return &rule;
        }
    }
    return nullptr;
}

// For lines a value is allowed when PagesForLines gives a nonzero page count, and for pages when
// LinesForPages gives nonzero lines; zero from either means no arrangement has that size.
bool Allows(const ValueRule& rule, int32_t value) {
    switch (rule.allowed) {
        case Allowed::Range:
            return value >= rule.minimum && value <= rule.maximum;
        case Allowed::ColumnCount:
            return IsValidColumnCount(value);
        case Allowed::ArrangementLines:
            return PagesForLines(value) != 0;
        case Allowed::ArrangementPages:
            return LinesForPages(value) != 0;
    }
    // Reached only for an Allowed value outside the enumerators, which is refused.
    return false;
}

}  // namespace

bool HasSettingValueRule(int index) {
    return FindRule(index) != nullptr;
}

bool IsValidSettingValue(int index, int32_t value) {
    const ValueRule* rule = FindRule(index);
    return rule == nullptr || Allows(*rule, value);
}

std::optional<int32_t> ParseSettingValue(int index, std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    // Integer from_chars takes an optional '-' but no '+' and no blanks; "80x" stops at 'x', and
    // "99999999999" reports result_out_of_range.
    const auto result = std::from_chars(text.data(), end, value);
    // The text must be consumed to its end, so "132 " or "80x" fails even though a prefix parsed.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !IsValidSettingValue(index, value)) {
        return std::nullopt;
    }
    return value;
}
