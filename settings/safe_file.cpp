#include "settings/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/unique_fd.h"

namespace {

// The kernel's own limit on the symbolic links followed in one path.
constexpr int kMaxLinkHops = 40;
// Attempts at a free temporary name before giving up.
constexpr int kMaxTemporaryNames = 100;

std::string ErrnoText(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// What a save replaces: the name at the end of the chain of symbolic links that
// starts at the path given, and what is there now.
struct SaveTarget {
    std::filesystem::path path;
    bool exists = false;
    mode_t mode = 0;
};

bool ReadLinkText(const std::filesystem::path& link, size_t sizeHint, std::string& text) {
    std::string buffer(std::max<size_t>(sizeHint, 64) + 1, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);  // the link changed while it was read
    }
}

// Follows symbolic links like realpath() does for the last name only, except that
// a dangling link gives the name it points at. The folders on the way are left to
// the kernel: the temporary file is made in the target's folder by the same path,
// so the rename stays within one folder. Returns an errno value, 0 on success.
int ResolveSaveTarget(const std::string& path, SaveTarget& target) {
    std::filesystem::path current(path);
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                return errno;
            }
            target = {current, false, 0};
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = {current, true, info.st_mode};
            return 0;
        }
        std::string link;
        if (!ReadLinkText(current, static_cast<size_t>(info.st_size), link)) {
            return errno;
        }
        const std::filesystem::path next(link);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return ELOOP;
}

// A short hidden name, so that the temporary file works wherever the target's
// own name (up to the file system's limit) does.
std::string TemporaryLeaf(std::mt19937& random) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string leaf = ".zv";
    for (int i = 0; i < 8; ++i) {
        leaf += kLetters[pick(random)];
    }
    return leaf + ".tmp";
}

// Creates a new temporary file in `folder`. With a known mode the file starts
// private and takes that mode before anything is written; without one it is
// created 0666 and the umask applies, as for any new file. Returns the
// descriptor (or -1 with errno set) and the file's name.
int CreateTemporary(const std::filesystem::path& folder, std::optional<mode_t> mode, std::string& name) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
        name = (folder / TemporaryLeaf(random)).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666);
        if (fd >= 0) {
            if (mode) {
                ::fchmod(fd, *mode);  // a file system without modes keeps the private one
            }
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = EIO;
            }
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

bool Failed(SafeWriteFailure& failure, SafeWriteFailure::Cause cause, int error, std::string message) {
    failure = {cause, error, std::move(message)};
    return false;
}

// Refuses a target that is there and is not a regular file.
bool CheckTarget(const std::string& path, const SaveTarget& target, SafeWriteFailure& failure) {
    if (!target.exists || S_ISREG(target.mode)) {
        return true;
    }
    const std::string subject = target.path == path ? std::string("it") : target.path.string();
    if (S_ISDIR(target.mode)) {
        return Failed(failure, SafeWriteFailure::Cause::Folder, EISDIR,
                      "cannot save " + path + ": " + subject + " is a folder");
    }
    return Failed(failure, SafeWriteFailure::Cause::NotRegularFile, 0,
                  "cannot save " + path + ": " + subject + " is not a regular file");
}

// Writes the temporary file, flushes it and renames it over the target; the
// temporary file is removed when any step fails.
bool ReplaceWith(const std::string& path, const std::filesystem::path& target, std::optional<mode_t> mode,
                 const std::vector<uint8_t>& bytes, SafeWriteFailure& failure) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp;
    CUniqueFd fd(CreateTemporary(folder, mode, temp));
    if (fd.Get() < 0) {
        const int error = errno;
        return Failed(failure, SafeWriteFailure::Cause::System, error,
                      ErrnoText("cannot create a file in the folder of", path, error));
    }
    const char* step = "cannot write";
    bool ok = WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 && ::close(fd.Release()) == 0;
    if (ok) {
        step = "cannot replace";
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    }
    if (!ok) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Failed(failure, SafeWriteFailure::Cause::System, error, ErrnoText(step, path, error));
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error, size_t maxSize) {
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; the FIFO is refused next.
    CUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        error = ErrnoText("cannot open", path, errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read " + path + (S_ISDIR(info.st_mode) ? ": it is a folder" : ": not a regular file");
        return false;
    }
    out.clear();
    uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = ErrnoText("cannot read", path, errno);
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (out.size() + static_cast<size_t>(got) > maxSize) {
            error = "cannot read " + path + ": file too large";
            return false;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         const SafeWriteOptions& options, SafeWriteFailure& failure) {
    if (path.empty()) {
        return Failed(failure, SafeWriteFailure::Cause::System, ENOENT, "cannot save: no file name");
    }
    SaveTarget target;
    if (const int error = ResolveSaveTarget(path, target); error != 0) {
        return Failed(failure, SafeWriteFailure::Cause::System, error, ErrnoText("cannot save", path, error));
    }
    if (!CheckTarget(path, target, failure)) {
        return false;
    }
    const std::optional<mode_t> mode =
        target.exists ? std::optional<mode_t>(target.mode & 07777) : options.newFileMode;
    return ReplaceWith(path, target.path, mode, bytes, failure);
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    SafeWriteFailure failure;
    if (WriteFileAtomically(path, bytes, SafeWriteOptions{}, failure)) {
        return true;
    }
    error = failure.message;
    return false;
}
