// Writes a Telnet session file with many settings away from their defaults,
// including values no page control can show, for the end-to-end check that
// a visit of the settings sheet changes nothing.
// Usage: make_session_file FILE HOST PORT
#include <cstdio>
#include <string>

#include "keyboard/key_map.h"
#include "settings/session_file.h"
#include "settings/session_schema.h"

// Exits with 2 on a wrong argument count and with 1 when saving fails, so a calling script can
// tell the two apart. std::stoi throws on a PORT that does not start with a number, which ends the
// program without writing FILE.
int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: make_session_file FILE HOST PORT\n", stderr);
        return 2;
    }
    CSessionSettings s;
    KeyMap keys;
    // The keys saved next to the settings come from template 1 rather than from a freshly built
    // KeyMap, so the file also carries a key map.
    keys.ApplyTemplate(1);
    s.SetInt(setting::HostType, 0);
    s.SetString(setting::HostName, argv[2]);
    s.SetInt(setting::Port, std::stoi(argv[3]));
    // Index/value pairs applied in order by the loop below. Several values, such as PrimarySet 99,
    // AutoWrap 2 and TermID 7, also appear in the settings sheet test's "out of range" row, where
    // the sheet must leave them as they are.
    const struct {
        int index;
        int value;
    } ints[] = {
        {setting::CursorType, 1},     {setting::DarkScreen, 0},     {setting::CursorBlink, 0},
        {setting::FontSize, 12},      {setting::FontBold, 1},       {setting::FontUse80, 0},
        {setting::FontSize132, 7},    {setting::FFNeeded, 1},       {setting::Redirect, 1},
        {setting::PrintFontSize, 11}, {setting::AutoWrap, 2},       {setting::TermID, 7},
        {setting::HideABM, 1},        {setting::SaveLines, 1000},   {setting::NewLine, 1},
        {setting::NumericKeypad, 0},  {setting::BackArrow, 0},      {setting::NumLock, 1},
        {setting::PrimarySet, 99},    {setting::SecondarySet, 10},  {setting::NRC, 5},
        {setting::CopySpace, 1},      {setting::AutoCopy, 1},       {setting::AutoClose, 2},
        {setting::FitFont, 0},        {setting::DefaultPrinter, 0}, {setting::Interpret, 1},
    };
    for (const auto& entry : ints) {
        s.SetInt(entry.index, entry.value);
    }
    s.SetPageLayout(4, 36, 80);
    s.SetString(setting::FontName132, "Liberation Mono");
    s.SetString(setting::PrinterName, "queue");
    s.SetString(setting::AnswerBack, "\x1b[c");
    s.SetString(setting::UserID, "user\xe9");
    s.SetString(setting::Password, "pw");
    s.SetPaletteColor(3, 0x00804020);
    s.SetAttributeMapping(2, 14, 1);
    s.SetButton(0, "Hi", 0, "hello\r");
    s.SetButton(1, "Run", 1, "term.Send(\"x\");");
    std::string error;
    // The empty braces pass a default-constructed fourth argument. On failure SaveSessionFile
    // fills `error`, which goes to stderr.
    if (!SaveSessionFile(argv[1], s, keys, {}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
