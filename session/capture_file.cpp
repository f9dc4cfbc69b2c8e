/*
 * Owns one stdio file behind a mutex, so reader-thread writes and calls to Open and Close never
 * touch the file at the same time. Open swaps in a newly created file, and Close and the
 * destructor release it.
 */
#include "session/capture_file.h"

CCaptureFile::~CCaptureFile() {
    Close();
}

bool CCaptureFile::Open(const std::string& path) {
    // The file is opened before the lock is taken, so a failed open leaves the current capture
    // untouched.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    std::lock_guard guard(lock_);
    // Reopening closes the previous capture file before the new one replaces it.
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = file;
    return true;
}

void CCaptureFile::Close() {
    std::lock_guard guard(lock_);
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool CCaptureFile::IsOpen() const {
    std::lock_guard guard(lock_);
    return file_ != nullptr;
}

void CCaptureFile::Write(const char* data, size_t length) {
    std::lock_guard guard(lock_);
    if (file_ != nullptr && length > 0) {
        std::fwrite(data, 1, length, file_);
    }
}
