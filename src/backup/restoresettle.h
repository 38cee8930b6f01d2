#pragma once

#include <QString>

// What the start found of a restore that was cut off (the program killed, the
// machine down) while it put the restored files in place.
enum class SettledRestore {
    None,  // no restore was under way
    Finished,  // it had gone far enough to be finished: the restored set is in place
    Undone,  // it had not: the data folder is as it was before it
};

struct RestoreSettlement {
    SettledRestore outcome = SettledRestore::None;
    QString keptFolder;  // Finished: where the replaced files were kept
    // Finished, but a file could not be switched in now (a rename failed): the
    // journal stays, the data folder holds part of each set, and the next
    // settle tries again.
    bool switchIncomplete = false;
};

// Run before anything reads the data folder, by the window and by a command of
// zorvane-cli, under the instance lock: finishes or undoes a restore that was
// cut off, so the folder holds either the set from before it or the restored
// one, and says which for the caller to tell the user.
//
// The journal (backup/restorejournal.h) is the restore's commit point. With
// none, the switch never began: what a restore left in restore-kept (its
// staging folder, a kept folder still empty) is removed and the outcome is
// None, the data folder untouched. With one, every file still staged is
// switched in (going on where the cut-off switch stopped), the folders are
// synced, and the journal and the staging folder removed: Finished.
//
// A journal that is there but cannot be read (a bad sector) was still whole
// when it got its name, as it is saved atomically, so the switch may have
// begun and undoing it is not possible: which data files were new is written
// only there. Finishing it needs no list, since every file not yet switched
// still lies in the staging folder under its target's name, and the stamp in
// that folder's name names the kept folder: it is finished from the staging
// folder's listing and told Finished too. A staging folder that is gone altogether had all
// its files switched in. So a switch once begun is always finished, and this
// settle never tells Undone: a restore that had not begun its switch left no
// journal, and is None.
//
// Also removes the temporary copies a copy cut off leaves beside the data
// files (".zorvane-copy-" and six letters), and hands to the removal thread
// (backup/setremoval.h) the kept folders a prune renamed for removal
// (".gone-<stamp>") whose removal the process's end cut off.
RestoreSettlement settleInterruptedRestore(const QString &dataDir);
