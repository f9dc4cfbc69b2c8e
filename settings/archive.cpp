#include "settings/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

void CArchiveReader::Need(size_t count) const {
    if (count > Remaining()) {
        throw CFormatError();
    }
}

uint8_t CArchiveReader::ReadU8() {
    Need(1);
    return data_[pos_++];
}

uint16_t CArchiveReader::ReadU16() {
    Need(2);
    uint16_t value = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
}

uint32_t CArchiveReader::ReadU32() {
    Need(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | data_[pos_ + static_cast<size_t>(i)];
    }
    pos_ += 4;
    return value;
}

void CArchiveReader::ReadBytes(uint8_t* out, size_t count) {
    Need(count);
    if (count > 0) {
        std::memcpy(out, data_.data() + pos_, count);
    }
    pos_ += count;
}

void CArchiveReader::Skip(size_t count) {
    Need(count);
    pos_ += count;
}

size_t CArchiveReader::ReadStringLength(bool& wide) {
    wide = false;
    size_t length = ReadU8();
    if (length < 0xFF) {
        return length;
    }
    length = ReadU16();
    if (length == 0xFFFE) {
        // 16-bit characters follow, announced by 0xFF 0xFFFE; the real length
        // comes next in the same three forms.
        wide = true;
        length = ReadU8();
        if (length < 0xFF) {
            return length;
        }
        length = ReadU16();
    }
    if (length == 0xFFFF) {
        length = ReadU32();
    }
    return length;
}

std::string CArchiveReader::ReadString() {
    bool wide = false;
    size_t length = ReadStringLength(wide);
    if (!wide) {
        Need(length);
        std::string text(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return text;
    }
    if (length > Remaining() / 2) {
        throw CFormatError();
    }
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint16_t ch = ReadU16();
        text.push_back(static_cast<char>(ch <= 0xFF ? ch : '?'));
    }
    return text;
}

void CArchiveReader::SkipString() {
    bool wide = false;
    size_t length = ReadStringLength(wide);
    if (wide && length > Remaining() / 2) {
        throw CFormatError();
    }
    Skip(wide ? length * 2 : length);
}

void CArchiveWriter::WriteU16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void CArchiveWriter::WriteU32(uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void CArchiveWriter::WriteString(const std::string& text) {
    size_t length = text.size();
    if (length < 0xFF) {
        WriteU8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<uint16_t>(length));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<uint32_t>(length));
    }
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), length);
}

namespace {

// Closes a descriptor when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd) : fd_(fd) {}
    ~CFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error, size_t maxSize) {
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        error = ErrnoText("cannot open", path);
        return false;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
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
            error = ErrnoText("cannot read", path);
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

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    // A hidden temporary name beside the target: ".<name>.XXXXXX".
    std::string tempLeaf = target.filename().string();
    tempLeaf.insert(tempLeaf.begin(), '.');
    tempLeaf.append(".XXXXXX");
    std::string pattern = (folder.empty() ? std::filesystem::path(".") : folder) / tempLeaf;
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    CFd fd(::mkstemp(tempName.data()));
    if (fd.Get() < 0) {
        error = ErrnoText("cannot create a file in the folder of", path);
        return false;
    }
    std::string temp(tempName.data());
    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd.Get(), old.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd.Get(), 0666 & ~mask);
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = ErrnoText("cannot write", path);
            ::unlink(temp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd.Get()) != 0 || ::close(fd.Release()) != 0) {
        error = ErrnoText("cannot write", path);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = ErrnoText("cannot replace", path);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
