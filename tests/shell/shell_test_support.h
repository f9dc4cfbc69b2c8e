// Shared pieces of the shell tests: an application on the test platform with
// dialogs that answer as told, and a look at a session's screen.
#pragma once

#include <QString>
#include <memory>

#include "shell/terminal_app.h"
#include "tests/common/test_platform.h"

class CVT420Doc;

struct ShellFixture {
    // New Connection answers `connectionChoice` (2 is Local); the file
    // dialogs answer `chosenFile`.
    ShellFixture();
    ~ShellFixture();

    CTestPlatform platform;
    int connectionChoice = 2;
    QString chosenFile;
    int aboutShown = 0;
    std::unique_ptr<CTerminalApp> app;

    CTerminalApp::Dialogs Dialogs();
    // A connected Local session in a new window.
    CVT420Doc* NewLocalSession();
};

// The text of row `row` of the session's current page, blanks at the end removed.
QString ScreenRow(CVT420Doc& doc, int row);
