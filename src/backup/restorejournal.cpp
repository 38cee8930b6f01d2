#include "backup/restorejournal.h"

#include "backup/durablecopy.h"
#include "backup/setremoval.h"
#include "core/datapaths.h"
#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The first line names the format, the last closes it: a file that lacks
// either was not written by this program (the atomic save never leaves a
// journal cut short).
constexpr char JournalHeader[] = "Zorvane restore journal 1";
constexpr char JournalEnd[] = "end";

bool lexists(const QString &path, struct stat &info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// "2024-05-06_070809", or with "_2"... added.
bool isKeptFolderName(const QString &name)
{
    static const QRegularExpression dated(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}(_[0-9]{1,9})?$"));
    return dated.match(name).hasMatch();
}

// The number a kept folder's name has after its stamp (1 for none).
int keptNumber(const QString &name)
{
    return name.size() > 17 ? name.mid(18).toInt() : 1;
}

}  // namespace

QString restoreKeptPath(const QString &dataDir)
{
    return pathIn(dataDir, QStringLiteral("restore-kept"));
}

QString restoreJournalPath(const QString &dataDir)
{
    return pathIn(restoreKeptPath(dataDir), QStringLiteral("restore-in-progress"));
}

QString stagingFolderPath(const QString &dataDir, const QString &stamp)
{
    return pathIn(restoreKeptPath(dataDir), StagingPrefix.toString() + stamp);
}

QString keptFolderPath(const QString &dataDir, const QString &stamp)
{
    return pathIn(restoreKeptPath(dataDir), stamp);
}

bool writeRestoreJournal(const QString &dataDir, const RestoreJournal &journal)
{
    QByteArray bytes = QByteArray(JournalHeader) + '\n';
    bytes += "stamp " + QUrl::toPercentEncoding(journal.stamp) + '\n';
    for (const QString &target : journal.targets)
        bytes += "file " + QUrl::toPercentEncoding(target) + '\n';
    bytes += QByteArray(JournalEnd) + '\n';
    // The save syncs the file before its rename; the folder is synced here
    // and now, not when a FolderSyncs around the command closes, since the
    // switch may begin only once the journal's name is durable.
    return saveFileAtomically(restoreJournalPath(dataDir), bytes) &&
        syncFolder(restoreKeptPath(dataDir));
}

std::optional<RestoreJournal> readRestoreJournal(const QString &dataDir)
{
    QFile file(restoreJournalPath(dataDir));
    if (openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readRest(file);
    if (!bytes)
        return std::nullopt;
    QList<QByteArray> lines = bytes->split('\n');
    if (lines.size() < 4 || lines.takeFirst() != JournalHeader || !lines.takeLast().isEmpty() ||
        lines.takeLast() != JournalEnd)
        return std::nullopt;
    RestoreJournal journal;
    const QByteArray stampLine = lines.takeFirst();
    if (!stampLine.startsWith("stamp "))
        return std::nullopt;
    journal.stamp = QUrl::fromPercentEncoding(stampLine.mid(6));
    if (!isKeptFolderName(journal.stamp))
        return std::nullopt;
    for (const QByteArray &line : lines) {
        if (!line.startsWith("file "))
            return std::nullopt;
        const QString target = QUrl::fromPercentEncoding(line.mid(5));
        // A name of the data folder itself, never a path.
        if (target.isEmpty() || target == u"." || target == u".." || target.contains(u'/') ||
            target.contains(QChar(0)))
            return std::nullopt;
        journal.targets.append(target);
    }
    return journal;
}

bool removeRestoreJournal(const QString &dataDir)
{
    const QString path = restoreJournalPath(dataDir);
    if (!QFile::remove(path) && QFileInfo::exists(path))
        return false;
    syncFolder(restoreKeptPath(dataDir));
    return true;
}

QStringList keptFolderNames(const QString &dataDir)
{
    QStringList names;
    for (const QString &name :
         QDir(restoreKeptPath(dataDir)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (isKeptFolderName(name))
            names.append(name);
    }
    // By the stamp, then by the number a second restore in the same second added.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QStringView stampA = QStringView(a).first(17);
        const QStringView stampB = QStringView(b).first(17);
        return stampA != stampB ? stampA < stampB : keptNumber(a) < keptNumber(b);
    });
    return names;
}

void pruneKeptFolders(const QString &dataDir, int kept)
{
    const QString root = restoreKeptPath(dataDir);
    const QStringList names = keptFolderNames(dataDir);
    for (qsizetype i = 0; i + kept < names.size(); ++i) {
        const QString folder = pathIn(root, names.at(i));
        const QString retired = pathIn(root, RetiredPrefix.toString() + names.at(i));
        struct stat info { };
        if (!lexists(retired, info) && renamePath(folder, retired))
            removeInBackground(retired);
        else
            removeTree(folder);
    }
}

bool switchInStagedFile(const QString &dataDir, const QString &stamp, const QString &target)
{
    const QString staged = pathIn(stagingFolderPath(dataDir, stamp), target);
    struct stat info { };
    if (!lexists(staged, info))
        return true;  // switched in before
    const QString data = pathIn(dataDir, target);
    if (lexists(data, info)) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return false;
        const QString keptFolder = keptFolderPath(dataDir, stamp);
        const QString kept = pathIn(keptFolder, target);
        struct stat keptInfo { };
        if (!lexists(kept, keptInfo) && (!QDir().mkpath(keptFolder) || !renamePath(data, kept)))
            return false;
    }
    return renamePath(staged, data);
}

bool setAsideMergeDoubts(const QString &dataDir, const QString &stamp)
{
    const QString doubts = dataFilePath(dataDir, MergeDoubtsFileName);
    struct stat info { };
    // Something other than a file or a link in its place is no record: its
    // reader refuses it, so it takes nothing out of the restored lists.
    if (!lexists(doubts, info) || (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)))
        return true;
    const QString keptFolder = keptFolderPath(dataDir, stamp);
    const QString kept = pathIn(keptFolder, MergeDoubtsFileName.toString());
    struct stat keptInfo { };
    if (S_ISREG(info.st_mode) && !stamp.isEmpty() && QFileInfo(keptFolder).isDir() &&
        !lexists(kept, keptInfo) && renamePath(doubts, kept))
        return true;
    return QFile::remove(doubts) || !lexists(doubts, info);
}
