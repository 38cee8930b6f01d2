#include "cli/itemnumbers.h"

#include "core/fileio.h"
#include "core/runtimefolder.h"
#include "store/listtext.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtEndian>

#include <bit>

#include <sys/mman.h>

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
    std::optional<int> readLines(int lines) override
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

// A list file mapped, its lines found as far as they are asked for.
class MappedListLines : public ListLines {
public:
    MappedListLines(void *map, size_t bytes, qsizetype size)
        : map_(map), bytes_(bytes), units_(static_cast<const char16_t *>(map)), size_(size)
    {
        starts_.push_back(1);  // after the byte-order mark
    }
    ~MappedListLines() override { ::munmap(map_, bytes_); }
    MappedListLines(const MappedListLines &) = delete;
    MappedListLines &operator=(const MappedListLines &) = delete;

    std::optional<int> readLines(int lines) override
    {
        if (!scanTo(std::max(lines, lineCount() + LinesPerRead)))
            return std::nullopt;
        return std::min(lines, lineCount());
    }
    bool allRead() const override { return allRead_; }
    int markerLine() const override { return marker_; }
    NumberedItem item(int line) const override
    {
        const qsizetype start = starts_[size_t(line)];
        const qsizetype end = std::min<qsizetype>(starts_[size_t(line) + 1] - 2, size_);
        const bool active = marker_ >= 0 && line > marker_;
        return itemOf(active ? line : line + 1, line, active,
                      QString(reinterpret_cast<const QChar *>(units_ + start), end - start));
    }

private:
    // Lines found so far; the marker added at the end counts once all is read.
    int lineCount() const { return int(starts_.size()) - 1 + (allRead_ && addedMarker_ ? 1 : 0); }

    // The line that began at the last start ends at crAt.
    void endLine(qsizetype crAt)
    {
        const qsizetype start = starts_.back();
        if (marker_ < 0 && crAt - start == BacklogMarker.size() &&
            QStringView(units_ + start, BacklogMarker.size()) == BacklogMarker)
            marker_ = int(starts_.size() - 1);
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
        const auto wanted = [&] { return int(starts_.size()) - 1 < lines; };
#if defined(__SSE2__)
        // Eight units at a time (SSE2 is part of every x86-64), jumping to the
        // next CR, LF or U+0000, at close to the speed of reading memory.
        const __m128i cr = _mm_set1_epi16(short(Cr));
        const __m128i lf = _mm_set1_epi16(short(Lf));
        const __m128i zero = _mm_setzero_si128();
        while (at + 8 <= size_ && wanted()) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units_ + at));
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(block, cr), _mm_cmpeq_epi16(block, lf)),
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
                marker_ = int(starts_.size()) - 1;
            }
        }
        return true;
    }

    void *map_;
    size_t bytes_;
    const char16_t *units_;
    qsizetype size_;
    // The first unit of every line found, then one past the last line's end
    // and its line end: line k runs from starts_[k] to starts_[k + 1] - 2.
    std::vector<quint32> starts_;
    qsizetype at_ = 1;  // where the search for line ends goes on
    int marker_ = -1;
    bool allRead_ = false;
    bool addedMarker_ = false;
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
    return std::make_unique<MappedListLines>(map, size_t(bytes), size);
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
