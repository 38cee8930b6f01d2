#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A restore switches its files in through the data folder's "restore-kept/"
// (on the data files' own file system, so every step is a rename, and one
// folder a sync engine can be told to leave alone):
//
//   restore-kept/.incoming-<stamp>/   the backup's files, under the names of
//                                     the data files they replace, synced
//   restore-kept/<stamp>/             the data files they replace, moved
//                                     there one by one during the switch
//   restore-kept/restore-in-progress  the journal: the stamp and every name
//                                     switched. It is written atomically and
//                                     durably before the first data file is
//                                     moved, and removed once the last one is
//                                     in and synced; while it is there the
//                                     restore counts as made, and whoever
//                                     starts next finishes it.
//   restore-kept/.gone-<stamp>/       a kept folder past the newest
//                                     RestoresKept, renamed so on its way
//                                     out and removed on the removal thread
//                                     (backup/setremoval.h); one that a kill
//                                     left is removed by the next settle
//
// <stamp> is the restore's local time, yyyy-MM-dd_HHmmss, with "_2", "_3"...
// added when a restore in the same second took that name.

QString restoreKeptPath(const QString &dataDir);
QString restoreJournalPath(const QString &dataDir);
QString stagingFolderPath(const QString &dataDir, const QString &stamp);
QString keptFolderPath(const QString &dataDir, const QString &stamp);

inline constexpr QStringView StagingPrefix = u".incoming-";
inline constexpr QStringView RetiredPrefix = u".gone-";

struct RestoreJournal {
    QString stamp;
    QStringList targets;  // the data files' names, as the folder lists them
};

// Writes the journal (a temporary file, synced, renamed into place, and
// restore-kept synced); false when it is not durably in place.
bool writeRestoreJournal(const QString &dataDir, const RestoreJournal &journal);

// The journal; nullopt when it cannot be read or is not one this program wrote.
std::optional<RestoreJournal> readRestoreJournal(const QString &dataDir);

// Removes the journal and syncs restore-kept; false when it stays.
bool removeRestoreJournal(const QString &dataDir);

// The names of the dated kept folders of restore-kept, oldest first.
QStringList keptFolderNames(const QString &dataDir);

// Retires the dated kept folders beyond the newest `kept`: each is renamed to
// ".gone-<stamp>" and removed on the removal thread, so the caller does not
// wait for freeing a whole set (where the name is taken or the rename fails,
// it is removed here). The rename is not synced: undone by a crash, it leaves
// a kept folder that the next prune retires again.
void pruneKeptFolders(const QString &dataDir, int kept);

inline constexpr int RestoresKept = 5;

// Puts one staged file in place, as far as it is not yet: the data file of
// that name (a regular file or a link) into the kept folder unless it was
// moved there before, then the staged file onto the data file's name. Done
// again after a crash, it goes on where the first try stopped. False when a
// rename failed, or something other than a file stands in the data file's place.
bool switchInStagedFile(const QString &dataDir, const QString &stamp, const QString &target);

// The merge's doubts (".zorvane-merge-doubts", store/mergedoubts.h) name
// lines of the set they were noted on: left beside a restored set they would
// take lines out of its lists. The switch moves the record into the kept
// folder with the files it replaced (or removes it where there is none, or
// the move fails), after the last staged file is in and before the journal
// goes, so a settle that finishes the switch moves it too. Done again, it
// finds nothing to move. False when the record stays in the data folder.
bool setAsideMergeDoubts(const QString &dataDir, const QString &stamp);
