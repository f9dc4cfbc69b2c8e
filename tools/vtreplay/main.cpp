// vtreplay: feeds captured host bytes through a session engine and prints the result.
//
//   vtreplay [--set KEY=VALUE]... [--session FILE] [--chunk N] [--json] [--bench] [--repeat K] [FILE|-]...
//   vtreplay --help
//
// The engine starts from the schema defaults, then the session file (settings and
// key map), then each --set; it is prepared and fed the inputs (standard input
// when none is named) in chunks of N bytes, K times. Inputs are read as streams,
// so any readable file of any size will do. Replies to the host and scripts the
// host asks to start are recorded when --json will print them, never sent or run.
// The output is the current page as text, or with --json the whole session state
// as one JSON object; with --bench only the throughput, on standard error. Every
// error (options, inputs, the session file, output that cannot be written, memory
// running out) prints one line on standard error and exits with status 2.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "tools/common/json_writer.h"
#include "tools/common/standard_output.h"
#include "tools/headless_session/headless_session.h"
#include "tools/vtreplay/replay_input.h"
#include "tools/vtreplay/replay_options.h"
#include "tools/vtreplay/screen_report.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vtreplay: %s\n", message.c_str());
    return kExitError;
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

void PrintBench(uint64_t bytes, double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0.0;
    std::fprintf(stderr, "%llu bytes in %.3f s: %.1f MB/s\n", static_cast<unsigned long long>(bytes), seconds,
                 rate);
}

void PrintResult(const ReplayOptions& options, CHeadlessSession& session) {
    if (options.json) {
        CJsonWriter json;
        WriteSessionJson(json, session);
        const std::string& text = json.Text();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    } else {
        const std::string text = PageText(session.Engine());
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

// Everything but running out of memory, which main reports.
int Replay(const ReplayOptions& options) {
    std::string error;
    CReplayInputs inputs;
    if (!inputs.Open(options.inputs, options.repeat, error)) {
        return Fail(error);
    }
    // Replies and script requests are kept only when the output shows them.
    CHeadlessSession session(options.json && !options.bench ? HostOutput::Keep : HostOutput::Drop);
    if (!SetUpSession(options, session, error)) {
        return Fail(error);
    }
    session.Engine().Prepare();

    CChunkFeeder feeder(session, options.chunk);
    for (long pass = 0; pass < options.repeat; ++pass) {
        if (!inputs.FeedPass(feeder, error)) {
            return Fail(error);
        }
        feeder.Flush();
    }
    if (options.bench) {
        PrintBench(feeder.Bytes(), feeder.Seconds());
    } else {
        PrintResult(options, session);
    }
    return kExitOk;
}

int Run(const std::vector<std::string>& args) {
    ReplayOptions options;
    std::string error;
    if (!ParseReplayOptions(args, options, error)) {
        return Fail(error + " (" + ReplayUsage() + ")");
    }
    if (options.help) {
        std::fputs(ReplayHelp(), stdout);
        return kExitOk;
    }
    return Replay(options);
}

}  // namespace

int main(int argc, char** argv) {
    int status = kExitError;
    try {
        status = Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // Everything the run held is released by now; the message needs no memory.
        std::fputs("vtreplay: out of memory\n", stderr);
        return kExitError;
    }
    std::string error;
    if (!CloseStandardOutput(error)) {
        return Fail(error);
    }
    return status;
}
