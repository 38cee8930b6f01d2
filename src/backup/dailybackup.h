#pragma once

#include "store/store.h"

#include <QString>

// Where the daily backups of the data folder are kept: the folder beside it
// named "<data folder>-daily-backups" ("" without a data folder). Beside and
// not inside, so it outlives a data folder that is lost, and each data folder
// has its own.
QString dailyBackupRoot(const Store &store);

enum class DailyBackupOutcome {
    Made,  // today's folder was made and older ones beyond the kept number removed
    AlreadyMadeToday,
    NothingToCopy,  // no data folder, or no file in it takes part
    Failed,  // logged; the earlier backups are as they were
};

struct DailyBackupResult {
    DailyBackupOutcome outcome = DailyBackupOutcome::NothingToCopy;
    QString folder;  // today's folder (made or meant)
    int filesFailed = 0;
};

inline constexpr int DailyBackupsKept = 7;

// Run at start-up: unless root already holds a folder of today's date
// (yyyy-MM-dd, by the program's clock), copies the data files into one, the
// same way a backup does. The folder is filled under a temporary name and
// takes its date only when every file was copied, so a dated folder is always
// whole and a failed day is tried again at the next start. After a new one is
// made, only the newest `kept` dated folders stay. A failure is written to the
// log whatever the logging setting, and never stops the caller.
DailyBackupResult makeDailyBackup(Store &store, const QString &root, int kept = DailyBackupsKept);
