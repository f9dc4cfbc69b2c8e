/*
 * Runs a terminal application whose dialogs return whatever a test last stored in the fixture,
 * opens Local sessions through the New command and reads screen rows under the screen lock. The
 * dialog lambdas capture the fixture, so the fixture must outlive the application.
 */
#include "tests/shell/shell_test_support.h"

#include <QTest>

#include "session/vt420_doc.h"
#include "shell/command_ids.h"
#include "shell/command_router.h"
#include "shell/main_frame.h"

ShellFixture::ShellFixture() = default;

// Yes is set before the application goes, so a still-connected session disconnects at teardown
// instead of being refused.
ShellFixture::~ShellFixture() {
    platform.messageBoxAnswer = IDYES;
    app.reset();
}

CTerminalApp::Dialogs ShellFixture::Dialogs() {
    return CTerminalApp::Dialogs{
        [this](CSessionSettings&, IPlatform&, QWidget*, const TerminalSettingsAction&) {
            return connectionChoice;
        },
        [this](QWidget*) { return chosenFile; },
        [this](QWidget*, const QString&) { return chosenFile; },
        [this](QWidget*) { ++aboutShown; },
    };
}

CVT420Doc* ShellFixture::NewLocalSession() {
    // This is set on every call, so a test that changed connectionChoice still gets a Local
    // session.
    connectionChoice = 2;
    const size_t before = app->Documents().size();
    app->MainFrame()->Router().Execute(cmd::kNew);
    if (app->Documents().size() != before + 1) {
        return nullptr;
    }
    CVT420Doc* doc = app->Documents().back().get();
    const bool connected =
        QTest::qWaitFor([doc] { return doc->Session().State() == TransportState::Connected; }, 5000);
    return connected ? doc : nullptr;
}

QString ScreenRow(CVT420Doc& doc, int row) {
    const CVT420Terminal& terminal = doc.Terminal();
    std::lock_guard<std::mutex> guard(terminal.ScreenLock());
    ScreenLine line = terminal.Screen().GetPageLine(row);
    // A row without character storage reads as an empty string.
    if (line.characters == nullptr) {
        return QString();
    }
    QString text;
    for (int column = 0; column < 80; ++column) {
        text += QChar(line.characters[column]);
    }
    return text.trimmed();
}
