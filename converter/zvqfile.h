// The command-line converter program: `zvqfile <filename> [<save as>]`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

inline constexpr char kZvqfileVersionText[] = "zvqfile Version 1.0";

// The usage text, one line per line.
std::string ZvqfileUsageText();

// Converts the old session file `input` into the current format and writes it
// to `output`, which may be the input itself. When reading fails nothing is
// written; when writing fails the previous output file is intact. Returns false
// with the message for the user.
bool ConvertSessionFile(const std::string& input, const std::string& output, std::string& message);

// Runs the program on its arguments (without the program name):
//   none            the usage text on `out`, status 0 (also when every argument is empty)
//   --version       the version text on `out`, status 0
//   --help          the usage text on `out`, status 0
//   1 or 2 names    converts; nothing printed on success (status 0), the
//                   message on `err` on failure (status 1)
//   more than 2     a usage error on `err`, status 2
int RunZvqfile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
