#pragma once

#include "store/store.h"

#include "backup/backuptarget.h"

#include <QString>
#include <QStringList>

#include <functional>

// How far a backup or restore has come. A step is one file copied; a restore
// also counts each data file it keeps before replacing it. Bytes are those
// read so far of all steps.
struct BackupProgress {
    int filesDone = 0;
    int filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
};

// Heard before the first file, after every file and after every megabyte
// within a file; returning false cancels.
using BackupProgressCallback = std::function<bool(const BackupProgress &)>;

enum class BackupOutcome {
    // Every file was tried. After a backup filesFailed of them could not be
    // copied (their old copies in the backup folder are whole); a restore that
    // finishes has replaced or created every file.
    Finished,
    // The source folder is missing or holds no file that takes part (for a
    // restore: no backup was made there). Nothing was changed.
    NothingToCopy,
    // Cancelled through the progress callback. A backup leaves the files it had
    // copied, each whole; a restore has changed nothing.
    Cancelled,
    // A restore in which a file could not be copied, or a changed list could
    // not be written to its file before the restore: nothing was changed.
    NotRestored,
};

// What a backup or restore did, for the caller to tell the user.
struct BackupResult {
    BackupOutcome outcome = BackupOutcome::NothingToCopy;
    QString folder;  // the backup folder used
    int filesListed = 0;  // files of the source folder that take part
    int filesCopied = 0;
    int filesFailed = 0;
    QStringList failedFiles;  // their names, as listed
    // Restore: the dated folder that holds the data files it replaced, as
    // they were ("" when none was replaced).
    QString keptFolder;
    // The project table was changed and could not be saved first, so the
    // backup holds the project file as it was last saved.
    bool projectTableUnsaved = false;

    // 1 when the source folder was listed, whatever became of the copies; 0
    // when there was nothing to copy.
    int listed() const { return outcome == BackupOutcome::NothingToCopy ? 0 : 1; }
    // A backup or restore that copied every file.
    bool complete() const { return outcome == BackupOutcome::Finished && filesFailed == 0; }
};

enum class BackupDirection { Backup, Restore };

// Backs up into, or restores from, the backup folder that backupTarget
// chooses among places (backupFolderPath). After a restore that finished the
// caller reloads the project table with getProjectData; projectsDirty has
// already been cleared when the project file was restored, so the reload reads
// the restored file.
BackupResult backupData(Store &store, int backupTarget, BackupDirection direction,
                        const BackupPlaces &places, const BackupProgressCallback &progress = {});

// Copies every file of the data folder that takes part into folder (created
// when missing), each atomically, under its name as listed. A changed project
// table is saved first. A copy that fails leaves the old copy whole and the
// others are still made.
BackupResult backupToFolder(Store &store, const QString &folder,
                            const BackupProgressCallback &progress = {});

// The copy of backupToFolder once the store is settled (its lists written and
// its table saved): it reads only the files of dataDir and touches no Store,
// so it may run on a thread of its own while the store's thread waits or goes
// on with other work. The progress callback is heard on that thread.
BackupResult backupDataFolder(const QString &dataDir, const QString &folder,
                              const BackupProgressCallback &progress = {});

// Copies every file of folder that takes part back into the data folder, all
// or nothing: each replaces the data file of the same name in any case (the
// one the program opens) or is created under its name as listed. Every file is
// first copied into a temporary file beside its target, and the data files to
// be replaced into a dated folder restore-kept/yyyy-MM-dd_HHmmss/ of the data
// folder; only when all of that succeeded are the temporary files renamed over
// the data files. The changed lists not yet on disk (writeBackUnsavedLists)
// and a changed project table are saved first, so the kept files are what the
// user last saw; while such a list cannot be written, nothing is restored.
BackupResult restoreFromFolder(Store &store, const QString &folder,
                               const BackupProgressCallback &progress = {});

// True while a backup or restore is copying the files of store's folder. The
// progress callback may let events through meanwhile (a progress window does),
// and work on the data that arrives with them, such as a command of
// zorvane-cli, waits until the copy has finished: a line added halfway would
// be missing from the backup or replaced by the restore.
bool backupRunning(const Store &store);
