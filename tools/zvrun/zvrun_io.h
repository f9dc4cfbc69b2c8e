// zvrun's inputs and outputs. The inputs (the script and the session file)
// are read exactly once, so that a pipe or a FIFO (process substitution,
// /dev/stdin) works like a file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The whole content of `path`, read once; none, with `reason` set, when it
// cannot be opened or read or holds more than `limit` bytes.
std::optional<std::string> ReadInputOnce(const std::string& path, size_t limit, std::string& reason);

// Why the last write failed, after errno was cleared before writing.
std::string WriteFailureText();
