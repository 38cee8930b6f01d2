#pragma once

#include "store/listwriter.h"
#include "store/store.h"

#include <QString>

// Whether a write-back of a list that stays held (the page model's reload) may
// be written by the writer thread while the screen goes on. Off unless the
// program turns it on, so each write is on disk when its operation returns.
void setListWritesInBackground(Store &store, bool on);
bool listWritesInBackground(Store &store);

// Queues the write of `text` to the list file at `path` on the writer thread,
// after every write queued before it. `key` names the project whose held text it is.
void startListWrite(Store &store, const QString &path, KeptText text, const QString &key);

// Queues the write of a list whose screen closed with it ("Done"): its text is
// let go at once, and the writer thread keeps the pieces until the file is
// written. The store takes the outcome in on its own thread and then emits
// Store::closingWriteEnded: a failed write waits, changed, as it would have
// stored the list, keyed by its project, for the list to be opened again
// (openListData) or for the end of the program.
// `base` and `baseIdentity` (the text as read or last written, where the file
// stood then) go with a write that fails, so that the list, when it is saved
// later, is merged with what arrived in its file meanwhile.
void startClosingListWrite(Store &store, const QString &path, KeptText text, const QString &key,
                           KeptText base = {}, FileIdentity baseIdentity = {});

// Whether any write is queued or running, or ended without its outcome taken
// in yet (finishListWrites); does not wait.
bool listWritesUnsettled(Store &store);

// Waits until every queued write is on disk or has failed. A write that failed
// marks its project's held list as changed again, so the next write-back tries
// it again (and "Done" tells the user when that fails too); a closing write
// that failed waits to be saved (see startClosingListWrite). Every operation
// that writes, replaces or releases the held list calls this first, so the
// writes reach the disk in the order they were made; so does the shutdown.
void finishListWrites(Store &store);
