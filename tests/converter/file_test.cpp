// Converting files on disk: what is written, what is left alone, and the messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "converter/convert.h"
#include "converter/zvqfile.h"
#include "tests/converter/old_fixture.h"
#include "tests/converter/temp_folder.h"

namespace {

std::vector<uint8_t> Expected(const std::vector<uint8_t>& old) {
    std::vector<uint8_t> out;
    EXPECT_EQ(ConvertOldSession(old, out), ConvertStatus::Ok);
    return out;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }
    CTempFolder dir;
    std::vector<uint8_t> old = BuildOldFile(OldFixture{});
    std::string message;
};

TEST_F(FileTest, TwoNamesLeaveTheInputAlone) {
    std::string in = dir / "Old Session.ZVQ";
    std::string out = dir / "New Session.zvq";
    WriteTestFile(in, old);
    ASSERT_TRUE(ConvertSessionFile(in, out, message)) << message;
    EXPECT_EQ(ReadTestFile(in), old);
    EXPECT_EQ(ReadTestFile(out), Expected(old));
}

TEST_F(FileTest, OneNameConvertsInPlace) {
    std::string in = dir / "session.zvq";
    WriteTestFile(in, old);
    ASSERT_TRUE(ConvertSessionFile(in, in, message)) << message;
    EXPECT_EQ(ReadTestFile(in), Expected(old));
    EXPECT_EQ(dir.List().size(), 1u);  // no temporary file left behind
}

// Converting through a symbolic link replaces the file it names and keeps the link.
TEST_F(FileTest, InPlaceThroughALinkKeepsTheLink) {
    std::string target = dir / "real.zvq";
    std::string link = dir / "link.zvq";
    WriteTestFile(target, old);
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(ConvertSessionFile(link, link, message)) << message;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadTestFile(target), Expected(old));
}

// When reading fails nothing is written: a new output is not created, an existing
// one is unchanged, and an in-place input stays as it was.
TEST_F(FileTest, ReadFailuresWriteNothing) {
    struct Case {
        std::vector<uint8_t> input;
        std::string text;  // after the input's name
    };
    std::vector<uint8_t> current = Expected(old);  // a V3.00 file is refused too
    const Case cases[] = {
        {Truncated(old), "An attempt was made to access %1 past its end."},
        {current, "%1 contained an unexpected object."},
        {{}, "An attempt was made to access %1 past its end."},
    };
    for (const Case& c : cases) {
        std::string in = dir / "in put.zvq";
        std::string existing = dir / "existing.zvq";
        std::string fresh = dir / "fresh.zvq";
        WriteTestFile(in, c.input);
        WriteTestFile(existing, {1, 2, 3});
        std::string expected = c.text;
        expected.replace(expected.find("%1"), 2, in);
        EXPECT_FALSE(ConvertSessionFile(in, fresh, message));
        EXPECT_EQ(message, expected);
        EXPECT_FALSE(std::filesystem::exists(fresh));
        EXPECT_FALSE(ConvertSessionFile(in, existing, message));
        EXPECT_EQ(ReadTestFile(existing), std::vector<uint8_t>({1, 2, 3}));
        EXPECT_FALSE(ConvertSessionFile(in, in, message));
        EXPECT_EQ(ReadTestFile(in), c.input);
        EXPECT_EQ(dir.List().size(), 2u);
    }
}

TEST_F(FileTest, InputThatCannotBeOpened) {
    std::string missing = dir / "Missing.zvq";
    EXPECT_FALSE(ConvertSessionFile(missing, dir / "out.zvq", message));
    EXPECT_EQ(message, missing + " was not found.");

    std::string folder = dir / "folder";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(ConvertSessionFile(folder, dir / "out.zvq", message));
    EXPECT_EQ(message, folder + " is a folder.");

    // A FIFO without a writer must not make the converter wait.
    std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ConvertSessionFile(fifo, dir / "out.zvq", message));
    EXPECT_EQ(message, fifo + " is not a regular file.");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.zvq"));
}

TEST_F(FileTest, OutputThatCannotBeWrittenKeepsEverything) {
    std::string in = dir / "session.zvq";
    WriteTestFile(in, old);
    std::string badPath = dir / "no such folder/out.zvq";
    EXPECT_FALSE(ConvertSessionFile(in, badPath, message));
    EXPECT_EQ(message, badPath + " contains an incorrect path.");
    EXPECT_EQ(ReadTestFile(in), old);

    std::string folder = dir / "a folder";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(ConvertSessionFile(in, folder, message));
    EXPECT_EQ(message, folder + " is a folder.");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ReadTestFile(in), old);
    EXPECT_EQ(dir.List().size(), 2u);  // the input and the folder: no temporary file left
}

// An output that exists and is not a regular file (a device, a FIFO, directly or
// through a link) is refused and left as it was.
TEST_F(FileTest, OutputThatIsNotARegularFileIsLeftAlone) {
    std::string in = dir / "session.zvq";
    WriteTestFile(in, old);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("fifo", dir / "link");
    const bool haveDevice = ::mknod((dir / "mynull").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const struct {
        std::string name;
        mode_t type;
    } cases[] = {{"fifo", S_IFIFO}, {"link", S_IFIFO}, {"mynull", S_IFCHR}};
    for (const auto& c : cases) {
        if (c.type == S_IFCHR && !haveDevice) {
            continue;  // creating a device node needs root
        }
        const std::string out = dir / c.name;
        EXPECT_FALSE(ConvertSessionFile(in, out, message)) << c.name;
        EXPECT_EQ(message, out + " is not a regular file.");
        struct stat info {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(ReadTestFile(in), old);
    EXPECT_EQ(dir.List().size(), haveDevice ? 4u : 3u);  // no temporary file left
    if (!haveDevice) {
        GTEST_SKIP() << "device nodes need root; the FIFO and the link were checked";
    }
}

// A new output takes the input's permission bits (a session file may hold a
// password); an output that exists keeps its own.
TEST_F(FileTest, PermissionBitsOfTheOutput) {
    const mode_t umask = ::umask(022);
    const struct {
        mode_t input;
        std::optional<mode_t> existingOutput;
        mode_t expected;
    } cases[] = {
        {0600, std::nullopt, 0600},
        {0640, std::nullopt, 0640},
        {0600, 0644, 0644},
    };
    for (const auto& c : cases) {
        std::string in = dir / "in.zvq";
        std::string out = dir / "out.zvq";
        std::filesystem::remove(out);
        WriteTestFile(in, old);
        ::chmod(in.c_str(), c.input);
        if (c.existingOutput) {
            WriteTestFile(out, {1});
            ::chmod(out.c_str(), *c.existingOutput);
        }
        ASSERT_TRUE(ConvertSessionFile(in, out, message)) << message;
        struct stat info {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << c.input;
    }
    ::umask(umask);
}

// Output names as long as the file system allows, and a link to a file not yet
// there, are written.
TEST_F(FileTest, LongNamesAndDanglingLinksAreWritten) {
    std::string in = dir / "session.zvq";
    WriteTestFile(in, old);
    std::string longName = dir / std::string(250, 'x');
    ASSERT_TRUE(ConvertSessionFile(in, longName, message)) << message;
    EXPECT_EQ(ReadTestFile(longName), Expected(old));

    std::filesystem::create_symlink("new.zvq", dir / "link.zvq");
    ASSERT_TRUE(ConvertSessionFile(in, dir / "link.zvq", message)) << message;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.zvq"));
    EXPECT_EQ(ReadTestFile(dir / "new.zvq"), Expected(old));
    EXPECT_EQ(dir.List().size(), 4u);
}

}  // namespace
