// Filling a headless session's settings from zvrun's command line.
#pragma once

#include <string>

#include "keyboard/key_map.h"
#include "settings/session_settings.h"
#include "terminal/vt420_terminal.h"
#include "tools/zvrun/run_options.h"

// Loads the session file, or the "default" template (a missing template
// leaves the built-in defaults) and the --host or --local connection. False
// with a one-line `error` when a file cannot be read.
bool LoadSessionSource(const RunOptions& options, CSessionSettings& settings, KeyMap& keys,
                       std::string& error);

// Sets one setting from a --set pair, by schema index so that every key is
// reachable (HostScript included): integers in decimal, checked as the
// settings pages check them; texts verbatim; "Key[i]" sets element i of an
// array or of a byte block. False with `error` for an unknown key or a bad value.
bool ApplySetOption(CSessionSettings& settings, const std::string& key, const std::string& value,
                    std::string& error);

// The text of the current page: each row's characters (trailing blanks
// removed) as UTF-8, one line each, each ended by '\n'.
std::string CurrentPageText(const CVT420Terminal& terminal);
