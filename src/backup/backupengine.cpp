#include "backup/backupengine.h"

#include "backup/backupfiles.h"
#include "core/clock.h"
#include "core/fileio.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString pathIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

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

    // What copyToTemporaryBeside hears after every chunk of the current file.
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

enum class CopyResult { Copied, Failed, Cancelled };

CopyResult copyAtomically(const QString &source, const QString &target, ProgressCounter &counter)
{
    const QString temporary = copyToTemporaryBeside(source, target, counter.chunkListener());
    if (temporary.isEmpty())
        return counter.cancelled() ? CopyResult::Cancelled : CopyResult::Failed;
    if (!renameOver(temporary, target)) {
        QFile::remove(temporary);
        return CopyResult::Failed;
    }
    counter.fileDone(fileSize(target));
    return CopyResult::Copied;
}

// Saves a changed project table; false when a held table is still unsaved.
bool saveChangedTable(Store &store)
{
    ProjectTable &table = store.table;
    if (table.projectsDirty)
        saveProjectData(store);
    return !table.projects || table.projectsDirty == 0;
}

// One file of a restore: where it comes from, the data file it goes to, and
// the temporary file beside that data file once it is copied.
struct RestoreCopy {
    QString sourceName;
    QString targetName;
    bool replaces = false;  // the data file exists
    QString temporary;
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

// A new folder restore-kept/yyyy-MM-dd_HHmmss in the data folder (with a
// number added when a restore in the same second made one); "" when it cannot
// be made.
QString makeKeptFolder(const QString &dataDir)
{
    const QString base = pathIn(dataDir, QStringLiteral("restore-kept/")) +
        localNow().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    QString folder = base;
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = base + QLatin1Char('_') + QString::number(n);
    return QDir().mkpath(folder) ? folder : QString();
}

// A restore that changed nothing leaves no empty restore-kept folder behind.
void removeEmptyKeptParent(const QString &dataDir)
{
    QDir(dataDir).rmdir(QStringLiteral("restore-kept"));
}

// Copies each data file the restore replaces into the kept folder; "" and the
// folder removed when one could not be kept or the caller cancelled.
QString keepReplacedFiles(const QString &dataDir, const std::vector<RestoreCopy> &plan,
                          ProgressCounter &counter, BackupResult &result)
{
    const QString folder = makeKeptFolder(dataDir);
    if (folder.isEmpty()) {
        for (const RestoreCopy &copy : plan) {
            if (copy.replaces) {
                ++result.filesFailed;
                result.failedFiles.append(copy.targetName);
            }
        }
        return {};
    }
    for (const RestoreCopy &copy : plan) {
        if (!copy.replaces)
            continue;
        if (counter.cancelled()) {
            QDir(folder).removeRecursively();
            removeEmptyKeptParent(dataDir);
            return {};
        }
        const CopyResult kept = copyAtomically(pathIn(dataDir, copy.targetName),
                                               pathIn(folder, copy.targetName), counter);
        if (kept != CopyResult::Copied) {
            if (kept == CopyResult::Failed) {
                ++result.filesFailed;
                result.failedFiles.append(copy.targetName);
            }
            QDir(folder).removeRecursively();
            removeEmptyKeptParent(dataDir);
            return {};
        }
    }
    return folder;
}

// Copies every backup file into a temporary file beside its data file; the
// data folder is not changed. False when a copy failed or the caller cancelled.
bool stageCopies(const QString &dataDir, std::vector<RestoreCopy> &plan, const QString &folder,
                 ProgressCounter &counter, BackupResult &result)
{
    for (RestoreCopy &copy : plan) {
        if (counter.cancelled())
            break;
        const QString target = pathIn(dataDir, copy.targetName);
        const QFileInfo existing(target);
        if (existing.exists() && !existing.isFile()) {
            ++result.filesFailed;
            result.failedFiles.append(copy.sourceName);
            continue;
        }
        copy.temporary =
            copyToTemporaryBeside(pathIn(folder, copy.sourceName), target, counter.chunkListener());
        if (!copy.temporary.isEmpty()) {
            counter.fileDone(fileSize(copy.temporary));
        } else if (!counter.cancelled()) {
            ++result.filesFailed;
            result.failedFiles.append(copy.sourceName);
        }
    }
    return !counter.cancelled() && result.filesFailed == 0;
}

// Removes what a restore made before it changed a data file: the temporary
// files and the kept folder.
void abandonRestore(const QString &dataDir, std::vector<RestoreCopy> &plan, BackupResult &result)
{
    for (RestoreCopy &copy : plan) {
        if (!copy.temporary.isEmpty())
            QFile::remove(copy.temporary);
        copy.temporary.clear();
    }
    if (!result.keptFolder.isEmpty()) {
        QDir(result.keptFolder).removeRecursively();
        removeEmptyKeptParent(dataDir);
        result.keptFolder.clear();
    }
}

// Puts the renamed data files back as they were after a rename failed half-way:
// the replaced ones from the kept folder, the created ones removed.
void undoRenames(const QString &dataDir, const std::vector<RestoreCopy> &plan, size_t renamed,
                 const QString &keptFolder)
{
    ProgressCounter quiet({}, 0, 0);
    for (size_t i = 0; i < renamed; ++i) {
        const QString target = pathIn(dataDir, plan[i].targetName);
        if (plan[i].replaces)
            copyAtomically(pathIn(keptFolder, plan[i].targetName), target, quiet);
        else
            QFile::remove(target);
    }
}

// Renames every temporary file over its data file. False when one could not
// be renamed: the files renamed before it are then put back.
bool renameAllOver(const QString &dataDir, std::vector<RestoreCopy> &plan, BackupResult &result)
{
    for (size_t i = 0; i < plan.size(); ++i) {
        if (!renameOver(plan[i].temporary, pathIn(dataDir, plan[i].targetName))) {
            ++result.filesFailed;
            result.failedFiles.append(plan[i].sourceName);
            for (size_t rest = i; rest < plan.size(); ++rest)
                QFile::remove(plan[rest].temporary);
            undoRenames(dataDir, plan, i, result.keptFolder);
            return false;
        }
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

BackupResult backupDataFolder(const QString &dataDir, const QString &folder,
                              const BackupProgressCallback &progress)
{
    BackupResult result;
    result.folder = folder;
    if (dataDir.isEmpty() || folder.isEmpty())
        return result;
    const QStringList names = listBackupFiles(dataDir);
    if (names.isEmpty())
        return result;
    result.filesListed = int(names.size());
    result.outcome = BackupOutcome::Finished;

    qint64 bytesTotal = 0;
    for (const QString &name : names)
        bytesTotal += fileSize(pathIn(dataDir, name));
    ProgressCounter counter(progress, result.filesListed, bytesTotal);
    // A folder that cannot be made shows as every copy failing.
    QDir().mkpath(folder);
    counter.report();
    for (const QString &name : names) {
        if (counter.cancelled())
            break;
        switch (copyAtomically(pathIn(dataDir, name), pathIn(folder, name), counter)) {
        case CopyResult::Copied:
            ++result.filesCopied;
            break;
        case CopyResult::Failed:
            ++result.filesFailed;
            result.failedFiles.append(name);
            counter.fileDone(fileSize(pathIn(dataDir, name)));
            break;
        case CopyResult::Cancelled:
            break;
        }
    }
    if (counter.cancelled() && result.filesCopied + result.filesFailed < result.filesListed)
        result.outcome = BackupOutcome::Cancelled;
    return result;
}

BackupResult restoreFromFolder(Store &store, const QString &folder,
                               const BackupProgressCallback &progress)
{
    const RunningCopy running(store);
    BackupResult result;
    result.folder = folder;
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
    const QStringList names = listBackupFiles(folder);
    if (names.isEmpty())
        return result;
    result.filesListed = int(names.size());
    result.outcome = BackupOutcome::NotRestored;

    std::vector<RestoreCopy> plan = planRestore(dataDir, names);
    int steps = 0;
    qint64 bytesTotal = 0;
    for (const RestoreCopy &copy : plan) {
        steps += copy.replaces ? 2 : 1;
        bytesTotal += fileSize(pathIn(folder, copy.sourceName));
        if (copy.replaces)
            bytesTotal += fileSize(pathIn(dataDir, copy.targetName));
    }
    ProgressCounter counter(progress, steps, bytesTotal);
    counter.report();

    const bool replacesAny =
        std::any_of(plan.begin(), plan.end(), [](const RestoreCopy &c) { return c.replaces; });
    bool prepared = stageCopies(dataDir, plan, folder, counter, result);
    if (prepared && replacesAny) {
        result.keptFolder = keepReplacedFiles(dataDir, plan, counter, result);
        prepared = !result.keptFolder.isEmpty();
    }
    // A cancel heard up to here still changes nothing; the renames are not cancelled.
    if (!prepared || counter.cancelled()) {
        abandonRestore(dataDir, plan, result);
        if (counter.cancelled())
            result.outcome = BackupOutcome::Cancelled;
        return result;
    }
    if (!renameAllOver(dataDir, plan, result))
        return result;

    // The table in memory must not be saved over the restored project file.
    if (std::any_of(plan.begin(), plan.end(),
                    [](const RestoreCopy &c) { return isProjectFile(c.targetName); }))
        store.table.projectsDirty = 0;
    result.outcome = BackupOutcome::Finished;
    result.filesCopied = int(plan.size());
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
