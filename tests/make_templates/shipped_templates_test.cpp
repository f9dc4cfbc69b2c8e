// The templates shipped with the terminal program load back through the
// template lookup of the build tree, each with the settings it is meant to
// change and every other setting at its default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "platform/headless_platform.h"
#include "settings/session_settings.h"
#include "settings/templates.h"

namespace {

// The settings each shipped template changes from the defaults.
const std::map<std::string, std::map<std::string, int>> kShipped = {
    {"default", {}},
    {"Local", {{"HostType", 2}}},
    {"VT100", {{"TermID", 5}}},
    {"VT420 132 Columns", {{"TermID", 0}, {"Columns", 132}}},
    {"VT420 48 Lines", {{"TermID", 0}, {"Lines", 48}, {"Pages", 3}}},
};

// The lookup a program in the build tree's bin folder uses, without the
// user's own folder.
CTemplateFolders BuildTreeFolders() {
    const char* bin = std::getenv("ZV_BIN_DIR");
    EXPECT_NE(bin, nullptr);
    CTemplateFolders folders = DefaultTemplateFolders(bin != nullptr ? bin : "");
    folders.user.clear();
    return folders;
}

TEST(ShippedTemplates, TheBuildTreeFolderListsExactlyTheShippedTemplates) {
    const CTemplateFolders folders = BuildTreeFolders();
    EXPECT_EQ(std::filesystem::path(folders.installed).filename(), "templates");
    std::vector<std::string> expected;
    for (const auto& [name, changes] : kShipped) {
        expected.push_back(name);
    }
    std::vector<std::string> listed = ListTemplates(folders);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

TEST(ShippedTemplates, EachLoadsWithItsChangesAndDefaultsElsewhere) {
    const CTemplateFolders folders = BuildTreeFolders();
    const CSessionSettings defaults;
    const KeyMap defaultKeys;
    for (const auto& [name, changes] : kShipped) {
        SCOPED_TRACE(name);
        std::ostringstream messages;
        CHeadlessPlatform platform(messages, "");
        CSessionSettings settings;
        // Start from values no template holds, so a setting the file lacks shows.
        settings.SetInt(settings.FindIndexByKey("TermID"), 3);
        settings.SetInt(settings.FindIndexByKey("SaveLines"), 17);
        KeyMap keys;
        keys.ApplyTemplate(1);
        ASSERT_TRUE(LoadTemplate(settings, keys, name, platform, folders));
        EXPECT_EQ(messages.str(), "");
        for (int i = 0; i < settings.RowCount(); ++i) {
            const std::string key = settings.Row(i).key;
            const auto change = changes.find(key);
            if (change != changes.end()) {
                EXPECT_EQ(settings.GetInt(i), change->second) << key;
            } else {
                EXPECT_TRUE(settings.SameValue(defaults, i)) << key;
            }
        }
        // The key map loaded over one made from another keyboard template.
        for (int key = 1; key <= KeyMap::kKeyCount; ++key) {
            for (int combination = 0; combination <= KeyMap::kCombinationMask; ++combination) {
                ASSERT_TRUE(keys.Lookup(key, combination) == defaultKeys.Lookup(key, combination))
                    << "key " << key << " combination " << combination;
            }
        }
    }
}

}  // namespace
