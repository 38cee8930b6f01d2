#pragma once

#include "core/heldtext.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

// A piece of what a write-back stores: a run of the held units, or (length 0)
// the one unit `unit`: a mark in front of a line, the terminator.
struct KeptPiece {
    qsizetype start = 0;
    qsizetype length = 0;
    char16_t unit = 0;
    // A run of lines the review question marked: every line that begins in it
    // (at its start when startsLine, and after each CR LF in it) goes out with
    // the review mark in front, unless it is empty or begins with the done or
    // the review mark.
    bool reviewMarks = false;
    bool startsLine = false;
};

// What a write-back stores, as pieces of the held units. The units are shared,
// so the pieces stay valid while the held text goes on changing.
struct KeptText {
    std::shared_ptr<const TextUnits> units;
    std::vector<KeptPiece> pieces;
};

// Writes the pieces into device as UTF-16LE; false on a short or failed write.
bool writeKeptText(QIODevice &device, const KeptText &text);

// Replaces the list file at path with the kept text in one step (written
// straight into the atomic save, no copy of the text is made); false when it
// could not, and the old file is then whole.
bool saveKeptText(const QString &path, const KeptText &text);

// Whether a write-back of a list that stays held (the page model's reload) may
// be written by the writer thread while the screen goes on. Off unless the
// program turns it on, so each write is on disk when its operation returns.
void setListWritesInBackground(bool on);
bool listWritesInBackground();

// Queues the write of `text` to the list file at `path` on the writer thread,
// after every write queued before it. `project` is the project whose held
// text it is.
void startListWrite(const QString &path, KeptText text, int project);

// A closing write the writer thread could not do: what it was to store, where.
struct FailedClosingWrite {
    QString path;
    KeptText text;
    int project = -1;
};

// Queues the write of a list whose screen closed with it ("Done"): its text is
// let go at once, and the writer thread keeps the pieces until the file is
// written. When the write fails, the text is held again as the write would
// have stored it, changed (holdListThatFailedToClose), for its screen to show
// it again and tell the user. Either way the main thread takes the outcome in
// from its event loop and then calls the handler set below.
void startClosingListWrite(const QString &path, KeptText text, int project);

// The held text's side of finishListWrites (store/listtext.cpp): the closing
// writes that failed are held again, changed, one at a time, when no text is held.
void holdListsThatFailedToClose(std::vector<FailedClosingWrite> writes);

// Called on the main thread, from its event loop, after a closing write ended
// and its outcome was taken in.
void setClosingWritesEndedHandler(std::function<void()> handler);

// Whether any write is queued or running, or ended without its outcome taken
// in yet (finishListWrites); does not wait.
bool listWritesUnsettled();

// Waits until every queued write is on disk or has failed. A write that failed
// marks its project's held list as changed again, so the next write-back tries
// it again (and "Done" tells the user when that fails too); a closing write
// that failed holds its text again. Every operation
// that writes, replaces or releases the held list calls this first, so the
// writes reach the disk in the order they were made; so does the shutdown.
void finishListWrites();
