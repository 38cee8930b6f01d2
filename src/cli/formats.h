#pragma once

#include "cli/itemnumbers.h"
#include "core/projectrecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

// The formats zorvane-cli reads and writes besides the store's own files.

// What the entry dialog takes of a text: at most 98 code units, never ending
// inside a surrogate pair. A command line's words are joined by blanks first,
// and control characters (a line break among them) become blanks, as an item
// is one line.
QString entryText(const QStringList &words);
inline constexpr int EntryTextLimit = 98;

// Export: "text" is every open item's text, one a line; CSV (RFC 4180) and JSON
// give every item with its number, part, state and text.
QByteArray exportedText(const std::vector<NumberedItem> &items);
QByteArray exportedCsv(const std::vector<NumberedItem> &items);
QByteArray exportedJson(const QString &project, const std::vector<NumberedItem> &items);

// The items of a file to import: one a line (UTF-8 or UTF-16 with its
// byte-order mark; empty lines skipped), or CSV by RFC 4180, whose column
// "text" is taken when the first record names it (rows whose "state" is "done"
// left out), else the first column. nullopt with the reason in error when the
// file is no text or no valid CSV.
std::optional<QStringList> importedItems(const QByteArray &bytes, bool csv, QString *error);

// The lines of a history file dated on or after since. The file's time stamps
// carry day and month only; the lines are in the order they were written, so
// the years are counted back from today's, one less each time the dates go
// backwards (and back to a leap year for a 29 February). A line without a
// time stamp belongs to the line before it.
QStringList historyLinesSince(const QStringList &lines, const QDate &since, const QDate &today);

// --json: the output of projects, list, history and the archive as one JSON
// document (UTF-8, indented), whose fields are kept as they are so that
// scripts can rely on them; `zorvane-cli --help` describes them.

// {"projects": [{"name", "open", "completed", "completedToday"}...]}
QByteArray projectsJson(const std::vector<const ProjectRecord *> &records, bool sameDay);

// A listing's items (a part or a page of the list, or all of it), each as
// export gives it: {"project", "items": [{"number", "part" (backlog or
// active: the marker line lies between the two), "state", "text"}...]}, and
// "page" for a page.
QByteArray listingJson(const QString &project, int page, const std::vector<NumberedItem> &items);

// The history's lines parsed: {"project", "entries": [{"date" (YYYY-MM-DD,
// the year counted as historyLinesSince counts it), "time" (HH:MM), "action"
// ("completed", "moved-to-end" or "archived"), "text"}...]}; a field the line
// does not hold (a line without a time stamp, an unknown mark) is null.
QByteArray historyJson(const QString &project, const QStringList &lines, const QDate &today);

// The archive's lines: {"project", "items": [{"number" (from 1, the oldest
// first), "text"}...]}.
QByteArray archiveJson(const QString &project, const QStringList &lines);

// A line find found: a list's item, or a line of an archive or a history.
struct FoundItem {
    QString project;
    int kind = 0;  // a ListKind
    NumberedItem item;  // for an archive or history line only its text
};

// What find found, in its order: {"found": [{"project", "in" ("list",
// "archive" or "history"), and for a list's item "number", "part", "state" as
// list gives them; "text"}...]}.
QByteArray foundJson(const std::vector<FoundItem> &found);
