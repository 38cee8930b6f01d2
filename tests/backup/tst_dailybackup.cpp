#include "backup/dailybackup.h"

#include "core/clock.h"

#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

using namespace testsupport;

namespace {

QStringList foldersIn(const QString &root)
{
    return QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void startOn(const QDate &day)
{
    pinClock(QDateTime(day, QTime(8, 30)));
}

}  // namespace

class TestDailyBackup : public QObject {
    Q_OBJECT

    std::optional<DataDirFixture> data;
    std::optional<QTemporaryDir> elsewhere;
    QString root;

private slots:
    void init()
    {
        data.emplace();
        elsewhere.emplace();
        root = elsewhere->filePath(QStringLiteral("daily"));
        writeBytes(data->path("proj.dat"), "table");
        writeBytes(data->path("Home.txt"), "home");
        writeBytes(data->path("lg_DE.txt"), "de");
    }

    void cleanup() { unpinClock(); }

    void dailyBackupsLiveBesideTheDataFolder()
    {
        QCOMPARE(dailyBackupRoot(data->store), data->dir() + QStringLiteral("-daily-backups"));
        Store withoutFolder;
        QCOMPARE(dailyBackupRoot(withoutFolder), QString());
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

        writeBytes(data->path("Home.txt"), "changed later that day");
        QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::AlreadyMadeToday);
        QCOMPARE(readBytes(first.folder + QStringLiteral("/Home.txt")), QByteArray("home"));
        QCOMPARE(foldersIn(root), QStringList {"2024-03-07"});
    }

    void onlyTheLastSevenDaysAreKept()
    {
        QDir().mkpath(root + QStringLiteral("/my notes"));
        writeBytes(root + QStringLiteral("/readme.txt"), "mine");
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
        const QStringList before = foldersIn(root);
        // Reading /proc/self/mem at offset 0 fails: a data file that cannot be read.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), data->path("Work.txt")));

        startOn(QDate(2024, 3, 8));
        const DailyBackupResult failed = makeDailyBackup(data->store, root);
        QCOMPARE(failed.outcome, DailyBackupOutcome::Failed);
        QCOMPARE(failed.filesFailed, 1);
        QCOMPARE(foldersIn(root), before);
        const QByteArray log = readBytes(data->path("Zorvane.log"));
        QVERIFY2(log.contains("Daily backup into " + QFile::encodeName(failed.folder) +
                              " failed: 1 of 3 files could not be copied"),
                 log.constData());

        QFile::remove(data->path("Work.txt"));
        QCOMPARE(makeDailyBackup(data->store, root).outcome, DailyBackupOutcome::Made);
        QCOMPARE(foldersIn(root).first(), QStringLiteral("2024-03-02"));
        QCOMPARE(foldersIn(root).last(), QStringLiteral("2024-03-08"));
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestDailyBackup)
#include "tst_dailybackup.moc"
