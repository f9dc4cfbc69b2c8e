// The command line of zvrun:
//   zvrun [--session FILE | --host NAME[:PORT] | --ssh [USER@]HOST[:PORT] | --local]
//         [--set KEY=VALUE]... [--accept-new-host-key] [--timeout SECONDS] [--screen]
//         SCRIPT.zvs
//   zvrun --help
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Exit statuses.
enum ZvrunExit : int {
    kExitNormal = 0,
    kExitScriptError = 1,
    kExitNoConnection = 2,
    kExitTimeout = 3,
    kExitUsage = 4,
    kExitOutput = 5,  // the screen, the usage text or a message could not be written
};

// Where the session's settings come from.
enum class SessionSource {
    DefaultTemplate,  // the "default" template (with the --set values)
    SessionFile,      // --session FILE
    Host,             // --host NAME[:PORT]: Telnet to that host
    Ssh,              // --ssh [USER@]HOST[:PORT]: SSH to that host
    Local,            // --local: the Local loop-back
};

struct RunOptions {
    SessionSource source = SessionSource::DefaultTemplate;
    std::string sessionFile;
    std::string hostName;
    int port = 23;
    std::string userName;  // --ssh USER@: the session's UserID
    // An SSH host key that known_hosts does not hold is accepted and added.
    bool acceptNewHostKey = false;
    // KEY=VALUE pairs in command-line order; KEY may carry an element index ("ButtonCaption[2]").
    std::vector<std::pair<std::string, std::string>> settings;
    std::optional<int> timeoutSeconds;
    bool screen = false;
    std::string scriptFile;
};

struct ParsedCommandLine {
    std::optional<RunOptions> options;  // none: see error, or help
    bool help = false;
    std::string error;  // one line
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text, several lines.
const char* UsageText();
