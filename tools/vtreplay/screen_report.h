// What a headless session shows, as text or as one JSON object.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/common/json_writer.h"
#include "tools/vtreplay/headless_session.h"

// The text of one row of the current page (columns 0 to Columns - 1, UTF-8,
// trailing blanks removed).
std::string PageRowText(const CVT420Terminal& engine, int row);

// Every row of the current page, one line each, each ended by '\n'.
std::string PageText(const CVT420Terminal& engine);

// The rows of every page in use, page 0 first. Pages other than the current one
// are reached by selecting them with PPA and then selecting the current page
// again, so the engine's screen is left as it was except for its change marks.
// That needs the parser in Ground state with Interpret on; otherwise (the input
// ended inside a sequence, a device control string or in printer-controller
// mode, or controls are displayed instead of interpreted) only the current page
// is read and the others are empty optionals.
std::vector<std::optional<std::vector<std::string>>> AllPageRows(CVT420Terminal& engine);

// Writes the session as one JSON object: geometry, cursor, margins, modes, the
// rows and attribute runs of the current page, the rows of every page, the
// history, the replies, the integer and text settings, and the host's script
// requests.
void WriteSessionJson(CJsonWriter& json, CHeadlessSession& session);
