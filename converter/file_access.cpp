/*
 * Reads the converter's input into memory and writes its output through WriteFileAtomically. Each
 * failure is reported as an int code: an errno value, EFBIG for an oversized input, or
 * kNotRegularFile. FileErrorText then turns such a code, together with the access direction, into
 * a message by choosing a pattern and putting the file name in place of its "%1".
 */
#include "converter/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"
#include "settings/safe_file.h"

namespace {

// Each pattern holds "%1" once, and FillName puts the file name there.
constexpr char kNotFound[] = "%1 was not found.";
constexpr char kBadPath[] = "%1 contains an incorrect path.";
constexpr char kAccessDenied[] = "Access to %1 was denied.";
constexpr char kTooManyOpen[] = "Could not open %1 because there are too many open files.";
constexpr char kDiskFull[] = "Disk full while accessing %1.";
constexpr char kHardIo[] = "A hardware I/O error was reported while accessing %1.";
constexpr char kSharing[] = "A sharing violation occurred while accessing %1.";
constexpr char kFolder[] = "%1 is a folder.";
constexpr char kNotRegular[] = "%1 is not a regular file.";
constexpr char kGeneric[] = "An unexpected error occurred while accessing %1.";

struct ErrorText {
    int error;
    const char* text;
};

// errno values and the file error each stands for. A missing file is "not
// found" when read; when the output cannot be created the path is wrong.
constexpr ErrorText kErrorTexts[] = {
    {ENOTDIR, kBadPath},    {ENAMETOOLONG, kBadPath}, {ELOOP, kBadPath},   {EACCES, kAccessDenied},
    {EPERM, kAccessDenied}, {EROFS, kAccessDenied},   {EISDIR, kFolder},   {kNotRegularFile, kNotRegular},
    {EMFILE, kTooManyOpen}, {ENFILE, kTooManyOpen},   {ENOSPC, kDiskFull}, {EDQUOT, kDiskFull},
    {EIO, kHardIo},         {ETXTBSY, kSharing},      {EBUSY, kSharing},
};

// Replaces only the first "%1", so a file name that itself contains "%1" is inserted unchanged.
// For example, FillName(kFolder, "a.zvq") gives "a.zvq is a folder."
std::string FillName(const char* pattern, const std::string& name) {
    std::string text(pattern);
    text.replace(text.find("%1"), 2, name);
    return text;
}

// ENOENT and EFBIG depend on the direction, so they are settled before the table lookup; any code
// that is not listed, 0 included, gets the generic text.
const char* PatternFor(int error, FileAccess access) {
    if (error == ENOENT) {
        return access == FileAccess::Read ? kNotFound : kBadPath;
    }
    if (error == EFBIG) {
        // Writing: the file size limit was reached. Reading: the input is far too
        // large to be a session file.
        return access == FileAccess::Write ? kDiskFull : kGeneric;
    }
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.error == error) {
            return entry.text;
        }
    }
    return kGeneric;
}

// Only a regular file of a sensible size is read.
int CheckInput(int fd, mode_t& mode) {
    struct stat info {};
    // The tests run in order: a folder gets EISDIR and any other file that is not regular gets
    // kNotRegularFile, both before its size is looked at.
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(info.st_mode)) {
        return kNotRegularFile;
    }
    // Only the permission bits are kept, so setuid, setgid and sticky bits are dropped; mode is
    // set before the size check, so it is also filled when EFBIG is returned.
    mode = info.st_mode & 0777;
    if (static_cast<uintmax_t>(info.st_size) > kMaxInputSize) {
        return EFBIG;
    }
    return 0;
}

bool ReadAll(int fd, std::vector<uint8_t>& bytes, int& error) {
    // Reads in 64 KiB chunks until read returns 0, and an EINTR interruption retries the same
    // read.
    uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            return false;
        }
        if (got == 0) {
            return true;
        }
        // Checked before appending, so bytes never grows past kMaxInputSize (16 MiB), even if the
        // file changes after fstat.
        if (bytes.size() + static_cast<size_t>(got) > kMaxInputSize) {
            error = EFBIG;  // the file grew while it was read
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

}  // namespace

std::string FileErrorText(int error, FileAccess access, const std::string& name) {
    return FillName(PatternFor(error, access), name);
}

std::string UnexpectedObjectText(const std::string& name) {
    return FillName("%1 contained an unexpected object.", name);
}

std::string PastEndText(const std::string& name) {
    return FillName("An attempt was made to access %1 past its end.", name);
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, mode_t& mode, int& error) {
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; it is refused next.
    CUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    // The errno from open is returned as it is, so ENOENT gives the not-found text when mapped
    // with FileAccess::Read.
    if (fd.Get() < 0) {
        error = errno;
        return false;
    }
    error = CheckInput(fd.Get(), mode);
    if (error != 0) {
        return false;
    }
    // Cleared so the result holds only this file's bytes; after a failed read it may still hold
    // part of them.
    bytes.clear();
    return ReadAll(fd.Get(), bytes, error);
}

bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, mode_t newFileMode,
                     int& error) {
    SafeWriteFailure failure;
    if (WriteFileAtomically(path, bytes, SafeWriteOptions{newFileMode}, failure)) {
        return true;
    }
    // Each cause becomes a code that FileErrorText accepts, so write failures use the same texts
    // as reads, chosen with FileAccess::Write.
    switch (failure.cause) {
        case SafeWriteFailure::Cause::Folder:
            error = EISDIR;
            break;
        case SafeWriteFailure::Cause::NotRegularFile:
            error = kNotRegularFile;
            break;
        case SafeWriteFailure::Cause::System:
            error = failure.error;  // 0 when the cause is unknown: the generic text
            break;
    }
    return false;
}
