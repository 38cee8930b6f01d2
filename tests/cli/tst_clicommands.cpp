/*
 * Runs zorvane-cli's command lines on small data folders made for the purpose, and checks the exit
 * code, both output texts and the bytes left on disk. A test first calls use() to put a folder
 * behind the settings store, then cli() with the arguments, and compares the result with expected
 * texts or with a snapshot of the folder taken before. Exit codes carry the contract throughout: 0
 * for done, 1 for refused or failed, 2 for a command line mistake, 3 for a change made but not
 * fully stored or reported. Some tests get their expected result by doing the same work on the
 * store directly. The clock is pinned, so dated texts can be compared literally.
 */
#include "clifolder.h"

#include "backup/backuptarget.h"
#include "backup/lastbackup.h"
#include "backup/restorejournal.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/itemnumbers.h"
#include "cli/lockwait.h"
#include "cli/protocol.h"
#include "cli/replyjournal.h"
#include "cli/runner.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/version.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "support/faultshim.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace clitest;
using namespace testsupport;
using namespace Qt::StringLiterals;

// Lets ItemAction be the type of a test data column, as addColumn and QFETCH need it. It has to
// stand at global scope, ahead of the first use, so it cannot move into the unnamed namespace
// below.
Q_DECLARE_METATYPE(ItemAction)

namespace {

// Tells a file changed in place from one replaced by a new file of the same name: the first keeps
// its inode, the second gets another. A file that cannot be examined gives 0, so one that was
// missing before and exists afterwards counts as replaced.
ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Splits at line feeds and drops the one empty piece that a final line feed leaves: "a\nb\n" gives
// two lines and an empty text gives none. Only one piece is dropped, so an empty last line of the
// output ("a\n\n") still shows as a line of its own.
QStringList lines(const QString &text)
{
    QStringList all = text.split(QLatin1Char('\n'));
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

// What the item list writes for the same change: the list loaded, the store's
// operations on it, the list written back, the daily reset and the table saved.
void changeAsTheItemListDoes(const QString &dataDir, const std::function<void(Store &)> &operations)
{
    // The project changed is the one at index 0 of the table, so a caller has to put it first in
    // its folder. The daily reset comes before the table is saved, so that the saved counters are
    // those after the reset.
    Settings settings;
    settings.dataDir = dataDir;
    readSettings(settings);
    Store store(settings.dataDir);
    getProjectData(store, nullptr);
    getListData(store, 0, ListKindList);
    operations(store);
    writeListData(store, 0);
    checkDailyStatistics(store, settings);
    saveProjectData(store);
}

using Snapshot = QMap<QString, QByteArray>;

// The files but "proj.dat".
Snapshot withoutTable(Snapshot files)
{
    // The parameter is a copy, so the caller's snapshot keeps its "proj.dat" and can still be
    // compared whole.
    files.remove("proj.dat");
    return files;
}

// The files as they read: a list appended to and one written back (which
// ends in U+0000) hold the same lines.
Snapshot asRead(Snapshot files)
{
    // Two zero bytes are one U+0000 in UTF-16. A list that ends in an ordinary line end closes
    // with the bytes 0A 00, which hold only one zero, so nothing of its last line is taken. Files
    // that are not ".txt", such as "proj.dat", are left to be compared byte for byte.
    for (auto file = files.begin(); file != files.end(); ++file) {
        if (file.key().endsWith(".txt") && file.value().endsWith(QByteArray(2, '\0')))
            file.value().chop(2);
    }
    return files;
}

// With the marker in row 0 there is no backlog, and an item's number is also its row in the store:
// 1 "call bank", 2 "pay rent" (a review item by its U+00B1), 3 "tidy desk", 4 "call". The last one
// is both a whole item and a part of item 1, which the search by text has to tell apart. Tests
// name these numbers and count four open items, so a change here reaches many of them.
const QStringList Work = {"-----", "call bank", QStringLiteral("\u00B1pay rent"), "tidy desk",
                          "call"};

}  // namespace

// Qt Test calls init() and cleanup() around each data row and not just around each function, so
// every row starts with the clock at the same minute and no folder in use. A test has to call
// use() before it touches the folder pointer.
class CliCommandsTest : public QObject {
    Q_OBJECT

private:
    // Null until a test calls use() and again after cleanup(). The object owns the data folder of
    // the row that runs; paths taken from it are of use only until the next call of use().
    std::unique_ptr<CliFolder> folder;

    // The folder becomes the settings store's InstallDir; currDay is today's
    // day unless said otherwise, so no daily reset runs.
    void use(const QList<ProjectFiles> &projects, int currDay = 5)
    {
        // The default 5 is the day of the month pinned in init(), 5 March. A row that passes 4 has
        // the daily reset still to come. Calling it again within a test gives a new folder, which
        // the fault trials need, since each has to begin with unchanged files.
        folder = folderInUse(projects, currDay);
    }
    QByteArray listOf(const QString &project) const
    {
        return readBytes(folder->path(project + ".txt"));
    }

private slots:
    // Called once for the whole class, unlike init(). What commands leave in the runtime folder
    // can therefore outlast a row, and the tests of the line index and of the reply journal remove
    // such files before they begin.
    void initTestCase() { useTestRuntimeFolder(); }

    // Expected texts are built on this minute: a backup's time reads "05.03.2026 14:07", "today"
    // is 5 March, and the years of history lines are counted back from 2026. Tests that need
    // another day pin the clock again themselves.
    void init() { pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7))); }

    // Qt Test calls it after a failed row too, where a failed check has left the test function
    // early. So the settings store and the pinned clock do not reach the next row, whichever way
    // this one ended.
    void cleanup()
    {
        folder.reset();
        removeSettingsStore();
        unpinClock();
    }

    // Each row gives only the beginning of the message, so what follows it, such as a hint on how
    // to write a date, can change without touching the table.
    void commandLineMistakesAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no command") << QStringList {} << "no command given";
        QTest::newRow("unknown command") << QStringList {"frob"} << "unknown command \"frob\"";
        QTest::newRow("list without project") << QStringList {"list"} << "the project is missing";
        QTest::newRow("list of two projects")
            << QStringList {"list", "Work", "Home"} << "only one project is taken";
        QTest::newRow("add without text")
            << QStringList {"add", "Work"} << "the item's text is missing";
        QTest::newRow("done without item") << QStringList {"done", "Work"} << "the item is missing";
        QTest::newRow("import without file")
            << QStringList {"import", "Work"} << "a project and a file are needed";
        QTest::newRow("projects with an argument")
            << QStringList {"projects", "Work"} << "projects takes no arguments";
        QTest::newRow("new-project without name")
            << QStringList {"new-project"} << "the project's name is missing";
        QTest::newRow("backlog and active") << QStringList {"list", "Work", "--backlog", "--active"}
                                            << "--backlog and --active exclude each other";
        QTest::newRow("page 0") << QStringList {"list", "Work", "--page", "0"}
                                << "--page takes a number from 1";
        QTest::newRow("page without value")
            << QStringList {"list", "Work", "--page"} << "--page needs a value";
        // The option is spelled back as it was typed, with its "=2"; with the value as a separate
        // word, as in the row for --to, only the option is named.
        QTest::newRow("an option of another command")
            << QStringList {"add", "Work", "x", "--page=2"} << "unknown option --page=2";
        QTest::newRow("a date that is none")
            << QStringList {"history", "Work", "--since", "5.3."} << "--since takes a date";
        QTest::newRow("json import") << QStringList {"import", "Work", "f", "--format", "json"}
                                     << "--format takes text or csv";
        QTest::newRow("unknown export format")
            << QStringList {"export", "Work", "--format=xml"} << "--format takes text, csv or json";
        // --data-dir may stand before the command, but an option that belongs to one command may
        // not. The message says where it goes instead of calling it unknown.
        QTest::newRow("a command's option before the command")
            << QStringList {"--page", "2", "list", "Work"} << "--page goes after the command";
        QTest::newRow("unknown short option")
            << QStringList {"list", "Work", "-x"} << "unknown option -x";
        // "/backups" need not exist for this row: without --yes the command ends as a usage error
        // (2), before the state of the folder matters. A folder that is missing when --yes is
        // given ends with 1, which restoreWithoutABackupChangesNothing covers.
        QTest::newRow("restore without --yes")
            << QStringList {"restore", "/backups"}
            << "restore replaces the data files with those of /backups; give --yes to go ahead";
        QTest::newRow("restore without folder")
            << QStringList {"restore", "--yes"} << "the backup folder is missing";
        QTest::newRow("backup with a folder but no --to")
            << QStringList {"backup", "/backups"} << "backup takes no arguments";
        QTest::newRow("--yes to a backup")
            << QStringList {"backup", "--yes"} << "unknown option --yes";
        QTest::newRow("--to of a restore")
            << QStringList {"restore", "/backups", "--yes", "--to", "/x"} << "unknown option --to";
    }

    void commandLineMistakesAreUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        use({{"Work", Work}});
        // Taken after use() and compared at the end, so that a mistaken command line is shown to
        // create, change or remove no file in the data folder.
        const Snapshot before = folder->snapshot();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("zorvane-cli: " + problem), qPrintable(run.err));
        // The usage goes to standard error together with the problem, and standard output stays
        // empty, so a script that reads the output does not take the help for data.
        QVERIFY(run.err.contains("usage: zorvane-cli"));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(folder->snapshot(), before);
    }

    // All three spellings have to give the help with exit code 0, since asking for it is no
    // mistake. The commands are looked for with their arguments ("restore DIR --yes"), so a
    // changed synopsis shows here as well. The version is compared with the program's own constant
    // and needs no edit when that changes.
    void helpNamesEveryCommandAndVersionIsTheProgramsOwn()
    {
        for (const char *asked : {"--help", "-h", "help"}) {
            const CliRun run = cli({asked});
            QCOMPARE(run.exitCode, 0);
            for (const char *command :
                 {"projects", "list PROJECT", "add PROJECT", "done PROJECT", "move-to-end PROJECT",
                  "archive PROJECT", "history PROJECT", "export PROJECT", "import PROJECT",
                  "new-project NAME", "backup [--to DIR]", "restore DIR --yes", "--data-dir DIR",
                  "--version"})
                QVERIFY2(run.out.contains(QLatin1String(command)), command);
        }
        const CliRun version = cli({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("zorvane-cli %1\n").arg(ZorvaneVersionText));
    }

    // The files themselves, without a window: backup copies the data files
    // into the folder named, restore puts them back and keeps what it
    // replaced, each saying what the Backup screen's box says. The backup's
    // time is the Backup screen's Last Backup; a restore leaves it.
    void backupAndRestoreWorkOnTheFilesAsTheBackupScreenDoes()
    {
        use({{"Work", Work}});
        // The starting point has to be "no backup yet", or the time checked after the backup could
        // be one that was there before.
        QCOMPARE(readBackupLast(), QString(NoLastBackup));
        const Snapshot before = folder->snapshot();
        const QTemporaryDir backups;
        const QString to = backups.filePath("mine");
        const CliRun backup = cli({"backup", "--to", to});
        QCOMPARE(backup.exitCode, 0);
        QCOMPARE(backup.out, "Backup finished.\nBackup folder: " + to + "\n");
        QCOMPARE(backup.err, QString());
        QCOMPARE(folderFiles(to), before);
        QCOMPARE(readBackupLast(), QStringLiteral("05.03.2026 14:07"));
        // Moves the clock a day on before the list is changed and restored. If the restore stored
        // a time of its own, Last Backup would read 06.03. at the end of the test and not 05.03.
        // as expected.
        pinClock(QDateTime(QDate(2026, 3, 6), QTime(9, 30)));

        QCOMPARE(cli({"add", "Work", "after the backup"}).exitCode, 0);
        const Snapshot changed = folder->snapshot();
        // Relative to where the command is run, as a shell user means it.
        const QString wasCurrent = QDir::currentPath();
        // The backup folder is given as the relative name "mine", which only resolves from its
        // parent. The old directory is set again before the first check, because a failing check
        // returns from the function and would leave the process in a temporary folder.
        QDir::setCurrent(backups.path());
        const CliRun restore = cli({"restore", "mine", "--yes"});
        QDir::setCurrent(wasCurrent);
        QCOMPARE(restore.exitCode, 0);
        const QStringList told = lines(restore.out);
        QCOMPARE(told.size(), 3);
        QCOMPARE(told[0], "Restore finished.");
        // The folder is told as an absolute path although it was given as a relative one.
        QCOMPARE(told[1], "Backup folder: " + to);
        QVERIFY2(told[2].startsWith("The replaced files are kept in: " + folder->dir() +
                                    "/restore-kept/"),
                 qPrintable(told[2]));
        QCOMPARE(folder->snapshot(), before);
        // section() takes all that follows the first ": ", which is the path of the kept folder.
        // No name may differ between that folder and the snapshot taken just before the restore,
        // so the item added after the backup can still be found there.
        QCOMPARE(changedNames(folderFiles(told[2].section(": ", 1)), changed), QStringList());
        QCOMPARE(readBackupLast(), QStringLiteral("05.03.2026 14:07"));
    }

    // Where there is no backup, or the folder named is the data itself, a
    // restore changes nothing and says why.
    void restoreWithoutABackupChangesNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no such folder") << "missing"
                                        << "does not exist";
        QTest::newRow("no data file in it") << "empty"
                                            << "holds no backup";
        // The data folder's path is known only once use() has made it, so the row carries an empty
        // text and the test puts the path in.
        QTest::newRow("the data directory") << ""
                                            << "is the data directory itself";
    }

    void restoreWithoutABackupChangesNothing()
    {
        QFETCH(QString, from);
        QFETCH(QString, problem);
        use({{"Work", Work}});
        const QTemporaryDir elsewhere;
        QVERIFY(QDir(elsewhere.path()).mkdir("empty"));
        // The folder called "empty" holds a file that is not one of the data files. So what is
        // tested is a folder without a backup, not merely one with no files at all.
        writeBytes(elsewhere.filePath("empty/notes.md"), "not ours");
        const QString folderNamed = from.isEmpty() ? folder->dir() : elsewhere.filePath(from);
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"restore", folderNamed, "--yes"});
        // The command line is right and the folder is not, hence 1 and no usage error.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("zorvane-cli: ") && run.err.contains(problem),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(folder->snapshot(), before);
        // The folder for replaced files must not be made either: a refusal comes before the first
        // step that touches the data directory.
        QVERIFY(!QFileInfo::exists(folder->path("restore-kept")));
    }

    // A restore cut off in its switch (the journal written, a staged file not
    // yet in place) is finished before the command reads the list, and the
    // command says so once on standard error.
    void aRestoreCutOffIsFinishedBeforeTheCommandReadsAnything()
    {
        use({{"Work", Work}});
        const QString stamp = "2026-03-05_140000";
        // The state of a restore stopped in its switch is built by hand: the new Work.txt waits in
        // the staging folder, the kept folder is there but empty, and the journal names the file
        // still to be moved. The old list is still in its place. The stamp says 14:00 while the
        // clock says 14:07, so the folder named in the message has to come from the journal and
        // not from the time of this run.
        const QString staged = stagingFolderPath(folder->dir(), stamp);
        QVERIFY(QDir().mkpath(staged));
        QVERIFY(QDir().mkpath(keptFolderPath(folder->dir(), stamp)));
        writeBytes(staged + "/Work.txt", utf16File({"-----", "restored"}));
        QVERIFY(writeRestoreJournal(folder->dir(), {stamp, {"Work.txt"}}));

        const CliRun run = cli({"list", "Work"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("restored"), qPrintable(run.out));
        QCOMPARE(run.err,
                 "zorvane-cli: A restore that was cut off has been finished. The "
                 "replaced files are kept in: " +
                     keptFolderPath(folder->dir(), stamp) + "\n");
        // The list that was in place has gone to the kept folder: finishing a restore moves the
        // old file away before the staged one takes its name, and does not drop it.
        QCOMPARE(utf16Lines(readBytes(keptFolderPath(folder->dir(), stamp) + "/Work.txt")), Work);
        // The second run has nothing left to finish, so the message comes only once.
        QCOMPARE(cli({"list", "Work"}).err, QString());
    }

    // Without --to a backup goes where the Backup screen's first target puts
    // it: with no storage card, Zorvane_Backup in the home folder.
    void backupWithoutAFolderGoesWhereTheBackupScreenGoesFirst()
    {
        const QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Puts HOME back however the function is left, by a failed check or by the skip below as
        // well; later tests would otherwise run with a home folder that is gone.
        const auto homeBack = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
        const QString expected = home.path() + "/Zorvane_Backup";
        // The places are those of the machine the test runs on. The question is asked before the
        // command runs, because with a card mounted the backup would be written to it.
        if (backupFolderPath(0, systemBackupPlaces()) != expected)
            QSKIP("a storage card is mounted here; the backup would go to it");
        use({{"Work", Work}});
        const CliRun run = cli({"backup"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lines(run.out).last(), "Backup folder: " + expected);
        QCOMPARE(folderFiles(expected), folder->snapshot());
    }

    void projectsShowsTheCountersAsTheProjectList_data()
    {
        QTest::addColumn<int>("currDay");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today") << 5
                               << "Home  Items: 2  Completed: 3  (Today: 1)\n"
                                  "Work  Items: 4  Completed: 0  (Today: 0)\n";
        // The stored day is 4 and today is the 5th, so Home's stored count of 1 belongs to
        // yesterday and is shown as 0. The total of 3 stays. The snapshot check in the test shows
        // that the listing only reckons this and does not carry out the reset on disk.
        QTest::newRow("before the first reset of a new day")
            << 4
            << "Home  Items: 2  Completed: 3  (Today: 0)\n"
               "Work  Items: 4  Completed: 0  (Today: 0)\n";
    }

    void projectsShowsTheCountersAsTheProjectList()
    {
        QFETCH(int, currDay);
        QFETCH(QString, expected);
        use({{"Home", {"-----", "a", "b"}, 3, 1}, {"Work", Work}}, currDay);
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"projects"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        QCOMPARE(folder->snapshot(), before);
    }

    void listNumbersTheItemsAndShowsTheirMarks_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        // Numbers run through the whole list and the marker takes none, so the first active item
        // after three backlog items is 4, also when only the active part is shown. The column
        // after the number holds "x" for a line stored with "^" and the U+00B1 of a review item;
        // neither is shown as a part of the text.
        const QStringList backlog = {" 1   b one", " 2 x b done",
                                     QStringLiteral(" 3 \u00B1 b review")};
        const QStringList active = {" 4   a one", " 5   a two"};
        QTest::newRow("whole list")
            << QStringList {} << backlog + QStringList {"     -----"} + active;
        QTest::newRow("backlog") << QStringList {"--backlog"} << backlog;
        QTest::newRow("active") << QStringList {"--active"} << active;
        QTest::newRow("first page")
            << QStringList {"--page", "1"} << backlog + QStringList {"     -----"} + active;
    }

    void listNumbersTheItemsAndShowsTheirMarks()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        use({{"Work",
              {"b one", "^b done", QStringLiteral("\u00B1b review"), "-----", "a one", "a two"}}});
        const CliRun run = cli(QStringList {"list", "Work"} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lines(run.out), expected);
    }

    // The marker and 25 items are 26 rows. Page 1 holds the marker and items 1 to 19, page 2 the
    // six rows from item 20 to item 25, and there is no page 3. The project is asked for as "work"
    // and still found; messages give the name as it is stored.
    void listPagesCountTheMarkerAsARow()
    {
        use({{"Work", QStringList {"-----"} + numberedLines("a", 25)}});
        const CliRun second = cli({"list", "work", "--page=2"});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(lines(second.out).size(), 6);
        QCOMPARE(lines(second.out).first(), "20   a 20");
        QCOMPARE(lines(second.out).last(), "25   a 25");
        const CliRun third = cli({"list", "Work", "--page", "3"});
        QCOMPARE(third.exitCode, 1);
        QCOMPARE(third.err, "zorvane-cli: Work has 2 pages of 20 lines\n");
    }

    // An append is one write at the end of a file as the program writes it;
    // any other list is loaded, added to and written back, as the item list would.
    void addAppendsTheItemAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("listFile");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("appendedInPlace");
        QTest::addColumn<int>("open");
        // These three are the base of the rows: the list as the program creates it, the same with
        // "b" appended, and the form a write-back gives, which ends in U+0000. Which of the last
        // two is expected tells whether the command appended or rewrote the file.
        const QByteArray list = utf16File({"-----", "a"});
        const QByteArray added = utf16File({"-----", "a", "b"});
        const QByteArray written = added + QByteArray(2, '\0');
        QTest::newRow("as created or appended") << list << added << true << 2;
        // The new line takes the place of the closing U+0000 and does not follow it. Behind the
        // terminator the item would not be read as part of the list, so the expected file has no
        // zero character left in it.
        QTest::newRow("as written back, ending in U+0000")
            << list + QByteArray(2, '\0') << added << true << 2;
        QTest::newRow("8-bit text edited by hand")
            << QByteArray("-----\r\na\r\n") << written << false << 2;
        // Four bytes are one carriage return and line feed in UTF-16. Without them an append would
        // join "a" and "b" into one item "ab", so the list has to be loaded and written back.
        QTest::newRow("last line without line break") << list.chopped(4) << written << false << 2;
        // The load finds no item, as the item list would, and counts from there.
        QTest::newRow("no list file")
            << QByteArray() << utf16File({"-----", "b"}) + QByteArray(2, '\0') << false << 1;
    }

    void addAppendsTheItemAtTheEnd()
    {
        QFETCH(QByteArray, listFile);
        QFETCH(QByteArray, expected);
        QFETCH(bool, appendedInPlace);
        QFETCH(int, open);
        use({{"Work", {"-----", "a"}}});
        const QString path = folder->path("Work.txt");
        // An empty value in the row means that there is no list file, not that there is an empty
        // one. The inode read afterwards is then 0, and the file the command creates counts as not
        // appended in place.
        if (listFile.isEmpty())
            QFile::remove(path);
        else
            writeBytes(path, listFile);
        const ino_t before = inodeOf(path);
        const ino_t tableBefore = inodeOf(folder->path("proj.dat"));

        const CliRun run = cli({"add", "Work", "b"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(listOf("Work"), expected);
        QCOMPARE(inodeOf(path) == before, appendedInPlace);
        // The count is written in place however the list was: a few bytes in one sector.
        QCOMPARE(inodeOf(folder->path("proj.dat")), tableBefore);
        // The table said one open item before. With the list file gone the count becomes 1 and not
        // 2, since it follows what the load found; in the other rows it goes from 1 to 2.
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {open, 0, 0}));
    }

    void addTakesTheTextAsTheEntryDialog_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("cutNoted");
        // One character for the user but two UTF-16 units, and the limit of 98 is counted in
        // units. After 97 letters it would end at 99, and cutting at 98 would leave half a pair,
        // so the whole character goes. After 96 letters it ends at 98 and stays, without a note.
        const QString smiley = QStringLiteral("\U0001F600");
        QTest::newRow("120 characters")
            << QStringList {QString(120, 'x')} << QString(98, 'x') << true;
        QTest::newRow("a surrogate pair across the cut")
            << QStringList {QString(97, 'x') + smiley} << QString(97, 'x') << true;
        QTest::newRow("a surrogate pair that fits")
            << QStringList {QString(96, 'x') + smiley} << QString(96, 'x') + smiley << false;
        QTest::newRow("words") << QStringList {"call", "the", "bank"} << "call the bank" << false;
        // An item is one line in its file, so a line break kept in the text would turn it into two
        // items.
        QTest::newRow("tab and line break")
            << QStringList {"tab\there", "line\nbreak"} << "tab here line break" << false;
        // A line that begins with "^" is read as a done item. The blank put before it keeps the
        // new item open.
        QTest::newRow("beginning with the done mark")
            << QStringList {"^caret"} << " ^caret" << false;
    }

    void addTakesTheTextAsTheEntryDialog()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, stored);
        QFETCH(bool, cutNoted);
        use({{"Work", {"-----"}}});
        const CliRun run = cli(QStringList {"add", "Work"} + words);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listOf("Work"), utf16File({"-----", stored}));
        // A cut text is still added, with exit code 0; the note on standard error is the only sign
        // that the item is shorter than what was typed.
        QCOMPARE(run.err.contains("was cut to its first"), cutNoted);
    }

    void completionsWriteWhatTheItemListWrites_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::function<void(Store &)>>("operations");
        // The store operations that the item list would carry out for the same change. The first
        // number is the item's row, which is also its number because the marker is row 0 of this
        // list. The last argument of removeString is 0 for a completion and 1 for a move to the
        // end.
        QTest::addColumn<QString>("said");
        using Ops = std::function<void(Store &)>;
        QTest::newRow("done by number")
            << QStringList {"done", "Work", "1"}
            << Ops([](Store &store) { removeString(store, 1, 0, 0); }) << "Completed: call bank";
        // "BANK" is found as a part of "call bank", whatever the case. It has to name one open
        // item; badItemsAreRefusedAndChangeNothing covers a text that several hold.
        QTest::newRow("done by text, ignoring case")
            << QStringList {"done", "Work", "BANK"}
            << Ops([](Store &store) { removeString(store, 1, 0, 0); }) << "Completed: call bank";
        // "call" is also a part of "call bank". The item that is exactly the text wins, so this
        // completes item 4 and is not refused as ambiguous.
        QTest::newRow("done of the item named exactly")
            << QStringList {"done", "Work", "call"}
            << Ops([](Store &store) { removeString(store, 4, 0, 0); }) << "Completed: call";
        QTest::newRow("done of a review item")
            << QStringList {"done", "Work", "2"}
            << Ops([](Store &store) { removeString(store, 2, 0, 0); }) << "Completed: pay rent";
        QTest::newRow("move to end") << QStringList {"move-to-end", "Work", "tidy", "desk"}
                                     << Ops([](Store &store) { removeString(store, 3, 0, 1); })
                                     << "Moved to the end: tidy desk";
        QTest::newRow("archive") << QStringList {"archive", "Work", "2"}
                                 << Ops([](Store &store) { archiveListItem(store, 2, 0); })
                                 << "Archived: pay rent";
        // All numbers mean the list as it was when the command began, and the second 3 is dropped.
        // Without that, once "tidy desk" is removed, 3 would name "call" and complete an item
        // nobody asked for. The items are reported in the order given.
        QTest::newRow("several numbers of one listing")
            << QStringList {"done", "Work", "3", "1", "3"} << Ops([](Store &store) {
                   removeString(store, 3, 0, 0);
                   removeString(store, 1, 0, 0);
               })
            << "Completed: tidy desk\nCompleted: call bank";
    }

    void completionsWriteWhatTheItemListWrites()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::function<void(Store &)>, operations);
        QFETCH(QString, said);
        const QList<ProjectFiles> projects = {{"Work", Work, 3, 1}, {"Home", {"-----", "h"}}};
        // A second folder with the same files takes the expected result. Work is the first project
        // in both, as changeAsTheItemListDoes() works on index 0; Home is there to show that a
        // neighbour's files and counters stay as they were.
        const CliFolder byTheItemList(projects);
        use(projects);
        changeAsTheItemListDoes(byTheItemList.dir(), operations);

        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, said + '\n');
        // Every file is compared byte for byte, with the history's time stamps and the table among
        // them. That works only because the clock is pinned: both runs write the same minute.
        QCOMPARE(folder->snapshot(), byTheItemList.snapshot());
        // Two bytes are the byte-order mark alone. More than that shows that a history line was
        // really written, and that the comparison above did not pass on two empty histories.
        QVERIFY(folder->snapshot().value("Work_History.txt").size() > 2);
    }

    // The test's list is numbered 1 "b1", 2 "b done", 3 an empty line, then the marker, 4 "a1
    // call", 5 "a2 call" and 6 "a3". An empty line keeps its number although no command may act on
    // it, so the last valid number is 6.
    void badItemsAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("beyond the last item")
            << QStringList {"done", "Work", "7"} << "Work has no item 7 (its items are 1 to 6)";
        QTest::newRow("a done item")
            << QStringList {"done", "Work", "2"} << "item 2 of Work is already done: \"b done\"";
        QTest::newRow("an empty line")
            << QStringList {"archive", "Work", "3"} << "item 3 of Work is an empty line";
        // Item 1 alone could be completed. All numbers are checked before the first change, so the
        // bad 2 stops the command with item 1 still open.
        QTest::newRow("a good number beside a done item")
            << QStringList {"done", "Work", "1", "2"} << "item 2 of Work is already done";
        QTest::newRow("no open item holds the text")
            << QStringList {"done", "Work", "bank"} << "no open item of Work holds \"bank\"";
        // Numbers start at 1, so "0" is looked for as a text like any other word.
        QTest::newRow("a number 0 is a text")
            << QStringList {"done", "Work", "0"} << "no open item of Work holds \"0\"";
        // A search by text looks only at open items. A done item can be named by its number, which
        // gets the more exact message that it is already done.
        QTest::newRow("the text of a done item")
            << QStringList {"done", "Work", "b done"} << "no open item of Work holds \"b done\"";
        QTest::newRow("more than one item holds it")
            << QStringList {"move-to-end", "Work", "call"}
            << "2 open items of Work hold \"call\": 4 \"a1 call\", 5 \"a2 call\"";
        QTest::newRow("unknown project")
            << QStringList {"add", "Garden", "x"} << "there is no project named \"Garden\"";
        QTest::newRow("an empty text")
            << QStringList {"add", "Work", ""} << "the item text is empty";
    }

    void badItemsAreRefusedAndChangeNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        use({{"Work", {"b1", "^b done", "", "-----", "a1 call", "a2 call", "a3"}}});
        const Snapshot before = folder->snapshot();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("zorvane-cli: " + problem), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(folder->snapshot(), before);
    }

    // Each file call of a changing command made to fail in turn (the fault
    // shim): the item is where it was or where it went, exactly once, and the
    // exit code says which. 0: all of the change is stored; 1: nothing is
    // changed; 3: the change is in the list, history and archive, and what
    // is not stored (the counters) is named.
    void aFailingFileCallLeavesTheItemWhereItWasOrWhereItWent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ItemAction>("action");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("said");
        // Counters written in place fall back on a save of the whole table:
        // one failing call never leaves them unsaved.
        QTest::addColumn<bool>("tableCanStayUnsaved");
        QTest::newRow("done") << QStringList {"done", "Work", "1"} << ItemAction::Complete
                              << "call bank"
                              << "Completed: call bank\n"
                              << false;
        QTest::newRow("move to end")
            << QStringList {"move-to-end", "Work", "3"} << ItemAction::MoveToEnd << "tidy desk"
            << "Moved to the end: tidy desk\n"
            << false;
        QTest::newRow("archive") << QStringList {"archive", "Work", "2"} << ItemAction::Archive
                                 << "pay rent"
                                 << "Archived: pay rent\n"
                                 << false;
        QTest::newRow("add") << QStringList {"add", "Work", "buy", "stamps"} << ItemAction::Add
                             << "buy stamps" << QString() << false;
    }

    // A first run with nothing failing records the file calls and the files they lead to. Then the
    // command runs again for each trial on fresh files with one call made to fail, and the exit
    // code is held against what is found on disk. The number of trials follows from the calls
    // recorded, so a new file call in a command is covered without a change here.
    void aFailingFileCallLeavesTheItemWhereItWasOrWhereItWent()
    {
        QFETCH(QStringList, arguments);
        QFETCH(ItemAction, action);
        QFETCH(QString, item);
        QFETCH(QString, said);
        QFETCH(bool, tableCanStayUnsaved);
        const QList<ProjectFiles> projects = {{"Work", Work, 3, 1}};
        use(projects);
        const Snapshot before = folder->snapshot();
        // With -1 no call fails and the shim only counts. The steps it hands back are what the
        // trials are made from.
        faultshim::arm(-1);
        const CliRun reference = cli(arguments);
        const QList<faultshim::Step> steps = faultshim::disarm();
        QCOMPARE(reference.exitCode, 0);
        if (qEnvironmentVariableIsSet("ZORVANE_SHOW_STEPS")) {
            for (const faultshim::Step &step : steps)
                qInfo("  %s %s", step.call.constData(), step.target.constData());
        }
        const Snapshot changed = folder->snapshot();
        // Shows first that placeOfItem() tells the two states apart for this row; the checks in
        // the trials mean nothing if it does not.
        QCOMPARE(placeOfItem(changed, "Work", action, item), WhereItWent);
        QCOMPARE(placeOfItem(before, "Work", action, item), WhereItWas);

        QMap<int, int> exitCodes;
        for (const faultshim::Trial &trial : faultshim::trialsFor(steps)) {
            use(projects);
            faultshim::arm(trial.failAt, trial.error, trial.fault);
            const CliRun run = cli(arguments);
            // The shim is taken off before the snapshot is read, so that it acts on the command's
            // file calls alone and not on those of the test.
            faultshim::disarm();
            const Snapshot after = folder->snapshot();
            const QByteArray where = arguments.join(' ').toUtf8() + ", " + trial.where() + " (" +
                steps[trial.failAt].call + " " + steps[trial.failAt].target + "): exit " +
                QByteArray::number(run.exitCode) + ", " + run.err.toUtf8();
            ++exitCodes[run.exitCode];
            const QString place = placeOfItem(after, "Work", action, item);
            switch (run.exitCode) {
            case 0:
                // A failing call can make the command take another way to the same result, for
                // example a write-back where it would have appended. The files then differ in the
                // closing U+0000, so they are compared as they read and not byte by byte.
                QVERIFY2(asRead(after) == asRead(changed), where.constData());
                QVERIFY2(run.out == said && run.err.isEmpty(), where.constData());
                break;
            case 1:
                QVERIFY2(place == WhereItWas, (where + place.toUtf8()).constData());
                // "Nothing was changed" is meant exactly: here the bytes have to be the same, the
                // closing U+0000 included.
                QVERIFY2(after == before, where.constData());
                QVERIFY2(run.out.isEmpty() && !run.err.isEmpty(), where.constData());
                break;
            case 3:
                QVERIFY2(place == WhereItWent, (where + place.toUtf8()).constData());
                // Only the table may lag behind. List, history and archive have to be as after a
                // good run, because the message tells the user not to repeat the command; a repeat
                // would do the change twice.
                QVERIFY2(asRead(withoutTable(after)) == asRead(withoutTable(changed)),
                         where.constData());
                QVERIFY2(run.out == said, where.constData());
                QVERIFY2(run.err.contains("but the counters could not be saved (proj.dat); do not "
                                          "run the command again"),
                         where.constData());
                break;
            default:
                // Any other exit code fails the row; 2, for one, would call a failing disk a
                // mistake in the command line.
                QFAIL(where.constData());
            }
        }
        qInfo("I/O-error injection: zorvane-cli %s: %d steps, %d trials: exit 0 %d, exit 1 %d, "
              "exit 3 %d",
              arguments.join(' ').toUtf8().constData(), int(steps.size()),
              int(faultshim::trialsFor(steps).size()), exitCodes.value(0), exitCodes.value(1),
              exitCodes.value(3));
        // At least one trial must have stopped the command. Otherwise no fault took effect, and
        // the checks in the loop saw nothing but good runs.
        QVERIFY(exitCodes.value(1) > 0);
        // All four rows say false, so a single exit code 3 among the trials fails the row: when
        // the counters cannot be written in place, saving the whole table has to make up for it.
        QCOMPARE(exitCodes.value(3) > 0, tableCanStayUnsaved);
    }

    // A project's archive file that is gone: the item stays in the list.
    void anArchiveWithoutItsFileKeepsTheItem()
    {
        use({{"Work", Work}});
        // Archiving does not make the missing file anew, since it would then hide that the earlier
        // archive is lost. It refuses before the item leaves the list. Showing the archive of such
        // a project is no error, as theArchiveIsShownWithoutItems checks.
        QVERIFY(QFile::remove(folder->path("Work_Archive.txt")));
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"archive", "Work", "2"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err,
                 "zorvane-cli: item 2 of Work (\"pay rent\") could not be archived: its archive "
                 "file is missing (" +
                     folder->path("Work_Archive.txt") + "); nothing was changed\n");
        QCOMPARE(folder->snapshot(), before);
    }

    // What the command printed cannot be written (a full disk behind
    // standard output): a change that was made is told as made (3), on
    // standard error; a command that changes nothing fails (1).
    void aReportThatCannotBePrintedIsToldOnStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("listAfter");
        QTest::newRow("done") << QStringList {"done", "Work", "1"} << 3
                              << "zorvane-cli: the change was made, but its report could not be "
                                 "written to standard output (No space left on device); do not "
                                 "run the command again\n"
                              << QStringList {"-----", "b"};
        QTest::newRow("list") << QStringList {"list", "Work"} << 1
                              << "zorvane-cli: standard output could not be written (No space "
                                 "left on device)\n"
                              << QStringList {"-----", "a", "b"};
    }

    void aReportThatCannotBePrintedIsToldOnStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, told);
        QFETCH(QStringList, listAfter);
        // /dev/full takes an open but fails each write with "No space left on device", the text
        // the expected messages quote.
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        use({{"Work", {"-----", "a", "b"}}});
        // The built program is run as a process of its own, because its real standard output has
        // to be the failing device. cli() hands the output back as a text and cannot show this.
        QProcess program;
        program.setStandardOutputFile("/dev/full");
        program.start(QStringLiteral(ZORVANE_CLI_BINARY), arguments);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), told);
        QCOMPARE(program.exitCode(), exitCode);
        // The list on disk decides between the two exit codes: after "done" the item "a" is gone
        // although its report failed, so the answer is 3; "list" left both items, so it is 1.
        QCOMPARE(utf16Lines(listOf("Work")), listAfter);
    }

    void aNumberListedBeforeAWriteBackIsRefused()
    {
        use({{"Work", {"-----", "a", "b", "c", "d", "e"}}});
        // The listing is what the guard goes by. A number that was not listed before is taken as
        // the list stands, which is why other tests can say "done 1" without listing first.
        QCOMPARE(cli({"list", "Work"}).exitCode, 0);
        // One command takes several numbers of one listing.
        QCOMPARE(cli({"done", "Work", "1", "2"}).out, "Completed: a\nCompleted: b\n");

        // The list was written back without a and b: 3 is "e" now, not the "c" listed.
        const Snapshot before = folder->snapshot();
        // After a and b are gone the numbers are 1 "c", 2 "d" and 3 "e". The user who types 3 has
        // seen "c" there, so the command must not complete "e".
        const CliRun stale = cli({"done", "Work", "3"});
        QCOMPARE(stale.exitCode, 1);
        QVERIFY2(stale.err.contains("item 3 of Work is no longer the item that was listed"),
                 qPrintable(stale.err));
        QCOMPARE(folder->snapshot(), before);
        // 5 was listed and is gone now: refused the same way, not as out of range.
        const CliRun gone = cli({"done", "Work", "5"});
        QCOMPARE(gone.exitCode, 1);
        QVERIFY2(gone.err.contains("item 5 of Work is no longer the item that was listed"),
                 qPrintable(gone.err));
        QCOMPARE(folder->snapshot(), before);

        // A new listing replaces what the numbers stood for, and 3 may be used again, now for "e".
        QCOMPARE(cli({"list", "Work"}).out, "     -----\n 1   c\n 2   d\n 3   e\n");
        QCOMPARE(cli({"done", "Work", "3"}).out, "Completed: e\n");
        // Appended items do not move the numbers listed before them.
        QCOMPARE(cli({"add", "Work", "f"}).exitCode, 0);
        // The list was written back without "e" since it was listed, yet 1 is still the "c" that
        // was shown. The guard asks whether the item is the same one, not whether the file was
        // written.
        QCOMPARE(cli({"done", "Work", "1"}).out, "Completed: c\n");
        // "d" and "f" remain, and the closing U+0000 shows that the last command wrote the list
        // back.
        QCOMPARE(listOf("Work"), utf16File({"-----", "d", "f"}) + QByteArray(2, '\0'));
    }

    void historySinceADate_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<int>("firstShown");
        QTest::newRow("the whole history") << QString() << 0;
        QTest::newRow("this year") << "2026-01-01" << 2;
        QTest::newRow("last day of last year") << "2025-12-31" << 1;
        QTest::newRow("yesterday") << "yesterday" << 3;
        QTest::newRow("today") << "today" << 5;
    }

    void historySinceADate()
    {
        QFETCH(QString, since);
        QFETCH(int, firstShown);
        // History lines carry day and month but no year, so the test stands just after a turn of
        // the year. Seen from 10 January 2026, "01.01" is of 2026 and "31.12" before it of 2025;
        // read as December 2026 it would wrongly pass "--since 2026-01-01".
        pinClock(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
        use({{"Work", {"-----"}}});
        const QStringList history = {
            "20.12,09:00 - x before the turn of the year", "31.12,23:59 - x the last of the year",
            "01.01,00:01 - x the first of the year", "09.01,08:00 - a archived yesterday",
            "09.01,08:00 - x archived yesterday"};
        writeBytes(folder->path("Work_History.txt"), utf16File(history));
        QStringList arguments = {"history", "Work"};
        if (!since.isEmpty())
            arguments << "--since" << since;
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        // firstShown is the index of the first line expected. For "today" it is 5, past the last
        // line, so nothing may be printed, and that is still a success with exit code 0.
        QCOMPARE(lines(run.out), history.mid(firstShown));
    }

    void exportWritesTextCsvAndJson()
    {
        use({{"Work", {"b, with comma", "-----", "a \"quoted\"", "^gone"}}});
        // The text form gives open items only, without marker, numbers or marks, so the done item
        // "gone" is left out. CSV and JSON have a column for the state and list it.
        QCOMPARE(cli({"export", "Work"}).out, "b, with comma\na \"quoted\"\n");
        const CliRun csv = cli({"export", "Work", "--format", "csv"});
        QCOMPARE(csv.exitCode, 0);
        // A text with a comma or a quote is put in quotes and each quote inside is doubled; the
        // plain "gone" stays bare. Lines end in CR LF, unlike those of the text form.
        QCOMPARE(csv.out,
                 "number,part,state,text\r\n"
                 "1,backlog,open,\"b, with comma\"\r\n"
                 "2,active,open,\"a \"\"quoted\"\"\"\r\n"
                 "3,active,done,gone\r\n");
        const QJsonObject json =
            QJsonDocument::fromJson(cli({"export", "Work", "--format=json"}).out.toUtf8()).object();
        QCOMPARE(json.value("project").toString(), "Work");
        const QJsonArray items = json.value("items").toArray();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].toObject().value("part").toString(), "backlog");
        QCOMPARE(items[1].toObject().value("text").toString(), "a \"quoted\"");
        QCOMPARE(items[2].toObject().value("number").toInt(), 3);
        QCOMPARE(items[2].toObject().value("state").toString(), "done");
    }

    // --json prints one document, parsed here and compared whole: the fields
    // of every command, and texts that JSON has to escape. (The expected
    // quotes are JSON's escape u0022: moc misreads a raw string holding a
    // backslash before a quote.)
    void jsonOutputIsOneDocumentPerCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("currDay");
        QTest::addColumn<QByteArray>("expected");
        // Built in pieces that the rows join into documents. Each JSON entry mirrors one line of
        // the list that the test writes; the numbers are those of the whole list, so the active
        // piece begins with 4.
        const QByteArray backlog =
            R"({"number": 1, "part": "backlog", "state": "open", "text": "b \u0022quoted\u0022 \\ back"},
               {"number": 2, "part": "backlog", "state": "done", "text": "b done"},
               {"number": 3, "part": "backlog", "state": "review", "text": "b review\ttab"})";
        const QByteArray active =
            R"({"number": 4, "part": "active", "state": "open", "text": "a ctrl \u0001 here"},
               {"number": 5, "part": "active", "state": "open", "text": "a smile \ud83d\ude00"},
               {"number": 6, "part": "active", "state": "open", "text": "a lone \ud800"})";
        QTest::newRow("projects") << QStringList {"projects", "--json"} << 5
                                  << QByteArray(R"({"projects": [
                   {"name": "Work", "open": 6, "completed": 0, "completedToday": 0},
                   {"name": "H\u00f6me \u00222\u0022", "open": 0, "completed": 3, "completedToday": 1}]})");
        QTest::newRow("projects before the first reset of a new day")
            << QStringList {"projects", "--json"} << 4 << QByteArray(R"({"projects": [
                   {"name": "Work", "open": 6, "completed": 0, "completedToday": 0},
                   {"name": "H\u00f6me \u00222\u0022", "open": 0, "completed": 3, "completedToday": 0}]})");
        QTest::newRow("the whole list")
            << QStringList {"list", "Work", "--json"} << 5
            << R"({"project": "Work", "items": [)" + backlog + "," + active + "]}";
        QTest::newRow("the backlog") << QStringList {"list", "--json", "Work", "--backlog"} << 5
                                     << R"({"project": "Work", "items": [)" + backlog + "]}";
        // "page" is in the document only when a page was asked for. The items keep their numbers 4
        // to 6 although they are the first page of their part.
        QTest::newRow("a page of the active part")
            << QStringList {"list", "Work", "--active", "--page=1", "--json"} << 5
            << R"({"project": "Work", "page": 1, "items": [)" + active + "]}";
        // The four entries of 5 March, which is today in this test. A letter that is no known mark
        // gives a null action and stays in the text ("q an unknown mark"), so nothing of the line
        // is lost.
        const QByteArray lastTwo =
            R"({"date": "2026-03-05", "time": "14:07", "action": "completed", "text": "b done"},
               {"date": "2026-03-05", "time": "14:08", "action": null, "text": "q an unknown mark"},
               {"date": "2026-03-05", "time": "14:09", "action": "edited", "text": "b tpyo \u2192 b typo"},
               {"date": "2026-03-05", "time": "14:10", "action": "undone", "text": "b tpyo \u2192 b typo"})";
        // The years are counted back from today: 29 February was in 2024, the line before
        // it in the year before.
        QTest::newRow("the history") << QStringList {"history", "Work", "--json"} << 5
                                     << R"({"project": "Work", "entries": [
                   {"date": "2023-03-04", "time": "09:00", "action": "moved-to-end",
                    "text": "moved \u0022to\u0022 end"},
                   {"date": "2024-02-29", "time": "10:00", "action": "archived",
                    "text": "leap \\ day"},
                   {"date": null, "time": null, "action": null, "text": "  no stamp"},)" +
                lastTwo + "]}";
        // The line without a stamp has no date to compare and is left out of a listing by date;
        // the whole history shows it with null for date and time.
        QTest::newRow("the history since today")
            << QStringList {"history", "Work", "--since", "today", "--json"} << 5
            << R"({"project": "Work", "entries": [)" + lastTwo + "]}";
        QTest::newRow("the archive")
            << QStringList {"archive", "Work", "--json"} << 5
            << QByteArray(
                   R"({"project": "Work", "items": [{"number": 1, "text": "pay \u0022rent\u0022"},
                   {"number": 2, "text": "ctrl \u001f"}, {"number": 3, "text": "\ud83d\ude00"}]})");
        QTest::newRow("an empty archive")
            << QStringList {"archive", "H\u00f6me \u00222\u0022", "--json"} << 5
            << QByteArray(R"({"project": "H\u00f6me \u00222\u0022", "items": []})");
    }

    void jsonOutputIsOneDocumentPerCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, currDay);
        QFETCH(QByteArray, expected);
        use({{"Work",
              {"b \"quoted\" \\ back", "^b done", u"\u00B1b review\ttab"_s, "-----",
               u"a ctrl \u0001 here"_s, u"a smile \U0001F600"_s,
               "a lone " + QString(QChar(0xD800))}},
             {u"H\u00f6me \"2\""_s, {"-----"}, 3, 1}},
            currDay);
        writeBytes(
            folder->path("Work_History.txt"),
            utf16File({u"04.03,09:00 - \u00BB moved \"to\" end"_s, "29.02,10:00 - a leap \\ day",
                       "  no stamp", "05.03,14:07 - x b done", "05.03,14:08 - q an unknown mark",
                       u"05.03,14:09 - e b tpyo \u2192 b typo"_s,
                       u"05.03,14:10 - \u00AB b tpyo \u2192 b typo"_s}));
        writeBytes(folder->path("Work_Archive.txt"),
                   utf16File({"pay \"rent\"", u"ctrl \u001f"_s, u"\U0001F600"_s}));
        QJsonParseError expectedError;
        const QJsonDocument wanted = QJsonDocument::fromJson(expected, &expectedError);
        // A mistake in an expected text gives a null document, and two null documents would
        // compare as equal. So this one and the printed one are each checked before they are
        // compared.
        QVERIFY2(!wanted.isNull(), qPrintable(expectedError.errorString()));

        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QJsonParseError error;
        const QJsonDocument printed = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        QVERIFY2(!printed.isNull(), qPrintable(error.errorString() + "\n" + run.out));
        // Documents are compared and not texts, so spaces and the order of the fields do not
        // matter, but each value has to match, and a field too many or too few fails.
        QCOMPARE(printed, wanted);
    }

    // With "archive" the option depends on the words: alone the command shows the archive and can
    // print JSON, with an item it changes the list and is refused. "export" has its own way to
    // JSON, --format json, and does not take the option.
    void jsonIsRefusedWhereItHasNoMeaning_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("archiving items")
            << QStringList {"archive", "Work", "1", "--json"}
            << "--json goes with archive PROJECT alone, which shows the archive";
        QTest::newRow("before the command")
            << QStringList {"--json", "list", "Work"} << "--json goes after the command";
        QTest::newRow("a changing command")
            << QStringList {"done", "Work", "1", "--json"} << "unknown option --json";
        QTest::newRow("export") << QStringList {"export", "Work", "--json"}
                                << "unknown option --json";
        QTest::newRow("with a value")
            << QStringList {"projects", "--json=yes"} << "unknown option --json=yes";
    }

    void jsonIsRefusedWhereItHasNoMeaning()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        use({{"Work", Work}});
        const Snapshot before = folder->snapshot();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("zorvane-cli: " + problem), qPrintable(run.err));
        QCOMPARE(folder->snapshot(), before);
    }

    void theArchiveIsShownWithoutItems()
    {
        use({{"Work", Work}});
        QCOMPARE(cli({"archive", "Work"}).out, QString());
        QCOMPARE(cli({"archive", "Work", "2"}).exitCode, 0);
        QCOMPARE(cli({"archive", "work"}).out, "pay rent\n");
        // A missing archive reads as an empty one. The removal also frees the name for the
        // symbolic link made below.
        QVERIFY(QFile::remove(folder->path("Work_Archive.txt")));
        const CliRun none = cli({"archive", "Work"});
        QCOMPARE(none.exitCode, 0);
        QCOMPARE(none.out, QString());
        // An archive that is a symbolic link is not read through it.
        const QString outside = runFolder() + "/outside-archive.txt";
        // The file lies outside the data folder, and its text says so. Were the link followed,
        // that text would appear in the output, which has to stay empty.
        writeBytes(outside, utf16File({"not Work's"}));
        QVERIFY(QFile::link(outside, folder->path("Work_Archive.txt")));
        const CliRun linked = cli({"archive", "Work", "--json"});
        QCOMPARE(linked.exitCode, 1);
        QVERIFY2(linked.err.contains("Work_Archive.txt is a symbolic link"),
                 qPrintable(linked.err));
        QCOMPARE(linked.out, QString());
    }

    // The pages of a part, one after the other, are its whole listing: the
    // marker line takes a row of the whole list and none of a part.
    void listPagesTogetherAreTheWholeListing_data()
    {
        // The list has 30 backlog items, the marker and 27 active ones. That makes 58 rows and 3
        // pages for the whole list, and 2 pages each for 30 and 27 rows, since the marker counts
        // only in the whole.
        QTest::addColumn<QStringList>("part");
        QTest::addColumn<int>("pages");
        QTest::newRow("whole list") << QStringList {} << 3;
        QTest::newRow("backlog") << QStringList {"--backlog"} << 2;
        QTest::newRow("active") << QStringList {"--active"} << 2;
    }

    void listPagesTogetherAreTheWholeListing()
    {
        QFETCH(QStringList, part);
        QFETCH(int, pages);
        use({{"Work", numberedLines("b", 30) + QStringList {"-----"} + numberedLines("a", 27)}});
        const CliRun whole = cli(QStringList {"list", "Work"} + part);
        QCOMPARE(whole.exitCode, 0);
        QString paged;
        for (int page = 1; page <= pages; ++page) {
            const CliRun run =
                cli(QStringList {"list", "Work", "--page", QString::number(page)} + part);
            QCOMPARE(run.exitCode, 0);
            // The last page holds the remainder: 58 % 20 = 18, 30 % 20 = 10, 27 % 20 = 7. The item
            // counts must not make a part an exact multiple of 20, where the remainder would be 0
            // while the last page is full.
            QCOMPARE(lines(run.out).size(), page < pages ? 20 : lines(whole.out).size() % 20);
            paged += run.out;
        }
        QCOMPARE(paged, whole.out);
        const CliRun beyond =
            cli(QStringList {"list", "Work", "--page", QString::number(pages + 1)} + part);
        QCOMPARE(beyond.exitCode, 1);
        QCOMPARE(beyond.err,
                 QStringLiteral("zorvane-cli: Work has %1 pages of 20 lines\n").arg(pages));
        // The largest int as page number: multiplied by the 20 rows of a page it no longer fits an
        // int. It still has to end as a page beyond the last and not wrap round to one that
        // exists.
        QCOMPARE(cli(QStringList {"list", "Work", "--page", "2147483647"} + part).exitCode, 1);
    }

    // A listing reads a list file in place where it is as the program writes
    // it, and leaves any other to the loader: either way it shows what the
    // store holds of the file, as the window's list shows it.
    void aListReadInPlaceShowsWhatTheLoaderHolds_data()
    {
        // opensInPlace says whether the first 20 lines can be read straight from the file,
        // readsToTheEnd whether all of it can. A flaw far down gives true and false: the first
        // page can be shown in place, the whole list cannot.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opensInPlace");
        QTest::addColumn<bool>("readsToTheEnd");
        // The lines after the marker are chosen to be mistaken for something else: an empty one,
        // one with five dashes inside, one of six dashes. Only a line of exactly five dashes is
        // the marker. With the 160 after them the list has 196 lines and fills ten pages.
        const QStringList lines = numberedLines("b", 30) + QStringList {"-----"} +
            QStringList {"^a done", u"\u00B1a review"_s, "", "a-----b", "------"} +
            numberedLines("a", 160);
        const QByteArray file = utf16File(lines);
        // The byte offset of the line end of line `line`.
        const auto endOf = [&lines](int line) {
            qsizetype units = 1;
            for (int i = 0; i <= line; ++i)
                units += lines[i].size() + 2;
            return (units - 2) * 2;
        };
        QTest::newRow("as written") << file << true << true;
        QTest::newRow("written back, ending in U+0000")
            << file + QByteArray(4, '\0') << true << true;
        QTest::newRow("last line without line end") << file.chopped(4) << true << true;
        QTest::newRow("an odd byte at the end") << file + 'x' << true << true;
        QTest::newRow("no marker line") << utf16File(numberedLines("b", 45)) << true << true;
        QTest::newRow("only the byte-order mark") << QByteArray("\xFF\xFE", 2) << true << true;
        QTest::newRow("a lone LF far down")
            << QByteArray(file).replace(endOf(180), 2, QByteArray("\0\0", 2)) << true << false;
        // Two bytes after the carriage return is its line feed, overwritten here in the fourth
        // line. It lies within the first 20 lines, so reading in place is given up from the start.
        QTest::newRow("a lone CR near the top")
            << QByteArray(file).replace(endOf(3) + 2, 2, QByteArray("\0\0", 2)) << false << false;
        QTest::newRow("a U+0000 in a line")
            << QByteArray(file).replace(10, 2, QByteArray("\0\0", 2)) << false << false;
        QTest::newRow("8-bit text") << QByteArray("b 1\r\n-----\r\na 1\r\n") << false << false;
        QTest::newRow("an empty file") << QByteArray() << false << false;
    }

    void aListReadInPlaceShowsWhatTheLoaderHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opensInPlace);
        QFETCH(bool, readsToTheEnd);
        use({{"Work", {"-----"}}});
        const QString path = folder->path("Work.txt");
        writeBytes(path, bytes);
        {
            // The block lets go of the file before the commands below open it for themselves.
            const std::unique_ptr<ListLines> inPlace = mappedListFile(path);
            const bool opens = inPlace && inPlace->readLines(20);
            QCOMPARE(opens, opensInPlace);
            QCOMPARE(opens && inPlace->readLines(std::numeric_limits<int>::max()), readsToTheEnd);
        }

        Settings settings;
        settings.dataDir = folder->dir();
        readSettings(settings);
        Store store(settings.dataDir);
        getProjectData(store, nullptr);
        // The second way to the answer: the file goes through the loader into a store, and the
        // same command line is carried out on that store. Both replies have to agree to the last
        // character, whichever way the command itself took.
        QVERIFY(openListData(store, 0) >= 0);
        QVERIFY(listTextHeld(store));
        // Page 9 exists in the rows with 196 lines and not in the shorter ones, so the refusal of
        // a page beyond the end is compared as well.
        for (const QStringList &options : {QStringList {},
                                           {"--page", "1"},
                                           {"--page", "2"},
                                           {"--page", "9"},
                                           {"--backlog"},
                                           {"--active", "--page", "2"},
                                           {"--json", "--page", "3"}}) {
            const QStringList arguments = QStringList {"list", "Work"} + options;
            const CliRun onFile = cli(arguments);
            std::optional<Request> request = parseCommandLine(arguments).request;
            QVERIFY(request);
            // The request is made from the same words, but runRequest() is called without the
            // folder search that a command line goes through, so the folder is filled in here.
            request->dataDir = folder->dir();
            const Reply held = runRequest(store, settings, *request);
            QCOMPARE(onFile.exitCode, held.exitCode);
            QCOMPARE(onFile.out, QString::fromUtf8(held.out));
            QCOMPARE(onFile.err, QString::fromUtf8(held.err));
        }
    }

    // A page far down a long list is read from where the line index that an
    // earlier listing left says its lines start: it shows what a listing from
    // the top shows, and an index of the file as it was is not taken for the
    // file as it is.
    void aPageFromTheLineIndexIsThePageFromTheTop()
    {
        // 3000 backlog items, the marker and 2500 active ones are 5501 rows. Page 276 starts after
        // 275 * 20 = 5500 rows and holds just the last, item 5500. The active part has 125 pages,
        // so asking for its page 126 is an error, and that message is compared too.
        const QStringList work =
            numberedLines("b", 3000) + QStringList {"-----"} + numberedLines("a", 2500);
        use({{"Work", work}});
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const auto indexes = [&runtime] {
            return QDir(runtime).entryList({"zorvane-cli-lines-*"}, QDir::Files);
        };
        for (const QString &name : indexes())
            QVERIFY(QFile::remove(runtime + '/' + name));
        const QList<QStringList> listings = {{"--page", "276"},
                                             {"--page", "149"},
                                             {"--backlog", "--page", "150"},
                                             {"--active", "--page", "100"},
                                             {"--active", "--page", "126"},
                                             {"--page", "1"}};
        QStringList fromTheTop;
        for (const QStringList &options : listings) {
            // Without an index each of these listings has to find its lines from the top of the
            // file, which gives the texts to compare with.
            for (const QString &name : indexes())
                QVERIFY(QFile::remove(runtime + '/' + name));
            const CliRun run = cli(QStringList {"list", "Work"} + options);
            fromTheTop.append(run.out + run.err);
        }
        QCOMPARE(cli({"list", "Work", "--page", "276"}).out, "5500   a 2500\n");
        // Makes sure an index was left; without one the loop below would read from the top again
        // and prove nothing.
        QCOMPARE(indexes().size(), 1);
        for (qsizetype i = 0; i < listings.size(); ++i) {
            const CliRun run = cli(QStringList {"list", "Work"} + listings[i]);
            QCOMPARE(run.out + run.err, fromTheTop[i]);
        }

        // Another file now, with as many bytes: its lines are found afresh.
        writeBytes(
            folder->path("Work.txt"),
            utf16File(numberedLines("c", 3000) + QStringList {"-----"} + numberedLines("d", 2500)));
        QCOMPARE(cli({"list", "Work", "--page", "276"}).out, "5500   d 2500\n");
        QCOMPARE(lines(cli({"list", "Work", "--active", "--page", "2"}).out).first(),
                 "3021   d 21");
    }

    // A page's numbers are guarded as a whole listing's are, and only those:
    // the pages listed since the list was last written back keep theirs.
    void theNumbersOfAListedPageAreGuarded()
    {
        // Page 1 shows the marker and items 1 to 19. After "a 1" is done, page 3 shows rows 41 to
        // 50, which are items 40 to 49 ("a 41" to "a 50"). So 3 is known from the older listing
        // and 45 from the newer one, while 25 was on no page that was listed.
        use({{"Work", QStringList {"-----"} + numberedLines("a", 50)}});
        QCOMPARE(cli({"list", "Work", "--page", "1"}).exitCode, 0);
        QCOMPARE(cli({"done", "Work", "1"}).out, "Completed: a 1\n");
        QCOMPARE(cli({"list", "Work", "--page", "3"}).exitCode, 0);

        // Written back without "a 1": 3 was "a 3" on page 1, it is "a 4" now.
        const Snapshot before = folder->snapshot();
        const CliRun stale = cli({"done", "Work", "3"});
        QCOMPARE(stale.exitCode, 1);
        QVERIFY2(stale.err.contains("item 3 of Work is no longer the item that was listed"),
                 qPrintable(stale.err));
        QCOMPARE(folder->snapshot(), before);
        // Page 3 was listed after the write-back; page 2 never was.
        QCOMPARE(cli({"done", "Work", "45"}).out, "Completed: a 46\n");
        // A number that was not listed has nothing to be held against and is taken as the list
        // stands. Completing item 45 before it does not move it, as the items above keep their
        // numbers.
        QCOMPARE(cli({"done", "Work", "25"}).out, "Completed: a 26\n");
    }

    // The shells' completions, sourced and asked as the shell asks them while
    // a line is typed, name the data folder's projects (from --data-dir on the
    // line, else InstallDir), the commands and their options.
    void shellCompletionNamesTheProjects_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("offered");
        const QStringList all = {"Work", "Bob's garden", u"W\u00e9ek plan"_s};
        for (const char *shell : {"bash", "zsh", "fish"}) {
            const QString name = QString::fromLatin1(shell);
            // zsh filters the candidates itself: its function offers them all. bash puts
            // a backslash before what the line would read otherwise.
            const bool zsh = name == u"zsh";
            const bool bash = name == u"bash";
            // Only bash is given the name with its blank already escaped, since it puts the
            // candidate into the line as it is.
            const QString week = bash ? u"W\u00e9ek\\ plan"_s : u"W\u00e9ek plan"_s;
            QTest::addRow("%s: a project", shell)
                << name << "zorvane-cli list W" << (zsh ? all : QStringList {"Work", week});
            QTest::addRow("%s: a project ignoring case", shell)
                << name << "zorvane-cli done w" << (zsh ? all : QStringList {"Work", week});
            QTest::addRow("%s: a name the line has to quote", shell)
                << name << "zorvane-cli list Bo"
                << (zsh        ? all
                        : bash ? QStringList {"Bob\\'s\\ garden"}
                               : QStringList {"Bob's garden"});
            // OTHER is a placeholder that the test replaces with the path of a second folder. Only
            // that folder's project may be offered, which shows that the option on the line goes
            // before InstallDir.
            QTest::addRow("%s: of --data-dir", shell)
                << name << "zorvane-cli --data-dir OTHER add " << QStringList {"Elsewhere"};
            QTest::addRow("%s: a command", shell)
                << name << "zorvane-cli hi"
                << (zsh ? QStringList {"projects", "list", "add", "done", "move-to-end", "archive",
                                       "history", "export", "import", "new-project", "backup",
                                       "restore", "find", "stats", "recurring", "help"}
                        : QStringList {"history"});
            QTest::addRow("%s: the restore's options", shell)
                << name << "zorvane-cli restore /backups --"
                << QStringList {"--data-dir", "--help", "--yes"};
            QTest::addRow("%s: the list's options", shell)
                << name << "zorvane-cli list Work --"
                << QStringList {"--active", "--backlog", "--data-dir",
                                "--help",   "--json",    "--page"};
            QTest::addRow("%s: the statistics' options", shell)
                << name << "zorvane-cli stats Work --"
                << QStringList {"--by", "--csv", "--data-dir", "--help", "--json"};
            QTest::addRow("%s: the statistics by day or week", shell)
                << name << "zorvane-cli stats --by " << QStringList {"day", "week"};
            QTest::addRow("%s: the statistics of a project", shell)
                << name << "zorvane-cli stats --by week W"
                << (zsh ? all : QStringList {"Work", week});
            QTest::addRow("%s: the recurring items of a project", shell)
                << name << "zorvane-cli recurring W" << (zsh ? all : QStringList {"Work", week});
            QTest::addRow("%s: the recurring items' actions", shell)
                << name << "zorvane-cli recurring Work " << QStringList {"add", "list", "remove"};
            QTest::addRow("%s: the recurring items' options", shell)
                << name << "zorvane-cli recurring Work --"
                << QStringList {"--data-dir", "--help", "--json"};
            if (name != u"fish")
                QTest::addRow("%s: a recurring item's period", shell)
                    << name << "zorvane-cli recurring Work add "
                    << QStringList {"day", "days:", "month:", "week:"};
            // One command takes one project, so after it and a blank no candidate may come,
            // although the argument that follows is still free text.
            QTest::addRow("%s: no project after the project", shell)
                << name << "zorvane-cli done Work " << QStringList {};
        }
    }

    void shellCompletionNamesTheProjects()
    {
        QFETCH(QString, shell);
        QFETCH(QString, line);
        QFETCH(QStringList, offered);
        const QString program = QStandardPaths::findExecutable(shell);
        if (program.isEmpty())
            QSKIP("the shell is not installed (scripts/setup.sh installs it)");
        use({{"Work", {"-----"}}, {"Bob's garden", {"-----"}}, {u"W\u00e9ek plan"_s, {"-----"}}});
        const CliFolder other(QList<ProjectFiles> {{"Elsewhere", {"-----"}}});
        line.replace("OTHER", other.dir());

        const QString data = QStringLiteral(ZORVANE_SOURCE_DIR "/data");
        QString script;
        QStringList arguments;
        if (shell == u"bash") {
            // COMP_WORDS as bash splits the line, the last word being the one completed.
            script = "source \"$1\"; read -ra COMP_WORDS <<<\"$2\"; [[ $2 == *' ' ]] && "
                     "COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zorvane_cli; "
                     "printf '%s\\n' \"${COMPREPLY[@]}\"";
            // After -c and the script, the next word becomes $0, so the completion file is $1 and
            // the typed line $2. Passing them as arguments keeps the quotes and blanks in the line
            // out of the script's own text. The same goes for zsh below, where -f also leaves out
            // the user's startup files.
            arguments = {"-c", script, "bash", data + "/zorvane-cli.bash", line};
        } else if (shell == u"zsh") {
            // Outside a line editor the candidates handed to compadd are what is offered.
            script = "compdef() { }; source $1; compadd() { while [[ $1 != -- ]]; do shift; done; "
                     "shift; print -rl -- \"$@\" }; _files() { }; _directories() { }; "
                     "words=(${=2}); [[ $2 == *' ' ]] && words+=(''); CURRENT=${#words}; "
                     "_zorvane-cli";
            arguments = {"-f", "-c", script, "zsh", data + "/_zorvane-cli", line};
        } else {
            // fish prints a candidate, a tab and its description; the replace leaves the
            // candidate. The closing "exit 0" is needed because "string replace" reports failure
            // when it had nothing to replace, as with an empty answer.
            script =
                "source $argv[1]; or exit 2; complete -C$argv[2] | string replace -r '\\t.*' ''; "
                "exit 0";
            arguments = {"--no-config", "-c", script, data + "/zorvane-cli.fish", line};
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Puts the folder of the program just built first, so that a completion that asks
        // zorvane-cli for the projects gets this one and not one installed on the machine.
        environment.insert("PATH",
                           QFileInfo(QStringLiteral(ZORVANE_CLI_BINARY)).absolutePath() + ':' +
                               environment.value("PATH"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QStringList got = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
        // Empty lines are dropped, as printf writes one even for an empty COMPREPLY. Both sides
        // are sorted, so what is offered is checked and not its order.
        got.removeAll(QString());
        got.sort();
        offered.sort();
        QCOMPARE(got, offered);
        // Whatever a completion writes to standard error would land in the middle of the line
        // being typed.
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }

    void theCompletedProjectsAreTheTablesNotDeletedOnes()
    {
        use({{"Work", {"-----"}}, {"Home", {"-----"}}});
        QCOMPARE(cli({"--complete-projects"}).out, "Work\nHome\n");
        // Without proj.dat: the starter projects whose lists are there.
        QVERIFY(QFile::remove(folder->path("proj.dat")));
        // With the table gone, Home is offered only if its list file is there, so removing that
        // file leaves Work alone.
        QVERIFY(QFile::remove(folder->path("Home.txt")));
        QCOMPARE(cli({"--complete-projects"}).out, "Work\n");
        QCOMPARE(cli({"--data-dir", folder->path("missing"), "--complete-projects"}).out,
                 QString());
        // The shell asks this while a line is typed, so it must leave no trace: neither "proj.dat"
        // nor Home.txt has been made again.
        QCOMPARE(folder->snapshot().keys(),
                 QStringList({"Home_Archive.txt", "Home_History.txt", "Work.txt",
                              "Work_Archive.txt", "Work_History.txt"}));
    }

    void importAppendsTheItemsOfAFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("items");
        // CR LF and a bare LF both end a line, lines that are empty or blank give no item, and the
        // last line counts without a line end.
        QTest::newRow("one item a line") << "items.txt" << QByteArray("one\r\ntwo\n\n  \nthree")
                                         << QStringList {"one", "two", "three"};
        QTest::newRow("UTF-16 with its byte-order mark")
            << "items.txt" << utf16File({"x", QStringLiteral("\u00E9t\u00E9")})
            << QStringList {"x", QStringLiteral("\u00E9t\u00E9")};
        // With a header the "text" column is taken, and the state decides: the done row is left
        // out, the review row comes in as an open item. Without a header, as in the next row, the
        // first column is the text and every line is an item.
        QTest::newRow("CSV with a text column")
            << "items.csv"
            << QByteArray("number,part,state,text\r\n1,active,open,\"a, b\"\r\n"
                          "2,active,done,gone\r\n3,backlog,review,\"say \"\"hi\"\"\"\r\n")
            << QStringList {"a, b", "say \"hi\""};
        QTest::newRow("CSV without header")
            << "items.csv" << QByteArray("alpha,1\nbeta,2\n") << QStringList {"alpha", "beta"};
        QTest::newRow("a quoted line break becomes a blank")
            << "items.csv" << QByteArray("\"two\nlines\"\n") << QStringList {"two lines"};
        QTest::newRow("a line longer than an entry is cut")
            << "items.txt" << QByteArray(120, 'y') << QStringList {QString(98, 'y')};
    }

    void importAppendsTheItemsOfAFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, items);
        use({{"Work", {"-----", "kept"}}});
        const QString file = runFolder() + "/" + fileName;
        writeBytes(file, bytes);
        const CliRun run = cli({"import", "Work", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QStringLiteral("Imported %1 %2 into Work\n")
                     .arg(items.size())
                     .arg(items.size() == 1 ? "item" : "items"));
        // The items follow those already there, behind the marker and so in the active part. The
        // file ends without U+0000, which shows that they were appended and the list was not
        // written back.
        QCOMPARE(listOf("Work"), utf16File(QStringList {"-----", "kept"} + items));
        QCOMPARE(folder->countersOnDisk("Work").open, 1 + items.size());
    }

    // The way out and back keeps the texts with their comma and quotes but not the part or the
    // state: the backlog item arrives as an active one, and the done item is not imported.
    void exportedCsvImportsAsTheSameItems()
    {
        use({{"Work", {"b, one", "-----", "a \"two\"", "^done"}}, {"Home", {"-----"}}});
        const QString file = runFolder() + "/work.csv";
        writeBytes(file, cli({"export", "Work", "--format", "csv"}).out.toUtf8());
        QCOMPARE(cli({"import", "Home", file}).exitCode, 0);
        QCOMPARE(listOf("Home"), utf16File({"-----", "b, one", "a \"two\""}));
    }

    void importOfAFileWithoutItemsFails_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing file") << "" << QByteArray() << "cannot read";
        // The single byte E9 starts a UTF-8 sequence that the line feed after it breaks off. The
        // file is refused as a whole; guessing another encoding could store wrong letters.
        QTest::newRow("not UTF-8") << "bad.txt" << QByteArray("caf\xE9\n") << "cannot import";
        QTest::newRow("unclosed quote")
            << "bad.csv" << QByteArray("\"open,\nrest\n") << "cannot import";
        QTest::newRow("empty file") << "empty.txt" << QByteArray() << "holds no items";
        QTest::newRow("blank lines only")
            << "blank.txt" << QByteArray("\n  \r\n") << "holds no items";
    }

    void importOfAFileWithoutItemsFails()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        use({{"Work", {"-----"}}});
        QString file = runFolder() + "/missing.txt";
        // An empty name in the row means that no file is written, and the path points to one that
        // does not exist.
        if (!fileName.isEmpty()) {
            file = runFolder() + "/" + fileName;
            writeBytes(file, bytes);
        }
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"import", "Work", file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("zorvane-cli: ") && run.err.contains(problem),
                 qPrintable(run.err));
        QCOMPARE(folder->snapshot(), before);
    }

    // The refusals are compared whole, as the texts the window shows. Names are checked against
    // rules stricter than those of the file system here: "lpt1.txt" is reserved on Windows even
    // with an ending, and "work" would differ from "Work" only by case.
    void newProjectRefusesWhatTheWindowRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a colon") << "a:b"
                                 << "Not allowed: < > : \" / \\ | ? *";
        QTest::newRow("a dot at the end") << "dot."
                                          << "No dot or blank at the end.";
        QTest::newRow("a device name") << "lpt1.txt"
                                       << "This name is reserved.";
        QTest::newRow("a language file's name") << "lg_FR"
                                                << "This name is reserved.";
        QTest::newRow("an existing project, ignoring case") << "work"
                                                            << "This project already exists.";
        QTest::newRow("a bidi override") << u"ab\u202Ec"_s << "No invisible characters.";
        QTest::newRow("a blank at the start") << " Garden"
                                              << "No blank at the start.";
        QTest::newRow("empty") << ""
                               << "the project name is empty";
    }

    void newProjectRefusesWhatTheWindowRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        use({{"Work", {"-----"}}});
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"new-project", name});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "zorvane-cli: " + refusal + '\n');
        QCOMPARE(folder->snapshot(), before);
    }

    // A sync engine's conflict copies (of a list, its history and proj.dat)
    // are merged before the command reads the files, as the window does at
    // its start, and go to the trash; without a trash they stay, and the
    // command says so.
    void conflictCopiesAreMergedBeforeTheCommandReads_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("told");
        QTest::newRow("into the trash")
            << true << "A conflict copy was merged and moved to the trash: ";
        QTest::newRow("no trash") << false
                                  << "A conflict copy was merged; with no trash it stays: ";
    }

    void conflictCopiesAreMergedBeforeTheCommandReads()
    {
        QFETCH(bool, trash);
        QFETCH(QString, told);
        use({{"Work", Work}});
        const QTemporaryDir dataHome;
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        // Set up before the variable is changed, so that it is put back even when a check below
        // ends the test early.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldDataHome); });
        // The desktop's data folder is there, as on any desktop; a home
        // trash below a file cannot be made: there is no trash.
        QVERIFY(QDir().mkpath(dataHome.filePath("share")));
        // An ordinary file, used as if it were a folder in the path below. No folder can be made
        // under it, whatever the rights of the user who runs the test, so the trash cannot be
        // created.
        writeBytes(dataHome.filePath("blocker"), "x");
        qputenv("XDG_DATA_HOME",
                QFile::encodeName(dataHome.filePath(trash ? "share" : "blocker/share")));
        // The other machine added an item, completed "tidy desk" and made Alpha.
        const QString stamp = ".sync-conflict-20260305-130000-ABCDEFG";
        QStringList theirs = Work;
        theirs.removeAll("tidy desk");
        theirs << "from the laptop";
        // The order is the one in which the copies are expected to be told: history, list, table.
        // The expected text on standard error is built from it.
        const QStringList copies = {"Work_History" + stamp + ".txt", "Work" + stamp + ".txt",
                                    "proj" + stamp + ".dat"};
        // The copy of the list lacks "tidy desk", and this line tells why: it was completed on the
        // other machine. The item therefore has to leave the merged list and must not come back
        // from the local one.
        writeBytes(folder->path(copies[0]), utf16File({"05.03,13:00 - x tidy desk"}));
        writeBytes(folder->path(copies[1]), utf16File(theirs));
        writeBytes(folder->path(copies[2]), projectTableOf({"Work", "Alpha"}));
        writeBytes(folder->path("Alpha.txt"), utf16File({"-----", "alpha item"}));
        writeBytes(folder->path("Alpha_History.txt"), utf16File({}));
        writeBytes(folder->path("Alpha_Archive.txt"), utf16File({}));

        const CliRun run = cli({"list", "Work"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("from the laptop"), qPrintable(run.out));
        QVERIFY2(!run.out.contains("tidy desk"), qPrintable(run.out));
        // Each told, the history first, proj.dat last.
        QString expected;
        for (const QString &copy : copies)
            expected += "zorvane-cli: " + told + copy + '\n';
        QCOMPARE(run.err, expected);
        // A copy that was moved to the trash is gone from the folder; without a trash it has to be
        // still there, since nothing else holds it.
        for (const QString &copy : copies)
            QCOMPARE(QFileInfo::exists(folder->path(copy)), !trash);
        QCOMPARE(folder->projectsOnDisk(), QStringList({"Work", "Alpha"}));
        // "call bank", "pay rent" and "call" remain and "from the laptop" is new, which makes
        // four. Alpha, known only from the copy of the table, is added with the one item its list
        // file holds.
        QCOMPARE(folder->countersOnDisk("Work").open, 4);
        QCOMPARE(folder->countersOnDisk("Alpha").open, 1);
        QVERIFY(utf16Lines(readBytes(folder->path("Work_History.txt")))
                    .contains("05.03,13:00 - x tidy desk"));
    }

    void newProjectCreatesTheFilesAndTheRecord()
    {
        use({{"Work", {"-----"}}});
        // 45 characters, of which the first 39 become the name. The files, the table and the
        // report all have to use the cut name, and "add" has to find the project under it.
        const QString longName = QString(40, 'g') + "arden";
        const CliRun run = cli({"new-project", longName});
        QCOMPARE(run.exitCode, 0);
        const QString name = QString(39, 'g');
        QCOMPARE(run.out, "Created the project " + name + '\n');
        QCOMPARE(folder->projectsOnDisk(), QStringList({"Work", name}));
        QCOMPARE(readBytes(folder->path(name + ".txt")), utf16File({"-----"}));
        QCOMPARE(readBytes(folder->path(name + "_History.txt")), utf16File({}));
        QCOMPARE(cli({"add", name, "first"}).exitCode, 0);
        QCOMPARE(folder->countersOnDisk(name), (Counters {1, 0, 0}));
    }

    void completingOnANewDayResetsTheDailyCountFirst()
    {
        // Work starts with 7 completed, 4 of them yesterday. The reset sets the daily count to 0
        // and the completion then adds one to each: 8 in all, 1 today. Without the reset the daily
        // count would be 5; with the reset after the completion it would be 0.
        use({{"Work", {"-----", "a", "b"}, 7, 4}}, 4);
        QCOMPARE(cli({"done", "Work", "a"}).exitCode, 0);
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {1, 8, 1}));
        // The new day is stored, so that the next command today does not reset the count once
        // more.
        QCOMPARE(openSettingsKey()->value("currDay").toInt(), 5);
    }

    void withoutADataDirectoryNothingIsDone()
    {
        use({{"Work", {"-----"}}});
        // Removes the InstallDir setting while the folder itself stays, so that the last command
        // of this part can still reach it through --data-dir.
        removeSettingsStore();
        const CliRun none = cli({"projects"});
        QCOMPARE(none.exitCode, 1);
        QVERIFY(none.err.startsWith("zorvane-cli: no data directory is set"));
        const CliRun missing = cli({"--data-dir", folder->path("missing"), "projects"});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.err.contains("does not exist"));
        // The same option is taken after the command as well as before it.
        QCOMPARE(cli({"list", "Work", "--data-dir", folder->dir()}).exitCode, 0);

        // A folder that was never set up gets no "proj.dat" and no list of its own.
        const QTemporaryDir other;
        writeBytes(other.filePath("notes.txt"), "mine\n");
        const CliRun foreign = cli({"--data-dir", other.path(), "add", "Home", "x"});
        QCOMPARE(foreign.exitCode, 1);
        QVERIFY2(foreign.err.contains("holds no Zorvane data"), qPrintable(foreign.err));
        // "Home" is the name of a starter project, yet nothing may be created for it in a folder
        // with none of the program's files. With a Home.txt in it, as below, the same folder is
        // accepted.
        QCOMPARE(QDir(other.path()).entryList(QDir::Files), QStringList {"notes.txt"});
        // Set up but never saved by the window: the starter lists, no "proj.dat" yet.
        writeBytes(other.filePath("Home.txt"), utf16File({"-----", "h"}));
        QCOMPARE(cli({"--data-dir", other.path(), "list", "Home"}).out, "     -----\n 1   h\n");
    }

    // The lock the window takes keeps commands apart: one waits while it is held.
    void aCommandWaitsWhileTheLockIsHeld()
    {
        use({{"Work", {"-----"}}});
        InstanceLock held(instanceLockPath());
        QVERIFY(held.tryLock() == InstanceLock::Outcome::Taken);
        CliRun run;
        // The command needs a thread of its own, since it blocks until the lock is let go.
        // Although both are in one process the lock keeps them apart: flock(2) belongs to the open
        // file and not to the process, and each side opens the lock file itself.
        std::thread command([&run] { run = cli({"add", "Work", "waited"}); });
        QTest::qSleep(300);
        QCOMPARE(listOf("Work"), utf16File({"-----"}));
        held.unlock();
        // The thread writes to run, so neither the exit code nor the list may be looked at before
        // it has ended.
        command.join();
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listOf("Work"), utf16File({"-----", "waited"}));
    }

    // The replies of the latest changing requests are kept, and no more; a
    // journal that cannot be read answers for none and is replaced.
    // Home's closing write failed in the window, and its change waits: a
    // command on Home's list writes that change first, or refuses when it
    // still cannot be written; either way the change is never lost.
    void aCommandOnAListThatWaitsToBeSavedKeepsItsChange_data()
    {
        QTest::addColumn<bool>("writableAgain");
        QTest::newRow("the file can be written again") << true;
        QTest::newRow("the file still cannot be written") << false;
    }

    void aCommandOnAListThatWaitsToBeSavedKeepsItsChange()
    {
        QFETCH(bool, writableAgain);
        use({{"Home", {"-----", "h"}}, {"Work", {"-----", "w"}}});
        Settings settings;
        settings.dataDir = folder->dir();
        readSettings(settings);
        Store store(settings.dataDir);
        getProjectData(store, nullptr);
        // The list is then written when it is closed, apart from the caller, so a failure shows
        // only later, as a list that waits to be saved. That is the state the test needs.
        setListWritesInBackground(store, true);
        QVERIFY(openListData(store, 0) > 0);
        addStringToEnd(store, 0, "for home");
        const QString homeList = folder->path("Home.txt");
        QVERIFY(QFile::remove(homeList));
        // A folder with something in it takes the list's name. A file can neither be opened for
        // writing there nor renamed over it, so the write fails for any user, root included.
        QVERIFY(QDir().mkpath(homeList + "/keep"));
        QVERIFY(closeListText(store, 0));
        // Waits for the background write to end; before that it is not known that it failed, and
        // the question below would come too early.
        finishListWrites(store);
        QVERIFY(listWaitsToBeSaved(store, projectKey("Home")));
        if (writableAgain)
            QVERIFY(QDir(homeList).removeRecursively());

        Request add;
        add.command = Command::Add;
        add.project = "Home";
        add.words = {"from", "cli"};
        const Reply reply = runRequest(store, settings, add);

        if (writableAgain) {
            QCOMPARE(reply.exitCode, int(ExitOk));
            QVERIFY(!listWaitsToBeSaved(store, projectKey("Home")));
            // The window's item stands before the command's, so the waiting change was written
            // first and the command worked on the result. Loading the old file instead would have
            // lost "for home".
            QCOMPARE(readBytes(homeList),
                     utf16File({"-----", "h", "for home", "from cli"}) + QByteArray(2, '\0'));
        } else {
            QVERIFY(reply.exitCode != int(ExitOk));
            QCOMPARE(QString::fromUtf8(reply.err),
                     "zorvane-cli: the list of Home could not be saved in the window and still "
                     "cannot be written (" +
                         homeList + ")\n");
            QVERIFY(listWaitsToBeSaved(store, projectKey("Home")));
            // With the obstacle gone the waiting change can still be written: the refused command
            // neither dropped it nor mixed its own item into it.
            QVERIFY(QDir(homeList).removeRecursively());
            QVERIFY(writeBackUnsavedLists(store));
            QCOMPARE(readBytes(homeList),
                     utf16File({"-----", "h", "for home"}) + QByteArray(2, '\0'));
        }
        setListWritesInBackground(store, false);
    }

    void theJournalKeepsTheLatestReplies()
    {
        QFile::remove(instanceJournalPath());
        const auto idOf = [](int i) { return "request " + QByteArray::number(i); };
        // Ten more than the journal holds, so the requests 0 to 9 have been pushed out and 10 is
        // the oldest one kept. The checks on 9, 10 and the last one stand on either side of that
        // limit.
        const int recorded = JournalledReplies + 10;
        // Exit codes alternate between 0 and 1 and the texts carry the number, so a reply handed
        // out for the wrong request would be noticed.
        for (int i = 0; i < recorded; ++i)
            QVERIFY(journalReply(idOf(i), {i % 2, "out " + QByteArray::number(i), "err"}));
        QVERIFY(!journalledReply(idOf(9)));
        for (const int i : {10, recorded - 1}) {
            const std::optional<Reply> kept = journalledReply(idOf(i));
            QVERIFY(kept);
            QCOMPARE(kept->exitCode, i % 2);
            QCOMPARE(kept->out, "out " + QByteArray::number(i));
            QCOMPARE(kept->err, "err");
        }
        // A request without an id must not be given some other request's reply.
        QVERIFY(!journalledReply({}));

        writeBytes(instanceJournalPath(), "not a journal");
        QVERIFY(!journalledReply(idOf(recorded - 1)));
        // Writing works although the file could not be read: the broken journal is replaced, and
        // the new reply can be found at once.
        QVERIFY(journalReply(idOf(recorded), {}));
        QVERIFY(journalledReply(idOf(recorded)));
    }

    void theProgramLinksNoQtModuleButQtCore()
    {
        const QByteArray binary = readBytes(QStringLiteral(ZORVANE_CLI_BINARY));
        // The names of the shared libraries a program needs stand in its file as plain text.
        // Finding Qt Core first shows that the search works on this binary; otherwise the absence
        // of the other modules would say nothing.
        QVERIFY(binary.contains("libQt6Core.so"));
        for (const char *module : {"libQt6Network", "libQt6Gui", "libQt6Widgets"})
            QVERIFY2(!binary.contains(module), module);
    }
};

ZORVANE_TEST_MAIN_GUILESS(CliCommandsTest)
#include "tst_clicommands.moc"
