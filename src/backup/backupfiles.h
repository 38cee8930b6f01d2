#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Which files of a folder are the program's own set, the one a backup copies
// and a restore brings back: "proj.dat", the projects' lifecycle file
// ("proj_events.dat") and, for each project of the table
// (the folder's own "proj.dat": the data folder's for a backup, the backup's
// for a restore), its list, archive and history ("<name>.txt",
// "<name>_Archive.txt", "<name>_History.txt"), each matched ignoring case and
// in NFC, so case twins written on a case-sensitive folder take part too.
// Never part of it: a sync engine's conflict copies and temporary files, the
// program's own temporary files, the language files and the log.

// The project names of the table in folder's "proj.dat" (found in any case),
// deleted records left out; nullopt when there is no readable table.
std::optional<QStringList> tableProjectNames(const QString &folder);

// Files that are never backed up or restored, whatever their name holds:
// "*.sync-conflict-*", ".syncthing.*.tmp", "~syncthing~*.tmp", the
// temporary files of a copy or an atomic save ("<name>.txt." or
// "<name>.dat." and six letters), the language files and the log.
bool neverBackedUp(const QString &fileName);

// A sync engine's or this program's temporary file: scratch, never anybody's data.
bool isScratchFile(const QString &fileName);

// The rule for a folder without a readable table: every file whose
// lower-cased name holds ".txt" or ".dat" anywhere, minus neverBackedUp. A
// project named "Bulg_Trip" takes part with its three files.
bool takesPartInBackup(const QString &fileName);

// Whether a file belongs to the set of a folder with the table `projects`
// (nullopt: the folder has no readable table, takesPartInBackup decides).
class BackupSetRule {
public:
    explicit BackupSetRule(const std::optional<QStringList> &projects);
    bool takes(const QString &fileName) const;

private:
    bool byTable_ = false;
    QSet<QString> ownNames_;  // NFC, case-folded
};

// The names of the files of folder's set (their case kept), sorted by name;
// folders never take part. Empty when the folder cannot be listed or holds none.
QStringList listBackupFiles(const QString &folder);
