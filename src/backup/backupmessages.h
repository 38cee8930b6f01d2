#pragma once

#include "backup/backupengine.h"

#include <QStringList>

// The closing messages of a backup and of a restore that listed their files,
// line by line (an empty line parts what happened from where), in the
// interface language: the Backup screen shows them in its box, and
// zorvane-cli prints them.

// What became of the files, and where they went.
QStringList backupMessageLines(const BackupResult &result);

// Whether the data was replaced, where it came from and where the replaced
// files are kept.
QStringList restoreMessageLines(const BackupResult &result);

struct RestoreSettlement;

// What the start tells of a restore that was cut off and has now been
// finished or undone (settleInterruptedRestore); empty when none was.
QStringList settledRestoreLines(const RestoreSettlement &settlement);
