/*
 * Tests finding, listing, saving and loading session templates across a per-user folder and an
 * installed folder, and deriving both folders from the environment and the program location. The
 * fixture makes a fresh temporary tree for each test, with only the installed folder created. Put
 * writes a template through SaveSessionFile with a Title naming its origin. TitleOf loads by name
 * through LoadTemplate and returns that Title, so each lookup shows which file was chosen.
 */
#include "settings/templates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/common/test_platform.h"

using namespace setting;
namespace fs = std::filesystem;

namespace {

class TemplatesTest : public ::testing::Test {
protected:
    // mkdtemp fills in the Xs to give each test its own directory. The user folder is left
    // uncreated so the save test can see SaveTemplate create it.
    TemplatesTest() {
        char pattern[] = "/tmp/zv-templates-XXXXXX";
        root_ = ::mkdtemp(pattern);
        folders_.user = root_ + "/user";
        folders_.installed = root_ + "/installed";
        fs::create_directories(folders_.installed);
    }
    ~TemplatesTest() override {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Writes a template whose Title names where it came from.
    void Put(const std::string& folder, const std::string& file, const std::string& title) {
        CSessionSettings settings;
        settings.SetString(Title, title);
        std::string error;
        fs::create_directories(folder);
        ASSERT_TRUE(SaveSessionFile(folder + "/" + file, settings, KeyMap(), nullptr, error)) << error;
    }

    std::string TitleOf(const std::string& name) {
        CSessionSettings settings;
        KeyMap keys;
        CTestPlatform platform;
        if (!LoadTemplate(settings, keys, name, platform, folders_)) {
            // "<failed>" stands for a load that did not succeed, so cases can expect it like a
            // title.
            return "<failed>";
        }
        return settings.GetString(Title);
    }

    std::string root_;
    CTemplateFolders folders_;
};

// The user folder is searched before the installed one, and within a folder the lower-case
// extension is tried before the upper. So user default.ZVQ beats installed default.zvq, and Both
// resolves to Both.zvq. Names are case-sensitive, and an empty name or one reaching into another
// folder fails.
TEST_F(TemplatesTest, UserFolderWinsAndExtensionsAreTriedInOrder) {
    Put(folders_.installed, "default.zvq", "installed default");
    Put(folders_.installed, "vt100.ZVQ", "installed vt100");
    Put(folders_.installed, "Mixed.zvq", "installed Mixed");
    Put(folders_.user, "default.ZVQ", "user default upper");
    Put(folders_.user, "Both.zvq", "lower");
    Put(folders_.user, "Both.ZVQ", "upper");

    struct Case {
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"default", "user default upper"},
        {"vt100", "installed vt100"},
        {"Both", "lower"},
        {"Mixed", "installed Mixed"},
        {"mixed", "<failed>"},  // names keep their case
        {"missing", "<failed>"},
        {"", "<failed>"},
        {"../installed/default", "<failed>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleOf(c.name), c.title) << c.name;
    }
}

// Names from both folders are merged without duplicates, stripped of an extension in any case
// (alpha.Zvq), and sorted ignoring case, so alpha precedes Beta. A text file, a file named only
// ".zvq" and a directory named folder.zvq are skipped.
TEST_F(TemplatesTest, ListMergesBothFoldersSortedByName) {
    Put(folders_.installed, "default.zvq", "i");
    Put(folders_.installed, "Zeta.ZVQ", "i");
    Put(folders_.installed, "alpha.Zvq", "i");
    Put(folders_.user, "default.zvq", "u");
    Put(folders_.user, "Beta.zvq", "u");
    std::ofstream(folders_.user + "/notes.txt") << "x";
    std::ofstream(folders_.user + "/.zvq") << "x";
    fs::create_directories(folders_.user + "/folder.zvq");
    std::vector<std::string> expected = {"alpha", "Beta", "default", "Zeta"};
    EXPECT_EQ(ListTemplates(folders_), expected);

    // A folder that does not exist, or an empty path, contributes nothing.
    CTemplateFolders none{root_ + "/nothing", ""};
    EXPECT_TRUE(ListTemplates(none).empty());
}

// SaveTemplate calls the stamp callback once on the settings, creates the missing user folder and
// writes the name plus .zvq there. The key map survives the round trip.
TEST_F(TemplatesTest, SaveWritesToTheUserFolderAndCreatesIt) {
    CSessionSettings settings;
    settings.SetString(Title, "saved");
    KeyMap keys;
    keys.SetVtKey(2, 4, 20);
    int stamped = 0;
    auto stamp = [&](CSessionSettings&) { ++stamped; };
    ASSERT_FALSE(fs::exists(folders_.user));
    EXPECT_TRUE(SaveTemplate(settings, keys, "mine", stamp, folders_));
    EXPECT_EQ(stamped, 1);
    EXPECT_TRUE(fs::is_regular_file(folders_.user + "/mine.zvq"));
    EXPECT_EQ(TitleOf("mine"), "saved");

    CSessionSettings loaded;
    KeyMap loadedKeys;
    CTestPlatform platform;
    ASSERT_TRUE(LoadTemplate(loaded, loadedKeys, "mine", platform, folders_));
    EXPECT_TRUE(loadedKeys == keys);

    // Empty names, names with a slash and ".." are refused.
    EXPECT_FALSE(SaveTemplate(settings, keys, "", nullptr, folders_));
    EXPECT_FALSE(SaveTemplate(settings, keys, "a/b", nullptr, folders_));
    EXPECT_FALSE(SaveTemplate(settings, keys, "..", nullptr, folders_));
    // A regular file standing where the user folder should be makes the save fail.
    CTemplateFolders blocked{root_ + "/file", folders_.installed};
    std::ofstream(blocked.user) << "a file where the folder should be";
    EXPECT_FALSE(SaveTemplate(settings, keys, "mine", nullptr, blocked));
}

// Unreadable text fails to load, and so does a file holding only the old header; the latter
// reports exactly one message through the platform.
TEST_F(TemplatesTest, DamagedOrOldTemplatesFailToLoad) {
    std::ofstream(folders_.installed + "/broken.zvq") << "garbage";
    EXPECT_EQ(TitleOf("broken"), "<failed>");
    CArchiveWriter old;
    old.WriteString(kSessionHeaderV250);
    std::ofstream out(folders_.installed + "/old.zvq", std::ios::binary);
    out.write(reinterpret_cast<const char*>(old.Bytes().data()), static_cast<long>(old.Bytes().size()));
    out.close();
    CSessionSettings settings;
    KeyMap keys;
    CTestPlatform platform;
    EXPECT_FALSE(LoadTemplate(settings, keys, "old", platform, folders_));
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST(TemplateFolders, ProgramFolderHoldsTheRunningProgram) {
    // The test binary is settings_test, so the folder ProgramFolder returns must contain it.
    EXPECT_TRUE(fs::is_regular_file(ProgramFolder() + "/settings_test"));
}

// An absolute XDG_DATA_HOME gives the user folder directly, while a relative one is ignored in
// favour of HOME/.local/share. The installed folder is the share tree beside the program folder
// when that exists, otherwise templates inside the program folder. setenv changes the whole
// process, so old values are saved and put back.
TEST(TemplateFolders, FromEnvironmentAndProgramFolder) {
    char pattern[] = "/tmp/zv-tfolders-XXXXXX";
    std::string root = ::mkdtemp(pattern);
    std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    setenv("XDG_DATA_HOME", "/data", 1);
    CTemplateFolders folders = DefaultTemplateFolders(root + "/bin");
    EXPECT_EQ(folders.user, "/data/zorvane/templates");
    EXPECT_EQ(folders.installed, root + "/bin/templates");

    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/u", 1);
    fs::create_directories(root + "/share/zorvane/templates");
    folders = DefaultTemplateFolders(root + "/bin");
    EXPECT_EQ(folders.user, "/home/u/.local/share/zorvane/templates");
    EXPECT_EQ(folders.installed, root + "/share/zorvane/templates");

    // A variable that was unset must be unset again rather than set to empty.
    oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(root);
}

}  // namespace
