// Reading the input and writing the output of the converter, with failures
// described by the standard file error texts ("%1 was not found.", ...), the
// file name filled in.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class FileAccess { Read, Write };

// Not an errno value: the file is a device, FIFO or socket, which is neither
// read nor replaced.
inline constexpr int kNotRegularFile = -1;

// The file error text for `error` (an errno value or kNotRegularFile) met while
// reading or writing `name`.
std::string FileErrorText(int error, FileAccess access, const std::string& name);

// The archive error texts.
std::string UnexpectedObjectText(const std::string& name);
std::string PastEndText(const std::string& name);

// Largest input accepted; old session files are a few kilobytes.
inline constexpr size_t kMaxInputSize = 16u << 20;

// Reads a whole regular file and its permission bits. Never blocks on a FIFO or
// device: those are refused with kNotRegularFile, a folder with EISDIR. On
// failure `error` holds the code and the result is false.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, mode_t& mode, int& error);

// Replaces `path` with `bytes` through a temporary file that is renamed over it,
// so a failed write leaves the old file as it was. Symbolic links are followed
// (a dangling one too), so the file a link names is written and the link stays;
// a target that is a folder (EISDIR) or not a regular file (kNotRegularFile) is
// refused. A new file gets `newFileMode`, an existing one keeps its mode. On
// failure `error` holds the code and the result is false.
bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, mode_t newFileMode,
                     int& error);
