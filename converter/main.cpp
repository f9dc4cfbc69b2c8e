// zvqfile: converts a session file of an earlier version to the current format.
#include <iostream>
#include <string>
#include <vector>

#include "converter/zvqfile.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunZvqfile(args, std::cout, std::cerr);
}
