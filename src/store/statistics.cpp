#include "store/statistics.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "store/onthreads.h"
#include "store/projectfiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// A history line: "DD.MM,HH:MM - ", the mark at 14, a blank, the item from 16.
constexpr qsizetype MarkAt = 14;
constexpr qsizetype TextAt = 16;

constexpr char16_t CompletedMark = u'x';
constexpr char16_t MovedMark = 0x00BB;
constexpr char16_t UndoneMark = 0x00AB;

// Undone lines waiting, on the way back through a file, for the completion
// they take back. Undo steps are taken back one by one near where they were
// done, in the session that did them: a few are enough, the oldest gives way
// to a new one, and one that found nothing within UndoReach lines before it
// (an undone addition or edit) is given up.
constexpr int PendingUndos = 64;  // a power of two: they wait round a ring
constexpr qint64 UndoReach = 256;
static_assert((PendingUndos & (PendingUndos - 1)) == 0);

// Bytes of a file read at a time: a read this long costs little beside its
// copy, and is short enough to stay in the core's own cache while its lines
// are counted (a whole history read at once is counted from main memory, at
// several times the cost on a machine with few cores).
constexpr qsizetype ReadStretch = 512 * 1024;

// The units are little-endian in the file, as they are in memory here.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

inline char16_t unitAt(const char *bytes, qsizetype i)
{
    char16_t unit;
    std::memcpy(&unit, bytes + 2 * i, sizeof unit);
    return unit;
}

// The line feeds among the 64 units at `bytes`: bit k for unit k.
inline quint64 lineFeedsOf64(const char *bytes)
{
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    const auto sixteen = [&](int k) {
        const auto *at = reinterpret_cast<const __m128i *>(bytes + 32 * k);
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(at), lineFeed);
        const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(at + 1), lineFeed);
        return quint64(unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high))));
    };
    return sixteen(0) | sixteen(1) << 16 | sixteen(2) << 32 | sixteen(3) << 48;
#else
    quint64 found = 0;
    for (int k = 0; k < 64; ++k)
        found |= quint64(unitAt(bytes, k) == u'\n') << k;
    return found;
#endif
}

// Set bits, counted inline where the build does not assume the instruction
// for it (the call to the library's count would cost more than the count).
inline int bitsSet(quint64 bits)
{
#if defined(__POPCNT__)
    return __builtin_popcountll(bits);
#else
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((bits * 0x0101010101010101ULL) >> 56);
#endif
}

constexpr qsizetype FeedSpan = 4096;  // units whose line feeds are listed at once
constexpr int FeedsUnrolled = 4;  // more line feeds in 64 units than this are rare

// Lists the line feeds `mask` marks in the 64 units from `from` at
// feeds[found...]: the first few without a branch on how many there are.
[[gnu::always_inline]] inline void putFeeds(quint16 *feeds, int found, quint16 from, quint64 mask,
                                            int many)
{
    for (int k = 0; k < FeedsUnrolled; ++k) {
        feeds[found + k] = quint16(from + __builtin_ctzll(mask | (1ULL << 63)));
        mask &= mask - 1;
    }
    for (int k = FeedsUnrolled; k < many; ++k) {
        feeds[found + k] = quint16(from + __builtin_ctzll(mask));
        mask &= mask - 1;
    }
}

// The line feeds of the units [from, high), whole blocks of 64, listed at
// feeds[found...] as units past `low`; returns how many are listed in all.
int feedsOf(const char *bytes, qsizetype low, qsizetype from, qsizetype high, quint16 *feeds,
            int found)
{
    for (qsizetype block = from; block < high; block += 64) {
        const quint64 mask = lineFeedsOf64(bytes + 2 * block);
        const int many = bitsSet(mask);
        putFeeds(feeds, found, quint16(block - low), mask, many);
        found += many;
    }
    return found;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZORVANE_WIDE_FEEDS 1
// The same with 32 units to a compare, where the processor has AVX2 (most of
// those in use): this scan is most of the time a long history takes.
[[gnu::target("avx2,popcnt")]] int wideFeedsOf(const char *bytes, qsizetype low, qsizetype from,
                                               qsizetype high, quint16 *feeds, int found)
{
    const __m256i lineFeed = _mm256_set1_epi16(u'\n');
    for (qsizetype block = from; block < high; block += 64) {
        const auto *at = reinterpret_cast<const __m256i *>(bytes + 2 * block);
        const __m256i first =
            _mm256_packs_epi16(_mm256_cmpeq_epi16(_mm256_loadu_si256(at), lineFeed),
                               _mm256_cmpeq_epi16(_mm256_loadu_si256(at + 1), lineFeed));
        const __m256i second =
            _mm256_packs_epi16(_mm256_cmpeq_epi16(_mm256_loadu_si256(at + 2), lineFeed),
                               _mm256_cmpeq_epi16(_mm256_loadu_si256(at + 3), lineFeed));
        // packs interleaves the two lanes' halves: put them back in order.
        const quint64 mask =
            quint64(unsigned(_mm256_movemask_epi8(_mm256_permute4x64_epi64(first, 0xD8)))) |
            quint64(unsigned(_mm256_movemask_epi8(_mm256_permute4x64_epi64(second, 0xD8)))) << 32;
        const int many = __builtin_popcountll(mask);
        putFeeds(feeds, found, quint16(block - low), mask, many);
        found += many;
    }
    return found;
}

// And with a compare that yields the mask itself, where there is AVX-512BW.
[[gnu::target("avx512f,avx512bw,popcnt")]] int widestFeedsOf(const char *bytes, qsizetype low,
                                                             qsizetype from, qsizetype high,
                                                             quint16 *feeds, int found)
{
    const __m512i lineFeed = _mm512_set1_epi16(u'\n');
    for (qsizetype block = from; block < high; block += 64) {
        const char *at = bytes + 2 * block;
        const quint64 mask = quint64(_mm512_cmpeq_epi16_mask(_mm512_loadu_si512(at), lineFeed)) |
            quint64(_mm512_cmpeq_epi16_mask(_mm512_loadu_si512(at + 64), lineFeed)) << 32;
        const int many = __builtin_popcountll(mask);
        putFeeds(feeds, found, quint16(block - low), mask, many);
        found += many;
    }
    return found;
}

using FeedsOf = int (*)(const char *, qsizetype, qsizetype, qsizetype, quint16 *, int);

// The widest of the scans above this processor has.
FeedsOf feedsScan()
{
    static const FeedsOf scan = [] {
        if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt"))
            return widestFeedsOf;
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"))
            return wideFeedsOf;
        return feedsOf;
    }();
    return scan;
}
#endif

// Calls line(start, end) for every line of the units [0, units) that begins
// after a line feed, the last first; a line ends before its LF. Returns where
// the first line, which has no LF before it here, ends: it is the caller's,
// whole when the bytes begin the file, else cut short by the buffer's edge.
// The line feeds of a span are listed first, so that its lines are then gone
// through in a loop that is foreseen.
template<class Line> qsizetype linesBackward(const char *bytes, qsizetype units, Line &&line)
{
#if defined(ZORVANE_WIDE_FEEDS)
    const auto feedsIn = feedsScan();
#else
    const auto feedsIn = feedsOf;
#endif
    std::array<quint16, FeedSpan + FeedsUnrolled> feeds;
    qsizetype end = units;
    qsizetype low = units;
    while (low > 0) {
        const qsizetype high = low;
        low = std::max<qsizetype>(0, high - FeedSpan);
        const qsizetype blocksFrom = high - (high - low) / 64 * 64;
        int found = 0;
        for (qsizetype i = low; i < blocksFrom; ++i) {
            feeds[size_t(found)] = quint16(i - low);
            found += unitAt(bytes, i) == u'\n';
        }
        found = feedsIn(bytes, low, blocksFrom, high, feeds.data(), found);
        for (int k = found - 1; k >= 0; --k) {
            const qsizetype lineFeed = low + feeds[size_t(k)];
            line(lineFeed + 1, end);
            end = lineFeed;
        }
    }
    return end;
}

// Day and month as one number, 128 * month + day: two digits of a day (up to
// 99) cannot reach into the next month's.
constexpr int DayKeys = 128 * 13;

// Whether some year has the day of each key (29 February included).
constexpr std::array<bool, 2048> DaysOfTheYear = [] {
    constexpr int longest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::array<bool, 2048> days {};
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= longest[month - 1]; ++day)
            days[size_t(128 * month + day)] = true;
    }
    return days;
}();

// The day key of the line head at `head` (its first TextAt units), or 0 when
// they are not "DD.MM,HH:MM - " with any mark and a blank after it, on a day
// some year has. Each unit less the one expected there is at most what it may
// exceed it by (9 for a digit, 0 for a sign, anything for the mark); the
// digits so found are weighed into the key at once.
inline int dayKeyOf(const char *head)
{
#if defined(__SSE2__)
    const __m128i base0 = _mm_setr_epi16('0', '0', '.', '0', '0', ',', '0', '0');
    const __m128i room0 = _mm_setr_epi16(9, 9, 0, 9, 9, 0, 9, 9);
    const __m128i base1 = _mm_setr_epi16(':', '0', '0', ' ', '-', ' ', 0, ' ');
    const __m128i room1 = _mm_setr_epi16(0, 9, 9, 0, 0, 0, short(-1), 0);
    const __m128i first =
        _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(head)), base0);
    const __m128i second =
        _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(head + 16)), base1);
    const __m128i over = _mm_or_si128(_mm_subs_epu16(first, room0), _mm_subs_epu16(second, room1));
    const bool stamp = _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) == 0xFFFF;
    // 10 d + d, 1280 m, 128 m: summed, 128 * month + day.
    __m128i key = _mm_madd_epi16(first, _mm_setr_epi16(10, 1, 0, 1280, 128, 0, 0, 0));
    key = _mm_add_epi32(key, _mm_shuffle_epi32(key, _MM_SHUFFLE(1, 0, 3, 2)));
    key = _mm_add_epi32(key, _mm_shuffle_epi32(key, _MM_SHUFFLE(2, 3, 0, 1)));
    const unsigned found = stamp ? unsigned(_mm_cvtsi128_si32(key)) : 0U;
#else
    static constexpr char16_t base[TextAt] = {'0', '0', '.', '0', '0', ',', '0', '0',
                                              ':', '0', '0', ' ', '-', ' ', 0,   ' '};
    static constexpr char16_t room[TextAt] = {9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 0, 0, 0, 0xFFFF, 0};
    std::array<char16_t, TextAt> digit;
    bool stamp = true;
    for (int i = 0; i < TextAt; ++i) {
        digit[size_t(i)] = char16_t(unitAt(head, i) - base[i]);
        stamp &= digit[size_t(i)] <= room[i];
    }
    const unsigned found =
        stamp ? unsigned(128 * (10 * digit[3] + digit[4]) + 10 * digit[0] + digit[1]) : 0U;
#endif
    return ((found < DayKeys) & DaysOfTheYear[found % DaysOfTheYear.size()]) ? int(found) : 0;
}

// Counts a history's lines, handed to it the last first.
class HistoryCounter {
public:
    HistoryCounter(QDate lastWritten, CompletionStats &stats)
        : stats_(stats), limit_(lastWritten.toJulianDay()), today_(stats.today.toJulianDay()),
          firstDay_(stats.firstDay().toJulianDay()), firstWeek_(stats.firstWeek().toJulianDay()),
          oldest_(std::min(firstDay_, firstWeek_) - DateSlackDays)
    {
        for (int i = 0; i < PendingUndos; ++i)
            free_[size_t(i)] = quint8(i);
    }

    qint64 completed() const { return completed_; }

    // The line of units [start, end) of `bytes`, without its LF: a unit lies
    // before `start` or the line is not empty. Most lines of a long history
    // lie before the days shown, where only completions and undos count and no
    // date is looked at: they are gone through with few branches that hang on
    // the text, and a line on the days shown costs little more.
    void nextLine(const char *bytes, qsizetype start, qsizetype end)
    {
        ++lines_;
        end -= qsizetype((end > start) & (unitAt(bytes, end - 1) == u'\r'));
        const qsizetype length = end - start - TextAt;
        if (length < 0)
            return;
        const char *head = bytes + 2 * start;
        const int key = dayKeyOf(head);
        const bool valid = key != 0;
        // A line on the same day and month as the one after it lies on its date.
        if (dating_ & valid & (key != lastKey_) && !newDay(key))
            return;  // no such day: no history line
        const char16_t mark = unitAt(head, MarkAt);
        const char *text = head + 2 * TextAt;
        if (valid & (mark == UndoneMark)) {
            noteUndone(text, length);
            return;
        }
        const bool moved = mark == MovedMark;
        if (moved && length == 5 && isMarkerText(text, length))
            return;
        const bool counts = valid & ((mark == CompletedMark) | moved);
        const quint8 sign = signOf(head, length);
        if ((counts & (signs_[sign] != 0)) && takenBack(text, length, sign))
            return;
        completed_ += qint64(counts);
        *dayBar_ += int(counts);
        *weekBar_ += int(counts);
    }

    // Copies the texts of the undone lines waiting out of the bytes, which are
    // about to be read over (the lines still to come are not among them).
    void keepPending()
    {
        for (int i = 0; i < pending_; ++i) {
            Undone &undone = undone_[order_[ring(i)]];
            if (undone.text == undone.kept.constData())
                continue;
            undone.kept = QByteArray(undone.text, 2 * undone.length);
            undone.text = undone.kept.constData();
        }
    }

    // The file's first line, which may begin with the byte-order mark.
    void firstLine(const char *bytes, qsizetype end)
    {
        const qsizetype start = end > 0 && unitAt(bytes, 0) == 0xFEFF ? 1 : 0;
        if (end > start)
            nextLine(bytes, start, end);
        else
            ++lines_;
    }

private:
    static bool isMarkerText(const char *text, qsizetype length)
    {
        static constexpr char16_t marker[] = {u'-', u'-', u'-', u'-', u'-'};
        return length == 5 && std::memcmp(text, marker, sizeof marker) == 0;
    }

    // Julian days and Gregorian dates, reckoned here (a history changes its
    // day thousands of times in a count): years after 0 only, as written.
    static constexpr qint64 UnixDay = 2440588;  // the Julian day of 1 January 1970

    static bool isLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

    static int daysInMonth(int year, int month)
    {
        static constexpr quint8 days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return month == 2 && isLeap(year) ? 29 : days[month - 1];
    }

    static qint64 julianDay(int year, int month, int day)
    {
        const int y = year - (month <= 2);
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yearOfEra = y - era * 400;
        const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return qint64(era) * 146097 + dayOfEra - 719468 + UnixDay;
    }

    struct Civil {
        int year, month, day;
    };

    static Civil civilOf(qint64 julian)
    {
        const qint64 z = julian - UnixDay + 719468;
        const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
        const int dayOfEra = int(z - era * 146097);
        const int yearOfEra =
            (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const int m = (5 * dayOfYear + 2) / 153;
        const int day = dayOfYear - (153 * m + 2) / 5 + 1;
        const int month = m < 10 ? m + 3 : m - 9;
        return {int(yearOfEra + era * 400) + (month <= 2), month, day};
    }

    // The latest day `day`.`month` on or before day `limit` (a Julian day); -1
    // when there is none.
    static qint64 latestOnOrBefore(int day, int month, qint64 limit)
    {
        const Civil bound = civilOf(limit);
        int year = bound.year;
        if (month > bound.month || (month == bound.month && day > bound.day))
            --year;
        // 29 February: back to the last leap year (one in at most eight).
        for (int tries = 0; tries < 9; ++tries, --year) {
            if (day <= daysInMonth(year, month))
                return julianDay(year, month, day);
            if (month != 2 || day != 29)
                return -1;
        }
        return -1;
    }

    // The day of the lines from one with day key `key` back, one step back
    // from the line after it, and the bars its completions go to; false when
    // there is no such day.
    bool newDay(int key)
    {
        const qint64 date = latestOnOrBefore(key % 128, key / 128, limit_);
        if (date < 0)
            return false;
        lastKey_ = key;
        limit_ = std::min(today_, date + DateSlackDays);
        if (date < oldest_)
            dating_ = false;
        dayBar_ = date >= firstDay_ && date <= today_ ? &stats_.perDay[size_t(date - firstDay_)]
                                                      : &noBar_;
        weekBar_ = date >= firstWeek_ && date <= today_
            ? &stats_.perWeek[size_t((date - firstWeek_) / 7)]
            : &noBar_;
        return true;
    }

    // A text's sign, one of 256, from its length and the units at its ends, so
    // that a completion seldom looks through the undone lines at all. Read from
    // the line's head, whose last units stand in for an empty text's.
    static quint8 signOf(const char *head, qsizetype length)
    {
        // The blank before the text stands in for the units a short one lacks.
        const qsizetype blank = TextAt - 1;
        const qsizetype last = length > 0 ? TextAt + length - 1 : blank;
        const qsizetype beforeLast = length > 1 ? last - 1 : blank;
        const quint64 key = quint64(length) ^
            quint64(unitAt(head, length > 0 ? TextAt : blank)) << 16 ^
            quint64(unitAt(head, last)) << 32 ^ quint64(unitAt(head, beforeLast)) << 48;
        return quint8((key * 0x9E3779B97F4A7C15ULL) >> 56);
    }

    // An undone line's text: where it stands in the bytes, or in `kept` once
    // those are to be read over by the file's next stretch.
    struct Undone {
        const char *text = nullptr;
        qsizetype length = 0;
        QByteArray kept;
    };

    // Where the i-th undone line waiting, the oldest first, is in the ring.
    size_t ring(int i) const { return size_t((first_ + i) & (PendingUndos - 1)); }

    void forget(int i)
    {
        const size_t at = ring(i);
        free_[size_t(PendingUndos - pending_)] = order_[at];
        --signs_[signAt_[at]];
        if (i == 0) {
            first_ = int(ring(1));
        } else {
            for (int j = i; j + 1 < pending_; ++j) {
                const size_t to = ring(j);
                const size_t from = ring(j + 1);
                order_[to] = order_[from];
                signAt_[to] = signAt_[from];
                lineAt_[to] = lineAt_[from];
            }
        }
        --pending_;
    }

    bool takenBack(const char *text, qsizetype length, quint8 sign)
    {
        // Most completions have no undone line of their sign waiting.
        if (signs_[sign] == 0)
            return false;
        // The oldest first: those out of reach go.
        while (pending_ > 0 && lines_ - lineAt_[ring(0)] > UndoReach)
            forget(0);
        for (int i = pending_ - 1; i >= 0; --i) {
            if (signAt_[ring(i)] != sign)
                continue;
            const Undone &undone = undone_[order_[ring(i)]];
            if (undone.length == length &&
                std::memcmp(undone.text, text, size_t(2 * length)) == 0) {
                forget(i);
                return true;
            }
        }
        return false;
    }

    void noteUndone(const char *text, qsizetype length)
    {
        if (pending_ == PendingUndos)
            forget(0);
        const quint8 slot = free_[size_t(PendingUndos - 1 - pending_)];
        undone_[slot].text = text;
        undone_[slot].length = length;
        const quint8 sign = signOf(text - 2 * TextAt, length);
        ++signs_[sign];
        const size_t at = ring(pending_);
        order_[at] = slot;
        signAt_[at] = sign;
        lineAt_[at] = lines_;
        ++pending_;
    }

    CompletionStats &stats_;
    qint64 limit_;
    qint64 today_;
    qint64 firstDay_;
    qint64 firstWeek_;
    qint64 oldest_;
    bool dating_ = true;
    int lastKey_ = 0;  // the day key of the last line dated; 0, no day's, before the first
    int noBar_ = 0;  // where the completions of a day outside the bars go
    int *dayBar_ = &noBar_;
    int *weekBar_ = &noBar_;
    qint64 completed_ = 0;
    qint64 lines_ = 0;
    std::array<Undone, PendingUndos> undone_ {};
    // The undone lines waiting, the oldest first from first_ on round the
    // ring: their slots in undone_, their signs, and their lines from the end
    // of the file.
    std::array<quint8, PendingUndos> order_ {};
    std::array<quint8, PendingUndos> signAt_ {};
    std::array<qint64, PendingUndos> lineAt_ {};
    std::array<quint8, PendingUndos> free_ {};  // the free slots, the first PendingUndos - pending_
    int pending_ = 0;
    int first_ = 0;
    std::array<quint8, 256> signs_ {};  // how many of each sign are waiting
};

void addInto(CompletionStats &into, const CompletionStats &part)
{
    for (size_t i = 0; i < into.perDay.size(); ++i)
        into.perDay[i] += part.perDay[i];
    for (size_t i = 0; i < into.perWeek.size(); ++i)
        into.perWeek[i] += part.perWeek[i];
    into.completed += part.completed;
    into.archived += part.archived;
}

QDate lastDateOf(QDate lastWritten, QDate today)
{
    return lastWritten.isValid() ? std::min(lastWritten, today) : today;
}

// Opens the regular file at `path` to read; false when there is none.
bool openDataFile(const QString &path, QFile &file)
{
    return !path.isEmpty() &&
        openRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered, FinalLink::Refuse) ==
        FileProblem::None;
}

bool readFully(QFile &file, qint64 at, char *into, qint64 size)
{
    if (!file.seek(at))
        return false;
    qint64 got = 0;
    while (got < size) {
        const qint64 read = file.read(into + got, size - got);
        if (read <= 0)
            return false;
        got += read;
    }
    return true;
}

// Counts the history at `path` into `stats`, a stretch at a time from its
// end: a line cut at a stretch's front is kept, and the stretch before it is
// read in before it. `bytes` is this thread's room, used again from one file
// to the next (fresh memory for every file would cost as much as the read).
// False, and nothing counted, when there is no such regular file or it cannot
// be read through.
bool countHistoryFile(const QString &path, QByteArray &bytes, CompletionStats &stats)
{
    QFile file(path);
    if (!openDataFile(path, file))
        return false;
    const QDate lastWritten = file.fileTime(QFileDevice::FileModificationTime).toLocalTime().date();
    CompletionStats part;
    part.today = stats.today;
    HistoryCounter counter(lastDateOf(lastWritten, stats.today), part);
    // What is appended meanwhile is left for the next count; an odd last byte
    // is half a unit, no text.
    qint64 unread = file.size() & ~qint64(1);
    qsizetype cut = 0;  // bytes of the cut line, at the front of `bytes`
    while (unread > 0) {
        const qsizetype stretch = qsizetype(std::min<qint64>(ReadStretch, unread));
        counter.keepPending();
        if (bytes.size() < stretch + cut)
            bytes.resize(std::max(stretch + cut, ReadStretch));
        char *room = bytes.data();
        std::memmove(room + stretch, room, size_t(cut));
        unread -= stretch;
        if (!readFully(file, unread, room, stretch))
            return false;
        cut = 2 * linesBackward(room, (stretch + cut) / 2, [&](qsizetype start, qsizetype end) {
                  counter.nextLine(room, start, end);
              });
    }
    counter.firstLine(bytes.constData(), cut / 2);
    part.completed = counter.completed();
    addInto(stats, part);
    return true;
}

// The non-empty lines of the archive at `path` (-1 when it cannot be read),
// read a stretch at a time into `bytes`.
qint64 archiveLinesOf(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!openDataFile(path, file))
        return -1;
    const qint64 size = file.size() & ~qint64(1);
    if (bytes.size() < ReadStretch)
        bytes.resize(ReadStretch);
    qint64 lines = 0;
    bool content = false;
    for (qint64 at = 0; at < size; at += ReadStretch) {
        const qsizetype stretch = qsizetype(std::min<qint64>(ReadStretch, size - at));
        if (!readFully(file, at, bytes.data(), stretch))
            return -1;
        const char *p = bytes.constData();
        for (qsizetype i = at == 0 && unitAt(p, 0) == 0xFEFF ? 1 : 0; i < stretch / 2; ++i) {
            const char16_t u = unitAt(p, i);
            const bool ends = u == u'\n' || u == u'\r';
            lines += ends & content;
            content = !ends;
        }
    }
    return lines + (content ? 1 : 0);
}

// Runs work(i, bytes) for every i below count on as many threads as this
// process may run on at once, each thread with a buffer of its own.
template<class Work> void onEveryCore(int count, Work &&work)
{
    const int threads = std::min(std::max(1, QThread::idealThreadCount()), count);
    std::atomic<int> next {0};
    auto run = [&] {
        QByteArray bytes;
        for (int i = next++; i < count; i = next++)
            work(i, bytes);
    };
    onThreads(threads, run);
}

}  // namespace

StatsSources statsSources(Store &store, const QString &key)
{
    StatsSources sources;
    for (int project = 0; project < store.table.projectCount; ++project) {
        const ProjectRecord *record = store.projectRecord(project);
        if (!record || record->isDeleted())
            continue;
        const QString name = record->nameString();
        const QString projectKeyOf = projectKey(name);
        if (!key.isEmpty() && projectKeyOf != key)
            continue;
        sources.projects.push_back(
            {projectKeyOf, name, projectFilePath(store, project, HistorySuffix),
             projectFilePath(store, project, ArchiveSuffix), std::max(0, record->openCount)});
    }
    return sources;
}

qint64 countHistoryBytes(const QByteArray &bytes, QDate lastWritten, CompletionStats &stats)
{
    HistoryCounter counter(lastDateOf(lastWritten, stats.today), stats);
    const char *p = bytes.constData();
    const qsizetype first = linesBackward(p, bytes.size() / 2, [&](qsizetype start, qsizetype end) {
        counter.nextLine(p, start, end);
    });
    counter.firstLine(p, first);
    stats.completed += counter.completed();
    return counter.completed();
}

CompletionStats countStatistics(const StatsSources &sources, QDate today,
                                std::atomic<int> *projectsDone)
{
    CompletionStats total;
    total.today = today;
    const int count = int(sources.projects.size());
    std::vector<CompletionStats> parts(size_t(count), total);
    onEveryCore(count, [&](int i, QByteArray &bytes) {
        const StatsProject &project = sources.projects[size_t(i)];
        CompletionStats &part = parts[size_t(i)];
        countHistoryFile(project.historyPath, bytes, part);
        part.archived = std::max<qint64>(0, archiveLinesOf(project.archivePath, bytes));
        if (projectsDone)
            ++*projectsDone;
    });
    for (const CompletionStats &part : parts)
        addInto(total, part);
    for (const StatsProject &project : sources.projects)
        total.open += project.open;
    total.projects = count;
    return total;
}

CompletionStats statisticsOf(Store &store, const QString &key)
{
    return countStatistics(statsSources(store, key), localNow().date());
}
