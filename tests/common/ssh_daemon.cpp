/*
 * Runs a private sshd for tests. The constructor checks the tools, then lets Prepare build a
 * scratch folder holding a host key, a client key, the test account and a checked configuration.
 * It then forks sshd in the foreground and waits up to 20 seconds for its greeting. Problem keeps
 * the reason whenever a step fails, and Port stays 0 until the greeting arrives. The destructor
 * kills the connection processes it finds through /proc, stops the daemon and removes the folder.
 */
#include "tests/common/ssh_daemon.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/common/loopback.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether the port answers with an SSH greeting.
bool Greets(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address = LoopbackAddress(port);
    char greeting[4] = {};
    // The 2-second receive limit keeps a silent listener from blocking the probe; MSG_WAITALL
    // waits for all four bytes.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const bool greets = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                        ::recv(fd, greeting, sizeof greeting, MSG_WAITALL) == 4 &&
                        std::string(greeting, 4) == "SSH-";
    ::close(fd);
    return greets;
}

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
            text.append(buffer, count);
        }
        ::pclose(pipe);
    }
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Parent of each process, from /proc.
std::map<pid_t, pid_t> Parents() {
    std::map<pid_t, pid_t> parents;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return parents;
    }
    // Entries whose names are not numbers give 0 and are skipped; a process gone before its stat
    // is read gives empty text and is skipped too.
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        // The name in parentheses may itself hold ')', so the last one ends it; after it come a
        // space, the state letter and the parent id.
        const size_t end = stat.rfind(')');
        if (end == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(end + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        parents[pid] = static_cast<pid_t>(parent);
    }
    ::closedir(proc);
    return parents;
}

}  // namespace

bool CTestSshDaemon::Available() {
    return ::access("/usr/sbin/sshd", X_OK) == 0 && ::access("/usr/bin/ssh-keygen", X_OK) == 0 &&
           ::access("/usr/sbin/useradd", X_OK) == 0 && ::getuid() == 0;
}

bool CTestSshDaemon::Fail(std::string why) {
    problem_ = std::move(why);
    return false;
}

// The scratch folder, the host key, the account and its key, the configuration.
bool CTestSshDaemon::Prepare() {
    char pattern[] = "/tmp/zv_sshd_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return Fail("cannot make a scratch folder");
    }
    // mkdtemp has replaced the X's in pattern with the folder's name; chmod then widens the
    // folder's 0700 to 0755.
    folder_ = pattern;
    ::chmod(folder_.c_str(), 0755);
    ::mkdir("/run/sshd", 0755);
    ::mkdir((folder_ + "/keys").c_str(), 0755);
    if (!Run("ssh-keygen -q -t ed25519 -N '' -f " + folder_ + "/hostkey")) {
        return Fail("ssh-keygen failed");
    }
    // Two tests may create the account at once: whichever loses finds it made.
    Run(std::string("id -u ") + kUser + " >/dev/null 2>&1 || useradd -m -s /bin/bash " + kUser +
        " >/dev/null 2>&1");
    bool passwordSet = false;
    // Up to 20 tries, 100 ms apart (about 2 seconds), before giving up.
    for (int attempt = 0; attempt < 20 && !passwordSet; ++attempt) {
        passwordSet = Run(std::string("echo '") + kUser + ":" + kPassword + "' | chpasswd 2>/dev/null");
        if (!passwordSet) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!passwordSet) {
        return Fail("cannot set the test account's password");
    }
    if (!Run("ssh-keygen -q -t ed25519 -N '' -f " + folder_ + "/client_key") ||
        !Run("cp " + folder_ + "/client_key.pub " + folder_ + "/keys/" + kUser)) {
        return Fail("cannot make the client key");
    }
    port_ = FreeLoopbackPort();
    std::ofstream config(folder_ + "/sshd_config");
    config << "Port " << port_ << "\n"
           << "ListenAddress 127.0.0.1\n"
           << "HostKey " << folder_ << "/hostkey\n"
           << "PidFile " << folder_ << "/sshd.pid\n"
           << "AuthorizedKeysFile " << folder_ << "/keys/%u\n"
           << "UsePAM no\n"
           << "PasswordAuthentication yes\n"
           << "KbdInteractiveAuthentication no\n"
           << "StrictModes no\n"
           << "PrintMotd no\n"
           << "AllowUsers " << kUser << "\n";
    config.close();
    // sshd -t checks the file and its keys without starting a daemon, so a bad configuration fails
    // here with a clear reason.
    if (!Run("/usr/sbin/sshd -t -f " + folder_ + "/sshd_config")) {
        return Fail("sshd -t refused the configuration");
    }
    return true;
}

CTestSshDaemon::CTestSshDaemon() {
    if (!Available() || !Prepare()) {
        // Port 0 keeps Running false; a problem already set by Prepare is kept over the general
        // one.
        port_ = 0;
        if (problem_.empty()) {
            problem_ = "sshd, ssh-keygen or root rights are missing";
        }
        return;
    }
    const std::string config = folder_ + "/sshd_config";
    const std::string log = folder_ + "/log";
    const pid_t pid = ::fork();
    // The child runs sshd in the foreground (-D) with its log in the folder; _exit(127) is reached
    // only if execl fails.
    if (pid == 0) {
        ::execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-f", config.c_str(), "-E", log.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        port_ = 0;
        problem_ = "cannot start sshd";
        return;
    }
    pid_ = pid;
    // port_ stays 0 while waiting, so Running stays false until the greeting arrives.
    const int port = port_;
    port_ = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (Greets(port)) {
            port_ = port;
            return;
        }
        int status = 0;
        // A daemon that has exited is reaped here, and its log becomes the problem text.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid_ = -1;
            problem_ = "sshd ended: " + ReadFile(log);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pid_ stays set after a timeout, so the destructor still stops and reaps the daemon.
    problem_ = "sshd did not greet in time";
}

CTestSshDaemon::~CTestSshDaemon() {
    if (pid_ > 0) {
        // Connection processes are killed first, while the daemon is still the root of their tree.
        KillConnections();
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!folder_.empty()) {
        Run("rm -rf " + folder_);
    }
}

std::string CTestSshDaemon::MakeClientHome(bool withKey) {
    const std::string home = folder_ + "/home" + std::to_string(++homes_);
    ::mkdir(home.c_str(), 0700);
    ::mkdir((home + "/.ssh").c_str(), 0700);
    if (withKey) {
        // The key gets mode 600 because the ssh client rejects a private key that others can read.
        Run("cp " + folder_ + "/client_key " + home + "/.ssh/id_ed25519 && chmod 600 " + home +
            "/.ssh/id_ed25519");
    }
    return home;
}

std::string CTestSshDaemon::HostKeyFingerprint() const {
    // "256 SHA256:... comment (ED25519)"
    const std::string line = Output("ssh-keygen -l -f " + folder_ + "/hostkey.pub");
    const size_t start = line.find("SHA256:");
    if (start == std::string::npos) {
        return {};
    }
    // From "256 SHA256:abc comment" this keeps "SHA256:abc"; with no space after it, npos minus
    // start keeps the rest of the line.
    return line.substr(start, line.find(' ', start) - start);
}

std::string CTestSshDaemon::ForeignKnownHostsLine() {
    const std::string key = folder_ + "/foreign_key";
    // The foreign key is made once per daemon and reused by later calls.
    if (::access(key.c_str(), F_OK) != 0) {
        Run("ssh-keygen -q -t ed25519 -N '' -f " + key);
    }
    std::string publicKey = ReadFile(key + ".pub");
    while (!publicKey.empty() && publicKey.back() == '\n') {
        publicKey.pop_back();
    }
    // The bracketed host:port form is how known_hosts names a non-default port.
    return "[127.0.0.1]:" + std::to_string(port_) + " " + publicKey + "\n";
}

int CTestSshDaemon::KillConnections() {
    const std::map<pid_t, pid_t> parents = Parents();
    std::vector<pid_t> family{pid_};
    // family grows while it is walked, so the children of each added pid are looked up too; with
    // sshd 100, child 101 and grandchild 102, family becomes 100, 101, 102.
    for (size_t i = 0; i < family.size(); ++i) {
        for (const auto& [pid, parent] : parents) {
            if (parent == family[i]) {
                family.push_back(pid);
            }
        }
    }
    int killed = 0;
    // Starts at 1 so the daemon itself is spared; only kills that succeed are counted.
    for (size_t i = 1; i < family.size(); ++i) {
        killed += ::kill(family[i], SIGKILL) == 0 ? 1 : 0;
    }
    return killed;
}
