#pragma once

#include "cli/itemnumbers.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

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
// backwards. A line without a time stamp belongs to the line before it.
QStringList historyLinesSince(const QStringList &lines, const QDate &since, const QDate &today);
