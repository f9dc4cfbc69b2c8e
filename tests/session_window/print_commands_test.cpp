// The print commands of a session window: what each prints, when each is
// enabled, the Printing Mode check mark and the "Printing" status pane.
#include <QTest>

#include "shell/command_ids.h"
#include "tests/common/recording_print_service.h"
#include "tests/session_window/view_fixture.h"

namespace {

// Asks the target's own update handler for the command's state; if no handler claims the id,
// qFatal aborts the whole run, so a missing handler cannot pass as a disabled command.
CommandState StateOf(ICommandTarget& target, int id) {
    CommandState state;
    if (!target.OnUpdateCommand(id, state)) {
        qFatal("no update handler for command %d", id);
    }
    return state;
}

// Takes the rows drawn for the given job (0 is the first job) and trims trailing blanks; an
// all-blank row becomes empty, because find_last_not_of gives npos and npos + 1 wraps to 0.
std::vector<std::string> Rows(const CRecordingPrintService& service, size_t job) {
    std::vector<std::string> rows = service.DrawnRows(job);
    for (std::string& row : rows) {
        row.erase(row.find_last_not_of(' ') + 1);
    }
    return rows;
}

// The service outlives the session, which ends its open jobs when it goes.
struct PrintServiceHolder {
    CRecordingPrintService service;
};

// PrintServiceHolder is listed first among the bases, so its service is built before ViewFixture
// and destroyed after it.
struct PrintFixture : PrintServiceHolder, ViewFixture {
    PrintFixture() {
        // The service and the default printer entry are set before any test runs a print command.
        platform.printService = &service;
        platform.defaultPrinterEntry = "rawq,,";
    }
};

}  // namespace

class CPrintCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void pageAllAndSelectionPrintTheirLines();
    void printCommandsWaitWhilePrinting();
    void printingModeStartsAndStopsAutoPrint();
};

void CPrintCommandsTest::pageAllAndSelectionPrintTheirLines() {
    PrintFixture f;
    std::string text;
    for (int i = 0; i < 30; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    f.Feed(text + "last");  // 7 lines go to the history
    f.doc.SetTitle(QStringLiteral("host1"));

    // Jobs are numbered in the order issued: 0 page, 1 all, 2 Print without a selection, 3 Print
    // Selection, 4 Print with a selection.
    QVERIFY(f.doc.OnCommand(cmd::kPrintPage));
    QVERIFY(f.doc.OnCommand(cmd::kPrintAll));
    QVERIFY(!StateOf(*f.view, cmd::kPrintSelection).enabled);
    QVERIFY(f.view->OnCommand(cmd::kPrint));  // no selection: the page
    f.view->SetSelection(ViewSelection{10, 4, 8, 2, false});
    QVERIFY(StateOf(*f.view, cmd::kPrintSelection).enabled);
    QVERIFY(f.view->OnCommand(cmd::kPrintSelection));
    QVERIFY(f.view->OnCommand(cmd::kPrint));  // a selection: the selection

    // Five commands succeeded, so five drawing jobs.
    QCOMPARE(f.service.drawings.size(), size_t(5));
    const std::vector<std::string> page = Rows(f.service, 0);
    QCOMPARE(page.size(), size_t(24));
    QCOMPARE(page.front(), std::string("line 7"));
    QCOMPARE(page.back(), std::string("last"));
    QCOMPARE(f.service.drawings[0].document, std::string("host1"));
    const std::vector<std::string> all = Rows(f.service, 1);
    QCOMPARE(all.size(), size_t(31));
    QCOMPARE(all.front(), std::string("line 0"));
    QCOMPARE(Rows(f.service, 2), page);
    const std::vector<std::string> selection{"line 8", "line 9", "line 10"};
    QCOMPARE(Rows(f.service, 3), selection);
    QCOMPARE(Rows(f.service, 4), selection);
    // None of the prints showed a message.
    QVERIFY(f.platform.messages.empty());
}

// Print mode not 0 (auto print, printer controller): the on-demand prints
// and Print Setup are off; the pane says "Printing".
void CPrintCommandsTest::printCommandsWaitWhilePrinting() {
    // The commands the document answers for; Print and Print Selection are the view's and are
    // checked separately.
    const int ids[] = {cmd::kPrintPage, cmd::kPrintAll, cmd::kPrintSetup};
    // The auto print sequence and the printer controller sequence, each tried on a fresh fixture
    // so the first cannot leave print mode on for the second.
    for (const char* start : {"\x1b[?5i", "\x1b[5i"}) {
        PrintFixture f;
        // A selection is made first so that Print is enabled beforehand and its disabling below is
        // meaningful.
        f.view->SetSelection(ViewSelection{0, 0, 0, 5, false});
        for (int id : ids) {
            QVERIFY(StateOf(f.doc, id).enabled);
        }
        QVERIFY(StateOf(*f.view, cmd::kPrint).enabled);
        QCOMPARE(f.doc.PaneText(cmd::kPanePrinting), QString());
        f.Feed(start);
        for (int id : ids) {
            QVERIFY2(!StateOf(f.doc, id).enabled, start);
        }
        QVERIFY(!StateOf(*f.view, cmd::kPrint).enabled);
        QVERIFY(!StateOf(*f.view, cmd::kPrintSelection).enabled);
        // Printing Mode itself stays enabled while printing, so it can still be switched off.
        QVERIFY(StateOf(f.doc, cmd::kPrintingMode).enabled);
        QCOMPARE(f.doc.PaneText(cmd::kPanePrinting), QStringLiteral("Printing"));
    }
}

// The menu switches auto print; the printer controller's job is left alone.
void CPrintCommandsTest::printingModeStartsAndStopsAutoPrint() {
    PrintFixture f;
    QVERIFY(!StateOf(f.doc, cmd::kPrintingMode).checked);
    QVERIFY(f.doc.OnCommand(cmd::kPrintingMode));
    QVERIFY(StateOf(f.doc, cmd::kPrintingMode).checked);
    // Auto print prints "one" as a line; ESC[5i then starts the printer controller, which receives
    // "raw" as raw bytes.
    f.Feed("one\r\n\x1b[5iraw");
    QVERIFY(f.doc.OnCommand(cmd::kPrintingMode));  // off while the controller runs
    QVERIFY(!StateOf(f.doc, cmd::kPrintingMode).checked);
    // ESC[4i ends the controller; with auto print already off, "two" is not printed, so job 0
    // holds only "one".
    f.Feed("\x1b[4itwo\r\n");
    // Ends the open drawing job at once, so its ended flag can be checked.
    f.doc.Session().Printer().EndJobNow();
    QCOMPARE(Rows(f.service, 0), std::vector<std::string>{"one"});
    QVERIFY(f.service.drawings[0].ended);
    QCOMPARE(f.service.raws.at(0).bytes, std::string("raw"));
    QCOMPARE(f.doc.PaneText(cmd::kPanePrinting), QString());

    // Without a printer, turning Printing Mode on fails: the mark stays off and one message is
    // shown.
    f.service.hasPrinter = false;
    QVERIFY(f.doc.OnCommand(cmd::kPrintingMode));
    QVERIFY(!StateOf(f.doc, cmd::kPrintingMode).checked);
    QCOMPARE(f.platform.messages.size(), size_t(1));
    QCOMPARE(f.platform.messages[0].text, std::string("Cannot setup printer."));
}

QTEST_MAIN(CPrintCommandsTest)
#include "print_commands_test.moc"
