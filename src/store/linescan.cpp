#include "store/linescan.h"

#include "store/heldtext.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORVANE_X86_SCAN 1
#endif

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';

// The units scanned between two looks at the lines found: few enough that
// the offsets found fit on the stack and the units are still in the cache.
constexpr qsizetype BlockUnits = 1024;
// Room after the offsets of a block: the unrolled writes below write two
// offsets whether or not there are that many.
constexpr qsizetype OffsetSlack = 2;

using BlockScan = qsizetype (*)(const char16_t *units, qsizetype from, qsizetype to,
                                qsizetype *next, qsizetype &crOrZero);

// Writes, for every LF in units [from, to), the offset after it into `next`;
// counts the CRs and U+0000 among them into crOrZero. Returns how many LFs.
qsizetype scanBlockPlainly(const char16_t *units, qsizetype from, qsizetype to, qsizetype *next,
                           qsizetype &crOrZero)
{
    qsizetype found = 0;
    for (qsizetype at = from; at < to; ++at) {
        const char16_t c = units[at];
        if (c == Lf)
            next[found++] = at + 1;
        else if (c == Cr || c == 0)
            ++crOrZero;
    }
    return found;
}

#if defined(ZORVANE_X86_SCAN)
// The offsets after the LFs whose bits are set in `mask` (bit i: unit base + i).
// A line is longer than 16 units more often than not, so a mask holds one or
// two LFs: both are written without a branch, and only more take the loop,
// so a line end costs no mispredicted jump.
inline qsizetype writeLineStarts(std::uint64_t mask, qsizetype base, qsizetype *next)
{
    const int count = std::popcount(mask);
    next[0] = base + std::countr_zero(mask) + 1;
    mask &= mask - 1;
    next[1] = base + std::countr_zero(mask) + 1;
    mask &= mask - 1;
    if (count > 2) {
        qsizetype *more = next + 2;
        while (mask != 0) {
            *more++ = base + std::countr_zero(mask) + 1;
            mask &= mask - 1;
        }
    }
    return count;
}

// Sixteen units a step (SSE2, part of every x86-64).
qsizetype scanBlockSse2(const char16_t *units, qsizetype from, qsizetype to, qsizetype *next,
                        qsizetype &crOrZero)
{
    const __m128i lf = _mm_set1_epi16(short(Lf));
    const __m128i cr = _mm_set1_epi16(short(Cr));
    const __m128i zero = _mm_setzero_si128();
    qsizetype found = 0;
    qsizetype at = from;
    // Counted apart from crOrZero, which could share memory with `next`.
    qsizetype counted = 0;
    for (; at + 16 <= to; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at + 8));
        const unsigned lfs = unsigned(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf))));
        const __m128i crzA = _mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, zero));
        const __m128i crzB = _mm_or_si128(_mm_cmpeq_epi16(b, cr), _mm_cmpeq_epi16(b, zero));
        counted += std::popcount(unsigned(_mm_movemask_epi8(_mm_packs_epi16(crzA, crzB))));
        found += writeLineStarts(lfs, at, next + found);
    }
    crOrZero += counted;
    return found + scanBlockPlainly(units, at, to, next + found, crOrZero);
}

// Thirty-two units a step, where the processor has AVX2.
__attribute__((target("avx2,popcnt,bmi"))) qsizetype scanBlockAvx2(const char16_t *units,
                                                                   qsizetype from, qsizetype to,
                                                                   qsizetype *next,
                                                                   qsizetype &crOrZero)
{
    const __m256i lf = _mm256_set1_epi16(short(Lf));
    const __m256i cr = _mm256_set1_epi16(short(Cr));
    const __m256i zero = _mm256_setzero_si256();
    qsizetype found = 0;
    qsizetype at = from;
    // Counted apart from crOrZero, which could share memory with `next`.
    qsizetype counted = 0;
    for (; at + 32 <= to; at += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(units + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(units + at + 16));
        // The pack works within each half, so the halves are put in order
        // for the LFs' places; the count needs no order.
        const unsigned lfs = unsigned(_mm256_movemask_epi8(_mm256_permute4x64_epi64(
            _mm256_packs_epi16(_mm256_cmpeq_epi16(a, lf), _mm256_cmpeq_epi16(b, lf)), 0xD8)));
        const __m256i crzA =
            _mm256_or_si256(_mm256_cmpeq_epi16(a, cr), _mm256_cmpeq_epi16(a, zero));
        const __m256i crzB =
            _mm256_or_si256(_mm256_cmpeq_epi16(b, cr), _mm256_cmpeq_epi16(b, zero));
        counted += std::popcount(unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(crzA, crzB))));
        found += writeLineStarts(lfs, at, next + found);
    }
    crOrZero += counted;
    return found + scanBlockSse2(units, at, to, next + found, crOrZero);
}

// With AVX-512BW every unit that matters is found by mask, sixty-four units a
// step, and no line is looked at one by one: a CR must stand right before
// each LF and nowhere else, a U+0000 anywhere is seen by the smallest unit,
// and the few lines that begin with the done mark or a hyphen are looked at
// apart. `units` holds `count` units (a multiple of 64), the first of them
// at `offset` in the text.
__attribute__((target("avx512f,avx512bw,popcnt,bmi"))) qsizetype
scanByMasks(const char16_t *units, qsizetype count, qsizetype offset, qsizetype *next,
            LineScanMasks &state, LineIndex &index)
{
    const __m512i lf = _mm512_set1_epi16(short(Lf));
    const __m512i cr = _mm512_set1_epi16(short(Cr));
    const __m512i done = _mm512_set1_epi16(short(DoneMark.unicode()));
    const __m512i hyphen = _mm512_set1_epi16(short(u'-'));
    __m512i smallest = _mm512_set1_epi16(-1);
    std::uint64_t wrong = 0;
    qsizetype found = 0;
    for (qsizetype at = 0; at < count; at += 64) {
        const __m512i a = _mm512_loadu_si512(units + at);
        const __m512i b = _mm512_loadu_si512(units + at + 32);
        smallest = _mm512_min_epu16(smallest, _mm512_min_epu16(a, b));
        const std::uint64_t lfs = std::uint64_t(_mm512_cmpeq_epi16_mask(a, lf)) |
            std::uint64_t(_mm512_cmpeq_epi16_mask(b, lf)) << 32;
        const std::uint64_t crs = std::uint64_t(_mm512_cmpeq_epi16_mask(a, cr)) |
            std::uint64_t(_mm512_cmpeq_epi16_mask(b, cr)) << 32;
        wrong |= ((crs << 1) | state.crCarry) ^ lfs;
        state.crCarry = crs >> 63;
        // Bit i: unit at + i begins a line.
        std::uint64_t starts = (lfs << 1) | state.lfCarry;
        state.lfCarry = lfs >> 63;
        if (offset + at == 0)
            starts |= std::uint64_t(1) << (units[0] == ByteOrderMark ? 1 : 0);
        const std::uint64_t marks = std::uint64_t(_mm512_cmpeq_epi16_mask(a, done)) |
            std::uint64_t(_mm512_cmpeq_epi16_mask(b, done)) << 32;
        const std::uint64_t hyphens = std::uint64_t(_mm512_cmpeq_epi16_mask(a, hyphen)) |
            std::uint64_t(_mm512_cmpeq_epi16_mask(b, hyphen)) << 32;
        if (std::uint64_t odd = starts & (marks | hyphens); odd != 0) [[unlikely]] {
            do {
                const int bit = std::countr_zero(odd);
                const std::uint64_t below = (std::uint64_t(1) << bit) - 1;
                const int line = int(state.lineEnds + std::popcount(lfs & below));
                if ((marks >> bit) & 1)
                    index.doneLines.push_back(line);
                else
                    state.markerCandidates.emplace_back(line, offset + at + bit);
                odd &= odd - 1;
            } while (odd != 0);
        }
        state.lineEnds += std::popcount(lfs);
        found += writeLineStarts(lfs, offset + at, next + found);
    }
    state.wrong |= wrong != 0 || _mm512_cmpeq_epi16_mask(smallest, _mm512_setzero_si512()) != 0;
    return found;
}

bool masksAreThere()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw");
}

BlockScan blockScanFor(LineScan::Speed speed)
{
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2 && speed != LineScan::Speed::Sse2Only ? scanBlockAvx2 : scanBlockSse2;
}
#else
BlockScan blockScanFor(LineScan::Speed)
{
    return scanBlockPlainly;
}

bool masksAreThere()
{
    return false;
}

qsizetype scanByMasks(const char16_t *, qsizetype, qsizetype, qsizetype *, LineScanMasks &,
                      LineIndex &)
{
    return 0;
}
#endif

bool isMarker(const char16_t *line)
{
    return line[0] == u'-' && line[1] == u'-' && line[2] == u'-' && line[3] == u'-' &&
        line[4] == u'-';
}

// Notes what line `line` (from start to end, its CR LF not included) is.
// Most lines are neither done nor five units long: one test passes them.
inline void noteLine(const char16_t *units, qsizetype start, qsizetype end, int line,
                     LineIndex &index)
{
    const bool mayBeDone = start < end && units[start] == DoneMark.unicode();
    if (!(mayBeDone | (end - start == 5)))
        return;
    if (mayBeDone)
        index.doneLines.push_back(line);
    if (end - start == 5 && isMarker(units + start))
        index.markerLines.push_back(line);
}

qsizetype firstLineStart(const char16_t *units, qsizetype size)
{
    return size > 0 && units[0] == ByteOrderMark ? 1 : 0;
}

void clearIndex(LineIndex &index)
{
    index.starts.clear();
    index.doneLines.clear();
    index.markerLines.clear();
}

}  // namespace

LineScan::LineScan(const char16_t *units, LineIndex &index, Speed speed)
    : units_(units), index_(index)
{
    static const bool masks = masksAreThere();
    clearIndex(index_);
    byMasks_ = masks && speed == Speed::Fastest;
    scanBlock_ = blockScanFor(speed);
}

void LineScan::takeByMasks(qsizetype available)
{
    if (index_.starts.empty() && available > 0)
        index_.starts.push_back(firstLineStart(units_, available));
    while (available - scanned_ >= 64) {
        const qsizetype count = std::min(BlockUnits, (available - scanned_) / 64 * 64);
        qsizetype next[BlockUnits + OffsetSlack];
        const qsizetype found =
            scanByMasks(units_ + scanned_, count, scanned_, next, masks_, index_);
        index_.starts.insert(index_.starts.end(), next, next + found);
        scanned_ += count;
    }
}

bool LineScan::finishByMasks(qsizetype size)
{
    takeByMasks(size);
    if (index_.starts.empty())
        index_.starts.push_back(firstLineStart(units_, size));
    // The last units, fewer than a step, with units that are none of those
    // looked for after them; the step also sees a CR at the very end.
    char16_t last[64];
    std::fill(std::begin(last), std::end(last), u'a');
    std::copy(units_ + scanned_, units_ + size, last);
    qsizetype next[64 + OffsetSlack];
    const qsizetype found = scanByMasks(last, 64, scanned_, next, masks_, index_);
    index_.starts.insert(index_.starts.end(), next, next + found);
    scanned_ = size;
    const std::vector<qsizetype> &starts = index_.starts;
    for (const auto &[line, start] : masks_.markerCandidates) {
        const qsizetype end =
            size_t(line) + 1 < starts.size() ? starts[size_t(line) + 1] - 2 : size;
        if (end - start == 5 && isMarker(units_ + start))
            index_.markerLines.push_back(line);
    }
    return !masks_.wrong;
}

void LineScan::take(qsizetype available)
{
    if (byMasks_) {
        takeByMasks(available);
        return;
    }
    if (index_.starts.empty()) {
        if (available == 0)
            return;
        index_.starts.push_back(firstLineStart(units_, available));
    }
    while (scanned_ < available) {
        const qsizetype to = std::min(available, scanned_ + BlockUnits);
        qsizetype next[BlockUnits + OffsetSlack];
        const qsizetype found = scanBlock_(units_, scanned_, to, next, crOrZero_);
        index_.starts.insert(index_.starts.end(), next, next + found);
        scanned_ = to;
    }
    checkEndedLines();
}

// Every line whose end has been found: its CR must stand before its LF.
void LineScan::checkEndedLines()
{
    const qsizetype *starts = index_.starts.data();
    const size_t ended = index_.starts.size() - 1;
    bool withoutCr = false;
    for (size_t line = checked_; line < ended; ++line) {
        const qsizetype start = starts[line];
        const qsizetype end = starts[line + 1] - 2;
        // An LF right at the line's start has no CR of the line before it.
        withoutCr |= end < start || units_[std::max(end, start)] != Cr;
        noteLine(units_, start, end, int(line), index_);
    }
    checked_ = std::max(checked_, ended);
    lineEndsWithoutCr_ |= withoutCr;
}

bool LineScan::finish(qsizetype size)
{
    if (byMasks_)
        return finishByMasks(size);
    take(size);
    if (index_.starts.empty())
        index_.starts.push_back(0);
    // The last line ends with the text, not with a line end.
    noteLine(units_, index_.starts.back(), size, int(index_.starts.size() - 1), index_);
    // Every LF has a CR before it; when there are no more CRs and U+0000
    // than LFs, there is no U+0000 and no CR without its LF either.
    const qsizetype lineEnds = qsizetype(index_.starts.size()) - 1;
    return !lineEndsWithoutCr_ && crOrZero_ == lineEnds;
}

bool indexLineEnds(const char16_t *units, qsizetype size, LineIndex &index, LineScan::Speed speed)
{
    index.starts.reserve(size_t(size / 32 + 2));
    LineScan scan(units, index, speed);
    return scan.finish(size);
}

bool indexLineEndsPlainly(const char16_t *units, qsizetype size, LineIndex &index)
{
    clearIndex(index);
    qsizetype start = firstLineStart(units, size);
    index.starts.push_back(start);
    for (qsizetype at = start; at < size; ++at) {
        const char16_t c = units[at];
        if (c == Cr) {
            if (at + 1 >= size || units[at + 1] != Lf)
                return false;
            noteLine(units, start, at, int(index.starts.size() - 1), index);
            start = at + 2;
            index.starts.push_back(start);
            ++at;
        } else if (c == Lf || c == 0) {
            return false;
        }
    }
    noteLine(units, start, size, int(index.starts.size() - 1), index);
    return true;
}
