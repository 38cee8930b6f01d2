/*
 * Checks how completions are counted from history files and spread over days and weeks. History
 * lines carry a day and a month but no year, so the counting has to find the year from the order
 * of the lines, the date last written and today; many rows test just that. A row's lines become
 * bytes for countHistoryBytes, which fills a CompletionStats whose today is set beforehand. The
 * larger tests go through files, with countStatistics for given paths and statisticsOf for a
 * store, and figures turns a result into one short string to compare.
 */
#include "core/clock.h"
#include "store/projecttable.h"
#include "store/statistics.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// The figures that are not zero: "d<days back>=n", "w<weeks back>=n", then
// "c=<completed in all>", so a failure shows where a completion went.
QString figures(const CompletionStats &stats)
{
    // The arrays run from the oldest day or week to the current one, so the last entry is printed
    // first, as d0 or w0. With 30 days, index 28 reads d1. The total is added even when it is
    // zero, so an empty history gives c=0 and not an empty string.
    QStringList parts;
    for (int i = StatsDays - 1; i >= 0; --i) {
        if (stats.perDay[size_t(i)])
            parts << QStringLiteral("d%1=%2").arg(StatsDays - 1 - i).arg(stats.perDay[size_t(i)]);
    }
    for (int i = StatsWeeks - 1; i >= 0; --i) {
        if (stats.perWeek[size_t(i)])
            parts << QStringLiteral("w%1=%2").arg(StatsWeeks - 1 - i).arg(stats.perWeek[size_t(i)]);
    }
    parts << QStringLiteral("c=%1").arg(stats.completed);
    return parts.join(u' ');
}

QString at(const char *stamp, const char *rest)
{
    // The stamp is plain ASCII, but the rest may hold », « or →, so it is decoded as UTF-8.
    return QString::fromLatin1(stamp) + QStringLiteral(" - ") + QString::fromUtf8(rest);
}

}  // namespace

class StatisticsTest : public QObject {
    Q_OBJECT

private slots:
    void historyFigures_data();
    void historyFigures();
    void longFileReadInStretches_data();
    void longFileReadInStretches();
    void windowsEndTodayAndWeeksStartOnMonday();
    void folderTotalsOneProjectAndMissingFiles();
};

void StatisticsTest::historyFigures_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("lastWritten");  // invalid: today
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    const QDate wed(2026, 3, 4);  // a Wednesday; its week began on Monday 2 March
    QTest::newRow("empty history") << wed << QDate() << QStringList() << "c=0";
    // Four lines, three completions: the a and the x of Old share stamp and text and count as one.
    // Both days lie in the week of 2 March, hence w0=3.
    QTest::newRow("completed, moved to end, archived: one each")
        << wed << QDate()
        << QStringList {at("04.03,09:00", "x Buy milk"), at("04.03,09:01", "\u00BB Call Ann"),
                        at("03.03,22:00", "a Old"), at("03.03,22:00", "x Old")}
        << "d0=2 d1=1 w0=3 c=3";
    QTest::newRow("the marker moved to the end is no completion")
        << wed << QDate() << QStringList {at("04.03,09:00", "\u00BB -----")} << "c=0";
    QTest::newRow("edited lines count nothing")
        << wed << QDate() << QStringList {at("04.03,09:00", "e Milk \u2192 Oat milk")} << "c=0";
    QTest::newRow("an undone completion and an undone archive are taken back")
        << wed << QDate()
        << QStringList {at("04.03,09:00", "x Buy milk"), at("04.03,09:01", "\u00AB Buy milk"),
                        at("04.03,09:02", "a Old"), at("04.03,09:02", "x Old"),
                        at("04.03,09:03", "\u00AB Old")}
        << "c=0";
    QTest::newRow("undone, then done again, counts once")
        << wed << QDate()
        << QStringList {at("04.03,09:00", "x Buy milk"), at("04.03,09:01", "\u00AB Buy milk"),
                        at("04.03,09:02", "x Buy milk")}
        << "d0=1 w0=1 c=1";
    // An undo is matched by its text. No completion of Buy bread comes before it, so that of Buy
    // milk stays.
    QTest::newRow("an undone addition takes back no other item's completion")
        << wed << QDate()
        << QStringList {at("04.03,09:00", "x Buy milk"), at("04.03,09:01", "\u00AB Buy bread")}
        << "d0=1 w0=1 c=1";
    // What remains is the completion of 4 March. Had the undo taken back the later one, the result
    // would read d1=1.
    QTest::newRow("an undo takes back only the completion before it")
        << wed << QDate()
        << QStringList {at("03.03,09:00", "x Buy milk"), at("04.03,09:01", "\u00AB Buy milk"),
                        at("04.03,09:02", "x Buy milk")}
        << "d0=1 w0=1 c=1";
    // 300 edited lines stand between the completion and its undo, which is too far apart for the
    // two to be paired, so d1=1 stays.
    QStringList longAfter {at("03.03,09:00", "x Buy milk")};
    for (int i = 0; i < 300; ++i)
        longAfter << at("04.03,09:00", "e a \u2192 b");
    longAfter << at("04.03,10:00", "\u00AB Buy milk");
    QTest::newRow("an undo reaches back no further than a session's steps")
        << wed << QDate() << longAfter << "d1=1 w0=1 c=1";
    // Counted from 4 March, 3 February is 29 days back and the oldest of the 30 bars; 2 February
    // is one day too old. Both lie in the week that began on Monday 2 February, hence w4=2.
    QTest::newRow("day edges: 29 days back is the first bar, 30 only in the weeks")
        << wed << QDate() << QStringList {at("02.02,23:59", "x a"), at("03.02,00:00", "x b")}
        << "d29=1 w4=2 c=2";
    // The oldest of the 26 weeks begins on Monday 8 September 2025. The line of the day before
    // falls out of the weeks but still counts in the total, so c is 4. One minute parts the last
    // two lines, yet they land in w1 and w0.
    QTest::newRow("week edges: Sunday is last week, the 26th week back is out")
        << wed << QDate()
        << QStringList {at("07.09,12:00", "x out"), at("08.09,00:00", "x first week"),
                        at("01.03,23:59", "x Sunday"), at("02.03,00:00", "x Monday")}
        << "d2=1 d3=1 w0=1 w1=1 w25=1 c=4";
    QTest::newRow("over the year's end")
        << QDate(2026, 1, 2) << QDate()
        << QStringList {at("30.12,10:00", "x a"), at("02.01,08:00", "x b")} << "d0=1 d3=1 w0=2 c=2";
    // Read from the end, 04.03 is today, 10.06 must then be June of last year, and 03.03 lies
    // before that June. Taken by itself, 03.03 would wrongly show as yesterday, d1=1.
    QTest::newRow("a line of last year on today's day and month stays last year's")
        << wed << QDate()
        << QStringList {at("03.03,10:00", "x a year ago"), at("10.06,10:00", "x June"),
                        at("04.03,10:00", "x today")}
        << "d0=1 w0=1 c=3";
    // 15.02 is this year's, 17 days back. The line before it bears a later day of the year, 02.03,
    // so it belongs to last year and counts in the total alone.
    QTest::newRow("a project that lay still for a year between two lines")
        << wed << QDate()
        << QStringList {at("02.03,10:00", "x last year"), at("15.02,10:00", "x this year")}
        << "d17=1 w3=1 c=2";
    // The date last written limits the last line: 03.03 is then in 2025, outside both windows.
    // Without that date it would count as yesterday.
    QTest::newRow("a history written last a year ago")
        << wed << QDate(2025, 3, 10) << QStringList {at("03.03,10:00", "x a year ago")} << "c=1";
    // The limit is the earlier of the two dates. With today at 4 March, 05.03 can only be last
    // year's, though the file's date would allow this year's.
    QTest::newRow("a file written after today (a clock ahead) ends today")
        << wed << QDate(2026, 3, 20) << QStringList {at("05.03,10:00", "x tomorrow?")} << "c=1";
    // Neither 2026 nor 2025 has a 29 February; the latest one before today is in 2024, far outside
    // both windows.
    QTest::newRow("29 February in a year without one is four years back")
        << wed << QDate() << QStringList {at("29.02,10:00", "x leap")} << "c=1";
    QTest::newRow("29 February in a leap year")
        << QDate(2028, 3, 1) << QDate() << QStringList {at("29.02,10:00", "x leap")}
        << "d1=1 w0=1 c=1";
    // A line one day later than the one after it stays in the same year. In the row about the
    // project that lay still, the step is 15 days and does mean another year.
    QTest::newRow("a machine whose clock is a day behind, merged in")
        << QDate(2026, 3, 5) << QDate()
        << QStringList {at("05.03,08:00", "x a"), at("04.03,23:00", "x b")} << "d0=1 d1=1 w0=2 c=2";
    // Day arithmetic without a check would turn 33.02 into 5 March and 65.02 into 6 April. Such
    // lines are left out of the total as well.
    QTest::newRow("a day past 31 is no day of the month after")
        << wed << QDate()
        << QStringList {at("33.02,10:00", "x no such day"), at("65.02,10:00", "x nor this"),
                        at("04.03,10:00", "x counted")}
        << "d0=1 w0=1 c=1";
    // Most of these lines differ from a valid one in a single point, such as a one-digit day,
    // month 13 or a missing hyphen. The valid line among them shows that bad lines do not stop the
    // counting.
    QTest::newRow("malformed lines count nothing")
        << wed << QDate()
        << QStringList {QStringLiteral("garbage"),
                        at("4.03,10:00", "x short day"),
                        at("31.02,10:00", "x no such day"),
                        at("04.13,10:00", "x no such month"),
                        QStringLiteral("04.03,10:00 x no hyphen"),
                        at("04.03,10:00", "x"),
                        at("04.03,10:00", "xNoBlank"),
                        at("0a.03,10:00", "x letter"),
                        QString(),
                        at("04.03,10:00", "x counted")}
        << "d0=1 w0=1 c=1";
}

void StatisticsTest::historyFigures()
{
    QFETCH(QDate, today);
    QFETCH(QDate, lastWritten);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);

    CompletionStats stats;
    stats.today = today;
    const qint64 counted = countHistoryBytes(utf16File(lines), lastWritten, stats);
    QCOMPARE(counted, stats.completed);
    QCOMPARE(figures(stats), expected);
    // Without its byte-order mark, or with LF alone, the file counts the same.
    CompletionStats bare;
    bare.today = today;
    // Cuts the two bytes of the mark; the CRs go next. There the length 2 must be given, as the
    // literal would otherwise end at its zero byte.
    QByteArray lfOnly = utf16File(lines).mid(2);
    lfOnly.replace(QByteArray("\r\0", 2), QByteArray());
    countHistoryBytes(lfOnly, lastWritten, bare);
    QCOMPARE(bare.perDay, stats.perDay);
    QCOMPARE(bare.perWeek, stats.perWeek);
}

void StatisticsTest::longFileReadInStretches_data()
{
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<bool>("oddLastByte");
    QTest::addColumn<int>("longLine");  // units of one line's text; 0: none

    QTest::newRow("lines over the edges of the stretches read") << true << false << 0;
    QTest::newRow("no byte-order mark, an odd last byte") << false << true << 0;
    QTest::newRow("a line longer than a stretch") << true << false << 700000;
}

// A history of a few megabytes, read from its file a stretch at a time: the
// lines cut at a stretch's edge, the undone lines whose completion lies in the
// stretch read after them, and the file's ends count as in the bytes at once.
void StatisticsTest::longFileReadInStretches()
{
    QFETCH(bool, byteOrderMark);
    QFETCH(bool, oddLastByte);
    QFETCH(int, longLine);

    QStringList lines;
    qint64 completions = 0;
    for (int i = 0; i < 40000; ++i) {
        // Texts of every length up to 60 put the line feeds at every offset.
        const QString text = QString::number(i) + QString(i % 61, u'.');
        // The number makes each text unique, so an undo can match one completion only.
        lines << at("04.03,10:00", "x ") + text;
        ++completions;
        // This takes back 800 of the 40000 completions, those at 7, 57 and so on. The edited line
        // keeps the undo from standing right after its completion, so the search for it has to
        // pass other lines.
        if (i % 50 == 7) {
            lines << at("04.03,10:01", "e other") << at("04.03,10:01", "\u00AB ") + text;
            --completions;
        }
        if (longLine > 0 && i == 20000) {
            lines << at("04.03,10:02", "x ") + QString(longLine, u'w');
            ++completions;
        }
    }
    QByteArray bytes = utf16File(lines);
    bytes.chop(4);  // the last line without its line end
    if (!byteOrderMark)
        bytes.remove(0, 2);
    // Half a unit at the end is no character, and the last line has to count as if it were not
    // there.
    if (oddLastByte)
        bytes.append('!');

    QTemporaryDir dir;
    // The sources are filled in by hand, without a store. The archive path names a file that is
    // not written, and the completions must not depend on it.
    StatsSources sources;
    sources.projects.push_back({QStringLiteral("home"), QStringLiteral("Home"),
                                dir.filePath(QStringLiteral("Home_History.txt")),
                                dir.filePath(QStringLiteral("Home_Archive.txt")), 0});
    writeBytes(sources.projects[0].historyPath, bytes);
    const QDate today(2026, 3, 4);
    const CompletionStats counted = countStatistics(sources, today);
    // All stamps are of 04.03, which is today, so day, week and total show the same number: 39200,
    // or 39201 with the long line.
    QCOMPARE(figures(counted), QStringLiteral("d0=%1 w0=%1 c=%1").arg(completions));
    CompletionStats atOnce;
    atOnce.today = today;
    countHistoryBytes(bytes, QDate(), atOnce);
    QCOMPARE(figures(atOnce), figures(counted));
}

void StatisticsTest::windowsEndTodayAndWeeksStartOnMonday()
{
    CompletionStats stats;
    stats.today = QDate(2026, 3, 8);  // a Sunday
    // 30 days that end on 8 March begin on 7 February. The Sunday still belongs to the week of
    // Monday 2 March, so the last of the 26 weeks starts there and not on the day after.
    QCOMPARE(stats.firstDay(), QDate(2026, 2, 7));
    QCOMPARE(stats.firstWeek().dayOfWeek(), 1);
    QCOMPARE(stats.firstWeek().addDays(7 * (StatsWeeks - 1)), QDate(2026, 3, 2));
}

void StatisticsTest::folderTotalsOneProjectAndMissingFiles()
{
    DataDirFixture data;
    writeProjectFiles(data.dir(), QStringLiteral("Home"), {"Open one", "-----"});
    writeProjectFiles(data.dir(), QStringLiteral("Work"), {"Open two"});
    writeProjectFiles(data.dir(), QStringLiteral("Gone"), {});
    writeBytes(
        data.path("Home_History.txt"),
        utf16File({at("04.03,09:00", "x a"), at("04.03,09:05", "a b"), at("04.03,09:05", "x b")}));
    writeBytes(data.path("Home_Archive.txt"), utf16File({"b", "older"}));
    writeBytes(data.path("Work_History.txt"), utf16File({at("02.03,09:00", "\u00BB c")}));
    writeBytes(data.path("proj.dat"), projectTableOf({"Home", "Work", "Gone"}));
    getProjectData(data.store, nullptr);
    // The open counts are set on the records and differ from the lists on purpose of the check:
    // Work.txt has one line but counts 4, so the total of 5 shows that the records are used, not
    // the files.
    data.store.projectRecord(0)->openCount = 1;
    data.store.projectRecord(1)->openCount = 4;
    // statisticsOf is given no date, so the clock is fixed to the Wednesday that the stamps were
    // written for.
    pinClock(QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
    // A project whose files went from under the table counts nothing.
    QVERIFY(QFile::remove(data.path("Gone_History.txt")));
    // The files are removed after getProjectData, so Gone is still in the table: it counts as a
    // project, which makes 3, but adds no figures.
    QVERIFY(QFile::remove(data.path("Gone_Archive.txt")));

    const CompletionStats all = statisticsOf(data.store);
    QCOMPARE(all.projects, 3);
    QCOMPARE(figures(all), QStringLiteral("d0=2 d2=1 w0=3 c=3"));
    QCOMPARE(all.open, 5);
    QCOMPARE(all.archived, 2);

    // The key is made from WORK and still finds Work, so the letter case of a name does not
    // matter.
    const CompletionStats work = statisticsOf(data.store, projectKey(QStringLiteral("WORK")));
    QCOMPARE(work.projects, 1);
    QCOMPARE(figures(work), QStringLiteral("d2=1 w0=1 c=1"));
    QCOMPARE(work.open, 4);
    QCOMPARE(work.archived, 0);

    // An unknown key gives a result for no project at all, not the totals of the folder.
    QCOMPARE(statisticsOf(data.store, QStringLiteral("nobody")).projects, 0);
    unpinClock();
}

ZORVANE_TEST_MAIN_GUILESS(StatisticsTest)
#include "tst_statistics.moc"
