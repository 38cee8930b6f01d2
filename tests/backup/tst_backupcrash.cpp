// A backup and a restore killed at each of their file operations in turn (the
// driver backupcrashdriver, its fault shim killing it just before operation
// N, for every N until a run completes). After each kill the next start's
// settle runs (settleInterruptedRestore for the data folder, settleBackupFolder
// for the backup folder), and what the run writes to must hold byte for byte
// either the set from before it or the one an uninterrupted run leaves, with
// nothing of the run left behind. The backup is also run into a real FAT
// volume (a loop-mounted image), where the folder swap cannot exchange and
// takes two renames through the "-old" folder.

#include "backup/backupengine.h"
#include "backup/durablecopy.h"
#include "backup/restorejournal.h"
#include "backup/restoresettle.h"

#include "support/fatvolume.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace testsupport;

namespace {

// The backup folder's place is in the test's own folder, or on the volume
// whose path is given.
struct Scene {
    explicit Scene(const QString &volume = {})
    {
        if (!volume.isEmpty())
            onVolume.emplace(volume + QStringLiteral("/scene-XXXXXX"));
    }
    QTemporaryDir root;
    std::optional<QTemporaryDir> onVolume;
    QString data() const { return root.filePath(QStringLiteral("data")); }
    QString place() const
    {
        return (onVolume ? *onVolume : root).filePath(QStringLiteral("place"));
    }
    QString backup() const { return place() + QStringLiteral("/Zorvane_Backup"); }
};

// The data folder holds Home, Work and Gone, the backup Home, Work, Trip and
// Old: every set file differs between the two, each side has files the other
// lacks, and both hold files that are not the program's.
void writeManyFiles(const Scene &scene)
{
    writeBytes(scene.data() + "/proj.dat", projectTableOf({"Home", "Work", "Gone"}));
    for (const QString name : {"Home", "Work", "Gone"})
        writeProjectFiles(scene.data(), name, {"-----", name + " now"});
    writeBytes(scene.data() + "/Notes.txt", "mine");
    writeBytes(scene.data() + "/Home.sync-conflict-20261230-223240-ABCDEFG.txt", "conflict");
    // Noted on the data folder's set: it goes with it, or stays with it.
    writeBytes(scene.data() + "/.zorvane-merge-doubts", "home\t1\tHome now\n");
    writeBytes(scene.backup() + "/proj.dat", projectTableOf({"Home", "Work", "Trip", "Old"}));
    for (const QString name : {"Home", "Work", "Trip", "Old"})
        writeProjectFiles(scene.backup(), name, {"-----", name + " then", QString(3000, u'x')});
    writeBytes(scene.backup() + "/readme.md", "the user's");
}

// One table of one deleted record on each side, told apart by a counter.
void writeOneFile(const Scene &scene)
{
    QByteArray table(100, '\0');
    table[80] = 1;
    writeBytes(scene.data() + "/proj.dat", table);
    table[80] = 2;
    writeBytes(scene.backup() + "/proj.dat", table);
}

// first: no backup was made before (the backup folder is missing).
void writeScene(const Scene &scene, bool many, bool first)
{
    QVERIFY(QDir().mkpath(scene.data()));
    QVERIFY(QDir().mkpath(scene.backup()));
    if (many)
        writeManyFiles(scene);
    else
        writeOneFile(scene);
    if (first)
        QVERIFY(QDir(scene.backup()).removeRecursively());
}

// Runs the driver; its "steps" line, or empty when it was killed.
QByteArray runDriver(const QString &direction, const Scene &scene, int killAt)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(ZORVANE_BACKUP_CRASH_DRIVER),
                 {direction, scene.data(), scene.backup(), QString::number(killAt)});
    if (!driver.waitForFinished(60000))
        return "timed out";
    if (driver.exitStatus() == QProcess::CrashExit)
        return {};
    return driver.readAllStandardOutput().trimmed();
}

// Every entry below folder (folders too), relative to it.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    return entries;
}

}  // namespace

class BackupCrashTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FatVolume> fat;

private slots:
    void initTestCase() { fat = std::make_unique<FatVolume>(); }
    void cleanupTestCase() { fat.reset(); }

    void killedAtEveryStepLeavesTheOldSetOrTheNew_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("many");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("onFat");
        // Above SyncEachUpTo files the batch is one syncfs(), up to it one fdatasync() each.
        QTest::newRow("restore of 13 files") << "restore" << true << false << false;
        QTest::newRow("restore of 1 file") << "restore" << false << false << false;
        QTest::newRow("backup of 10 files") << "backup" << true << false << false;
        QTest::newRow("backup of 1 file") << "backup" << false << false << false;
        QTest::newRow("first backup of 10 files") << "backup" << true << true << false;
        QTest::newRow("backup of 10 files on FAT") << "backup" << true << false << true;
        QTest::newRow("backup of 1 file on FAT") << "backup" << false << false << true;
    }

    void killedAtEveryStepLeavesTheOldSetOrTheNew()
    {
        QFETCH(QString, direction);
        QFETCH(bool, many);
        QFETCH(bool, first);
        QFETCH(bool, onFat);
        QString volume;
        if (onFat) {
            if (!fat->mounted()) {
                if (fat->failedBesidesPermission() && qgetenv("CI") == "true")
                    QFAIL(qPrintable("No FAT volume: " + fat->why()));
                QSKIP(qPrintable("No FAT volume: " + fat->why()));
            }
            volume = fat->path();
            // The swap there is the one of two renames.
            const Scene probe(volume);
            QVERIFY(QDir().mkpath(probe.place() + "/a") && QDir().mkpath(probe.place() + "/b"));
            QCOMPARE(exchangeFolders(probe.place() + "/a", probe.place() + "/b"),
                     Exchange::NotSupported);
        }
        const bool restore = direction == u"restore";
        const auto target = [restore](const Scene &scene) {
            return restore ? scene.data() : scene.backup();
        };

        FolderFiles oldSet;
        FolderFiles newSet;
        int steps = 0;
        {
            Scene scene(volume);
            writeScene(scene, many, first);
            oldSet = folderFiles(target(scene));
            const QList<QByteArray> told = runDriver(direction, scene, -1).split(' ');
            QCOMPARE(told.size(), 3);
            QCOMPARE(told[2], QByteArray("complete"));
            steps = told[1].toInt();
            newSet = folderFiles(target(scene));
            // The replaced set is gone before the process is.
            QCOMPARE(entriesBelow(scene.place()).filter(u"Zorvane_Backup-"), QStringList());
        }
        QVERIFY(steps > 0);
        QVERIFY(oldSet != newSet);
        if (restore && many)
            QVERIFY(!newSet.contains(QStringLiteral(".zorvane-merge-doubts")));

        int kills = 0;
        int old = 0;
        int fresh = 0;
        for (int n = 0; n < steps; ++n) {
            Scene scene(volume);
            writeScene(scene, many, first);
            const QByteArray told = runDriver(direction, scene, n);
            QVERIFY2(told.isEmpty(), "not killed at step " + QByteArray::number(n) + ": " + told);
            ++kills;
            const QByteArray where = "killed at step " + QByteArray::number(n);
            RestoreSettlement settled;
            if (restore)
                settled = settleInterruptedRestore(scene.data());
            else
                settleBackupFolder(scene.backup());
            const FolderFiles after = folderFiles(target(scene));
            const bool isOld = after == oldSet;
            const bool isNew = after == newSet;
            QVERIFY2(isOld || isNew,
                     where + ": " + changedNames(newSet, after).join(", ").toUtf8() +
                         " differ from the new set, " +
                         changedNames(oldSet, after).join(", ").toUtf8() + " from the old");
            old += isOld ? 1 : 0;
            fresh += isNew ? 1 : 0;
            if (restore) {
                QVERIFY2(settled.outcome != SettledRestore::Finished || isNew, where);
                QVERIFY2(!QFileInfo::exists(restoreJournalPath(scene.data())), where);
                const QStringList left = QDir(restoreKeptPath(scene.data()))
                                             .entryList({".incoming-*", "restore-in-progress*"},
                                                        QDir::AllEntries | QDir::Hidden);
                QVERIFY2(left.isEmpty(), where + ": " + left.join(", ").toUtf8());
            } else {
                QCOMPARE(entriesBelow(scene.place()).filter(u"Zorvane_Backup-"), QStringList());
            }
        }
        qInfo("crash test: %s, %d kills, one at each step: %d left the old set, %d the new",
              QTest::currentDataTag(), kills, old, fresh);
    }
};

ZORVANE_TEST_MAIN_GUILESS(BackupCrashTest)
#include "tst_backupcrash.moc"
