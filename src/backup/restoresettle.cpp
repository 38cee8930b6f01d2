#include "backup/restoresettle.h"

#include "backup/durablecopy.h"
#include "backup/restorejournal.h"
#include "backup/setremoval.h"
#include "core/fileio.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folders of restore-kept that a restore works with, from one listing.
struct KeptEntries {
    QStringList stagingStamps;  // of the staging folders, oldest first
    QStringList retired;  // the kept folders a prune renamed for removal
};

KeptEntries keptEntries(const QString &dataDir)
{
    KeptEntries entries;
    const QStringList names =
        QDir(restoreKeptPath(dataDir))
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (name.startsWith(StagingPrefix))
            entries.stagingStamps.append(name.mid(StagingPrefix.size()));
        else if (name.startsWith(RetiredPrefix))
            entries.retired.append(name);
    }
    return entries;
}

// A restore that never reached its journal changed no data file: what it
// made in restore-kept goes, the kept folder only when it is still empty.
void removeUncommitted(const QString &dataDir, const QString &stamp)
{
    removeTree(stagingFolderPath(dataDir, stamp));
    QDir(restoreKeptPath(dataDir)).rmdir(stamp);
}

void removeLeftoverCopies(const QString &dataDir)
{
    // Listed without a name filter, which would build a pattern at every
    // command; a temporary copy's name is told by isCopyTemporaryName.
    for (const QString &name : QDir(dataDir).entryList(QDir::Files | QDir::Hidden)) {
        if (isCopyTemporaryName(name))
            QFile::remove(pathIn(dataDir, name));
    }
    // What the journal's own atomic save leaves when it is cut off.
    const QString keptRoot = restoreKeptPath(dataDir);
    for (const QString &name : QDir(keptRoot).entryList(QDir::Files | QDir::Hidden)) {
        if (isSaveTemporaryName(name, u"restore-in-progress"))
            QFile::remove(pathIn(keptRoot, name));
    }
}

}  // namespace

RestoreSettlement settleInterruptedRestore(const QString &dataDir)
{
    RestoreSettlement settlement;
    // The journal and the staged files live in restore-kept: without it no
    // restore was ever under way here, and one stat is all a command pays.
    // (What a restore of an earlier version left beside the data files
    // without one, the window's start sweeps away with its stray saves.)
    if (dataDir.isEmpty() || !QFileInfo(restoreKeptPath(dataDir)).isDir())
        return settlement;
    removeLeftoverCopies(dataDir);
    const KeptEntries entries = keptEntries(dataDir);
    // A prune's removal that the process's end cut off; nothing reads these,
    // so they go on the removal thread and the start does not wait for them.
    for (const QString &name : entries.retired)
        removeInBackground(pathIn(restoreKeptPath(dataDir), name));
    const QStringList &stamps = entries.stagingStamps;
    if (!QFileInfo(restoreJournalPath(dataDir)).isFile()) {
        for (const QString &stamp : stamps)
            removeUncommitted(dataDir, stamp);
        return settlement;
    }

    std::optional<RestoreJournal> journal = readRestoreJournal(dataDir);
    if (!journal) {
        // Only one restore runs at a time and each settles first, so the
        // newest staging folder is the one of this journal.
        journal.emplace();
        if (!stamps.isEmpty()) {
            journal->stamp = stamps.last();
            journal->targets = QDir(stagingFolderPath(dataDir, journal->stamp))
                                   .entryList(QDir::Files | QDir::Hidden | QDir::System);
        }
    }
    for (const QString &stamp : stamps) {
        if (stamp != journal->stamp)
            removeUncommitted(dataDir, stamp);
    }

    settlement.outcome = SettledRestore::Finished;
    bool switched = true;
    if (!journal->stamp.isEmpty()) {
        for (const QString &target : journal->targets)
            switched = switchInStagedFile(dataDir, journal->stamp, target) && switched;
    }
    if (switched)
        switched = setAsideMergeDoubts(dataDir, journal->stamp);
    syncFolder(dataDir);
    if (!journal->stamp.isEmpty()) {
        const QString kept = keptFolderPath(dataDir, journal->stamp);
        if (QFileInfo(kept).isDir())
            syncFolder(kept);
        if (!QDir(kept).isEmpty())
            settlement.keptFolder = kept;
    }
    if (!switched) {
        settlement.switchIncomplete = true;
        return settlement;
    }
    if (!removeRestoreJournal(dataDir)) {
        settlement.switchIncomplete = true;
        return settlement;
    }
    if (!journal->stamp.isEmpty()) {
        removeTree(stagingFolderPath(dataDir, journal->stamp));
        if (settlement.keptFolder.isEmpty())
            QDir(restoreKeptPath(dataDir)).rmdir(journal->stamp);
    }
    pruneKeptFolders(dataDir, RestoresKept);
    return settlement;
}
