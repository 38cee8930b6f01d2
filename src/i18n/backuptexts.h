#pragma once

#include <QString>

// What the Backup screen says beyond the interface texts: the lines it adds to
// "Backup finished." and "Restore finished.", what it says when a restore
// changed nothing, and the progress window's label; and what the start says
// of a restore that was cut off and has been finished or undone. A text with "%1" takes
// one argument (a number or a folder). ProgressRestore stays last: the text
// tables are sized by it.
enum class BackupText {
    OneFileNotCopied,
    FilesNotCopied,  // %1: how many
    BackupFolder,  // %1: the folder
    KeptFolder,  // %1: the folder
    TableNotSaved,
    BackupCancelled,
    BackupNotChanged,  // a backup that could not put its new set in place
    RestoreNotDone,
    RestoreCancelled,
    RestoreLeftForNextStart,  // the switch stopped half-way; the next start finishes it
    SettledRestoreFinished,  // said at the start, with KeptFolder when files were kept
    SettledRestoreUndone,
    SettledRestoreIncomplete,  // it could not be finished now; the next start tries again
    ProgressBackup,
    ProgressRestore,
};

// The text in the current language (interfaceLanguage() 1 German, 2 Italian,
// 3 French, any other English), built in like the refusal reasons: no
// language file is needed.
QString backupText(BackupText text);

// "1 file could not be copied." or "N files could not be copied."
QString filesNotCopiedText(int count);
