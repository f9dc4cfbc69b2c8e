/*
 * Turns zvrun's argument list into RunOptions or a one-line error. ParseCommandLine hands the
 * arguments to a CParser, whose Run walks them once. Options go to Option, which pulls its value
 * with Value; every other argument is kept as a positional. ParseHost and ParseSshTarget write the
 * host, user and port straight into the options being built. The options reach the result only
 * when every argument parsed and exactly one script file was named.
 */
#include "tools/zvrun/run_options.h"

#include <charconv>
#include <limits>

namespace {

constexpr int kMaxTimeoutSeconds = 30 * 24 * 3600;

// Accepts only a whole decimal in [minimum, maximum]: from_chars takes no leading '+' or blank,
// and the ptr check refuses trailing text, so "80x" and " 80" fail.
std::optional<int> ParseInt(const std::string& text, int minimum, int maximum) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

// NAME[:PORT]; a name with several colons (an IPv6 address) needs the form [ADDRESS]:PORT for a port.
bool ParseHost(const std::string& text, RunOptions& options, std::string& error) {
    std::string name = text;
    std::string port;
    // Bracketed form: "[::1]:2222" gives "::1" and "2222", "[::1]" keeps the preset port, and
    // "[::1]:" or "[::1]x" is refused.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
            error = "bad host: " + text;
            return false;
        }
        name = text.substr(1, close - 1);
        port = close + 1 < text.size() ? text.substr(close + 2) : std::string();
        if (close + 1 < text.size() && port.empty()) {
            error = "bad port in: " + text;
            return false;
        }
    } else if (const size_t colon = text.find(':');
               colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
        // Only a single colon splits off a port; "::1", with several, is taken whole as the name.
        name = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) {
            error = "bad port in: " + text;
            return false;
        }
    }
    if (name.empty()) {
        error = "bad host: " + text;
        return false;
    }
    // Without a port in the text, options.port keeps its earlier value: 23 by default, 22 from
    // ParseSshTarget.
    options.hostName = name;
    if (!port.empty()) {
        const std::optional<int> number = ParseInt(port, 1, 65535);
        if (!number) {
            error = "bad port: " + port;
            return false;
        }
        options.port = *number;
    }
    return true;
}

// [USER@]HOST[:PORT] with port 22 unless given; the user is what precedes the
// last "@".
bool ParseSshTarget(const std::string& text, RunOptions& options, std::string& error) {
    options.port = 22;
    // The last "@" splits, so "a@b@host" gives user "a@b"; "user@" fails in ParseHost as an empty
    // host.
    const size_t at = text.rfind('@');
    if (at == std::string::npos) {
        return ParseHost(text, options, error);
    }
    if (at == 0) {
        error = "bad user in: " + text;
        return false;
    }
    options.userName = text.substr(0, at);
    return ParseHost(text.substr(at + 1), options, error);
}

// Holds the arguments by reference, so they must outlive the parser; m_next is the next unread
// index, shared by Run and Value.
class CParser {
public:
    explicit CParser(const std::vector<std::string>& arguments) : m_arguments(arguments) {}

    ParsedCommandLine Run();

private:
    bool Option(const std::string& name);
    bool Value(const std::string& name, std::string& value);
    bool ChooseSource(SessionSource source, const std::string& name);
    bool Fail(std::string text) {
        m_result.error = std::move(text);
        return false;
    }

    const std::vector<std::string>& m_arguments;
    size_t m_next = 0;
    bool m_sourceChosen = false;
    RunOptions m_options;
    ParsedCommandLine m_result;
};

ParsedCommandLine CParser::Run() {
    std::vector<std::string> positional;
    while (m_next < m_arguments.size()) {
        const std::string& argument = m_arguments[m_next++];
        // Help ends the parse where it stands: later arguments are not examined.
        if (argument == "--help" || argument == "-h") {
            m_result.help = true;
            return m_result;
        }
        // A lone "-" counts as a positional argument.
        if (argument.size() > 1 && argument[0] == '-') {
            if (!Option(argument)) {
                return m_result;
            }
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 1) {
        m_result.error = positional.empty() ? "no script file given" : "more than one script file given";
        return m_result;
    }
    m_options.scriptFile = positional.front();
    m_result.options = m_options;
    return m_result;
}

// Takes the next argument verbatim, even one starting with "-": "--session --local" names a file
// "--local".
bool CParser::Value(const std::string& name, std::string& value) {
    if (m_next >= m_arguments.size()) {
        return Fail("option " + name + " needs a value");
    }
    value = m_arguments[m_next++];
    return true;
}

// Runs before the value is read, so a second source option fails at once and the message names it.
bool CParser::ChooseSource(SessionSource source, const std::string& name) {
    if (m_sourceChosen) {
        return Fail("only one of --session, --host, --ssh and --local may be given (" + name + ")");
    }
    m_sourceChosen = true;
    m_options.source = source;
    return true;
}

bool CParser::Option(const std::string& name) {
    std::string value;
    if (name == "--session") {
        return ChooseSource(SessionSource::SessionFile, name) && Value(name, m_options.sessionFile);
    }
    if (name == "--host") {
        // ParseHost and ParseSshTarget write their message straight into m_result.error, not
        // through Fail.
        return ChooseSource(SessionSource::Host, name) && Value(name, value) &&
               ParseHost(value, m_options, m_result.error);
    }
    if (name == "--ssh") {
        return ChooseSource(SessionSource::Ssh, name) && Value(name, value) &&
               ParseSshTarget(value, m_options, m_result.error);
    }
    if (name == "--accept-new-host-key") {
        m_options.acceptNewHostKey = true;
        return true;
    }
    if (name == "--local") {
        return ChooseSource(SessionSource::Local, name);
    }
    if (name == "--screen") {
        m_options.screen = true;
        return true;
    }
    if (name == "--timeout") {
        if (!Value(name, value)) {
            return false;
        }
        // Zero, negatives, non-numbers and values above thirty days leave timeoutSeconds empty,
        // which the next line turns into the error.
        m_options.timeoutSeconds = ParseInt(value, 1, kMaxTimeoutSeconds);
        return m_options.timeoutSeconds ? true : Fail("bad time-out (whole seconds, at least 1): " + value);
    }
    if (name == "--set") {
        if (!Value(name, value)) {
            return false;
        }
        // Splits at the first "=", so "A=b=c" sets A to "b=c"; an empty value is allowed, an empty
        // key is not, and repeated keys stay in order.
        const size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
            return Fail("--set needs KEY=VALUE: " + value);
        }
        m_options.settings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        return true;
    }
    // Also reached by "-x" and by option names written in another case.
    return Fail("unknown option: " + name);
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    return CParser(arguments).Run();
}

// The exit statuses listed here must match the ZvrunExit values.
const char* UsageText() {
    return "usage: zvrun [--session FILE | --host NAME[:PORT] | --ssh [USER@]HOST[:PORT] | --local]\n"
           "             [--set KEY=VALUE]... [--accept-new-host-key] [--timeout SECONDS] [--screen]\n"
           "             SCRIPT.zvs\n"
           "       zvrun --help\n"
           "Runs a ZorvaneScript against one session without a window. The script and\n"
           "the session file may be pipes (each input is read once). An SSH host key\n"
           "that ~/.ssh/known_hosts does not hold is refused unless --accept-new-host-key\n"
           "is given (it is then added); a changed key is always refused.\n"
           "Exit status: 0 the script ended, 1 script error, 2 no connection, 3 time-out,\n"
           "4 bad option, unknown setting or unreadable file, 5 output not written.\n";
}
