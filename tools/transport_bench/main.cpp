// transport_bench: how fast a Telnet session displays a large stream from a
// loopback peer, terminal engine included, next to the engine alone.
//
//   transport_bench [--repeat K] [--rounds N] [--scripts S] [--wait PATTERNS] FILE
//   transport_bench --help
//
// A peer thread sends FILE (255 doubled, as Telnet requires) K times over a
// loopback connection and closes; the session's reader receives, filters and
// feeds the engine. The time runs from Start until the reader has ended, so
// every byte has been interpreted. The engine-only figure is what
// `vtreplay --bench --repeat K FILE` measures: the same headless session (quiet
// views, as with windows open) fed in 2048-byte chunks; the Telnet session uses
// that headless session's engine too. The two alternate for N rounds (default
// 5) and the best time of each is reported, so that a moment of load on a
// shared machine does not decide the ratio. Rates are in MB/s of 10^6 bytes.
//
// With --scripts S each round also runs the Telnet session with S scripts
// that wait, again and again, for any of PATTERNS (term.Wait's "a|b" form;
// default one that never occurs). The peer then ends the stream with a line
// holding kEndMark, on which every script reports how often it matched and
// ends; besides the session's time (until the reader has ended) the time
// until the last script has ended is reported, which shows whether the
// scripts kept up with the display.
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
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless_platform.h"
#include "script/session_scripts.h"
#include "settings/session_schema.h"
#include "tools/headless_session/headless_session.h"
#include "transport/engine_link.h"
#include "transport/telnet_transport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUsage[] =
    "usage: transport_bench [--repeat K] [--rounds N] [--scripts S] [--wait PATTERNS] FILE\n";
constexpr char kHelp[] =
    "Compares how fast a Telnet session from a loopback peer displays FILE with the engine alone.\n"
    "  --repeat K        send FILE K times per round (default 1)\n"
    "  --rounds N        alternate the measurements N times and keep the best (default 5)\n"
    "  --scripts S       also measure the session with S scripts waiting for PATTERNS (default 0)\n"
    "  --wait PATTERNS   what the scripts wait for, as term.Wait takes it (default \"#ALARM#\")\n"
    "  --help            print this text\n";

// The line that ends the stream when scripts run; no stream class holds a Z.
constexpr char kEndMark[] = "ZZ-END-OF-STREAM";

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

// Scripts that wait for `patterns` until the end mark, then report their
// count of matches in a message box and end.
struct ScriptLoad {
    long count = 0;
    std::string patterns;
};

std::string WaitingScript(const std::string& patterns) {
    return std::string("n = 0; r = \"\";\r\nwhile (r != \"") + kEndMark + "\") {\r\n  r = term.Wait(\"" +
           patterns + "|" + kEndMark + "\");\r\n  n = n + 1;\r\n}\r\nMessageBox(\"matches \" + (n - 1));\r\n";
}

struct SessionResult {
    Timing timing;
    double scriptsWall = 0;  // until the last script has ended
    std::string reports;     // the scripts' message boxes
};

SessionResult SessionTiming(const std::vector<uint8_t>& stream, long repeat, const ScriptLoad& load) {
    SessionResult result;
    int port = 0;
    const int listener = Listen(port);
    if (listener < 0) {
        return result;
    }
    const std::vector<uint8_t> wire = EscapeIac(stream);
    // A stream cut anywhere may stop inside a string or a sequence: ST ends
    // the one, CAN the other, SI brings back G0, before the end mark.
    const std::string end = std::string("\x1b\\\x18\x0f\r\n") + kEndMark + "\r\n";
    std::thread peer([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        for (long pass = 0; pass < repeat && fd >= 0; ++pass) {
            SendAll(fd, wire);
        }
        if (load.count > 0) {
            SendAll(fd, std::vector<uint8_t>(end.begin(), end.end()));
        }
        ::close(fd);
    });

    CHeadlessSession session(HostOutput::Drop);
    CVT420Terminal& terminal = session.Engine();
    terminal.Settings().SetString(setting::HostName, "127.0.0.1");
    terminal.Settings().SetInt(setting::Port, port);
    terminal.Prepare();
    std::ostringstream boxes;
    CHeadlessPlatform scriptPlatform(boxes, "");
    auto scripts = std::make_unique<CSessionScripts>(terminal, scriptPlatform);
    std::vector<std::shared_ptr<CScript>> running;
    for (long i = 0; i < load.count; ++i) {
        running.push_back(scripts->StartLoaded("bench", WaitingScript(load.patterns), false));
    }
    if (load.count > 0) {
        terminal.SetScripts(scripts.get());
    }
    CClosedSignal views;
    CTelnetTransport transport(session.Platform());
    CEngineLink link(terminal, transport);
    transport.SetViews(&views);
    const Clock::time_point start = Clock::now();
    transport.Start();
    views.Wait();
    result.timing.wall = std::chrono::duration<double>(Clock::now() - start).count();
    result.timing.cpu = views.ReaderCpu();
    for (const std::shared_ptr<CScript>& script : running) {
        while (script && script->GetState() != CScript::State::Finished) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    result.scriptsWall = std::chrono::duration<double>(Clock::now() - start).count();
    result.reports = boxes.str();
    peer.join();
    ::close(listener);
    terminal.SetScripts(nullptr);
    return result;
}

// Exactly the loop of `vtreplay --bench`: the seconds spent inside Receive.
Timing EngineTiming(const std::vector<uint8_t>& stream, long repeat) {
    CHeadlessSession session(HostOutput::Drop);
    session.Engine().Prepare();
    const double cpuStart = ThreadCpuSeconds();
    double seconds = 0;
    for (long pass = 0; pass < repeat; ++pass) {
        seconds += session.Feed(stream.data(), stream.size(), 2048);
    }
    return {seconds, ThreadCpuSeconds() - cpuStart};
}

Timing Best(const Timing& a, const Timing& b) {
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

}  // namespace

int main(int argc, char** argv) {
    long repeat = 1;
    long rounds = 5;
    ScriptLoad load{0, "#ALARM#"};
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 2;
        }
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--scripts" && i + 1 < argc) {
            load.count = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--wait" && i + 1 < argc) {
            load.patterns = argv[++i];
        } else {
            path = arg;
        }
    }
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file || repeat < 1 || rounds < 1 || load.count < 0 ||
        load.count > static_cast<long>(CScriptList::kMaxHostScripts) || load.patterns.empty() ||
        load.patterns.find('"') != std::string::npos) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
    const double megabytes = static_cast<double>(stream.size()) * static_cast<double>(repeat) / 1e6;
    Timing session{1e300, 1e300};
    Timing engine{1e300, 1e300};
    SessionResult scripted;
    scripted.timing = {1e300, 1e300};
    scripted.scriptsWall = 1e300;
    for (long round = 0; round < rounds; ++round) {
        session = Best(session, SessionTiming(stream, repeat, {}).timing);
        engine = Best(engine, EngineTiming(stream, repeat));
        if (load.count > 0) {
            SessionResult run = SessionTiming(stream, repeat, load);
            scripted.timing = Best(scripted.timing, run.timing);
            scripted.scriptsWall = std::min(scripted.scriptsWall, run.scriptsWall);
            scripted.reports = run.reports;
        }
    }
    std::printf(
        "%.1f MB  wall: session %.1f MB/s, engine only %.1f MB/s (%.0f %%)  "
        "cpu: reader %.1f MB/s, engine only %.1f MB/s (%.0f %%)\n",
        megabytes, megabytes / session.wall, megabytes / engine.wall, 100.0 * engine.wall / session.wall,
        megabytes / session.cpu, megabytes / engine.cpu, 100.0 * engine.cpu / session.cpu);
    if (load.count > 0) {
        std::string reports = scripted.reports;
        std::replace(reports.begin(), reports.end(), '\n', ' ');
        std::printf(
            "  %ld scripts: session %.1f MB/s (%.0f %% of engine only), scripts done %.1f MB/s (%.0f %%)  "
            "cpu: reader %.1f MB/s  last run: %s\n",
            load.count, megabytes / scripted.timing.wall, 100.0 * engine.wall / scripted.timing.wall,
            megabytes / scripted.scriptsWall, 100.0 * engine.wall / scripted.scriptsWall,
            megabytes / scripted.timing.cpu, reports.c_str());
    }
    return 0;
}
