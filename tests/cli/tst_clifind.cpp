/*
 * Checks the find command end to end on a small data folder with two projects, an archive and a
 * history. The test bodies call use() to build that folder, pass arguments to cli() and compare
 * the returned output, error text and exit code. The clock is pinned before a test or data row
 * runs, because the history line that done writes carries the time. The folder, settings store and
 * pinned clock are shared state, undone in cleanup(), so rows that change data do not affect later
 * ones.
 */
#include "clifolder.h"

#include "core/clock.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace clitest;
using namespace testsupport;

// zorvane-cli find: the lines Find finds, printed as list prints items, with
// numbers that done takes, and grep's exit codes.
class CliFindTest : public QObject {
    Q_OBJECT

private:
    // Empty until a test calls use(), and emptied again by cleanup().
    std::unique_ptr<CliFolder> folder;

    // Called from the test bodies after init() has pinned the clock.
    void use()
    {
        // The 5 matches the pinned day, 5 March. The "-----" line takes no number: in Home the
        // goat line is the fourth line but item 3, and in Work the order is item 1.
        folder = folderInUse({{QStringLiteral("Home"),
                               {"Buy milk", "^Café au lait", "-----", "\u00B1Milk the goat"}},
                              {QStringLiteral("Work"), {"-----", "Order MILK for the office"}}},
                             5);
        writeBytes(folder->path("Home_Archive.txt"), utf16File({"Old milk"}));
        // Stored oldest first, so the expected output, with 06.03 above 05.03, shows that find
        // prints history newest first.
        writeBytes(folder->path("Home_History.txt"),
                   utf16File({"05.03,14:07 - x milk one", "06.03,09:00 - x milk two"}));
    }

private slots:
    void initTestCase() { useTestRuntimeFolder(); }

    void init() { pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7))); }

    void cleanup()
    {
        folder.reset();
        removeSettingsStore();
        unpinClock();
    }

    void findPrintsWhatItFindsInFindsOrder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        // Expected order is list items project by project, then archive, then history. "MILK" in
        // Work is found by "milk", so case does not matter.
        QTest::newRow("everything") << QStringList {"find", "milk"}
                                    << "Home   1   Buy milk\n"
                                       "Home   3 \u00B1 Milk the goat\n"
                                       "Work   1   Order MILK for the office\n"
                                       "Home  archive: Old milk\n"
                                       "Home  history: 06.03,09:00 - x milk two\n"
                                       "Home  history: 05.03,14:07 - x milk one\n";
        QTest::newRow("lists only") << QStringList {"find", "--lists-only", "MILK"}
                                    << "Home   1   Buy milk\n"
                                       "Home   3 \u00B1 Milk the goat\n"
                                       "Work   1   Order MILK for the office\n";
        QTest::newRow("one project") << QStringList {"find", "milk", "--project", "work"}
                                     << "Work   1   Order MILK for the office\n";
        // The words stand in the other order than in the line, and "cafe" has no accent. The
        // leading ^ of the stored line is printed as x.
        QTest::newRow("accents, done line, several words")
            << QStringList {"find", "lait", "cafe"} << "Home   2 x Café au lait\n";
        // The double quotes are part of the argument itself, as find receives it.
        QTest::newRow("phrase") << QStringList {"find", "\"the goat\""}
                                << "Home   3 \u00B1 Milk the goat\n";
    }

    void findPrintsWhatItFindsInFindsOrder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        use();
        const CliRun run = cli(arguments);
        // Compared first, so that a failing command shows its error text rather than just a
        // difference in output.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
    }

    void numbersFromFindAreTakenByDone()
    {
        use();
        QCOMPARE(cli({"find", "goat"}).exitCode, 0);
        const CliRun done = cli({"done", "Home", "3"});
        QCOMPARE(done.exitCode, 0);
        // Completed and written back without its line: only its history line is found.
        QCOMPARE(cli({"find", "goat", "--lists-only"}).exitCode, 1);
        const CliRun again = cli({"find", "goat"});
        QVERIFY2(again.out.endsWith(QStringLiteral("x Milk the goat\n")), qPrintable(again.out));
        // Lists are printed before history, so output that starts with the history line has no
        // list item left in it. The time is the pinned 14:07.
        QVERIFY(again.out.startsWith(QStringLiteral("Home  history: 05.03,14:07 - x")));
    }

    void jsonNamesWhereEachLineLies()
    {
        use();
        // Both words must match: three list lines and the archive have "milk", but just the older
        // history line also has "one".
        const CliRun run = cli({"find", "milk", "one", "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray found =
            QJsonDocument::fromJson(run.out.toUtf8()).object().value("found").toArray();
        // Must come before found[0]; a failed QCOMPARE leaves the test, so an empty array is not
        // indexed.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].toObject().value("in").toString(), QStringLiteral("history"));
        QCOMPARE(found[0].toObject().value("project").toString(), QStringLiteral("Home"));
        const CliRun list = cli({"find", "milk", "--json", "--lists-only", "--project", "Home"});
        const QJsonObject first = QJsonDocument::fromJson(list.out.toUtf8())
                                      .object()
                                      .value("found")
                                      .toArray()
                                      .first()
                                      .toObject();
        QCOMPARE(first.value("number").toInt(), 1);
        // "Buy milk" stands above Home's "-----" line, which makes it part of the backlog.
        QCOMPARE(first.value("part").toString(), QStringLiteral("backlog"));
        QCOMPARE(first.value("in").toString(), QStringLiteral("list"));
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        // Finding nothing gives 1 with no error text. An unknown project also gives 1 but says so,
        // while wrong arguments give 2.
        QTest::newRow("nothing found") << QStringList {"find", "bread"} << 1 << "";
        QTest::newRow("nothing found, json") << QStringList {"find", "bread", "--json"} << 1 << "";
        QTest::newRow("unknown project")
            << QStringList {"find", "milk", "--project", "Garden"} << 1 << "no project named";
        QTest::newRow("no text") << QStringList {"find"} << 2 << "the text to find is missing";
        QTest::newRow("blank text")
            << QStringList {"find", " "} << 2 << "the text to find is missing";
        QTest::newRow("option of another command")
            << QStringList {"find", "milk", "--backlog"} << 2 << "unknown option --backlog";
        QTest::newRow("lists-only elsewhere")
            << QStringList {"list", "Home", "--lists-only"} << 2 << "unknown option --lists-only";
    }

    void exitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        use();
        const QMap<QString, QByteArray> before = folder->snapshot();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // An empty expected text demands an empty error output; otherwise a part of the message is
        // enough.
        QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), qPrintable(run.err));
        if (exitCode != 0)
            QCOMPARE(run.out.contains(u"milk"), false);
        // The snapshot from before the command must still match, so these runs leave the data
        // folder as it was.
        QCOMPARE(folder->snapshot(), before);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here, after it.
ZORVANE_TEST_MAIN_GUILESS(CliFindTest)
#include "tst_clifind.moc"
