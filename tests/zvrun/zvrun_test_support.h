// Running the zvrun program in tests: a private scratch folder that also holds
// the profile and the templates, the program's exit status and output, and a
// real Telnet daemon that asks for a login.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/telnet_daemon.h"

namespace zvrun_test {

using namespace std::chrono_literals;

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
    std::chrono::milliseconds elapsed{0};
};

// How a run is watched and limited.
struct RunExtras {
    std::chrono::milliseconds guard = 60s;
    // Called on a thread of its own with zvrun's process id while it runs.
    std::function<void(pid_t)> whileRunning;
    // zvrun's address space in bytes (0: no limit), which limits the threads
    // it can create; zvrun then keeps to one malloc arena, so that the limit
    // is spent on thread stacks.
    size_t addressSpace = 0;
};

// A scratch folder, removed with its contents at the end. XDG_CONFIG_HOME and
// XDG_DATA_HOME of the programs run through it point inside it.
class CScratch {
public:
    CScratch();
    ~CScratch();
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes a file in the folder and gives its path.
    std::string Write(const std::string& name, const std::string& text) const;
    // The folder in which the "default" template is looked up first.
    std::string TemplateFolder() const;

    // Runs zvrun with `arguments` in this folder; a run that takes longer than
    // `guard` is killed and reported with status -1.
    RunResult Run(const std::vector<std::string>& arguments, std::chrono::milliseconds guard = 60s) const;
    RunResult Run(const std::vector<std::string>& arguments, const RunExtras& extras) const;
    // Runs a bash command line in this folder, with $ZVRUN naming the program:
    // for pipes, FIFOs and redirections of zvrun's own descriptors.
    RunResult RunShell(const std::string& command, std::chrono::milliseconds guard = 60s) const;

private:
    RunResult Execute(std::vector<std::string> argv, const RunExtras& extras) const;

    std::string m_path;
};

// A loopback port on which nothing listens.
int UnusedPort();

// Waits (at most `guard`) until the file exists and is not empty.
bool WaitForFile(const std::string& path, std::chrono::milliseconds guard = 10s);

// True once the process whose id the file holds has ended, waiting at most
// `guard` for it (a zombie counts as ended: its parent may be gone).
bool ProcessEnded(const std::string& pidFile, std::chrono::milliseconds guard = 2s);

// telnetd behind socat on a free loopback port, asking "login:" and
// "Password:". Started in its own process group, stopped by that id.
class CLoginDaemon : public CTestTelnetDaemon {
public:
    CLoginDaemon() : CTestTelnetDaemon(Mode::Login) {}
};

// Makes sure the local account exists with this password (needs root); false
// with `why` when it cannot.
bool EnsureTestUser(const std::string& user, const std::string& password, std::string& why);

}  // namespace zvrun_test
