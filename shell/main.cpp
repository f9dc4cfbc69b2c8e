// zorvterm: the terminal program.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/qt_platform.h"
#include "resources/resources.h"
#include "shell/command_router.h"
#include "shell/main_frame.h"
#include "shell/new_connection_dialog.h"
#include "shell/terminal_app.h"
#include "transport/tapi_dialer.h"

namespace {

constexpr const char* kUsage =
    "Usage: zorvterm [NAME [PORT]]\n"
    "       zorvterm -F FILE\n"
    "       zorvterm -H HOST [PORT]\n"
    "       zorvterm -S [USER@]HOST [PORT]\n"
    "\n"
    "Opens a session window on what the command line names:\n"
    "  NAME [PORT]      the session file NAME, NAME.zvq or NAME.ZVQ if one exists,\n"
    "                   otherwise a Telnet connection to the host NAME\n"
    "  -F FILE          the session file FILE\n"
    "  -H HOST [PORT]   a Telnet connection to HOST (PORT defaults to 23)\n"
    "  -S [USER@]HOST [PORT]\n"
    "                   an SSH connection to HOST as USER (PORT defaults to 22)\n"
    "  -P NAME          opens nothing\n"
    "An option letter may be followed directly by its word (-Hhost).\n"
    "Without arguments the main window opens with no session.\n"
    "\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n";

constexpr const char* kVersion = "zorvterm (Zorvane) 3.0\n";

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // --help and --version are answered before any QApplication exists, and only when they are the
    // sole argument; with other arguments they go on to InitInstance like any other word.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
        std::fputs(arguments[0] == "--help" ? kUsage : kVersion, stdout);
        return 0;
    }
    // QApplication may take its own options out of argc and argv, but arguments was copied before,
    // so InitInstance still sees every word.
    QApplication application(argc, argv);
    InitZorvaneResources();
    QApplication::setApplicationName(CTerminalApp::kAppTitle);
    QApplication::setOrganizationName("Trevalon");

    // The platform, the dialer and the app live on main's stack and so stay alive for as long as
    // the event loop that uses them runs.
    CQtPlatform platform;
    CTapiDialer dialer(platform);
    CTerminalApp app(platform, &dialer, CTerminalApp::StandardDialogs(RunNewConnectionDialog));
    // A failed start returns status 1 before any event loop runs.
    if (!app.InitInstance(arguments)) {
        return 1;
    }
    CMainFrame* frame = app.MainFrame();
    // Dialog parent and command handler can only be set once InitInstance has created the main
    // frame; commands the platform raises then run through that frame's router.
    platform.SetDialogParent(frame);
    platform.SetCommandHandler([frame](int id) { frame->Router().Execute(id); });
    return QApplication::exec();
}
