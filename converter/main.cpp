// zvqfile: converts a session file of an earlier version to the current format.
#include <iostream>
#include <string>
#include <vector>

#include "converter/zvqfile.h"
#include "tools/common/standard_output.h"

namespace {

constexpr int kExitFailed = 1;

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = RunZvqfile(args, std::cout, std::cerr);
    // std::cout writes through to stdout's buffer, which this flushes.
    std::string error;
    if (!CloseStandardOutput(error)) {
        std::cerr << "zvqfile: " << error << '\n';
        return status == 0 ? kExitFailed : status;
    }
    return status;
}
