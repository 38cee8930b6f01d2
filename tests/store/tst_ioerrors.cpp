// Every save of the store, with each of its file operations made to fail in
// turn (the fault shim: no space, an I/O error, a write that gets only half of
// its bytes out). Whatever step fails, the outcome is one of two: the save is
// told as failed and every file is byte for byte as it was (the text still
// held and marked changed, the table still marked changed and the failure
// noted for the user), or it is told as done and the files are the new ones.
// No temporary file is left behind either way.

#include "core/appcontext.h"
#include "core/fileio.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/faultshim.h"
#include "support/projectfixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

using namespace testsupport;

namespace {

using Files = QMap<QString, QByteArray>;

Files filesOf(const QString &dir)
{
    Files files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readBytes(dir + QLatin1Char('/') + name));
    return files;
}

// One save: how to get ready for it, run it, and judge what it left.
struct SavePath {
    const char *name;
    // Sets up the data directory and the state the save starts from.
    std::function<void(ProjectOnDisk &)> prepare;
    // Runs the save; true when it tells success.
    std::function<bool()> save;
    // Checks the state after a save told as failed (files are checked apart).
    std::function<void()> stillPending;
};

struct Trial {
    int failAt;
    int error;
    faultshim::Fault fault;
};

const QStringList listLines = {QStringLiteral("Buy milk"), QStringLiteral("^Done already"),
                               QStringLiteral("Call the bank"), QStringLiteral("-----"),
                               QStringLiteral("Later")};

void changeHeldList()
{
    QVERIFY(getListData(0, ListKindList) > 0);
    addStringToEnd(0, QStringLiteral("A new item"));
}

QList<SavePath> savePaths()
{
    return {
        {"list write-back", [](ProjectOnDisk &) { changeHeldList(); },
         [] { return writeListData(0) == 1; },
         [] {
             QVERIFY(listTextHeld());
             QCOMPARE(app().list.listDirty, 1);
             QVERIFY(app().list.listText->contains(u"A new item"));
         }},
        {"table save",
         [](ProjectOnDisk &) {
             app().table.projectsDirty = 1;
             saveProjectData();
             app().trouble = StoreTrouble {};
             app().table.projects->front().completedTotal = 7;
             app().table.projectsDirty = 1;
         },
         [] {
             saveProjectData();
             return app().table.projectsDirty == 0;
         },
         [] {
             QCOMPARE(app().table.projectsDirty, 1);
             QVERIFY(app().trouble.tableSaveFailing);
             QVERIFY(app().trouble.tableSaveFailureToTell);
         }},
        {"history line", [](ProjectOnDisk &) {},
         [] { return historyItem(0, HistoryCompleted, QStringLiteral("Buy milk")) == 1; }, [] {}},
        {"archive line", [](ProjectOnDisk &) {},
         [] { return archiveItem(0, QStringLiteral("Buy milk")) == 1; }, [] {}},
        {"new project",
         [](ProjectOnDisk &) {
             app().table.projectsDirty = 1;
             saveProjectData();
             app().trouble = StoreTrouble {};
         },
         [] {
             if (createNewProject(QStringLiteral("Garden")) != 1)
                 return false;
             // Made, but its record not saved: that is told, and the next save
             // of the table stores it.
             if (app().table.projectsDirty) {
                 if (!app().trouble.tableSaveFailureToTell)
                     return false;
                 saveProjectData();
             }
             return true;
         },
         [] { QCOMPARE(app().table.projectCount, 1); }},
        {"log line",
         [](ProjectOnDisk &project) {
             writeBytes(project.logPath(), "05.03.2026 09:29 started\r\n");
         },
         [] { return appendBytes(app().dataDir + "/Zorvane.log", "05.03.2026 09:30 saved\r\n"); },
         [] {}},
    };
}

}  // namespace

class IoErrorsTest : public QObject {
    Q_OBJECT

private:
    int trials = 0;
    int steps = 0;
    int toldFailed = 0;
    int toldDone = 0;

    // Runs path once with the shim only counting: the steps and the files after.
    QList<faultshim::Step> countSteps(const SavePath &path, Files &after)
    {
        ProjectOnDisk project(listLines);
        path.prepare(project);
        faultshim::arm(-1);
        const bool saved = path.save();
        const QList<faultshim::Step> counted = faultshim::disarm();
        [&] { QVERIFY2(saved, path.name); }();
        after = filesOf(project.dir());
        return counted;
    }

    void runTrial(const SavePath &path, const Trial &trial, const Files &newFiles)
    {
        ProjectOnDisk project(listLines);
        path.prepare(project);
        if (QTest::currentTestFailed())
            return;
        const Files before = filesOf(project.dir());
        faultshim::arm(trial.failAt, trial.error, trial.fault);
        const bool saved = path.save();
        faultshim::disarm();
        ++trials;
        const QByteArray where = QByteArray(path.name) + ", step " +
            QByteArray::number(trial.failAt) + ", error " + QByteArray::number(trial.error) +
            (trial.fault == faultshim::Fault::HalfWrite ? " after half a write" : "");
        const Files after = filesOf(project.dir());
        if (saved) {
            QVERIFY2(after == newFiles, where + ": told done, but the files are not the new ones");
            ++toldDone;
            return;
        }
        QVERIFY2(after == before, where + ": told failed, but a file changed");
        ++toldFailed;
        path.stillPending();
        if (QTest::currentTestFailed())
            qWarning("%s", where.constData());
    }

private slots:
    void everyFailingStepLeavesTheOldFilesOrTheNewOnes()
    {
        int paths = 0;
        for (const SavePath &path : savePaths()) {
            Files newFiles;
            const QList<faultshim::Step> counted = countSteps(path, newFiles);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(!counted.isEmpty(), path.name);
            ++paths;
            steps += int(counted.size());
            QByteArrayList names;
            for (int k = 0; k < counted.size(); ++k) {
                names.append(counted[k].call);
                for (const int error : {ENOSPC, EIO}) {
                    runTrial(path, {k, error, faultshim::Fault::Error}, newFiles);
                    if (QTest::currentTestFailed())
                        return;
                }
                if (counted[k].call == "write") {
                    runTrial(path, {k, ENOSPC, faultshim::Fault::HalfWrite}, newFiles);
                    if (QTest::currentTestFailed())
                        return;
                }
            }
            qInfo("%s: %d steps (%s)", path.name, int(counted.size()), names.join(' ').constData());
        }
        qInfo("I/O-error injection: %d save paths, %d steps, %d trials: %d told failed with "
              "every file as it was, %d told done with the new files",
              paths, steps, trials, toldFailed, toldDone);
        // A failure after the new file is in place (the folder's fsync) is no failure of the save.
        QVERIFY(toldFailed > toldDone);
    }
};

ZORVANE_TEST_MAIN_GUILESS(IoErrorsTest)
#include "tst_ioerrors.moc"
