// zvrun: runs a ZorvaneScript against one session without a window.
#include <iostream>
#include <string>
#include <vector>

#include "tools/zvrun/run_options.h"
#include "tools/zvrun/run_session.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (parsed.help) {
        std::cout << UsageText();
        return kExitNormal;
    }
    if (!parsed.options) {
        std::cerr << "zvrun: " << parsed.error << '\n';
        return kExitUsage;
    }
    CRunSession session(*parsed.options, std::cerr);
    return session.Run(std::cout);
}
