#pragma once

#include <QtGlobal>

#include <cstdint>
#include <utility>
#include <vector>

// The line index of a held text's units, as the list format counts lines:
// line 0 begins after a leading byte-order mark, every CR LF ends a line.
struct LineIndex {
    std::vector<qsizetype> &starts;  // the offset of every line's first unit
    std::vector<int> &doneLines;  // the lines whose first unit is the done mark
    std::vector<int> &markerLines;  // the lines that are exactly five hyphens
};

// Indexes units as they arrive (a file read block by block), so each block is
// scanned while it is still in the cache: one pass over the text. The line
// ends are found many units at a time (AVX-512 or AVX2 where the processor has
// it, SSE2 otherwise), and each line is looked at once, when its end is found.
// Where the processor compares into mask registers, the mask scan's state
// from one step to the next.
struct LineScanMasks {
    std::uint64_t lfCarry = 0;  // the last unit of the step before was an LF
    std::uint64_t crCarry = 0;  // ... a CR
    bool wrong = false;
    qsizetype lineEnds = 0;
    // The lines that begin with a hyphen (line, start): the marker is among them.
    std::vector<std::pair<int, qsizetype>> markerCandidates;
};

class LineScan {
public:
    // How the line ends are found: the fastest way the processor has, or
    // (for the comparison of the ways) without AVX-512, or with SSE2 alone.
    enum class Speed { Fastest, WithoutAvx512, Sse2Only };

    // Starts from nothing: `index` is cleared.
    LineScan(const char16_t *units, LineIndex &index, Speed speed = Speed::Fastest);

    // The units up to `available` are there (and stay where they are).
    void take(qsizetype available);
    // The text ends at `size` (at least what was taken). False when it holds a
    // U+0000, a CR not followed by LF or an LF without CR before it: such a
    // text is put right before it is indexed, and this index is no use.
    bool finish(qsizetype size);

private:
    void checkEndedLines();
    void takeByMasks(qsizetype available);
    bool finishByMasks(qsizetype size);

    const char16_t *units_;
    LineIndex &index_;
    qsizetype scanned_ = 0;
    size_t checked_ = 0;  // the lines before this one have been looked at
    qsizetype crOrZero_ = 0;  // CRs and U+0000 among the units scanned
    bool lineEndsWithoutCr_ = false;
    bool byMasks_ = false;
    qsizetype (*scanBlock_)(const char16_t *, qsizetype, qsizetype, qsizetype *,
                            qsizetype &) = nullptr;
    LineScanMasks masks_;
};

// The whole of `size` units at once.
bool indexLineEnds(const char16_t *units, qsizetype size, LineIndex &index,
                   LineScan::Speed speed = LineScan::Speed::Fastest);

// The same, one unit after the other: what the scan must agree with.
bool indexLineEndsPlainly(const char16_t *units, qsizetype size, LineIndex &index);
