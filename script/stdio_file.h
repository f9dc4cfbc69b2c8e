// Script files on the C library's buffered files, for hosts to hand out.
#pragma once

#include <memory>
#include <string>

#include "script/host.h"

// Opens a file with a mode of the C library ("r", "w", "a", each optionally
// with "+" and "b"). Null when the mode is not one of these or the file
// cannot be opened.
std::unique_ptr<IScriptFile> OpenStdioScriptFile(const std::string& name, const std::string& mode);

// True for the fopen modes accepted above.
bool IsValidFileMode(const std::string& mode);
