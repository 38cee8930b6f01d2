#include "store/folderwatch.h"

#include "store/diskchanges.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

bool isWatchedDataFileName(QStringView name)
{
    if (name.isEmpty() || isSyncEngineTemporaryName(name))
        return false;
    // The program's own temporary files begin with a dot (a copy) or end in
    // six letters after the data file's name (a save): neither ends so.
    const bool dataFile = !name.startsWith(u'.') && !name.startsWith(u'~') &&
        (name.endsWith(u".txt", Qt::CaseInsensitive) ||
         name.endsWith(u".dat", Qt::CaseInsensitive));
    return dataFile || conflictCopyOriginal(name.toString()).has_value();
}

FolderWatch::FolderWatch(QString folder, QObject *parent, int settleMs)
    : QObject(parent), folder_(std::move(folder))
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs);
    connect(&settle_, &QTimer::timeout, this, &FolderWatch::look);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::folderEvent);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FolderWatch::fileEvent);
    // What is there now is the starting point: only later changes are reported.
    const QHash<QString, quint64> names = readNames();
    for (auto it = names.begin(); it != names.end(); ++it) {
        Seen seen;
        if (statFile(it.key(), seen))
            seen_.insert(it.key(), seen);
    }
    stats_ = 0;
    watchAgain();
}

QStringList FolderWatch::files() const
{
    QStringList names = seen_.keys();
    names.sort();
    return names;
}

void FolderWatch::lookNow()
{
    folderChanged_ = true;
    settle_.stop();
    look();
}

// The first event of a burst starts the wait, later ones do not put it off:
// a folder that keeps changing is still looked at every few hundred ms.
void FolderWatch::folderEvent()
{
    folderChanged_ = true;
    if (!settle_.isActive())
        settle_.start();
}

void FolderWatch::fileEvent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    written_.insert(path.mid(slash + 1));
    if (!settle_.isActive())
        settle_.start();
}

// The names of the data files in the folder with their inodes, as the folder
// itself lists them: no file is opened or stat'ed.
QHash<QString, quint64> FolderWatch::readNames()
{
    QHash<QString, quint64> names;
    DIR *dir = ::opendir(QFile::encodeName(folder_).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (isWatchedDataFileName(name))
            names.insert(name, quint64(entry->d_ino));
    }
    ::closedir(dir);
    return names;
}

bool FolderWatch::statFile(const QString &name, Seen &seen)
{
    ++stats_;
    struct stat status { };
    const QByteArray path = QFile::encodeName(folder_ + u'/' + name);
    if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    seen.inode = quint64(status.st_ino);
    seen.size = qint64(status.st_size);
    seen.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

void FolderWatch::look()
{
    ++looks_;
    QStringList changedNames;
    QSet<QString> written = std::exchange(written_, {});
    if (std::exchange(folderChanged_, false)) {
        const QHash<QString, quint64> names = readNames();
        for (auto it = seen_.begin(); it != seen_.end();) {
            if (names.contains(it.key())) {
                ++it;
                continue;
            }
            changedNames.append(it.key());
            written.remove(it.key());
            it = seen_.erase(it);
        }
        // A name that came, or whose inode is another (replaced by a rename).
        for (auto it = names.begin(); it != names.end(); ++it) {
            const auto known = seen_.constFind(it.key());
            if (known == seen_.cend() || known->inode != it.value())
                written.insert(it.key());
        }
    }
    for (const QString &name : std::as_const(written)) {
        Seen now;
        const bool there = statFile(name, now);
        const auto known = seen_.find(name);
        if (!there) {
            if (known != seen_.end()) {
                seen_.erase(known);
                changedNames.append(name);
            }
        } else if (known == seen_.end() || !(*known == now)) {
            seen_.insert(name, now);
            changedNames.append(name);
        }
    }
    watchAgain();
    if (changedNames.isEmpty())
        return;
    changedNames.sort();
    changedNames.erase(std::unique(changedNames.begin(), changedNames.end()), changedNames.end());
    emit changed(changedNames);
}

// A file replaced by a rename, or gone, drops out of the watcher; the folder
// does too when it was replaced. Both are watched again as they are now.
void FolderWatch::watchAgain()
{
    if (!watcher_.directories().contains(folder_))
        watcher_.addPath(folder_);
    const QStringList watchedList = watcher_.files();
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    QStringList toAdd;
    for (auto it = seen_.cbegin(); it != seen_.cend(); ++it) {
        const QString path = folder_ + u'/' + it.key();
        if (!watched.contains(path))
            toAdd.append(path);
    }
    QStringList toRemove;
    for (const QString &path : watchedList) {
        if (!seen_.contains(path.mid(path.lastIndexOf(u'/') + 1)))
            toRemove.append(path);
    }
    if (!toRemove.isEmpty())
        watcher_.removePaths(toRemove);
    if (!toAdd.isEmpty())
        watcher_.addPaths(toAdd);
}
