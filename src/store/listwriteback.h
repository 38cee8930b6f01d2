#pragma once

#include "core/heldtext.h"

#include <QString>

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

// Waits until every queued write is on disk or has failed. A write that failed
// marks its project's held list as changed again, so the next write-back tries
// it again (and "Done" tells the user when that fails too). Every operation
// that writes, replaces or releases the held list calls this first, so the
// writes reach the disk in the order they were made; so does the shutdown.
void finishListWrites();
