// Runs the built vtreplay program with arguments and standard input, and
// collects its exit status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// How a program is started, beyond its arguments.
struct RunSetup {
    std::string feed{};    // a shell command whose output is standard input, instead of the input text
    std::string setup{};   // shell commands run first (a limit, a FIFO's writer in the background)
    std::string prefix{};  // a command the program runs under (such as timeout)
    std::string output{};  // where standard output goes instead of being kept ("/dev/full", "&-")
};

class CReplayRunner {
public:
    CReplayRunner();
    ~CReplayRunner();
    CReplayRunner(const CReplayRunner&) = delete;
    CReplayRunner& operator=(const CReplayRunner&) = delete;

    // A path inside the runner's private temporary folder.
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
    // Writes `bytes` to a file in the temporary folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;

    RunResult Run(const std::vector<std::string>& args, const std::string& input = {},
                  const RunSetup& options = {}) const;
    // Runs another program the same way.
    RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {}, const RunSetup& options = {}) const;

private:
    std::string folder_;
};

// True when `text` is one well-formed JSON value (RFC 8259), nothing else around it
// but white space. Enough to check the program's escaping; it builds no tree.
bool IsWellFormedJson(const std::string& text);
