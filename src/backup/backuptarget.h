#pragma once

#include <QString>

#include <vector>

// One mounted volume as the system lists it.
struct StorageVolume {
    QString mountPath;
    bool ready = false;
    bool readOnly = false;
    qint64 bytesAvailable = 0;  // free bytes this user may write
};

// Where a backup can go: the mounted volumes in the system's order, the
// documents folder and the user's home. systemBackupPlaces() reads them from
// the system; tests pass their own, so no test touches the user's folders.
struct BackupPlaces {
    std::vector<StorageVolume> volumes;
    QString documentsFolder;  // empty when the system names none
    QString homeFolder;
};

BackupPlaces systemBackupPlaces();

// The folder "Zorvane_Backup" is made in.
//  - backupTarget 1: the documents folder; home/Documents when the system names none.
//  - any other value: the first storage card with more than 2 MB free. A card is
//    a volume that is ready, writable and mounted under /media/ or /run/media/;
//    its name is its mount path, and a card whose own folder name holds
//    "bluetooth" or "network" (in any case) is passed over. No card: the home folder, which stands
//    for the root of the device.
QString chooseBackupRoot(int backupTarget, const BackupPlaces &places);

// chooseBackupRoot() + "/Zorvane_Backup".
QString backupFolderPath(int backupTarget, const BackupPlaces &places);

// More than this many bytes free makes a card usable.
inline constexpr qint64 CardMinimumFreeBytes = 2 * 1024 * 1024;
