// Converting files on disk: what is written, what is left alone, and the messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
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
    EXPECT_EQ(message, "Access to " + folder + " was denied.");

    // A FIFO without a writer must not make the converter wait.
    std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ConvertSessionFile(fifo, dir / "out.zvq", message));
    EXPECT_EQ(message, "Access to " + fifo + " was denied.");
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
    EXPECT_EQ(message, "Access to " + folder + " was denied.");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ReadTestFile(in), old);
    EXPECT_EQ(dir.List().size(), 2u);  // the input and the folder: no temporary file left
}

}  // namespace
