#pragma once

#include "store/store.h"

#include <QString>

#include <cstdint>
#include <optional>

// What a history line records. An undone step (store/undosteps.h) is written
// as a line of its own: the history is only ever appended to.
enum HistoryKind {
    HistoryCompleted = 0,
    HistoryMovedToEnd = 1,
    HistoryArchived = 2,
    HistoryUndone = 3,
    HistoryEdited = 4,  // "e", the item as it was, " → " and as it is now
};

// A line that begins with the done mark is read as done and dropped at the next
// write-back, so an item whose own text begins with it is kept open behind a blank.
QString openItemText(const QString &item);

// What an item action did. Its history line (and an archived item's archive
// line) reach the disk before the held text is changed, and a line that
// could not be written changes nothing: an item is always in the list or
// where the action put it, never in neither.
enum class ItemChange : uint8_t {
    Made,  // the lines are on disk, the held text and the counters are changed
    NoItem,  // the line is no open item (or no text is held): nothing changed
    HistoryNotWritten,  // nothing changed: the history line could not be written
    ArchiveNotWritten,  // nothing changed: the archive line could not be written
    // Archived and struck, without its history lines: they could not be
    // written, and neither could the archive line be taken back again.
    MadeWithoutHistory,
};

// Whether the item was struck (and for an archive, archived).
inline bool itemChanged(ItemChange change)
{
    return change == ItemChange::Made || change == ItemChange::MadeWithoutHistory;
}

// Appends item as a line of its own; an item whose text begins with the done
// mark gets a leading blank, so it is not taken for a done line. Text of
// several lines is one item a line (empty lines left out), each counted.
void addStringToEnd(Store &store, int project, const QString &item);
// Strikes an open item through (and with moveToEnd enters it again at the end),
// once its history line is written. The marker line is only ever moved to the
// end, never completed; it moves whether or not its history line is written.
ItemChange removeString(Store &store, int line, int project, int moveToEnd);
// Appends the item to the archive file (which must exist), then its two
// history lines ("a" and "x") in one write, then strikes it as completed.
// When the history cannot be written the archive line is taken back.
ItemChange archiveListItem(Store &store, int line, int project);
int archiveItem(Store &store, int project, const QString &item);

// The text an edit in place shows and replaces: line `line`'s own text after
// its done or review marks; nullopt for no line, an empty one or the marker line.
std::optional<QString> editableItemText(Store &store, int line);
// Gives line `line` the text `text` where it stands (edit in place): its done
// or review mark, its place and every counter stay; line breaks become
// blanks. Its history line (HistoryEdited, editHistoryText) is written first.
// NoItem when there is nothing to edit or the text is the same (or empty).
ItemChange editItem(Store &store, int line, int project, const QString &text);
// What the history line of an edit says: the text before, an arrow and the text after.
QString editHistoryText(QStringView before, QStringView after);
// The units line `place` gets for the edited text, after the marks it has.
QString editedUnits(QStringView units, const QString &text);
int historyItem(Store &store, int project, int kind, const QString &item);
// The two history lines of an archive ("a", then "x") in one append; false
// when they could not be written (and then neither is there).
bool historyOfArchive(Store &store, int project, const QString &item);

// Where the file at path ends (its size); -1 when there is no such file.
qint64 fileEnd(const QString &path);

// Where a project's history and archive files end (-1: no such file), so
// that the lines a change appends can be taken back when the rest of the
// change (its list, written back) cannot be stored.
struct LineFileEnds {
    qint64 history = -1;
    qint64 archive = -1;
};
LineFileEnds lineFileEnds(Store &store, int project);
// Cuts the history and archive back to `ends` and syncs them; a file that
// did not exist then is removed. False when one could not be put back.
bool takeBackLinesSince(Store &store, int project, const LineFileEnds &ends);
