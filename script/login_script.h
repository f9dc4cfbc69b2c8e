// The login script that a session runs at its start.
#pragma once

#include <string>

// The login script to run for a session's Script setting. Session files
// saved by earlier versions hold their default login script, which sent the
// user id and the password through key notation (so that "<CR>", "^M" or
// "\x41" inside them were sent as other bytes); that text runs as today's
// default login script, which sends them byte for byte. Any other text runs
// as written.
std::string LoginScriptToRun(const std::string& script);
