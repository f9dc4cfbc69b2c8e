// The pictures compiled into the terminal program: the toolbar icons
// (":/toolbar/<name>.svg") and the program icon (":/icons/zorvane.svg"); and
// where the user manual installed with the program is found.
#pragma once

#include <string>

// Registers the compiled-in pictures. Resources of a static library are not
// registered on their own: the program's main and every test that shows them
// call this once before the first QIcon is made. Calling it again is harmless.
void InitZorvaneResources();

// The user manual of a program in `programFolder`: <dir>/../share/zorvane/index.htm
// for an installed program in <dir>/bin, else <dir>/index.htm (the build tree).
// Empty when neither file exists.
std::string UserManualFile(const std::string& programFolder);
