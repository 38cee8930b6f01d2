#pragma once

#include "store/heldtext.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QFile;
class QIODevice;

// Writes the pieces into device as UTF-16LE; false on a short or failed write.
bool writeKeptText(QIODevice &device, const KeptText &text);

// Replaces the list file at path with the kept text in one step (written
// straight into the atomic save, no copy of the text is made); false when it
// could not, and the old file is then whole.
bool saveKeptText(const QString &path, const KeptText &text);

// A write the writer thread was given: where, what, and the key of the
// project whose held text it is.
struct ListWrite {
    QString path;
    KeptText text;
    QString key;
    // The text the list had when it was read or last written, and where its
    // file stood then, for a list that waits to be saved: what arrived in the
    // file since is merged in before it is written.
    KeptText base = {};
    FileIdentity baseIdentity = {};
};

// Where the file at path stands now (not following a symbolic link in its
// place); size -1 when there is none.
FileIdentity fileIdentityAt(const QString &path);
// Where the file open as `file` stands now; size -1 when that cannot be told.
FileIdentity fileIdentityOf(const QFile &file);

// A closing write the writer thread could not do: what it was to store, where.
using FailedClosingWrite = ListWrite;

// What the queued writes came to since they were last taken in.
struct WriteOutcomes {
    std::vector<QString> failedKeys;  // writes of a list that stayed held
    std::vector<FailedClosingWrite> failedClosing;
    std::vector<QString> savedClosingKeys;
    // Writes of a list that stayed held, saved: where each file stood just
    // after, so that the store does not take its own save for a change.
    std::vector<std::pair<QString, FileIdentity>> savedHeld;
};

// One thread that writes the queued list files in order, owned by its Store.
// It is started by the first write and ends with its store, after the last
// queued write.
class ListWriter {
public:
    ListWriter() = default;
    ~ListWriter();
    ListWriter(const ListWriter &) = delete;
    ListWriter &operator=(const ListWriter &) = delete;

    // Queues a write. A closing write (the list's screen closed) names what
    // to call on the writer thread once its outcome can be taken in.
    void start(ListWrite write, std::function<void()> closingEnded = {});
    // Waits for every queued write; returns what the writes came to.
    WriteOutcomes finish();
    // Whether a write is queued or running, or one has ended that finish()
    // has not taken in yet; does not wait.
    bool unsettled();
    // Whether a write of the project with key `key` is queued or running, or
    // ended without its outcome taken in yet.
    bool handles(const QString &key);
    // What the newest write of the project with key `key` is to store, while
    // its file may not hold it yet: queued, running, or a closing write that
    // failed and whose outcome is not taken in yet. Nullopt when there is none.
    std::optional<KeptText> pendingText(const QString &key);
    // For tests: while held, the thread starts no queued write (the end of
    // its store still writes them all); let go before waiting on finish().
    void hold(bool held);

    bool inBackground = false;

private:
    void run();

    struct Queued {
        ListWrite write;
        std::function<void()> closingEnded;  // empty: the list stays held
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Queued> queue_;
    WriteOutcomes outcomes_;
    bool writing_ = false;
    QString writingKey_;  // the project of the write that is running
    KeptText writingText_;  // what it stores, for pendingText
    bool held_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
