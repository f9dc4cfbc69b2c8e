#include "tools/common/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool CloseStandardOutput(std::string& error) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    if (!flushed || std::ferror(stdout)) {
        error = "cannot write standard output";
        if (flushError != 0) {
            error += std::string(": ") + std::strerror(flushError);
        }
        return false;
    }
    // The stream stays open with nothing buffered, so the flush at exit writes nothing.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        error = std::string("cannot write standard output: ") + std::strerror(errno);
        return false;
    }
    return true;
}
