// Backup and restore with each of their file operations made to fail in turn
// (the fault shim: no space, an I/O error, a write that gets only half of its
// bytes out). A backup copies file by file: every copy in the backup folder is
// the old one or the new one, and an old one only for a file the result names
// as failed. A restore is all or nothing: told finished, the data folder holds
// the backup's files; told otherwise, every data file is byte for byte as it was.

#include "backup/backupengine.h"

#include "core/clock.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/faultshim.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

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

    void backupLeavesEveryCopyOldOrNewAndNamesTheOldOnes()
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
            QVERIFY2(after.keys() == newCopies.keys(), trial.where());
            for (const QString &name : after.keys()) {
                const bool isNew = after[name] == newCopies[name];
                const bool isOld = after[name] == oldCopies.value(name);
                // The table that could not be saved first is backed up as last saved, and told so.
                const bool toldOld = result.failedFiles.contains(name, Qt::CaseInsensitive) ||
                    (name == u"proj.dat" && result.projectTableUnsaved);
                QVERIFY2(isNew || (isOld && toldOld), trial.where() + ": " + name.toUtf8());
            }
            QCOMPARE(result.complete(), result.failedFiles.isEmpty());
        }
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
        }
    }
};

ZORVANE_TEST_MAIN_GUILESS(BackupIoErrorsTest)
#include "tst_backupioerrors.moc"
