// The capture file of a session: received text (and, with CaptureDebug, the
// control names and Telnet negotiation lines) written to a text file while
// capturing is on.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "terminal/terminal_interfaces.h"

class CCaptureFile final : public ICaptureFile {
public:
    CCaptureFile() = default;
    ~CCaptureFile() override;
    CCaptureFile(const CCaptureFile&) = delete;
    CCaptureFile& operator=(const CCaptureFile&) = delete;

    // Creates (or truncates) the file; false, with nothing changed, when it
    // cannot be created.
    bool Open(const std::string& path);
    // Flushes and closes the file; a later Write does nothing.
    void Close();
    bool IsOpen() const;

    // Reader thread (under the engine's lock or the link's): appends bytes.
    void Write(const char* data, size_t length) override;

private:
    mutable std::mutex lock_;
    std::FILE* file_ = nullptr;
};
