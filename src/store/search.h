#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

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
    bool held = false;  // the list as the store holds it, not its file
};

// A found line: file `file` of the index (FindIndex::source), line `line` of
// it, counted as the loader counts a file's lines (for the held list, as the
// item list numbers them).
struct FoundLine {
    int file = -1;
    int line = -1;
};

// The lines of every list, archive and history of a store, folded once, so
// every search after costs a scan of folded bytes. The held list counts as it
// stands, unsaved changes included.
class FindIndex {
public:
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

    int fileCount() const { return int(files_.size()); }
    const FindSource &source(int file) const { return files_[size_t(file)].source; }
    int lineCount(int file) const;
    // Line `line` of file `file` as it stands, marks included.
    QStringView line(int file, int line) const;
    // The units read and folded, for the memory goal.
    qsizetype unitsHeld() const;

    // The lines of each file that hold every word of the query, ascending;
    // with `within` (a former result of a query that this one narrows) only
    // those lines are looked at. Files are searched side by side on as many
    // threads as there are cores when there is much to search.
    std::vector<std::vector<int>> search(const FindQuery &query,
                                         const std::vector<std::vector<int>> *within) const;

    struct File {
        FindSource source;
        QString text;
        std::vector<std::pair<quint32, quint32>> lines;  // start and end in text
        QByteArray folded;  // every line's folded bytes, each followed by '\n'
        std::vector<quint32> foldedStarts;  // where each line's bytes begin; one more at the end
    };

private:
    void rebuildHeld(Store &store, File &file);
    void buildFiles(Store &store, std::vector<File *> &toRead);

    std::vector<File> files_;
    QString firstKey_;
    bool listsOnly_ = false;
};

// Find as a screen or the command line uses it: the index while it is open,
// the query and what it found, in the order shown (open lists, archives,
// histories newest first).
class Finder {
public:
    explicit Finder(Store &store) : store_(store) { }

    // From now on the files are searched (see FindIndex::build for the
    // order); the index is built by the first search for something, so the
    // first search is the one that reads the files.
    void open(const QString &firstKey = {}, bool listsOnly = false);
    // Lets go of the index and the results.
    void close();
    bool isOpen() const { return open_; }
    bool isBuilt() const { return built_; }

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
};
