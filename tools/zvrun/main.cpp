// zvrun: runs a ZorvaneScript against one session without a window.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "tools/zvrun/run_options.h"
#include "tools/zvrun/run_session.h"
#include "tools/zvrun/zvrun_io.h"

namespace {

// A closed standard descriptor would be taken by the next file or socket
// opened, and output meant for it would land there. Each closed one gets
// /dev/null opened read-only: writing to it fails, so the failure is seen.
void FillClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor: fd itself, since those below are open.
            ::open("/dev/null", O_RDONLY);
        }
    }
}

int PrintUsage() {
    errno = 0;
    std::cout << UsageText() << std::flush;
    if (std::cout) {
        return kExitNormal;
    }
    std::cerr << "zvrun: cannot write the usage text: " << WriteFailureText() << '\n';
    return kExitOutput;
}

}  // namespace

int main(int argc, char** argv) {
    FillClosedStandardDescriptors();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (parsed.help) {
        return PrintUsage();
    }
    if (!parsed.options) {
        std::cerr << "zvrun: " << parsed.error << '\n';
        return kExitUsage;
    }
    int status = kExitNormal;
    {
        CRunSession session(*parsed.options, std::cerr);
        status = session.Run(std::cout);
    }
    // Message boxes, the script's output among them, go to standard error;
    // losing one is a failure that nothing else has reported.
    return status == kExitNormal && !std::cerr ? kExitOutput : status;
}
