// Reading a whole file, and saving one without ever leaving it half written.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads a whole regular file. Returns false (with `error` set to a one-line
// reason) when the file cannot be opened or read, is not a regular file, or is
// larger than `maxSize` bytes. A FIFO or a device is refused without waiting.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error,
                   size_t maxSize = 64u << 20);

struct SafeWriteOptions {
    // Permission bits of a file that does not exist yet; without them it gets
    // 0666 less the umask. A file that is replaced keeps its own.
    std::optional<mode_t> newFileMode;
};

// Why a safe write failed.
struct SafeWriteFailure {
    enum class Cause {
        System,          // a call failed: `error` holds its errno value
        Folder,          // the target is a folder
        NotRegularFile,  // the target is a device, FIFO or socket
    };
    Cause cause = Cause::System;
    int error = 0;
    std::string message;  // one line naming the file, for the user
};

// Replaces `path` with `bytes` so that a failed save never destroys the file:
// the bytes go to a temporary file in the target's folder, which is flushed to
// disk and then renamed over the target. Symbolic links are followed, also a
// dangling one, so the file a link names is written and the link stays. A target
// that exists and is not a regular file is refused and left alone. On failure
// nothing was changed and no temporary file is left.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         const SafeWriteOptions& options, SafeWriteFailure& failure);

// The same with the default options, for callers that only show the message.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
