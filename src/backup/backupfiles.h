#pragma once

#include <QString>
#include <QStringList>

// Whether a file of the data folder takes part in backup and restore: every
// file whose lower-cased name holds ".txt" or ".dat" anywhere, except the
// language files ("lg_" and two letters, ".txt"). The log "Zorvane.log" holds
// neither piece. A project named "Bulg_Trip" takes part with its three files.
bool takesPartInBackup(const QString &fileName);

// The names of the files in folder that take part, as listed (their case
// kept), sorted by name; folders never take part. Empty when
// the folder cannot be listed or holds none.
QStringList listBackupFiles(const QString &folder);
