// Reading the input and writing the output of the converter, with failures
// described by the standard file error texts ("%1 was not found.", ...), the
// file name filled in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class FileAccess { Read, Write };

// The file error text for `error` (an errno value) met while reading or
// writing `name`.
std::string FileErrorText(int error, FileAccess access, const std::string& name);

// The archive error texts.
std::string UnexpectedObjectText(const std::string& name);
std::string PastEndText(const std::string& name);

// Largest input accepted; old session files are a few kilobytes.
inline constexpr size_t kMaxInputSize = 16u << 20;

// Reads a whole regular file. Never blocks on a FIFO or device: those are refused
// like a folder. On failure `error` holds an errno value and the result is false.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, int& error);

// Replaces `path` with `bytes` through a temporary file that is renamed over it,
// so a failed write leaves the old file as it was. An existing symbolic link is
// followed, so the file it names is replaced and the link stays. On failure
// `error` holds an errno value and the result is false.
bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, int& error);
