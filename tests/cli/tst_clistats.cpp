/*
 * Runs the stats command over two small projects with a known history, and checks its text, CSV
 * and JSON output and its refusals. The tests that need data call use() first, which writes the
 * history and archive files by hand; init has pinned the clock by then, and the range of days or
 * weeks shown ends at that date. The expected numbers all follow from those few history lines, so
 * a change in use() has to be carried into the rows and the JSON checks.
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

// zorvane-cli stats: the figures of the Statistics screen, as text, CSV and JSON.
class CliStatsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CliFolder> folder;

    // Today is Thursday 5 March 2026. Home: 2 yesterday, 1 today (and one
    // undone); Work: 1 on Monday 23 February, in last week.
    void use()
    {
        // Items on both sides of the marker line are open: two in Home and one in Work make the
        // "Open 3" expected below.
        folder = folderInUse({{QStringLiteral("Home"), {"Buy milk", "-----", "Call Ann"}},
                              {QStringLiteral("Work"), {"-----", "Report"}}},
                             5);
        writeBytes(folder->path("Home_History.txt"),
                   utf16File({"04.03,09:00 - x one", "04.03,09:30 - \u00BB two",
                              "05.03,08:00 - a three", "05.03,08:00 - x three",
                              "05.03,08:10 - x four", "05.03,08:11 - \u00AB four"}));
        writeBytes(folder->path("Home_Archive.txt"), utf16File({"three"}));
        // 23 February 2026 is the Monday that starts ISO week 9, so this falls in the week before
        // today's.
        writeBytes(folder->path("Work_History.txt"), utf16File({"23.02,17:00 - x report"}));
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

    void statsPrintsTheFigures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("head");  // the first line
        QTest::addColumn<QString>("tail");  // the last lines
        QTest::addColumn<int>("lines");
        // 32 lines are the heading, 30 days and the line of totals.
        QTest::newRow("every project by day")
            << QStringList {"stats"} << "Completions per day, every project:"
            << "2026-03-04 Wed     2\n"
               "2026-03-05 Thu     1\n"
               "Open 3, completed 4, archived 1"
            << 32;
        // 28 lines are the heading, 26 weeks and the totals. A week without completions still gets
        // its line, as W10 does here.
        QTest::newRow("one project by week, named ignoring case")
            << QStringList {"stats", "work", "--by", "week"} << "Completions per week, Work:"
            << "2026-W09  from 2026-02-23     1\n"
               "2026-W10  from 2026-03-02     0\n"
               "Open 1, completed 1, archived 0"
            << 28;
        // CSV has a header and 30 days but no totals, hence 31. Its lines end in CR LF, and the
        // test splits at LF, so a CR stays at the end of each expected line.
        QTest::newRow("CSV by day") << QStringList {"stats", "--csv"} << "date,completed\r"
                                    << "2026-03-04,2\r\n2026-03-05,1\r" << 31;
        // A header and 26 weeks. W09 has Work's one completion, W10 the 2 + 1 of Home.
        QTest::newRow("CSV by week")
            << QStringList {"stats", "--by=week", "--csv"} << "week,start,completed\r"
            << "2026-W09,2026-02-23,1\r\n2026-W10,2026-03-02,3\r" << 27;
    }

    void statsPrintsTheFigures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(int, lines);
        use();
        const CliRun run = cli(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.endsWith(u'\n'));
        // The final newline is cut off first, otherwise the split would yield an empty extra entry
        // and the line count would be one too high.
        const QStringList printed = run.out.chopped(1).split(u'\n');
        QCOMPARE(printed.size(), lines);
        QCOMPARE(printed.first(), head);
        // Takes as many lines from the end as the tail has. With two newlines in the tail and 32
        // lines printed, that is mid(29), the last three.
        QCOMPARE(printed.mid(printed.size() - tail.count(u'\n') - 1).join(u'\n'), tail);
    }

    void statsJsonKeepsItsFields()
    {
        use();
        const CliRun run = cli({"stats", "Home", "--json", "--by", "week"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(document.value("project").toString(), QStringLiteral("Home"));
        QCOMPARE(document.value("by").toString(), QStringLiteral("week"));
        QCOMPARE(document.value("today").toString(), QStringLiteral("2026-03-05"));
        const QJsonArray bars = document.value("bars").toArray();
        QCOMPARE(bars.size(), 26);
        // Whole objects are compared, so an added or renamed field fails here. The 3 is Home's
        // week: 2 on Wednesday and 1 on Thursday.
        QCOMPARE(bars.last().toObject(),
                 QJsonObject({{"start", "2026-03-02"}, {"week", "2026-W10"}, {"completed", 3}}));
        QCOMPARE(document.value("open").toInt(), 2);
        QCOMPARE(document.value("completed").toInt(), 3);
        QCOMPARE(document.value("archived").toInt(), 1);
        const QJsonObject all =
            QJsonDocument::fromJson(cli({"stats", "--json"}).out.toUtf8()).object();
        // The key has to be there with the value null: for a missing key Qt returns an undefined
        // value, for which isNull() is false.
        QVERIFY(all.value("project").isNull());
        // Without --by the bars are days, and a day's bar has no "week" field.
        QCOMPARE(all.value("bars").toArray().last().toObject(),
                 QJsonObject({{"start", "2026-03-05"}, {"completed", 1}}));
    }

    void statsRefusesWhatItCannotDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("--by month")
            << QStringList {"stats", "--by", "month"} << 2 << "zorvane-cli: --by takes day or week";
        QTest::newRow("two projects") << QStringList {"stats", "Home", "Work"} << 2
                                      << "zorvane-cli: only one project is taken";
        QTest::newRow("csv and json") << QStringList {"stats", "--csv", "--json"} << 2
                                      << "zorvane-cli: --csv and --json exclude each other";
        // The option exists for stats only, so projects reports it as unknown.
        QTest::newRow("--csv elsewhere")
            << QStringList {"projects", "--csv"} << 2 << "zorvane-cli: unknown option --csv";
        // The command line is well formed here and only the project is missing, hence exit code 1
        // rather than 2.
        QTest::newRow("no such project")
            << QStringList {"stats", "Garden"} << 1 << "zorvane-cli: there is no project named";
    }

    void statsRefusesWhatItCannotDo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        use();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
        // A refusal goes to the error output alone, so a script reading the figures gets nothing.
        QCOMPARE(run.out, QString());
    }

    void helpNamesIt()
    {
        // use() is not called, so the help has to come without a project folder set up by this
        // test.
        const CliRun run = cli({"--help"});
        QVERIFY(run.out.contains(
            QStringLiteral("  stats [PROJECT] [--by day|week] [--csv | --json]\n")));
    }
};

ZORVANE_TEST_MAIN_GUILESS(CliStatsTest)
#include "tst_clistats.moc"
