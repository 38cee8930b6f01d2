/*
 * Keeps the lines a merge could not decide on in a small tab-separated file, and compares list and
 * history lines in one common form. The doubts are read into the store on first use, and later
 * changes are made to that held list and written out as a whole by saveMergeDoubts().
 * noteMergeDoubts() finds new doubts by counting each line on both sides, with doubtText() giving
 * the form that all comparisons use.
 */
#include "store/mergedoubts.h"

#include "core/datapaths.h"
#include "core/fileio.h"
#include "store/listtext.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace {

// What a history keeps of an item's text (itemops: the history line's limit).
constexpr qsizetype HistoryItemUnits = 259;

QString doubtsPath(const Store &store)
{
    return dataFilePath(store.dataDir, MergeDoubtsFileName);
}

// One doubt a line: the project's key, how often the merged list held the
// line, and the line, parted by tabs (neither a key nor a count holds one).
std::vector<MergeDoubt> readDoubts(const QString &path)
{
    std::vector<MergeDoubt> doubts;
    QFile file(path);
    if (path.isEmpty() ||
        openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return doubts;
    const std::optional<QByteArray> bytes = readRest(file);
    if (!bytes)
        return doubts;
    for (const QString &line : QString::fromUtf8(*bytes).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype first = line.indexOf(u'\t');
        // Only the first two tabs part the fields, so the text may hold tabs itself:
        // "k\t2\tbuy\tmilk" gives key "k", count 2 and text "buy\tmilk". Lines with fewer tabs, an
        // empty key or a count that is no number are skipped.
        const qsizetype second = first < 0 ? -1 : line.indexOf(u'\t', first + 1);
        if (second < 0)
            continue;
        bool number = false;
        const int inList = line.sliced(first + 1, second - first - 1).toInt(&number);
        if (number && first > 0)
            doubts.push_back(MergeDoubt {line.first(first), line.sliced(second + 1), inList, {}});
    }
    return doubts;
}

}  // namespace

std::vector<MergeDoubt> &heldMergeDoubts(Store &store)
{
    // An empty list counts as read too, so the file is not opened again for it.
    if (!store.mergeDoubts)
        store.mergeDoubts =
            store.hasDataDir() ? readDoubts(doubtsPath(store)) : std::vector<MergeDoubt> {};
    return *store.mergeDoubts;
}

bool saveMergeDoubts(Store &store)
{
    if (!store.hasDataDir())
        return false;
    const std::vector<MergeDoubt> &doubts = heldMergeDoubts(store);
    const QString path = doubtsPath(store);
    if (doubts.empty())
        return !QFile::exists(path) || QFile::remove(path);
    QByteArray bytes;
    for (const MergeDoubt &doubt : doubts) {
        bytes += doubt.key.toUtf8() + '\t' + QByteArray::number(doubt.inList) + '\t' +
            doubt.text.toUtf8() + '\n';
    }
    return saveFileAtomically(path, bytes);
}

QString doubtText(QStringView line)
{
    // The mark comes off before the cut, so it does not use up one of the 259 units and a marked
    // line compares equal to its unmarked twin.
    if (line.startsWith(ReviewMark))
        line = line.sliced(1);
    return line.first(std::min(line.size(), HistoryItemUnits)).toString();
}

int completionsOf(const std::vector<QStringView> &historyLines, const QString &text)
{
    // "dd.MM,hh:mm - x text"
    constexpr qsizetype Text = 16;
    return int(std::count_if(historyLines.begin(), historyLines.end(), [&](QStringView line) {
        // In "01.03,10:05 - x milk" the "x" is at index 14 and the text starts at 16. It is cut to
        // the same length as doubtText() cuts, so long items still match.
        return line.size() >= Text && line[13] == u' ' && line[14] == u'x' && line[15] == u' ' &&
            line.sliced(Text).first(std::min(line.size() - Text, HistoryItemUnits)) == text;
    }));
}

int linesNamed(const std::vector<QStringView> &lines, const QString &text)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](QStringView line) { return doubtText(line) == text; }));
}

void noteMergeDoubts(Store &store, const QString &key, const std::vector<QStringView> &file,
                     const std::vector<QStringView> &copy, const QList<QStringView> &merged,
                     const QSet<QString> &completed)
{
    QHash<QString, int> counts;  // in the file less in the copy
    for (const QStringView line : file)
        ++counts[doubtText(line)];
    for (const QStringView line : copy)
        --counts[doubtText(line)];
    std::vector<MergeDoubt> &doubts = heldMergeDoubts(store);
    bool changed = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QString &text = it.key();
        // A count of 0 means both sides hold the line equally often; any other, of either sign, is
        // a difference. Two "milk" in the file and one in the copy leave 1.
        if (it.value() == 0 || text.isEmpty() || text == BacklogMarker || completed.contains(text))
            continue;
        const int inList = int(std::count_if(merged.begin(), merged.end(), [&](QStringView line) {
            return doubtText(line) == text;
        }));
        // A line the merged list does not hold leaves nothing to complete later.
        if (inList == 0)
            continue;
        // Removing the older entry first keeps one doubt for each key and text, with the newest
        // count.
        std::erase_if(doubts, [&](const MergeDoubt &d) { return d.key == key && d.text == text; });
        doubts.push_back(MergeDoubt {key, text, inList, {}});
        changed = true;
    }
    if (changed)
        saveMergeDoubts(store);
}
