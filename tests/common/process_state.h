// Whether a process of the tests has ended, read from /proc.
#pragma once

#include <fstream>
#include <string>

// True once the process has ended or become a zombie (its parent may be gone).
inline bool ProcessEnded(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() &&
           (line[end + 2] == 'Z' || line[end + 2] == 'X');
}
