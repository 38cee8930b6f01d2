#pragma once

#include "store/heldtext.h"
#include "store/store.h"

#include <QByteArray>
#include <QChar>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>

inline constexpr QStringView BacklogMarker = u"-----";
inline constexpr int ListItemMaxUnits = 259;  // a line copy is cut to this many units
// The units a list file is read in at a time (2 MB), each indexed as it
// arrives: few enough that they are still in the processor's cache then,
// enough that the reads themselves cost next to nothing.
inline constexpr qsizetype ListReadUnits = 1024 * 1024;

// Loads a project's list (kind 0, with the marker added when missing and
// openCount recounted), history (1) or archive (2) into store.list. A changed
// text held before is written back to its own project's file first.
// Returns listItemCount, 0 when nothing was loaded.
int getListData(Store &store, int project, int kind);

// The text of the project's file of `kind`, read and decoded as getListData
// reads it (byte-order mark kept, a last line given its line end), without
// holding it: the held text stays as it is. nullopt when the file does not
// exist, cannot be read or is no regular file (a symbolic link is not followed).
std::optional<QString> readListFileText(const Store &store, int project, int kind);

// A block of units that one reader fills again and again: reading many files
// into it touches no fresh memory after the first.
class UnitBuffer {
public:
    // Room for `units` units at least; what was held before is not kept.
    char16_t *reserve(qsizetype units);
    const char16_t *data() const { return units_.get(); }
    qsizetype size() const { return size_; }
    void setSize(qsizetype size) { size_ = size; }
    QStringView view() const { return QStringView(units_.get(), size_); }

private:
    std::unique_ptr<char16_t[]> units_;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
};

// The units of the list, history or archive file open as `file` (from its
// start), read and decoded as getListData reads it, into `into`; false when
// it cannot be read; `asStored` is set when unit n of it is the file's bytes
// 2n and 2n + 1 (UTF-16 with its mark). Safe on any thread.
bool readListFileInto(QIODevice &file, UnitBuffer &into, bool *asStored = nullptr);

// Counts the held text's lines (CRs less one) and finds the marker; for kind 0
// appends the marker line when there is none.
int getListItemCount(Store &store, int kind);

// A copy of line `line`, cut to 259 units; nullopt when there is no such line
// (and when no text is held, which also writes the exception note).
std::optional<QString> getListItem(Store &store, int line);

// One line of the held text as it stands, read in place without a copy: the
// mark put in front of it since the load (null: none) and its own units after
// the mark. Valid until the text is changed or released.
struct ListLine {
    QChar mark;
    QStringView units;

    bool isEmpty() const { return mark.isNull() && units.isEmpty(); }
    qsizetype size() const { return (mark.isNull() ? 0 : 1) + units.size(); }
    QChar front() const
    {
        return !mark.isNull() ? mark : units.isEmpty() ? QChar() : units.front();
    }
    bool startsWith(QChar unit) const { return !isEmpty() && front() == unit; }
    // The line as one text, cut to maxUnits units when maxUnits is not negative.
    QString copy(qsizetype maxUnits = -1) const;
};

// Line `line` in place; nullopt when there is no such line or no text is held.
std::optional<ListLine> listLine(Store &store, int line);

// The whole of line `line`, uncut; nullopt when there is no such line or no text.
// For operations that carry an item on (moving it to the end, archiving it), so
// a long item is never shortened.
std::optional<QString> wholeListLine(Store &store, int line);

// Writes the held list back to its project's file without its done lines,
// atomically. 1 written (the text is released), 0 not (the text stays held and marked changed).
// A write still running on the writer thread is waited for first.
int writeListData(Store &store, int project);

// The bytes of a list file holding `lines`: the byte-order mark, then every
// line as UTF-16LE followed by CR LF. Every list, archive and history file the
// store creates is formed here; a write-back stores the held text's kept runs
// as they are (store/listwriteback.h), which gives these bytes for its lines.
QByteArray listFileBytes(const QList<QStringView> &lines);

// Releases the held text without writing it (after any write of it still running).
void releaseListText(Store &store);

// The list of `project` as its screen opens: a changed text of it that is
// still held, or one whose closing write failed and waits to be saved, is
// shown as it is held, and written back when the screen closes; any other is
// loaded (getListData). A changed list of another project that is held and
// cannot be written goes to wait, keyed by its project, instead of standing in
// for this one. Returns listItemCount; the held text is this project's or none.
int openListData(Store &store, int project);

// The held list as its screen closes ("Done"): written back when it changed,
// and let go. With writes in the background the write is queued for the
// writer thread and the text let go at once (startClosingListWrite). False
// when the write failed on the spot: the text stays held, changed.
bool closeListText(Store &store, int project);

// Writes the held list back now and keeps holding it, as a write-back of the
// page model does but never in the background: for a change that is answered
// as done (a command of zorvane-cli) only once it is on disk. True when it
// was stored or nothing had changed; false: the text stays held, changed.
bool writeHeldListNow(Store &store);

// Whether the held text is the changed list of `project`.
bool holdsChangedListOf(const Store &store, int project);

// Whether the list of the project with key `key` could not be written as its
// screen closed and waits, changed, for its screen or the end of the program.
bool listWaitsToBeSaved(const Store &store, const QString &key);

// For the end of the program, and before a restore: waits for the queued
// writes, then writes back a changed list that is held and every list that
// waits to be saved. False when one could not be written; it stays held or
// waiting.
bool writeBackUnsavedLists(Store &store);

// Writes the list of the project with key `key` that waits to be saved, if
// one does, so that its file holds the user's change before anything else
// works on the file. True when none waits (any more); false: it still waits.
bool saveWaitingList(Store &store, const QString &key);

// Lets go of the held text and of the lists waiting to be saved whose project
// is no longer in the table (deleted, or gone with a reload), unwritten: a
// list never outlives its project, nor is written to a file of its name.
void forgetListsOfRemovedProjects(Store &store);

// Editing primitives of the held text, for the item operations and the page
// model. Each keeps the line index current; none writes a file, and none
// moves the text: a mark costs the same on any line of any list.
bool listTextHeld(Store &store);
int listLineCount(Store &store);  // lines that getListItem can give
void insertAtLineStart(Store &store, int line, QChar mark);  // the line's text follows the mark
// The same for many lines (ascending indices; others are left out).
void insertAtLineStarts(Store &store, std::span<const int> lines, QChar mark);
void replaceLineStart(Store &store, int line, QChar mark);  // the line keeps its length
// Puts ReviewMark in front of every line above `line` that is not empty and
// begins with neither DoneMark nor ReviewMark, as if line by line; costs the
// same for a backlog of any length.
void markLinesForReview(Store &store, int line);
void appendListLine(Store &store, QStringView line);  // CR LF first when the last line is not empty

// Takes in what another program (a sync engine) wrote into the held text's
// file since the store read or last wrote it: a text not changed here is held
// as the file now holds it; a changed list is merged with it (base, ours,
// theirs), stays changed and becomes the merge, its undo steps gone with the
// old lines. The lines changed differently on both sides, kept twice, are
// added to keptTwice (null: they wait in the store's keptTwiceUntold for the
// next takeInChangesFromDisk to tell). True when the held text changed; an
// unmoved file costs a stat. Every write-back of a list does this first.
bool takeInHeldFileChange(Store &store, QStringList *keptTwice);

// The held text as a write-back would store it (done lines left out), as a
// load would read it back; empty when no text is held.
QString heldListAsStored(Store &store);

// Holds `text` (a list file's text, byte-order mark first) as the held text,
// changed, with the base and file identity it had: a merge that is to be
// written back.
void holdChangedListText(Store &store, const QString &text);
