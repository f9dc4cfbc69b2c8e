/*
 * Parses program arguments into a request of one option letter and up to two words, then resolves
 * it into what to open: a session file, a host, or an SSH host. ParseCommandLine only sorts the
 * items into option, name and argument. ResolveCommandLine, given a file test from the caller,
 * applies the option and the port rules. With no option it first tries the name as a file, then
 * with either template extension, and otherwise treats it as a host.
 */
#include "shell/command_line.h"

#include <charconv>

namespace {

using Option = CommandLineRequest::Option;

// Case is ignored; any other letter makes ParseCommandLine reject the whole command line.
std::optional<Option> OptionFor(char letter) {
    switch (letter) {
        case 'F':
        case 'f':
            return Option::File;
        case 'H':
        case 'h':
            return Option::Host;
        case 'S':
        case 's':
            return Option::Ssh;
        case 'P':
        case 'p':
            return Option::P;
        default:
            return std::nullopt;
    }
}

// The name loses one double quote at its start and one at its end.
std::string WithoutQuotes(std::string name) {
    // '"host"' becomes 'host'; a lone '"' becomes empty after the first erase.
    if (!name.empty() && name.front() == '"') {
        name.erase(0, 1);
    }
    if (!name.empty() && name.back() == '"') {
        name.pop_back();
    }
    return name;
}

// An empty argument gives the default; "2222" gives 2222, while "22x", "0" or "70000" give
// nullopt.
std::optional<int> PortFrom(const std::string& argument, int byDefault) {
    if (argument.empty()) {
        return byDefault;
    }
    int port = 0;
    const char* end = argument.data() + argument.size();
    auto [next, error] = std::from_chars(argument.data(), end, port);
    if (error != std::errc() || next != end || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

CommandLineTarget Target(CommandLineTarget::Kind kind, std::string path = {}, std::string host = {},
                         int port = 23) {
    return CommandLineTarget{kind, std::move(path), std::move(host), port, {}};
}

CommandLineTarget SshTarget(const CommandLineRequest& request) {
    const std::optional<int> port = PortFrom(request.argument, 22);
    // The last '@' splits, so "a@b@host" gives user "a@b" and host "host".
    const size_t at = request.name.rfind('@');
    // When the port is missing, 0 only fills the field, since the check below returns Error
    // instead.
    CommandLineTarget target = Target(CommandLineTarget::Kind::SshHost, {}, request.name, port.value_or(0));
    if (at != std::string::npos) {
        target.user = request.name.substr(0, at);
        target.host = request.name.substr(at + 1);
    }
    // Refused when the port is invalid, the host part is empty ("user@"), or nothing precedes '@'
    // ("@host").
    if (!port || target.host.empty() || (at != std::string::npos && target.user.empty())) {
        return Target(CommandLineTarget::Kind::Error);
    }
    return target;
}

CommandLineTarget HostTarget(const CommandLineRequest& request) {
    std::optional<int> port = PortFrom(request.argument, 23);
    if (!port) {
        return Target(CommandLineTarget::Kind::Error);
    }
    return Target(CommandLineTarget::Kind::Host, {}, request.name, *port);
}

}  // namespace

std::optional<CommandLineRequest> ParseCommandLine(const std::vector<std::string>& items) {
    CommandLineRequest request;
    int words = 0;
    // Words past the second are only counted, so that more than two can be rejected.
    auto addWord = [&](const std::string& word) {
        ++words;
        if (words == 1) {
            request.name = word;
        } else if (words == 2) {
            request.argument = word;
        }
    };
    for (const std::string& item : items) {
        // Empty items are skipped, and any other item without a leading '-' is a word.
        if (item.empty() || item.front() != '-') {
            if (!item.empty()) {
                addWord(item);
            }
            continue;
        }
        // A lone "-" has no letter and fails; the last option seen wins, and text joined to it
        // counts as a word, so "-hhost 2323" gives name "host" and argument "2323".
        std::optional<Option> option = item.size() > 1 ? OptionFor(item[1]) : std::nullopt;
        if (!option) {
            return std::nullopt;
        }
        request.option = *option;
        if (item.size() > 2) {
            addWord(item.substr(2));
        }
    }
    if (words > 2) {
        return std::nullopt;
    }
    // Quotes are stripped from the name only, never from the argument.
    request.name = WithoutQuotes(request.name);
    return request;
}

CommandLineTarget ResolveCommandLine(const CommandLineRequest& request,
                                     const std::function<bool(const std::string&)>& isFile) {
    using Kind = CommandLineTarget::Kind;
    // An empty name or a -P option resolves to nothing to open.
    if (request.name.empty() || request.option == Option::P) {
        return Target(Kind::Nothing);
    }
    switch (request.option) {
        case Option::File:
            // A session file takes no second word.
            if (!request.argument.empty()) {
                return Target(Kind::Error);
            }
            return Target(Kind::SessionFile, request.name);
        case Option::Host:
            return HostTarget(request);
        case Option::Ssh:
            return SshTarget(request);
        default:
            break;
    }
    // The exact name comes first, so "work" tries "work", "work.zvq", then "work.ZVQ"; if none is
    // a file, it is opened as a host on the given port or 23.
    for (const char* suffix : {"", ".zvq", ".ZVQ"}) {
        std::string path = request.name + suffix;
        if (isFile(path)) {
            return Target(Kind::SessionFile, path);
        }
    }
    return HostTarget(request);
}
