// Safe saves: what a save may replace, links, long names, modes; and reads that
// must not wait on a FIFO.
#include "settings/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

namespace fs = std::filesystem;

namespace {

class SafeFileTest : public ::testing::Test {
protected:
    SafeFileTest() {
        char pattern[] = "/tmp/zv-safe-XXXXXX";
        root_ = ::mkdtemp(pattern);
    }
    ~SafeFileTest() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string operator/(const std::string& name) const { return root_ + "/" + name; }
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(root_), fs::directory_iterator()));
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static bool Save(const std::string& path, const std::string& text, std::string& error) {
        return WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()), error);
    }

    std::string root_;
    const std::string text_ = "new contents";
};

// A save never turns a FIFO, a device or a folder into a regular file, whether it
// is named directly or through a link; it says why and leaves nothing behind.
TEST_F(SafeFileTest, TargetsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
    ASSERT_EQ(::mkfifo((*this / "fifo").c_str(), 0600), 0);
    fs::create_directory(*this / "folder");
    fs::create_symlink("fifo", *this / "link to fifo");
    const bool haveDevice = ::mknod((*this / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        std::string name;
        mode_t type;
        std::string reason;
    };
    const Case cases[] = {
        {"fifo", S_IFIFO, "it is not a regular file"},
        {"link to fifo", S_IFIFO, *this / "fifo is not a regular file"},
        {"folder", S_IFDIR, "it is a folder"},
        {"null", S_IFCHR, "it is not a regular file"},
    };
    const size_t entries = EntryCount();
    for (const Case& c : cases) {
        if (c.type == S_IFCHR && !haveDevice) {
            continue;  // creating a device node needs root
        }
        std::string error;
        EXPECT_FALSE(Save(*this / c.name, text_, error)) << c.name;
        EXPECT_EQ(error, "cannot save " + (*this / c.name) + ": " + c.reason);
        struct stat info {};
        ASSERT_EQ(::stat((*this / c.name).c_str(), &info), 0) << c.name;
        EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.name;
        if (c.type == S_IFCHR) {
            EXPECT_EQ(info.st_rdev, makedev(1, 3));
        }
    }
    EXPECT_TRUE(fs::is_symlink(*this / "link to fifo"));
    EXPECT_EQ(EntryCount(), entries);
    if (!haveDevice) {
        GTEST_SKIP() << "device nodes need root; the other targets were checked";
    }
}

// Live and dangling links, and chains of them, are written through: the file at
// the end of the chain gets the bytes and every link stays a link.
TEST_F(SafeFileTest, LinksAreWrittenThroughLiveOrDangling) {
    std::ofstream(*this / "live.zvq") << "old";
    fs::create_directory(*this / "sub");
    fs::create_symlink("live.zvq", *this / "to live");
    fs::create_symlink("sub/new.zvq", *this / "dangling");
    fs::create_symlink("../dangling", *this / "sub/chain");
    const struct {
        std::string link;
        std::string file;
    } cases[] = {
        {"to live", "live.zvq"},
        {"dangling", "sub/new.zvq"},
        {"sub/chain", "sub/new.zvq"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::string text = text_ + " through " + c.link;
        ASSERT_TRUE(Save(*this / c.link, text, error)) << error;
        EXPECT_TRUE(fs::is_symlink(*this / c.link)) << c.link;
        EXPECT_EQ(Read(*this / c.file), text) << c.link;
    }
    EXPECT_EQ(EntryCount(), 4u);  // two files (one in sub), two links: no temporary file left
}

TEST_F(SafeFileTest, LinkLoopsFail) {
    fs::create_symlink("b", *this / "a");
    fs::create_symlink("a", *this / "b");
    std::string error;
    EXPECT_FALSE(Save(*this / "a", text_, error));
    EXPECT_NE(error.find(std::strerror(ELOOP)), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(*this / "a"));
}

// The temporary name must not make a name that the file system accepts fail.
TEST_F(SafeFileTest, NamesUpToTheFileSystemLimitCanBeSaved) {
    const long limit = ::pathconf(root_.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 0);
    for (const size_t length : {size_t{250}, static_cast<size_t>(limit)}) {
        const std::string path = *this / std::string(length, 'n');
        std::string error;
        ASSERT_TRUE(Save(path, text_, error)) << length << ": " << error;
        ASSERT_TRUE(Save(path, text_ + " again", error)) << length << ": " << error;
        EXPECT_EQ(Read(path), text_ + " again");
    }
    EXPECT_EQ(EntryCount(), 2u);
}

// A replaced file keeps its mode; a new file gets the mode asked for, or the
// usual 0666 less the umask.
TEST_F(SafeFileTest, ModesOfReplacedAndNewFiles) {
    const mode_t umask = ::umask(022);
    std::ofstream(*this / "kept") << "old";
    ::chmod((*this / "kept").c_str(), 0640);
    const struct {
        std::string name;
        std::optional<mode_t> newFileMode;
        mode_t expected;
    } cases[] = {
        {"kept", 0604, 0640},
        {"fresh", std::nullopt, 0644},
        {"private", 0600, 0600},
        {"shared", 0664, 0664},  // not narrowed by the umask: copied from another file
    };
    for (const auto& c : cases) {
        SafeWriteFailure failure;
        ASSERT_TRUE(WriteFileAtomically(*this / c.name, {1, 2}, SafeWriteOptions{c.newFileMode}, failure))
            << failure.message;
        struct stat info {};
        ASSERT_EQ(::stat((*this / c.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected) << c.name;
    }
    ::umask(umask);
}

// Reading a FIFO that nobody writes must not wait for a writer.
TEST_F(SafeFileTest, ReadingAFifoIsRefusedWithoutWaiting) {
    const std::string fifo = *this / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] {
        std::vector<uint8_t> bytes;
        std::string error;
        return ReadWholeFile(fifo, bytes, error) ? std::string("read") : error;
    });
    const bool finished = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished) {
        // Let the blocked open() return so that the test ends.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(read.get(), "cannot read " + fifo + ": not a regular file");
}

}  // namespace
