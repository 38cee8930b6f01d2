/*
 * Tests copying a data folder to a backup folder and back, run against real files in temporary
 * folders. A typical test fills both sides with small files, runs a backup or a restore, and then
 * compares whole folders with their earlier or expected state, so that stray leftovers show as
 * well as wrong content. Failures come from real causes, such as a file size limit, an unreadable
 * source, a full volume, or a progress callback that cancels or gets in the way. Later tests build
 * by hand what an interrupted run leaves behind and call the settle functions on it. Replaced sets
 * and old kept folders are removed on a background thread, so tests that look for leftovers have
 * to wait for it first.
 */
#include "backup/backupengine.h"
#include "backup/backupfiles.h"
#include "backup/restorejournal.h"
#include "backup/restoresettle.h"
#include "backup/setremoval.h"

#include "core/clock.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/mergedoubts.h"
#include "store/projecttable.h"

#include "support/filesizelimit.h"
#include "support/fullvolume.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

using namespace testsupport;

using Files = QMap<QString, QByteArray>;

namespace {

// The files directly in folder with their bytes; a symbolic link as its target.
Files filesIn(const QString &folder)
{
    // Keyed by name, so two folders compare equal whatever order the file system lists them in. A
    // folder that does not exist gives an empty map, the same as an empty one. Subfolders are left
    // out, so a test that cares about them uses entriesBelow as well.
    Files files;
    for (const QFileInfo &info :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // A link is recorded by its target and never read. A link that was replaced by a copy of
        // its content therefore compares as different.
        files.insert(info.fileName(),
                     info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
                                      : readBytes(info.filePath()));
    }
    return files;
}

// Every entry below folder, folders included, as paths relative to it.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Links to folders are listed but not entered, because following them is a separate iterator
    // flag that is not set here.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order. Sorting is by character code, so the expected lists in the
    // tests put names with a leading dot first, then upper case, then lower case.
    entries.sort();
    return entries;
}

// Creates the folder with its parents and adds to what is there: files of the same name are
// overwritten, others stay. Tests rely on this to build up a folder in several calls.
void writeFiles(const QString &folder, const Files &files)
{
    QDir().mkpath(folder);
    for (auto it = files.begin(); it != files.end(); ++it)
        writeBytes(folder + QLatin1Char('/') + it.key(), it.value());
}

// "name=content" entries, for short tables.
Files filesFrom(const QStringList &entries)
{
    Files files;
    for (const QString &entry : entries) {
        // Splits at the first '=', so the content may hold further ones. "Home.txt=my home" gives
        // the name "Home.txt" with 7 bytes, and "name=" gives an empty file.
        const qsizetype at = entry.indexOf(u'=');
        files.insert(entry.left(at), entry.mid(at + 1).toUtf8());
    }
    return files;
}

// A file that opens but cannot be read, for any user (root too): reading
// /proc/self/mem at offset 0 fails with EIO, as a bad sector of a card would.
void makeUnreadable(const QString &path)
{
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but the lines
    // after the call still run.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
}

// 5 MiB and one byte, 5242881 in all: large enough for five reports at one a megabyte, with a last
// piece that is not a full block.
const QByteArray BigFile(5 * 1024 * 1024 + 1, 'b');

// What a list write-back puts after the last line.
const QByteArray Nul2("\0\0", 2);

// Saves a table of the named projects, in this order, into the store's folder.
void saveTable(Store &store, const QStringList &names)
{
    // Builds the records aside and then swaps them in. projectCount has to match the number of
    // records, and the dirty mark has to be set before the save; that the save clears it again is
    // the sign that the table reached the disk.
    std::vector<ProjectRecord> records(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        records[i].setName(names[i]);
    store.table.projects = std::move(records);
    store.table.projectCount = int(names.size());
    store.table.projectsDirty = 1;
    saveProjectData(store);
    QCOMPARE(store.table.projectsDirty, 0);
}

// Cancels at the first report that `when` accepts.
BackupProgressCallback cancelWhen(std::function<bool(const BackupProgress &)> when)
{
    // The engine goes on while the callback returns true, hence the negation. The rule is captured
    // by value, so the callback stays usable after the argument is gone.
    return [when](const BackupProgress &p) { return !when(p); };
}

using CancelRule = std::function<bool(const BackupProgress &)>;

}  // namespace

// Lets the data tables carry these types through QVariant in addColumn and QFETCH. The macro has
// to stand outside every namespace, which is why it follows the closing brace above.
Q_DECLARE_METATYPE(CancelRule)
Q_DECLARE_METATYPE(BackupOutcome)

class TestBackupEngine : public QObject {
    Q_OBJECT

    std::optional<DataDirFixture> data;
    // Held as an optional so that init() can replace it for each run. Replacing it destroys the
    // previous QTemporaryDir, which deletes its folder with whatever a test left there.
    std::optional<QTemporaryDir> elsewhere;
    QString backup;  // the backup folder of a test, in a folder of its own

    // Puts a folder in the place of the project's list file, so that no
    // write can replace it.
    void makeListUnwritable(const QString &name)
    {
        // The file has to go first, since a folder cannot be made where a file of that name
        // stands. The inner folder keeps the blocking one from being empty, so a plain rmdir
        // cannot clear it either.
        QVERIFY(QFile::remove(data->path(name + ".txt")));
        QVERIFY(QDir(data->dir()).mkpath(name + ".txt/keep"));
    }

    // Undoes makeListUnwritable by removing the blocking folder. The list's old file is not put
    // back: until the list is written again, the project has no list file on disk.
    void makeListWritable(const QString &name)
    {
        QVERIFY(QDir(data->path(name + ".txt")).removeRecursively());
    }

private slots:
    // Qt Test calls this before each test function and before each row of its data table, so no
    // row sees the files of another.
    void init()
    {
        data.emplace();
        elsewhere.emplace();
        // Only the path is set; the folder is not created. Tests that need an earlier backup write
        // it themselves, and the others also check that the engine makes the folder, or leaves it
        // unmade.
        backup = elsewhere->filePath(QStringLiteral("Zorvane_Backup"));
        // A test that pins the clock does not unpin it at its end, so the real time is brought
        // back here for the next one.
        unpinClock();
    }

    // Rules that look at the name alone, without a folder or a project table. The rows come in
    // near pairs: "lg_DE.txt" stays out while "lg_D1.txt" and "lg_notes.txt" take part, because
    // only two letters between "lg_" and ".txt" make a language file.
    void filesTakingPart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("takesPart");
        QTest::newRow("project file") << "proj.dat" << true;
        QTest::newRow("list") << "Home.txt" << true;
        QTest::newRow("history") << "Home_History.txt" << true;
        QTest::newRow("project named Bulg_Trip") << "Bulg_Trip.txt" << true;
        QTest::newRow("Bulg_Trip's archive") << "Bulg_Trip_Archive.txt" << true;
        QTest::newRow("lg_ elsewhere in a name") << "lg_notes.txt" << true;
        QTest::newRow("lg_ with a digit") << "lg_D1.txt" << true;
        QTest::newRow("language file") << "lg_DE.txt" << false;
        QTest::newRow("language file in other case") << "LG_fr.TXT" << false;
        QTest::newRow("the log") << "Zorvane.log" << false;
        // ".dat" or ".txt" counts anywhere in the name, not just at its end. The limit is shown by
        // the rows for temporary files below: "old.dat.bak" is in, but "Home.txt.AbCdEf" with its
        // six-letter ending is out.
        QTest::newRow(".dat inside the name") << "old.dat.bak" << true;
        QTest::newRow(".txt inside the name") << "notes.txt.bak" << true;
        QTest::newRow("neither piece") << "picture.png" << false;
        QTest::newRow("a copy's temporary file") << ".zorvane-copy-AbCdEf" << false;
        QTest::newRow("a save's temporary file") << "Home.txt.AbCdEf" << false;
        QTest::newRow("a table save's temporary file") << "proj.dat.xYzAbC" << false;
        // This name ends in ".txt" and would take part by that alone; the conflict mark in its
        // middle keeps it out.
        QTest::newRow("a sync conflict copy")
            << "Home.sync-conflict-20261230-223240-ABCDEFG.txt" << false;
        QTest::newRow("a sync engine's temporary file") << ".syncthing.Home.txt.tmp" << false;
        QTest::newRow("a sync engine's temporary file, Windows form")
            << "~syncthing~Home.txt.tmp" << false;
    }

    void filesTakingPart()
    {
        QFETCH(QString, name);
        QFETCH(bool, takesPart);
        QCOMPARE(takesPartInBackup(name), takesPart);
    }

    // Checks the name rules on both ways with the same pair of folders. The proj.dat used here is
    // 5 bytes long, less than one 100-byte record, so it names no project and the files are chosen
    // by their names.
    void languageFilesTheLogAndFoldersStayOutOfBothDirections()
    {
        writeFiles(data->dir(),
                   filesFrom({"proj.dat=table", "Bulg_Trip.txt=trip", "lg_DE.txt=de",
                              "lg_it.TXT=it", "Zorvane.log=log", "picture.png=png"}));
        // A folder whose name would pass as a list. Neither it nor the file inside it may reach
        // the backup.
        QDir(data->dir()).mkpath(QStringLiteral("Old.txt"));
        writeBytes(data->path(QStringLiteral("Old.txt/inside.txt")), "inside");

        const BackupResult backedUp = backupToFolder(data->store, backup);
        QCOMPARE(backedUp.outcome, BackupOutcome::Finished);
        QCOMPARE(backedUp.folder, backup);
        // Six files and a folder are in place, and two take part: proj.dat and Bulg_Trip.txt.
        QCOMPARE(backedUp.filesListed, 2);
        QCOMPARE(backedUp.filesCopied, 2);
        QVERIFY(backedUp.complete());
        QCOMPARE(entriesBelow(backup), QStringList({"Bulg_Trip.txt", "proj.dat"}));

        // Puts a language file and a log straight into the backup, as a backup made by other means
        // might hold them. The restore has to pass over both: the data folder keeps its own log,
        // and lg_FR.txt does not appear there.
        writeFiles(backup, filesFrom({"lg_FR.txt=fr", "Zorvane.log=old log", "Bulg_Trip.txt=new"}));
        const BackupResult restored = restoreFromFolder(data->store, backup);
        QCOMPARE(restored.outcome, BackupOutcome::Finished);
        QCOMPARE(restored.filesCopied, 2);
        const Files after = filesIn(data->dir());
        QCOMPARE(after.value("Bulg_Trip.txt"), QByteArray("new"));
        QCOMPARE(after.value("Zorvane.log"), QByteArray("log"));
        QVERIFY(!after.contains("lg_FR.txt"));
    }

    // Nineteen numbered projects, "Project 01" to "Project 19", and Bulg_Trip make twenty. Some of
    // their files are then replaced with bytes that a copy passing through a text conversion would
    // alter.
    void roundTripOfTwentyProjectsIsByteIdentical()
    {
        for (int i = 1; i < 20; ++i)
            QVERIFY(createNewProject(data->store,
                                     QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(createNewProject(data->store, QStringLiteral("Bulg_Trip")));
        // The table has to be on disk before the folder is recorded below. Left dirty, it would be
        // saved by the backup itself, and proj.dat could then differ from the recorded one.
        saveProjectData(data->store);
        // Bytes no text editor would leave: an odd size, a lone surrogate, bytes
        // that are no UTF-16 at all, a file without byte-order mark.
        writeBytes(data->path("Project 03.txt"), QByteArray("\xFF\xFE-\0-\0-\0", 7));
        // The lengths are given because the content holds zero bytes, at which a plain string
        // would end. Here the six bytes are a byte-order mark, the lone surrogate D800 in
        // little-endian order, and an "x".
        writeBytes(data->path("Project 04_History.txt"), QByteArray("\xFF\xFE\x00\xD8x\0", 6));
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte.append(char(b));
        writeBytes(data->path("Bulg_Trip_Archive.txt"), everyByte);
        writeBytes(data->path("Project 05.txt"), QByteArray());
        writeFiles(data->dir(), filesFrom({"lg_DE.txt=de", "Zorvane.log=log"}));
        const Files before = filesIn(data->dir());
        // proj.dat, the projects' lifecycle, three files a project, the language file and the log.
        QCOMPARE(before.size(), 2 + 20 * 3 + 2);

        const BackupResult backedUp = backupToFolder(data->store, backup);
        QVERIFY(backedUp.complete());
        // 62 is the 2 table files plus 20 times 3 project files; the other two of the 64 files in
        // the folder are the language file and the log.
        QCOMPARE(backedUp.filesCopied, 62);
        Files expectedBackup = before;
        expectedBackup.remove("lg_DE.txt");
        expectedBackup.remove("Zorvane.log");
        QCOMPARE(filesIn(backup), expectedBackup);

        // The data changes after the backup: files rewritten, cut short, removed.
        for (const QString &name : expectedBackup.keys())
            writeBytes(data->path(name), "changed");
        // The table itself is damaged too, and one archive is missing altogether, so the restore
        // has to replace files of other sizes and also create one that is no longer there.
        writeBytes(data->path("proj.dat"), "cut");
        QFile::remove(data->path("Project 07_Archive.txt"));

        const BackupResult restored = restoreFromFolder(data->store, backup);
        QCOMPARE(restored.outcome, BackupOutcome::Finished);
        QCOMPARE(restored.filesCopied, 62);
        // The restore moves the replaced files into a subfolder of the data folder. filesIn does
        // not list folders, so the comparison is not disturbed by it.
        QCOMPARE(filesIn(data->dir()), before);
    }

    void backupSavesAChangedProjectTableFirst()
    {
        // The file on disk is emptied, so a record found in the backup can only have come from the
        // table in memory.
        writeBytes(data->path("proj.dat"), QByteArray());
        ProjectRecord home;
        home.setName(u"Home");
        home.openCount = 7;
        data->store.table.projects = std::vector<ProjectRecord> {home};
        data->store.table.projectCount = 1;
        data->store.table.projectsDirty = 1;

        const BackupResult result = backupToFolder(data->store, backup);
        QVERIFY(!result.projectTableUnsaved);
        QCOMPARE(data->store.table.projectsDirty, 0);
        const QByteArray saved = readBytes(backup + QStringLiteral("/proj.dat"));
        // One record takes 100 bytes: the name in UTF-16 starts at byte 0, and the open count, 7
        // here, shows at byte 80.
        QCOMPARE(saved.size(), 100);
        QVERIFY(saved.startsWith(utf16(QStringLiteral("Home"))));
        QCOMPARE(saved.at(80), char(7));
    }

    void backupSaysWhenTheChangedTableCouldNotBeSaved()
    {
        writeBytes(data->path("proj.dat"), QByteArray());
        data->store.table.projects = std::vector<ProjectRecord>(1);
        (*data->store.table.projects)[0].setName(u"Home");
        data->store.table.projectCount = 1;
        data->store.table.projectsDirty = 1;

        BackupResult result;
        {
            // The limit lives in a block of its own, so it is lifted before the checks below run.
            const FileSizeLimit limit(50);  // the table's 100 bytes do not fit
            result = backupToFolder(data->store, backup);
        }
        QVERIFY(result.projectTableUnsaved);
        // The dirty mark stays set, so a later save still knows there is something to write. The
        // backup itself goes on and is complete with the table as it is on disk, which is the
        // empty file written above.
        QCOMPARE(data->store.table.projectsDirty, 1);
        QVERIFY(result.complete());
        QCOMPARE(readBytes(backup + QStringLiteral("/proj.dat")), QByteArray());
    }

    // Two ways for a copy to fail: in the first row writing the copy fails, in the second reading
    // the source does.
    void aFailedBackupCopyLeavesTheOldBackupByteIdentical_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("larger than the storage takes") << false;
        QTest::newRow("a source that cannot be read") << true;
    }

    // A backup replaces the old set as a whole or not at all. Home.txt can be copied without
    // trouble, and its new content must still not show up once Work.txt has failed.
    void aFailedBackupCopyLeavesTheOldBackupByteIdentical()
    {
        QFETCH(bool, unreadable);
        writeFiles(data->dir(), filesFrom({"Home.txt=new home"}));
        if (unreadable)
            makeUnreadable(data->path("Work.txt"));
        else
            writeBytes(data->path("Work.txt"), QByteArray(64 * 1024, 'w'));
        writeFiles(backup, filesFrom({"Home.txt=old home", "Work.txt=old work copy"}));
        // Taken one level above the backup folder, so that a half-filled set left beside it would
        // show in the comparison at the end.
        const QStringList around = entriesBelow(elsewhere->path());

        BackupResult result;
        {
            // Home.txt with its 8 bytes stays below the 4096, while the 64 KiB of Work.txt do not.
            // In the unreadable row the limit plays no part, since no file there comes near it.
            const FileSizeLimit limit(4096);
            result = backupToFolder(data->store, backup);
        }
        // A backup with a failed file still ends as Finished; a caller has to ask complete() to
        // learn that the old backup is still the one in place. The restore test below expects
        // NotRestored for the same kind of failure.
        QCOMPARE(result.outcome, BackupOutcome::Finished);
        // listed() is 1 here although filesListed is 2: it matches the 0 copied and 1 failed
        // files.
        QCOMPARE(result.listed(), 1);
        QVERIFY(!result.complete());
        QVERIFY(result.nothingChanged);
        QCOMPARE(result.filesListed, 2);
        // Zero although the copy of Home.txt may have been made: the count speaks of files that
        // ended up in the backup.
        QCOMPARE(result.filesCopied, 0);
        QCOMPARE(result.filesFailed, 1);
        QCOMPARE(result.failedFiles, QStringList {"Work.txt"});
        QCOMPARE(result.folder, backup);
        // Home.txt's new copy is not in it either, and nothing is left beside it.
        QCOMPARE(filesIn(backup), filesFrom({"Home.txt=old home", "Work.txt=old work copy"}));
        QCOMPARE(entriesBelow(elsewhere->path()), around);
    }

    void aRestoreWithAFileThatCannotBeCopiedChangesNothing_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("larger than the storage takes") << false;
        QTest::newRow("a backup file that cannot be read") << true;
    }

    // The counterpart for a restore. Two of the three files could be restored, but a new table
    // beside an old list would mix two sets, so one failed copy leaves the data folder as it was.
    void aRestoreWithAFileThatCannotBeCopiedChangesNothing()
    {
        QFETCH(bool, unreadable);
        writeFiles(data->dir(),
                   filesFrom({"proj.dat=my table", "Home.txt=my home", "Work.txt=my work"}));
        writeFiles(backup, filesFrom({"proj.dat=backup table", "Home.txt=backup home"}));
        if (unreadable)
            makeUnreadable(backup + QStringLiteral("/Work.txt"));
        else
            writeBytes(backup + QStringLiteral("/Work.txt"), QByteArray(64 * 1024, 'w'));
        const Files before = filesIn(data->dir());
        // Recorded with folders included, because a restore works inside the data folder. A
        // staging or kept folder left behind would show here and not in filesIn.
        const QStringList entriesBefore = entriesBelow(data->dir());

        BackupResult result;
        {
            const FileSizeLimit limit(4096);
            result = restoreFromFolder(data->store, backup);
        }
        QCOMPARE(result.outcome, BackupOutcome::NotRestored);
        QCOMPARE(result.listed(), 1);
        QCOMPARE(result.filesCopied, 0);
        QCOMPARE(result.filesFailed, 1);
        QCOMPARE(result.failedFiles, QStringList {"Work.txt"});
        QVERIFY(result.keptFolder.isEmpty());
        QCOMPARE(filesIn(data->dir()), before);
        QCOMPARE(entriesBelow(data->dir()), entriesBefore);
    }

    // File names of the same project may differ in case between the two sides. The rows with both
    // spellings in one folder need a file system that tells upper from lower case.
    void restoreReachesTheDataFileOfTheSameNameInAnyCase_data()
    {
        QTest::addColumn<QStringList>("backupFiles");
        QTest::addColumn<QStringList>("dataFiles");
        QTest::addColumn<QStringList>("dataAfter");
        QTest::newRow("backup in upper case")
            << QStringList {"HOME.TXT=saved"} << QStringList {"Home.txt=mine"}
            << QStringList {"Home.txt=saved"};
        QTest::newRow("data file in lower case")
            << QStringList {"Home.txt=saved"} << QStringList {"home.txt=mine"}
            << QStringList {"home.txt=saved"};
        // Both backup files would land on the one data file. The one whose name is spelled the
        // same is taken, so the result does not depend on the order of listing.
        QTest::newRow("both cases in the backup: the exact name wins")
            << QStringList {"HOME.TXT=upper", "Home.txt=exact"} << QStringList {"Home.txt=mine"}
            << QStringList {"Home.txt=exact"};
        QTest::newRow("no data file: made under the name as listed")
            << QStringList {"HOME.TXT=saved"} << QStringList {} << QStringList {"HOME.TXT=saved"};
        QTest::newRow("Bulg_Trip with its history in lower case")
            << QStringList {"Bulg_Trip.txt=trip", "bulg_trip_history.txt=history"}
            << QStringList {"Bulg_Trip.txt=old", "Bulg_Trip_History.txt=old history"}
            << QStringList {"Bulg_Trip.txt=trip", "Bulg_Trip_History.txt=history"};
    }

    void restoreReachesTheDataFileOfTheSameNameInAnyCase()
    {
        QFETCH(QStringList, backupFiles);
        QFETCH(QStringList, dataFiles);
        QFETCH(QStringList, dataAfter);
        writeFiles(backup, filesFrom(backupFiles));
        writeFiles(data->dir(), filesFrom(dataFiles));
        QCOMPARE(restoreFromFolder(data->store, backup).outcome, BackupOutcome::Finished);
        // The comparison takes in the names too: the data file keeps its own spelling, and no
        // second file in the backup's spelling appears beside it.
        QCOMPARE(filesIn(data->dir()), filesFrom(dataAfter));
    }

    void restoreKeepsTheFilesItReplacesInADatedFolder()
    {
        // The kept folder is named after the time of the restore, so a fixed time makes its name
        // known: 7:08:09 on 6 May 2024 gives "2024-05-06_070809".
        pinClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        writeFiles(data->dir(),
                   filesFrom({"proj.dat=on disk", "Home.txt=my home", "Notes.txt=only mine"}));
        // The table in memory has changed: it is saved first, so it is what is kept.
        data->store.table.projects = std::vector<ProjectRecord>(1);
        (*data->store.table.projects)[0].setName(u"Mine");
        data->store.table.projectCount = 1;
        // The dirty mark makes the restore save this table before it sets proj.dat aside. The kept
        // copy is therefore one record of 100 bytes named Mine, not the 7 bytes "on disk".
        data->store.table.projectsDirty = 1;
        const QByteArray backupTable = projectTableOf({"Home", "Extra"});
        writeFiles(
            backup,
            Files {{"proj.dat", backupTable}, {"Home.txt", "backup home"}, {"Extra.txt", "new"}});

        const BackupResult result = restoreFromFolder(data->store, backup);
        QCOMPARE(result.outcome, BackupOutcome::Finished);
        // Three files come in, but only two are kept: Extra.txt had no data file to replace.
        // Notes.txt is not in the backup and is neither replaced nor kept.
        QCOMPARE(result.filesCopied, 3);
        QCOMPARE(result.keptFolder, data->path("restore-kept/2024-05-06_070809"));
        const Files kept = filesIn(result.keptFolder);
        QCOMPARE(kept.keys(), QStringList({"Home.txt", "proj.dat"}));
        QCOMPARE(kept.value("Home.txt"), QByteArray("my home"));
        QCOMPARE(kept.value("proj.dat").size(), 100);
        QVERIFY(kept.value("proj.dat").startsWith(utf16(QStringLiteral("Mine"))));
        QCOMPARE(filesIn(data->dir()),
                 (Files {{"proj.dat", backupTable},
                         {"Home.txt", "backup home"},
                         {"Extra.txt", "new"},
                         {"Notes.txt", "only mine"}}));
        // The stale table in memory must not be saved over the restored file.
        QCOMPARE(data->store.table.projectsDirty, 0);

        // The clock has not moved, so the first name is taken and the second restore adds "_2". It
        // keeps what the first one brought, which now includes Extra.txt.
        const BackupResult again = restoreFromFolder(data->store, backup);
        QCOMPARE(again.keptFolder, data->path("restore-kept/2024-05-06_070809_2"));
        QCOMPARE(filesIn(again.keptFolder).value("Home.txt"), QByteArray("backup home"));
        QCOMPARE(filesIn(again.keptFolder).value("Extra.txt"), QByteArray("new"));
    }

    // The doubts a conflict copy's merge left name lines of the set in place:
    // kept past a restore they would take lines out of the restored lists.
    // They go with the files the restore replaces, from the folder and from
    // memory, so nothing writes them back.
    void aRestoreSetsAsideTheMergeDoubtsOfTheSetItReplaces()
    {
        pinClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        const QByteArray doubts = "home\t1\tbuy milk\n";
        writeFiles(data->dir(),
                   Files {{"Home.txt", "-----\nbuy milk\n"}, {".zorvane-merge-doubts", doubts}});
        // Asking for the doubts before the restore makes sure they are in memory. Without this the
        // check at the end could pass merely because they had not been loaded.
        QCOMPARE(heldMergeDoubts(data->store).size(), size_t(1));
        writeFiles(backup, filesFrom({"Home.txt=buy milk"}));

        const BackupResult result = restoreFromFolder(data->store, backup);
        QCOMPARE(result.outcome, BackupOutcome::Finished);
        QCOMPARE(filesIn(data->dir()), filesFrom({"Home.txt=buy milk"}));
        QCOMPARE(filesIn(result.keptFolder),
                 (Files {{"Home.txt", "-----\nbuy milk\n"}, {".zorvane-merge-doubts", doubts}}));
        QVERIFY(heldMergeDoubts(data->store).empty());
        // A save after the restore is the step that would bring the old doubts back. It has to
        // succeed and leave no file.
        QVERIFY(saveMergeDoubts(data->store));
        QVERIFY(!QFileInfo::exists(data->path(".zorvane-merge-doubts")));
    }

    // A changed list that could not be written is held, or waits after its
    // closing write failed, when a restore brings back a table whose rows
    // name the projects in another order. Written first, it is kept with the
    // files the restore replaces, and nothing takes it for the project that
    // now stands in its row; while it cannot be written, nothing is restored.
    void aRestoreWritesTheChangedListsFirstOrRestoresNothing_data()
    {
        // Two independent questions, hence four rows: whether the changed text is still held as
        // the open list or has been closed and waits for its write, and whether its file can be
        // written by the time of the restore.
        QTest::addColumn<bool>("waits");
        QTest::addColumn<bool>("writableAgain");
        QTest::newRow("held, its file writable again") << false << true;
        QTest::newRow("waiting, its file writable again") << true << true;
        QTest::newRow("held, its file still not writable") << false << false;
        QTest::newRow("waiting, its file still not writable") << true << false;
    }

    void aRestoreWritesTheChangedListsFirstOrRestoresNothing()
    {
        QFETCH(bool, waits);
        QFETCH(bool, writableAgain);
        Store &store = data->store;
        const QString homeKey = projectKey(QStringLiteral("Home"));
        const QString workKey = projectKey(QStringLiteral("Work"));
        const QStringList changedHome {"-----", "home 1", "home 2"};
        const QStringList restoredHome {"-----", "restored home"};
        const QStringList restoredWork {"-----", "restored work"};
        writeProjectFiles(data->dir(), "Home", {"-----", "home 1"});
        writeProjectFiles(data->dir(), "Work", {"-----", "work 1"});
        // Home is in row 0 and Work in row 1 here, while the backup's table below has them the
        // other way round. A list remembered by its row instead of its key would end up in the
        // wrong project after the restore.
        saveTable(store, {"Home", "Work"});
        QVERIFY(QDir().mkpath(backup));
        writeProjectFiles(backup, "Home", restoredHome);
        writeProjectFiles(backup, "Work", restoredWork);
        {
            // A second store on the backup folder, used only to write a table there. It ends with
            // the block, before the restore reads that folder.
            Store backupStore(backup);
            saveTable(backupStore, {"Work", "Home"});
        }
        QCOMPARE(getProjectData(store, nullptr), 2);
        QCOMPARE(store.keyOf(0), homeKey);

        QCOMPARE(getListData(store, 0, ListKindList), 1);
        appendListLine(store, u"home 2");
        // Marked as changed by hand, so that the text counts as unsaved whichever way the line was
        // added.
        store.list.listDirty = 1;
        // Blocked only after the list was read and changed; from here on the text exists nowhere
        // but in memory.
        makeListUnwritable("Home");
        if (waits) {
            setListWritesInBackground(store, true);
            // The spy has to exist before the close, or a write that ends quickly could signal
            // before anyone listens.
            QSignalSpy ended(&store, &Store::closingWriteEnded);
            QVERIFY(closeListText(store, 0));
            QTRY_COMPARE(ended.count(), 1);
            // The signal names the project by its key and says false for a failed write. From then
            // on the text waits under that key and is no longer the open list.
            QCOMPARE(ended.at(0), (QVariantList {homeKey, false}));
            QVERIFY(listWaitsToBeSaved(store, homeKey));
        } else {
            // The direct way: the write is tried at once, reports 0 for failure, and the text
            // stays held as the open list.
            QCOMPARE(writeListData(store, 0), 0);
            QVERIFY(holdsChangedListOf(store, 0));
        }
        if (writableAgain)
            makeListWritable("Home");
        // Recorded after the file was made writable, or not. In the rows that stay blocked,
        // Home.txt is a folder here, so it is missing from the files and present among the
        // entries.
        const Files before = filesIn(data->dir());
        const QStringList entriesBefore = entriesBelow(data->dir());

        const BackupResult result = restoreFromFolder(store, backup);

        // With the list still unwritable the restore gives up before it touches a file. Going on
        // would either lose the changed lines or leave them to be written over the restored list
        // later.
        if (!writableAgain) {
            QCOMPARE(result.outcome, BackupOutcome::NotRestored);
            QCOMPARE(result.filesCopied, 0);
            QVERIFY(result.keptFolder.isEmpty());
            QCOMPARE(filesIn(data->dir()), before);
            QCOMPARE(entriesBelow(data->dir()), entriesBefore);
            QCOMPARE(store.keyOf(0), homeKey);
            // The refused restore must also leave the text in the state it had, waiting or held,
            // so that later write-backs find it where they look for it.
            if (waits) {
                QVERIFY(listWaitsToBeSaved(store, homeKey));
                QVERIFY(!listTextHeld(store));
            } else {
                QVERIFY(holdsChangedListOf(store, 0));
                QCOMPARE(store.list.textKey, homeKey);
            }
            // Nothing of it was lost: once its file can be written, it is.
            makeListWritable("Home");
            QVERIFY(writeBackUnsavedLists(store));
            // Now the text is written in full: the separator, "home 1" and the added "home 2",
            // followed by the two zero bytes a write-back puts at the end.
            QCOMPARE(readBytes(data->path("Home.txt")), utf16File(changedHome) + Nul2);
            return;
        }

        QCOMPARE(result.outcome, BackupOutcome::Finished);
        // The kept file holds the added line. That shows the order: the list was written into the
        // data folder first, and only then was the file set aside with the rest of the replaced
        // set.
        QCOMPARE(readBytes(result.keptFolder + "/Home.txt"), utf16File(changedHome) + Nul2);
        // The restored files are byte for byte those of the backup, without the two zero bytes of
        // a write-back. So nothing was written over them after the restore.
        QCOMPARE(readBytes(data->path("Home.txt")), utf16File(restoredHome));
        QCOMPARE(readBytes(data->path("Work.txt")), utf16File(restoredWork));
        QVERIFY(!listWaitsToBeSaved(store, homeKey));
        QVERIFY(!holdsChangedListOf(store, 0));
        QVERIFY(!holdsChangedListOf(store, 1));
        // Whatever text stays held is Home's own: Work, now in the first row, cannot take it.
        QVERIFY(store.list.textKey.isEmpty() || store.list.textKey == homeKey);

        // The table has to be read again after a restore, since the rows in memory are still those
        // of the replaced set. Afterwards the two projects have changed places.
        QCOMPARE(getProjectData(store, nullptr), 2);
        const int work = store.projectIndexOf(workKey);
        const int home = store.projectIndexOf(homeKey);
        QCOMPARE(work, 0);
        QCOMPARE(home, 1);
        QCOMPARE(openListData(store, work), 1);
        QCOMPARE(store.list.textKey, workKey);
        QCOMPARE(getListItem(store, 1), QStringLiteral("restored work"));
        // A write-back of the list on Work's screen stores the restored lines.
        store.list.listDirty = 1;
        // Closing may leave the write to the background, as it does in the waiting rows, so the
        // write-back that follows is what makes sure the file is on disk before it is read. The
        // two zero bytes at its end show that it really was written.
        QVERIFY(closeListText(store, work));
        QVERIFY(writeBackUnsavedLists(store));
        QCOMPARE(readBytes(data->path("Work.txt")), utf16File(restoredWork) + Nul2);
        QCOMPARE(openListData(store, home), 1);
        QCOMPARE(getListItem(store, 1), QStringLiteral("restored home"));
        // Home was opened but not changed, so this write-back has nothing to store. Had it written
        // anyway, the file would end in the two zero bytes.
        QVERIFY(writeBackUnsavedLists(store));
        QCOMPARE(readBytes(data->path("Home.txt")), utf16File(restoredHome));
    }

    void aRenameThatFailsHalfWayPutsBackWhatWasRenamed()
    {
        // The merge's doubts stay with the set that stays.
        writeFiles(data->dir(),
                   filesFrom({"A.txt=my a", "Home.txt=my home", ".zorvane-merge-doubts=home"}));
        writeFiles(backup, filesFrom({"A.txt=backup a", "Home.txt=backup home", "Z.txt=backup z"}));
        // Once every copy is made, something takes the place of Z.txt, so its rename fails.
        const auto blockZ = [this](const BackupProgress &p) {
            // The report with all files done comes after the last copy and before the first
            // rename, so this is the moment when the copying can no longer fail but the switch
            // still can. A file cannot be renamed onto a folder.
            if (p.filesDone == p.filesTotal)
                QDir(data->dir()).mkdir(QStringLiteral("Z.txt"));
            // Keeps the restore going. Returning false at this point would cancel it, and the
            // renames would never be tried.
            return true;
        };
        const BackupResult result = restoreFromFolder(data->store, backup, blockZ);
        QCOMPARE(result.outcome, BackupOutcome::NotRestored);
        // By the time Z.txt fails, files before it may already have been switched. They have to be
        // moved back from the kept folder, which is why the old contents are compared next.
        QVERIFY(result.nothingChanged);
        QCOMPARE(result.failedFiles, QStringList {"Z.txt"});
        QVERIFY(result.keptFolder.isEmpty());
        QCOMPARE(filesIn(data->dir()),
                 filesFrom({"A.txt=my a", "Home.txt=my home", ".zorvane-merge-doubts=home"}));
        // The staged files, the kept folder and the journal are gone with restore-kept.
        QCOMPARE(entriesBelow(data->dir()),
                 QStringList({".zorvane-merge-doubts", "A.txt", "Home.txt", "Z.txt"}));
    }

    // Having nothing to copy is an outcome of its own, not a finished run with zero files. A
    // restore from an empty backup must not empty the data folder, and a backup without files must
    // not replace an older one.
    void nothingToCopyChangesNothing_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("backupFiles");  // "none": no backup folder
        QTest::addColumn<QStringList>("dataFiles");
        const QStringList mine {"proj.dat=mine", "Home.txt=my home", "lg_DE.txt=de"};
        QTest::newRow("restore without a backup folder")
            << int(BackupDirection::Restore) << QStringList {"none"} << mine;
        QTest::newRow("restore from an empty folder")
            << int(BackupDirection::Restore) << QStringList {} << mine;
        QTest::newRow("restore from language files and a log only")
            << int(BackupDirection::Restore) << QStringList {"lg_FR.txt=fr", "Zorvane.log=log"}
            << mine;
        QTest::newRow("backup of a data folder without data files")
            << int(BackupDirection::Backup) << QStringList {"none"}
            << QStringList {"lg_DE.txt=de", "Zorvane.log=log"};
    }

    void nothingToCopyChangesNothing()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, backupFiles);
        QFETCH(QStringList, dataFiles);
        // "none" means that the folder is not created at all. An empty list still creates it,
        // because writeFiles makes the folder even when it has no files to write.
        if (backupFiles != QStringList {"none"})
            writeFiles(backup, filesFrom(backupFiles));
        writeFiles(data->dir(), filesFrom(dataFiles));
        const QStringList dataBefore = entriesBelow(data->dir());
        const Files backupBefore = filesIn(backup);
        // Noted separately because filesIn gives an empty map for a missing folder as well as for
        // an empty one. A backup that created its folder for nothing would otherwise go unseen.
        const bool backupExisted = QFileInfo::exists(backup);

        const BackupResult result = BackupDirection(direction) == BackupDirection::Backup
            ? backupToFolder(data->store, backup)
            : restoreFromFolder(data->store, backup);
        QCOMPARE(result.outcome, BackupOutcome::NothingToCopy);
        QCOMPARE(result.listed(), 0);
        QCOMPARE(result.filesCopied, 0);
        QCOMPARE(entriesBelow(data->dir()), dataBefore);
        QCOMPARE(filesIn(data->dir()), filesFrom(dataFiles));
        QCOMPARE(QFileInfo::exists(backup), backupExisted);
        QCOMPARE(filesIn(backup), backupBefore);
    }

    void progressIsHeardForEveryFileAndEveryMegabyte_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("steps");
        // A restore moves the data files it replaces, no copy of them is a step.
        QTest::newRow("backup") << int(BackupDirection::Backup) << 3;
        QTest::newRow("restore") << int(BackupDirection::Restore) << 3;
    }

    void progressIsHeardForEveryFileAndEveryMegabyte()
    {
        QFETCH(int, direction);
        QFETCH(int, steps);
        const Files files {{"A.txt", "a"}, {"B.txt", "bb"}, {"Big.txt", BigFile}};
        writeFiles(data->dir(), files);
        // A backup starts without a target folder. For a restore both sides hold the same files,
        // and all three must still be counted as steps.
        if (BackupDirection(direction) == BackupDirection::Restore)
            writeFiles(backup, files);
        QList<BackupProgress> heard;
        const auto listen = [&heard](const BackupProgress &p) {
            heard.append(p);
            return true;
        };
        const BackupResult result = BackupDirection(direction) == BackupDirection::Backup
            ? backupToFolder(data->store, backup, listen)
            : restoreFromFolder(data->store, backup, listen);
        QVERIFY(result.complete());

        // 1 + 2 + 5242881 = 5242884 bytes. The total has to be right from the first report on, so
        // that a progress bar never changes its scale.
        const qint64 bytes = 1 + 2 + BigFile.size();
        QVERIFY(!heard.isEmpty());
        QCOMPARE(heard.first().filesDone, 0);
        QCOMPARE(heard.first().bytesDone, 0);
        QCOMPARE(heard.last().filesDone, steps);
        QCOMPARE(heard.last().bytesDone, bytes);
        int withinBigFile = 0;
        for (qsizetype i = 0; i < heard.size(); ++i) {
            QCOMPARE(heard[i].filesTotal, steps);
            QCOMPARE(heard[i].bytesTotal, bytes);
            // Progress never runs backwards, in files or in bytes.
            if (i > 0) {
                QVERIFY(heard[i].filesDone >= heard[i - 1].filesDone);
                QVERIFY(heard[i].bytesDone >= heard[i - 1].bytesDone);
            }
            // Two files done and more than their 3 bytes means that Big.txt is under way. At one
            // report a megabyte, its 5 MiB and one byte give at least five of them.
            if (heard[i].filesDone == 2 && heard[i].bytesDone > 3)
                ++withinBigFile;
        }
        QVERIFY2(withinBigFile >= 5, qPrintable(QString::number(withinBigFile)));
    }

    // A file as the old set holds it is compared, not written again: both
    // sets then share its bytes, and the compare is heard every megabyte.
    void anUnchangedFileIsNotWrittenAgain()
    {
        // Home.txt has 3 bytes on both sides, so a comparison of sizes alone would take it for
        // unchanged. Big.txt is the same in each byte and has to be recognised as such.
        writeFiles(data->dir(), Files {{"Big.txt", BigFile}, {"Home.txt", "new"}});
        writeFiles(backup, Files {{"Big.txt", BigFile}, {"Home.txt", "old"}});
        // The inode number tells whether the file in the new set is the same file as before. Equal
        // bytes alone could not show it, since a fresh copy has those too.
        const auto inode = [](const QString &path) {
            struct stat info { };
            ::stat(QFile::encodeName(path).constData(), &info);
            return info.st_ino;
        };
        const ino_t before = inode(backup + "/Big.txt");
        int withinBigFile = 0;
        const auto listen = [&withinBigFile](const BackupProgress &p) {
            // Big.txt comes first by name, so reports with no file done but some bytes counted
            // fall within its comparison.
            withinBigFile += p.filesDone == 0 && p.bytesDone > 0 ? 1 : 0;
            return true;
        };
        QVERIFY(backupToFolder(data->store, backup, listen).complete());
        QCOMPARE(filesIn(backup), (Files {{"Big.txt", BigFile}, {"Home.txt", "new"}}));
        QCOMPARE(inode(backup + "/Big.txt"), before);
        QVERIFY2(withinBigFile >= 5, qPrintable(QString::number(withinBigFile)));
    }

    // Cancelling has an effect up to the last file. Each rule is asked at every report, and the
    // first yes stops the run.
    void cancellingABackupLeavesTheOldBackup_data()
    {
        QTest::addColumn<CancelRule>("cancel");
        QTest::addColumn<QStringList>("backupAfter");
        QTest::addColumn<BackupOutcome>("outcome");
        const QStringList old {"A.txt=old a", "Big.txt=old big"};
        QTest::newRow("before the first file")
            << CancelRule([](const BackupProgress &) { return true; }) << old
            << BackupOutcome::Cancelled;
        QTest::newRow("after two files")
            << CancelRule([](const BackupProgress &p) { return p.filesDone == 2; }) << old
            << BackupOutcome::Cancelled;
        // More than 2097152 bytes done can only be reached inside Big.txt, as A.txt and B.txt have
        // 3 bytes between them.
        QTest::newRow("inside the big file")
            << CancelRule([](const BackupProgress &p) { return p.bytesDone > 2 * 1024 * 1024; })
            << old << BackupOutcome::Cancelled;
        // The report with all three files done no longer stops a backup: the new set takes its
        // place and the outcome is Finished. In a restore the same report can still cancel, as the
        // rows of the next test show.
        QTest::newRow("after the last file it is too late")
            << CancelRule([](const BackupProgress &p) { return p.filesDone == 3; })
            << QStringList {"A.txt=a", "B.txt=bb", "Big.txt=big"} << BackupOutcome::Finished;
    }

    void cancellingABackupLeavesTheOldBackup()
    {
        QFETCH(CancelRule, cancel);
        QFETCH(QStringList, backupAfter);
        QFETCH(BackupOutcome, outcome);
        writeFiles(data->dir(), Files {{"A.txt", "a"}, {"B.txt", "bb"}, {"Big.txt", BigFile}});
        writeFiles(backup, filesFrom({"A.txt=old a", "Big.txt=old big"}));
        const QStringList around = entriesBelow(elsewhere->path());
        const BackupResult result = backupToFolder(data->store, backup, cancelWhen(cancel));
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.nothingChanged, outcome == BackupOutcome::Cancelled);
        Files expected = filesFrom(backupAfter);
        // The table says "big" where the 5 MiB content is meant, so that the row stays readable.
        if (expected.value("Big.txt") == "big")
            expected["Big.txt"] = BigFile;
        QCOMPARE(filesIn(backup), expected);
        // The set a finished backup replaced goes on the removal thread.
        finishBackgroundRemovals();
        // Around holds 3 entries: the folder and its two old files. A cancelled run expects 2
        // files and so the same 3 entries; a finished one has B.txt as well, which makes 4. One
        // more would be a leftover set.
        QCOMPARE(entriesBelow(elsewhere->path()).size(), around.size() + (expected.size() - 2));
    }

    void cancellingARestoreChangesNothing_data()
    {
        QTest::addColumn<CancelRule>("cancel");
        QTest::addColumn<QStringList>("dataFiles");
        const QStringList mine {"A.txt=my a", "B.txt=my b", "Big.txt=my big"};
        QTest::newRow("before the first file")
            << CancelRule([](const BackupProgress &) { return true; }) << mine;
        QTest::newRow("inside the big file")
            << CancelRule([](const BackupProgress &p) { return p.bytesDone > 2 * 1024 * 1024; })
            << mine;
        QTest::newRow("after two files")
            << CancelRule([](const BackupProgress &p) { return p.filesDone == 2; }) << mine;
        // Once the copies are made but no data file has been moved yet, the answer to the last
        // report still counts, and the staged copies are thrown away.
        QTest::newRow("after the last copy, before anything is replaced")
            << CancelRule([](const BackupProgress &p) { return p.filesDone == p.filesTotal; })
            << mine;
        // With no file to replace there is nothing to set aside either, so the clean-up has to
        // cope with a kept folder that has no files of its own.
        QTest::newRow("after the last copy into a data folder that has none of the files")
            << CancelRule([](const BackupProgress &p) { return p.filesDone == p.filesTotal; })
            << QStringList {"Other.txt=mine"};
    }

    void cancellingARestoreChangesNothing()
    {
        QFETCH(CancelRule, cancel);
        QFETCH(QStringList, dataFiles);
        // Run from a folder of its own, so a restore that removed the wrong folder shows.
        const QString workingFolder = elsewhere->filePath(QStringLiteral("cwd"));
        QVERIFY(QDir().mkpath(workingFolder));
        writeBytes(workingFolder + QStringLiteral("/keep.txt"), "keep");
        const QString oldWorkingFolder = QDir::currentPath();
        // An empty path given to QDir means the current folder. With the current folder moved
        // here, a clean-up that ran on an empty path would take keep.txt with it, which the last
        // comparison would show.
        QVERIFY(QDir::setCurrent(workingFolder));
        writeFiles(data->dir(), filesFrom(dataFiles));
        writeFiles(backup, Files {{"A.txt", "a"}, {"B.txt", "bb"}, {"Big.txt", BigFile}});
        const QStringList entriesBefore = entriesBelow(data->dir());
        const BackupResult result = restoreFromFolder(data->store, backup, cancelWhen(cancel));
        // Set back before the first comparison, because a failing one returns from the test and
        // the following tests would then run in a folder that is deleted.
        QDir::setCurrent(oldWorkingFolder);
        QCOMPARE(result.outcome, BackupOutcome::Cancelled);
        QCOMPARE(result.filesCopied, 0);
        QVERIFY(result.keptFolder.isEmpty());
        QCOMPARE(filesIn(data->dir()), filesFrom(dataFiles));
        QCOMPARE(entriesBelow(data->dir()), entriesBefore);
        QCOMPARE(filesIn(workingFolder), filesFrom({"keep.txt=keep"}));
    }

    // With a table, only its projects' files and proj.dat take part, in both
    // directions; what a sync engine or a cut-off save leaves never does.
    void onlyTheTablesFilesTakePart()
    {
        // Everything the table below should select: the table files and the files of Home and
        // Bulg_Trip. HOME.TXT belongs to Home as well, since project names match in any case.
        const QStringList set {"proj.dat",
                               "proj_events.dat",
                               "Bulg_Trip.txt",
                               "Bulg_Trip_Archive.txt",
                               "Bulg_Trip_History.txt",
                               "HOME.TXT",
                               "Home.txt",
                               "Home_History.txt"};
        // Gone.txt and Notes.txt would pass by their names alone, as in the first test; here a
        // table exists and does not name them, so they stay out.
        const QStringList others {"Gone.txt",
                                  "Notes.txt",
                                  "lg_DE.txt",
                                  "Zorvane.log",
                                  "Home.sync-conflict-20261230-223240-ABCDEFG.txt",
                                  ".syncthing.Home.txt.tmp",
                                  "~syncthing~Home.txt.tmp",
                                  ".zorvane-copy-AbCdEf",
                                  "Home.txt.QwErTy"};
        // Writes a distinct content into each file and then puts a real table over the placeholder
        // in proj.dat. The table also has a project with an empty name, which must not add files
        // to the set.
        const auto fill = [&](const QString &folder, const QByteArray &content) {
            QDir().mkpath(folder);
            for (const QString &name : set + others)
                writeBytes(folder + '/' + name, content + name.toUtf8());
            writeBytes(folder + "/proj.dat", projectTableOf({"Home", "Bulg_Trip", ""}));
        };
        QStringList sorted = set;
        sorted.sort();
        fill(data->dir(), "data ");
        QCOMPARE(listBackupFiles(data->dir()), sorted);
        QVERIFY(backupToFolder(data->store, backup).complete());
        QCOMPARE(filesIn(backup).keys(), sorted);

        // The first backup left only the chosen files in that folder. It is removed and filled
        // again, so that the restore too has foreign files to pass over.
        QVERIFY(QDir(backup).removeRecursively());
        fill(backup, "backup ");
        // The data folder starts empty, so what it holds after the restore is exactly what the
        // restore took.
        QDir(data->dir()).removeRecursively();
        QDir().mkpath(data->dir());
        const BackupResult restored = restoreFromFolder(data->store, backup);
        QVERIFY(restored.complete());
        QCOMPARE(filesIn(data->dir()).keys(), sorted);
        QCOMPARE(readBytes(data->path("Home.txt")), QByteArray("backup Home.txt"));
    }

    // A backup is a snapshot of the set: a deleted project's files go with
    // the old set, and what is not the program's stays.
    void aNewBackupKeepsWhatIsNotTheProgramsAndDropsDeletedProjects()
    {
        writeFiles(data->dir(),
                   Files {{"proj.dat", projectTableOf({"Home"})}, {"Home.txt", "new"}});
        // The backup's own table decides what belonged to the old set. Old is named there, so its
        // two files go; readme.md and Notes.txt belong to no project of either table and stay,
        // while the scratch copy goes although no table names it.
        writeFiles(backup,
                   Files {{"proj.dat", projectTableOf({"Home", "Old"})},
                          {"Home.txt", "old"},
                          {"Old.txt", "old"},
                          {"Old_History.txt", "old"},
                          {"readme.md", "mine"},
                          {"Notes.txt", "mine too"},
                          {".zorvane-copy-AbCdEf", "scratch"}});
        writeFiles(backup + "/photos", filesFrom({"a.jpg=jpeg"}));
        // The link's target is relative to the folder it is in. It has to lead to the photo inside
        // the backup folder again after the new set has taken its place.
        QVERIFY(QFile::link(QStringLiteral("photos/a.jpg"), backup + "/link.jpg"));
        // A set replaced before whose removal a kill cut off.
        writeFiles(elsewhere->filePath(".Zorvane_Backup-gone-1-1"), filesFrom({"Home.txt=older"}));

        QVERIFY(backupToFolder(data->store, backup).complete());
        QCOMPARE(entriesBelow(backup),
                 QStringList({"Home.txt", "Notes.txt", "link.jpg", "photos", "photos/a.jpg",
                              "proj.dat", "readme.md"}));
        QCOMPARE(readBytes(backup + "/Home.txt"), QByteArray("new"));
        QCOMPARE(readBytes(backup + "/readme.md"), QByteArray("mine"));
        QCOMPARE(readBytes(backup + "/Notes.txt"), QByteArray("mine too"));
        QCOMPARE(readBytes(backup + "/photos/a.jpg"), QByteArray("jpeg"));
        QCOMPARE(QFileInfo(backup + "/link.jpg").symLinkTarget(), backup + "/photos/a.jpg");
        // The replaced set goes on a thread of its own once the result is told.
        QTRY_COMPARE(entriesBelow(elsewhere->path()).filter(u"Zorvane_Backup-"), QStringList());
    }

    // In the old backup, Home.txt is a folder with a file in it. The name is needed for the list,
    // so the folder goes with its content and does not count as something foreign to be kept.
    void aFolderUnderANameOfTheSetGivesWayToTheFile()
    {
        writeFiles(data->dir(),
                   Files {{"proj.dat", projectTableOf({"Home"})}, {"Home.txt", "new"}});
        writeFiles(backup, Files {{"proj.dat", projectTableOf({"Home"})}});
        writeFiles(backup + "/Home.txt", filesFrom({"inside.txt=old"}));

        QVERIFY(backupToFolder(data->store, backup).complete());
        QCOMPARE(entriesBelow(backup), QStringList({"Home.txt", "proj.dat"}));
        QCOMPARE(readBytes(backup + "/Home.txt"), QByteArray("new"));
    }

    void aFullDiskLeavesThePreviousBackupByteIdentical_data()
    {
        QTest::addColumn<bool>("fillUp");
        QTest::newRow("lists larger than the free space") << false;
        QTest::newRow("a volume that is already full") << true;
    }

    void aFullDiskLeavesThePreviousBackupByteIdentical()
    {
        QFETCH(bool, fillUp);
        const FullVolume volume(256 * 1024);
        // Making a small volume needs rights or tools that a machine may lack; the test is then
        // skipped with the reason, not failed.
        if (!volume.mounted())
            QSKIP(qPrintable(volume.why()));
        const QString folder = volume.path() + "/Zorvane_Backup";
        writeProjectFiles(data->dir(), "Home", {"-----", "home"});
        writeProjectFiles(data->dir(), "Work", {"-----", "work"});
        saveTable(data->store, {"Home", "Work"});
        // A first backup that fits, made while there is room. It is the one that has to survive
        // the failed try.
        QVERIFY(backupToFolder(data->store, folder).complete());
        const Files before = filesIn(folder);

        if (fillUp) {
            writeProjectFiles(data->dir(), "Home", {"-----", "home", "one more"});
            QVERIFY(volume.fill());
        } else {
            // Two lists of 150 KiB are 300 KiB against a volume of 256 KiB. Either would fit
            // alone, so the space can run out after one copy has been made.
            writeBytes(data->path("Home.txt"), QByteArray(150 * 1024, 'h'));
            writeBytes(data->path("Work.txt"), QByteArray(150 * 1024, 'w'));
        }
        const BackupResult result = backupToFolder(data->store, folder);
        QCOMPARE(filesIn(folder), before);
        QVERIFY(!result.complete());
        QVERIFY(result.nothingChanged);
        QVERIFY(result.filesFailed > 0);
        // Looks beside the backup folder, hidden names included. In the full row the filler is the
        // only other entry; a half-made set would show here and would go on taking up room.
        QCOMPARE(
            QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            fillUp ? QStringList({".filler", "Zorvane_Backup"}) : QStringList({"Zorvane_Backup"}));

        // Nothing of the failed try takes room: with room again, the backup is made.
        volume.empty();
        writeBytes(data->path("Work.txt"), "work");
        writeBytes(data->path("Home.txt"), "home");
        QVERIFY(backupToFolder(data->store, folder).complete());
        QCOMPARE(readBytes(folder + "/Home.txt"), QByteArray("home"));
    }

    // What a backup cut off leaves beside its folder, and what the settle makes of it.
    void settlingTheBackupFolder_data()
    {
        // Three kinds of hidden neighbours occur in the rows: "-new" for a set being filled,
        // "-old" for the one it replaces, and "-gone-" for sets on their way out.
        QTest::addColumn<QStringList>("before");  // folder=content of its one file
        QTest::addColumn<QString>("after");  // the backup folder's file, "" for no folder
        QTest::newRow("nothing to settle") << QStringList {"Zorvane_Backup=A"} << "A";
        // The old set is renamed away only when the new one is complete, so with both hidden and
        // no folder in place, the new set is the right one to put there.
        QTest::newRow("the old set renamed away, the new one complete")
            << QStringList {".Zorvane_Backup-old=A", ".Zorvane_Backup-new=B"} << "B";
        QTest::newRow("the old set renamed away before the new one was made")
            << QStringList {".Zorvane_Backup-old=A"} << "A";
        QTest::newRow("the new set in place, the old one not yet removed")
            << QStringList {"Zorvane_Backup=B", ".Zorvane_Backup-old=A"} << "B";
        // Two histories lead to the same names. In either case the folder in place is a complete
        // set, so it stays and the hidden one goes.
        QTest::newRow("a fill cut off, or the old set after an exchange")
            << QStringList {"Zorvane_Backup=A", ".Zorvane_Backup-new=B"} << "A";
        // With neither a folder nor an old set, nothing shows that the fill got to its end. It is
        // discarded, so that a part of a set is not taken for a backup.
        QTest::newRow("the first fill cut off before the rename")
            << QStringList {".Zorvane_Backup-new=B"} << "";
        // Here the fill ran directly in the backup folder, and the marker file in it says that it
        // did not finish. The whole folder goes, although it already holds a list.
        QTest::newRow("the first fill in place cut off")
            << QStringList {"Zorvane_Backup=B", "Zorvane_Backup/.zorvane-unfinished="} << "";
        QTest::newRow("the replaced sets' removal cut off")
            << QStringList {"Zorvane_Backup=B", ".Zorvane_Backup-gone-1-1=A",
                            ".Zorvane_Backup-gone-77-3=A"}
            << "B";
    }

    void settlingTheBackupFolder()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, after);
        for (const QString &entry : before) {
            const qsizetype at = entry.indexOf(u'=');
            const QString path = elsewhere->filePath(entry.left(at));
            // An entry with a slash is an empty marker file inside a folder, so the entry that
            // makes the folder has to come before it in the row.
            if (entry.contains(u'/')) {
                writeBytes(path, QByteArray());
                continue;
            }
            writeFiles(path, Files {{"Home.txt", entry.mid(at + 1).toUtf8()}});
        }
        settleBackupFolder(backup);
        const QStringList expected = after.isEmpty()
            ? QStringList()
            : QStringList({"Zorvane_Backup", "Zorvane_Backup/Home.txt"});
        QCOMPARE(entriesBelow(elsewhere->path()), expected);
        if (!after.isEmpty())
            QCOMPARE(readBytes(backup + "/Home.txt"), after.toUtf8());
        // A restore from a fill cut off finds nothing to restore.
        writeFiles(data->dir(), filesFrom({"Home.txt=mine"}));
        if (after.isEmpty())
            QCOMPARE(restoreFromFolder(data->store, backup).outcome, BackupOutcome::NothingToCopy);
    }

    // The restores that finished keep the newest five kept folders (by their
    // stamp, then by the number a restore in the same second added), and
    // what else restore-kept holds stays. The restore does not wait for
    // freeing the oldest: it is renamed on its way out and removed on the
    // removal thread once the restore has returned.
    void restoreKeptHoldsTheNewestFiveRestores()
    {
        pinClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        writeFiles(data->dir(), filesFrom({"Home.txt=mine"}));
        writeFiles(backup, filesFrom({"Home.txt=saved"}));
        writeFiles(data->path("restore-kept/mine"), filesFrom({"a.txt=a"}));
        // Eleven restores within one pinned second give the name without a number and then "_2" to
        // "_11". The folder named "mine" is not of that form and must neither be counted nor
        // removed.
        for (int i = 0; i < 11; ++i)
            QVERIFY(restoreFromFolder(data->store, backup).complete());
        pinClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10)));
        // Removals started by the earlier restores are waited for before new ones are held back.
        // What is left under a ".gone-" name afterwards can then only come from the next restore.
        finishBackgroundRemovals();
        holdBackgroundRemovals(true);
        // Lifts the hold even when a comparison below fails and returns early; otherwise the
        // removals of later tests would stay blocked.
        auto letGo = qScopeGuard([] { holdBackgroundRemovals(false); });
        QVERIFY(restoreFromFolder(data->store, backup).complete());
        const auto keptEntries = [this] {
            return QDir(data->path("restore-kept"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        // The twelfth restore falls in the next second and is the newest; numbers 11, 10, 9 and 8
        // fill up the five. The list is in text order, where "_10" comes before "_8", but the
        // pruning goes by number: by text, "_10" would have gone before "_7".
        const QStringList kept {"2024-05-06_070809_10", "2024-05-06_070809_11",
                                "2024-05-06_070809_8",  "2024-05-06_070809_9",
                                "2024-05-06_070810",    "mine"};
        // Number 7 has already left the kept ones, but only by a rename. Its files are still there
        // when the restore returns, as the next comparison shows.
        QCOMPARE(keptEntries(), QStringList {".gone-2024-05-06_070809_7"} + kept);
        QCOMPARE(filesIn(data->path("restore-kept/.gone-2024-05-06_070809_7")),
                 filesFrom({"Home.txt=saved"}));

        holdBackgroundRemovals(false);
        finishBackgroundRemovals();
        QCOMPARE(keptEntries(), kept);
        QCOMPARE(filesIn(data->path("restore-kept/2024-05-06_070809_8")),
                 filesFrom({"Home.txt=saved"}));
    }

    // What the next start finds of a restore cut off, set up as the restore
    // leaves it (the crash suite gets there by killing one).
    void settlingARestoreCutOff_data()
    {
        // The journal decides. It is written once the copies are all staged and before the first
        // data file is moved, so with one present the restore can be carried through to its end,
        // and without one the data folder is still untouched.
        QTest::addColumn<QString>("journal");  // "ok", "garbage", "none"
        QTest::addColumn<bool>("halfSwitched");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("dataAfter");
        const QStringList restored {"A.txt=new a", "B.txt=new b", "Mine.txt=mine"};
        const QStringList untouched {"A.txt=old a", "B.txt=old b", "Mine.txt=mine"};
        QTest::newRow("no journal: the switch never began")
            << "none" << false << int(SettledRestore::None) << untouched;
        QTest::newRow("a journal, nothing switched yet")
            << "ok" << false << int(SettledRestore::Finished) << restored;
        QTest::newRow("a journal, A switched")
            << "ok" << true << int(SettledRestore::Finished) << restored;
        // A journal cut off in its text still proves that the staging was complete. Its list of
        // files is not readable, so the files have to be found from the staged and kept folders
        // themselves.
        QTest::newRow("a journal that cannot be read, A switched")
            << "garbage" << true << int(SettledRestore::Finished) << restored;
    }

    void settlingARestoreCutOff()
    {
        QFETCH(QString, journal);
        QFETCH(bool, halfSwitched);
        QFETCH(int, outcome);
        QFETCH(QStringList, dataAfter);
        const QString stamp = QStringLiteral("2024-05-06_070809");
        // Both folders of a restore carry the same stamp: one holds the new files until they are
        // switched in, the other takes the old ones.
        const QString staging = stagingFolderPath(data->dir(), stamp);
        const QString kept = keptFolderPath(data->dir(), stamp);
        writeFiles(data->dir(),
                   filesFrom({"A.txt=old a", "B.txt=old b", "Mine.txt=mine",
                              ".zorvane-copy-AbCdEf=left by a copy", ".zorvane-copy-notes=not ours",
                              ".zorvane-merge-doubts=a\t1\told a"}));
        writeFiles(staging, filesFrom({"A.txt=new a", "B.txt=new b"}));
        QVERIFY(QDir().mkpath(kept));
        // A kept folder retired by an earlier prune, whose removal the
        // process's end cut off: it goes whatever became of the restore.
        writeFiles(data->path("restore-kept/.gone-2024-05-01_101010"),
                   filesFrom({"A.txt=older a"}));
        // One file's switch, in the order the restore leaves behind: the old A.txt goes to the
        // kept folder first, which frees the name for the staged one. B.txt is still waiting.
        if (halfSwitched) {
            QVERIFY(QFile::rename(data->path("A.txt"), kept + "/A.txt"));
            QVERIFY(QFile::rename(staging + "/A.txt", data->path("A.txt")));
        }
        if (journal == u"ok")
            QVERIFY(writeRestoreJournal(data->dir(), RestoreJournal {stamp, {"A.txt", "B.txt"}}));
        else if (journal == u"garbage")
            writeBytes(restoreJournalPath(data->dir()), "Zorvane restore journ");

        // The settle gets the folder alone and no store, so whatever it decides it has to learn
        // from the files.
        const RestoreSettlement settled = settleInterruptedRestore(data->dir());
        QCOMPARE(int(settled.outcome), outcome);
        finishBackgroundRemovals();
        Files expected = filesFrom(dataAfter);
        // A copy's temporary file has six letters after ".zorvane-copy-", so the one ending in
        // "AbCdEf" is cleared away, while "notes" with five letters is someone's file and stays.
        expected.insert(".zorvane-copy-notes", "not ours");
        // The doubts follow the set they belong to: they stay in the data folder when the restore
        // never began, and are set aside with the old lists when it is finished.
        if (settled.outcome != SettledRestore::Finished)
            expected.insert(".zorvane-merge-doubts", "a\t1\told a");
        QCOMPARE(filesIn(data->dir()), expected);
        if (settled.outcome == SettledRestore::Finished) {
            QCOMPARE(settled.keptFolder, kept);
            // The merge's doubts went with the set they were noted on.
            QCOMPARE(
                filesIn(kept),
                filesFrom({"A.txt=old a", "B.txt=old b", ".zorvane-merge-doubts=a\t1\told a"}));
            QCOMPARE(entriesBelow(data->path("restore-kept")),
                     QStringList({stamp, stamp + "/.zorvane-merge-doubts", stamp + "/A.txt",
                                  stamp + "/B.txt"}));
        } else {
            // The staged files, the empty kept folder and the one retired earlier are gone when
            // there was no restore to finish.
            QCOMPARE(entriesBelow(data->path("restore-kept")), QStringList());
        }
        // Settled once, there is nothing more to do.
        QCOMPARE(int(settleInterruptedRestore(data->dir()).outcome), int(SettledRestore::None));
    }

    void backupDataUsesTheFolderOfTheChosenTarget_data()
    {
        QTest::addColumn<int>("backupTarget");
        QTest::addColumn<QString>("root");  // below the test's own folder
        QTest::newRow("documents folder") << 1 << "Documents";
        QTest::newRow("no card: the home folder") << 0 << "home";
    }

    void backupDataUsesTheFolderOfTheChosenTarget()
    {
        // Neither root folder exists beforehand, so the backup also has to make the path down to
        // its folder.
        QFETCH(int, backupTarget);
        QFETCH(QString, root);
        writeFiles(data->dir(), filesFrom({"Home.txt=mine"}));
        // The first place, the card's, is left empty. Target 0 would use it and falls back to the
        // home folder; target 1 takes the documents folder whether or not there is a card.
        const BackupPlaces places {
            {}, elsewhere->filePath("Documents"), elsewhere->filePath("home")};
        const QString folder = elsewhere->filePath(root + "/Zorvane_Backup");

        const BackupResult backedUp =
            backupData(data->store, backupTarget, BackupDirection::Backup, places);
        QCOMPARE(backedUp.folder, folder);
        QCOMPARE(filesIn(folder), filesFrom({"Home.txt=mine"}));

        // Changes the backup by hand between the two calls. Only a restore that reads the very
        // folder the backup wrote can bring this text back.
        writeBytes(folder + "/Home.txt", "from the backup");
        const BackupResult restored =
            backupData(data->store, backupTarget, BackupDirection::Restore, places);
        QCOMPARE(restored.folder, folder);
        QCOMPARE(readBytes(data->path("Home.txt")), QByteArray("from the backup"));
    }
};

// The include that follows brings in what moc makes of the class. It is needed because a class
// with Q_OBJECT is declared in a .cpp file, and it has to come after that class.
ZORVANE_TEST_MAIN_GUILESS(TestBackupEngine)
#include "tst_backupengine.moc"
