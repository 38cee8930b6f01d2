#include "cli/itemnumbers.h"

#include "core/fileio.h"
#include "core/runtimefolder.h"
#include "store/listtext.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtEndian>

#include <bit>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int FingerprintBytes = 8;

// FNV-1a over the text's code units: a fingerprint that is the same in every
// process and every build. Never 0, which stands for a number not listed.
quint64 fingerprint(QStringView text)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    return hash == 0 ? 1 : hash;
}

QString listingPath(const QString &dataDir, const QString &project)
{
    const QString folder = runtimeFolder();
    const QString key = QDir::cleanPath(dataDir) + QLatin1Char('\n') + project.toCaseFolded();
    return folder +
        QStringLiteral("/zorvane-cli-listing-%1").arg(fingerprint(key), 16, 16, QLatin1Char('0'));
}

// The line of item `number`: the items are the lines up to the last line end,
// the marker line left out.
std::optional<int> lineOfNumber(Store &store, int number)
{
    if (number < 1 || number > itemCount(store))
        return std::nullopt;
    const int line = number - 1;
    return line < store.list.markerLine ? line : line + 1;
}

// The item of a line's whole text, its mark taken off.
NumberedItem itemOf(int number, int line, bool active, QString text)
{
    NumberedItem item;
    item.number = number;
    item.line = line;
    item.active = active;
    item.text = std::move(text);
    if (item.text.startsWith(DoneMark)) {
        item.state = ItemState::Done;
        item.text.remove(0, 1);
    } else if (item.text.startsWith(ReviewMark)) {
        item.state = ItemState::Review;
        item.text.remove(0, 1);
    }
    return item;
}

NumberedItem itemAt(Store &store, int number, int line)
{
    return itemOf(number, line, line > store.list.markerLine,
                  wholeListLine(store, line).value_or(QString()));
}

class HeldListLines : public ListLines {
public:
    explicit HeldListLines(Store &store) : store_(store) { }
    std::optional<int> readLines(int lines, int) override
    {
        return std::min(lines, itemCount(store_) + 1);
    }
    bool allRead() const override { return true; }
    int markerLine() const override { return store_.list.markerLine; }
    NumberedItem item(int line) const override
    {
        const int marker = store_.list.markerLine;
        return itemAt(store_, line < marker ? line + 1 : line, line);
    }

private:
    Store &store_;
};

constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
// The loader holds no larger file (store/listtext.cpp).
constexpr qint64 MaxMappedBytes = qint64(1) << 30;
// Lines are found this many at a time at least, so a listing asks seldom.
constexpr int LinesPerRead = 64;
// Every this many lines the line index notes where a line starts.
constexpr int IndexStep = 1024;

// The file a list file was mapped from, as it stood: a list that is written
// back is another file (a new inode), one appended to has another size.
struct FileStamp {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return {};
    return {qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            quint64(status.st_ino), quint64(status.st_dev)};
}

// What a listing leaves of a list file's lines in the runtime folder, so that
// the next listing of a page far down the same file starts near it instead of
// at the top: where every IndexStep-th line starts, as far as the lines were
// read (and found as the program writes them), and the marker line among them.
struct LineIndex {
    FileStamp stamp;
    int lines = 0;  // the lines read: the starts cover lines 0 to lines - 1
    int marker = -1;  // the marker line when it is among them
    std::vector<quint32> starts;  // of lines 0, IndexStep, 2 * IndexStep...
};

constexpr char IndexMagic[8] = {'Z', 'V', 'L', 'I', 'N', 'E', 'S', '1'};

QString lineIndexPath(const QString &listPath)
{
    return runtimeFolder() +
        QStringLiteral("/zorvane-cli-lines-%1")
            .arg(fingerprint(QDir::cleanPath(listPath)), 16, 16, QLatin1Char('0'));
}

// The index of the file as it stands now; an empty one when there is none
// or it is of another file.
LineIndex readLineIndex(const QString &listPath, const FileStamp &stamp)
{
    QFile file(lineIndexPath(listPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(1 << 22);
    LineIndex index;
    qint32 lines = 0, marker = 0, count = 0;
    constexpr qsizetype Head = sizeof IndexMagic + sizeof(FileStamp) + 3 * sizeof(qint32);
    if (bytes.size() < Head || !bytes.startsWith(QByteArray(IndexMagic, sizeof IndexMagic)))
        return {};
    const char *at = bytes.constData() + sizeof IndexMagic;
    std::memcpy(&index.stamp, at, sizeof(FileStamp));
    at += sizeof(FileStamp);
    std::memcpy(&lines, at, sizeof lines);
    std::memcpy(&marker, at + 4, sizeof marker);
    std::memcpy(&count, at + 8, sizeof count);
    if (!(index.stamp == stamp) || lines < 0 || count < 0 ||
        bytes.size() != Head + qsizetype(count) * qsizetype(sizeof(quint32)) ||
        qint64(count) != (qint64(lines) + IndexStep - 1) / IndexStep)
        return {};
    index.lines = lines;
    index.marker = marker;
    index.starts.resize(size_t(count));
    std::memcpy(index.starts.data(), at + 12, size_t(count) * sizeof(quint32));
    return index;
}

void writeLineIndex(const QString &listPath, const LineIndex &index)
{
    QByteArray bytes(IndexMagic, sizeof IndexMagic);
    bytes.append(reinterpret_cast<const char *>(&index.stamp), sizeof(FileStamp));
    const qint32 head[3] = {index.lines, index.marker, qint32(index.starts.size())};
    bytes.append(reinterpret_cast<const char *>(head), sizeof head);
    bytes.append(reinterpret_cast<const char *>(index.starts.data()),
                 qsizetype(index.starts.size() * sizeof(quint32)));
    // Only a help for the next listing: when it cannot be written, that one reads from the top.
    QFile file(lineIndexPath(listPath));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A list file mapped, its lines found as far as they are asked for, from the
// top or from where its line index says a line starts.
class MappedListLines : public ListLines {
public:
    MappedListLines(void *map, size_t bytes, qsizetype size, QString path, FileStamp stamp)
        : map_(map), bytes_(bytes), units_(static_cast<const char16_t *>(map)), size_(size),
          path_(std::move(path)), index_(readLineIndex(path_, stamp))
    {
        index_.stamp = stamp;
        starts_.push_back(1);  // after the byte-order mark
        marker_ = index_.marker;
    }
    ~MappedListLines() override
    {
        // A list short enough to read at once is not worth an index.
        const int read = base_ + int(starts_.size()) - 1;
        if (!failed_ && read > index_.lines && read >= 2 * IndexStep)
            writeLineIndex(path_, grownIndex());
        ::munmap(map_, bytes_);
    }
    MappedListLines(const MappedListLines &) = delete;
    MappedListLines &operator=(const MappedListLines &) = delete;

    std::optional<int> readLines(int lines, int from) override
    {
        if (lineCount() == 0 && !allRead_)
            startNear(from);
        if (!scanTo(std::max(lines, lineCount() + LinesPerRead))) {
            failed_ = true;
            return std::nullopt;
        }
        return std::min(lines, lineCount());
    }
    bool allRead() const override { return allRead_; }
    int markerLine() const override { return marker_; }
    NumberedItem item(int line) const override
    {
        const size_t at = size_t(line - base_);
        const qsizetype start = starts_[at];
        const qsizetype end = std::min<qsizetype>(starts_[at + 1] - 2, size_);
        const bool active = marker_ >= 0 && line > marker_;
        return itemOf(active ? line : line + 1, line, active,
                      QString(reinterpret_cast<const QChar *>(units_ + start), end - start));
    }

private:
    // Lines known so far; the marker added at the end counts once all is read.
    int lineCount() const
    {
        return base_ + int(starts_.size()) - 1 + (allRead_ && addedMarker_ ? 1 : 0);
    }

    // The search for line ends starts at the indexed line nearest before
    // `from`, where the units before it were read as the program writes
    // them (and the index gave the marker line, if it is among them); a
    // start that is no line's start (an index that is not this file's after
    // all) is not taken.
    void startNear(int from)
    {
        const int step = std::min(from, index_.lines - 1) / IndexStep;
        if (step <= 0 || size_t(step) >= index_.starts.size())
            return;
        const qsizetype start = index_.starts[size_t(step)];
        if (start < 3 || start > size_ || units_[start - 1] != Lf || units_[start - 2] != Cr)
            return;
        base_ = step * IndexStep;
        starts_ = {quint32(start)};
        at_ = start;
    }

    // The index with what this listing read beyond it.
    LineIndex grownIndex() const
    {
        LineIndex grown = index_;
        const int read = base_ + int(starts_.size()) - 1;
        grown.starts.resize(size_t(base_ / IndexStep));
        for (int line = base_; line < read; line += IndexStep)
            grown.starts.push_back(starts_[size_t(line - base_)]);
        grown.lines = read;
        grown.marker = marker_ >= 0 && marker_ < read ? marker_ : -1;
        return grown;
    }

    // The line that began at the last start ends at crAt.
    void endLine(qsizetype crAt)
    {
        const qsizetype start = starts_.back();
        if (marker_ < 0 && crAt - start == BacklogMarker.size() &&
            QStringView(units_ + start, BacklogMarker.size()) == BacklogMarker)
            marker_ = base_ + int(starts_.size() - 1);
        starts_.push_back(quint32(crAt + 2));
    }

    // A CR at `at` ends a line when an LF follows it.
    bool lineEndAt(qsizetype at)
    {
        if (units_[at] != Cr || at + 1 >= size_ || units_[at + 1] != Lf)
            return false;
        endLine(at);
        return true;
    }

    // Finds line ends until `lines` lines are known or the units end; false
    // at a U+0000, a lone CR or a lone LF, which the loader puts right.
    bool scanTo(int lines)
    {
        qsizetype at = at_;
        const auto wanted = [&] { return base_ + int(starts_.size()) - 1 < lines; };
#if defined(__SSE2__)
        // Eight units at a time (SSE2 is part of every x86-64), jumping to the
        // next CR, LF or U+0000, at close to the speed of reading memory.
        const __m128i cr = _mm_set1_epi16(short(Cr));
        const __m128i lf = _mm_set1_epi16(short(Lf));
        const __m128i zero = _mm_setzero_si128();
        while (at + 8 <= size_ && wanted()) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units_ + at));
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, cr), _mm_cmpeq_epi16(block, lf)),
                             _mm_cmpeq_epi16(block, zero));
            const int mask = _mm_movemask_epi8(hits);
            if (mask == 0) {
                at += 8;
                continue;
            }
            at += std::countr_zero(unsigned(mask)) / 2;
            if (!lineEndAt(at))
                return false;
            at += 2;
        }
#endif
        for (; at < size_ && wanted(); ++at) {
            const char16_t c = units_[at];
            if (c == Cr) {
                if (!lineEndAt(at))
                    return false;
                ++at;
            } else if (c == Lf || c == 0) {
                return false;
            }
        }
        at_ = at;
        if (at_ >= size_ && !allRead_) {
            // The loader gives a last line without line end one, and a list
            // without a marker line one at its end.
            if (qsizetype(starts_.back()) < size_)
                endLine(size_);
            allRead_ = true;
            if (marker_ < 0) {
                addedMarker_ = true;
                marker_ = base_ + int(starts_.size()) - 1;
            }
        }
        return true;
    }

    void *map_;
    size_t bytes_;
    const char16_t *units_;
    qsizetype size_;
    QString path_;
    LineIndex index_;
    // The first unit of every line found from line base_ on, then one past the
    // last line's end and its line end: line k runs from starts_[k - base_]
    // to starts_[k - base_ + 1] - 2.
    std::vector<quint32> starts_;
    int base_ = 0;
    qsizetype at_ = 1;  // where the search for line ends goes on
    int marker_ = -1;
    bool allRead_ = false;
    bool addedMarker_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<ListLines> heldListLines(Store &store)
{
    return std::make_unique<HeldListLines>(store);
}

std::unique_ptr<ListLines> mappedListFile(const QString &path)
{
    // The units are used as they lie in the file, which holds them little-endian.
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return nullptr;
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered, FinalLink::Refuse) !=
        FileProblem::None)
        return nullptr;
    const qint64 bytes = file.size();
    if (bytes < 2 || bytes > MaxMappedBytes)
        return nullptr;
    // Only the pages that are read come into memory.
    void *map = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_PRIVATE, file.handle(), 0);
    if (map == MAP_FAILED)
        return nullptr;
    const auto *units = static_cast<const char16_t *>(map);
    qsizetype size = qsizetype(bytes / 2);  // a last odd byte is no unit
    // The loader drops U+0000 at the end (a written-back list ends in one).
    while (size > 1 && units[size - 1] == 0)
        --size;
    if (units[0] != 0xFEFF) {
        ::munmap(map, size_t(bytes));
        return nullptr;
    }
    return std::make_unique<MappedListLines>(map, size_t(bytes), size, path,
                                             stampOf(file.handle()));
}

int itemCount(Store &store)
{
    // Every line that ends in a line break is an item but the marker line.
    return listTextHeld(store) ? std::max(listLineCount(store) - 2, 0) : 0;
}

std::optional<NumberedItem> numberedItem(Store &store, int number)
{
    const std::optional<int> line = lineOfNumber(store, number);
    if (!line)
        return std::nullopt;
    return itemAt(store, number, *line);
}

std::vector<NumberedItem> numberedItems(Store &store)
{
    std::vector<NumberedItem> items;
    const int count = itemCount(store);
    items.reserve(size_t(count));
    for (int number = 1; number <= count; ++number)
        items.push_back(itemAt(store, number, *lineOfNumber(store, number)));
    return items;
}

void recordListing(const QString &dataDir, const QString &project,
                   const std::vector<NumberedItem> &items, Listing listing)
{
    // Only a help against stale numbers: when it cannot be written, numbers are taken as they
    // stand.
    QFile file(listingPath(dataDir, project));
    if (listing == Listing::WholeList) {
        QByteArray bytes(qsizetype(items.size()) * FingerprintBytes, Qt::Uninitialized);
        char *out = bytes.data();
        for (const NumberedItem &item : items) {
            qToLittleEndian(fingerprint(item.text), out);
            out += FingerprintBytes;
        }
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        return;
    }
    if (items.empty() || !file.open(QIODevice::ReadWrite))
        return;
    // Each in its place among what earlier listings left (a hole reads as 0).
    QByteArray bytes(FingerprintBytes, Qt::Uninitialized);
    for (const NumberedItem &item : items) {
        qToLittleEndian(fingerprint(item.text), bytes.data());
        if (!file.seek(qint64(item.number - 1) * FingerprintBytes) || file.write(bytes) < 0)
            return;
    }
}

namespace {

// What the listings recorded under number; 0 when none showed it.
quint64 listedFingerprint(const QString &dataDir, const QString &project, int number)
{
    QFile file(listingPath(dataDir, project));
    if (number < 1 || !file.open(QIODevice::ReadOnly) ||
        !file.seek(qint64(number - 1) * FingerprintBytes))
        return 0;
    const QByteArray listed = file.read(FingerprintBytes);
    return listed.size() == FingerprintBytes ? qFromLittleEndian<quint64>(listed.constData()) : 0;
}

}  // namespace

bool differsFromListing(const QString &dataDir, const QString &project, const NumberedItem &item)
{
    const quint64 listed = listedFingerprint(dataDir, project, item.number);
    return listed != 0 && listed != fingerprint(item.text);
}

bool wasListed(const QString &dataDir, const QString &project, int number)
{
    return listedFingerprint(dataDir, project, number) != 0;
}

std::vector<NumberedItem> itemsMatching(Store &store, const QString &needle)
{
    std::vector<NumberedItem> found;
    std::vector<NumberedItem> whole;
    for (NumberedItem &item : numberedItems(store)) {
        if (item.state == ItemState::Done || item.text.isEmpty() ||
            !item.text.contains(needle, Qt::CaseInsensitive))
            continue;
        if (item.text.compare(needle, Qt::CaseInsensitive) == 0)
            whole.push_back(item);
        found.push_back(std::move(item));
    }
    return whole.size() == 1 ? whole : found;
}
