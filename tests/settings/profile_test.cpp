/*
 * Tests a file-backed INI profile and the most-recently-used host list built on the profile
 * interface. Each IniProfileTest gets a fresh temporary folder and a profile path two folders down
 * that does not yet exist, so writes must create the missing folders; the destructor removes the
 * folder. Tests usually close one CIniProfile in a block and open another on the same path, so the
 * checks see what reached the file and not what one object held. The host list tests run AddHost
 * and ReadHostList over both an in-memory profile and the INI one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini_profile.h"
#include "settings/host_list.h"
#include "tests/common/test_platform.h"

namespace fs = std::filesystem;

namespace {

// Reads the file as text, so tests can compare the exact bytes the profile wrote, including key
// order and line endings.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class IniProfileTest : public ::testing::Test {
protected:
    IniProfileTest() {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/zv-profile-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // The Trevalon folder is not created here, so the first successful write proves that the
        // profile creates it.
        path_ = root_ + "/Trevalon/Zorvane.conf";
    }
    ~IniProfileTest() override {
        std::error_code ec;
        // The error_code overload keeps cleanup in the destructor from throwing.
        fs::remove_all(root_, ec);
    }
    std::string root_;
    std::string path_;
};

TEST_F(IniProfileTest, WritesAreKeptAndReadBack) {
    {
        CIniProfile profile(path_);
        // No file exists yet, so each read returns the default it was given.
        EXPECT_EQ(profile.GetString("Transport", "TelnetPort", "Telnet"), "Telnet");
        EXPECT_EQ(profile.GetInt("Transport", "Type", 3), 3);
        EXPECT_TRUE(profile.WriteInt("Transport", "Type", -4));
        // Proxy is written twice; the second value replaces the first in its original slot after
        // Type, as the file text checked below shows.
        EXPECT_TRUE(profile.WriteString("Transport", "Proxy", "  spaced = value  "));
        // An empty value is stored as "Empty=" and reads back as empty, not as the default.
        EXPECT_TRUE(profile.WriteString("Window", "Empty", ""));
        EXPECT_TRUE(profile.WriteString("Ports", "COM3", "/dev/ttyUSB0"));
        EXPECT_TRUE(profile.WriteString("Transport", "Proxy", "proxy.example"));
    }
    CIniProfile profile(path_);
    EXPECT_EQ(profile.GetInt("Transport", "Type", 0), -4);
    EXPECT_EQ(profile.GetString("Transport", "Proxy", "x"), "proxy.example");
    // Section and key names are matched without regard to case.
    EXPECT_EQ(profile.GetString("transport", "proxy", "x"), "proxy.example");  // any case finds it
    EXPECT_EQ(profile.GetString("Window", "Empty", "x"), "");
    EXPECT_EQ(profile.GetString("Ports", "COM3", ""), "/dev/ttyUSB0");
    // The whole file is rewritten as LF lines of key=value with no spaces, with sections in the
    // order they were first written.
    EXPECT_EQ(Slurp(path_),
              "[Transport]\nType=-4\nProxy=proxy.example\n[Window]\nEmpty=\n[Ports]\nCOM3=/dev/ttyUSB0\n");
    EXPECT_TRUE(profile.DeleteKey("Transport", "Type"));
    // Deleting a key that is already gone still reports success.
    EXPECT_TRUE(profile.DeleteKey("Transport", "Type"));
    // A fresh profile confirms that the delete reached the file.
    EXPECT_EQ(CIniProfile(path_).GetInt("Transport", "Type", 9), 9);
}

TEST_F(IniProfileTest, HandEditedFilesKeepCommentsAndValuesVerbatim) {
    fs::create_directories(root_ + "/Trevalon");
    // CRLF endings, a comment line, spaces around '=' and a line with no '=' mixed with LF lines.
    std::ofstream(path_) << "; my modems\r\n[Modems]\r\nUSR = /dev/ttyS1,ATZ \r\nnot an entry\r\n"
                            "[Window]\nx=12abc\n";
    CIniProfile profile(path_);
    // The spaces around the key are dropped, but the value keeps exactly what follows '=' up to
    // the stripped CR, including its leading and trailing spaces.
    EXPECT_EQ(profile.GetString("Modems", "USR", ""), " /dev/ttyS1,ATZ ");
    // GetInt takes the leading digits and ignores the rest, so "12abc" gives 12.
    EXPECT_EQ(profile.GetInt("Window", "x", 0), 12);
    EXPECT_TRUE(profile.WriteInt("Window", "y", 1));
    // One write rewrites the file: CRLF becomes LF and "USR = " becomes "USR=", while the comment
    // and the unparsed line keep their places and the new key goes to the end of its section.
    EXPECT_EQ(Slurp(path_),
              "; my modems\n[Modems]\nUSR= /dev/ttyS1,ATZ \nnot an entry\n[Window]\nx=12abc\ny=1\n");
}

TEST_F(IniProfileTest, ValuesTheFileCannotHoldAreRefused) {
    CIniProfile profile(path_);
    // A newline in a value, '=' in a key, ']' in a section name and an empty section name could
    // not be read back, so each write is refused.
    EXPECT_FALSE(profile.WriteString("S", "k", "two\nlines"));
    EXPECT_FALSE(profile.WriteString("S", "a=b", "v"));
    EXPECT_FALSE(profile.WriteString("S]", "k", "v"));
    EXPECT_FALSE(profile.WriteString("", "k", "v"));
    // Refused writes create neither the file nor its folders.
    EXPECT_FALSE(fs::exists(path_));

    CIniProfile blocked(root_ + "/file/Zorvane.conf");
    // The parent path becomes a regular file after the profile was made, so creating the folder
    // fails and the write returns false.
    std::ofstream(root_ + "/file") << "x";
    EXPECT_FALSE(blocked.WriteString("S", "k", "v"));
}

TEST(DefaultProfilePath, FollowsXdgConfigHome) {
    // The old value is kept for restoring; an unset or empty variable is left unset afterwards.
    std::string old = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(DefaultProfilePath(), "/cfg/Trevalon/Zorvane.conf");
    unsetenv("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME the path falls back to HOME followed by .config.
    EXPECT_EQ(DefaultProfilePath(), std::string(std::getenv("HOME")) + "/.config/Trevalon/Zorvane.conf");
    if (!old.empty()) {
        setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    }
}

TEST(HostList, AddMovesToTheFrontAndKeepsTwenty) {
    CMemoryProfile profile;
    profile.WriteString("HostMRU", "HostMRU0", "a");
    // HostMRU1 is empty and HostMRU3 and HostMRU4 are absent; ReadHostList skips both kinds of
    // gap, so the slots read as a, b, c.
    profile.WriteString("HostMRU", "HostMRU1", "");
    profile.WriteString("HostMRU", "HostMRU2", "b");
    profile.WriteString("HostMRU", "HostMRU5", "c");
    EXPECT_EQ(ReadHostList(profile), (std::vector<std::string>{"a", "b", "c"}));

    // A name already in the list moves to the front and is not duplicated; the list is then
    // rewritten from HostMRU0 onward (c, a, b), so slot 5 is deleted.
    EXPECT_TRUE(AddHost(profile, "c"));
    EXPECT_EQ(ReadHostList(profile), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(profile.GetString("HostMRU", "HostMRU1", ""), "a");
    EXPECT_FALSE(profile.Has("HostMRU", "HostMRU5"));

    EXPECT_TRUE(AddHost(profile, "A"));  // exact comparison: a new name
    EXPECT_EQ(ReadHostList(profile).size(), 4u);
    // An empty name is not stored, yet AddHost still returns true.
    EXPECT_TRUE(AddHost(profile, ""));
    EXPECT_EQ(ReadHostList(profile).size(), 4u);

    // The list holds 4 names, and 30 more are added; only the newest 20 stay, h29 first down to
    // h10, so slot 20 is never written.
    for (int i = 0; i < 30; ++i) {
        AddHost(profile, "h" + std::to_string(i));
    }
    std::vector<std::string> hosts = ReadHostList(profile);
    ASSERT_EQ(hosts.size(), 20u);
    EXPECT_EQ(hosts.front(), "h29");
    EXPECT_EQ(hosts.back(), "h10");
    EXPECT_FALSE(profile.Has("HostMRU", "HostMRU20"));
}

TEST(HostList, WorksOverTheIniProfile) {
    char pattern[] = "/tmp/zv-hosts-XXXXXX";
    std::string root = ::mkdtemp(pattern);
    {
        CIniProfile profile(root + "/p.conf");
        AddHost(profile, "one");
        AddHost(profile, "two");
        // Adding "one" again moves it back ahead of "two", and the INI file keeps that order for
        // the next profile.
        AddHost(profile, "one");
    }
    CIniProfile profile(root + "/p.conf");
    EXPECT_EQ(ReadHostList(profile), (std::vector<std::string>{"one", "two"}));
    fs::remove_all(root);
}

}  // namespace
