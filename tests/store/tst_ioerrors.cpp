// Every save of the store, with each of its file operations made to fail in
// turn (the fault shim: no space, an I/O error, a write that gets only half of
// its bytes out). Whatever step fails, the outcome is one of two: the save is
// told as failed and every file is byte for byte as it was (the text still
// held and marked changed, the table still marked changed and the failure
// noted for the user), or it is told as done and the files are the new ones.
// No temporary file is left behind either way.

#include "core/clock.h"
#include "core/fileio.h"
#include "core/settings.h"
#include "store/itemops.h"
#include "store/listfileappend.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/faultshim.h"
#include "support/projectfixture.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

using namespace testsupport;

namespace {

using Files = FolderFiles;

// One save: how to get ready for it, run it, and judge what it left.
struct SavePath {
    const char *name;
    // Sets up the data directory and the state the save starts from.
    std::function<void(ProjectOnDisk &)> prepare;
    // Runs the save; true when it tells success.
    std::function<bool(ProjectOnDisk &)> save;
    // Checks the state after a save told as failed (files are checked apart).
    std::function<void(ProjectOnDisk &)> stillPending;
    // The folder whose files the save writes; the data directory when not given.
    std::function<QString()> folder = {};
    // A save told failed that may still have stored the new files whole (a
    // later retry of its own did): a false alarm, never a loss.
    bool mayStoreAfterFailure = false;
};

QString folderOf(const SavePath &path, const ProjectOnDisk &project)
{
    return path.folder ? path.folder() : project.dir();
}

using faultshim::Trial;

const QStringList listLines = {QStringLiteral("Buy milk"), QStringLiteral("^Done already"),
                               QStringLiteral("Call the bank"), QStringLiteral("-----"),
                               QStringLiteral("Later")};

void changeHeldList(Store &store)
{
    QVERIFY(getListData(store, 0, ListKindList) > 0);
    addStringToEnd(store, 0, QStringLiteral("A new item"));
}

void holdTheList(ProjectOnDisk &project)
{
    QVERIFY(getListData(project.store(), 0, ListKindList) > 0);
}

void itemStillOpen(ProjectOnDisk &project)
{
    Store &store = project.store();
    QCOMPARE(getListItem(store, 0), QStringLiteral("Buy milk"));
    QCOMPARE(listLineCount(store), int(listLines.size()) + 1);
    QCOMPARE(project.record().completedTotal, 0);
    QCOMPARE(project.record().completedToday, 0);
}

bool appendToTheList(ProjectOnDisk &project)
{
    return appendItemsToListFile(project.store(), 0,
                                 {QStringLiteral("A new item"), QStringLiteral("And another")}) ==
        ListFileAppend::Appended;
}

void nothingCounted(ProjectOnDisk &project)
{
    QCOMPARE(project.record().openCount, 0);
}

QList<SavePath> savePaths()
{
    return {
        {"list write-back", [](ProjectOnDisk &project) { changeHeldList(project.store()); },
         [](ProjectOnDisk &project) { return writeListData(project.store(), 0) == 1; },
         [](ProjectOnDisk &project) {
             Store &store = project.store();
             QVERIFY(listTextHeld(store));
             QCOMPARE(store.list.listDirty, 1);
             QVERIFY(store.list.listText->contains(u"A new item"));
         }},
        {"table save",
         [](ProjectOnDisk &project) {
             Store &store = project.store();
             store.table.projectsDirty = 1;
             saveProjectData(store);
             store.trouble = StoreTrouble {};
             store.table.projects->front().completedTotal = 7;
             store.table.projectsDirty = 1;
         },
         [](ProjectOnDisk &project) {
             saveProjectData(project.store());
             return project.store().table.projectsDirty == 0;
         },
         [](ProjectOnDisk &project) {
             Store &store = project.store();
             QCOMPARE(store.table.projectsDirty, 1);
             QVERIFY(store.trouble.tableSaveFailing);
             QVERIFY(store.trouble.tableSaveFailureToTell);
         }},
        {"history line", [](ProjectOnDisk &) {},
         [](ProjectOnDisk &project) {
             return historyItem(project.store(), 0, HistoryCompleted, QStringLiteral("Buy milk")) ==
                 1;
         },
         [](ProjectOnDisk &) {}},
        {"archive line", [](ProjectOnDisk &) {},
         [](ProjectOnDisk &project) {
             return archiveItem(project.store(), 0, QStringLiteral("Buy milk")) == 1;
         },
         [](ProjectOnDisk &) {}},
        // An item action writes its history (and archive) lines before the held
        // text changes: told failed, the item is still open and uncounted.
        {"item completed", holdTheList,
         [](ProjectOnDisk &project) {
             return removeString(project.store(), 0, 0, 0) == ItemChange::Made;
         },
         itemStillOpen},
        {"item moved to the end", holdTheList,
         [](ProjectOnDisk &project) {
             return removeString(project.store(), 0, 0, 1) == ItemChange::Made;
         },
         itemStillOpen},
        {"item archived", holdTheList,
         [](ProjectOnDisk &project) {
             return archiveListItem(project.store(), 0, 0) == ItemChange::Made;
         },
         itemStillOpen},
        {"new project",
         [](ProjectOnDisk &project) {
             // Its lifecycle line carries the moment it was written (the
             // fixture runs on the system clock).
             pinClock(QDateTime(QDate(2026, 3, 14), QTime(9, 26)));
             Store &store = project.store();
             store.table.projectsDirty = 1;
             saveProjectData(store);
             store.trouble = StoreTrouble {};
         },
         [](ProjectOnDisk &project) {
             Store &store = project.store();
             if (createNewProject(store, QStringLiteral("Garden")) != 1)
                 return false;
             // Made, but its record not saved: that is told, and the next save
             // of the table stores it.
             if (store.table.projectsDirty) {
                 if (!store.trouble.tableSaveFailureToTell)
                     return false;
                 saveProjectData(store);
             }
             return true;
         },
         [](ProjectOnDisk &project) { QCOMPARE(project.store().table.projectCount, 1); }},
        {"log line",
         [](ProjectOnDisk &project) {
             writeBytes(project.logPath(), "05.03.2026 09:29 started\r\n");
         },
         [](ProjectOnDisk &project) {
             return appendBytes(project.logPath(), "05.03.2026 09:30 saved\r\n");
         },
         [](ProjectOnDisk &) {}},
        // Items added to a list no screen holds go to the end of its file in one
        // write: told failed, the file is as it was and nothing was counted.
        {"list append", [](ProjectOnDisk &) {}, appendToTheList, nothingCounted},
        {"list append over the terminator",
         [](ProjectOnDisk &project) { writeBytes(project.listPath(), writtenListFile(listLines)); },
         appendToTheList, nothingCounted},
        // The first line makes the history file: told failed, there is none.
        {"first history line", [](ProjectOnDisk &project) { QFile::remove(project.historyPath()); },
         [](ProjectOnDisk &project) {
             return historyItem(project.store(), 0, HistoryCompleted, QStringLiteral("Buy milk")) ==
                 1;
         },
         [](ProjectOnDisk &) {}},
    };
}

// Storing settings: QSettings writes the store through a temporary file of its own.
SavePath settingsPath()
{
    return {"settings",
            [](ProjectOnDisk &project) {
                // One data directory for every trial, so the stores' bytes compare.
                writeSettingsStore({{SettingsKey::InstallDir, QStringLiteral("/srv/zorvane")},
                                    {SettingsKey::Lang, 0},
                                    {SettingsKey::Style, 0}});
                project.settings().notStored = false;
                project.settings().notStoredToTell = false;
            },
            [](ProjectOnDisk &project) {
                return storeSettings(project.settings(),
                                     {{SettingsKey::Style, 1}, {SettingsKey::CurrDay, 5}});
            },
            [](ProjectOnDisk &project) {
                QVERIFY(project.settings().notStored);
                QVERIFY(project.settings().notStoredToTell);
            },
            [] { return QFileInfo(settingsStore()->fileName()).path(); },
            // QSettings writes once more when it is destroyed: when sync() failed only its
            // check that the file can be written, that second write stores the values.
            true};
}

// Deleting a project: the table is saved without its record, then its files go.
SavePath deletionPath()
{
    return {"project deletion",
            [](ProjectOnDisk &project) {
                pinClock(QDateTime(QDate(2026, 3, 14), QTime(9, 26)));
                Store &store = project.store();
                writeProjectFiles(project.dir(), QStringLiteral("Garden"),
                                  {QStringLiteral("Dig"), QStringLiteral("-----")});
                ProjectRecord garden;
                garden.setName(u"Garden");
                store.table.projects->push_back(garden);
                store.table.projectCount = 2;
                store.table.projectsDirty = 1;
                saveProjectData(store);
                store.trouble = StoreTrouble {};
            },
            [](ProjectOnDisk &project) {
                removeProject(project.store(), nullptr, 1);
                return project.store().table.projectsDirty == 0;
            },
            [](ProjectOnDisk &project) {
                QCOMPARE(project.store().table.projectsDirty, 1);
                QVERIFY(project.store().trouble.tableSaveFailureToTell);
            }};
}

}  // namespace

class IoErrorsTest : public QObject {
    Q_OBJECT

private:
    int trials = 0;
    int steps = 0;
    int toldFailed = 0;
    int toldDone = 0;
    int storedAfterAll = 0;

    // Runs path once with the shim only counting: the steps and the files after.
    QList<faultshim::Step> countSteps(const SavePath &path, Files &after)
    {
        ProjectOnDisk project(listLines);
        path.prepare(project);
        faultshim::arm(-1);
        const bool saved = path.save(project);
        const QList<faultshim::Step> counted = faultshim::disarm();
        [&] { QVERIFY2(saved, path.name); }();
        after = folderFiles(folderOf(path, project));
        return counted;
    }

    // Runs one trial; what went wrong with the files, empty when nothing did.
    QByteArray runTrial(const SavePath &path, const Trial &trial, const Files &newFiles)
    {
        ProjectOnDisk project(listLines);
        path.prepare(project);
        const Files before = folderFiles(folderOf(path, project));
        faultshim::arm(trial.failAt, trial.error, trial.fault);
        const bool saved = path.save(project);
        faultshim::disarm();
        ++trials;
        const QByteArray where = QByteArray(path.name) + ", " + trial.where();
        const Files after = folderFiles(folderOf(path, project));
        if (saved) {
            ++toldDone;
            return after == newFiles ? QByteArray()
                                     : where + ": told done, but " +
                    changedNames(newFiles, after).join(", ").toUtf8() + " not the new ones";
        }
        ++toldFailed;
        path.stillPending(project);
        if (QTest::currentTestFailed())
            qWarning("%s", where.constData());
        if (after != before && path.mayStoreAfterFailure && after == newFiles)
            ++storedAfterAll;
        else if (after != before)
            return where + ": told failed, but " + changedNames(before, after).join(", ").toUtf8() +
                " changed";
        return {};
    }

    // Every trial of every step of path: the problems found.
    QByteArrayList runPath(const SavePath &path)
    {
        QByteArrayList problems;
        Files newFiles;
        const QList<faultshim::Step> counted = countSteps(path, newFiles);
        if (QTest::currentTestFailed() || counted.isEmpty())
            return {QByteArray(path.name) + ": no steps"};
        ++paths;
        steps += int(counted.size());
        QByteArrayList names;
        for (int k = 0; k < counted.size() && !QTest::currentTestFailed(); ++k) {
            names.append(counted[k].call);
            if (qEnvironmentVariableIsSet("ZORVANE_SHOW_STEPS"))
                qInfo("  %d %s %s", k, counted[k].call.constData(), counted[k].target.constData());
            for (const Trial &trial : faultshim::trialsOfStep(k, counted[k])) {
                if (const QByteArray problem = runTrial(path, trial, newFiles); !problem.isEmpty())
                    problems.append(problem);
            }
        }
        qInfo("%s: %d steps (%s)", path.name, int(counted.size()), names.join(' ').constData());
        return problems;
    }

    int paths = 0;

private slots:
    // History lines carry the minute they were written: a run that crossed a
    // minute would make the files differ from the reference run's.
    void initTestCase() { pinClock(QDateTime(QDate(2026, 3, 14), QTime(9, 26))); }

    void cleanupTestCase()
    {
        unpinClock();
        qInfo("I/O-error injection: %d save paths, %d steps, %d trials: %d told failed (%d of "
              "them stored all the same), %d told done",
              paths, steps, trials, toldFailed, storedAfterAll, toldDone);
    }

    void everyFailingStepLeavesTheOldFilesOrTheNewOnes()
    {
        for (const SavePath &path : savePaths()) {
            const QByteArrayList problems = runPath(path);
            QVERIFY2(problems.isEmpty(), problems.value(0).constData());
        }
        // A failure after the new file is in place (the folder's fsync) is no failure of the save.
        QVERIFY(toldFailed > toldDone);
    }

    void settingsThatAreNotStoredAreToldSo()
    {
        const QByteArrayList problems = runPath(settingsPath());
        for (const QByteArray &problem : problems)
            qInfo("%s", problem.constData());
        // When the write into QSettings' temporary file fails, QSettings puts what it
        // wrote (nothing, or part of the text) in the store's place and tells no error:
        // the store reads its values back, and puts the old file back when they are not.
        QVERIFY2(problems.isEmpty(), problems.value(0).constData());
    }

    // The saves of one command in one folder: each file's data is synced once,
    // by the call that writes it, and the folder once, after the last rename.
    void savesWhileFolderSyncsAreOpenSyncTheirFolderOnce()
    {
        ProjectOnDisk project(listLines);
        Store &store = project.store();
        changeHeldList(store);
        store.table.projectsDirty = 1;
        faultshim::arm(-1);
        {
            const FolderSyncs folderSyncs;
            QCOMPARE(historyItem(store, 0, HistoryCompleted, QStringLiteral("Buy milk")), 1);
            QCOMPARE(writeListData(store, 0), 1);
            saveProjectData(store);
        }
        const QList<faultshim::Step> steps = faultshim::disarm();
        QCOMPARE(store.table.projectsDirty, 0);
        const QByteArray folder = QFile::encodeName(QFileInfo(project.dir()).canonicalFilePath());
        QList<int> folderSyncsAt;
        QByteArrayList filesSynced;
        qsizetype lastRename = -1;
        for (qsizetype k = 0; k < steps.size(); ++k) {
            const faultshim::Step &step = steps[k];
            // The name a new content has for its rename is one a stray save file is known by.
            if (step.call == "link") {
                const QString name = QFileInfo(QFile::decodeName(step.target)).fileName();
                QVERIFY2(isSaveTemporaryName(name, name.chopped(7)), qPrintable(name));
            }
            if (step.call == "rename")
                lastRename = k;
            else if (step.call == "fsync" || step.call == "fdatasync")
                (step.target == folder ? folderSyncsAt.append(int(k))
                                       : filesSynced.append(step.target));
        }
        QCOMPARE(folderSyncsAt.size(), 1);
        QVERIFY(folderSyncsAt.front() > lastRename);
        // The history, the list's new content and the table's, each once.
        QCOMPARE(filesSynced.size(), 3);
        QCOMPARE(QSet<QByteArray>(filesSynced.begin(), filesSynced.end()).size(), 3);
    }

    void deletionWhoseTableIsNotSavedKeepsTheFiles()
    {
        const QByteArrayList problems = runPath(deletionPath());
        for (const QByteArray &problem : problems)
            qInfo("%s", problem.constData());
        // The record stays in proj.dat when its save fails, and so do its files: a
        // record is never there without them at the next start.
        QVERIFY2(problems.isEmpty(), problems.value(0).constData());
    }
};

ZORVANE_TEST_MAIN_GUILESS(IoErrorsTest)
#include "tst_ioerrors.moc"
