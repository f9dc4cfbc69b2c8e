/*
 * Turns the argument list into ReplayOptions and holds the usage and help texts. Arguments are
 * taken left to right: anything not starting with "-", a lone "-", an empty argument and
 * everything after "--" become inputs, in order. An option that takes a value consumes the next
 * argument whatever it looks like. Integer --set values are checked against the session schema
 * here, so a bad one fails before any input is opened; the first error ends the parse.
 */
#include "tools/vtreplay/replay_options.h"

#include <charconv>

#include "settings/session_schema.h"
#include "settings/setting_values.h"

namespace {

// Largest accepted chunk size and repeat count: far beyond any useful value, small
// enough that no count can overflow the byte arithmetic.
constexpr long long kMaxChunk = 1ll << 30;
constexpr long long kMaxRepeat = 1000000;

// The whole text must parse and lie in 1..max. "2048x" fails because parsing stops at 'x', "0" and
// "-5" fail the range, and a value too large for long long fails with an error code.
bool ParseCount(const std::string& text, long long max, long long& out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && out >= 1 && out <= max;
}

// Splits at the first '=', so "A=b=c" gives key "A" and value "b=c". An empty key is refused; an
// empty value is allowed.
bool ParseAssignment(const std::string& text, SettingAssignment& out) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    out.key = text.substr(0, equals);
    out.value = text.substr(equals + 1);
    return true;
}

// An integer setting's value must be one the setting may take. Unknown keys and
// settings that are neither integers nor texts are refused when they are applied.
bool IsAcceptedValue(const SettingAssignment& assignment) {
    // A negative index is an unknown key, passed through here and refused later when applied.
    const int index = FindSessionSetting(assignment.key);
    return index < 0 || kSessionSchema[index].Kind() != SK_INT ||
           ParseSettingValue(index, assignment.value).has_value();
}

}  // namespace

const char* ReplayUsage() {
    return "usage: vtreplay [--set KEY=VALUE]... [--session FILE] [--chunk N] [--json] [--bench] "
           "[--repeat K] [FILE|-]...";
}

const char* ReplayHelp() {
    return "usage: vtreplay [--set KEY=VALUE]... [--session FILE] [--chunk N] [--json] [--bench] "
           "[--repeat K] [FILE|-]...\n"
           "Feeds captured host output through the terminal engine and prints the current page.\n"
           "  --set KEY=VALUE  set a setting after the session file (integers in decimal)\n"
           "  --session FILE   load the settings and key map of a session file\n"
           "  --chunk N        feed the engine N bytes at a time (default 2048)\n"
           "  --json           print the whole session state as one JSON object\n"
           "  --bench          print only the throughput, on standard error\n"
           "  --repeat K       feed the inputs K times\n"
           "  --help           print this text\n"
           "FILE is any readable file; - or none is standard input. Errors: one line on standard\n"
           "error, exit status 2.\n";
}

bool ParseReplayOptions(const std::vector<std::string>& args, ReplayOptions& options, std::string& error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument becomes an input and fails only when it is opened.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--json") {
            options.json = true;
            continue;
        }
        if (arg == "--bench") {
            options.bench = true;
            continue;
        }
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        const bool takesValue = arg == "--set" || arg == "--session" || arg == "--chunk" || arg == "--repeat";
        if (!takesValue) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "missing value for " + arg;
            return false;
        }
        // The value is taken even when it looks like an option, e.g. "--session --json" names a
        // file "--json".
        const std::string& value = args[++i];
        long long number = 0;
        // Assignments pile up in order, so a later --set of the same key is applied later;
        // --session, --chunk and --repeat keep only their last value.
        if (arg == "--set") {
            SettingAssignment assignment;
            if (!ParseAssignment(value, assignment)) {
                error = "--set needs KEY=VALUE, not " + value;
                return false;
            }
            if (!IsAcceptedValue(assignment)) {
                error = "bad value for " + assignment.key + ": " + assignment.value;
                return false;
            }
            options.assignments.push_back(assignment);
        } else if (arg == "--session") {
            options.sessionFile = value;
        } else if (!ParseCount(value, arg == "--chunk" ? kMaxChunk : kMaxRepeat, number)) {
            error = "bad value for " + arg + ": " + value;
            return false;
        } else if (arg == "--chunk") {
            options.chunk = static_cast<size_t>(number);
        } else {
            options.repeat = static_cast<long>(number);
        }
    }
    // --help does not stop the parse, so an error after it still fails and the help is not
    // printed.
    return true;
}
