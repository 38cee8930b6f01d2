#include "store/projectfiles.h"

#include "core/datapaths.h"
#include "core/fileio.h"
#include "core/log.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A trash folder that is there, or that QFile::moveToTrash can make (it makes
// the folder itself, never its parents), on `volume`, the files' own: the move
// into it is a rename.
bool trashFolderUsable(const QString &folder, const QStorageInfo &volume)
{
    QFileInfo place(folder);
    if (!place.exists())
        place = QFileInfo(place.absolutePath());
    return place.isDir() && place.isWritable() && QStorageInfo(place.absoluteFilePath()) == volume;
}

bool isStickyFolder(const QString &path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX) != 0;
}

// The files whose atomic saves may have left a temporary file: "proj.dat",
// the projects' lifecycle file, the lines merges kept in doubt and the list
// file of every record held.
QStringList savedFileNames(const Store &store)
{
    QStringList names {ProjectTableFileName.toString(), ProjectEventsFileName.toString(),
                       MergeDoubtsFileName.toString()};
    const ProjectTable &table = store.table;
    if (!table.projects)
        return names;
    for (const ProjectRecord &record : *table.projects) {
        const QString path = projectFilePath(store, record.nameString(), ListSuffix);
        if (!path.isEmpty())
            names.append(QFileInfo(path).fileName());
    }
    return names;
}

bool isStraySaveFile(const QString &name, const QStringList &saved)
{
    return isCopyTemporaryName(name) ||
        std::any_of(saved.begin(), saved.end(),
                    [&](const QString &target) { return isSaveTemporaryName(name, target); });
}

bool staysInDataDir(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
        !name.contains(QChar(0));
}

}  // namespace

QString projectFilePath(const Store &store, const QString &projectName, QStringView suffix)
{
    if (!store.hasDataDir() || !staysInDataDir(projectName))
        return {};
    return store.dataDir + QLatin1Char('/') + projectName + suffix.toString() +
        QStringLiteral(".txt");
}

QString projectFilePath(const Store &store, int project, QStringView suffix)
{
    const ProjectRecord *record = store.projectRecord(project);
    return record ? projectFilePath(store, record->nameString(), suffix) : QString();
}

QString linkedDataFile(const Store &store, int project, const QList<QStringView> &suffixes)
{
    if (!store.hasDataDir())
        return {};
    QStringList paths {dataFilePath(store.dataDir, ProjectTableFileName)};
    for (const QStringView suffix : suffixes)
        paths.append(projectFilePath(store, project, suffix));
    for (const QString &path : paths) {
        struct stat status { };
        if (!path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
            S_ISLNK(status.st_mode))
            return path;
    }
    return {};
}

namespace {

// The trash QFile::moveToTrash picks, in its order: off the home volume
// $topdir/.Trash/$uid or $topdir/.Trash-$uid, then the home trash, which only
// takes files of its own volume (the move is a rename). Empty for none.
QString projectTrashFolder(const Store &store)
{
    if (!store.hasDataDir())
        return {};
    const QStorageInfo volume(store.dataDir);
    if (!volume.isValid())
        return {};
    if (volume != QStorageInfo(QDir::home())) {
        const QString top = volume.rootPath();
        const QString user = QString::number(::getuid());
        const QString shared = top + QStringLiteral("/.Trash");
        QString sharedOwn = shared + QLatin1Char('/') + user;
        if (isStickyFolder(shared) && trashFolderUsable(sharedOwn, volume))
            return sharedOwn;
        QString own = top + QStringLiteral("/.Trash-") + user;
        if (trashFolderUsable(own, volume))
            return own;
    }
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString homeTrash = home + QStringLiteral("/Trash");
    return !home.isEmpty() && trashFolderUsable(homeTrash, volume) ? homeTrash : QString();
}

}  // namespace

bool projectFilesGoToTrash(const Store &store)
{
    return !projectTrashFolder(store).isEmpty();
}

// The trash folder is made here first: QFile::moveToTrash, finding no trash
// folder it can make, would take the current folder for one. A file that
// cannot go to the trash although one was found is deleted all the same: the
// user asked for the project to go, and a file left behind would keep its
// name taken.
void discardProjectFile(const Store &store, const QString &path)
{
    if (path.isEmpty())
        return;
    const QString trash = projectTrashFolder(store);
    const bool trashThere = !trash.isEmpty() &&
        (QFileInfo(trash).isDir() ||
         QDir().mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!trashThere || !QFile::moveToTrash(path))
        QFile::remove(path);
}

int removeStraySaveFiles(const Store &store)
{
    if (!store.hasDataDir())
        return 0;
    const QStringList saved = savedFileNames(store);
    int removed = 0;
    // QDir::Files with Hidden finds the copies' dot names; a symbolic link is
    // never one of ours, whatever it points at.
    const QFileInfoList entries =
        QDir(store.dataDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (isStraySaveFile(entry.fileName(), saved) && QFile::remove(entry.filePath()))
            ++removed;
    }
    if (removed > 0 && tracing())
        writeLog(QByteArray("removeStraySaveFiles: ") + QByteArray::number(removed));
    return removed;
}
