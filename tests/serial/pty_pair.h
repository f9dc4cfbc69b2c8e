// A pseudo-terminal pair standing in for a serial line: the test drives the
// master side, the transport opens the slave by its path.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "transport/sync.h"

namespace serial_test {

class CPtyPair {
public:
    CPtyPair() {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            master_.Reset(master);
            slave_.Reset(slave);
            path_ = name;
        }
    }
    bool Valid() const { return master_.Valid(); }
    int Master() const { return master_.Get(); }
    const std::string& Path() const { return path_; }
    // Closing both of our ends: the line's far side is gone.
    void CloseAll() {
        slave_.Reset();
        master_.Reset();
    }
    bool Write(const std::string& bytes) const {
        return ::write(master_.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Reads whatever arrives within `wait` (stops early once `count` bytes came).
    std::string Read(size_t count, std::chrono::milliseconds wait) const {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (out.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd entry{master_.Get(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t got = ::read(master_.Get(), buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            out.append(buffer, static_cast<size_t>(got));
        }
        return out;
    }

private:
    CUniqueFd master_;
    CUniqueFd slave_;  // held so the line stays up while no session has it open
    std::string path_;
};

}  // namespace serial_test
