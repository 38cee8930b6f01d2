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
};

// Run before anything reads the data folder, by the window and by a command of
// zorvane-cli, under the instance lock: finishes or undoes a restore that was
// cut off, so the folder holds either the set from before it or the restored
// one, and says which for the caller to tell the user.
RestoreSettlement settleInterruptedRestore(const QString &dataDir);
