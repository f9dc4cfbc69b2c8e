#include "script/setting_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RuleCase {
    std::string key;
    int32_t value;
    bool accepted;
    std::string companionKey;  // empty: none
    int32_t companionValue;
};

class SettingRules : public testing::TestWithParam<RuleCase> {};

TEST_P(SettingRules, AcceptWhatTheSettingsPagesCanProduce) {
    const RuleCase& c = GetParam();
    const ScriptSettingCheck check = CheckScriptSettingValue(c.key, c.value);
    EXPECT_EQ(check.accepted, c.accepted) << c.key << "=" << c.value;
    if (c.companionKey.empty()) {
        // Refused values, and most accepted ones, come with no companion; among these cases only
        // Lines and Pages expect one.
        EXPECT_FALSE(check.companion.has_value()) << c.key << "=" << c.value;
    } else {
        ASSERT_TRUE(check.companion.has_value()) << c.key << "=" << c.value;
        EXPECT_EQ(check.companion->first, c.companionKey);
        EXPECT_EQ(check.companion->second, c.companionValue);
    }
}

// The last case expects lowercase "columns" to take 100, which "Columns" refuses, so the rules
// apply only to the key spelled exactly as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingRules,
    testing::Values(RuleCase{"Columns", 80, true, "", 0}, RuleCase{"Columns", 132, true, "", 0},
                    RuleCase{"Columns", 100, false, "", 0}, RuleCase{"Columns", -80, false, "", 0},
                    RuleCase{"Lines", 24, true, "Pages", 6}, RuleCase{"Lines", 48, true, "Pages", 3},
                    RuleCase{"Lines", 144, true, "Pages", 1}, RuleCase{"Lines", 30, false, "", 0},
                    RuleCase{"Lines", 0, false, "", 0}, RuleCase{"Pages", 2, true, "Lines", 72},
                    RuleCase{"Pages", 7, false, "", 0}, RuleCase{"Pages", 0, false, "", 0},
                    RuleCase{"SaveLines", 0, true, "", 0}, RuleCase{"SaveLines", 32767, true, "", 0},
                    RuleCase{"SaveLines", -1, false, "", 0}, RuleCase{"SaveLines", 32768, false, "", 0},
                    RuleCase{"TermID", 5, true, "", 0}, RuleCase{"TermID", 6, false, "", 0},
                    RuleCase{"NRC", -1, false, "", 0}, RuleCase{"FontSize", 0, false, "", 0},
                    RuleCase{"HostType", 4, true, "", 0}, RuleCase{"HostType", 5, false, "", 0},
                    RuleCase{"Port", -23, false, "", 0}, RuleCase{"SshLoginScript", 2, false, "", 0},
                    RuleCase{"LocalEcho", -7, false, "", 0}, RuleCase{"AutoWrap", 2, false, "", 0},
                    RuleCase{"DataLength", 7, true, "", 0}, RuleCase{"columns", 100, true, "", 0}));

}  // namespace
