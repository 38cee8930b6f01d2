#include "store/listtext.h"

#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "store/linemerge.h"
#include "store/linescan.h"
#include "store/listwriteback.h"
#include "store/projectfiles.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr QStringView LineBreak = u"\r\n";

// A file larger than this is not held: it could not be a list anyone keeps by
// hand, and holding it would take memory the desktop needs.
constexpr qint64 MaxListFileBytes = qint64(1) << 30;

// The room a held text gets to grow in: additions and moves to the end are
// written into it, and the text moves to a larger block only when it is used up.
qsizetype roomFor(qsizetype units)
{
    return std::max<qsizetype>(32 * 1024, units / 32);
}

QStringView heldUnits(const ListText &list)
{
    return list.listText.units ? list.listText.units->view() : QStringView();
}

int lineCount(ListText &list);
void appendLine(ListText &list, QStringView line);
bool takeInHeldListFile(Store &store, QStringList *keptTwice);

qsizetype firstLineStart(QStringView units)
{
    return !units.isEmpty() && units.front() == QChar(ByteOrderMark) ? 1 : 0;
}

void insertSorted(std::vector<int> &lines, int line)
{
    if (lines.empty() || lines.back() < line) {
        lines.push_back(line);
        return;
    }
    const auto at = std::lower_bound(lines.begin(), lines.end(), line);
    if (at == lines.end() || *at != line)
        lines.insert(at, line);
}

bool containsSorted(const std::vector<int> &lines, int line)
{
    return std::binary_search(lines.begin(), lines.end(), line);
}

void noteLineStart(const char16_t *units, qsizetype at, qsizetype size, LineIndex &index)
{
    index.starts.push_back(at);
    if (at < size && units[at] == DoneMark.unicode())
        index.doneLines.push_back(int(index.starts.size() - 1));
}

// Walks units from `from` to `size` one by one, the line that holds `from`
// beginning at the last start of the index; false at a U+0000, a lone CR or
// a lone LF. For the few units a line appended brings.
bool walkUnits(const char16_t *units, qsizetype from, qsizetype size, LineIndex &index)
{
    for (qsizetype at = from; at < size; ++at) {
        const char16_t c = units[at];
        if (c == Cr) {
            if (at + 1 >= size || units[at + 1] != Lf)
                return false;
            // The line ending here may be the last one of the text, seen
            // (as a marker, too) when it was indexed without its line end.
            const qsizetype start = index.starts.back();
            const int line = int(index.starts.size() - 1);
            if (at - start == BacklogMarker.size() &&
                QStringView(units + start, at - start) == BacklogMarker &&
                (index.markerLines.empty() || index.markerLines.back() != line))
                index.markerLines.push_back(line);
            ++at;
            noteLineStart(units, at + 1, size, index);
        } else if (c == Lf || c == 0) {
            return false;
        }
    }
    return true;
}

// Indexes units from scratch. False when they hold a U+0000, a lone CR or a
// lone LF: such a text is put right (normalizedText) before it is indexed.
bool indexLines(QStringView units, LineIndex &index)
{
    return indexLineEnds(units.utf16(), units.size(), index);
}

// U+0000 dropped, a lone CR or LF (and a CR LF with U+0000 between) made CR LF.
QString normalizedText(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0)
            continue;
        if (c == Cr || c == Lf) {
            out.append(LineBreak);
            if (c == Cr) {
                qsizetype next = i + 1;
                while (next < text.size() && text[next].unicode() == 0)
                    ++next;
                if (next < text.size() && text[next].unicode() == Lf)
                    i = next;
            }
            continue;
        }
        out.append(QChar(c));
    }
    return out;
}

LineIndex heldIndex(ListText &list)
{
    return LineIndex {list.lineStarts, list.doneLines, list.hyphenLines};
}

// Indexes the held text, putting its line ends right first when they need it.
// Only a text just loaded or set can need that, so no mark is ever lost by it.
void indexHeldText(ListText &list)
{
    LineIndex index = heldIndex(list);
    if (!indexLines(heldUnits(list), index)) {
        const QString normal = normalizedText(heldUnits(list));
        HeldText &whole = list.listText;
        whole.units = unitsOf(normal, roomFor(normal.size()));
        ++list.numbering;
        whole.marks.clear();
        whole.markedLines.clear();
        whole.hiddenLines.clear();
        whole.reviewUpTo = 0;
        indexLines(heldUnits(list), index);
    }
}

void ensureIndexed(ListText &list)
{
    if (list.listText && list.lineStarts.empty())
        indexHeldText(list);
}

// Lines of the units, hidden ones included.
int unitLineCount(ListText &list)
{
    return int(list.lineStarts.size());
}

// The line of the units that line `line` of the text is: the hidden lines are
// passed over.
int unitLine(ListText &list, int line)
{
    return list.listText.unitLineOf(line);
}

// The line of the text that line `unitLine` of the units (not hidden) is.
int textLine(ListText &list, int unitLine)
{
    const std::vector<int> &hidden = list.listText.hiddenLines;
    return unitLine -
        int(std::lower_bound(hidden.begin(), hidden.end(), unitLine) - hidden.begin());
}

struct UnitRange {
    int unitLine;
    qsizetype start;
    qsizetype end;  // the CR, or the end of the units
};

UnitRange unitRange(ListText &list, int unitLine)
{
    const std::vector<qsizetype> &starts = list.lineStarts;
    const qsizetype size = heldUnits(list).size();
    const qsizetype start = std::min(starts[size_t(unitLine)], size);
    qsizetype end = size;
    if (size_t(unitLine) + 1 < starts.size())
        end = std::clamp(starts[size_t(unitLine) + 1] - LineBreak.size(), start, size);
    return UnitRange {unitLine, start, end};
}

// Start and end of an existing line of the text.
std::optional<UnitRange> lineRange(ListText &list, int line)
{
    if (line < 0 || line >= lineCount(list))
        return std::nullopt;
    return unitRange(list, unitLine(list, line));
}

// The mark in front of a line of the units: its own, or the review question's.
LineMark markOf(ListText &list, const UnitRange &range)
{
    const QStringView units = heldUnits(list);
    return list.listText.markOf(range.unitLine,
                                range.start < range.end ? units[range.start].unicode() : 0);
}

LineMark markOf(ListText &list, int unitLine)
{
    return markOf(list, unitRange(list, unitLine));
}

ListLine lineAt(ListText &list, const UnitRange &range)
{
    const LineMark mark = markOf(list, range);
    qsizetype from = range.start;
    if (mark.unit != 0 && mark.replacesFirst && from < range.end)
        ++from;
    return ListLine {QChar(mark.unit), heldUnits(list).sliced(from, range.end - from)};
}

void setMark(ListText &list, int unitLine, LineMark mark)
{
    HeldText &marked = list.listText;
    if (marked.marks.size() <= size_t(unitLine))
        marked.marks.resize(size_t(unitLine) + 1);
    if (marked.marks[size_t(unitLine)].unit == 0)
        insertSorted(marked.markedLines, unitLine);
    marked.marks[size_t(unitLine)] = mark;
    // A hyphen in front of a line may make five in a row, and so a marker.
    if (mark.unit == u'-')
        insertSorted(list.hyphenLines, unitLine);
}

// Puts the marks into the units and leaves the hidden lines out, so that a
// line can take a second mark: the program never puts two on one line, so
// this is the one change that copies the text.
void settleMarks(ListText &list)
{
    const QString whole = *list.listText;
    HeldText &settled = list.listText;
    ++list.numbering;
    settled.units = unitsOf(whole, roomFor(whole.size()));
    settled.marks.clear();
    settled.markedLines.clear();
    settled.hiddenLines.clear();
    settled.reviewUpTo = 0;
    indexHeldText(list);
}

bool validMark(QChar mark)
{
    return mark != QChar(Cr) && mark != QChar(Lf) && !mark.isNull();
}

// Appends units to the held text, in its room while there is room; a text
// that outgrows it moves to a new block (the old one stays whole for a write
// that may still read it).
void appendUnits(ListText &list, QStringView units)
{
    std::shared_ptr<TextUnits> &block = list.listText.units;
    if (block->appendInRoom(units))
        return;
    const QStringView old = block->view();
    const qsizetype size = old.size() + units.size();
    auto grown = std::make_shared<TextUnits>(0, size + roomFor(size));
    grown->appendInRoom(old);
    grown->appendInRoom(units);
    block = std::move(grown);
}

// The held text's marker line (the first that is exactly "-----"), by the lines of
// the units; -1 when there is none.
int firstMarkerUnitLine(ListText &list)
{
    const HeldText &whole = list.listText;
    auto hidden = whole.hiddenLines.begin();
    for (const int line : list.hyphenLines) {
        while (hidden != whole.hiddenLines.end() && *hidden < line)
            ++hidden;
        if (hidden != whole.hiddenLines.end() && *hidden == line)
            continue;
        // The walk found five hyphens in a row in the line (a hyphen mark in
        // front may have made them); the marker is the first line that is
        // exactly "-----", the only form the program writes, so an item that
        // merely holds five hyphens stays an item.
        const ListLine found = lineAt(list, unitRange(list, line));
        if (found.size() == BacklogMarker.size() && found.copy() == BacklogMarker)
            return line;
    }
    return -1;
}

// Finds the marker line and counts the lines, as a load does; for a list,
// appends the marker line when there is none.
int countLines(ListText &list, int kind)
{
    const int marker = firstMarkerUnitLine(list);
    list.markerLine = marker < 0 ? 0 : textLine(list, marker);
    if (kind == ListKindList && marker < 0) {
        appendLine(list, BacklogMarker);
        list.markerLine = textLine(list, unitLineCount(list) - 2);
        list.listDirty = 1;
    }
    return unitLineCount(list) - int(list.listText.hiddenLines.size()) - 2;
}

void unitsFromLittleEndian(char16_t *units, qsizetype count)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        qFromLittleEndian<char16_t>(units, count, units);
}

bool readFully(QIODevice &file, char *into, qint64 count)
{
    while (count > 0) {
        const qint64 n = file.read(into, count);
        if (n <= 0)
            return false;
        into += n;
        count -= n;
    }
    return true;
}

QString utf16LeText(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    std::memcpy(text.data(), bytes.constData(), size_t(text.size()) * 2);
    unitsFromLittleEndian(reinterpret_cast<char16_t *>(text.data()), text.size());
    return text;
}

// A file without byte-order mark and without any zero byte is 8-bit text
// (edited by hand): UTF-8 when it is valid UTF-8, else Latin-1. It is held with
// a byte-order mark so that a write-back stores proper UTF-16LE.
QString eightBitText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    return QChar(ByteOrderMark) + text;
}

// The units of a file with the loader's rules: UTF-16LE after FF FE or when a
// zero byte shows it, a last odd byte ignored, trailing U+0000 dropped, and a
// last line without line end given one; with room to grow. nullptr: the file
// cannot be read. With `index`, a file with the byte-order mark (every file
// the program writes) is indexed as it is read, and *indexed tells whether
// that index holds; otherwise the text is indexed once it is held.
std::shared_ptr<TextUnits> readTextFile(QIODevice &file, LineIndex *index = nullptr,
                                        bool *indexed = nullptr)
{
    if (indexed)
        *indexed = false;
    const qint64 size = file.size();
    if (size < 0 || size > MaxListFileBytes)
        return nullptr;
    std::shared_ptr<TextUnits> units;
    std::optional<LineScan> scan;
    char head[2] = {0, 0};
    const qint64 headSize = std::min<qint64>(size, 2);
    if (!readFully(file, head, headSize))
        return nullptr;
    if (headSize == 2 && head[0] == '\xFF' && head[1] == '\xFE') {
        // Read straight into the held block: the file is the text.
        const qsizetype count = qsizetype(size / 2);
        units = std::make_shared<TextUnits>(count, count + roomFor(count));
        char16_t *into = units->data();
        into[0] = ByteOrderMark;
        if (index) {
            index->starts.reserve(size_t(count / 32 + 2));
            scan.emplace(into, *index);
        }
        for (qsizetype have = 1; have < count;) {
            const qsizetype more = std::min(ListReadUnits, count - have);
            if (!readFully(file, reinterpret_cast<char *>(into + have), more * 2))
                return nullptr;
            unitsFromLittleEndian(into + have, more);
            have += more;
            if (scan)
                scan->take(have);
        }
    } else {
        QByteArray bytes(head, headSize);
        bytes.resize(size);
        if (!readFully(file, bytes.data() + headSize, size - headSize))
            return nullptr;
        const QString text = bytes.contains('\0') ? utf16LeText(bytes) : eightBitText(bytes);
        units = unitsOf(text, roomFor(text.size()));
    }
    const QStringView all = units->view();
    qsizetype end = all.size();
    while (end > 0 && all[end - 1].unicode() == 0)
        --end;
    // Trailing U+0000 (the handheld's terminators) were scanned with the rest:
    // that index holds them, so the text is indexed again once it is held.
    const bool scannedPastTheEnd = end < all.size();
    units->truncate(end);
    if (end == 0) {
        units->appendInRoom(QStringView(&ByteOrderMark, 1));
        return units;
    }
    const QChar last = units->view().back();
    if (end > firstLineStart(units->view()) && last != QChar(Lf) && last != QChar(Cr))
        units->appendInRoom(LineBreak);
    if (scan && indexed && !scannedPastTheEnd)
        *indexed = scan->finish(units->size());
    return units;
}

// All of the units as one kept text: a text as it was read.
KeptText wholeText(const std::shared_ptr<TextUnits> &units)
{
    return KeptText {units, {KeptPiece {0, units->size()}}};
}

// Holds units as the text of the project with key `key`: a new held list, so
// no undo step, mark or count of the text held before goes with it.
void holdUnits(ListText &list, std::shared_ptr<TextUnits> units, const QString &key, int kind,
               FileIdentity base = {})
{
    const quint64 numbering = list.numbering + 1;
    list = ListText {};
    list.numbering = numbering;
    list.listText.units = std::move(units);
    list.textKey = key;
    list.textKind = kind;
    list.base = base;
}

// Holds the text of the project's file of `kind`. A list file that does not
// exist is held as an empty list; a file that exists but cannot be read (or is
// no regular file: a FIFO would block the open, a symbolic link could lead out
// of the data folder) gives no text at all, so it is never overwritten.
bool loadListFile(Store &store, int project, int kind)
{
    static constexpr QStringView suffixes[] = {ListSuffix, HistorySuffix, ArchiveSuffix};
    const QString path = projectFilePath(store, project, suffixes[kind]);
    if (path.isEmpty())
        return false;
    QFile file(path);
    const FileProblem problem =
        openRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered, FinalLink::Refuse);
    std::shared_ptr<TextUnits> units;
    FileIdentity base;
    std::vector<qsizetype> starts;
    std::vector<int> doneLines, markerLines;
    LineIndex index {starts, doneLines, markerLines};
    bool indexed = false;
    if (problem == FileProblem::Missing) {
        if (kind != ListKindList)
            return false;
        units = unitsOf(QStringView(&ByteOrderMark, 1), roomFor(0));
    } else {
        if (problem != FileProblem::None)
            return false;
        base = fileIdentityOf(file);
        units = readTextFile(file, &index, &indexed);
        if (!units)
            return false;
    }
    const bool fromFile = base.size >= 0;
    holdUnits(store.list, std::move(units), store.keyOf(project), kind, base);
    if (indexed) {
        store.list.lineStarts = std::move(starts);
        store.list.doneLines = std::move(doneLines);
        store.list.hyphenLines = std::move(markerLines);
    }
    if (fromFile)
        store.list.baseText = wholeText(store.list.listText.units);
    return true;
}

// Walks the sorted line lists that matter to a write-back together: the
// lines with a mark, the hidden lines and the lines that begin with the done
// mark, each line once, in order.
class NotableLines {
public:
    explicit NotableLines(const ListText &list)
        : lists_ {&list.listText.markedLines, &list.listText.hiddenLines, &list.doneLines}, at_ {0,
                                                                                                 0,
                                                                                                 0}
    { }

    // The next notable line; -1 after the last.
    int next()
    {
        int line = -1;
        for (size_t k = 0; k < lists_.size(); ++k) {
            if (at_[k] < lists_[k]->size() && (line < 0 || (*lists_[k])[at_[k]] < line))
                line = (*lists_[k])[at_[k]];
        }
        for (size_t k = 0; k < lists_.size(); ++k) {
            if (at_[k] < lists_[k]->size() && (*lists_[k])[at_[k]] == line)
                ++at_[k];
        }
        return line;
    }

private:
    std::array<const std::vector<int> *, 3> lists_;
    std::array<size_t, 3> at_;
};

// The first unit the pieces store; 0 when they store nothing.
char16_t firstStoredUnit(const KeptText &kept)
{
    for (const KeptPiece &piece : kept.pieces) {
        if (piece.length == 0)
            return piece.unit;
        const char16_t first = kept.units->data()[piece.start];
        const bool reviewMarked = piece.reviewMarks && piece.startsLine && first != u'\r' &&
            first != DoneMark.unicode() && first != ReviewMark.unicode();
        return reviewMarked ? ReviewMark.unicode() : first;
    }
    return 0;
}

// What a write-back stores, as runs of the held units: every line but the done
// ones (a leading done mark, its own or put in front of it) and the hidden
// ones, then U+0000. A last line without line end is written as it stands,
// or, when it is done, dropped together with the terminator. The byte-order
// mark is the units' first unit, so a text that came without one (UTF-16 told
// by its zero bytes) is written back without one, unless its first kept line
// begins with U+FEFF. Only the lines that have a
// mark of their own, are hidden or begin with the done mark break the runs,
// and the review question's marks go with the run that holds them, so this
// costs the same for a list of any length. `dropped` gets the done lines left out.
KeptText keptText(ListText &list, std::vector<int> &dropped)
{
    KeptText kept {list.listText.units, {}};
    const HeldText &heldText = list.listText;
    const std::vector<qsizetype> &starts = list.lineStarts;
    const qsizetype size = heldUnits(list).size();
    const int lastLine = unitLineCount(list) - 1;
    const qsizetype reviewEnd = heldText.reviewUpTo <= 0 ? 0
        : heldText.reviewUpTo <= lastLine ? std::min(starts[size_t(heldText.reviewUpTo)], size)
                                          : size;
    std::vector<KeptPiece> &pieces = kept.pieces;
    qsizetype runStart = firstLineStart(heldUnits(list));
    if (runStart > 0)
        pieces.push_back(KeptPiece {0, runStart});
    bool runStartsLine = true;
    auto runUpTo = [&](qsizetype end) {
        const qsizetype split = std::clamp(reviewEnd, runStart, std::max(end, runStart));
        if (split > runStart)
            pieces.push_back(KeptPiece {runStart, split - runStart, 0, true, runStartsLine});
        if (end > split)
            pieces.push_back(KeptPiece {split, end - split});
    };
    bool terminator = true;
    NotableLines notable(list);
    for (int line = notable.next(); line >= 0 && line <= lastLine; line = notable.next()) {
        const UnitRange range = unitRange(list, line);
        const LineMark mark = heldText.ownMarkOf(line);
        const bool hidden = containsSorted(heldText.hiddenLines, line);
        const bool done =
            !hidden && (mark.unit != 0 ? mark.unit == DoneMark.unicode() : range.start < range.end);
        if (!hidden && !done && mark.unit == 0)
            continue;
        runUpTo(range.start);
        if (hidden || done) {
            if (done)
                dropped.push_back(line);
            runStart = line < lastLine ? std::min(starts[size_t(line) + 1], size) : size;
            runStartsLine = true;
            if (line == lastLine)
                terminator = false;
            continue;
        }
        pieces.push_back(KeptPiece {0, 0, mark.unit});
        runStart = range.start + (mark.replacesFirst && range.start < range.end ? 1 : 0);
        runStartsLine = false;
    }
    runUpTo(size);
    if (terminator)
        pieces.push_back(KeptPiece {0, 0, 0});
    // A text without the byte-order mark is stored without one, unless what is
    // stored would then begin with U+FEFF (the first kept line's own): a load
    // takes that for the mark, and the line would lose it.
    if (firstLineStart(heldUnits(list)) == 0 && firstStoredUnit(kept) == ByteOrderMark)
        pieces.insert(pieces.begin(), KeptPiece {0, 0, ByteOrderMark});
    return kept;
}

// A held list whose write-back leaves in memory exactly what loading the file
// again would give, once its done lines are hidden: one with a byte-order
// mark whose units end with a line end (or hold only the mark) and whose last,
// empty line has no mark. Any other is loaded again from the file it wrote.
bool keepsItsTextWhenWritten(ListText &list)
{
    const QStringView units = heldUnits(list);
    if (firstLineStart(units) != 1)
        return false;
    if (units.size() > 1 && units.back() != QChar(Lf))
        return false;
    return markOf(list, unitLineCount(list) - 1).unit == 0;
}

// The held text after a write-back of it, as loading the file again would
// give it: the done lines hidden, the marker found and the lines counted
// afresh, the project's open count put right.
void keepWrittenText(Store &store, const std::vector<int> &dropped)
{
    ListText &list = store.list;
    std::vector<int> &hidden = list.listText.hiddenLines;
    std::vector<int> merged;
    merged.reserve(hidden.size() + dropped.size());
    std::merge(hidden.begin(), hidden.end(), dropped.begin(), dropped.end(),
               std::back_inserter(merged));
    hidden = std::move(merged);
    ++list.recounts;
    list.listDirty = 0;
    list.listItemCount = countLines(list, ListKindList);
    ProjectRecord *record = store.projectRecord(store.projectIndexOf(list.textKey));
    if (record && record->openCount != list.listItemCount) {
        record->openCount = list.listItemCount;
        store.table.projectsDirty = 1;
    }
}

// The list file of the project the held text belongs to; `project` stands in
// for a text that was set without its key. Empty when the project is gone.
QString heldListPath(Store &store, int project = NoProject)
{
    const QString &key = store.list.textKey;
    return projectFilePath(store, key.isEmpty() ? project : store.projectIndexOf(key), ListSuffix);
}

// Writes the held list back and keeps holding it, as if it had been loaded
// again from the file written. In the background (when `inBackground`) the
// file is written by the writer thread while the screen goes on; a failure
// there marks the text changed again (finishListWrites). False when the
// write failed: the text is held as it was, still changed.
bool writeBackAndKeep(Store &store, bool inBackground)
{
    if (tracing())
        writeLog(QByteArrayLiteral("writeListData"));
    ListText &list = store.list;
    takeInHeldListFile(store, nullptr);
    const QString path = heldListPath(store);
    std::vector<int> dropped;
    KeptText kept = keptText(list, dropped);
    if (path.isEmpty())
        return false;
    if (inBackground)
        startListWrite(store, path, kept, list.textKey);
    else if (!saveKeptText(path, kept))
        return false;
    list.listDirty = 0;
    keepWrittenText(store, dropped);
    // What the file holds now is the base of the next merge; where it stands
    // is known once the writer thread has written it (finishListWrites).
    list.baseText = std::move(kept);
    list.base = inBackground ? FileIdentity {-2, 0, 0} : fileIdentityAt(path);
    return true;
}

void letGoOfHeldText(ListText &list)
{
    const quint64 numbering = list.numbering + 1;
    list = ListText {};
    list.numbering = numbering;
}

// The units a write of `kept` stores, read back as the loader reads the file.
std::shared_ptr<TextUnits> unitsAsStored(const KeptText &kept)
{
    QBuffer stored;
    stored.open(QIODevice::ReadWrite);
    if (!writeKeptText(stored, kept) || !stored.seek(0))
        return nullptr;
    return readTextFile(stored);
}

// The text a kept text stores, as loading the file it writes would read it;
// a text as it was read is its units, without a copy. Empty for no text.
QString storedText(const KeptText &kept)
{
    if (!kept.units)
        return {};
    if (kept.pieces.size() == 1 && kept.pieces.front().length > 0 &&
        !kept.pieces.front().reviewMarks)
        return QString::fromRawData(reinterpret_cast<const QChar *>(kept.units->data()) +
                                        kept.pieces.front().start,
                                    kept.pieces.front().length);
    const std::shared_ptr<TextUnits> units = unitsAsStored(kept);
    return units ? units->view().toString() : QString();
}

// What a list file holds now, read only when it no longer stands where it
// stood at the base (that costs a stat).
struct DiskVersion {
    bool changed = false;  // it holds another text than the base
    FileIdentity identity;
    std::shared_ptr<TextUnits> units;  // its text, when it was read
};

DiskVersion diskVersionAgainst(const QString &path, const FileIdentity &baseIdentity,
                               const KeptText &base)
{
    DiskVersion disk;
    disk.identity = fileIdentityAt(path);
    // Unmoved; or gone (a write puts the list back), nothing of another's to keep.
    if (disk.identity == baseIdentity || disk.identity.size < 0)
        return disk;
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered, FinalLink::Refuse) !=
        FileProblem::None)
        return disk;
    disk.identity = fileIdentityOf(file);
    disk.units = readTextFile(file);
    if (!disk.units)
        return disk;
    const QString baseNow = storedText(base);
    const QStringView stored = disk.units->view();
    // A file that holds the mark alone is the empty list a base without a file stands for.
    const bool bothEmpty =
        baseNow.isEmpty() && stored.size() == 1 && stored.front() == QChar(ByteOrderMark);
    disk.changed = !bothEmpty && QStringView(baseNow) != stored;
    return disk;
}

struct MergedText {
    std::shared_ptr<TextUnits> units;
    QStringList keptTwice;
    bool sameAsTheirs = false;
};

// The three-way merge of a list: base, ours (as it would be stored), theirs
// (the file's text now), as a list file's text.
MergedText mergedWith(const KeptText &base, const KeptText &ours, const TextUnits &theirs)
{
    const SplitText baseLines = splitListText(storedText(base));
    const SplitText ourLines = splitListText(storedText(ours));
    const SplitText theirLines = splitListText(
        QString::fromRawData(reinterpret_cast<const QChar *>(theirs.data()), theirs.size()));
    const LineMerge merged = mergeListLines(baseLines.lines, ourLines.lines, theirLines.lines);
    qsizetype units = 1;
    for (const QStringView line : merged.lines)
        units += line.size() + LineBreak.size();
    MergedText out;
    out.units = std::make_shared<TextUnits>(0, units + roomFor(units));
    out.units->appendInRoom(QStringView(&ByteOrderMark, 1));
    for (const QStringView line : merged.lines) {
        out.units->appendInRoom(line);
        out.units->appendInRoom(LineBreak);
    }
    out.keptTwice = merged.keptTwice;
    out.sameAsTheirs = out.units->view() == theirs.view();
    return out;
}

// Holds `units` as the held list's text, read from or merged with its file
// (which stands at `identity` and holds `theirs`); changed when it differs
// from the file. The project's open count follows, as a load sets it.
void holdTakenIn(Store &store, std::shared_ptr<TextUnits> units, const FileIdentity &identity,
                 const std::shared_ptr<TextUnits> &theirs, bool changed)
{
    ListText &list = store.list;
    const QString key = list.textKey;
    const int kind = list.textKind;
    holdUnits(list, std::move(units), key, kind, identity);
    list.baseText = wholeText(theirs);
    ensureIndexed(list);
    list.listItemCount = countLines(list, kind);
    if (changed)
        list.listDirty = 1;
    ProjectRecord *record = store.projectRecord(store.projectIndexOf(key));
    if (kind == ListKindList && record && record->openCount != list.listItemCount) {
        record->openCount = list.listItemCount;
        store.table.projectsDirty = 1;
    }
}

// A stretch where the file differs from the base: base lines [base, baseEnd)
// became the file's lines [file, fileEnd).
struct FileHunk {
    int base, baseEnd, file, fileEnd;
};

// The lines of a text by the starts an index found (the line end left out);
// `count` lines, the last start being the end of the text.
QStringView indexedLine(const char16_t *units, const std::vector<qsizetype> &starts, int line)
{
    const qsizetype start = starts[size_t(line)];
    return QStringView(units + start, starts[size_t(line) + 1] - LineBreak.size() - start);
}

// Where base units [0, n) and file units [0, m), both whole lines, differ, by
// lines: equal runs are passed over by comparing the units in blocks, and at a
// difference the two are brought together again within a few lines, as the
// line merge's quick walk does. nullopt where they do not meet again nearby.
std::optional<std::vector<FileHunk>>
fileHunks(const char16_t *base, const std::vector<qsizetype> &baseStarts, int baseLines,
          const char16_t *file, const std::vector<qsizetype> &fileStarts, int fileLines)
{
    constexpr int AnchorRun = 2;
    constexpr int SearchReach = 48;
    constexpr qsizetype Block = 512;
    const qsizetype n = baseStarts[size_t(baseLines)];
    const qsizetype m = fileStarts[size_t(fileLines)];
    const auto same = [&](int b, int f) {
        return indexedLine(base, baseStarts, b) == indexedLine(file, fileStarts, f);
    };
    const auto anchors = [&](int b, int f) {
        for (int r = 0; r < AnchorRun; ++r) {
            if (b + r >= baseLines || f + r >= fileLines)
                return b + r >= baseLines && f + r >= fileLines;
            if (!same(b + r, f + r))
                return false;
        }
        return true;
    };
    std::vector<FileHunk> hunks;
    qsizetype b = 0, f = 0;
    for (;;) {
        // The first unit where they differ from here.
        qsizetype common = 0;
        const qsizetype most = std::min(n - b, m - f);
        while (common + Block <= most &&
               std::memcmp(base + b + common, file + f + common, size_t(Block) * 2) == 0)
            common += Block;
        while (common < most && base[b + common] == file[f + common])
            ++common;
        if (b + common == n && f + common == m)
            return hunks;
        // The lines that hold it (they begin at the same distance from here).
        const int bl = int(std::upper_bound(baseStarts.begin(), baseStarts.begin() + baseLines + 1,
                                            b + common) -
                           baseStarts.begin()) -
            1;
        const int fl = int(std::upper_bound(fileStarts.begin(), fileStarts.begin() + fileLines + 1,
                                            f + common) -
                           fileStarts.begin()) -
            1;
        bool found = false;
        for (int reach = 1; reach <= SearchReach && !found; ++reach) {
            for (int p = 0; p <= reach && !found; ++p) {
                const int q = reach - p;
                if (bl + p <= baseLines && fl + q <= fileLines && anchors(bl + p, fl + q)) {
                    hunks.push_back(FileHunk {bl, bl + p, fl, fl + q});
                    b = baseStarts[size_t(bl + p)];
                    f = fileStarts[size_t(fl + q)];
                    found = true;
                }
            }
        }
        if (!found)
            return std::nullopt;
    }
}

// The common way a changed held list meets its file changed elsewhere: here
// only marks were set (done, review) and items added at the end, there lines
// changed elsewhere in the list. Then the merge is the file as read, held as
// it is, with this machine's marks on the same lines and its new items after
// it: no copy of the text and no split of the three versions. False, and
// nothing changed, for any other case, which the line merge takes.
bool holdFileWithOurMarks(Store &store, const DiskVersion &disk)
{
    ListText &list = store.list;
    const HeldText &held = list.listText;
    const KeptText &base = list.baseText;
    if (list.textKind != ListKindList || !disk.units || !base.units || base.units != held.units ||
        base.pieces.size() != 1 || base.pieces[0].start != 0 || base.pieces[0].reviewMarks ||
        held.reviewUpTo != 0 || !held.hiddenLines.empty() || !list.doneLines.empty())
        return false;
    const QStringView units = heldUnits(list);
    const qsizetype n = base.pieces[0].length;
    const auto wholeLines = [](QStringView text) {
        return !text.isEmpty() && text.front() == QChar(ByteOrderMark) &&
            (text.size() == 1 || text.endsWith(LineBreak));
    };
    if (n > units.size() || !wholeLines(units.first(n)) || !wholeLines(disk.units->view()))
        return false;
    const std::vector<qsizetype> &starts = list.lineStarts;
    const auto baseEnd = std::lower_bound(starts.begin(), starts.end(), n);
    if (baseEnd == starts.end() || *baseEnd != n)
        return false;
    const int baseLines = int(baseEnd - starts.begin());
    // Nothing but done and review marks of ours, and no marker among our new lines.
    for (const int line : held.markedLines) {
        const char16_t mark = held.ownMarkOf(line).unit;
        if (mark != DoneMark.unicode() && mark != ReviewMark.unicode())
            return false;
    }
    if (!list.hyphenLines.empty() && list.hyphenLines.back() >= baseLines)
        return false;
    std::vector<qsizetype> fileStarts;
    std::vector<int> fileDone, fileHyphens;
    LineIndex fileIndex {fileStarts, fileDone, fileHyphens};
    if (!indexLines(disk.units->view(), fileIndex))
        return false;
    const char16_t *file = disk.units->data();
    const int fileLines = int(fileStarts.size()) - 1;
    int markers = 0;
    for (const int line : fileHyphens)
        markers += indexedLine(file, fileStarts, line) == BacklogMarker ? 1 : 0;
    if (markers > 1)
        return false;
    const std::optional<std::vector<FileHunk>> hunks =
        fileHunks(units.utf16(), starts, baseLines, file, fileStarts, fileLines);
    const bool added = units.size() > n;
    if (!hunks || (added && !hunks->empty() && hunks->back().baseEnd >= baseLines))
        return false;
    // Our marks on the file's lines: a marked line must lie in a run both
    // kept, away from the other side's changes.
    std::vector<std::pair<int, LineMark>> marks;
    auto hunk = hunks->begin();
    int shift = 0;
    for (const int line : held.markedLines) {
        if (line >= baseLines) {
            marks.emplace_back(fileLines + line - baseLines, held.ownMarkOf(line));
            continue;
        }
        while (hunk != hunks->end() && hunk->baseEnd < line) {
            shift += (hunk->fileEnd - hunk->file) - (hunk->baseEnd - hunk->base);
            ++hunk;
        }
        if (hunk != hunks->end() && line >= hunk->base - 1)
            return false;
        marks.emplace_back(line + shift, held.ownMarkOf(line));
    }
    // Our new lines after the file's, in its block's room where they fit.
    std::shared_ptr<TextUnits> merged = disk.units;
    const qsizetype m = merged->size();
    if (added && !merged->appendInRoom(units.sliced(n))) {
        merged = unitsOf(disk.units->view(), units.size() - n + roomFor(m + units.size() - n));
        merged->appendInRoom(units.sliced(n));
    }
    const QString key = list.textKey;
    const int kind = list.textKind;
    std::vector<qsizetype> mergedStarts(fileStarts.begin(), fileStarts.end() - 1);
    for (auto at = baseEnd; at != starts.end(); ++at)
        mergedStarts.push_back(*at - n + m);
    holdUnits(list, merged, key, kind, disk.identity);
    list.baseText = KeptText {disk.units, {KeptPiece {0, m}}};
    list.lineStarts = std::move(mergedStarts);
    list.doneLines = std::move(fileDone);
    list.hyphenLines = std::move(fileHyphens);
    // A line done here stays held, marked, until the write-back drops it: it
    // is counted no more, as completing it counted it off.
    int doneHere = 0;
    for (const auto &[line, mark] : marks) {
        setMark(list, line, mark);
        doneHere += mark.unit == DoneMark.unicode() ? 1 : 0;
    }
    list.listItemCount = countLines(list, kind) - doneHere;
    list.listDirty = !marks.empty() || added ? 1 : 0;
    ProjectRecord *record = store.projectRecord(store.projectIndexOf(key));
    if (record && record->openCount != list.listItemCount) {
        record->openCount = list.listItemCount;
        store.table.projectsDirty = 1;
    }
    return true;
}

QString heldFilePath(Store &store)
{
    static constexpr QStringView suffixes[] = {ListSuffix, HistorySuffix, ArchiveSuffix};
    const ListText &list = store.list;
    if (list.textKey.isEmpty() || list.textKind < ListKindList || list.textKind > ListKindArchive)
        return {};
    return projectFilePath(store, store.projectIndexOf(list.textKey), suffixes[list.textKind]);
}

// Takes in what another program wrote into the held text's file since it was
// read or last written: a text not changed here is held as the file holds it,
// a changed list is merged with it (base, ours, theirs) and stays changed.
// The lines kept twice are added to keptTwice (null: to the store's
// keptTwiceUntold). True when the held text changed.
bool takeInHeldListFile(Store &store, QStringList *keptTwice)
{
    ListText &list = store.list;
    if (!list.listText)
        return false;
    const QString path = heldFilePath(store);
    if (path.isEmpty())
        return false;
    DiskVersion disk = diskVersionAgainst(path, list.base, list.baseText);
    if (!disk.changed) {
        if (disk.units)
            list.base = disk.identity;
        return false;
    }
    if (tracing())
        writeLog(QByteArrayLiteral("the held list's file changed: taken in"));
    if (!list.listDirty || list.textKind != ListKindList) {
        holdTakenIn(store, disk.units, disk.identity, disk.units, false);
        return true;
    }
    ensureIndexed(list);
    if (holdFileWithOurMarks(store, disk))
        return true;
    std::vector<int> dropped;
    MergedText merged = mergedWith(list.baseText, keptText(list, dropped), *disk.units);
    // A merge made on the way to a write-back is told by the next take-in.
    (keptTwice ? *keptTwice : store.keptTwiceUntold) += merged.keptTwice;
    holdTakenIn(store, merged.units, disk.identity, disk.units, !merged.sameAsTheirs);
    return true;
}

// What a list that waits to be saved stores: merged with what arrived in its
// file since its base, when anything did.
KeptText keptWithDisk(const QString &path, const ListWrite &write)
{
    const DiskVersion disk = diskVersionAgainst(path, write.baseIdentity, write.base);
    if (!disk.changed)
        return write.text;
    const MergedText merged = mergedWith(write.base, write.text, *disk.units);
    return wholeText(merged.units);
}

std::vector<ListWrite>::iterator waitingListOf(Store &store, const QString &key)
{
    std::vector<ListWrite> &waiting = store.listsWaitingToBeSaved();
    return std::find_if(waiting.begin(), waiting.end(),
                        [&key](const ListWrite &write) { return write.key == key; });
}

// A changed list that cannot be written now is not lost, and never stands in
// for another project's list: it waits, keyed by its project, as a failed
// closing write does, and the text is let go.
void setHeldListWaiting(Store &store, int project)
{
    ListText &list = store.list;
    std::vector<int> dropped;
    const QString key = list.textKey.isEmpty() ? store.keyOf(project) : list.textKey;
    ListWrite write {heldListPath(store, project), keptText(list, dropped), key, list.baseText,
                     list.base};
    const auto older = waitingListOf(store, write.key);
    if (older != store.listsWaitingToBeSaved().end())
        *older = std::move(write);
    else
        store.listsWaitingToBeSaved().push_back(std::move(write));
    if (tracing())
        writeLog(QByteArrayLiteral("a changed list that could not be written waits"));
    letGoOfHeldText(list);
}

// Holds the waiting list of `key` again as the failed write would have
// stored it, changed; false (and it still waits) when it cannot be made.
bool holdWaitingList(Store &store, const QString &key)
{
    const auto write = waitingListOf(store, key);
    if (write == store.listsWaitingToBeSaved().end())
        return false;
    std::shared_ptr<TextUnits> units = unitsAsStored(write->text);
    if (!units)
        return false;
    const KeptText base = write->base;
    const FileIdentity baseIdentity = write->baseIdentity;
    store.listsWaitingToBeSaved().erase(write);
    ListText &list = store.list;
    holdUnits(list, std::move(units), key, ListKindList, baseIdentity);
    list.baseText = base;
    ensureIndexed(list);
    list.listItemCount = countLines(list, ListKindList);
    list.listDirty = 1;
    return true;
}

// Writes a changed list that is held back to its own file and lets it go, so
// that another text can be held: one that cannot be written waits instead.
void makeRoomForAnotherText(Store &store, int project)
{
    ListText &list = store.list;
    if (list.listText && list.listDirty && list.textKind == ListKindList &&
        writeListData(store, project) == 0)
        setHeldListWaiting(store, project);
    if (list.listText)
        releaseListText(store);
}

}  // namespace

QString ListLine::copy(qsizetype maxUnits) const
{
    const qsizetype total = maxUnits < 0 ? size() : std::min(size(), maxUnits);
    QString out;
    out.reserve(total);
    if (!mark.isNull() && total > 0)
        out.append(mark);
    out.append(units.first(total - out.size()));
    return out;
}

int getListData(Store &store, int project, int kind)
{
    if (!store.projectRecord(project) || kind < ListKindList || kind > ListKindArchive)
        return 0;
    if (tracing())
        writeLog(QByteArrayLiteral("getListData"));
    return guarded(
        "getListData",
        [&] {
            finishListWrites(store);
            ListText &list = store.list;
            const QString key = store.keyOf(project);
            if (list.listText && list.listDirty && list.textKind == ListKindList &&
                (list.textKey == key || list.textKey.isEmpty())) {
                ensureIndexed(list);
                if (kind == ListKindList && keepsItsTextWhenWritten(list)) {
                    if (list.textKey.isEmpty())
                        list.textKey = key;
                    if (!writeBackAndKeep(store, listWritesInBackground(store))) {
                        list.listDirty = 1;
                        return 0;
                    }
                    return list.listItemCount;
                }
                // The project's own changed text that cannot be written stays
                // held, for its screen to show and write back later.
                if (kind == ListKindList && writeListData(store, project) == 0)
                    return 0;
            }
            makeRoomForAnotherText(store, project);
            if (!loadListFile(store, project, kind))
                return 0;
            // The loader indexed the text as it read it (the common case);
            // the count takes that index rather than walking the text again.
            list.markerLine = 0;
            ensureIndexed(list);
            list.listItemCount = countLines(list, kind);
            ProjectRecord *record = store.projectRecord(project);
            if (kind == ListKindList && record && record->openCount != list.listItemCount) {
                record->openCount = list.listItemCount;
                store.table.projectsDirty = 1;
            }
            return list.listItemCount;
        },
        [&] { return store.list.listItemCount; });
}

int getListItemCount(Store &store, int kind)
{
    ListText &list = store.list;
    return guarded(
        "getListItemCount",
        [&] {
            list.markerLine = 0;
            if (!list.listText)
                return 0;
            indexHeldText(list);
            return countLines(list, kind);
        },
        [&] { return int(std::max<size_t>(list.lineStarts.size(), 1)) - 2; });
}

std::optional<ListLine> listLine(Store &store, int line)
{
    ListText &list = store.list;
    if (!list.listText)
        return std::nullopt;
    const auto range = lineRange(list, line);
    if (!range)
        return std::nullopt;
    return lineAt(list, *range);
}

std::optional<QString> getListItem(Store &store, int line)
{
    return guarded(
        "getListItem",
        [&]() -> std::optional<QString> {
            if (!listTextHeld(store))
                throw NoTextHeld {};
            const std::optional<ListLine> found = listLine(store, line);
            if (!found)
                return std::nullopt;
            return found->copy(ListItemMaxUnits);
        },
        [] { return std::optional<QString> {}; });
}

std::optional<QString> wholeListLine(Store &store, int line)
{
    const std::optional<ListLine> found = listLine(store, line);
    if (!found)
        return std::nullopt;
    return found->copy();
}

int writeListData(Store &store, int project)
{
    if (tracing())
        writeLog(QByteArrayLiteral("writeListData"));
    ListText &list = store.list;
    return guarded(
        "writeListData",
        [&] {
            finishListWrites(store);
            if (list.listText && list.textKind == ListKindList)
                takeInHeldListFile(store, nullptr);
            const bool wasDirty = list.listDirty != 0;
            list.listDirty = 0;
            if (!list.listText)
                return 0;
            // A history or archive text is never stored as a list.
            if (list.textKind != ListKindList) {
                list.listDirty = wasDirty;
                return 0;
            }
            ensureIndexed(list);
            const QString path = heldListPath(store, project);
            std::vector<int> dropped;
            if (path.isEmpty() || !saveKeptText(path, keptText(list, dropped))) {
                list.listDirty = 1;
                return 0;
            }
            releaseListText(store);
            return 1;
        },
        [&] {
            if (list.listText)
                list.listDirty = 1;
            return 0;
        });
}

QByteArray listFileBytes(const QList<QStringView> &lines)
{
    qsizetype units = 1;
    for (const QStringView line : lines)
        units += line.size() + LineBreak.size();
    QByteArray out;
    out.reserve(units * 2);
    out.append(utf16LeBytes(QStringView(&ByteOrderMark, 1)));
    for (const QStringView line : lines) {
        out.append(utf16LeBytes(line));
        out.append(utf16LeBytes(LineBreak));
    }
    return out;
}

void finishListWrites(Store &store)
{
    WriteOutcomes outcomes = store.writer().finish();
    ListText &list = store.list;
    for (const auto &[key, identity] : outcomes.savedHeld) {
        if (list.listText && list.textKind == ListKindList && list.textKey == key)
            list.base = identity;
    }
    for (const QString &key : outcomes.failedKeys) {
        if (list.listText && list.textKind == ListKindList && list.textKey == key)
            list.listDirty = 1;
    }
    // What the writes came to is told from the event loop, never from inside
    // the operation that waited for them: a screen may open on a failure.
    auto tell = [&store](const QString &key, bool saved) {
        QMetaObject::invokeMethod(
            &store, [&store, key, saved] { emit store.closingWriteEnded(key, saved); },
            Qt::QueuedConnection);
    };
    for (ListWrite &write : outcomes.failedClosing) {
        if (tracing())
            writeLog(QByteArrayLiteral("closing write failed: the list waits to be saved"));
        const QString key = write.key;
        const auto older = waitingListOf(store, key);
        if (older != store.listsWaitingToBeSaved().end())
            *older = std::move(write);
        else
            store.listsWaitingToBeSaved().push_back(std::move(write));
        tell(key, false);
    }
    for (const QString &key : outcomes.savedClosingKeys)
        tell(key, true);
}

bool holdsChangedListOf(const Store &store, int project)
{
    const ListText &list = store.list;
    return list.listText && list.listDirty && list.textKind == ListKindList &&
        !list.textKey.isEmpty() && list.textKey == store.keyOf(project);
}

bool listWaitsToBeSaved(const Store &store, const QString &key)
{
    return store.listState(key) == ListState::WaitingToBeSaved;
}

int openListData(Store &store, int project)
{
    finishListWrites(store);
    ListText &list = store.list;
    if (holdsChangedListOf(store, project)) {
        ensureIndexed(list);
        return list.listItemCount;
    }
    const QString key = store.keyOf(project);
    if (!key.isEmpty() && listWaitsToBeSaved(store, key)) {
        makeRoomForAnotherText(store, NoProject);
        if (guarded(
                "openListData", [&] { return holdWaitingList(store, key); }, [] { return false; }))
            return list.listItemCount;
    }
    return getListData(store, project, ListKindList);
}

bool closeListText(Store &store, int project)
{
    ListText &list = store.list;
    if (!listWritesInBackground(store)) {
        if (list.listDirty && list.listText && writeListData(store, project) == 0)
            return false;
        if (list.listText)
            releaseListText(store);
        return true;
    }
    return guarded(
        "closeListText",
        [&] {
            const bool changed = list.listText && list.textKind == ListKindList &&
                (list.listDirty || listWritesUnsettled(store));
            if (!changed) {
                if (list.listText)
                    releaseListText(store);
                return true;
            }
            ensureIndexed(list);
            finishListWrites(store);
            takeInHeldListFile(store, nullptr);
            const QString path = heldListPath(store, project);
            if (path.isEmpty()) {
                list.listDirty = 1;
                return false;
            }
            const QString key = list.textKey.isEmpty() ? store.keyOf(project) : list.textKey;
            std::vector<int> dropped;
            startClosingListWrite(store, path, keptText(list, dropped), key, list.baseText,
                                  list.base);
            letGoOfHeldText(list);
            return true;
        },
        [&] {
            if (list.listText)
                list.listDirty = 1;
            return false;
        });
}

bool writeHeldListNow(Store &store)
{
    finishListWrites(store);
    ListText &list = store.list;
    if (!list.listText || !list.listDirty || list.textKind != ListKindList)
        return true;
    return guarded(
        "writeHeldListNow",
        [&] {
            ensureIndexed(list);
            if (keepsItsTextWhenWritten(list)) {
                if (writeBackAndKeep(store, false))
                    return true;
                list.listDirty = 1;
                return false;
            }
            // A text the write does not leave as a load would give it is
            // loaded again from the file it wrote.
            const QString key = list.textKey;
            const int project = store.projectIndexOf(key);
            if (writeListData(store, project) == 0)
                return false;
            getListData(store, project, ListKindList);
            return true;
        },
        [&] {
            if (list.listText)
                list.listDirty = 1;
            return false;
        });
}

// Writes a waiting list where its project's file is now (the table may have
// changed since the write was first tried); true when it was stored.
bool storeWaitingList(Store &store, const ListWrite &write)
{
    const QString path = projectFilePath(store, store.projectIndexOf(write.key), ListSuffix);
    if (!path.isEmpty() && saveKeptText(path, keptWithDisk(path, write)))
        return true;
    if (tracing())
        writeLog(QByteArrayLiteral("a list that waits to be saved could not be saved"));
    return false;
}

bool writeBackUnsavedLists(Store &store)
{
    finishListWrites(store);
    ListText &list = store.list;
    bool saved = true;
    if (list.listText && list.listDirty && list.textKind == ListKindList)
        saved = writeListData(store, NoProject) == 1;
    // The lists that could not be written stay, in their order, to wait on.
    std::vector<ListWrite> &waiting = store.listsWaitingToBeSaved();
    const auto endOfWaiting =
        std::remove_if(waiting.begin(), waiting.end(),
                       [&store](const ListWrite &write) { return storeWaitingList(store, write); });
    saved = saved && endOfWaiting == waiting.begin();
    waiting.erase(endOfWaiting, waiting.end());
    return saved;
}

bool saveWaitingList(Store &store, const QString &key)
{
    finishListWrites(store);
    const auto write = waitingListOf(store, key);
    if (write == store.listsWaitingToBeSaved().end())
        return true;
    if (!storeWaitingList(store, *write))
        return false;
    store.listsWaitingToBeSaved().erase(write);
    return true;
}

void releaseListText(Store &store)
{
    finishListWrites(store);
    letGoOfHeldText(store.list);
}

void forgetListsOfRemovedProjects(Store &store)
{
    const auto removed = [&store](const QString &key) {
        return !key.isEmpty() && store.projectIndexOf(key) == NoProject;
    };
    if (removed(store.list.textKey))
        letGoOfHeldText(store.list);
    std::erase_if(store.listsWaitingToBeSaved(),
                  [&removed](const ListWrite &write) { return removed(write.key); });
}

bool listTextHeld(Store &store)
{
    return store.list.listText.has_value();
}

int listLineCount(Store &store)
{
    return lineCount(store.list);
}

void insertAtLineStart(Store &store, int line, QChar mark)
{
    insertAtLineStarts(store, std::span<const int>(&line, 1), mark);
}

void insertAtLineStarts(Store &store, std::span<const int> lines, QChar mark)
{
    ListText &list = store.list;
    if (!validMark(mark) || !list.listText)
        return;
    const int count = lineCount(list);
    std::vector<int> marked;
    int previous = -1;
    bool settle = false;
    for (const int line : lines) {
        if (line <= previous || line >= count)
            continue;
        marked.push_back(line);
        settle = settle || markOf(list, unitLine(list, line)).unit != 0;
        previous = line;
    }
    if (settle)
        settleMarks(list);
    for (const int line : marked)
        setMark(list, unitLine(list, line), LineMark {mark.unicode(), false});
}

void replaceLineStart(Store &store, int line, QChar mark)
{
    ListText &list = store.list;
    if (!validMark(mark) || !list.listText)
        return;
    const auto range = lineRange(list, line);
    if (!range)
        return;
    LineMark current = markOf(list, *range);
    if (current.unit != 0) {
        current.unit = mark.unicode();
        setMark(list, range->unitLine, current);
    } else if (range->start < range->end) {
        setMark(list, range->unitLine, LineMark {mark.unicode(), true});
    }
}

void markLinesForReview(Store &store, int line)
{
    ListText &list = store.list;
    if (!list.listText)
        return;
    const int lines = lineCount(list);
    const int end = std::clamp(line, 0, lines);
    if (end == 0)
        return;
    auto unitEnd = [&] { return end < lines ? unitLine(list, end) : unitLineCount(list); };
    // A line with a mark of its own other than these two would need a second
    // mark in front of it.
    const std::vector<int> &marked = list.listText.markedLines;
    for (auto at = marked.begin(); at != marked.end() && *at < unitEnd(); ++at) {
        const char16_t unit = list.listText.ownMarkOf(*at).unit;
        if (unit != DoneMark.unicode() && unit != ReviewMark.unicode()) {
            settleMarks(list);
            break;
        }
    }
    list.listText.reviewUpTo = std::max(list.listText.reviewUpTo, unitEnd());
}

void appendListLine(Store &store, QStringView line)
{
    appendLine(store.list, line);
}

std::optional<QString> readListFileText(const Store &store, int project, int kind)
{
    static constexpr QStringView suffixes[] = {ListSuffix, HistorySuffix, ArchiveSuffix};
    if (kind < ListKindList || kind > ListKindArchive)
        return std::nullopt;
    const QString path = projectFilePath(store, project, suffixes[kind]);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered, FinalLink::Refuse) !=
        FileProblem::None)
        return std::nullopt;
    return guarded(
        "readListFileText",
        [&]() -> std::optional<QString> {
            const std::shared_ptr<TextUnits> units = readTextFile(file);
            if (!units)
                return std::nullopt;
            return units->view().toString();
        },
        [] { return std::optional<QString> {}; });
}

char16_t *UnitBuffer::reserve(qsizetype units)
{
    if (units > capacity_) {
        capacity_ = std::max(units, capacity_ + capacity_ / 2);
        units_.reset(new char16_t[size_t(capacity_)]);
    }
    size_ = 0;
    return units_.get();
}

bool readListFileInto(QIODevice &file, UnitBuffer &into, bool *asStored)
{
    if (asStored)
        *asStored = false;
    const qint64 size = file.size();
    if (size < 0 || size > MaxListFileBytes)
        return false;
    char head[2] = {0, 0};
    const qint64 headSize = std::min<qint64>(size, 2);
    if (!readFully(file, head, headSize))
        return false;
    qsizetype count = 0;
    char16_t *units = nullptr;
    if (headSize == 2 && head[0] == '\xFF' && head[1] == '\xFE') {
        // Straight into the block, as readTextFile reads it into the held one.
        count = qsizetype(size / 2);
        units = into.reserve(count + 2);
        units[0] = ByteOrderMark;
        if (!readFully(file, reinterpret_cast<char *>(units + 1), (count - 1) * 2))
            return false;
        unitsFromLittleEndian(units + 1, count - 1);
        if (asStored)
            *asStored = true;
    } else {
        // 8-bit text and UTF-16 without its mark are rare: the loader's own way.
        if (!file.seek(0))
            return false;
        const std::shared_ptr<TextUnits> read = readTextFile(file);
        if (!read)
            return false;
        count = read->size();
        units = into.reserve(count + 2);
        std::copy_n(read->data(), count, units);
        into.setSize(count);
        return true;
    }
    const QStringView all(units, count);
    qsizetype end = all.size();
    while (end > 0 && all[end - 1].unicode() == 0)
        --end;
    if (end == 0) {
        units[0] = ByteOrderMark;
        into.setSize(1);
        return true;
    }
    const char16_t last = units[end - 1];
    if (end > firstLineStart(all.first(end)) && last != Lf && last != Cr) {
        units[end++] = Cr;
        units[end++] = Lf;
    }
    into.setSize(end);
    return true;
}

namespace {

int lineCount(ListText &list)
{
    if (!list.listText)
        return 0;
    ensureIndexed(list);
    const int lines = unitLineCount(list) - int(list.listText.hiddenLines.size());
    if (lines == 1 && list.lineStarts[size_t(unitLine(list, 0))] >= heldUnits(list).size() &&
        list.listText.ownMarkOf(unitLine(list, 0)).unit == 0)
        return 0;
    return lines;
}

void appendLine(ListText &list, QStringView line)
{
    if (!list.listText)
        return;
    ensureIndexed(list);
    LineIndex index = heldIndex(list);
    const qsizetype from = heldUnits(list).size();
    const int lastLine = unitLineCount(list) - 1;
    if (from > index.starts.back() || markOf(list, lastLine).unit != 0)
        appendUnits(list, LineBreak);
    // The line's own text is held by the loader's rules: a U+0000 is dropped and
    // a line break inside it ends a line there, as a reload would read it.
    appendUnits(list, normalizedText(line));
    appendUnits(list, LineBreak);
    const QStringView units = heldUnits(list);
    // A line that was empty at the end of the text has been indexed before
    // it got its units: whether it begins with the done mark is seen now.
    if (from == index.starts.back() && units[from] == DoneMark)
        insertSorted(index.doneLines, lastLine);
    walkUnits(units.utf16(), from, units.size(), index);
}

}  // namespace

bool takeInHeldFileChange(Store &store, QStringList *keptTwice)
{
    finishListWrites(store);
    return guarded(
        "takeInHeldFileChange", [&] { return takeInHeldListFile(store, keptTwice); },
        [] { return false; });
}

QString heldListAsStored(Store &store)
{
    ListText &list = store.list;
    if (!list.listText)
        return {};
    ensureIndexed(list);
    std::vector<int> dropped;
    const KeptText kept = keptText(list, dropped);
    QString text = storedText(kept);
    text.detach();
    return text;
}

void holdChangedListText(Store &store, const QString &text)
{
    ListText &list = store.list;
    if (!list.listText)
        return;
    const FileIdentity base = list.base;
    const KeptText baseText = list.baseText;
    const QString key = list.textKey;
    holdUnits(list, unitsOf(text, roomFor(text.size())), key, int(list.textKind), base);
    list.baseText = baseText;
    ensureIndexed(list);
    list.listItemCount = countLines(list, list.textKind);
    list.listDirty = 1;
    ProjectRecord *record = store.projectRecord(store.projectIndexOf(list.textKey));
    if (list.textKind == ListKindList && record && record->openCount != list.listItemCount) {
        record->openCount = list.listItemCount;
        store.table.projectsDirty = 1;
    }
}
