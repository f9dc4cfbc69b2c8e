#include "converter/zvqfile.h"

#include <algorithm>
#include <cstdint>

#include "converter/convert.h"
#include "converter/file_access.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

std::string ZvqfileUsageText() {
    return "Zorvane Session File Convertor\n"
           "\n"
           "Support previous Zorvane versions up to 2.7.\n"
           "Convert to version 3.0 format.\n"
           "\n"
           "Usage:\n"
           "\tzvqfile <filename> <save as>\n"
           "<save as> is optional.\n";
}

// The whole input is read and converted in memory before the output is touched,
// so converting a file in place is safe.
bool ConvertSessionFile(const std::string& input, const std::string& output, std::string& message) {
    std::vector<uint8_t> oldBytes;
    mode_t inputMode = 0;
    int error = 0;
    if (!ReadInputFile(input, oldBytes, inputMode, error)) {
        message = FileErrorText(error, FileAccess::Read, input);
        return false;
    }
    std::vector<uint8_t> newBytes;
    switch (ConvertOldSession(oldBytes, newBytes)) {
        case ConvertStatus::Ok:
            break;
        case ConvertStatus::UnexpectedObject:
            message = UnexpectedObjectText(input);
            return false;
        case ConvertStatus::EndOfFile:
            message = PastEndText(input);
            return false;
    }
    // A new output file gets the input's permission bits: a session file may hold a password.
    if (!WriteOutputFile(output, newBytes, inputMode, error)) {
        message = FileErrorText(error, FileAccess::Write, output);
        return false;
    }
    return true;
}

// File names are used exactly as given: they may contain blanks and keep their
// case, and no extension is added. Arguments that are all empty count as an
// empty command line. A usage error (more than two names) has its own status, 2.
int RunZvqfile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool noName = std::all_of(args.begin(), args.end(), [](const std::string& arg) { return arg.empty(); });
    if (noName || (args.size() == 1 && args[0] == "--help")) {
        out << ZvqfileUsageText();
        return kExitOk;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << kZvqfileVersionText << '\n';
        return kExitOk;
    }
    if (args.size() > 2) {
        err << "zvqfile: too many arguments\n\n" << ZvqfileUsageText();
        return kExitUsage;
    }
    // An empty second name means the same as none: convert in place.
    const std::string& input = args[0];
    const std::string& output = args.size() == 2 && !args[1].empty() ? args[1] : input;
    std::string message;
    if (!ConvertSessionFile(input, output, message)) {
        err << message << '\n';
        return kExitFailed;
    }
    return kExitOk;
}
