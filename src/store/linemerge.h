#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>
#include <vector>

// The lines of a list, history or archive text as the list format counts them:
// the byte-order mark left out, every CR LF ending a line, no empty line after
// the last line end, trailing U+0000 (a write-back's terminator) dropped. A
// lone CR or LF ends a line too, and a U+0000 inside is dropped, as a load puts
// them right. The lines are views into `text`.
struct SplitText {
    QString text;
    std::vector<QStringView> lines;
};
SplitText splitListText(QString text);

// What a merge gives: the lines (views into the merged inputs, or into `made`
// for a line the merge made, such as one marked for review), and the lines
// changed differently on both sides whose other side was kept marked for review.
struct LineMerge {
    QList<QStringView> lines;
    QStringList keptTwice;
    std::deque<QString> made;
};

// Three-way merge of a list by lines, anchored on the lines both sides kept
// from the base (compared without a leading review mark): a change on one
// side is taken; lines added on both sides all go in (ours, then theirs,
// where both appended); a line completed, moved or archived (gone from its
// place) on one side and kept on the other stays gone; a review mark set on
// either side stays; a line changed differently on both keeps both, theirs
// marked for review. The merge keeps one marker line, the first.
LineMerge mergeListLines(const std::vector<QStringView> &base, const std::vector<QStringView> &ours,
                         const std::vector<QStringView> &theirs);

// Two-way merge of a sync engine's conflict copy into the file: every line of
// the copy that the file lacks (by count, compared without a review mark)
// goes in at its place, after the line before it that both hold. A line the
// history shows completed or archived (`leftTheList`: the texts as the
// history writes them) that one side no longer holds stays gone: without a
// base, the history is what tells a completion from an addition.
LineMerge mergeListCopy(const std::vector<QStringView> &file, const std::vector<QStringView> &copy,
                        const QSet<QString> &leftTheList);

// The union of two versions of an append-only file (history, archive): every
// line of either, each as often as the version holding it more often holds
// it, the lines one side lacks in time order (by their stamps) among the
// other's at their place.
LineMerge unionOfLines(const std::vector<QStringView> &file, const std::vector<QStringView> &copy);

// The texts a history's lines show completed or archived (its "x" lines).
QSet<QString> completedTexts(const std::vector<QStringView> &historyLines);

// Pairs of lines (index in a, index in b) that stay the same from a to b, in
// order; `sameKey` compares without a leading review mark. Matches equal runs
// at once and searches a short way past each change, so two versions that
// differ in a few places cost about one pass over them.
std::vector<std::pair<int, int>> matchingLines(const std::vector<QStringView> &a,
                                               const std::vector<QStringView> &b,
                                               bool sameKey = true);
