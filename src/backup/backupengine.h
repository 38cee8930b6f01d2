#pragma once

#include "store/store.h"

#include "backup/backuptarget.h"

#include <QString>
#include <QStringList>

#include <functional>

// How far a backup or restore has come. A step is one file copied. Bytes are
// those read so far of all steps.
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
    // Every file was tried. After a backup with filesFailed above 0 the new
    // set was not put in place (nothingChanged); a restore that finishes has
    // replaced or created every file.
    Finished,
    // The source folder is missing or holds no file that takes part (for a
    // restore: no backup was made there). Nothing was changed.
    NothingToCopy,
    // Cancelled through the progress callback; nothing was changed.
    Cancelled,
    // A restore in which a file could not be copied or switched in, or a
    // changed list could not be written to its file before the restore:
    // nothing was changed (unless switchLeftForNextStart).
    NotRestored,
};

// What a backup or restore did, for the caller to tell the user.
struct BackupResult {
    BackupOutcome outcome = BackupOutcome::NothingToCopy;
    QString folder;  // the backup folder used
    int filesListed = 0;  // files of the source folder that take part
    int filesCopied = 0;  // files of the set put in place
    int filesFailed = 0;
    QStringList failedFiles;  // their names, as listed
    // Restore: the dated folder that holds the data files it replaced, as
    // they were ("" when none was replaced).
    QString keptFolder;
    // The project table was changed and could not be saved first, so the
    // backup holds the project file as it was last saved.
    bool projectTableUnsaved = false;
    // What the run writes to (the backup folder for a backup, the data
    // folder for a restore) is byte for byte as it was before: the run
    // failed or was cancelled before its new set was put in place. For a
    // backup the screen says so ("Nothing was changed in the backup"): the
    // last good backup is whole. It is also set when a file could be copied
    // but the set could not be made durable or put in place (filesFailed 0).
    bool nothingChanged = false;
    // Restore: a rename of the switch failed and what was switched could not
    // be put back either. The journal stays, the data folder holds part of
    // each set until the next start (settleInterruptedRestore) finishes it.
    bool switchLeftForNextStart = false;

    // 1 when the source folder was listed, whatever became of the copies; 0
    // when there was nothing to copy.
    int listed() const { return outcome == BackupOutcome::NothingToCopy ? 0 : 1; }
    // A backup or restore that put its whole new set in place.
    bool complete() const
    {
        return outcome == BackupOutcome::Finished && filesFailed == 0 && !nothingChanged;
    }
};

enum class BackupDirection { Backup, Restore };

// Backs up into, or restores from, the backup folder that backupTarget
// chooses among places (backupFolderPath). After a restore that finished the
// caller reloads the project table with getProjectData; projectsDirty has
// already been cleared when the project file was restored, so the reload reads
// the restored file.
BackupResult backupData(Store &store, int backupTarget, BackupDirection direction,
                        const BackupPlaces &places, const BackupProgressCallback &progress = {});

// Backs up the data folder's set (backup/backupfiles.h) into folder as a
// whole new set. A changed project table is saved first.
BackupResult backupToFolder(Store &store, const QString &folder,
                            const BackupProgressCallback &progress = {});

// The copy of backupToFolder once the store is settled (its lists written and
// its table saved): it reads only the files of dataDir and touches no Store
// nor anything else of the process, so it may run on a thread of its own
// while the store's thread waits or goes on with other work. The progress
// callback is heard on that thread.
//
// The set is copied into folder as a whole new one, which replaces what was
// there only once all of it is in: settleBackupFolder first. Where there is
// no folder yet it is filled in place, holding a mark ".zorvane-unfinished"
// until the set is whole and durable (the daily backup fills a folder of its
// own this way, and renames it itself). Else the files are copied into
// ".<name>-new" beside folder, made durable in one batch, then
// that folder takes folder's place in one step (renameat2 RENAME_EXCHANGE;
// where the file system cannot exchange, a FAT card, the old folder is
// renamed to ".<name>-old" and the new one to folder). The old set is then
// renamed to ".<name>-gone-<process>-<number>" and removed on a thread of its
// own after this returns (backup/setremoval.h), so the caller can tell the
// result at once. Folder then holds the set as it stands: the
// files of projects deleted since are not carried over. Whatever else the
// old folder held, not the program's (neither of its table nor of the new
// one, nor a temporary file), is carried into the new one, so nothing of the
// user's goes. A copy that fails leaves folder byte for byte as it was
// (nothingChanged), and the other copies are still tried so the result names
// every file that failed.
BackupResult backupDataFolder(const QString &dataDir, const QString &folder,
                              const BackupProgressCallback &progress = {});

// Puts folder right after a backup into it was cut off: a folder that still
// holds the unfinished mark is removed; folder missing with
// ".<name>-old" beside it means the old set was renamed away, which happens
// only once ".<name>-new" is complete, so that one takes the name (else the
// old one goes back); with folder in place a "-old" is removed, and so is
// any "-new" (an unfinished fill, or the old set after an exchange), and
// every "-gone-" set whose removal a kill cut off. It first waits for the
// removals this process handed to its thread (finishBackgroundRemovals).
// backupDataFolder and restoreFromFolder run it first.
void settleBackupFolder(const QString &folder);

// Copies the set of folder (by the backup's own table) back into the data
// folder, all or nothing, also through a crash (backup/restorejournal.h): each
// file replaces the data file of the same name in any case (the one the
// program opens) or is created under its name as listed. Every file is first
// copied into restore-kept/.incoming-<stamp>/ under its target's name and the
// batch synced; then the journal is written, and each data file is moved into
// restore-kept/<stamp>/ and its staged file renamed into its place; then the
// folders are synced and the journal removed, and restore-kept keeps the
// newest RestoresKept dated folders (the older ones are removed on the
// removal thread, backup/setremoval.h, after this returns). A rename that
// fails puts back what was switched. The changed lists not yet on disk
// (writeBackUnsavedLists) and a changed project table are saved first, so the
// kept files are what the user last saw; while such a list cannot be written,
// nothing is restored. A restore cut off earlier is settled first
// (settleInterruptedRestore).
BackupResult restoreFromFolder(Store &store, const QString &folder,
                               const BackupProgressCallback &progress = {});

// True while a backup or restore is copying the files of store's folder. The
// progress callback may let events through meanwhile (a progress window does),
// and work on the data that arrives with them, such as a command of
// zorvane-cli, waits until the copy has finished: a line added halfway would
// be missing from the backup or replaced by the restore.
bool backupRunning(const Store &store);
