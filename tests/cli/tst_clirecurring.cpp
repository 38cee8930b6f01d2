/*
 * Runs the recurring command of zorvane-cli against a project folder made anew for each test, and
 * checks the exit code, the messages and the files left behind. The clock is pinned before the
 * folder is made, because what is due depends on today's date. A function ending in _data supplies
 * rows to the test of the same name, and init and cleanup run around each row. Exit code 0 means
 * done, 1 an item number that does not exist, 2 a command line that is wrong.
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

// zorvane-cli recurring: the project's recurring items listed, added and removed.
class CliRecurringTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CliFolder> folder;

    // The raw bytes, so a comparison with utf16File covers the encoding as well as the text.
    QByteArray recurringFile() const { return readBytes(folder->path("Home_Recurring.txt")); }

private slots:
    void initTestCase() { useTestRuntimeFolder(); }

    // Monday 4 January 2027.
    void init()
    {
        pinClock(QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
        // The last argument is the stored day of the month. It equals the pinned day, so no daily
        // reset runs in between. Home starts with one open item, as the marker line "-----" is not
        // counted.
        folder = folderInUse({{QStringLiteral("Home"), {"-----", "Call Ann"}}}, 4);
    }

    void cleanup()
    {
        // Qt Test calls this after a failed test too, so the pinned clock and the settings do not
        // leak into the next one.
        folder.reset();
        removeSettingsStore();
        unpinClock();
    }

    // Each way of giving a period, stored as its code; one that falls due
    // today goes into the list at once, counted, the others wait.
    void addTakesEveryFormOfPeriod_data()
    {
        // The expected line is the period's code, the date and the text, parted by tabs. An item
        // put into the list today carries today's date, one that waits carries the day before.
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("line");  // the file's line
        QTest::addColumn<bool>("dueToday");
        QTest::newRow("day") << "day"
                             << "d\t2027-01-04\tWater" << true;
        // Full and short weekday names are both taken. The digits after w count from Monday as 1,
        // so Monday and Thursday give w14.
        QTest::newRow("weekdays by their names") << "week:Monday,thu"
                                                 << "w14\t2027-01-04\tWater" << true;
        // Friday is w5. Today is Monday, so the date stored is Sunday 3 January.
        QTest::newRow("a week without today") << "week:fri"
                                              << "w5\t2027-01-03\tWater" << false;
        // m31 stands for the last day of a month, as the listing below words it, and today is only
        // the 4th.
        QTest::newRow("the month's last day") << "month:31"
                                              << "m31\t2027-01-03\tWater" << false;
        // Counting starts with the day of adding, so the item is due at once.
        QTest::newRow("every 3 days") << "days:3"
                                      << "n3\t2027-01-04\tWater" << true;
        // m4 is the 4th of the month, which is today.
        QTest::newRow("the file's own code") << "m4"
                                             << "m4\t2027-01-04\tWater" << true;
    }

    void addTakesEveryFormOfPeriod()
    {
        QFETCH(QString, period);
        QFETCH(QString, line);
        QFETCH(bool, dueToday);
        const CliRun run = cli({"recurring", "Home", "add", period, "Water"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(recurringFile(), utf16File({line}));
        const QStringList list = dueToday ? QStringList {"-----", "Call Ann", "Water"}
                                          : QStringList {"-----", "Call Ann"};
        // Only the start of the file is compared, which a list with one line too many would pass
        // as well. The open count checked next tells the two apart: 1 for Call Ann alone, 2 with
        // Water.
        QCOMPARE(readBytes(folder->path("Home.txt")).startsWith(utf16File(list)), true);
        QCOMPARE(folder->countersOnDisk("Home").open, dueToday ? 2 : 1);
        // Added a second time, nothing changes.
        QCOMPARE(cli({"recurring", "Home", "add", period, "Water"}).exitCode, 0);
        // The same period and text again is accepted with exit code 0, but makes no second line
        // and no second list entry.
        QCOMPARE(recurringFile(), utf16File({line}));
        QCOMPARE(folder->countersOnDisk("Home").open, dueToday ? 2 : 1);
    }

    void listAndRemoveNumberTheReadableItems()
    {
        writeBytes(folder->path("Home_Recurring.txt"),
                   utf16File({"w13\t2027-01-04\tGym", "zz damaged", "m31\t2026-12-31\tRent"}));
        CliRun run = cli({"recurring", "Home"});
        QCOMPARE(run.exitCode, 0);
        // The period column is as wide as its longest text plus two spaces: 27 + 2 = 29 here, so
        // the 22 characters of the first row are followed by 7 spaces.
        QCOMPARE(run.out,
                 QStringLiteral(" 1  Every week on Mon, Wed       2027-01-04  Gym\n"
                                " 2  Every month on its last day  2026-12-31  Rent\n"));
        // The project is found whatever the case of its name, and "list" spelled out does what
        // leaving out the action does.
        run = cli({"recurring", "home", "list", "--json"});
        const QJsonArray items =
            QJsonDocument::fromJson(run.out.toUtf8()).object().value("recurring").toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).toObject().value("period").toString(), QStringLiteral("m31"));
        QCOMPARE(items.at(1).toObject().value("every").toString(),
                 QStringLiteral("Every month on its last day"));
        QCOMPARE(items.at(1).toObject().value("lastAdded").toString(),
                 QStringLiteral("2026-12-31"));

        QCOMPARE(cli({"recurring", "Home", "remove", "2"}).exitCode, 0);
        // The line it could not read stays.
        QCOMPARE(recurringFile(), utf16File({"w13\t2027-01-04\tGym", "zz damaged"}));
        // Gym is now the only readable item, so 2 names nothing, although the file still has a
        // second line.
        run = cli({"recurring", "Home", "remove", "2"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains(QStringLiteral("Home has no recurring item 2")));
        QCOMPARE(recurringFile(), utf16File({"w13\t2027-01-04\tGym", "zz damaged"}));
    }

    void aWrongCommandLineChangesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no project") << QStringList {"recurring"} << "the project is missing";
        QTest::newRow("no such action")
            << QStringList {"recurring", "Home", "edit"} << "is no action of recurring";
        QTest::newRow("no period")
            << QStringList {"recurring", "Home", "add"} << "the period is missing";
        QTest::newRow("no such period")
            << QStringList {"recurring", "Home", "add", "week:funday", "x"} << "is no period";
        // 31 is accepted above, so this row sits just past the upper limit.
        QTest::newRow("month day 32")
            << QStringList {"recurring", "Home", "add", "month:32", "x"} << "is no period";
        QTest::newRow("no text") << QStringList {"recurring", "Home", "add", "day"}
                                 << "the item's text is missing";
        QTest::newRow("remove without a number")
            << QStringList {"recurring", "Home", "remove", "one"} << "remove takes the number";
        // The command would be complete without --json, so the option alone causes the refusal.
        QTest::newRow("--json with add")
            << QStringList {"recurring", "Home", "add", "day", "x", "--json"}
            << "--json goes with list";
    }

    void aWrongCommandLineChangesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        // The snapshot maps file names to contents, so a newly made Home_Recurring.txt would show
        // up as a difference too.
        const auto before = folder->snapshot();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(problem), qPrintable(run.err));
        QCOMPARE(folder->snapshot(), before);
    }
};

ZORVANE_TEST_MAIN_GUILESS(CliRecurringTest)
#include "tst_clirecurring.moc"
