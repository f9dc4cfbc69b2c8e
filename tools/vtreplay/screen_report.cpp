/*
 * Renders the engine's state as text. PageText gives the current page one row per line, and
 * WriteSessionJson writes one object holding geometry, cursor, margins and modes, the current page
 * and every page as text, attribute runs, history lines, the recorded replies in hex, all integer
 * and text settings, and the recorded script requests. Each row becomes text through RowText over
 * exactly Columns characters. The object's keys appear in the order of the writer calls.
 */
#include "tools/vtreplay/screen_report.h"

#include <span>
#include <string_view>

#include "tools/common/screen_text.h"

namespace {

// A line without character storage yields an empty string; otherwise exactly `columns` characters
// are read.
std::string LineText(const ScreenLine& line, int columns) {
    if (line.characters == nullptr) {
        return {};
    }
    return RowText(std::span<const char16_t>(line.characters, static_cast<size_t>(columns)));
}

// Rows 0 to LinesPerPage - 1 of the current page, through GetPageLine.
std::vector<std::string> CurrentPageRows(const CVT420Terminal& engine) {
    std::vector<std::string> rows;
    for (int row = 0; row < engine.Screen().LinesPerPage(); ++row) {
        rows.push_back(PageRowText(engine, row));
    }
    return rows;
}

void WriteStringArray(CJsonWriter& json, const std::vector<std::string>& texts) {
    json.BeginArray();
    for (const std::string& text : texts) {
        json.String(text);
    }
    json.EndArray();
}

// Runs of equal attribute words covering columns 0 to Columns - 1 of a row.
void WriteAttributeRuns(CJsonWriter& json, const ScreenLine& line, int columns) {
    // Each run is [first, last, attribute]; a run ends where the word differs from its first
    // column's. Example with 5 columns and words 0,0,7,7,0: [0,1,0], [2,3,7], [4,4,0]. At column
    // == columns the || stops before the attribute is read, closing the last run; zero columns
    // gives an empty array.
    json.BeginArray();
    int first = 0;
    for (int column = 1; column <= columns; ++column) {
        if (column == columns || line.attributes[column] != line.attributes[first]) {
            json.BeginArray();
            json.Int(first);
            json.Int(column - 1);
            json.Int(line.attributes[first]);
            json.EndArray();
            first = column;
        }
    }
    json.EndArray();
}

void WriteGeometry(CJsonWriter& json, const CVT420Terminal& engine) {
    const CScreenBuffer& screen = engine.Screen();
    // The column count comes from the engine, the line and page counts from the screen buffer.
    json.Member("columns", engine.Columns());
    json.Member("lines", screen.LinesPerPage());
    json.Member("pages", screen.PageCount());
    json.Member("page", screen.CurrentPage());
    json.Key("cursor");
    json.BeginObject();
    json.Member("row", engine.CursorRow());
    json.Member("col", engine.CursorColumn());
    json.Member("pendingWrap", engine.PendingWrap());
    json.EndObject();
    json.Key("margins");
    json.BeginObject();
    json.Member("top", engine.TopMargin());
    json.Member("bottom", engine.BottomMargin());
    json.Member("left", engine.LeftMargin());
    json.Member("right", engine.RightMargin());
    json.EndObject();
    json.Member("originMode", engine.OriginMode());
    json.Member("insertMode", engine.InsertMode());
}

void WriteScreen(CJsonWriter& json, const CVT420Terminal& engine) {
    const CScreenBuffer& screen = engine.Screen();
    json.Key("rows");
    WriteStringArray(json, CurrentPageRows(engine));
    json.Key("pageRows");
    json.BeginArray();
    for (const std::vector<std::string>& page : AllPageRows(engine)) {
        WriteStringArray(json, page);
    }
    json.EndArray();
    json.Key("attrs");
    json.BeginArray();
    for (int row = 0; row < screen.LinesPerPage(); ++row) {
        WriteAttributeRuns(json, screen.GetPageLine(row), engine.Columns());
    }
    json.EndArray();
    json.Key("history");
    json.BeginArray();
    // History lines are read through GetDisplayLine, indexes 0 to HistoryCount - 1.
    for (int index = 0; index < screen.HistoryCount(); ++index) {
        json.String(LineText(screen.GetDisplayLine(index), engine.Columns()));
    }
    json.EndArray();
}

void WriteSettings(CJsonWriter& json, const CSessionSettings& settings) {
    json.Key("settings");
    json.BeginObject();
    // Settings that are neither integers nor texts are left out; integers are widened to long
    // long.
    for (int index = 0; index < settings.RowCount(); ++index) {
        const SettingDescriptor& row = settings.Row(index);
        if (row.Kind() == SK_INT) {
            json.Member(row.key, static_cast<long long>(settings.GetInt(index)));
        } else if (row.Kind() == SK_STRING) {
            // Text settings and script sources pass through Latin1ToUtf8 before they are written.
            json.Member(row.key, Latin1ToUtf8(settings.GetString(index)));
        }
    }
    json.EndObject();
}

void WriteScripts(CJsonWriter& json, const std::vector<ScriptRequest>& requests) {
    json.Key("scripts");
    json.BeginArray();
    for (const ScriptRequest& request : requests) {
        json.BeginObject();
        json.Member("file", request.isFile);
        json.Member("source", Latin1ToUtf8(request.source));
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace

std::string PageRowText(const CVT420Terminal& engine, int row) {
    return LineText(engine.Screen().GetPageLine(row), engine.Columns());
}

// Every row, the last included, ends with a newline.
std::string PageText(const CVT420Terminal& engine) {
    std::string text;
    for (const std::string& row : CurrentPageRows(engine)) {
        text += row;
        text += '\n';
    }
    return text;
}

std::vector<std::vector<std::string>> AllPageRows(const CVT420Terminal& engine) {
    const CScreenBuffer& screen = engine.Screen();
    // One entry per page is made up front; each gets LinesPerPage rows, read through GetLine(page,
    // row).
    std::vector<std::vector<std::string>> pages(static_cast<size_t>(screen.PageCount()));
    for (int page = 0; page < screen.PageCount(); ++page) {
        for (int row = 0; row < screen.LinesPerPage(); ++row) {
            pages[static_cast<size_t>(page)].push_back(LineText(screen.GetLine(page, row), engine.Columns()));
        }
    }
    return pages;
}

void WriteSessionJson(CJsonWriter& json, CHeadlessSession& session) {
    const CVT420Terminal& engine = session.Engine();
    json.BeginObject();
    WriteGeometry(json, engine);
    WriteScreen(json, engine);
    // Replies are written as one string of HexBytes.
    json.Member("replies", HexBytes(session.Transport().Replies()));
    WriteSettings(json, engine.Settings());
    WriteScripts(json, session.Scripts().Requests());
    json.EndObject();
}
