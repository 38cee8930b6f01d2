#pragma once

#include "store/heldtext.h"
#include "store/store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Find: every list, archive and history of a data folder searched for what
// the user types, as Find (the window) and `zorvane-cli find` show it.
//
// Matching ignores case and accents: both sides are folded unit by unit (the
// canonical decomposition without its combining marks, case-folded, "ß" as
// "ss"), so "e" finds "é", "è" and "ê", and "strasse" finds "Straße". A query
// character that carries an accent finds only that accent ("é" finds "É" but
// not "e"). Words find the lines that hold all of them, in any order; a
// "quoted phrase" is one word, spaces included.

// One word of a query, folded.
struct FindTerm {
    // What the scan looks for: one byte for each folded unit of the word (a
    // unit outside Latin-1 is one byte that stands for any such unit).
    QByteArray loose;
    // For each byte of `loose`, what the line's unit there must be besides:
    // its fold (strict: with its accent; else without) is `unit`; 0 for
    // nothing more. Empty when no byte asks for more.
    struct Exact {
        char16_t unit = 0;
        bool strict = false;
        bool operator==(const Exact &) const = default;
    };
    std::vector<Exact> exact;
};

struct FindQuery {
    std::vector<FindTerm> terms;
    bool isEmpty() const { return terms.empty(); }
};

// The query of what the user typed: words split at blanks, a quoted part one
// word (a quote left open runs to the end).
FindQuery parseFindQuery(QStringView text);

// True when every line that `after` finds is also found by `before` (each
// word of `before` lies within a word of `after`), so a search for `after`
// only needs to look at what `before` found.
bool queryNarrows(const FindQuery &before, const FindQuery &after);

// The part of a line that is searched and shown: the line without the done
// and review marks in front.
QStringView searchedPart(QStringView line);

// Whether `text` (a line's searched part) holds every word of the query;
// false for an empty query.
bool lineMatches(const FindQuery &query, QStringView text);

// Where the words of the query lie in `text`, as (start, length) in its
// units, in order and without overlaps; for the highlight. A text with
// combining marks is matched in NFC, so the ranges are those of
// text.normalized(NFC), which is what a row shows.
std::vector<std::pair<qsizetype, qsizetype>> matchedRanges(const FindQuery &query,
                                                           QStringView text);

// Which file a found line lies in.
struct FindSource {
    int kind = ListKindList;  // a ListKind
    QString key;  // the project's key
    QString name;  // the project's name as the table holds it
    QString fileName;  // the file's name in the data folder
    // the list as the store holds it (or as its write on the writer thread
    // stores it, or as it waits to be saved), not its file
    bool held = false;
};

// A found line: file `file` of the index (FindIndex::source), line `line` of
// it, counted as the loader counts a file's lines (for the held list, as the
// item list numbers them).
struct FoundLine {
    int file = -1;
    int line = -1;
};

class FindArena;

// The lines of every list, archive and history of a store, folded once, so
// every search after costs a scan of folded bytes. Only the folded bytes are
// kept, with where each line lies in its file: a line is read back from the
// file when it is shown. The held list, a list whose closing write is still
// on the writer thread, and a list that waits to be saved after a failed
// write, count as they stand: their text is kept.
//
// A build is made in three steps, so that the reading can run on a thread of
// its own: plan (on the store's thread: which files, where, and the held
// texts), read (any thread: nothing of the store is touched) and install
// (the store's thread again).
class FindIndex {
public:
    struct File;
    // What one build or refresh reads.
    struct Job {
        std::vector<File> files;
        std::vector<int> places;  // for a refresh: the place in the index of each file
        bool whole = true;
        std::atomic<int> read {0};  // files read so far
        std::atomic<bool> stop {false};  // set to give up
    };

    // Reads every project's files: the lists first, then the archives, then
    // the histories, each group in table order with the project whose key is
    // firstKey first. With listsOnly the archives and histories are left out.
    void build(Store &store, const QString &firstKey = {}, bool listsOnly = false);
    // Reads again the files named (by their name in the data folder) and,
    // when heldChanged, the held list, or all of them when the table changed.
    void refresh(Store &store, const QStringList &changedNames, bool heldChanged,
                 bool tableChanged);
    // Lets go of everything read, giving the memory back.
    void clear();

    // The three steps of build and refresh: planBuild and planRefresh on the
    // store's thread (planRefresh: nullptr when nothing is to be read),
    // readJob on any, install on the store's thread; a job given up (stop)
    // is not installed.
    std::unique_ptr<Job> planBuild(Store &store, const QString &firstKey, bool listsOnly);
    std::unique_ptr<Job> planRefresh(Store &store, const QStringList &changedNames,
                                     bool heldChanged, bool tableChanged);
    static void readJob(Job &job);
    void install(std::unique_ptr<Job> job);

    int fileCount() const;
    const FindSource &source(int file) const;
    int lineCount(int file) const;
    // Line `line` of file `file` as it stands, marks included; read back from
    // its file (a file changed since it was read gives its line of that
    // number now, until the change is followed).
    QString line(int file, int line) const;
    // Lines are read back from the files as they stand from now on (a file
    // kept open for the next line is opened again).
    void readBackAfresh();
    // The first marker line of a list file; its line count when there is none.
    int markerLine(int file) const;
    // The bytes the index holds, for the memory goal.
    qsizetype bytesHeld() const;

    // The lines of each file that hold every word of the query, ascending;
    // with `within` (a former result of a query that this one narrows) only
    // those lines are looked at. Files are searched side by side on as many
    // threads as there are cores when there is much to search.
    std::vector<std::vector<int>> search(const FindQuery &query,
                                         const std::vector<std::vector<int>> *within) const;

    FindIndex();
    ~FindIndex();
    FindIndex(const FindIndex &) = delete;
    FindIndex &operator=(const FindIndex &) = delete;

private:
    struct ReadBack;
    std::vector<File> files_;
    QString firstKey_;
    bool listsOnly_ = false;
    std::unique_ptr<ReadBack> readBack_;
};

// One file of the index: where it lies, and its folded lines in memory the
// index holds (its arena).
struct FindIndex::File {
    FindSource source;
    QString path;  // the file read, and read back from
    FileIdentity identity;  // where it stood when it was read
    QString text;  // a held text's units; empty for a file on disk
    bool unitsAtTwice = false;  // UTF-16 on disk: unit n lies at byte 2n
    int lines = 0;
    int markerLine = -1;
    const quint32 *unitStarts =
        nullptr;  // where each line begins in the units; one more at the end
    const quint32 *foldedStarts = nullptr;  // where each line's bytes begin; one more at the end
    const char *folded = nullptr;  // every line's folded bytes, each followed by '\n'
    // The units outside ASCII where the folded bytes lie, ascending by place:
    // what the accents a query asks for are checked against.
    const quint32 *specialAt = nullptr;
    const char16_t *specialUnits = nullptr;
    quint32 specials = 0;
    std::shared_ptr<FindArena> memory;
};

// For tests: while held, a reading on a thread of its own (see
// Finder::readInBackground) waits before it reads anything; closing the
// Finder still stops it at once.
void holdFindReading(bool hold);

// Find as a screen or the command line uses it: the index while it is open,
// the query and what it found, in the order shown (open lists, archives,
// histories newest first).
class Finder {
public:
    explicit Finder(Store &store) : store_(store) { }
    ~Finder();

    // From now on the files are searched (see FindIndex::build for the
    // order); the index is built by the first search for something, so the
    // first search is the one that reads the files.
    void open(const QString &firstKey = {}, bool listsOnly = false);
    // Lets go of the index and the results; a build under way is stopped
    // and waited for.
    void close();
    bool isOpen() const { return open_; }
    bool isBuilt() const { return built_; }

    // From now on the index is read on a thread of its own: a search that
    // needs it starts the reading and finds nothing until it is read; then
    // `ready` is called on that thread, and the owner calls takeRead() on its
    // own. Changes followed meanwhile are read after it, the same way.
    void readInBackground(std::function<void()> ready);
    bool isReading() const { return job_ != nullptr; }
    // How much of the reading under way is done, from 0 to 1.
    double readingDone() const;
    // Installs what the thread read and searches for the query; false when
    // nothing was read yet.
    bool takeRead();

    // Searches for `text`; a query that narrows the last one only looks at
    // what that one found.
    void setQuery(QStringView text);
    const FindQuery &query() const { return query_; }
    QString queryText() const { return text_; }

    // Changes taken in from disk (or made by a command): the files named, the
    // held list and the table are read again, and the query searched afresh.
    void followChanges(const QStringList &changedNames, bool heldChanged, bool tableChanged);

    int count() const { return count_; }
    FoundLine at(int row) const;
    const FindIndex &index() const { return index_; }

private:
    void search(bool narrow);
    void startReading(std::unique_ptr<FindIndex::Job> job);
    void stopReading();

    Store &store_;
    FindIndex index_;
    bool open_ = false;
    bool built_ = false;
    QString firstKey_;
    bool listsOnly_ = false;
    QString text_;
    FindQuery query_;
    std::vector<std::vector<int>> hits_;
    std::vector<qsizetype> rowStarts_;  // the first row of each file's hits; one more at the end
    int count_ = 0;
    // Reading in the background.
    std::function<void()> ready_;
    std::unique_ptr<FindIndex::Job> job_;
    std::unique_ptr<std::thread> reader_;
    std::atomic<bool> jobDone_ {false};
    QStringList pendingNames_;
    bool pendingHeld_ = false;
    bool pendingTable_ = false;
};
