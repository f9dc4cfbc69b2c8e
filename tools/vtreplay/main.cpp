// vtreplay: feeds captured host bytes through a session engine and prints the result.
//
//   vtreplay [--set KEY=VALUE]... [--session FILE] [--chunk N] [--json] [--bench] [--repeat K] [FILE|-]...
//
// The engine starts from the schema defaults, then the session file (settings and
// key map), then each --set; it is prepared and fed the inputs (standard input
// when none is named) in chunks of N bytes, K times. Replies to the host and
// scripts the host asks to start are recorded, never sent or run. The output is
// the current page as text, or with --json the whole session state as one JSON
// object; with --bench only the throughput, on standard error. Errors in the
// options or the inputs print one line on standard error and exit with status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "settings/archive.h"
#include "tools/common/json_writer.h"
#include "tools/headless_session/headless_session.h"
#include "tools/vtreplay/replay_options.h"
#include "tools/vtreplay/screen_report.h"

namespace {

// The largest input taken in all, to refuse a runaway input clearly instead of
// exhausting memory.
constexpr size_t kMaxInputBytes = size_t{1} << 30;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vtreplay: %s\n", message.c_str());
    return 2;
}

bool ReadStandardInput(std::vector<uint8_t>& out, std::string& error) {
    uint8_t buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (out.size() + count > kMaxInputBytes) {
            error = "standard input is too large";
            return false;
        }
        out.insert(out.end(), buffer, buffer + count);
    }
    if (std::ferror(stdin)) {
        error = "cannot read standard input";
        return false;
    }
    return true;
}

bool ReadInputs(const std::vector<std::string>& names, std::vector<uint8_t>& out, std::string& error) {
    const std::vector<std::string> inputs = names.empty() ? std::vector<std::string>{"-"} : names;
    for (const std::string& name : inputs) {
        if (name == "-") {
            if (!ReadStandardInput(out, error)) {
                return false;
            }
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(name, bytes, error, kMaxInputBytes - out.size())) {
            error = name + ": " + error;
            return false;
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return true;
}

bool SetUpSession(const ReplayOptions& options, CHeadlessSession& session, std::string& error) {
    if (!options.sessionFile.empty() && !session.LoadSessionFile(options.sessionFile, error)) {
        error = options.sessionFile + ": " + error;
        return false;
    }
    for (const SettingAssignment& assignment : options.assignments) {
        if (!session.SetSetting(assignment.key, assignment.value, error)) {
            return false;
        }
    }
    return true;
}

void PrintBench(size_t bytes, double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0.0;
    std::fprintf(stderr, "%zu bytes in %.3f s: %.1f MB/s\n", bytes, seconds, rate);
}

}  // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    std::string error;
    if (!ParseReplayOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return Fail(error + " (" + ReplayUsage() + ")");
    }
    std::vector<uint8_t> input;
    if (!ReadInputs(options.inputs, input, error)) {
        return Fail(error);
    }
    CHeadlessSession session;
    if (!SetUpSession(options, session, error)) {
        return Fail(error);
    }
    session.Engine().Prepare();

    double seconds = 0;
    for (long pass = 0; pass < options.repeat; ++pass) {
        seconds += session.Feed(input.data(), input.size(), options.chunk);
    }
    if (options.bench) {
        PrintBench(input.size() * static_cast<size_t>(options.repeat), seconds);
    } else if (options.json) {
        CJsonWriter json;
        WriteSessionJson(json, session);
        std::printf("%s\n", json.Text().c_str());
    } else {
        std::fputs(PageText(session.Engine()).c_str(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
}
