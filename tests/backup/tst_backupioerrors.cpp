// Backup and restore with each of their file operations made to fail in turn
// (the fault shim: no space, an I/O error, a write that gets only half of its
// bytes out). Both are all or nothing: after a backup the backup folder holds
// the old set or the new one whole (the new one when told complete, the old
// one when told nothing changed), and a restore told finished leaves the
// backup's files in the data folder, told otherwise every data file byte for
// byte as it was. Neither leaves anything of its own behind.

#include "backup/backupengine.h"
#include "backup/restorejournal.h"

#include "core/clock.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/faultshim.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

using namespace testsupport;

namespace {

using Files = FolderFiles;

// A data folder with one project and a saved table, and a backup folder.
struct Scene {
    ProjectOnDisk project {{QStringLiteral("Buy milk"), QStringLiteral("-----")}};
    QTemporaryDir backup;

    Scene()
    {
        store().table.projectsDirty = 1;
        saveProjectData(store());
    }

    Store &store() { return project.store(); }

    // Changes the list and the history, so the data folder and its backup differ.
    void changeData()
    {
        getListData(store(), 0, ListKindList);
        addStringToEnd(store(), 0, QStringLiteral("Call the bank"));
        writeListData(store(), 0);
        historyItem(store(), 0, HistoryCompleted, QStringLiteral("Buy milk"));
    }
};

// What a backup into folder fills or puts aside beside it while it runs.
bool leftBeside(const QString &folder)
{
    const QFileInfo info(folder);
    const QString beside = info.absolutePath() + QStringLiteral("/.") + info.fileName();
    return QFileInfo::exists(beside + QStringLiteral("-new")) ||
        QFileInfo::exists(beside + QStringLiteral("-old"));
}

// What a restore stages or notes in restore-kept while it runs.
QStringList leftInRestoreKept(const QString &dataDir)
{
    return QDir(restoreKeptPath(dataDir))
        .entryList({QStringLiteral(".incoming-*"), QStringLiteral("restore-in-progress*")},
                   QDir::AllEntries | QDir::Hidden);
}

using faultshim::Trial;
using faultshim::trialsFor;

}  // namespace

class BackupIoErrorsTest : public QObject {
    Q_OBJECT

private:
    int steps = 0;
    int trials = 0;

private slots:
    // History lines carry the minute they were written: a run that crossed a
    // minute would make the copies differ from the reference run's.
    void initTestCase() { pinClock(QDateTime(QDate(2026, 3, 14), QTime(9, 26))); }

    void cleanupTestCase()
    {
        unpinClock();
        qInfo("I/O-error injection: backup and restore, %d steps, %d trials", steps, trials);
    }

    void backupLeavesTheOldSetOrTheNewWhole()
    {
        // Once without failures: the steps, and the new copies.
        QList<faultshim::Step> counted;
        Files newCopies;
        {
            Scene scene;
            QVERIFY(backupToFolder(scene.store(), scene.backup.path()).complete());
            scene.changeData();
            faultshim::arm(-1);
            QVERIFY(backupToFolder(scene.store(), scene.backup.path()).complete());
            counted = faultshim::disarm();
            newCopies = folderFiles(scene.backup.path());
        }
        QVERIFY(!counted.isEmpty());
        steps += int(counted.size());
        for (const Trial &trial : trialsFor(counted)) {
            Scene scene;
            QVERIFY(backupToFolder(scene.store(), scene.backup.path()).complete());
            scene.changeData();
            const Files oldCopies = folderFiles(scene.backup.path());
            faultshim::arm(trial.failAt, trial.error, trial.fault);
            const BackupResult result = backupToFolder(scene.store(), scene.backup.path());
            faultshim::disarm();
            ++trials;
            const Files after = folderFiles(scene.backup.path());
            // The table that could not be saved first is backed up as last saved, and told so.
            Files expectedNew = newCopies;
            if (result.projectTableUnsaved)
                expectedNew[QStringLiteral("proj.dat")] =
                    oldCopies.value(QStringLiteral("proj.dat"));
            const bool isNew = after == expectedNew;
            const bool isOld = after == oldCopies;
            QVERIFY2(isNew || isOld,
                     trial.where() + ": " + changedNames(expectedNew, after).join(", ").toUtf8() +
                         " differ from the new set");
            QVERIFY2(result.complete() ? isNew : isOld, trial.where());
            QCOMPARE(result.complete(), !result.nothingChanged);
            QVERIFY2(!leftBeside(scene.backup.path()), trial.where());
        }
    }

    // Where the file system cannot exchange two folders (a FAT card says
    // EINVAL), the old set is renamed aside and the new one takes its name.
    void whereFoldersCannotBeExchangedTwoRenamesPutTheNewSetInPlace()
    {
        Scene scene;
        QVERIFY(backupToFolder(scene.store(), scene.backup.path()).complete());
        scene.changeData();
        QTemporaryDir reference;
        QVERIFY(backupToFolder(scene.store(), reference.path()).complete());
        faultshim::arm(-1);
        QVERIFY(backupToFolder(scene.store(), scene.backup.path()).complete());
        const QList<faultshim::Step> counted = faultshim::disarm();
        // The exchange is the one rename that names no path (renameat2 on AT_FDCWD).
        qsizetype exchange = -1;
        for (qsizetype k = 0; k < counted.size(); ++k) {
            if (counted[k].call == "rename" && counted[k].target.isEmpty())
                exchange = k;
        }
        QVERIFY(exchange >= 0);

        scene.changeData();
        QVERIFY(backupToFolder(scene.store(), reference.path()).complete());
        faultshim::arm(int(exchange), EINVAL);
        const BackupResult result = backupToFolder(scene.store(), scene.backup.path());
        QVERIFY(faultshim::fired());
        faultshim::disarm();
        QVERIFY(result.complete());
        QCOMPARE(folderFiles(scene.backup.path()), folderFiles(reference.path()));
        QVERIFY(!leftBeside(scene.backup.path()));
    }

    void restoreChangesEverythingOrNothing()
    {
        QList<faultshim::Step> counted;
        Files restored;
        {
            Scene scene;
            QVERIFY(backupToFolder(scene.store(), scene.backup.path()).complete());
            scene.changeData();
            // The restore saves a changed table first: that save is tried on its own elsewhere.
            saveProjectData(scene.store());
            faultshim::arm(-1);
            QVERIFY(restoreFromFolder(scene.store(), scene.backup.path()).complete());
            counted = faultshim::disarm();
            restored = folderFiles(scene.project.dir());
        }
        QVERIFY(!counted.isEmpty());
        steps += int(counted.size());
        for (const Trial &trial : trialsFor(counted)) {
            Scene scene;
            QVERIFY(backupToFolder(scene.store(), scene.backup.path()).complete());
            scene.changeData();
            saveProjectData(scene.store());
            const Files before = folderFiles(scene.project.dir());
            faultshim::arm(trial.failAt, trial.error, trial.fault);
            const BackupResult result = restoreFromFolder(scene.store(), scene.backup.path());
            faultshim::disarm();
            ++trials;
            const Files after = folderFiles(scene.project.dir());
            if (result.complete())
                QVERIFY2(after == restored, trial.where() + ": told done, not the backup's files");
            else
                QVERIFY2(after == before,
                         trial.where() + ": told failed, but " +
                             changedNames(before, after).join(", ").toUtf8() + " changed");
            QVERIFY2(result.complete() || result.nothingChanged, trial.where());
            QVERIFY2(leftInRestoreKept(scene.project.dir()).isEmpty(),
                     trial.where() + ": " +
                         leftInRestoreKept(scene.project.dir()).join(", ").toUtf8());
        }
    }
};

ZORVANE_TEST_MAIN_GUILESS(BackupIoErrorsTest)
#include "tst_backupioerrors.moc"
