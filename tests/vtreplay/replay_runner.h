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

    RunResult Run(const std::vector<std::string>& args, const std::string& input = {}) const;

private:
    std::string folder_;
};

// True when `text` is one well-formed JSON value (RFC 8259), nothing else around it
// but white space. Enough to check the program's escaping; it builds no tree.
bool IsWellFormedJson(const std::string& text);
