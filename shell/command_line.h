// The command line of the terminal program. The shell has already split the
// words, so each argument is one item: a word (which may hold blanks) or an
// option "-F", "-H", "-S" or "-P" whose letter may be followed by the next word in
// the same argument ("-Hhost").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CommandLineRequest {
    enum class Option { None, File, Host, Ssh, P };
    Option option = Option::None;
    std::string name;      // empty: nothing named
    std::string argument;  // the second word, or empty
};

// Reads the items; nullopt when the line is malformed (an unknown option
// letter or a third word). No items is an empty request.
std::optional<CommandLineRequest> ParseCommandLine(const std::vector<std::string>& items);

// What the program opens for a request.
struct CommandLineTarget {
    enum class Kind { Nothing, SessionFile, Host, SshHost, Error };
    Kind kind = Kind::Nothing;
    std::string path;  // SessionFile
    std::string host;  // Host, SshHost
    int port = 23;     // Host (23), SshHost (22)
    std::string user;  // SshHost: the name before the last "@", or empty
};

// Decides what a request opens. Without an option the name as given is tried
// as a file, then with ".zvq", then with ".ZVQ", and otherwise it is a host.
// A port argument that is not a decimal number from 1 to 65535, or an argument
// given with -F, is an error. "-S [user@]host [port]" is an SSH session
// (port 22 unless given); an empty user or host is an error. `isFile` tells whether a path names a file.
CommandLineTarget ResolveCommandLine(const CommandLineRequest& request,
                                     const std::function<bool(const std::string&)>& isFile);
