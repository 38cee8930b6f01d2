#pragma once

#include "store/heldtext.h"
#include "store/store.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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
void setListWritesInBackground(Store &store, bool on);
bool listWritesInBackground(Store &store);

// A write the writer thread was given: where, what, and the key of the
// project whose held text it is.
struct ListWrite {
    QString path;
    KeptText text;
    QString key;
};

// A closing write the writer thread could not do: what it was to store, where.
using FailedClosingWrite = ListWrite;

// Queues the write of `text` to the list file at `path` on the writer thread,
// after every write queued before it. `key` names the project whose held text it is.
void startListWrite(Store &store, const QString &path, KeptText text, const QString &key);

// Queues the write of a list whose screen closed with it ("Done"): its text is
// let go at once, and the writer thread keeps the pieces until the file is
// written. The store takes the outcome in on its own thread and then emits
// Store::closingWriteEnded: a failed write is held again as it would have
// stored it, changed, once no other text is held, or waits for its list to
// be opened again (openListData) or for the end of the program.
void startClosingListWrite(Store &store, const QString &path, KeptText text, const QString &key);

// Whether any write is queued or running, or ended without its outcome taken
// in yet (finishListWrites); does not wait.
bool listWritesUnsettled(Store &store);

// Waits until every queued write is on disk or has failed. A write that failed
// marks its project's held list as changed again, so the next write-back tries
// it again (and "Done" tells the user when that fails too); a closing write
// that failed is held again or waits (see startClosingListWrite). Every operation
// that writes, replaces or releases the held list calls this first, so the
// writes reach the disk in the order they were made; so does the shutdown.
void finishListWrites(Store &store);

// What the queued writes came to since they were last taken in.
struct WriteOutcomes {
    std::vector<QString> failedKeys;  // writes of a list that stayed held
    std::vector<FailedClosingWrite> failedClosing;
    std::vector<QString> savedClosingKeys;
};

// One thread that writes the queued list files in order, owned by its Store.
// It is started by the first write and ends with its store, after the last
// queued write. `ended` is called on the writer thread after each closing
// write, once its outcome can be taken in.
class ListWriter {
public:
    explicit ListWriter(std::function<void()> ended);
    ~ListWriter();
    ListWriter(const ListWriter &) = delete;
    ListWriter &operator=(const ListWriter &) = delete;

    void start(ListWrite write, bool closing);
    // Waits for every queued write; returns what the writes came to.
    WriteOutcomes finish();
    // Whether a write is queued or running, or one has ended that finish()
    // has not taken in yet; does not wait.
    bool unsettled();

    bool inBackground = false;

private:
    void run();

    struct Queued {
        ListWrite write;
        bool closing = false;
    };
    std::function<void()> ended_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Queued> queue_;
    WriteOutcomes outcomes_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
