/*
 * Runs zvrun, or a shell command, as a child process inside a scratch folder that has its own XDG
 * config and data folders, and collects its standard output, standard error, exit status and
 * elapsed time under a deadline. CScratch makes the temporary folder when it is built and removes
 * it when it is destroyed. Write puts script and config files there, and Run and RunShell both go
 * through Execute. When the deadline passes, Execute kills the child's whole process group and
 * reports status -1. Free helpers find a free loopback port, wait for a file, check that a
 * recorded process has ended, and create a login account.
 */
#include "zvrun_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/common/process_state.h"

namespace zvrun_test {

namespace {

using Clock = std::chrono::steady_clock;

// Reads both pipes until both are closed or the deadline passes.
bool ReadBoth(int outFd, int errFd, std::string& out, std::string& err, Clock::time_point deadline) {
    // A pipe that reaches end of file gets fd -1, which poll skips; open counts the pipes still
    // being read. On a deadline the function returns false and keeps whatever was read so far.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // A failed poll, such as one interrupted by a signal, is retried; the time left is worked
        // out again on each round.
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// Builds the null-terminated pointer array that execve needs. The pointers point into texts, so
// texts must stay alive and unchanged until exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

CScratch::CScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvrun-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place; if it fails, m_path stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

CScratch::~CScratch() {
    // The error_code overload keeps remove_all from throwing inside the destructor.
    std::error_code ignored;
    if (!m_path.empty()) {
        std::filesystem::remove_all(m_path, ignored);
    }
}

// Returns the full path so that callers can pass it straight to zvrun as an argument.
std::string CScratch::Write(const std::string& name, const std::string& text) const {
    const std::string path = m_path + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Lies under the XDG_DATA_HOME that Execute gives the child, m_path/data, followed by
// zorvane/templates.
std::string CScratch::TemplateFolder() const {
    return m_path + "/data/zorvane/templates";
}

RunResult CScratch::Run(const std::vector<std::string>& arguments, std::chrono::milliseconds guard) const {
    RunExtras extras;
    extras.guard = guard;
    return Run(arguments, extras);
}

RunResult CScratch::Run(const std::vector<std::string>& arguments, const RunExtras& extras) const {
    // ZVRUN_PATH is both the program that execve runs and the child's argv[0].
    std::vector<std::string> argv{ZVRUN_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Execute(std::move(argv), extras);
}

RunResult CScratch::RunShell(const std::string& command, std::chrono::milliseconds guard) const {
    RunExtras extras;
    extras.guard = guard;
    return Execute({"/bin/bash", "-c", command}, extras);
}

// Every run goes through here, with standard output and standard error on separate pipes.
RunResult CScratch::Execute(std::vector<std::string> argv, const RunExtras& extras) const {
    RunResult result;
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the pipe ends out of the program; the copies made by dup2 on 1 and 2
    // lose that flag and stay open. If a pipe cannot be made, an empty result is returned.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        return result;
    }
    // The three entries set here come first, and the inherited copies of the same variables are
    // dropped, so the child uses only the scratch folders.
    std::vector<std::string> environment{"XDG_CONFIG_HOME=" + m_path + "/config",
                                         "XDG_DATA_HOME=" + m_path + "/data",
                                         std::string("ZVRUN=") + ZVRUN_PATH};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("XDG_DATA_HOME=", 0) != 0 &&
            text.rfind("ZVRUN=", 0) != 0) {
            environment.push_back(text);
        }
    }
    // Added only when the address space is limited by setrlimit below.
    if (extras.addressSpace != 0) {
        environment.push_back("MALLOC_ARENA_MAX=1");
    }
    std::vector<char*> argPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(environment);
    // The clock starts before fork, so elapsed includes zvrun's start-up.
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);  // a group of its own, so that a guard kills every process of the run
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // The soft and hard limits are both set to addressSpace. The child exits with 126 if it
        // cannot enter the scratch folder or apply the limit, and with 127 if execve fails.
        const rlimit space{extras.addressSpace, extras.addressSpace};
        if (::chdir(m_path.c_str()) != 0 ||
            (extras.addressSpace != 0 && ::setrlimit(RLIMIT_AS, &space) != 0)) {
            ::_exit(126);
        }
        ::execve(argPointers[0], argPointers.data(), envPointers.data());
        ::_exit(127);
    }
    // Setting the group in both processes means it exists whichever one runs first.
    if (pid > 0) {
        ::setpgid(pid, pid);  // also here: the guard may fire before the child runs
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    std::thread alongside;
    if (pid > 0 && extras.whileRunning) {
        // whileRunning gets the child's pid and runs alongside the reading of the pipes, for
        // example to send a signal once a file appears.
        alongside = std::thread(extras.whileRunning, pid);
    }
    // A run counts as finished only when both pipes close before start plus guard; a grandchild
    // that keeps them open also keeps the run unfinished.
    const bool finished =
        pid > 0 && ReadBoth(outPipe[0], errPipe[0], result.out, result.err, start + extras.guard);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // fork failed: there is no child to wait for, so the result stays empty.
    if (pid <= 0) {
        return result;
    }
    // The negative pid sends SIGKILL to the child's whole process group, including any commands it
    // started.
    if (!finished) {
        ::kill(-pid, SIGKILL);
    }
    // The child is reaped first and the helper thread is joined after, so the thread can still act
    // while the child runs.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (alongside.joinable()) {
        alongside.join();
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // A normal exit gives its code, for example 3 for a time-out. A guard kill or a death by
    // signal gives -1.
    result.status = finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A sanitizer's report would otherwise pass for an expected status 1.
    if (result.err.find("Sanitizer") != std::string::npos ||
        result.err.find("runtime error:") != std::string::npos) {
        ADD_FAILURE() << "zvrun reported a fault:\n" << result.err;
    }
    return result;
}

// Binding port 0 lets the kernel choose a free loopback port, which is read back and then released
// by close. Returns 0 if any step fails.
int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// Waits until the file exists and is not empty, so a pid file that has been created but not yet
// written does not count. Checks every 5 ms until guard runs out.
bool WaitForFile(const std::string& path, std::chrono::milliseconds guard) {
    const auto deadline = Clock::now() + guard;
    std::error_code error;
    while (!std::filesystem::exists(path, error) || std::filesystem::file_size(path, error) == 0) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Returns false when the pid file cannot be read or holds no positive number. Otherwise it polls
// the process every 5 ms until it has ended or guard runs out.
bool ProcessEnded(const std::string& pidFile, std::chrono::milliseconds guard) {
    std::ifstream in(pidFile);
    long pid = 0;
    if (!(in >> pid) || pid <= 0) {
        return false;
    }
    const auto deadline = Clock::now() + guard;
    while (!::ProcessEnded(pid)) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Needs root. The account is created only when it does not exist yet, but its password is set on
// every call; why explains any failure.
bool EnsureTestUser(const std::string& user, const std::string& password, std::string& why) {
    if (::geteuid() != 0) {
        why = "creating a login account for the Telnet daemon needs root";
        return false;
    }
    if (::getpwnam(user.c_str()) == nullptr &&
        std::system(("useradd -m -s /bin/sh " + user + " >/dev/null 2>&1").c_str()) != 0) {
        why = "useradd failed";
        return false;
    }
    if (std::system(("echo '" + user + ":" + password + "' | chpasswd").c_str()) != 0) {
        why = "chpasswd failed";
        return false;
    }
    return true;
}

}  // namespace zvrun_test
