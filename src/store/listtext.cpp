#include "store/listtext.h"

#include "core/appcontext.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "store/projectfiles.h"

#include <QFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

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

ListText &held()
{
    return app().list;
}

qsizetype firstLineStart(QStringView text)
{
    return !text.isEmpty() && text.front() == QChar(ByteOrderMark) ? 1 : 0;
}

// What indexing a text finds: every line start and the marker line.
struct LineIndex {
    std::vector<qsizetype> starts;
    qsizetype markerAt = -1;
    int markerLine = 0;
};

// The marker is the first line that is exactly "-----", the only form the
// program writes: an item that merely holds five hyphens ("call bob -----
// urgent") stays an item. Where that line starts, -1 when there is none.
qsizetype findMarkerLine(QStringView text)
{
    const qsizetype first = firstLineStart(text);
    for (qsizetype at = text.indexOf(BacklogMarker, first); at >= 0;
         at = text.indexOf(BacklogMarker, at + 1)) {
        const qsizetype end = at + BacklogMarker.size();
        const bool startsLine = at == first || text[at - 1] == QChar(Lf);
        const bool endsLine = end == text.size() || text[end] == QChar(Cr);
        if (startsLine && endsLine)
            return at;
    }
    return -1;
}

// Walks units from `from` to `size` one by one; false at a U+0000, a lone CR or a lone LF.
bool walkUnits(const char16_t *units, qsizetype from, qsizetype size, LineIndex &index)
{
    for (qsizetype at = from; at < size; ++at) {
        const char16_t c = units[at];
        if (c == Cr) {
            if (at + 1 >= size || units[at + 1] != Lf)
                return false;
            ++at;
            index.starts.push_back(at + 1);
        } else if (c == Lf || c == 0) {
            return false;
        }
    }
    return true;
}

#if defined(__SSE2__)
// The same eight units at a time (SSE2 is part of every x86-64), jumping to
// the next unit that matters, so a list is walked at close to the speed of
// reading it. Returns where it stopped (less than a block before the end), or
// -1 where walkUnits would give false.
qsizetype walkBlocks(const char16_t *units, qsizetype size, LineIndex &index)
{
    const __m128i lowLimit = _mm_set1_epi16(short(Cr));
    const __m128i zero = _mm_setzero_si128();
    qsizetype at = 0;
    while (at + 8 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(block, lowLimit), zero);
        const int hits = _mm_movemask_epi8(low);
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
            index.starts.push_back(at);
            continue;
        }
        if (c == Lf || c == 0)
            return -1;
        ++at;
    }
    return at;
}
#endif

// Finds the line starts and the marker. False when the text holds a U+0000, a lone CR or a lone LF:
// such a text is put right (normalizedText) before it is indexed.
bool indexLines(QStringView text, LineIndex &index)
{
    index.starts.clear();
    index.starts.reserve(size_t(text.size() / 32 + 2));
    index.starts.push_back(firstLineStart(text));
    index.markerAt = -1;
    index.markerLine = 0;
    const char16_t *units = text.utf16();
    qsizetype from = 0;
#if defined(__SSE2__)
    from = walkBlocks(units, text.size(), index);
    if (from < 0)
        return false;
#endif
    if (!walkUnits(units, from, text.size(), index))
        return false;
    index.markerAt = findMarkerLine(text);
    if (index.markerAt >= 0) {
        const auto start =
            std::lower_bound(index.starts.begin(), index.starts.end(), index.markerAt);
        index.markerLine = int(start - index.starts.begin());
    }
    return true;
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

// Indexes the held text, putting its line ends right first when they need it.
LineIndex indexHeldText()
{
    ListText &list = held();
    LineIndex index;
    index.starts = std::move(list.lineStarts);  // its room is used again
    if (!indexLines(*list.listText, index)) {
        list.listText = normalizedText(*list.listText);
        indexLines(*list.listText, index);
    }
    list.lineStarts = std::move(index.starts);
    return index;
}

void ensureIndexed()
{
    ListText &list = held();
    if (list.listText && list.lineStarts.empty())
        indexHeldText();
}

// Start and end (the CR, or the end of the text) of an existing line.
std::optional<std::pair<qsizetype, qsizetype>> lineRange(int line)
{
    if (line < 0 || line >= listLineCount())
        return std::nullopt;
    const ListText &list = held();
    const qsizetype size = list.listText->size();
    const qsizetype start = std::min(list.lineStarts[size_t(line)], size);
    qsizetype end = size;
    if (size_t(line) + 1 < list.lineStarts.size())
        end = std::clamp(list.lineStarts[size_t(line) + 1] - 2, start, size);
    return std::make_pair(start, end);
}

void unitsFromLittleEndian(QString &text)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        char16_t *units = reinterpret_cast<char16_t *>(text.data());
        qFromLittleEndian<char16_t>(units, text.size(), units);
    }
}

bool readFully(QFile &file, char *into, qint64 count)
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
    unitsFromLittleEndian(text);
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

// The text of a file with the loader's rules: UTF-16LE after FF FE or when a
// zero byte shows it, a last odd byte ignored, trailing U+0000 dropped, and a
// last line without line end given one. nullopt: the file cannot be read.
std::optional<QString> readTextFile(QFile &file)
{
    const qint64 size = file.size();
    if (size < 0 || size > MaxListFileBytes)
        return std::nullopt;
    QString text;
    char head[2] = {0, 0};
    const qint64 headSize = std::min<qint64>(size, 2);
    if (!readFully(file, head, headSize))
        return std::nullopt;
    if (headSize == 2 && head[0] == '\xFF' && head[1] == '\xFE') {
        text = QString(qsizetype(size / 2), Qt::Uninitialized);
        text[0] = QChar(ByteOrderMark);
        if (!readFully(file, reinterpret_cast<char *>(text.data() + 1), (size / 2 - 1) * 2))
            return std::nullopt;
        unitsFromLittleEndian(text);
    } else {
        QByteArray bytes(head, headSize);
        bytes.resize(size);
        if (!readFully(file, bytes.data() + headSize, size - headSize))
            return std::nullopt;
        text = bytes.contains('\0') ? utf16LeText(bytes) : eightBitText(bytes);
    }
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() == 0)
        --end;
    text.truncate(end);
    if (text.isEmpty())
        return QString(QChar(ByteOrderMark));
    if (text.size() > firstLineStart(text) && text.back() != QChar(Lf) && text.back() != QChar(Cr))
        text.append(LineBreak);
    return text;
}

void appendLittleEndian(QByteArray &out, QStringView units)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        out.append(reinterpret_cast<const char *>(units.utf16()), units.size() * 2);
    else
        out.append(utf16LeBytes(units));
}

// The bytes a write-back stores: the held text's lines without its done lines,
// then U+0000. A last line without line end is written as it stands, or, when it
// is done, dropped together with the terminator. A text that came without a
// byte-order mark (UTF-16 told by its zero bytes) is written back without one,
// unless its first kept line begins with U+FEFF.
QByteArray keptBytes()
{
    const QStringView text(*held().listText);
    const std::vector<qsizetype> &starts = held().lineStarts;
    QList<QStringView> kept;
    kept.reserve(qsizetype(starts.size()));
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        const qsizetype start = std::min(starts[k], text.size());
        const qsizetype end = std::clamp(starts[k + 1] - LineBreak.size(), start, text.size());
        const QStringView line = text.sliced(start, end - start);
        if (!line.startsWith(DoneMark))
            kept.append(line);
    }
    QByteArray out = listFileBytes(kept);
    const QStringView lastLine = text.sliced(std::min(starts.back(), text.size()));
    if (!lastLine.startsWith(DoneMark)) {
        appendLittleEndian(out, lastLine);
        out.append("\0\0", 2);
    }
    // Without its mark, unless the bytes would then begin with U+FEFF (the
    // first kept line's own): a load takes that for the mark, and the line
    // would lose it.
    if (firstLineStart(text) == 0 && out.mid(2, 2) != QByteArray("\xFF\xFE", 2))
        out.remove(0, 2);
    return out;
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
    std::optional<QString> text;
    if (problem == FileProblem::Missing) {
        if (kind != ListKindList)
            return false;
        text = QString(QChar(ByteOrderMark));
    } else {
        if (problem != FileProblem::None)
            return false;
        text = readTextFile(file);
        if (!text)
            return false;
    }
    ListText &list = held();
    list.listText = std::move(text);
    list.lineStarts.clear();
    list.textProject = project;
    list.textKind = kind;
    return true;
}

}  // namespace

int getListData(int project, int kind)
{
    if (!projectRecord(project) || kind < ListKindList || kind > ListKindArchive)
        return 0;
    if (tracing())
        writeLog(QByteArrayLiteral("getListData"));
    return guarded(
        "getListData",
        [&] {
            ListText &list = held();
            if (list.listText) {
                if (list.listDirty && list.textKind == ListKindList) {
                    const int owner = list.textProject != NoProject ? list.textProject : project;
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
            const LineIndex index = indexHeldText();
            list.markerLine = index.markerLine;
            if (kind == ListKindList && index.markerAt < 0) {
                appendListLine(BacklogMarker);
                list.markerLine = int(list.lineStarts.size()) - 2;
                list.listDirty = 1;
            }
            return int(list.lineStarts.size()) - 2;
        },
        [] { return int(std::max<size_t>(held().lineStarts.size(), 1)) - 2; });
}

std::optional<QString> getListItem(int line)
{
    return guarded(
        "getListItem",
        [&]() -> std::optional<QString> {
            if (!listTextHeld())
                throw NoTextHeld {};
            const auto range = lineRange(line);
            if (!range)
                return std::nullopt;
            const qsizetype length =
                std::min<qsizetype>(range->second - range->first, ListItemMaxUnits);
            return held().listText->mid(range->first, length);
        },
        [] { return std::optional<QString> {}; });
}

std::optional<QString> wholeListLine(int line)
{
    if (!listTextHeld())
        return std::nullopt;
    const auto range = lineRange(line);
    if (!range)
        return std::nullopt;
    return held().listText->mid(range->first, range->second - range->first);
}

int writeListData(int project)
{
    if (tracing())
        writeLog(QByteArrayLiteral("writeListData"));
    return guarded(
        "writeListData",
        [&] {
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
            if (path.isEmpty() || !saveFileAtomically(path, keptBytes())) {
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
    appendLittleEndian(out, QStringView(&ByteOrderMark, 1));
    for (const QStringView line : lines) {
        appendLittleEndian(out, line);
        appendLittleEndian(out, LineBreak);
    }
    return out;
}

void releaseListText()
{
    ListText &list = held();
    list.listText.reset();
    list.lineStarts.clear();
    list.lineStarts.shrink_to_fit();
    list.textProject = NoProject;
    list.textKind = ListKindList;
    list.listDirty = 0;
}

bool listTextHeld()
{
    return held().listText.has_value();
}

int listLineCount()
{
    ListText &list = held();
    if (!list.listText)
        return 0;
    ensureIndexed();
    const size_t starts = list.lineStarts.size();
    if (starts == 1 && list.lineStarts.front() >= list.listText->size())
        return 0;
    return int(starts);
}

void insertAtLineStart(int line, QChar mark)
{
    if (mark == QChar(Cr) || mark == QChar(Lf) || mark.isNull())
        return;
    const auto range = lineRange(line);
    if (!range)
        return;
    ListText &list = held();
    list.listText->insert(range->first, mark);
    for (size_t k = size_t(line) + 1; k < list.lineStarts.size(); ++k)
        ++list.lineStarts[k];
}

void insertAtLineStarts(std::span<const int> lines, QChar mark)
{
    if (mark == QChar(Cr) || mark == QChar(Lf) || mark.isNull() || !listTextHeld())
        return;
    ListText &list = held();
    const int lineCount = listLineCount();
    const QString &text = *list.listText;
    QString marked;
    marked.reserve(text.size() + qsizetype(lines.size()));
    qsizetype copiedTo = 0;
    int previous = -1;
    int inserted = 0;
    for (const int line : lines) {
        if (line <= previous || line >= lineCount)
            continue;
        // Every line start from `previous` up to this line moves by the marks before it.
        for (int k = previous + 1; k <= line; ++k)
            list.lineStarts[size_t(k)] += inserted;
        const qsizetype start = std::min(list.lineStarts[size_t(line)] - inserted, text.size());
        marked.append(QStringView(text).sliced(copiedTo, start - copiedTo));
        marked.append(mark);
        copiedTo = start;
        previous = line;
        ++inserted;
    }
    if (inserted == 0)
        return;
    for (size_t k = size_t(previous) + 1; k < list.lineStarts.size(); ++k)
        list.lineStarts[k] += inserted;
    marked.append(QStringView(text).sliced(copiedTo));
    list.listText = std::move(marked);
}

void replaceLineStart(int line, QChar mark)
{
    if (mark == QChar(Cr) || mark == QChar(Lf) || mark.isNull())
        return;
    const auto range = lineRange(line);
    if (!range || range->first == range->second)
        return;
    (*held().listText)[range->first] = mark;
}

void appendListLine(QStringView text)
{
    ListText &list = held();
    if (!list.listText)
        return;
    ensureIndexed();
    QString &all = *list.listText;
    if (all.size() > list.lineStarts.back() && all.back() != QChar(Lf)) {
        all.append(LineBreak);
        list.lineStarts.push_back(all.size());
    }
    // The line's own text is held by the loader's rules: a U+0000 is dropped and
    // a line break inside it ends a line there, as a reload would read it.
    const QString line = normalizedText(text);
    qsizetype from = 0;
    for (qsizetype cr = line.indexOf(QChar(Cr)); cr >= 0; cr = line.indexOf(QChar(Cr), from)) {
        all.append(QStringView(line).sliced(from, cr + 2 - from));
        list.lineStarts.push_back(all.size());
        from = cr + 2;
    }
    all.append(QStringView(line).sliced(from));
    all.append(LineBreak);
    list.lineStarts.push_back(all.size());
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
        "readListFileText", [&] { return readTextFile(file); },
        [] { return std::optional<QString> {}; });
}
