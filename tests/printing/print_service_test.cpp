// The print service against a private cupsd (started by
// print_service_test.sh, which names the phase): no destination, a raw
// default queue, and the service stopped or silent.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cups/cups.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "platform/cups_printing.h"
#include "platform/qt_print_service.h"
#include "session/session_printer.h"
#include "settings/session_schema.h"
#include "tests/common/test_platform.h"

namespace {

// Names the cupsd setup the shell script started; each slot skips unless the phase is its own.
QString Phase() {
    return qEnvironmentVariable("ZV_PRINT_PHASE");
}

QString WorkFile(const QString& name) {
    return qEnvironmentVariable("ZV_PRINT_WORK") + QLatin1Char('/') + name;
}

// Drawing jobs as PDF files in the work folder; no raw jobs.
class CPdfService : public IPrintService {
public:
    explicit CPdfService(QString path) : path_(std::move(path)) {}
    // Every drawing job writes a PDF to path_, whatever printer is chosen, so its text can be read
    // back with pdftotext.
    std::unique_ptr<IDrawingJob> CreateDrawingJob(const PrinterChoice&) override {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path_);
        return MakeDrawingJob(std::move(printer));
    }
    // Returning null makes every raw job fail.
    std::unique_ptr<IRawJob> OpenRawJob(const std::string&, const std::string&) override { return nullptr; }

private:
    QString path_;
};

// One session's engine and printer on a print service.
struct Rig {
    // The platform gets the service and default printer before the session printer is built from
    // it; the terminal is prepared and only then given the printer.
    explicit Rig(IPrintService& service) {
        platform.printService = &service;
        platform.defaultPrinterEntry = cups_printing::DefaultDestinationEntry();
        terminal.Prepare();
        printer = std::make_unique<CSessionPrinter>(terminal, platform, &service);
        printer->SetTitle("print test");
        terminal.SetPrinter(printer.get());
    }
    // printer is declared after terminal and is destroyed first, so the terminal is unhooked
    // before that.
    ~Rig() { terminal.SetPrinter(nullptr); }
    void Feed(const QByteArray& bytes) {
        terminal.Receive(reinterpret_cast<const uint8_t*>(bytes.constData()),
                         static_cast<size_t>(bytes.size()));
    }
    QStringList Messages() {
        QStringList texts;
        for (const auto& message : platform.messages) {
            texts << QString::fromStdString(message.text);
        }
        return texts;
    }
    QString Row(int row) const {
        const ScreenLine line = terminal.Screen().GetPageLine(row);
        // Reads one screen row, trimmed, to see what the terminal displayed instead of printing.
        return QString::fromUtf16(line.characters, terminal.Columns()).trimmed();
    }

    // Declared before terminal, which takes it in its constructor.
    CTestPlatform platform;
    CVT420Terminal terminal{platform};
    std::unique_ptr<CSessionPrinter> printer;
};

// Keeps only non-empty, trimmed lines; a timeout returns an empty list, which the callers' size
// checks reject.
QStringList PdfLines(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000)) {
        return {};
    }
    QStringList lines;
    for (const QString& line :
         QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    return lines;
}

// Waits (bounded) until the file holds `size` bytes; returns its contents.
QByteArray WaitForBytes(const QString& path, qsizetype size) {
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    // Polls for up to thirty seconds, processing events every 50 ms, because the queue's output
    // arrives after the job is handed over; on timeout the last read is returned and the size
    // check fails.
    while (timer.elapsed() < 30000) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
            if (bytes.size() >= size) {
                break;
            }
        }
        QTest::qWait(50);
    }
    return bytes;
}

}  // namespace

class PrintServiceTest : public QObject {
    Q_OBJECT
private slots:
    void noDestinationRefusesEveryJob();
    void defaultDestinationIsTheQueue();
    void transparentBytesReachTheRawQueueUnchanged();
    void drawnTextLandsOnPagesInOrder();
    void stoppedServiceFailsWithinTheTimeLimit();
};

// With no queue Qt would write a PDF file instead: the job is refused and
// the user is told.
void PrintServiceTest::noDestinationRefusesEveryJob() {
    if (Phase() != QLatin1String("empty")) {
        QSKIP("needs the service without queues");
    }
    CQtPrintService service;
    // An empty default entry means no destination is known.
    QCOMPARE(QString::fromStdString(cups_printing::DefaultDestinationEntry()), QString());
    QVERIFY(!service.CreateDrawingJob(PrinterChoice{}));
    std::string error;
    QVERIFY(!cups_printing::OpenRawJob({}, "x", error));
    QVERIFY(!error.empty());

    Rig rig(service);
    // A page print and a transparent print are both tried, each adding its own message in that
    // order.
    rig.printer->PrintPage();
    // ESC [ 5 i asks for transparent printing; with no printer the mode is refused, so the text
    // shows on screen and print mode stays 0.
    rig.Feed("\x1b[5ishown");
    QCOMPARE(rig.Messages(), (QStringList{"Cannot setup printer.", "Cannot initialize printer."}));
    QCOMPARE(rig.Row(0), QStringLiteral("shown"));
    QCOMPARE(rig.terminal.PrintMode(), 0);
}

void PrintServiceTest::defaultDestinationIsTheQueue() {
    if (Phase() != QLatin1String("queue")) {
        QSKIP("needs the raw queue");
    }
    // The default entry starts with the queue name and a comma.
    QVERIFY(QString::fromStdString(cups_printing::DefaultDestinationEntry()).startsWith("rawq,"));
    CQtPrintService service;
    QVERIFY(service.CreateDrawingJob(PrinterChoice{"", "rawq", {}}));
    QVERIFY(!service.CreateDrawingJob(PrinterChoice{"", "no-such-queue", {}}));
}

// Every byte value, in several 1024-byte blocks, and sequences that only
// look like the end of the mode.
void PrintServiceTest::transparentBytesReachTheRawQueueUnchanged() {
    if (Phase() != QLatin1String("queue")) {
        QSKIP("needs the raw queue");
    }
    QByteArray payload;
    // Sixteen rounds of all 256 values give 4096 bytes, four 1024-byte blocks.
    for (int round = 0; round < 16; ++round) {
        for (int b = 0; b < 256; ++b) {
            payload.append(static_cast<char>(b));
        }
    }
    // The literal is split so the hex escape ends at 9b instead of taking the 5 with it.
    payload.append(
        "\x1b[04i\x9b"
        "5x");
    CQtPrintService service;
    Rig rig(service);
    // Everything between ESC [ 5 i and ESC [ 4 i goes to the printer; the text after it lands on
    // row 0.
    rig.Feed("\x1b[5i" + payload + "\x1b[4iafter");
    QCOMPARE(rig.Row(0), QStringLiteral("after"));
    // Ends the job at once, so the bytes are sent before the wait below.
    rig.printer->EndJobNow();
    QVERIFY(rig.Messages().isEmpty());
    // ZV_RAW_OUT names the file the raw queue writes; a byte-for-byte comparison catches any lost,
    // changed or added byte.
    const QByteArray received = WaitForBytes(qEnvironmentVariable("ZV_RAW_OUT"), payload.size());
    QCOMPARE(received.size(), payload.size());
    QVERIFY(received == payload);
}

// Lines print once each at the left margin, in order; a line wider than
// the page continues on the next one.
void PrintServiceTest::drawnTextLandsOnPagesInOrder() {
    // The PDF checks need no queue, so they run in one phase only.
    if (Phase() != QLatin1String("queue")) {
        QSKIP("runs once");
    }
    const QString transparent = WorkFile("transparent.pdf");
    {
        CPdfService service(transparent);
        Rig rig(service);
        // With Redirect at 1 the transparent data goes to a drawing job, the only kind this
        // service makes.
        rig.terminal.Settings().SetInt(setting::Redirect, 1);
        // 300 x's make a line wider than the page, with END after them on the same line.
        rig.Feed("\x1b[5ialpha\r\nbeta\r\n" + QByteArray(300, 'x') + "END\r\n\x1b[4i");
        rig.printer->EndJobNow();
    }
    const QStringList lines = PdfLines(transparent);
    QVERIFY2(lines.size() >= 4, qPrintable(lines.join('|')));
    QCOMPARE(lines[0], QStringLiteral("alpha"));
    QCOMPARE(lines[1], QStringLiteral("beta"));
    // The wrapped part must break before 300 characters and hold only x's; the lines from the
    // third on hold all 300, and the last ends with END.
    QVERIFY2(lines[2].size() < 300 && lines[2].count('x') == lines[2].size(), qPrintable(lines[2]));
    QCOMPARE(lines.mid(2).join(QString()).count('x'), 300);
    QVERIFY(lines.last().endsWith(QStringLiteral("END")));

    const QString page = WorkFile("page.pdf");
    {
        CPdfService service(page);
        Rig rig(service);
        // ESC [ 24 ; 1 H moves to row 24, column 1, so the page has two top rows and the bottom
        // row, with the blank rows between dropped by PdfLines.
        rig.Feed("first row\r\nsecond row\x1b[24;1Hlast row");
        rig.printer->PrintPage();
        QVERIFY(rig.Messages().isEmpty());
    }
    QCOMPARE(PdfLines(page), (QStringList{"first row", "second row", "last row"}));
}

// A stopped service, and one that takes the connection but never answers,
// fail the job within the time limits instead of holding the session.
void PrintServiceTest::stoppedServiceFailsWithinTheTimeLimit() {
    if (Phase() != QLatin1String("stopped")) {
        QSKIP("needs the stopped service");
    }
    QElapsedTimer timer;
    timer.start();
    std::string error;
    QVERIFY(!cups_printing::OpenRawJob("rawq", "x", error));
    QVERIFY(!error.empty());
    QCOMPARE(QString::fromStdString(cups_printing::DefaultDestinationEntry()), QString());
    // With cupsd stopped, connecting fails and must do so within twice the connect timeout.
    QVERIFY(timer.elapsed() < cups_printing::kConnectTimeoutMs * 2);

    // A Unix socket that is listened on but never accepted or answered, so a client connects and
    // then waits for a reply.
    const QByteArray path = WorkFile("silent.sock").toLocal8Bit();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(listen(listener, 8) == 0);
    // cupsSetServer accepts a socket path and points this process's CUPS calls at the silent
    // listener.
    cupsSetServer(path.constData());
    timer.restart();
    QVERIFY(!cups_printing::OpenRawJob("rawq", "x", error));
    // One connect timeout plus two exchange timeouts, i.e. kConnectTimeoutMs +
    // kExchangeTimeoutSeconds × 2000 ms.
    const qint64 limit = cups_printing::kConnectTimeoutMs +
                         static_cast<qint64>(cups_printing::kExchangeTimeoutSeconds * 1000) * 2;
    QVERIFY2(timer.elapsed() < limit, qPrintable(QString::number(timer.elapsed())));
    timer.restart();
    // Looking up the default on the silent server must also give up within the limit and return
    // empty.
    QCOMPARE(QString::fromStdString(cups_printing::DefaultDestinationEntry()), QString());
    QVERIFY2(timer.elapsed() < limit, qPrintable(QString::number(timer.elapsed())));
    close(listener);
}

QTEST_MAIN(PrintServiceTest)
#include "print_service_test.moc"
