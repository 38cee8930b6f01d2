// What the changing commands of zorvane-cli do to the disk: every file they
// write is synced once and its folder once, before the reply (and the lock is
// never synced); a symbolic link in a data file's place is not followed, the
// data folder itself may be one; and a full disk leaves the files as they were.

#include "clifolder.h"

#include "cli/request.h"
#include "cli/runner.h"
#include "core/clock.h"
#include "core/fileio.h"
#include "support/faultshim.h"
#include "support/fullvolume.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <utility>

using namespace clitest;
using namespace testsupport;

namespace {

const QStringList Work = {"-----", "call bank", "pay rent", "tidy desk"};

// The data file a sync reached: a save's temporary file stands for the file it replaces.
QString syncedFile(const QByteArray &target)
{
    const QString name = QFileInfo(QFile::decodeName(target)).fileName();
    const QString replaced = name.chopped(std::min<qsizetype>(name.size(), 7));
    return isSaveTemporaryName(name, replaced) ? replaced : name;
}

// The syncs of a counted run: of files in `folder` by name, of `folder`
// itself (with the step of the last of them), of anything else.
struct Syncs {
    QMap<QString, int> files;
    int folder = 0;
    qsizetype lastFolderSync = -1;
    qsizetype lastRename = -1;
    QByteArrayList elsewhere;
};

// A save's new content is synced while it has no name yet ("#123 (deleted)"
// to the system): it is the file whose name it is given next (a link).
Syncs syncsOf(const QList<faultshim::Step> &steps, const QString &folder)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    Syncs syncs;
    int unnamed = 0;
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const faultshim::Step &step = steps[k];
        const bool inFolder = step.target.startsWith(dir + '/');
        if (step.call == "rename" && inFolder)
            syncs.lastRename = k;
        if (step.call == "link" && inFolder)
            syncs.files[syncedFile(step.target)] += std::exchange(unnamed, 0);
        if (step.call != "fsync" && step.call != "fdatasync")
            continue;
        if (step.target == dir) {
            ++syncs.folder;
            syncs.lastFolderSync = k;
        } else if (inFolder && step.target.endsWith(" (deleted)")) {
            ++unnamed;
        } else if (inFolder) {
            ++syncs.files[syncedFile(step.target)];
        } else {
            syncs.elsewhere.append(step.target);
        }
    }
    if (unnamed > 0)
        syncs.files[QStringLiteral("a file never named")] += unnamed;
    return syncs;
}

}  // namespace

class CliStorageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CliFolder> folder;

    // currDay is today's day unless said otherwise, so no daily reset runs.
    void use(const QList<ProjectFiles> &projects, int currDay = 5)
    {
        folder = folderInUse(projects, currDay);
    }

private slots:
    void initTestCase() { useTestRuntimeFolder(); }

    void init() { pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7))); }

    void cleanup()
    {
        faultshim::disarm();
        folder.reset();
        removeSettingsStore();
        unpinClock();
    }

    void eachFileWrittenIsSyncedOnceAndItsFolderOnce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("currDay");
        QTest::addColumn<int>("folderSyncs");
        // Projects after Work, each with an item completed today.
        QTest::addColumn<int>("others");
        // The counters go into "proj.dat" in place, a few bytes within one
        // sector: no name in the folder changes for them.
        QTest::newRow("add") << QStringList {"add", "Work", "buy milk"} << 5 << 0 << 0;
        QTest::newRow("add on a new day") << QStringList {"add", "Work", "buy milk"} << 4 << 0 << 0;
        // The daily reset of records 0 and 6, in two sectors: "proj.dat" is
        // replaced whole, a new name in the folder.
        QTest::newRow("add on a new day, the reset in two sectors")
            << QStringList {"add", "Work", "buy milk"} << 4 << 1 << 6;
        QTest::newRow("done") << QStringList {"done", "Work", "1"} << 5 << 1 << 0;
        QTest::newRow("move to the end") << QStringList {"move-to-end", "Work", "2"} << 5 << 1 << 0;
        QTest::newRow("archive") << QStringList {"archive", "Work", "1"} << 5 << 1 << 0;
        QTest::newRow("new project") << QStringList {"new-project", "Garden"} << 5 << 1 << 0;
    }

    void eachFileWrittenIsSyncedOnceAndItsFolderOnce()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, currDay);
        QFETCH(int, folderSyncs);
        QFETCH(int, others);
        QList<ProjectFiles> projects {{"Work", Work}};
        for (int i = 1; i <= others; ++i)
            projects.append({QStringLiteral("Other %1").arg(i), Work, 1, 1});
        use(projects, currDay);
        const FolderFiles before = folder->snapshot();
        faultshim::arm(-1);
        const CliRun run = cli(arguments);
        const QList<faultshim::Step> steps = faultshim::disarm();
        QCOMPARE(run.exitCode, ExitOk);
        const QStringList written = changedNames(before, folder->snapshot());
        QVERIFY(!written.isEmpty());

        const Syncs syncs = syncsOf(steps, folder->dir());
        // Not the lock, nor anything else outside the data folder but the
        // settings store, which a new day's reset writes.
        const QByteArray settingsFolder = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(!settingsFolder.isEmpty());
        for (const QByteArray &target : syncs.elsewhere)
            QVERIFY2(target.startsWith(settingsFolder + '/'), target);
        for (const QString &file : written)
            QVERIFY2(syncs.files.value(file) == 1,
                     qPrintable(file + QStringLiteral(": %1 syncs").arg(syncs.files.value(file))));
        QCOMPARE(syncs.files.size(), written.size());
        QCOMPARE(syncs.folder, folderSyncs);
        // The folder is synced once every name in it is in place.
        if (folderSyncs > 0)
            QVERIFY(syncs.lastFolderSync > syncs.lastRename);
    }

    void noCommandGoesThroughALinkInADataFilesPlace_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("refused");  // the command reads or writes the linked file
        struct Command {
            QStringList arguments;
            QStringList files;  // besides proj.dat, which every command reads
        };
        const QList<Command> commands = {
            {{"add", "Work", "buy milk"}, {"Work.txt"}},
            {{"done", "Work", "1"}, {"Work.txt", "Work_History.txt"}},
            {{"archive", "Work", "1"}, {"Work.txt", "Work_History.txt", "Work_Archive.txt"}},
            {{"list", "Work"}, {"Work.txt"}},
            {{"history", "Work"}, {"Work_History.txt"}},
        };
        for (const char *linked :
             {"Work.txt", "Work_History.txt", "Work_Archive.txt", "proj.dat"}) {
            for (const Command &command : commands) {
                const QString file = QString::fromLatin1(linked);
                QTest::addRow("%s, %s", linked, qPrintable(command.arguments.front()))
                    << file << command.arguments
                    << (file == u"proj.dat" || command.files.contains(file));
            }
        }
    }

    // Work.txt -> a file outside: were it followed, add and done would rewrite
    // that file. A command that reads or writes a linked file does nothing and
    // says so; one that needs none of them goes on, leaving the link alone.
    void noCommandGoesThroughALinkInADataFilesPlace()
    {
        QFETCH(QString, linked);
        QFETCH(QStringList, arguments);
        QFETCH(bool, refused);
        use({{"Work", Work}});
        const QTemporaryDir elsewhere;
        const QString path = folder->path(linked);
        const QString outside = elsewhere.filePath(QStringLiteral("outside-") + linked);
        QVERIFY(QFile::rename(path, outside));
        QVERIFY(QFile::link(outside, path));
        const QByteArray outsideBytes = readBytes(outside);
        const FolderFiles before = folder->snapshot();

        const CliRun run = cli(arguments);
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(readBytes(outside), outsideBytes);
        if (!refused) {
            QVERIFY2(run.exitCode == ExitOk, qPrintable(run.err));
            return;
        }
        QCOMPARE(run.exitCode, ExitFailed);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(path + QStringLiteral(" is a symbolic link; it is not followed")),
                 qPrintable(run.err));
        QCOMPARE(folder->snapshot(), before);
    }

    void aDataFolderThatIsALinkIsUsed()
    {
        use({{"Work", Work}});
        const QTemporaryDir elsewhere;
        const QString link = elsewhere.filePath(QStringLiteral("Zorvane"));
        QVERIFY(QFile::link(folder->dir(), link));
        writeSettingsStore({{"InstallDir", link}, {"currDay", 5}});
        QCOMPARE(cli({"add", "Work", "buy milk"}).exitCode, ExitOk);
        QCOMPARE(cli({"done", "Work", "1"}).exitCode, ExitOk);
        QVERIFY(readBytes(folder->path("Work.txt")).contains(utf16(QStringLiteral("buy milk"))));
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {3, 1, 1}));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Each step of the list's append failing as on a full disk (no room at all,
    // or room for half of the line): nothing is added and the file is as it
    // was, or (the write taken up again after half of it) the line is whole.
    void addWhoseAppendFailsLeavesTheListAsItWas()
    {
        use({{"Work", Work}});
        const QStringList add = {"add", "Work", QString(98, QLatin1Char('E'))};
        faultshim::arm(-1);
        QCOMPARE(cli(add).exitCode, ExitOk);
        const QList<faultshim::Step> steps = faultshim::disarm();
        const FolderFiles added = folder->snapshot();
        int toldFailed = 0;
        for (qsizetype k = 0; k < steps.size(); ++k) {
            // A list that cannot be opened is loaded and written back instead.
            if (steps[k].call == "open" || !steps[k].target.endsWith("/Work.txt"))
                continue;
            for (const faultshim::Trial &trial : faultshim::trialsOfStep(int(k), steps[k])) {
                use({{"Work", Work}});
                const FolderFiles before = folder->snapshot();
                faultshim::arm(trial.failAt, trial.error, trial.fault);
                const CliRun run = cli(add);
                faultshim::disarm();
                if (run.exitCode == ExitOk) {
                    QVERIFY2(folder->snapshot() == added, trial.where());
                    continue;
                }
                ++toldFailed;
                QVERIFY2(run.exitCode == ExitFailed, trial.where() + ": " + run.err.toUtf8());
                QVERIFY2(run.err.contains(QStringLiteral("nothing was added")),
                         trial.where() + ": " + run.err.toUtf8());
                QVERIFY2(folder->snapshot() == before, trial.where());
            }
        }
        QVERIFY(toldFailed >= 4);
    }

    // A real full volume, the list ending near the edge of its last block:
    // the append gets as much of the line in as fits, then fails.
    void addOnAFullVolumeLeavesTheListAsItWas_data()
    {
        QTest::addColumn<int>("room");  // bytes left in the list file's last block
        for (const int room : {0, 2, 50, 100, 196})
            QTest::addRow("%d bytes of room", room) << room;
    }

    void addOnAFullVolumeLeavesTheListAsItWas()
    {
        QFETCH(int, room);
        const FullVolume volume;
        if (!volume.mounted())
            QSKIP(qPrintable(volume.why()));
        const QString dir = volume.path();
        // The marker line, then one item that brings the file to the block's edge.
        const int itemUnits = (8192 - room - 2 - 14 - 4) / 2;
        writeBytes(dir + QStringLiteral("/Work.txt"),
                   utf16File({"-----", QString(itemUnits, QLatin1Char('w'))}));
        writeBytes(dir + QStringLiteral("/Work_History.txt"), utf16File({}));
        writeBytes(dir + QStringLiteral("/Work_Archive.txt"), utf16File({}));
        writeBytes(dir + QStringLiteral("/proj.dat"), projectTableOf({QStringLiteral("Work")}));
        QCOMPARE(QFileInfo(dir + QStringLiteral("/Work.txt")).size(), 8192 - room);
        writeSettingsStore({{"InstallDir", dir}, {"currDay", 5}});
        const QStringList add = {"add", "Work", QString(98, QLatin1Char('E'))};
        QVERIFY(volume.fill());
        const FolderFiles before = folderFiles(dir);

        const CliRun run = cli(add);
        QCOMPARE(run.exitCode, ExitFailed);
        QVERIFY2(run.err.contains(QStringLiteral("nothing was added")), qPrintable(run.err));
        const FolderFiles after = folderFiles(dir);
        QVERIFY2(after == before, qPrintable(changedNames(before, after).join(u", ")));

        volume.empty();
        QCOMPARE(cli(add).exitCode, ExitOk);
    }
};

ZORVANE_TEST_MAIN_GUILESS(CliStorageTest)
#include "tst_clistorage.moc"
