// The values each integer setting of the session schema may take.
#include "settings/setting_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/session_schema.h"

namespace {

// One case: a session key, a candidate value and whether IsValidSettingValue should accept it.
struct ValueCase {
    std::string key;
    int32_t value;
    bool valid;
};

TEST(SettingValues, AcceptWhatTheSettingsPagesCanProduce) {
    // Rules are not all plain ranges: Lines accepts 25 and 144 but not 30. PrimarySet -5 and Width
    // 12345 are accepted too.
    const ValueCase cases[] = {
        {"Columns", 80, true},       {"Columns", 132, true},   {"Columns", 133, false},
        {"Columns", 0, false},       {"Lines", 25, true},      {"Lines", 144, true},
        {"Lines", 30, false},        {"Pages", 1, true},       {"Pages", 6, true},
        {"Pages", 0, false},         {"Pages", 7, false},      {"TermID", 0, true},
        {"TermID", 5, true},         {"TermID", 99, false},    {"SaveLines", 32767, true},
        {"SaveLines", 32768, false}, {"AutoWrap", 0, true},    {"AutoWrap", 1, true},
        {"AutoWrap", 2, false},      {"LocalEcho", -1, false}, {"HostScript", 2, false},
        {"ChatLine", 1, true},       {"CursorType", 2, false}, {"FontSize", 0, false},
        {"FlowControl", 3, false},   {"Port", 65535, true},    {"Port", 65536, false},
        {"NRC", 11, true},           {"NRC", 12, false},       {"DataLength", 3, true},
        {"PrimarySet", -5, true},    {"Width", 12345, true},
    };
    for (const ValueCase& c : cases) {
        // The key must exist, or the case is meaningless; ASSERT stops here.
        const int index = FindSessionSetting(c.key);
        ASSERT_GE(index, 0) << c.key;
        EXPECT_EQ(IsValidSettingValue(index, c.value), c.valid) << c.key << "=" << c.value;
    }
}

// A rule on a text, block or array would never be consulted.
TEST(SettingValues, OnlyIntegerSettingsHaveRules) {
    int rules = 0;
    for (int index = 0; index < setting::Count; ++index) {
        if (HasSettingValueRule(index)) {
            ++rules;
            EXPECT_EQ(kSessionSchema[index].Kind(), SK_INT) << kSessionSchema[index].key;
        }
    }
    // At least one rule must exist, and index -1 has none.
    EXPECT_GT(rules, 0);
    EXPECT_FALSE(HasSettingValueRule(-1));
}

// ParseSettingValue is stricter than CSettingValue::AsInt. The whole text must be decimal digits
// with no space, '+', hex prefix or trailing text, and the number must pass the row's rule. Speed
// rejects -1 while Height accepts it.
TEST(SettingValues, ParseTakesOnlyWholeDecimalValuesInRange) {
    const int columns = FindSessionSetting("Columns");
    EXPECT_EQ(ParseSettingValue(columns, "132"), std::optional<int32_t>(132));
    for (const char* text : {"", "133", "0x84", "132x", " 132", "+132", "99999999999"}) {
        EXPECT_EQ(ParseSettingValue(columns, text), std::nullopt) << text;
    }
    EXPECT_EQ(ParseSettingValue(FindSessionSetting("Speed"), "-1"), std::nullopt);
    EXPECT_EQ(ParseSettingValue(FindSessionSetting("Height"), "-1"), std::optional<int32_t>(-1));
}

// Keys compare exactly, so another case or an empty key gives -1.
TEST(SettingValues, FindSessionSettingComparesKeysExactly) {
    EXPECT_EQ(FindSessionSetting("Columns"), setting::Columns);
    EXPECT_EQ(FindSessionSetting("8BitChars"), setting::EightBitChars);
    EXPECT_EQ(FindSessionSetting("columns"), -1);
    EXPECT_EQ(FindSessionSetting(""), -1);
}

}  // namespace
