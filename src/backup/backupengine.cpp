#include "backup/backupengine.h"

#include "backup/backupfiles.h"
#include "backup/durablecopy.h"
#include "backup/restorejournal.h"
#include "backup/restoresettle.h"
#include "backup/setremoval.h"
#include "core/clock.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// Adds up the steps and bytes done, passes them to the caller's callback and
// remembers a cancel.
class ProgressCounter {
public:
    ProgressCounter(BackupProgressCallback callback, int filesTotal, qint64 bytesTotal)
        : callback_(std::move(callback))
    {
        progress_.filesTotal = filesTotal;
        progress_.bytesTotal = bytesTotal;
    }

    // False once the caller has cancelled.
    bool report()
    {
        if (!cancelled_ && callback_ && !callback_(progress_))
            cancelled_ = true;
        return !cancelled_;
    }

    // What a copy hears after every chunk of the current file.
    std::function<bool(qint64)> chunkListener()
    {
        const qint64 before = bytesBeforeFile_;
        return [this, before](qint64 copied) {
            progress_.bytesDone = before + copied;
            return report();
        };
    }

    void fileDone(qint64 bytes)
    {
        ++progress_.filesDone;
        bytesBeforeFile_ += bytes;
        progress_.bytesDone = bytesBeforeFile_;
        report();
    }

    bool cancelled() const { return cancelled_; }

private:
    BackupProgressCallback callback_;
    BackupProgress progress_;
    qint64 bytesBeforeFile_ = 0;
    bool cancelled_ = false;
};

// Saves a changed project table; false when a held table is still unsaved.
bool saveChangedTable(Store &store)
{
    ProjectTable &table = store.table;
    if (table.projectsDirty)
        saveProjectData(store);
    return !table.projects || table.projectsDirty == 0;
}

// One file of a restore: where it comes from, the data file it goes to, and
// whether that data file exists.
struct RestoreCopy {
    QString sourceName;
    QString targetName;
    bool replaces = false;  // the data file exists
};

// The data file each backup file goes to: the one of the same name in any
// case (the exact name first), else a new one under the name as listed. When
// several backup files reach one data file (case twins written on a
// case-sensitive folder), the one whose name matches exactly is taken, else
// the first.
std::vector<RestoreCopy> planRestore(const QString &dataDir, const QStringList &sourceNames)
{
    QHash<QString, QStringList> dataNames;
    for (const QString &name : QDir(dataDir).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot))
        dataNames[name.toCaseFolded()].append(name);

    std::vector<RestoreCopy> plan;
    QHash<QString, size_t> planIndexOfTarget;
    for (const QString &source : sourceNames) {
        const QStringList matches = dataNames.value(source.toCaseFolded());
        RestoreCopy copy;
        copy.sourceName = source;
        copy.targetName = matches.contains(source) ? source : matches.value(0, source);
        copy.replaces = !matches.isEmpty();
        const auto taken = planIndexOfTarget.constFind(copy.targetName);
        if (taken == planIndexOfTarget.cend()) {
            planIndexOfTarget.insert(copy.targetName, plan.size());
            plan.push_back(copy);
        } else if (source == copy.targetName) {
            plan[*taken] = copy;
        }
    }
    return plan;
}

// Where a backup folder's new set is filled, and where the old one waits
// while the new one takes its name where the file system cannot exchange.
QString besideFolder(const QString &folder, QStringView suffix)
{
    const QFileInfo info(folder);
    return pathIn(info.absolutePath(), QLatin1Char('.') + info.fileName() + suffix.toString());
}

constexpr QStringView FillingSuffix = u"-new";
constexpr QStringView OldSuffix = u"-old";
// A replaced set on its way out: ".<name>-gone-<process>-<number>".
constexpr QStringView GoneSuffix = u"-gone-";
// In a set filled in place, while it is not yet whole.
constexpr QStringView UnfinishedMark = u".zorvane-unfinished";

// Makes the mark, durably, before the first file of the set goes in.
bool markUnfinished(const QString &path)
{
    QFile mark(path);
    if (!mark.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    mark.close();
    return syncFolder(QFileInfo(path).absolutePath());
}

bool lexists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A backup folder that is a link to one elsewhere (a share, another disk) is
// replaced there, and the link stays.
QString resolvedFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isSymLink())
        return folder;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? folder : target;
}

void noteFailed(BackupResult &result, const QString &name)
{
    ++result.filesFailed;
    result.failedFiles.append(name);
}

// Carries into `fresh` what the old backup folder holds that is not the
// program's: neither a file of the set by the data folder's table nor by
// the old backup's own (so a deleted project's files stay behind), nor a
// temporary file. Folders are never part of a set and always go along.
void carryForeignEntries(const QString &dataDir, const QString &folder, const QString &fresh,
                         BackupResult &result, QStringList &written)
{
    if (!QFileInfo(folder).isDir())
        return;
    const BackupSetRule newSet(tableProjectNames(dataDir));
    const BackupSetRule oldSet(tableProjectNames(folder));
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (isScratchFile(name))
            continue;
        // Whatever stands under a name the new set writes gives way to it,
        // even a folder: the old folder is replaced whole in any case.
        const bool ofASet = newSet.takes(name) || (!entry.isDir() && oldSet.takes(name));
        if (!ofASet && !carryEntry(entry.filePath(), pathIn(fresh, name), written))
            noteFailed(result, name);
    }
}

// Sends the replaced set at `old`, whose place the new one has durably taken,
// to the removal thread under a name no other run fills, so that the next
// backup can fill and swap beside it (in another process too) while it goes.
// Where it cannot be renamed it is removed here.
void retireOldSet(const QString &old, const QString &folder)
{
    static std::atomic<int> retired {0};
    const QString gone = besideFolder(folder,
                                      GoneSuffix.toString() + QString::number(::getpid()) +
                                          QLatin1Char('-') + QString::number(++retired));
    if (!lexists(gone) && renamePath(old, gone))
        removeInBackground(gone);
    else
        removeTree(old);
}

// Puts the complete, durable folder `fresh` in the place of `folder`; false
// when folder still holds the old set (fresh is then removed). The old set
// is removed after the caller has its result (retireOldSet).
bool replaceFolder(const QString &fresh, const QString &folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (!lexists(folder)) {
        if (!renamePath(fresh, folder)) {
            removeTree(fresh);
            return false;
        }
        syncFolder(parent);
        return true;
    }
    switch (exchangeFolders(fresh, folder)) {
    case Exchange::Exchanged:
        syncFolder(parent);
        // fresh's name now holds the old set; a crash before it is gone
        // leaves it for settleBackupFolder.
        retireOldSet(fresh, folder);
        return true;
    case Exchange::Failed:
        removeTree(fresh);
        return false;
    case Exchange::NotSupported:
        break;
    }
    const QString old = besideFolder(folder, OldSuffix);
    removeTree(old);
    if (!renamePath(folder, old)) {
        removeTree(fresh);
        return false;
    }
    syncFolder(parent);
    if (!renamePath(fresh, folder)) {
        if (renamePath(old, folder))
            removeTree(fresh);
        syncFolder(parent);
        return false;
    }
    syncFolder(parent);
    retireOldSet(old, folder);
    return true;
}

// Removes the replaced sets beside folder that a run which ended before
// their removal left (another process's still at work is only removed twice).
void removeGoneSets(const QString &folder)
{
    const QFileInfo info(folder);
    const QString prefix = QLatin1Char('.') + info.fileName() + GoneSuffix.toString();
    for (const QString &name :
         QDir(info.absolutePath()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.startsWith(prefix))
            removeTree(pathIn(info.absolutePath(), name));
    }
}

// The stamp of a new restore: its time, with a number above that of every
// restore in the same second still kept (a name freed by the pruning is not
// taken again, so the newest restore always sorts last).
QString newRestoreStamp(const QString &dataDir)
{
    const QString base = localNow().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    int highest = 0;
    for (const QString &name : keptFolderNames(dataDir)) {
        if (name == base)
            highest = std::max(highest, 1);
        else if (name.startsWith(base + QLatin1Char('_')))
            highest = std::max(highest, name.mid(base.size() + 1).toInt());
    }
    QString stamp = highest == 0 ? base : base + QLatin1Char('_') + QString::number(highest + 1);
    for (int n = highest + 2; lexists(stagingFolderPath(dataDir, stamp)); ++n)
        stamp = base + QLatin1Char('_') + QString::number(n);
    return stamp;
}

// Removes what a restore made before it changed a data file: its staging
// folder, its kept folder, and restore-kept when that is left empty.
void abandonRestore(const QString &dataDir, const QString &stamp)
{
    removeTree(stagingFolderPath(dataDir, stamp));
    QDir keptRoot(restoreKeptPath(dataDir));
    keptRoot.rmdir(stamp);
    QDir(dataDir).rmdir(QStringLiteral("restore-kept"));
}

// Copies every backup file into the staging folder under its target's name
// and makes them durable; the data folder is not changed. False when a copy
// failed or the caller cancelled.
bool stageCopies(const QString &dataDir, const std::vector<RestoreCopy> &plan,
                 const QString &folder, const QString &staging, ProgressCounter &counter,
                 BackupResult &result)
{
    if (!QDir().mkpath(staging)) {
        for (const RestoreCopy &copy : plan)
            noteFailed(result, copy.sourceName);
        return false;
    }
    QStringList written;
    for (const RestoreCopy &copy : plan) {
        if (counter.cancelled())
            break;
        const QString target = pathIn(dataDir, copy.targetName);
        const QFileInfo existing(target);
        if (existing.exists() && !existing.isFile()) {
            noteFailed(result, copy.sourceName);
            continue;
        }
        const QString source = pathIn(folder, copy.sourceName);
        const QString staged = pathIn(staging, copy.targetName);
        switch (copyUnsynced(source, staged, copyMode(source, target), counter.chunkListener())) {
        case CopyResult::Copied:
            written.append(staged);
            counter.fileDone(fileSize(staged));
            break;
        case CopyResult::Failed:
            noteFailed(result, copy.sourceName);
            break;
        case CopyResult::Cancelled:
            break;
        }
    }
    if (counter.cancelled() || result.filesFailed > 0)
        return false;
    return syncFileBatch(staging, written) && syncFolder(staging);
}

// What the switch did to one target, for putting it back.
struct SwitchedTarget {
    bool oldKept = false;  // the data file was moved into the kept folder
    bool newIn = false;  // the staged file took its name
};

// Puts back the targets switched so far, newest first; false when a rename
// failed (the journal must then stay for the next start to finish).
bool putBack(const QString &dataDir, const QString &stamp, const std::vector<RestoreCopy> &plan,
             const std::vector<SwitchedTarget> &switched)
{
    const QString staging = stagingFolderPath(dataDir, stamp);
    const QString kept = keptFolderPath(dataDir, stamp);
    bool back = true;
    for (size_t i = switched.size(); i-- > 0;) {
        const QString data = pathIn(dataDir, plan[i].targetName);
        if (switched[i].newIn)
            back = renamePath(data, pathIn(staging, plan[i].targetName)) && back;
        if (switched[i].oldKept)
            back = renamePath(pathIn(kept, plan[i].targetName), data) && back;
    }
    return back;
}

// Moves each data file into the kept folder and its staged file into its
// place. False when a rename failed; the first failed name is noted.
bool switchIn(const QString &dataDir, const QString &stamp, const std::vector<RestoreCopy> &plan,
              std::vector<SwitchedTarget> &switched, BackupResult &result)
{
    const QString staging = stagingFolderPath(dataDir, stamp);
    const QString kept = keptFolderPath(dataDir, stamp);
    for (const RestoreCopy &copy : plan) {
        SwitchedTarget &step = switched.emplace_back();
        const QString data = pathIn(dataDir, copy.targetName);
        const QFileInfo existing(data);
        if (existing.exists() || existing.isSymLink()) {
            if ((!existing.isFile() && !existing.isSymLink()) ||
                !renamePath(data, pathIn(kept, copy.targetName))) {
                noteFailed(result, copy.sourceName);
                return false;
            }
            step.oldKept = true;
        }
        if (!renamePath(pathIn(staging, copy.targetName), data)) {
            noteFailed(result, copy.sourceName);
            return false;
        }
        step.newIn = true;
    }
    return true;
}

bool isProjectFile(const QString &name)
{
    return name.compare(u"proj.dat", Qt::CaseInsensitive) == 0;
}

// Marks a backup or restore of the store's folder as running for its whole
// span; one run inside another leaves the mark to the outer one.
class RunningCopy {
public:
    explicit RunningCopy(Store &store) : store_(store), before_(store.backupRunning)
    {
        store_.backupRunning = true;
    }
    ~RunningCopy() { store_.backupRunning = before_; }
    RunningCopy(const RunningCopy &) = delete;
    RunningCopy &operator=(const RunningCopy &) = delete;

private:
    Store &store_;
    bool before_;
};

}  // namespace

bool backupRunning(const Store &store)
{
    return store.backupRunning;
}

BackupResult backupToFolder(Store &store, const QString &folder,
                            const BackupProgressCallback &progress)
{
    const RunningCopy running(store);
    // A list let go with "Done" may still be on its way to its file.
    finishListWrites(store);
    const bool tableUnsaved = !saveChangedTable(store);
    BackupResult result;
    if (store.hasDataDir())
        result = backupDataFolder(store.dataDir, folder, progress);
    result.folder = folder;
    result.projectTableUnsaved = tableUnsaved;
    return result;
}

void settleBackupFolder(const QString &given)
{
    if (given.isEmpty())
        return;
    // A removal of this process still at work could meet the names reused.
    finishBackgroundRemovals();
    const QString folder = resolvedFolder(given);
    const QString fresh = besideFolder(folder, FillingSuffix);
    const QString old = besideFolder(folder, OldSuffix);
    removeGoneSets(folder);
    if (lexists(pathIn(folder, UnfinishedMark.toString())))
        removeTree(folder);
    if (!lexists(folder) && lexists(old)) {
        renamePath(lexists(fresh) ? fresh : old, folder);
        syncFolder(QFileInfo(folder).absolutePath());
    }
    if (!lexists(folder)) {
        // A lone "-new" is a first fill cut off; beside an "-old" that could
        // not be renamed back it is left for the next try.
        if (!lexists(old))
            removeTree(fresh);
        return;
    }
    removeTree(old);
    removeTree(fresh);
}

BackupResult backupDataFolder(const QString &dataDir, const QString &given,
                              const BackupProgressCallback &progress)
{
    BackupResult result;
    result.folder = given;
    result.nothingChanged = true;
    if (dataDir.isEmpty() || given.isEmpty())
        return result;
    const QString folder = resolvedFolder(given);
    settleBackupFolder(folder);
    const QStringList names = listBackupFiles(dataDir);
    if (names.isEmpty())
        return result;
    result.filesListed = int(names.size());
    result.outcome = BackupOutcome::Finished;

    qint64 bytesTotal = 0;
    for (const QString &name : names)
        bytesTotal += fileSize(pathIn(dataDir, name));
    ProgressCounter counter(progress, result.filesListed, bytesTotal);
    counter.report();
    // With no folder yet there is nothing to replace: the set is filled in
    // place, marked unfinished until it is whole and durable, so that a fill
    // cut off is never taken for a set (settleBackupFolder removes it).
    const bool inPlace = !lexists(folder);
    const QString fresh = inPlace ? folder : besideFolder(folder, FillingSuffix);
    const QString unfinished = pathIn(fresh, UnfinishedMark.toString());
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (!inPlace)
        removeTree(fresh);
    if (!QDir().mkdir(fresh) || (inPlace && !markUnfinished(unfinished))) {
        removeTree(fresh);
        // A folder that cannot be made shows as every copy failing.
        for (const QString &name : names)
            noteFailed(result, name);
        return result;
    }
    QStringList written;
    if (!inPlace)
        carryForeignEntries(dataDir, folder, fresh, result, written);
    int copied = 0;
    for (const QString &name : names) {
        if (counter.cancelled())
            break;
        const QString source = pathIn(dataDir, name);
        const QString target = pathIn(fresh, name);
        // A file as the old set holds it is given a second name there, not
        // written again: its bytes are durable since that backup, and the
        // old set's removal then frees nothing but names.
        const QString oldCopy = pathIn(folder, name);
        if (!inPlace && QFileInfo(oldCopy).size() == QFileInfo(source).size() &&
            copyMode(oldCopy) == copyMode(source) &&
            sameBytes(source, oldCopy, counter.chunkListener()) && hardLink(oldCopy, target)) {
            ++copied;
            counter.fileDone(fileSize(target));
            continue;
        }
        switch (copyUnsynced(source, target, copyMode(source), counter.chunkListener())) {
        case CopyResult::Copied:
            ++copied;
            written.append(target);
            counter.fileDone(fileSize(target));
            break;
        case CopyResult::Failed:
            noteFailed(result, name);
            counter.fileDone(fileSize(source));
            break;
        case CopyResult::Cancelled:
            break;
        }
    }
    // A cancel heard after the last file is too late to matter.
    const bool cancelled = counter.cancelled() && copied + result.filesFailed < result.filesListed;
    bool madeWhole = !cancelled && result.filesFailed == 0 && syncFileBatch(fresh, written);
    if (madeWhole && inPlace)
        madeWhole = QFile::remove(unfinished) && syncFolder(fresh) &&
            syncFolder(QFileInfo(folder).absolutePath());
    else if (madeWhole)
        madeWhole = syncFolder(fresh) && replaceFolder(fresh, folder);
    if (!madeWhole) {
        removeTree(fresh);
        if (cancelled)
            result.outcome = BackupOutcome::Cancelled;
        return result;
    }
    result.filesCopied = copied;
    result.nothingChanged = false;
    return result;
}

BackupResult restoreFromFolder(Store &store, const QString &folder,
                               const BackupProgressCallback &progress)
{
    const RunningCopy running(store);
    BackupResult result;
    result.folder = folder;
    result.nothingChanged = true;
    // A list write that landed after the restore would put back what it
    // replaced, and a changed list that is not on disk would be lost with the
    // files the restore replaces: while one cannot be written, nothing is.
    if (!writeBackUnsavedLists(store)) {
        result.outcome = BackupOutcome::NotRestored;
        return result;
    }
    saveChangedTable(store);
    if (!store.hasDataDir() || folder.isEmpty())
        return result;
    const QString dataDir = store.dataDir;
    // A switch that was left unfinished comes first, so the plan sees the
    // data folder as it is to stay.
    settleInterruptedRestore(dataDir);
    settleBackupFolder(folder);
    const QStringList names = listBackupFiles(folder);
    if (names.isEmpty())
        return result;
    result.filesListed = int(names.size());
    result.outcome = BackupOutcome::NotRestored;

    const std::vector<RestoreCopy> plan = planRestore(dataDir, names);
    qint64 bytesTotal = 0;
    for (const RestoreCopy &copy : plan)
        bytesTotal += fileSize(pathIn(folder, copy.sourceName));
    ProgressCounter counter(progress, int(plan.size()), bytesTotal);
    counter.report();

    const QString stamp = newRestoreStamp(dataDir);
    const QString kept = keptFolderPath(dataDir, stamp);
    const bool replacesAny =
        std::any_of(plan.begin(), plan.end(), [](const RestoreCopy &c) { return c.replaces; });
    bool prepared =
        stageCopies(dataDir, plan, folder, stagingFolderPath(dataDir, stamp), counter, result);
    if (prepared && replacesAny)
        prepared = QDir().mkpath(kept);
    RestoreJournal journal;
    journal.stamp = stamp;
    for (const RestoreCopy &copy : plan)
        journal.targets.append(copy.targetName);
    // A cancel heard up to here still changes nothing; the switch is not cancelled.
    if (!prepared || counter.cancelled() || !writeRestoreJournal(dataDir, journal)) {
        // A journal whose folder could not be synced is there all the same.
        removeRestoreJournal(dataDir);
        abandonRestore(dataDir, stamp);
        if (counter.cancelled())
            result.outcome = BackupOutcome::Cancelled;
        return result;
    }

    std::vector<SwitchedTarget> switched;
    if (!switchIn(dataDir, stamp, plan, switched, result)) {
        if (!putBack(dataDir, stamp, plan, switched)) {
            result.nothingChanged = false;
            result.switchLeftForNextStart = true;
            return result;
        }
        // What was put back is made durable before the journal that would
        // switch it in again goes.
        syncFolder(dataDir);
        if (replacesAny)
            syncFolder(kept);
        if (removeRestoreJournal(dataDir))
            abandonRestore(dataDir, stamp);
        return result;
    }
    // The doubts held name lines of the set just replaced: read again, from
    // a folder that no longer has them.
    setAsideMergeDoubts(dataDir, stamp);
    store.mergeDoubts.reset();
    syncFolder(dataDir);
    if (replacesAny)
        syncFolder(kept);
    removeRestoreJournal(dataDir);
    removeTree(stagingFolderPath(dataDir, stamp));
    pruneKeptFolders(dataDir, RestoresKept);

    // The table in memory must not be saved over the restored project file.
    if (std::any_of(plan.begin(), plan.end(),
                    [](const RestoreCopy &c) { return isProjectFile(c.targetName); }))
        store.table.projectsDirty = 0;
    result.outcome = BackupOutcome::Finished;
    result.nothingChanged = false;
    result.filesCopied = int(plan.size());
    result.keptFolder = replacesAny ? kept : QString();
    return result;
}

BackupResult backupData(Store &store, int backupTarget, BackupDirection direction,
                        const BackupPlaces &places, const BackupProgressCallback &progress)
{
    const QString folder = backupFolderPath(backupTarget, places);
    if (direction == BackupDirection::Backup)
        return backupToFolder(store, folder, progress);
    return restoreFromFolder(store, folder, progress);
}
