// What a headless session shows, as text or as one JSON object.
#pragma once

#include <string>
#include <vector>

#include "tools/common/json_writer.h"
#include "tools/headless_session/headless_session.h"

// The text of one row of the current page (columns 0 to Columns - 1, UTF-8,
// trailing blanks removed).
std::string PageRowText(const CVT420Terminal& engine, int row);

// Every row of the current page, one line each, each ended by '\n'.
std::string PageText(const CVT420Terminal& engine);

// The rows of every page in use, page 0 first, read from the screen memory
// whatever state the parser is in.
std::vector<std::vector<std::string>> AllPageRows(const CVT420Terminal& engine);

// Writes the session as one JSON object: geometry, cursor, margins, modes, the
// rows and attribute runs of the current page, the rows of every page, the
// history, the replies, the integer and text settings, and the host's script
// requests.
void WriteSessionJson(CJsonWriter& json, CHeadlessSession& session);
