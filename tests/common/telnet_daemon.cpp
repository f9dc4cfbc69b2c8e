/*
 * Starts socat as its own process group, listening on a free loopback port and forking a telnetd
 * for each connection, then probes the port until a connect succeeds. The destructor signals the
 * whole group, so socat and every telnetd it started stop together.
 */
#include "tests/common/telnet_daemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/common/loopback.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address = LoopbackAddress(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

CTestTelnetDaemon::CTestTelnetDaemon(Mode mode) {
    const int port = FreeLoopbackPort();
    const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork";
    const std::string exec = mode == Mode::Shell ? "EXEC:/usr/sbin/telnetd -h -E /bin/sh,nofork"
                                                 : "EXEC:/usr/sbin/telnetd -h,nofork";
    const pid_t pid = ::fork();
    // setpgid runs in both child and parent so the group exists whichever runs first, and
    // kill(-pid_) in the destructor reaches it.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execlp("socat", "socat", listen.c_str(), exec.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        // A failed fork leaves pid_ at -1 and port_ at 0, so Running is false.
        return;
    }
    ::setpgid(pid, pid);
    pid_ = pid;
    // Ready once it accepts a connection; probed until the guard passes.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (Accepts(port)) {
            port_ = port;
            return;
        }
        int status = 0;
        // A socat that exits early, for instance with 127 when execlp fails, ends the wait with
        // Running false.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the probe's polling step
    }
}

CTestTelnetDaemon::~CTestTelnetDaemon() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}
