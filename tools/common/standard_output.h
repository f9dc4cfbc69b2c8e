// The last step of a command-line tool: making sure that what it printed on
// standard output really was written.
#pragma once

#include <string>

// Flushes standard output and closes its descriptor, so that a write error held
// back by buffering (a full disk, /dev/full) or reported only on close (a network
// file system) is seen. Returns false with `error` set to a one-line reason. A
// standard output that was never open is no error as long as nothing was
// written to it.
bool CloseStandardOutput(std::string& error);
