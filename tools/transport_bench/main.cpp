// transport_bench: how fast a Telnet session displays a large stream from a
// loopback peer, terminal engine included, next to the engine alone.
//
//   transport_bench [--repeat K] FILE
//
// A peer thread sends FILE (255 doubled, as Telnet requires) K times over a
// loopback connection and closes; the session's reader receives, filters and
// feeds the engine. The time runs from Start until the reader has ended, so
// every byte has been interpreted. The engine-only figure feeds the same bytes
// to a fresh engine in 2048-byte chunks, as `vtreplay --bench` does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_platform.h"
#include "settings/session_schema.h"
#include "terminal/vt420_terminal.h"
#include "transport/engine_link.h"
#include "transport/telnet_transport.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds();

class CClosedSignal : public ITransportViews {
public:
    void ConnectionStateChanged(TransportState) override {}
    // Runs on the reader thread as its last step: its CPU time is the whole
    // receive path (socket, filter, ring, engine).
    void ConnectionClosed() override {
        const double cpu = ThreadCpuSeconds();
        {
            std::lock_guard guard(lock_);
            closed_ = true;
            readerCpu_ = cpu;
        }
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return closed_; });
    }
    double ReaderCpu() {
        std::lock_guard guard(lock_);
        return readerCpu_;
    }

private:
    double readerCpu_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    bool closed_ = false;
};

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

std::vector<uint8_t> EscapeIac(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size());
    for (uint8_t byte : bytes) {
        out.push_back(byte);
        if (byte == 0xFF) {
            out.push_back(byte);
        }
    }
    return out;
}

// Listens on a free loopback port; returns the descriptor and sets `port`.
int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

void SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        done += static_cast<size_t>(sent);
    }
}

Timing SessionTiming(const std::vector<uint8_t>& stream, long repeat) {
    int port = 0;
    const int listener = Listen(port);
    if (listener < 0) {
        return {};
    }
    const std::vector<uint8_t> wire = EscapeIac(stream);
    std::thread peer([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        for (long pass = 0; pass < repeat && fd >= 0; ++pass) {
            SendAll(fd, wire);
        }
        ::close(fd);
    });

    CTestPlatform platform;
    CVT420Terminal terminal(platform);
    terminal.Settings().SetString(setting::HostName, "127.0.0.1");
    terminal.Settings().SetInt(setting::Port, port);
    terminal.Prepare();
    CClosedSignal views;
    CTelnetTransport transport(platform);
    CEngineLink link(terminal, transport);
    transport.SetViews(&views);
    const Clock::time_point start = Clock::now();
    transport.Start();
    views.Wait();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peer.join();
    ::close(listener);
    return {seconds, views.ReaderCpu()};
}

Timing EngineTiming(const std::vector<uint8_t>& stream, long repeat) {
    CTestPlatform platform;
    CVT420Terminal terminal(platform);
    terminal.Prepare();
    const double cpuStart = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    for (long pass = 0; pass < repeat; ++pass) {
        for (size_t offset = 0; offset < stream.size(); offset += 2048) {
            terminal.Receive(stream.data() + offset, std::min<size_t>(2048, stream.size() - offset));
        }
    }
    return {std::chrono::duration<double>(Clock::now() - start).count(), ThreadCpuSeconds() - cpuStart};
}

}  // namespace

int main(int argc, char** argv) {
    long repeat = 1;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::strtol(argv[++i], nullptr, 10);
        } else {
            path = arg;
        }
    }
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file || repeat < 1) {
        std::fprintf(stderr, "usage: transport_bench [--repeat K] FILE\n");
        return 2;
    }
    const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
    const double megabytes = static_cast<double>(stream.size()) * static_cast<double>(repeat) / (1 << 20);
    const Timing session = SessionTiming(stream, repeat);
    const Timing engine = EngineTiming(stream, repeat);
    std::printf(
        "%.1f MB  wall: session %.1f MB/s, engine only %.1f MB/s (%.0f %%)  "
        "cpu: reader %.1f MB/s, engine only %.1f MB/s (%.0f %%)\n",
        megabytes, megabytes / session.wall, megabytes / engine.wall, 100.0 * engine.wall / session.wall,
        megabytes / session.cpu, megabytes / engine.cpu, 100.0 * engine.cpu / session.cpu);
    return 0;
}
