// Fuzz target for the terminal engine: arbitrary host bytes through Receive on
// every page format, in chunks of varying size, with a few settings and one
// settings change taken from the first input bytes. After every chunk the
// engine's invariants are checked; at the end the result must equal that of a
// second engine fed one byte at a time (how the bytes are split into chunks must
// never matter). A violation aborts.
//
// Input layout: five configuration bytes, then the host bytes.
//   byte 0: bit 0 132 columns; bits 1-3 page arrangement; bit 4 AutoWrap;
//           bits 5-6 both set: Interpret off; bit 7 NewLine
//   byte 1: chunk size 1 + value (255 means 2048)
//   byte 2: bits 0-2 SaveLines choice; bits 3-6 NRC; bit 7 LineDraw
//   byte 3: bits 0-3 PrimarySet; bits 4-7 SecondarySet
//   byte 4: bits 0-2 page arrangement applied half way (6 and 7: none);
//           bits 3-5 SaveLines choice applied half way (7: none); bit 6 History off;
//           bit 7 transparent printing drawn instead of raw
//
// Both engines print on a recording print service, so printer-controller
// mode, auto print and the host's print requests run too; whatever they
// printed must not depend on the chunking either, and CSI 4 i sent at the
// end must always leave printer-controller mode.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "session/session_printer.h"
#include "settings/page_layout.h"
#include "settings/session_schema.h"
#include "tests/common/recording_print_service.h"
#include "tools/headless_session/headless_session.h"

namespace {

constexpr int kSaveLinesChoices[] = {0, 1, 3, 24, 800, 5, 2, 100};

[[noreturn]] void Violation(const char* what) {
    std::fprintf(stderr, "engine invariant violated: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        Violation(what);
    }
}

void CheckInvariants(const CVT420Terminal& engine) {
    const CScreenBuffer& screen = engine.Screen();
    const int lines = engine.Lines();
    const int columns = engine.Columns();
    Check(IsValidColumnCount(columns), "column count is 80 or 132");
    Check(screen.LinesPerPage() == lines, "the screen has the engine's lines per page");
    Check(screen.PageCount() >= 1 && screen.PageCount() * lines <= kPageMemoryLines,
          "pages fit the page memory");
    Check(screen.CurrentPage() >= 0 && screen.CurrentPage() < screen.PageCount(), "current page is in use");
    Check(engine.CursorRow() >= 0 && engine.CursorRow() < lines, "cursor row is on the page");
    Check(engine.CursorColumn() >= 0 && engine.CursorColumn() < columns, "cursor column is on the page");
    Check(engine.TopMargin() >= 0 && engine.TopMargin() <= engine.BottomMargin() &&
              engine.BottomMargin() < lines,
          "top and bottom margins are ordered and on the page");
    Check(engine.LeftMargin() >= 0 && engine.LeftMargin() <= engine.RightMargin() &&
              engine.RightMargin() < columns,
          "left and right margins are ordered and on the page");
    Check(screen.HistoryCount() >= 0 && screen.HistoryCount() <= screen.HistoryCapacity(),
          "history count within capacity");
    Check(engine.Settings().GetInt(setting::Columns) == columns &&
              engine.Settings().GetInt(setting::Lines) == lines,
          "settings agree with the page format");
    for (int row = 0; row < lines; ++row) {
        Check(screen.GetPageLine(row).characters != nullptr, "every row of the page is readable");
    }
}

void Configure(CHeadlessSession& session, const uint8_t* config) {
    CSessionSettings& settings = session.Engine().Settings();
    const PageArrangement arrangement = kPageArrangements[((config[0] >> 1) & 7) % kPageArrangements.size()];
    settings.SetPageLayout(arrangement.pages, arrangement.lines,
                           (config[0] & 1) ? kWideColumns : kNarrowColumns);
    settings.SetInt(setting::AutoWrap, (config[0] >> 4) & 1);
    settings.SetInt(setting::Interpret, (config[0] & 0x60) == 0x60 ? 0 : 1);
    settings.SetInt(setting::NewLine, config[0] >> 7);
    settings.SetInt(setting::SaveLines, kSaveLinesChoices[config[2] & 7]);
    settings.SetInt(setting::NRC, ((config[2] >> 3) & 15) % 12);
    settings.SetInt(setting::LineDraw, config[2] >> 7);
    settings.SetInt(setting::PrimarySet, config[3] & 15);
    settings.SetInt(setting::SecondarySet, config[3] >> 4);
    settings.SetInt(setting::History, (config[4] >> 6) & 1 ? 0 : 1);
    settings.SetInt(setting::Redirect, config[4] >> 7);
}

// A session's printer on a recording service, with a clock that never moves
// (the transparent job stays open until the end).
struct FuzzPrinter {
    explicit FuzzPrinter(CHeadlessSession& session)
        : printer(session.Engine(), session.Platform(), &service,
                  PrintTiming{[] { return CSessionPrinter::Clock::time_point(); }, false}) {
        service.height = 120;  // a few lines a page, so pages break often
        session.Engine().SetPrinter(&printer);
    }
    CRecordingPrintService service;
    CSessionPrinter printer;
};

void CheckSamePrinting(const FuzzPrinter& a, const FuzzPrinter& b) {
    Check(a.service.raws.size() == b.service.raws.size() &&
              a.service.drawings.size() == b.service.drawings.size(),
          "chunking does not change the print jobs");
    for (size_t i = 0; i < a.service.raws.size(); ++i) {
        Check(a.service.raws[i].bytes == b.service.raws[i].bytes, "chunking does not change the raw bytes");
    }
    for (size_t i = 0; i < a.service.drawings.size(); ++i) {
        Check(a.service.DrawnRows(i) == b.service.DrawnRows(i), "chunking does not change the drawn text");
    }
}

// A change made on the settings sheet while the host is active: a new page
// arrangement and history size, applied as the sheet applies its copy.
void ChangeSettings(CVT420Terminal& engine, uint8_t change) {
    CSessionSettings edited = engine.Settings();
    const int arrangementIndex = change & 7;
    if (arrangementIndex < static_cast<int>(kPageArrangements.size())) {
        const PageArrangement arrangement = kPageArrangements[static_cast<size_t>(arrangementIndex)];
        edited.SetPageLayout(arrangement.pages, arrangement.lines, engine.Columns());
    }
    if (((change >> 3) & 7) != 7) {
        edited.SetInt(setting::SaveLines, kSaveLinesChoices[(change >> 3) & 7]);
    }
    CTermChanges changes;
    engine.Settings().ApplyFrom(edited, &changes);
    engine.ApplyChanges(changes);
}

bool SameLine(const ScreenLine& a, const ScreenLine& b) {
    return a.flags == b.flags && std::equal(a.characters, a.characters + kWideColumns, b.characters) &&
           std::equal(a.attributes, a.attributes + kWideColumns, b.attributes);
}

void CheckSameResult(const CHeadlessSession& session, const CHeadlessSession& reference) {
    const CVT420Terminal& a = session.Engine();
    const CVT420Terminal& b = reference.Engine();
    Check(a.CursorRow() == b.CursorRow() && a.CursorColumn() == b.CursorColumn() &&
              a.PendingWrap() == b.PendingWrap(),
          "chunking does not change the cursor");
    Check(a.TopMargin() == b.TopMargin() && a.BottomMargin() == b.BottomMargin() &&
              a.LeftMargin() == b.LeftMargin() && a.RightMargin() == b.RightMargin(),
          "chunking does not change the margins");
    Check(a.Screen().CurrentPage() == b.Screen().CurrentPage() && a.Lines() == b.Lines() &&
              a.Columns() == b.Columns() && a.State() == b.State() &&
              a.CurrentAttribute() == b.CurrentAttribute(),
          "chunking does not change page, format, parser state or rendition");
    Check(a.Screen().HistoryCount() == b.Screen().HistoryCount(),
          "chunking does not change the history size");
    for (int i = 0; i < a.Screen().HistoryCount() + a.Lines(); ++i) {
        Check(SameLine(a.Screen().GetDisplayLine(i), b.Screen().GetDisplayLine(i)),
              "chunking does not change the history or the page");
    }
    Check(session.Transport().Replies() == reference.Transport().Replies(),
          "chunking does not change the replies");
    const auto& scriptsA = session.Scripts().Requests();
    const auto& scriptsB = reference.Scripts().Requests();
    Check(std::equal(scriptsA.begin(), scriptsA.end(), scriptsB.begin(), scriptsB.end(),
                     [](const ScriptRequest& x, const ScriptRequest& y) {
                         return x.isFile == y.isFile && x.source == y.source;
                     }),
          "chunking does not change the script requests");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kConfigBytes = 5;
    if (size < kConfigBytes) {
        return 0;
    }
    const uint8_t* config = data;
    data += kConfigBytes;
    size -= kConfigBytes;
    const size_t chunk = config[1] == 255 ? 2048 : size_t{config[1]} + 1;

    CHeadlessSession session;
    CHeadlessSession reference;
    Configure(session, config);
    Configure(reference, config);
    CVT420Terminal& engine = session.Engine();
    engine.Prepare();
    reference.Engine().Prepare();
    FuzzPrinter printer(session);
    FuzzPrinter referencePrinter(reference);
    CheckInvariants(engine);

    // The settings change comes at the first chunk boundary half way through.
    const size_t changeAt = (size / 2 + chunk - 1) / chunk * chunk;
    for (size_t offset = 0; offset < size; offset += chunk) {
        if (offset == changeAt) {
            ChangeSettings(engine, config[4]);
            CheckInvariants(engine);
        }
        engine.Receive(data + offset, std::min(chunk, size - offset));
        CheckInvariants(engine);
    }
    for (size_t offset = 0; offset < size; ++offset) {
        if (offset == changeAt) {
            ChangeSettings(reference.Engine(), config[4]);
        }
        reference.Engine().Receive(data + offset, 1);
    }
    CheckSameResult(session, reference);
    CheckSamePrinting(printer, referencePrinter);
    Check(engine.PrintMode() == 2 ? engine.State() == ParserState::PrinterController
                                  : engine.State() != ParserState::PrinterController,
          "printer-controller state and print mode agree");
    const uint8_t end[] = {0x1B, '[', '4', 'i'};
    engine.Receive(end, sizeof end);
    Check(engine.PrintMode() != 2, "CSI 4 i ends printer-controller mode");
    engine.SetPrinter(nullptr);
    reference.Engine().SetPrinter(nullptr);
    return 0;
}
