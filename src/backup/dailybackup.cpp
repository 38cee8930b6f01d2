#include "backup/dailybackup.h"

#include "core/clock.h"
#include "core/log.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

bool isDatedFolderName(const QString &name)
{
    return name.size() == DateFormat.size() && QDate::fromString(name, DateFormat).isValid();
}

// Dated folders sort by name in the order of their dates: the oldest go first.
void removeOldBackups(const QString &root, int kept)
{
    QStringList dated;
    for (const QString &name :
         QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (isDatedFolderName(name))
            dated.append(name);
    }
    // With 9 dated folders and kept 7, i takes 0 and 1, so the two oldest go; with 7 or fewer the
    // loop does not run.
    for (qsizetype i = 0; i + kept < dated.size(); ++i)
        QDir(root + QLatin1Char('/') + dated.at(i)).removeRecursively();
}

void logFailure(const QString &folder, const QByteArray &what)
{
    writeLog("* Daily backup into " + logText(folder) + " " + what);
}

// "<root>/.filling-<date>" for the dated folder "<root>/<date>".
QString fillingFolder(const QString &datedFolder)
{
    const QFileInfo dated(datedFolder);
    return dated.path() + QStringLiteral("/.filling-") + dated.fileName();
}

}  // namespace

QString dailyBackupRoot(const Store &store)
{
    if (!store.hasDataDir())
        return {};
    return QDir::cleanPath(store.dataDir) + QStringLiteral("-daily-backups");
}

DailyBackupJob prepareDailyBackup(Store &store, const QString &root, int kept)
{
    DailyBackupJob job;
    job.root = root;
    job.kept = kept;
    if (root.isEmpty() || !store.hasDataDir())
        return job;
    job.dataDir = store.dataDir;
    job.decided.folder = root + QLatin1Char('/') + localNow().date().toString(DateFormat);
    if (QFileInfo::exists(job.decided.folder)) {
        job.decided.outcome = DailyBackupOutcome::AlreadyMadeToday;
        return job;
    }
    // A list let go with "Done" may still be on its way to its file, and the
    // table in memory may be newer than proj.dat: the copy reads the files.
    finishListWrites(store);
    if (store.table.projectsDirty)
        saveProjectData(store);
    job.decided.outcome = DailyBackupOutcome::Made;
    return job;
}

namespace {

// copyDailyBackup up to the dated folder's rename, without the removal of
// the older ones.
DailyBackupResult copyDatedFolder(const DailyBackupJob &job, const BackupProgressCallback &progress)
{
    DailyBackupResult result = job.decided;
    if (!job.needsCopy())
        return result;
    // What an interrupted earlier try left is ours and incomplete.
    const QString filling = fillingFolder(result.folder);
    QDir(filling).removeRecursively();

    const BackupResult copied = backupDataFolder(job.dataDir, filling, progress);
    if (copied.outcome == BackupOutcome::NothingToCopy) {
        QDir(filling).removeRecursively();
        result.outcome = DailyBackupOutcome::NothingToCopy;
        return result;
    }
    if (copied.outcome == BackupOutcome::Cancelled) {
        QDir(filling).removeRecursively();
        result.outcome = DailyBackupOutcome::Stopped;
        return result;
    }
    result.filesFailed = copied.filesFailed;
    if (!copied.complete()) {
        logFailure(result.folder,
                   "failed: " + QByteArray::number(copied.filesFailed) + " of " +
                       QByteArray::number(copied.filesListed) + " files could not be copied");
        QDir(filling).removeRecursively();
        result.outcome = DailyBackupOutcome::Failed;
        return result;
    }
    if (!QDir().rename(filling, result.folder)) {
        logFailure(result.folder, "failed: the folder could not be made");
        QDir(filling).removeRecursively();
        result.outcome = DailyBackupOutcome::Failed;
        return result;
    }
    return result;
}

void pruneAfter(const DailyBackupJob &job, const DailyBackupResult &result)
{
    if (result.outcome == DailyBackupOutcome::Made)
        removeOldBackups(job.root, job.kept);
}

}  // namespace

DailyBackupResult copyDailyBackup(const DailyBackupJob &job, const BackupProgressCallback &progress)
{
    const DailyBackupResult result = copyDatedFolder(job, progress);
    pruneAfter(job, result);
    return result;
}

DailyBackupResult makeDailyBackup(Store &store, const QString &root, int kept)
{
    return copyDailyBackup(prepareDailyBackup(store, root, kept));
}

DailyBackupRun *dailyBackupRunOf(Store &store)
{
    return store.findChild<DailyBackupRun *>(QString(), Qt::FindDirectChildrenOnly);
}

DailyBackupRun::DailyBackupRun(Store &store) : QObject(&store), store_(store) { }

DailyBackupRun::~DailyBackupRun()
{
    stop();
}

void DailyBackupRun::start(const QString &root, int kept)
{
    if (std::exchange(started_, true) || stopping_)
        return;
    const DailyBackupJob job = prepareDailyBackup(store_, root, kept);
    if (!job.needsCopy()) {
        emit finished(job.decided);
        return;
    }
    copying_ = true;
    worker_ = std::thread([this, job] {
        const DailyBackupResult result = copyDatedFolder(job, [this](const BackupProgress &) {
            if (stepHook_)
                stepHook_();
            return !stopping_;
        });
        copying_ = false;
        // Dropped unread when this object goes first (stop() has joined then).
        QMetaObject::invokeMethod(
            this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
        // The older days' removal frees blocks for a while; the data folder
        // is no longer read, so nothing waits for it but the program's end.
        pruneAfter(job, result);
    });
}

void DailyBackupRun::stop()
{
    stopping_ = true;
    if (worker_.joinable())
        worker_.join();
}
