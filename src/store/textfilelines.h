#pragma once

#include "store/store.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The lines of one of a project's files, read apart from the one held list
// text (store.list), for a screen that only shows them: the history and archive
// viewers. The lines are found once, when the file is read, so any line is had
// at the same cost wherever it lies in the file.
class TextFileLines {
public:
    TextFileLines() = default;
    // The lines of a text as the list loader decodes a file: a leading
    // byte-order mark skipped, CR LF ending a line, and a lone CR or LF (a
    // damaged file) ending one too.
    explicit TextFileLines(QString text);

    // One for every line end, as the loader counts a file's lines.
    int lineCount() const { return int(lines_.size()); }

    // Line `line` as a row shows it: cut to ListItemMaxUnits units (never
    // inside a surrogate pair), U+0000 left out; empty for no such line.
    QString line(int line) const;

private:
    QString text_;
    std::vector<std::pair<qsizetype, qsizetype>> lines_;  // start and end of every line
};

// The lines of the project's file of `kind` (ListKindHistory, ListKindArchive,
// or ListKindList), read with the loader's decoding; nullopt when the file does
// not exist or cannot be read. Nothing is held or written.
std::optional<TextFileLines> readTextFileLines(const Store &store, int project, int kind);
