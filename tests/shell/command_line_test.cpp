// The command line: items as the shell split them, then what they open.
#include <QTest>
#include <set>

#include "shell/command_line.h"

using Kind = CommandLineTarget::Kind;
// Registers the enum with Qt's meta-type system so the data table can hold a Kind column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(Kind)

namespace {

// Copies each QString as UTF-8 in order, keeping empty items, so the parser sees exactly what the
// shell split (the "empty items are no words" row relies on this).
std::vector<std::string> Items(const QStringList& list) {
    std::vector<std::string> items;
    for (const QString& item : list) {
        items.push_back(item.toStdString());
    }
    return items;
}

// The files that exist for the resolution cases.
const std::set<std::string> kFiles = {"work", "lab.zvq", "OLD.ZVQ", "my session.zvq", "both", "both.zvq"};

}  // namespace

// QTest runs opens() once per row that opens_data() adds, pairing each with the matching fields.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void opens_data();
    void opens();
};

void CommandLineTest::opens_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("what");  // path or host
    // Only Host and SshHost rows have their port compared, so the 0 in Error rows is never
    // checked.
    QTest::addColumn<int>("port");

    // Plain host rows expect port 23 when none is given, while the -S rows expect 22.
    QTest::newRow("nothing") << QStringList{} << Kind::Nothing << "" << 23;
    QTest::newRow("file as named") << QStringList{"work"} << Kind::SessionFile << "work" << 23;
    // Both "both" and "both.zvq" exist, so this row shows the exact name is tried before adding an
    // extension.
    QTest::newRow("name as given wins over .zvq") << QStringList{"both"} << Kind::SessionFile << "both" << 23;
    QTest::newRow("then .zvq") << QStringList{"lab"} << Kind::SessionFile << "lab.zvq" << 23;
    QTest::newRow("then .ZVQ") << QStringList{"OLD"} << Kind::SessionFile << "OLD.ZVQ" << 23;
    // The lookup matches names exactly, so "Lab", "Lab.zvq" and "Lab.ZVQ" all miss and the item is
    // taken as a host.
    QTest::newRow("case kept: not a file, a host") << QStringList{"Lab"} << Kind::Host << "Lab" << 23;
    QTest::newRow("name with the extension is not upper-cased")
        << QStringList{"lab.zvq"} << Kind::SessionFile << "lab.zvq" << 23;
    QTest::newRow("one item with blanks")
        << QStringList{"my session"} << Kind::SessionFile << "my session.zvq" << 23;
    QTest::newRow("quotes removed") << QStringList{"\"work\""} << Kind::SessionFile << "work" << 23;
    QTest::newRow("host and port") << QStringList{"somehost", "2323"} << Kind::Host << "somehost" << 2323;
    QTest::newRow("-H with words") << QStringList{"-H", "h", "2323"} << Kind::Host << "h" << 2323;
    QTest::newRow("-h letter joined") << QStringList{"-hwork"} << Kind::Host << "work" << 23;
    QTest::newRow("-H skips files") << QStringList{"-H", "work"} << Kind::Host << "work" << 23;
    QTest::newRow("-F opens the name")
        << QStringList{"-F", "missing"} << Kind::SessionFile << "missing" << 23;
    QTest::newRow("-fwork") << QStringList{"-fwork"} << Kind::SessionFile << "work" << 23;
    QTest::newRow("last option wins") << QStringList{"-F", "-H", "x"} << Kind::Host << "x" << 23;
    // Even though "work" exists, -P resolves to Nothing, and -p with two words does the same.
    QTest::newRow("-P opens nothing") << QStringList{"-P", "work"} << Kind::Nothing << "" << 23;
    QTest::newRow("-p with two words") << QStringList{"-p", "a", "b"} << Kind::Nothing << "" << 23;
    QTest::newRow("empty items are no words")
        << QStringList{"", "work", ""} << Kind::SessionFile << "work" << 23;
    QTest::newRow("-S host") << QStringList{"-S", "h"} << Kind::SshHost << "h" << 22;
    QTest::newRow("-S user@host port")
        << QStringList{"-S", "me@h", "2222"} << Kind::SshHost << "me@h" << 2222;
    // With user "a@b" and host "h", opens() joins them back into "a@b@h".
    QTest::newRow("-s joined, last @ splits") << QStringList{"-sa@b@h"} << Kind::SshHost << "a@b@h" << 22;
    QTest::newRow("-S skips files") << QStringList{"-S", "work"} << Kind::SshHost << "work" << 22;

    // Malformed -S targets are expected to end as Error, whether parsing or resolution rejects
    // them.
    QTest::newRow("-S without a user before @") << QStringList{"-S", "@h"} << Kind::Error << "" << 0;
    QTest::newRow("-S without a host after @") << QStringList{"-S", "me@"} << Kind::Error << "" << 0;
    QTest::newRow("-S port not a number") << QStringList{"-S", "h", "ssh"} << Kind::Error << "" << 0;

    QTest::newRow("unknown option") << QStringList{"-X", "work"} << Kind::Error << "" << 0;
    QTest::newRow("a lone dash") << QStringList{"-"} << Kind::Error << "" << 0;
    QTest::newRow("three words") << QStringList{"a", "b", "c"} << Kind::Error << "" << 0;
    QTest::newRow("third word after a joined one") << QStringList{"-Ha", "b", "c"} << Kind::Error << "" << 0;
    QTest::newRow("-F with an argument") << QStringList{"-F", "work", "23"} << Kind::Error << "" << 0;
    QTest::newRow("port not a number") << QStringList{"-H", "h", "telnet"} << Kind::Error << "" << 0;
    QTest::newRow("port with trailing text") << QStringList{"h", "23x"} << Kind::Error << "" << 0;
    QTest::newRow("port 0") << QStringList{"h", "0"} << Kind::Error << "" << 0;
    QTest::newRow("port too large") << QStringList{"h", "65536"} << Kind::Error << "" << 0;
}

void CommandLineTest::opens() {
    QFETCH(QStringList, items);
    QFETCH(Kind, kind);
    QFETCH(QString, what);
    QFETCH(int, port);

    // An empty optional from the parser leaves the Error kind set just above.
    std::optional<CommandLineRequest> request = ParseCommandLine(Items(items));
    CommandLineTarget target;
    target.kind = Kind::Error;
    if (request) {
        // The lambda reports that a path exists only if it is in kFiles, so resolution never
        // depends on the real disk.
        target = ResolveCommandLine(*request, [](const std::string& path) { return kFiles.count(path) > 0; });
    }
    QCOMPARE(target.kind, kind);
    // The expected text is checked only for kinds that carry a path or host, so Nothing and Error
    // rows compare only the kind.
    if (kind == Kind::SessionFile) {
        QCOMPARE(QString::fromStdString(target.path), what);
    }
    if (kind == Kind::Host) {
        QCOMPARE(QString::fromStdString(target.host), what);
        QCOMPARE(target.port, port);
    }
    if (kind == Kind::SshHost) {
        // For example, user "me" and host "h" give "me@h", while an empty user gives just "h", as
        // for "-S h".
        const std::string named = target.user.empty() ? target.host : target.user + "@" + target.host;
        QCOMPARE(QString::fromStdString(named), what);
        QCOMPARE(target.port, port);
    }
}

// Builds a main() that runs the test without creating a Qt application object.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
