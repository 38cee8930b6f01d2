#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// What another program (a sync engine bringing another machine's changes)
// did to the files of the held list and of the project table, once taken in.
struct TakenInChanges {
    bool listChanged = false;  // the held list was read again or merged with its file
    bool tableChanged = false;  // projects came, went or were counted on elsewhere
    // Open counts put right from lists that had not been counted since the
    // table was read: the table is shown afresh, but nothing came from elsewhere.
    bool countsCorrected = false;
    // Lines changed differently here and elsewhere: both were kept, the other
    // side's marked for review; their texts, for the notice.
    QStringList keptTwice;
    bool any() const { return listChanged || tableChanged; }
};

// Looks at the held list's file and at proj.dat, and where either is no longer
// what the store last read or wrote, takes the change in: an unchanged held
// text is read again, a changed one merged with the file (base, ours, theirs),
// the table merged record by record. Costs a stat of each file when nothing
// changed.
TakenInChanges takeInChangesFromDisk(Store &store);

// The file a sync engine's conflict copy is a copy of, by its name alone
// ("Home.sync-conflict-20261230-223240-ABCDEFG.txt" -> "Home.txt"); nullopt
// for any other name.
std::optional<QString> conflictCopyOriginal(const QString &fileName);

// Whether a file name is one of a sync engine's temporary files, which it
// writes beside a file and renames over it once whole
// (".syncthing.Home.txt.tmp", "~syncthing~Home.txt.tmp"); never a data file.
bool isSyncEngineTemporaryName(QStringView fileName);

// Merges the conflict copy at copyPath into the file it is a copy of (every
// line of the copy that the file lacks goes in at its place); true when that
// file now holds all of it, and the caller may move the copy to the trash.
bool mergeConflictCopy(Store &store, const QString &copyPath);

// What became of one conflict copy that mergeConflictCopies looked at.
struct MergedCopy {
    enum Outcome {
        Trashed,  // merged into its file and moved to the desktop trash
        Kept,  // merged, but there is no trash: it stays where it was
        NotMerged,  // could not be merged: it stays, untouched
    };
    QString name;
    Outcome outcome = NotMerged;
};

// The sync engine's conflict copies among `names` (files of the data folder,
// any others passed over) merged into their files, each then moved to the
// trash; a copy is never deleted. Histories and archives go first, then the
// lists (whose merge reads the histories to tell a completion from an
// addition), proj.dat last (its counts recounted from the merged lists), each
// kind in the order of the names, so every machine that merges the same copies
// writes the same files.
std::vector<MergedCopy> mergeConflictCopies(Store &store, QStringList names);
