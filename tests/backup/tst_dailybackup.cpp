/*
 * Checks the daily backup: one dated folder per day under a root, old days dropped, failures
 * logged and retried, and a copy that can run on its own thread. Days are simulated by pinning the
 * clock, so a test sets the day before it asks for a backup. Most tests call makeDailyBackup,
 * which does the whole job before returning; the later ones drive DailyBackupRun, or its two
 * halves prepareDailyBackup and copyDailyBackup. Latch stops the threaded copy at a known point so
 * that the state in mid-copy can be checked.
 */
#include "backup/dailybackup.h"

#include "core/clock.h"
#include "store/projecttable.h"

#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <optional>

using namespace testsupport;

namespace {

// Hidden folders are listed too, so a leftover such as .filling-2024-03-07 makes a comparison
// fail. Sorting by name puts the dated folders in date order, which lets callers use first(),
// last() and mid().
QStringList foldersIn(const QString &root)
{
    return QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The pinned time stays until the next call or until cleanup() unpins it.
void startOn(const QDate &day)
{
    pinClock(QDateTime(day, QTime(8, 30)));
}

// Holds the copying thread at its first step until released or stopped (or,
// should the copy run on the test's own thread, for a few seconds only, so
// that the test fails instead of hanging).
struct Latch {
    // Written by the thread that runs the hook and read by the test's thread, hence atomic. It is
    // true just while the hook waits.
    std::atomic<bool> holding {false};
    // Set by the hook's first call, not by release(), which sets open. The exchange lets one call
    // wait and sends later steps straight through.
    std::atomic<bool> released {false};

    // The lambda keeps the latch's address and a reference to the run, so both must outlive its
    // last call. Watching run.stopping() lets stop() end the wait without a release().
    std::function<void()> hookFor(const DailyBackupRun &run)
    {
        return [this, &run] {
            if (released.exchange(true))
                return;
            holding = true;
            const QDeadlineTimer deadline(3000);
            while (!open && !run.stopping() && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            holding = false;
        };
    }
    void release() { open = true; }

private:
    std::atomic<bool> open {false};
};

}  // namespace

class TestDailyBackup : public QObject {
    Q_OBJECT

    std::optional<DataDirFixture> data;
    std::optional<QTemporaryDir> elsewhere;
    QString root;

private slots:
    // Runs before each test: emplace destroys the previous folders and makes new ones. The root is
    // named but not created, so a test can tell whether a backup made it. Of the three files,
    // lg_DE.txt is the one the backups are expected to leave out.
    void init()
    {
        data.emplace();
        elsewhere.emplace();
        root = elsewhere->filePath(QStringLiteral("daily"));
        writeBytes(data->path("proj.dat"), "table");
        writeBytes(data->path("Home.txt"), "home");
        writeBytes(data->path("lg_DE.txt"), "de");
    }

    // Qt Test calls this after a failed test as well, so a pinned day does not leak into the next
    // one.
    void cleanup() { unpinClock(); }

    void dailyBackupsLiveBesideTheDataFolder()
    {
        QCOMPARE(dailyBackupRoot(data->store), data->dir() + QStringLiteral("-daily-backups"));
        Store withoutFolder;
        QCOMPARE(dailyBackupRoot(withoutFolder), QString());
        // A store without a data folder has nothing to copy even when a root is passed, and that
        // root must not be created.
        QCOMPARE(makeDailyBackup(withoutFolder, root).outcome, DailyBackupOutcome::NothingToCopy);
        QVERIFY(!QFileInfo::exists(root));
    }

    void theFirstStartOfADayMakesItsBackupAndLaterStartsDoNot()
    {
        startOn(QDate(2024, 3, 7));
        const DailyBackupResult first = makeDailyBackup(data->store, root);
        QCOMPARE(first.outcome, DailyBackupOutcome::Made);
        QCOMPARE(first.folder, root + QStringLiteral("/2024-03-07"));
        QCOMPARE(QDir(first.folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Home.txt", "proj.dat"}));

        // The second call on the same day must not refresh the copy: it still reads "home" after
        // the data file changed.
        writeBytes(data->path("Home.txt"), "changed later that day");
        QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::AlreadyMadeToday);
        QCOMPARE(readBytes(first.folder + QStringLiteral("/Home.txt")), QByteArray("home"));
        QCOMPARE(foldersIn(root), QStringList {"2024-03-07"});
    }

    void onlyTheLastSevenDaysAreKept()
    {
        // Neither name is a date, so dropping old days must leave both alone.
        QDir().mkpath(root + QStringLiteral("/my notes"));
        writeBytes(root + QStringLiteral("/readme.txt"), "mine");
        // Ten days run from 2024-02-26 to 2024-03-06, across the leap day. The first three go and
        // 2024-02-29 is the oldest left.
        for (int day = 1; day <= 10; ++day) {
            startOn(QDate(2024, 2, 25).addDays(day));
            QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::Made);
        }
        QCOMPARE(foldersIn(root),
                 QStringList({"2024-02-29", "2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04",
                              "2024-03-05", "2024-03-06", "my notes"}));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/readme.txt")));
    }

    void aFailedDayIsLoggedKeepsTheOlderBackupsAndIsTriedAgain()
    {
        for (int day = 1; day <= 7; ++day) {
            startOn(QDate(2024, 3, day));
            QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::Made);
        }
        // Seven days are already there, so an eighth would push out 2024-03-01. The failed copy
        // must neither do that nor leave a folder of its own.
        const QStringList before = foldersIn(root);
        // Reading /proc/self/mem at offset 0 fails: a data file that cannot be read.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), data->path("Work.txt")));

        startOn(QDate(2024, 3, 8));
        const DailyBackupResult failed = makeDailyBackup(data->store, root);
        QCOMPARE(failed.outcome, DailyBackupOutcome::Failed);
        QCOMPARE(failed.filesFailed, 1);
        QCOMPARE(foldersIn(root), before);
        // The three files counted are Home.txt, proj.dat and the unreadable Work.txt; lg_DE.txt is
        // not among them.
        const QByteArray log = readBytes(data->path("Zorvane.log"));
        QVERIFY2(log.contains("Daily backup into " + QFile::encodeName(failed.folder) +
                              " failed: 1 of 3 files could not be copied"),
                 log.constData());

        // This removes the link, not its target. The retry on the same day must report Made, as
        // the failure did not count as that day's backup, and now 2024-03-01 goes.
        QFile::remove(data->path("Work.txt"));
        QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::Made);
        QCOMPARE(foldersIn(root).first(), QStringLiteral("2024-03-02"));
        QCOMPARE(foldersIn(root).last(), QStringLiteral("2024-03-08"));
    }

    // The copy is held at its first step: the thread that started it goes on
    // serving its events (a timer keeps firing) all the while. The days no
    // longer kept go after the result, on that thread; the end waits for it.
    void theCopyRunsBesideTheEventLoop()
    {
        for (int day = 1; day <= DailyBackupsKept; ++day) {
            startOn(QDate(2024, 2, 28).addDays(day));
            QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::Made);
        }
        // With seven kept, the loop made 2024-02-29 to 2024-03-06. The expected end state drops
        // the first and adds the day about to be copied.
        QStringList kept = foldersIn(root).mid(1);
        kept.append(QStringLiteral("2024-03-07"));
        startOn(QDate(2024, 3, 7));
        DailyBackupRun run(data->store);
        Latch latch;
        run.setStepHook(latch.hookFor(run));
        std::optional<DailyBackupResult> finished;
        connect(&run, &DailyBackupRun::finished, this,
                [&finished](const DailyBackupResult &result) { finished = result; });
        int ticksWhileHeld = 0;
        QTimer ticker;
        // Ticks count only while the copy is held. Were the copy on this thread, the wait would
        // block the timer and the count would stay 0.
        connect(&ticker, &QTimer::timeout, this, [&] { ticksWhileHeld += latch.holding ? 1 : 0; });
        ticker.start(1);

        run.start(root);
        // The two-second limit is shorter than the latch's three, so the copy is still held when
        // the next checks run.
        QTRY_VERIFY_WITH_TIMEOUT(ticksWhileHeld >= 3, 2000);
        QVERIFY(run.isRunning());
        QVERIFY(!finished);
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/2024-03-07")));

        latch.release();
        QTRY_VERIFY(finished);
        QVERIFY(!run.isRunning());
        QCOMPARE(finished->outcome, DailyBackupOutcome::Made);
        QCOMPARE(QDir(finished->folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Home.txt", "proj.dat"}));
        // Removing 2024-02-29 may still be under way when the result arrives, so the folders are
        // compared after stop() has waited for it.
        run.stop();
        QCOMPARE(foldersIn(root), kept);
    }

    // The program ends while the copy is held: the copy stops, what it made is
    // removed and no folder has the day's name; a folder left by a copy that
    // was killed outright is removed by the next start, which makes the day's.
    void aStopWhileTheCopyRunsLeavesNoDatedFolder()
    {
        startOn(QDate(2024, 3, 7));
        {
            DailyBackupRun run(data->store);
            Latch latch;
            run.setStepHook(latch.hookFor(run));
            run.start(root);
            // Stopping before the hook is reached would not test a copy under way.
            QTRY_VERIFY(latch.holding);
            run.stop();
            QVERIFY(!run.isRunning());
            QCOMPARE(foldersIn(root), QStringList());
        }
        QVERIFY(QDir().mkpath(root + QStringLiteral("/.filling-2024-03-07")));
        // Stray.txt must not turn up in the finished folder, which shows that the leftover was
        // cleared rather than filled further.
        writeBytes(root + QStringLiteral("/.filling-2024-03-07/Stray.txt"), "half made");
        QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::Made);
        QCOMPARE(foldersIn(root), QStringList {"2024-03-07"});
        QCOMPARE(QDir(root + QStringLiteral("/2024-03-07")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Home.txt", "proj.dat"}));
    }

    // The store's part: a changed table is saved before the copy reads
    // proj.dat, and a day whose folder is there starts no copy at all.
    void theStoresPartSavesTheTableAndLooksForTodaysFolder()
    {
        startOn(QDate(2024, 3, 7));
        // With init()'s bytes gone, the proj.dat read below must have been written after this
        // point.
        QFile::remove(data->path("proj.dat"));
        getProjectData(data->store, nullptr);
        data->store.projectRecord(0)->openCount = 42;
        data->store.table.projectsDirty = 1;
        // The job carries what the copy needs, so copyDailyBackup is not given the store. The
        // dirty flag is back to 0 before any copying starts.
        const DailyBackupJob job = prepareDailyBackup(data->store, root);
        QVERIFY(job.needsCopy());
        QCOMPARE(data->store.table.projectsDirty, 0);
        QCOMPARE(copyDailyBackup(job).outcome, DailyBackupOutcome::Made);
        const QByteArray saved = readBytes(data->path("proj.dat"));
        // The openCount of 42 set on record 0 is found at byte 80 of the saved file, and the
        // backup must hold the same bytes.
        QCOMPARE(saved.at(80), char(42));
        QCOMPARE(readBytes(job.decided.folder + QStringLiteral("/proj.dat")), saved);

        DailyBackupRun again(data->store);
        std::optional<DailyBackupResult> finished;
        // Connected before start(), because the result is delivered during that call when no copy
        // is needed; the checks below run without turning the event loop.
        connect(&again, &DailyBackupRun::finished, this,
                [&finished](const DailyBackupResult &result) { finished = result; });
        again.start(root);
        QVERIFY(!again.isRunning());
        QVERIFY(finished);
        QCOMPARE(finished->outcome, DailyBackupOutcome::AlreadyMadeToday);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestDailyBackup)
#include "tst_dailybackup.moc"
