#include "backup/dailybackup.h"

#include "backup/backupengine.h"
#include "core/clock.h"
#include "core/log.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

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
    for (qsizetype i = 0; i + kept < dated.size(); ++i)
        QDir(root + QLatin1Char('/') + dated.at(i)).removeRecursively();
}

void logFailure(const QString &folder, const QByteArray &what)
{
    writeLog("* Daily backup into " + logText(folder) + " " + what);
}

}  // namespace

QString dailyBackupRoot(const Store &store)
{
    if (!store.hasDataDir())
        return {};
    return QDir::cleanPath(store.dataDir) + QStringLiteral("-daily-backups");
}

DailyBackupResult makeDailyBackup(Store &store, const QString &root, int kept)
{
    DailyBackupResult result;
    if (root.isEmpty() || !store.hasDataDir())
        return result;
    const QString today = localNow().date().toString(DateFormat);
    result.folder = root + QLatin1Char('/') + today;
    if (QFileInfo::exists(result.folder)) {
        result.outcome = DailyBackupOutcome::AlreadyMadeToday;
        return result;
    }
    // What an interrupted earlier try left is ours and incomplete.
    const QString filling = root + QStringLiteral("/.filling-") + today;
    QDir(filling).removeRecursively();

    const BackupResult copied = backupToFolder(store, filling);
    if (copied.outcome == BackupOutcome::NothingToCopy) {
        QDir(filling).removeRecursively();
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
    removeOldBackups(root, kept);
    result.outcome = DailyBackupOutcome::Made;
    return result;
}
