#pragma once

#include "store/store.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <vector>

// A two-way merge of a list's conflict copy has no base: a line one side
// holds and the other lacks is an item added on the first, or one completed
// on the other, and only the history tells which. Where no history shows it
// completed the merge keeps it, and notes it here in doubt: once the
// project's history shows it completed (the other machine's history line
// arrived after its list), the completion is carried out after all. The
// record is this machine's alone, a small file in the data folder that is
// never synced, merged or backed up (".zorvane-merge-doubts": the README's
// .stignore names it), and set aside with the files a restore replaces
// (backup/restorejournal.h); lost, a completion stays undone, as without it.

// The doubts held, read from the file the first time.
std::vector<MergeDoubt> &heldMergeDoubts(Store &store);

// Writes the doubts held (the file goes when there are none).
bool saveMergeDoubts(Store &store);

// Notes the lines that `file` and `copy` hold a different number of times
// (compared without a review mark, the marker left out) and that no history
// showed completed (`completed`: the texts its "x" lines name), with how often
// `merged` holds each; a line noted before is noted afresh.
void noteMergeDoubts(Store &store, const QString &key, const std::vector<QStringView> &file,
                     const std::vector<QStringView> &copy, const QList<QStringView> &merged,
                     const QSet<QString> &completed);

// A line as a doubt and a history line name it: without a review mark, cut
// as the history writes it.
QString doubtText(QStringView line);

// How many of the history's lines show `text` completed.
int completionsOf(const std::vector<QStringView> &historyLines, const QString &text);

// How many lines of a list are `text` (compared as doubtText names them).
int linesNamed(const std::vector<QStringView> &lines, const QString &text);
