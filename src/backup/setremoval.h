#pragma once

#include <QString>

// The removal of a backup's replaced set, after the backup has told its
// result, and of the kept folders a restore prunes from restore-kept. Freeing
// the blocks of a set of a few hundred files costs more than copying it did (a
// file system mounted with "discard" trims every freed block), and nothing
// depends on it: the new set is in place and durable, and the old one sits
// under a name of its own that the next settle removes, should the process
// end first. So it is handed to a thread of the process's own, one removal
// after the other.

// Hands the folder at path (a whole tree, under a name no backup or restore
// fills) to the removal thread and returns at once; a folder already waiting
// or under way there is not taken twice.
void removeInBackground(const QString &path);

// Waits until every folder handed over is gone. A backup or restore runs it
// first (its settle might otherwise meet a tree half removed), zorvane-cli
// before it exits and the window at its shutdown; the process's end waits in
// any case.
void finishBackgroundRemovals();

// Whether a removal handed over is still at work.
bool backgroundRemovalRunning();

// For tests, to see what a run handed over before it is gone: while held, the
// thread begins no folder handed over (one under way is finished), and
// finishBackgroundRemovals waits only for that one. Letting go starts on the
// folders waiting.
void holdBackgroundRemovals(bool held);
