/*
 * Reads a whole input through one descriptor in 64 KiB chunks until end of file, so a pipe or FIFO
 * is consumed only once. It also turns errno into text for failure reports.
 */
#include "tools/zvrun/zvrun_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/unique_fd.h"

namespace {

std::string ErrnoText() {
    return std::generic_category().message(errno);
}

}  // namespace

std::optional<std::string> ReadInputOnce(const std::string& path, size_t limit, std::string& reason) {
    const CUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        reason = ErrnoText();
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got == 0) {
            return text;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            reason = ErrnoText();
            return std::nullopt;
        }
        // The size is checked before appending, so the text never exceeds the limit. For example,
        // with a limit of 100 and 60 bytes held, a 50-byte chunk fails.
        if (text.size() + static_cast<size_t>(got) > limit) {
            reason = "larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

std::string WriteFailureText() {
    // An errno still at zero means the failure set no error code, so a generic text is returned.
    return errno != 0 ? ErrnoText() : std::string("write error");
}
