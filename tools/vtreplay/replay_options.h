// Command line of vtreplay:
//
//   vtreplay [--set KEY=VALUE]... [--session FILE] [--chunk N] [--json] [--bench] [--repeat K] [FILE|-]...
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct SettingAssignment {
    std::string key;
    std::string value;
};

struct ReplayOptions {
    std::vector<SettingAssignment> assignments;
    std::string sessionFile;  // empty: schema defaults only
    size_t chunk = 2048;
    bool json = false;
    bool bench = false;
    bool help = false;  // --help: the help text, nothing else
    long repeat = 1;
    // Input files in order; "-" is standard input. Empty means standard input.
    std::vector<std::string> inputs;
};

// Parses the arguments after the program name. Returns false with a one-line
// `error` for an unknown option, a missing or bad value.
bool ParseReplayOptions(const std::vector<std::string>& args, ReplayOptions& options, std::string& error);

// The usage line shown with option errors.
const char* ReplayUsage();

// The text --help prints: the usage line and what each option does.
const char* ReplayHelp();
