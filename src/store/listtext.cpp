#include "store/listtext.h"

#include "core/appcontext.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "store/listwriteback.h"
#include "store/projectfiles.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Counts the times the held text's lines were numbered afresh (a load, a
// release, marks settled into the units): a line's place in the units names the
// same line for as long as this stays the same.
quint64 generation = 0;
// Counts the write-backs after which the text stayed held, its lines counted afresh.
quint64 recounts = 0;

ListText &held()
{
    return app().list;
}

HeldText &text()
{
    return app().list.listText;
}

QStringView heldUnits()
{
    return text().units ? text().units->view() : QStringView();
}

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

// What one walk over the units finds, written straight into the held index:
// every line start, the lines that begin with the done mark and the lines that
// hold five hyphens in a row.
struct IndexWalk {
    std::vector<qsizetype> &starts;
    std::vector<int> &doneLines;
    std::vector<int> &hyphenLines;
};

void noteLineStart(const char16_t *units, qsizetype at, qsizetype size, IndexWalk &index)
{
    index.starts.push_back(at);
    if (at < size && units[at] == DoneMark.unicode())
        index.doneLines.push_back(int(index.starts.size() - 1));
}

// A hyphen at `p`: a line with one that ends five in a row holds a marker.
void noteHyphen(const char16_t *units, qsizetype p, IndexWalk &index)
{
    if (p < 4 || units[p - 1] != u'-' || units[p - 2] != u'-' || units[p - 3] != u'-' ||
        units[p - 4] != u'-')
        return;
    const int line = int(index.starts.size() - 1);
    if (index.hyphenLines.empty() || index.hyphenLines.back() != line)
        index.hyphenLines.push_back(line);
}

// Walks units from `from` to `size` one by one; false at a U+0000, a lone CR or a lone LF.
bool walkUnits(const char16_t *units, qsizetype from, qsizetype size, IndexWalk &index)
{
    for (qsizetype at = from; at < size; ++at) {
        const char16_t c = units[at];
        if (c == Cr) {
            if (at + 1 >= size || units[at + 1] != Lf)
                return false;
            ++at;
            noteLineStart(units, at + 1, size, index);
        } else if (c == Lf || c == 0) {
            return false;
        } else if (c == u'-') {
            noteHyphen(units, at, index);
        }
    }
    return true;
}

#if defined(__SSE2__)
// The same eight units at a time (SSE2 is part of every x86-64), jumping to
// the next unit that matters, so a list is walked at close to the speed of
// reading it. Returns where it stopped (less than a block before the end), or
// -1 where walkUnits would give false.
qsizetype walkBlocks(const char16_t *units, qsizetype size, IndexWalk &index)
{
    const __m128i lowLimit = _mm_set1_epi16(short(Cr));
    const __m128i hyphen = _mm_set1_epi16(short(u'-'));
    const __m128i zero = _mm_setzero_si128();
    qsizetype at = 0;
    while (at + 8 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(block, lowLimit), zero);
        const int hits = _mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi16(block, hyphen)));
        if (hits == 0) {
            at += 8;
            continue;
        }
        at += std::countr_zero(unsigned(hits)) / 2;
        const char16_t c = units[at];
        if (c == Cr) {
            if (at + 1 >= size || units[at + 1] != Lf)
                return -1;
            at += 2;
            noteLineStart(units, at, size, index);
            continue;
        }
        if (c == Lf || c == 0)
            return -1;
        if (c == u'-')
            noteHyphen(units, at, index);
        ++at;
    }
    return at;
}
#endif

// Indexes units from scratch. False when they hold a U+0000, a lone CR or a
// lone LF: such a text is put right (normalizedText) before it is indexed.
bool indexLines(QStringView units, IndexWalk &index)
{
    index.starts.clear();
    index.doneLines.clear();
    index.hyphenLines.clear();
    index.starts.reserve(size_t(units.size() / 32 + 2));
    noteLineStart(units.utf16(), firstLineStart(units), units.size(), index);
    qsizetype from = 0;
#if defined(__SSE2__)
    from = walkBlocks(units.utf16(), units.size(), index);
    if (from < 0)
        return false;
#endif
    return walkUnits(units.utf16(), from, units.size(), index);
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

IndexWalk heldIndex()
{
    ListText &list = held();
    return IndexWalk {list.lineStarts, list.doneLines, list.hyphenLines};
}

// Indexes the held text, putting its line ends right first when they need it.
// Only a text just loaded or set can need that, so no mark is ever lost by it.
void indexHeldText()
{
    IndexWalk index = heldIndex();
    if (!indexLines(heldUnits(), index)) {
        const QString normal = normalizedText(heldUnits());
        HeldText &whole = text();
        whole.units = unitsOf(normal, roomFor(normal.size()));
        ++generation;
        whole.marks.clear();
        whole.markedLines.clear();
        whole.hiddenLines.clear();
        whole.reviewUpTo = 0;
        indexLines(heldUnits(), index);
    }
}

void ensureIndexed()
{
    if (text() && held().lineStarts.empty())
        indexHeldText();
}

// Lines of the units, hidden ones included.
int unitLineCount()
{
    return int(held().lineStarts.size());
}

// The line of the units that line `line` of the text is: the hidden lines are
// passed over.
int unitLine(int line)
{
    return text().unitLineOf(line);
}

// The line of the text that line `unitLine` of the units (not hidden) is.
int textLine(int unitLine)
{
    const std::vector<int> &hidden = text().hiddenLines;
    return unitLine -
        int(std::lower_bound(hidden.begin(), hidden.end(), unitLine) - hidden.begin());
}

struct UnitRange {
    int unitLine;
    qsizetype start;
    qsizetype end;  // the CR, or the end of the units
};

UnitRange unitRange(int unitLine)
{
    const std::vector<qsizetype> &starts = held().lineStarts;
    const qsizetype size = heldUnits().size();
    const qsizetype start = std::min(starts[size_t(unitLine)], size);
    qsizetype end = size;
    if (size_t(unitLine) + 1 < starts.size())
        end = std::clamp(starts[size_t(unitLine) + 1] - LineBreak.size(), start, size);
    return UnitRange {unitLine, start, end};
}

// Start and end of an existing line of the text.
std::optional<UnitRange> lineRange(int line)
{
    if (line < 0 || line >= listLineCount())
        return std::nullopt;
    return unitRange(unitLine(line));
}

// The mark in front of a line of the units: its own, or the review question's.
LineMark markOf(const UnitRange &range)
{
    const QStringView units = heldUnits();
    return text().markOf(range.unitLine,
                         range.start < range.end ? units[range.start].unicode() : 0);
}

LineMark markOf(int unitLine)
{
    return markOf(unitRange(unitLine));
}

ListLine lineAt(const UnitRange &range)
{
    const LineMark mark = markOf(range);
    qsizetype from = range.start;
    if (mark.unit != 0 && mark.replacesFirst && from < range.end)
        ++from;
    return ListLine {QChar(mark.unit), heldUnits().sliced(from, range.end - from)};
}

void setMark(int unitLine, LineMark mark)
{
    HeldText &marked = text();
    if (marked.marks.size() <= size_t(unitLine))
        marked.marks.resize(size_t(unitLine) + 1);
    if (marked.marks[size_t(unitLine)].unit == 0)
        insertSorted(marked.markedLines, unitLine);
    marked.marks[size_t(unitLine)] = mark;
    // A hyphen in front of a line may make five in a row, and so a marker.
    if (mark.unit == u'-')
        insertSorted(app().list.hyphenLines, unitLine);
}

// Puts the marks into the units and leaves the hidden lines out, so that a
// line can take a second mark: the program never puts two on one line, so
// this is the one change that copies the text.
void settleMarks()
{
    const QString whole = *text();
    HeldText &settled = text();
    ++generation;
    settled.units = unitsOf(whole, roomFor(whole.size()));
    settled.marks.clear();
    settled.markedLines.clear();
    settled.hiddenLines.clear();
    settled.reviewUpTo = 0;
    indexHeldText();
}

bool validMark(QChar mark)
{
    return mark != QChar(Cr) && mark != QChar(Lf) && !mark.isNull();
}

// Appends units to the held text, in its room while there is room; a text
// that outgrows it moves to a new block (the old one stays whole for a write
// that may still read it).
void appendUnits(QStringView units)
{
    std::shared_ptr<TextUnits> &block = text().units;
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
int firstMarkerUnitLine()
{
    const HeldText &whole = text();
    auto hidden = whole.hiddenLines.begin();
    for (const int line : app().list.hyphenLines) {
        while (hidden != whole.hiddenLines.end() && *hidden < line)
            ++hidden;
        if (hidden != whole.hiddenLines.end() && *hidden == line)
            continue;
        // The walk found five hyphens in a row in the line (a hyphen mark in
        // front may have made them); the marker is the first line that is
        // exactly "-----", the only form the program writes, so an item that
        // merely holds five hyphens stays an item.
        const ListLine found = lineAt(unitRange(line));
        if (found.size() == BacklogMarker.size() && found.copy() == BacklogMarker)
            return line;
    }
    return -1;
}

// Finds the marker line and counts the lines, as a load does; for a list,
// appends the marker line when there is none.
int countLines(int kind)
{
    ListText &list = held();
    const int marker = firstMarkerUnitLine();
    list.markerLine = marker < 0 ? 0 : textLine(marker);
    if (kind == ListKindList && marker < 0) {
        appendListLine(BacklogMarker);
        list.markerLine = textLine(unitLineCount() - 2);
        list.listDirty = 1;
    }
    return unitLineCount() - int(text().hiddenLines.size()) - 2;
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
// cannot be read.
std::shared_ptr<TextUnits> readTextFile(QIODevice &file)
{
    const qint64 size = file.size();
    if (size < 0 || size > MaxListFileBytes)
        return nullptr;
    std::shared_ptr<TextUnits> units;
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
        if (!readFully(file, reinterpret_cast<char *>(into + 1), (count - 1) * 2))
            return nullptr;
        unitsFromLittleEndian(into + 1, count - 1);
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
    units->truncate(end);
    if (end == 0) {
        units->appendInRoom(QStringView(&ByteOrderMark, 1));
        return units;
    }
    const QChar last = units->view().back();
    if (end > firstLineStart(units->view()) && last != QChar(Lf) && last != QChar(Cr))
        units->appendInRoom(LineBreak);
    return units;
}

void holdUnits(std::shared_ptr<TextUnits> units, int project, int kind)
{
    ListText &list = held();
    list.listText = HeldText();
    list.listText.units = std::move(units);
    ++generation;
    list.lineStarts.clear();
    list.textProject = project;
    list.textKind = kind;
}

// Holds the text of the project's file of `kind`. A list file that does not
// exist is held as an empty list; a file that exists but cannot be read (or is
// no regular file: a FIFO would block the open) gives no text at all, so it is
// never overwritten.
bool loadListFile(int project, int kind)
{
    static constexpr QStringView suffixes[] = {ListSuffix, HistorySuffix, ArchiveSuffix};
    const QString path = projectFilePath(project, suffixes[kind]);
    if (path.isEmpty())
        return false;
    QFile file(path);
    const FileProblem problem = openRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered);
    std::shared_ptr<TextUnits> units;
    if (problem == FileProblem::Missing) {
        if (kind != ListKindList)
            return false;
        units = unitsOf(QStringView(&ByteOrderMark, 1), roomFor(0));
    } else {
        if (problem != FileProblem::None)
            return false;
        units = readTextFile(file);
        if (!units)
            return false;
    }
    holdUnits(std::move(units), project, kind);
    return true;
}

// Walks the sorted line lists that matter to a write-back together: the
// lines with a mark, the hidden lines and the lines that begin with the done
// mark, each line once, in order.
class NotableLines {
public:
    NotableLines()
        : lists_ {&text().markedLines, &text().hiddenLines, &held().doneLines}, at_ {0, 0, 0}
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
KeptText keptText(std::vector<int> &dropped)
{
    KeptText kept {text().units, {}};
    const HeldText &heldText = text();
    const std::vector<qsizetype> &starts = held().lineStarts;
    const qsizetype size = heldUnits().size();
    const int lastLine = unitLineCount() - 1;
    const qsizetype reviewEnd = heldText.reviewUpTo <= 0 ? 0
        : heldText.reviewUpTo <= lastLine ? std::min(starts[size_t(heldText.reviewUpTo)], size)
                                          : size;
    std::vector<KeptPiece> &pieces = kept.pieces;
    qsizetype runStart = firstLineStart(heldUnits());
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
    NotableLines notable;
    for (int line = notable.next(); line >= 0 && line <= lastLine; line = notable.next()) {
        const UnitRange range = unitRange(line);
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
    if (firstLineStart(heldUnits()) == 0 && firstStoredUnit(kept) == ByteOrderMark)
        pieces.insert(pieces.begin(), KeptPiece {0, 0, ByteOrderMark});
    return kept;
}

// A held list whose write-back leaves in memory exactly what loading the file
// again would give, once its done lines are hidden: one with a byte-order
// mark whose units end with a line end (or hold only the mark) and whose last,
// empty line has no mark. Any other is loaded again from the file it wrote.
bool keepsItsTextWhenWritten()
{
    const QStringView units = heldUnits();
    if (firstLineStart(units) != 1)
        return false;
    if (units.size() > 1 && units.back() != QChar(Lf))
        return false;
    return markOf(unitLineCount() - 1).unit == 0;
}

// The held text after a write-back of it, as loading the file again would
// give it: the done lines hidden, the marker found and the lines counted
// afresh, the project's open count put right.
void keepWrittenText(int project, const std::vector<int> &dropped)
{
    ListText &list = held();
    std::vector<int> &hidden = list.listText.hiddenLines;
    std::vector<int> merged;
    merged.reserve(hidden.size() + dropped.size());
    std::merge(hidden.begin(), hidden.end(), dropped.begin(), dropped.end(),
               std::back_inserter(merged));
    hidden = std::move(merged);
    ++recounts;
    list.listDirty = 0;
    list.listItemCount = countLines(ListKindList);
    ProjectRecord *record = projectRecord(project);
    if (record && record->openCount != list.listItemCount) {
        record->openCount = list.listItemCount;
        app().table.projectsDirty = 1;
    }
}

// Writes the held list of `project` back and keeps holding it, as if it had
// been loaded again from the file written. With writes in the background the
// file is written by the writer thread while the screen goes on; a failure
// there marks the text changed again (finishListWrites). False when the
// write failed: the text is held as it was, still changed.
bool writeBackAndKeep(int project)
{
    if (tracing())
        writeLog(QByteArrayLiteral("writeListData"));
    ListText &list = held();
    const QString path = projectFilePath(project, ListSuffix);
    std::vector<int> dropped;
    KeptText kept = keptText(dropped);
    if (path.isEmpty())
        return false;
    if (listWritesInBackground())
        startListWrite(path, std::move(kept), project);
    else if (!saveKeptText(path, kept))
        return false;
    list.listDirty = 0;
    keepWrittenText(project, dropped);
    return true;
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

int getListData(int project, int kind)
{
    if (!projectRecord(project) || kind < ListKindList || kind > ListKindArchive)
        return 0;
    if (tracing())
        writeLog(QByteArrayLiteral("getListData"));
    return guarded(
        "getListData",
        [&] {
            finishListWrites();
            ListText &list = held();
            if (list.listText) {
                if (list.listDirty && list.textKind == ListKindList) {
                    const int owner = list.textProject != NoProject ? list.textProject : project;
                    ensureIndexed();
                    if (owner == project && kind == ListKindList && keepsItsTextWhenWritten()) {
                        if (!writeBackAndKeep(owner)) {
                            list.listDirty = 1;
                            return 0;
                        }
                        return list.listItemCount;
                    }
                    if (writeListData(owner) == 0)
                        return 0;  // the changed text stays held for a later write-back
                }
                releaseListText();
            }
            list.listDirty = 0;
            list.listItemCount = 0;
            list.markerLine = 0;
            if (!loadListFile(project, kind))
                return 0;
            list.listItemCount = getListItemCount(kind);
            ProjectRecord *record = projectRecord(project);
            if (kind == ListKindList && record && record->openCount != list.listItemCount) {
                record->openCount = list.listItemCount;
                app().table.projectsDirty = 1;
            }
            return list.listItemCount;
        },
        [] { return held().listItemCount; });
}

int getListItemCount(int kind)
{
    return guarded(
        "getListItemCount",
        [&] {
            ListText &list = held();
            list.markerLine = 0;
            if (!list.listText)
                return 0;
            indexHeldText();
            return countLines(kind);
        },
        [] { return int(std::max<size_t>(held().lineStarts.size(), 1)) - 2; });
}

std::optional<ListLine> listLine(int line)
{
    if (!listTextHeld())
        return std::nullopt;
    const auto range = lineRange(line);
    if (!range)
        return std::nullopt;
    return lineAt(*range);
}

std::optional<QString> getListItem(int line)
{
    return guarded(
        "getListItem",
        [&]() -> std::optional<QString> {
            if (!listTextHeld())
                throw NoTextHeld {};
            const std::optional<ListLine> found = listLine(line);
            if (!found)
                return std::nullopt;
            return found->copy(ListItemMaxUnits);
        },
        [] { return std::optional<QString> {}; });
}

std::optional<QString> wholeListLine(int line)
{
    const std::optional<ListLine> found = listLine(line);
    if (!found)
        return std::nullopt;
    return found->copy();
}

int writeListData(int project)
{
    if (tracing())
        writeLog(QByteArrayLiteral("writeListData"));
    return guarded(
        "writeListData",
        [&] {
            finishListWrites();
            ListText &list = held();
            const bool wasDirty = list.listDirty != 0;
            list.listDirty = 0;
            if (!list.listText)
                return 0;
            // A history or archive text is never stored as a list.
            if (list.textKind != ListKindList) {
                list.listDirty = wasDirty;
                return 0;
            }
            ensureIndexed();
            const int owner = list.textProject != NoProject ? list.textProject : project;
            const QString path = projectFilePath(owner, ListSuffix);
            std::vector<int> dropped;
            if (path.isEmpty() || !saveKeptText(path, keptText(dropped))) {
                list.listDirty = 1;
                return 0;
            }
            releaseListText();
            return 1;
        },
        [] {
            if (listTextHeld())
                held().listDirty = 1;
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

namespace {

// Lists whose closing write failed while another text was held: each is held
// again, oldest first, once no text is held.
std::vector<FailedClosingWrite> listsToHoldAgain;
// The project whose closing write failed and whose list is held again, until
// the screens take it (takeListThatFailedToClose).
int failedToClose = NoProject;

void letGoOfHeldText()
{
    ListText &list = held();
    ++generation;
    list.listText.reset();
    list.lineStarts.clear();
    list.lineStarts.shrink_to_fit();
    list.doneLines.clear();
    list.hyphenLines.clear();
    list.textProject = NoProject;
    list.textKind = ListKindList;
    list.listDirty = 0;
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

// Holds the oldest list to hold again, as the failed write would have stored
// it, changed, when no text is held.
void holdAListAgain()
{
    if (listTextHeld() || listsToHoldAgain.empty())
        return;
    // Taken off the waiting ones only once it is held: a list that could not
    // be made (no memory) waits for the next chance, or the shutdown's write.
    const FailedClosingWrite &write = listsToHoldAgain.front();
    std::shared_ptr<TextUnits> units = unitsAsStored(write.text);
    if (!units)
        return;
    const int project = write.project;
    listsToHoldAgain.erase(listsToHoldAgain.begin());
    holdUnits(std::move(units), project, ListKindList);
    ListText &list = held();
    list.listItemCount = getListItemCount(ListKindList);
    list.listDirty = 1;
    failedToClose = project;
}

}  // namespace

void holdListsThatFailedToClose(std::vector<FailedClosingWrite> writes)
{
    for (FailedClosingWrite &write : writes) {
        if (tracing())
            writeLog(QByteArrayLiteral("closing write failed: the list is held again"));
        // Another text is held (nothing the program does leaves one held
        // here): the list is tried once more at once, and held later if that fails too.
        if (listTextHeld() && saveKeptText(write.path, write.text))
            continue;
        listsToHoldAgain.push_back(std::move(write));
    }
    guarded(
        "holdListsThatFailedToClose", [] { holdAListAgain(); }, [] {});
}

int takeListThatFailedToClose()
{
    return std::exchange(failedToClose, NoProject);
}

bool holdsChangedListOf(int project)
{
    const ListText &list = held();
    return list.listText && list.listDirty && list.textKind == ListKindList &&
        list.textProject == project;
}

int openListData(int project)
{
    finishListWrites();
    if (holdsChangedListOf(project)) {
        ensureIndexed();
        return held().listItemCount;
    }
    return getListData(project, ListKindList);
}

bool closeListText(int project)
{
    if (!listWritesInBackground()) {
        if (held().listDirty && listTextHeld() && writeListData(project) == 0)
            return false;
        if (listTextHeld())
            releaseListText();
        return true;
    }
    return guarded(
        "closeListText",
        [&] {
            ListText &list = held();
            const bool changed = list.listText && list.textKind == ListKindList &&
                (list.listDirty || listWritesUnsettled());
            if (!changed) {
                if (list.listText)
                    releaseListText();
                return true;
            }
            ensureIndexed();
            const int owner = list.textProject != NoProject ? list.textProject : project;
            const QString path = projectFilePath(owner, ListSuffix);
            if (path.isEmpty()) {
                list.listDirty = 1;
                return false;
            }
            std::vector<int> dropped;
            startClosingListWrite(path, keptText(dropped), owner);
            letGoOfHeldText();
            return true;
        },
        [] {
            if (listTextHeld())
                held().listDirty = 1;
            return false;
        });
}

bool writeBackUnsavedLists()
{
    finishListWrites();
    bool saved = true;
    if (listTextHeld() && held().listDirty && held().textKind == ListKindList)
        saved = writeListData(held().textProject) == 1;
    // Lists never held again (another text was held whenever they were
    // due): no screen can show them, so a failure here is only logged.
    for (auto write = listsToHoldAgain.begin(); write != listsToHoldAgain.end();) {
        if (saveKeptText(write->path, write->text)) {
            write = listsToHoldAgain.erase(write);
            continue;
        }
        if (tracing())
            writeLog(QByteArrayLiteral("writeBackUnsavedLists: a list could not be saved"));
        ++write;
    }
    return saved;
}

void releaseListText()
{
    finishListWrites();
    letGoOfHeldText();
}

bool listTextHeld()
{
    return held().listText.has_value();
}

int listLineCount()
{
    if (!listTextHeld())
        return 0;
    ensureIndexed();
    const int lines = unitLineCount() - int(text().hiddenLines.size());
    if (lines == 1 && held().lineStarts[size_t(unitLine(0))] >= heldUnits().size() &&
        text().ownMarkOf(unitLine(0)).unit == 0)
        return 0;
    return lines;
}

void insertAtLineStart(int line, QChar mark)
{
    insertAtLineStarts(std::span<const int>(&line, 1), mark);
}

void insertAtLineStarts(std::span<const int> lines, QChar mark)
{
    if (!validMark(mark) || !listTextHeld())
        return;
    const int lineCount = listLineCount();
    std::vector<int> marked;
    int previous = -1;
    bool settle = false;
    for (const int line : lines) {
        if (line <= previous || line >= lineCount)
            continue;
        marked.push_back(line);
        settle = settle || markOf(unitLine(line)).unit != 0;
        previous = line;
    }
    if (settle)
        settleMarks();
    for (const int line : marked)
        setMark(unitLine(line), LineMark {mark.unicode(), false});
}

void replaceLineStart(int line, QChar mark)
{
    if (!validMark(mark) || !listTextHeld())
        return;
    const auto range = lineRange(line);
    if (!range)
        return;
    LineMark current = markOf(*range);
    if (current.unit != 0) {
        current.unit = mark.unicode();
        setMark(range->unitLine, current);
    } else if (range->start < range->end) {
        setMark(range->unitLine, LineMark {mark.unicode(), true});
    }
}

void markLinesForReview(int line)
{
    if (!listTextHeld())
        return;
    const int lines = listLineCount();
    const int end = std::clamp(line, 0, lines);
    if (end == 0)
        return;
    auto unitEnd = [&] { return end < lines ? unitLine(end) : unitLineCount(); };
    // A line with a mark of its own other than these two would need a second
    // mark in front of it.
    const std::vector<int> &marked = text().markedLines;
    for (auto at = marked.begin(); at != marked.end() && *at < unitEnd(); ++at) {
        const char16_t unit = text().ownMarkOf(*at).unit;
        if (unit != DoneMark.unicode() && unit != ReviewMark.unicode()) {
            settleMarks();
            break;
        }
    }
    text().reviewUpTo = std::max(text().reviewUpTo, unitEnd());
}

void appendListLine(QStringView line)
{
    if (!listTextHeld())
        return;
    ensureIndexed();
    IndexWalk index = heldIndex();
    const qsizetype from = heldUnits().size();
    const int lastLine = unitLineCount() - 1;
    if (from > index.starts.back() || markOf(lastLine).unit != 0)
        appendUnits(LineBreak);
    // The line's own text is held by the loader's rules: a U+0000 is dropped and
    // a line break inside it ends a line there, as a reload would read it.
    appendUnits(normalizedText(line));
    appendUnits(LineBreak);
    const QStringView units = heldUnits();
    // A line that was empty at the end of the text has been indexed before
    // it got its units: whether it begins with the done mark is seen now.
    if (from == index.starts.back() && units[from] == DoneMark)
        insertSorted(index.doneLines, lastLine);
    walkUnits(units.utf16(), from, units.size(), index);
}

std::optional<QString> readListFileText(int project, int kind)
{
    static constexpr QStringView suffixes[] = {ListSuffix, HistorySuffix, ArchiveSuffix};
    if (kind < ListKindList || kind > ListKindArchive)
        return std::nullopt;
    const QString path = projectFilePath(project, suffixes[kind]);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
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

quint64 heldTextGeneration()
{
    return generation;
}

quint64 heldTextRecounts()
{
    return recounts;
}
