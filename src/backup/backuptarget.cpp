#include "backup/backuptarget.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

bool isMountedAsCard(const QString &mountPath)
{
    return mountPath.startsWith(u"/media/") || mountPath.startsWith(u"/run/media/");
}

// The card's own folder name is tested, not the whole path: the user's name
// in /media/<user>/ or /run/media/<user>/ must not make every card look remote.
bool isNamedLikeARemoteFolder(const QString &mountPath)
{
    const QString name = QFileInfo(QDir::cleanPath(mountPath)).fileName();
    return name.contains(u"bluetooth", Qt::CaseInsensitive) ||
        name.contains(u"network", Qt::CaseInsensitive);
}

bool isUsableCard(const StorageVolume &volume)
{
    return volume.ready && !volume.readOnly && isMountedAsCard(volume.mountPath) &&
        !isNamedLikeARemoteFolder(volume.mountPath) && volume.bytesAvailable > CardMinimumFreeBytes;
}

}  // namespace

BackupPlaces systemBackupPlaces()
{
    BackupPlaces places;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        StorageVolume volume;
        volume.mountPath = info.rootPath();
        volume.ready = info.isReady();
        // A card mounted writable that this user may not write to is of no use either.
        volume.readOnly = info.isReadOnly() || !QFileInfo(volume.mountPath).isWritable();
        volume.bytesAvailable = info.bytesAvailable();
        places.volumes.push_back(volume);
    }
    places.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    places.homeFolder = QDir::homePath();
    return places;
}

QString chooseBackupRoot(int backupTarget, const BackupPlaces &places)
{
    if (backupTarget == 1) {
        if (!places.documentsFolder.isEmpty())
            return places.documentsFolder;
        return places.homeFolder + QStringLiteral("/Documents");
    }
    for (const StorageVolume &volume : places.volumes) {
        if (isUsableCard(volume))
            return volume.mountPath;
    }
    return places.homeFolder;
}

QString backupFolderPath(int backupTarget, const BackupPlaces &places)
{
    return QDir::cleanPath(chooseBackupRoot(backupTarget, places) +
                           QStringLiteral("/Zorvane_Backup"));
}
