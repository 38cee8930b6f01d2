#include "store/search.h"

#include "store/heldtext.h"
#include "store/listtext.h"
#include "store/listwriter.h"
#include "store/onthreads.h"
#include "store/projectfiles.h"

#include "core/fileio.h"

#include <QBuffer>
#include <QChar>
#include <QFile>
#include <QSysInfo>
#include <QtEndian>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The byte a unit folds to, with three values of their own: the unit folds to
// nothing (a combining mark, a control), to "ss" (ß, ẞ), or to a unit outside
// Latin-1 (every such unit folds to the same byte; the line itself tells them
// apart).
constexpr unsigned char Dropped = 0x00;
constexpr unsigned char DoubleS = 0x01;
constexpr unsigned char Wide = 0x1A;
constexpr char LineEnd = '\n';

// The fold of every unit, worked out once: a search then costs one look-up
// for each unit, whatever its script.
struct FoldTables {
    std::array<unsigned char, 65536> byte;
    std::array<char16_t, 65536> loose;  // the fold without accents as one unit; 0: none
    std::array<char16_t, 65536> exact;  // the case fold, accent kept
    std::array<bool, 65536> accented;  // its decomposition holds a combining mark
};

std::unique_ptr<FoldTables> makeFoldTables()
{
    auto tables = std::make_unique<FoldTables>();
    for (int c = 0; c < 65536; ++c) {
        const auto unit = char16_t(c);
        tables->accented[size_t(c)] = false;
        if (c < 0x80) {
            char16_t folded = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
            if (unit == u'\t')
                folded = u' ';
            else if (unit < 0x20 || unit == 0x7F)
                folded = 0;
            tables->byte[size_t(c)] = (unsigned char)folded;
            tables->loose[size_t(c)] = folded;
            tables->exact[size_t(c)] = folded;
            continue;
        }
        if (QChar::isSurrogate(unit)) {
            tables->byte[size_t(c)] = Wide;
            tables->loose[size_t(c)] = unit;
            tables->exact[size_t(c)] = unit;
            continue;
        }
        const QChar ch(unit);
        if (ch.isSpace()) {
            tables->byte[size_t(c)] = ' ';
            tables->loose[size_t(c)] = u' ';
            tables->exact[size_t(c)] = u' ';
            continue;
        }
        tables->exact[size_t(c)] = ch.toCaseFolded().unicode();
        const QString decomposed = QString(ch).normalized(QString::NormalizationForm_D);
        QString base;
        bool mark = false;
        for (const QChar part : decomposed) {
            if (part.isMark())
                mark = true;
            else
                base.append(part.toCaseFolded());
        }
        tables->accented[size_t(c)] = mark && !base.isEmpty();
        if (base == QStringView(u"\u00DF") || unit == 0x1E9E) {
            tables->byte[size_t(c)] = DoubleS;
            tables->loose[size_t(c)] = u's';
        } else if (base.isEmpty() || (base.size() == 1 && base[0].unicode() < 0x20)) {
            tables->byte[size_t(c)] = Dropped;
            tables->loose[size_t(c)] = 0;
        } else {
            const char16_t first = base[0].unicode();
            tables->byte[size_t(c)] =
                base.size() == 1 && first < 0x100 ? (unsigned char)first : Wide;
            tables->loose[size_t(c)] = first;
        }
    }
    return tables;
}

const FoldTables &foldTables()
{
    static const std::unique_ptr<FoldTables> tables = makeFoldTables();
    return *tables;
}

// A line folded with where each byte came from, for the checks on the line itself.
struct FoldedText {
    QString units;  // the text, in NFC when it held combining marks
    std::string bytes;
    std::vector<qsizetype> from;  // the unit of `units` each byte came from
};

bool holdsMarks(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x300 && c.isMark(); });
}

FoldedText foldText(QStringView text)
{
    const FoldTables &tables = foldTables();
    FoldedText folded;
    folded.units = holdsMarks(text) ? text.toString().normalized(QString::NormalizationForm_C)
                                    : text.toString();
    folded.bytes.reserve(size_t(folded.units.size()));
    folded.from.reserve(size_t(folded.units.size()));
    for (qsizetype at = 0; at < folded.units.size(); ++at) {
        const unsigned char b = tables.byte[folded.units[at].unicode()];
        if (b == Dropped)
            continue;
        const int times = b == DoubleS ? 2 : 1;
        for (int n = 0; n < times; ++n) {
            folded.bytes.push_back(b == DoubleS ? 's' : char(b));
            folded.from.push_back(at);
        }
    }
    return folded;
}

// The next place at or after `from` where `needle` lies in [from, end); null
// when none. Sixteen places are tried at once by their first and last bytes.
const char *findBytes(const char *from, const char *end, const char *needle, qsizetype size)
{
    if (size <= 0)
        return from;
    if (end - from < size)
        return nullptr;
    if (size == 1)
        return static_cast<const char *>(std::memchr(from, needle[0], size_t(end - from)));
    const char *at = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[size - 1]);
    while (end - at >= size - 1 + 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + size - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const int bit = std::countr_zero(mask);
            if (std::memcmp(at + bit + 1, needle + 1, size_t(size - 2)) == 0)
                return at + bit;
            mask &= mask - 1;
        }
        at += 16;
    }
#endif
    for (; end - at >= size; ++at) {
        if (at[0] == needle[0] && std::memcmp(at, needle, size_t(size)) == 0)
            return at;
    }
    return nullptr;
}

// Whether the term, found at byte `at` of the folded text, also has the
// accents and the units it asks for there.
bool exactAt(const FindTerm &term, const FoldedText &text, size_t at)
{
    const FoldTables &tables = foldTables();
    for (size_t j = 0; j < term.exact.size(); ++j) {
        const FindTerm::Exact &want = term.exact[j];
        if (want.unit == 0)
            continue;
        const char16_t unit = text.units[text.from[at + j]].unicode();
        if ((want.strict ? tables.exact[unit] : tables.loose[unit]) != want.unit)
            return false;
    }
    return true;
}

// Every place where the term lies in the folded text, each at or after the end of the one before.
template<class Found> void eachPlace(const FindTerm &term, const FoldedText &text, Found &&found)
{
    const std::string_view bytes(text.bytes);
    const std::string_view needle(term.loose.constData(), size_t(term.loose.size()));
    for (size_t at = bytes.find(needle); at != std::string_view::npos;) {
        if (exactAt(term, text, at)) {
            if (!found(at))
                return;
            at = bytes.find(needle, at + needle.size());
        } else {
            at = bytes.find(needle, at + 1);
        }
    }
}

FindTerm termOf(QStringView word)
{
    const FoldTables &tables = foldTables();
    const QString units = word.toString().normalized(QString::NormalizationForm_C);
    FindTerm term;
    bool exact = false;
    for (const QChar c : units) {
        const char16_t unit = c.unicode();
        const unsigned char b = tables.byte[unit];
        if (b == Dropped)
            continue;
        if (b == DoubleS) {
            term.loose.append("ss");
            term.exact.resize(term.exact.size() + 2);
            continue;
        }
        term.loose.append(char(b));
        FindTerm::Exact want;
        if (tables.accented[unit])
            want = {tables.exact[unit], true};
        else if (b == Wide)
            want = {tables.loose[unit], false};
        exact = exact || want.unit != 0;
        term.exact.push_back(want);
    }
    if (!exact)
        term.exact.clear();
    return term;
}

// Whether `inner` lies within `outer` with every accent and unit it asks for.
bool termWithin(const FindTerm &inner, const FindTerm &outer)
{
    const std::string_view o(outer.loose.constData(), size_t(outer.loose.size()));
    const std::string_view i(inner.loose.constData(), size_t(inner.loose.size()));
    for (size_t at = o.find(i); at != std::string_view::npos; at = o.find(i, at + 1)) {
        bool same = true;
        for (size_t j = 0; j < inner.exact.size() && same; ++j) {
            const FindTerm::Exact want = inner.exact[j];
            same = want.unit == 0 || (at + j < outer.exact.size() && outer.exact[at + j] == want);
        }
        if (same)
            return true;
    }
    return false;
}

bool queryIsExact(const FindQuery &query)
{
    return std::any_of(query.terms.begin(), query.terms.end(),
                       [](const FindTerm &term) { return !term.exact.empty(); });
}

// Below this many units a search runs on the calling thread alone.
constexpr qsizetype ParallelFrom = qsizetype(1) << 20;

// Runs work(i) for every i below count, on as many threads as there are
// cores when there is much to do (`size` units), else here.
template<class Work> void inParallel(int count, qsizetype size, Work &&work)
{
    const int cores = int(std::max(1U, std::thread::hardware_concurrency()));
    const int threads = std::min(cores, count);
    if (size < ParallelFrom || threads <= 1) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<int> next {0};
    auto run = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    onThreads(threads, run);
}

// A block a reading thread fills again and again: it grows, never shrinks,
// and is not cleared, so only what is written is touched.
template<class T> class Reused {
public:
    T *room(size_t count)
    {
        if (count > capacity_) {
            capacity_ = std::max(count, capacity_ + capacity_ / 2);
            data_.reset(new T[capacity_]);
        }
        return data_.get();
    }

private:
    std::unique_ptr<T[]> data_;
    size_t capacity_ = 0;
};

// What one reading thread reuses from file to file, so that only the folded
// bytes it keeps are fresh memory.
struct FoldScratch {
    UnitBuffer units;
    Reused<quint32> unitStarts;
    Reused<quint32> starts;
    Reused<quint32> specialAt;
    Reused<char16_t> specialUnits;
};

// What folding a text came to, in the scratch's blocks.
struct FoldedLines {
    char *end = nullptr;  // where the folded bytes end
    const quint32 *unitStarts = nullptr;  // lines + 1 of them
    int lines = 0;
    const quint32 *starts = nullptr;  // lines + 1 of them
    const quint32 *specialAt = nullptr;
    const char16_t *specialUnits = nullptr;
    size_t specials = 0;
    int markerLine = -1;
};

// Splits units into lines as the loader counts them (a leading byte-order
// mark skipped; CR LF, a lone CR or a lone LF each ending a line, a CR LF
// with U+0000 between being one line end) and folds each line's searched
// part, in one walk: sixteen units at a time where they are printable ASCII
// or letters that fold to one byte, which is most of any list, and unit by
// unit elsewhere. A unit outside ASCII is noted beside the bytes with where
// its byte lies; a line with combining marks is folded in NFC, as a query is.
class LineFolder {
public:
    // `out` has room for three bytes a unit and 32 more.
    LineFolder(const char16_t *units, qsizetype size, bool list, char *out, FoldScratch &scratch)
        : tables_(foldTables()), units_(units), size_(size), list_(list), base_(out), out_(out)
    {
        // Room for the most there can be: a line for each unit, two notes
        // for each (ß).
        unitStarts_ = scratch.unitStarts.room(size_t(size) + 2);
        starts_ = scratch.starts.room(size_t(size) + 2);
        specialAt_ = scratch.specialAt.room(2 * size_t(size) + 2);
        specialUnits_ = scratch.specialUnits.room(2 * size_t(size) + 2);
    }

    FoldedLines run()
    {
        qsizetype at = size_ > 0 && units_[0] == 0xFEFF ? 1 : 0;
        beginLine(at);
        while (at < size_) {
            if (atLineStart_) {
                while (at < size_ &&
                       (units_[at] == DoneMark.unicode() || units_[at] == ReviewMark.unicode()))
                    ++at;
                atLineStart_ = false;
                continue;
            }
#if defined(__SSE2__)
            at = foldBlocks(at);
            if (at >= size_)
                break;
#endif
            at = foldUnit(at);
        }
        // After a last line end the start noted for the line that never came
        // is where the bytes end; a last line without one ends here.
        if (lineStart_ < size_) {
            endLine(size_);
            unitStarts_[startCount_] = quint32(size_);
            starts_[startCount_++] = offset();
        }
        return FoldedLines {out_,       unitStarts_,   int(startCount_) - 1, starts_,
                            specialAt_, specialUnits_, specialCount_,        markerLine_};
    }

private:
    static constexpr qsizetype Block = 16;

    quint32 offset() const
    {
        return quint32(out_ - base_);
    }

    void note(quint32 at, char16_t unit)
    {
        specialAt_[specialCount_] = at;
        specialUnits_[specialCount_] = unit;
        ++specialCount_;
    }

#if defined(__SSE2__)
    // Folds sixteen units at a time as if each were from U+0020 to U+007E,
    // while they are; a unit outside that range that folds to one byte of
    // its own (an accented letter, another script) is put in its place. Stops
    // at a line end, or a unit that folds to none or to two bytes; returns
    // where.
    qsizetype foldBlocks(qsizetype at)
    {
        char *out = out_;
        const __m128i low = _mm_set1_epi16(0x20);
        const __m128i high = _mm_set1_epi16(0x7E);
        const __m128i beforeA = _mm_set1_epi16('A' - 1);
        const __m128i afterZ = _mm_set1_epi16('Z' + 1);
        const __m128i toLower = _mm_set1_epi16(32);
        auto fold = [&](__m128i v) {
            const __m128i upper =
                _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
            return _mm_add_epi16(v, _mm_and_si128(upper, toLower));
        };
        while (at + Block <= size_) {
            const char16_t *from = units_ + at;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 8));
            const __m128i otherA = _mm_or_si128(_mm_cmplt_epi16(a, low), _mm_cmpgt_epi16(a, high));
            const __m128i otherB = _mm_or_si128(_mm_cmplt_epi16(b, low), _mm_cmpgt_epi16(b, high));
            const unsigned other = unsigned(_mm_movemask_epi8(_mm_packs_epi16(otherA, otherB)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(fold(a), fold(b)));
            if (other == 0) {
                out += Block;
                at += Block;
                continue;
            }
            int fast = int(Block);
            for (unsigned rest = other; rest != 0; rest &= rest - 1) {
                const int k = std::countr_zero(rest);
                const char16_t c = from[k];
                const unsigned char folded = tables_.byte[c];
                if (c < 0x80 || folded <= DoubleS) {
                    fast = k;
                    break;
                }
                out[k] = char(folded);
                note(quint32(out - base_) + quint32(k), c);
            }
            out += fast;
            at += fast;
            if (fast == Block)
                continue;
            // A CR LF, the line end of every list, goes on to the next line
            // here; every other stop is the caller's.
            if (needsNfc_ || units_[at] != u'\r' || at + 1 >= size_ || units_[at + 1] != u'\n')
                break;
            out_ = out;
            endLine(at);
            at += 2;
            beginLine(at);
            while (at < size_ &&
                   (units_[at] == DoneMark.unicode() || units_[at] == ReviewMark.unicode()))
                ++at;
            atLineStart_ = false;
            out = out_;
        }
        out_ = out;
        return at;
    }
#endif

    qsizetype foldUnit(qsizetype at)
    {
        const char16_t c = units_[at];
        if (c == u'\r' || c == u'\n') {
            endLine(at);
            if (c == u'\r') {
                qsizetype next = at + 1;
                while (next < size_ && units_[next] == 0)
                    ++next;
                if (next < size_ && units_[next] == u'\n')
                    at = next;
            }
            beginLine(at + 1);
            return at + 1;
        }
        put(c);
        return at + 1;
    }

    void put(char16_t c)
    {
        const unsigned char b = tables_.byte[c];
        if (c < 0x80) {
            if (b != Dropped)
                *out_++ = char(b);
            return;
        }
        if (c >= 0x300 && QChar::isMark(char32_t(c)))
            needsNfc_ = true;
        if (b == Dropped)
            return;
        const int times = b == DoubleS ? 2 : 1;
        for (int n = 0; n < times; ++n) {
            note(offset(), c);
            *out_++ = b == DoubleS ? 's' : char(b);
        }
    }

    void beginLine(qsizetype at)
    {
        lineStart_ = at;
        atLineStart_ = true;
        needsNfc_ = false;
        lineFolded_ = out_;
        unitStarts_[startCount_] = quint32(at);
        starts_[startCount_++] = offset();
    }

    // The marker line is no item: nothing of it is found.
    void endLine(qsizetype at)
    {
        const QStringView line(units_ + lineStart_, at - lineStart_);
        if (needsNfc_) {
            out_ = lineFolded_;
            while (specialCount_ > 0 &&
                   specialAt_[specialCount_ - 1] >= quint32(lineFolded_ - base_))
                --specialCount_;
            const QString composed =
                searchedPart(line).toString().normalized(QString::NormalizationForm_C);
            for (const QChar unit : composed)
                put(unit.unicode());
        }
        const int number = int(startCount_) - 1;
        if (list_ && out_ - lineFolded_ == BacklogMarker.size() &&
            std::memcmp(lineFolded_, "-----", 5) == 0 && searchedPart(line) == BacklogMarker) {
            out_ = lineFolded_;
            if (markerLine_ < 0 && line == BacklogMarker)
                markerLine_ = number;
        }
        *out_++ = LineEnd;
    }

    const FoldTables &tables_;
    const char16_t *units_;
    qsizetype size_;
    bool list_;
    char *base_;
    char *out_;
    quint32 *unitStarts_;
    quint32 *starts_;
    size_t startCount_ = 0;
    quint32 *specialAt_;
    char16_t *specialUnits_;
    size_t specialCount_ = 0;
    char *lineFolded_ = nullptr;
    qsizetype lineStart_ = 0;
    bool atLineStart_ = true;
    bool needsNfc_ = false;
    int markerLine_ = -1;
};

// A line as the loader splits it, from its units to the next line's: without
// its line end (LF; CR, U+0000 between and LF; CR). A line with none is the
// last of a file that had none, whose trailing U+0000 the loader drops.
QStringView withoutLineEnd(QStringView line)
{
    if (line.endsWith(u'\n')) {
        line.chop(1);
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].unicode() == 0)
            --end;
        return end > 0 && line[end - 1] == u'\r' ? line.first(end - 1) : line;
    }
    if (line.endsWith(u'\r'))
        return line.chopped(1);
    while (line.endsWith(QChar(0)))
        line.chop(1);
    return line;
}

// Whether line `line` of the file has every accent and unit the query's words
// ask for, where its folded bytes hold each word.
bool exactLineMatches(const FindIndex::File &file, int line, const FindQuery &query)
{
    const FoldTables &tables = foldTables();
    const quint32 from = file.foldedStarts[size_t(line)];
    const quint32 to = file.foldedStarts[size_t(line) + 1] - 1;
    const quint32 *allEnd = file.specialAt + file.specials;
    const quint32 *specialsFrom = std::lower_bound(file.specialAt, allEnd, from);
    const quint32 *specialsTo = std::lower_bound(specialsFrom, allEnd, to);
    auto unitAt = [&](quint32 at) -> char16_t {
        const quint32 *special = std::lower_bound(specialsFrom, specialsTo, at);
        if (special != specialsTo && *special == at)
            return file.specialUnits[special - file.specialAt];
        return char16_t((unsigned char)file.folded[at]);
    };
    const std::string_view bytes(file.folded + from, to - from);
    for (const FindTerm &term : query.terms) {
        if (term.exact.empty())
            continue;
        const std::string_view needle(term.loose.constData(), size_t(term.loose.size()));
        bool found = false;
        for (size_t at = bytes.find(needle); at != std::string_view::npos && !found;
             at = bytes.find(needle, at + 1)) {
            found = true;
            for (size_t j = 0; j < term.exact.size() && found; ++j) {
                const FindTerm::Exact &want = term.exact[j];
                if (want.unit == 0)
                    continue;
                const char16_t unit = unitAt(from + quint32(at + j));
                found = (want.strict ? tables.exact[unit] : tables.loose[unit]) == want.unit;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Whether line `line` of the file holds every word of the query.
bool fileLineMatches(const FindIndex::File &file, int line, const FindQuery &query, bool exact)
{
    const char *begin = file.folded + file.foldedStarts[size_t(line)];
    const char *end = file.folded + file.foldedStarts[size_t(line) + 1] - 1;
    for (const FindTerm &term : query.terms) {
        if (!findBytes(begin, end, term.loose.constData(), term.loose.size()))
            return false;
    }
    return !exact || exactLineMatches(file, line, query);
}

std::vector<int> searchFile(const FindIndex::File &file, const FindQuery &query,
                            const std::vector<int> *within)
{
    std::vector<int> found;
    if (file.lines == 0)
        return found;
    const bool exact = queryIsExact(query);
    if (within) {
        for (const int line : *within) {
            if (line < file.lines && fileLineMatches(file, line, query, exact))
                found.push_back(line);
        }
        return found;
    }
    // The longest word drives the scan: it is the likeliest to be rare.
    const FindTerm *driver = &query.terms.front();
    for (const FindTerm &term : query.terms) {
        if (term.loose.size() > driver->loose.size())
            driver = &term;
    }
    // A word alone that asks for no accent is found where the scan finds it.
    const bool alone = query.terms.size() == 1 && !exact;
    const char *base = file.folded;
    const char *end = base + file.foldedStarts[size_t(file.lines)];
    const quint32 *starts = file.foldedStarts;
    const quint32 *startsEnd = starts + file.lines + 1;
    const char *at = base;
    const quint32 *lineFrom = starts;
    while (const char *hit = findBytes(at, end, driver->loose.constData(), driver->loose.size())) {
        // The hit is most often on the line the scan starts from, or close after.
        const auto place = quint32(hit - base);
        int step = 0;
        while (step < 8 && lineFrom[1] <= place) {
            ++lineFrom;
            ++step;
        }
        if (step == 8)
            lineFrom = std::upper_bound(lineFrom, startsEnd, place) - 1;
        const int line = int(lineFrom - starts);
        if (alone || fileLineMatches(file, line, query, exact))
            found.push_back(line);
        ++lineFrom;
        at = base + *lineFrom;
    }
    return found;
}

bool holdsListOf(const Store &store, const QString &key)
{
    const ListText &list = store.list;
    return list.listText && list.textKind == ListKindList && list.textKey == key;
}

const ListWrite *waitingListOf(const Store &store, const QString &key)
{
    const std::vector<ListWrite> &waiting = store.listsWaitingToBeSaved();
    const auto write = std::find_if(waiting.begin(), waiting.end(),
                                    [&key](const ListWrite &w) { return w.key == key; });
    return write == waiting.end() ? nullptr : &*write;
}

void giveMemoryBack()
{
#if defined(__GLIBC__)
    // The held texts and the results are freed block by block; the C library
    // keeps freed blocks for the next allocation unless told to hand them back.
    malloc_trim(0);
#endif
}

// The held list as the item list numbers its lines, each with its mark in
// front, one line end after each.
QString heldListText(Store &store)
{
    QString text(QChar(0xFEFF));
    const int count = listLineCount(store);
    for (int line = 0; line < count; ++line) {
        if (const std::optional<ListLine> held = listLine(store, line)) {
            if (!held->mark.isNull())
                text.append(held->mark);
            text.append(held->units);
        }
        text.append(QStringView(u"\r\n"));
    }
    return text;
}

// A list that waits to be saved, or whose write is on the writer thread, as
// loading the file that write stores would read it.
QString storedListText(const KeptText &text)
{
    QBuffer stored;
    stored.open(QIODevice::ReadWrite);
    UnitBuffer units;
    if (!writeKeptText(stored, text) || !stored.seek(0) || !readListFileInto(stored, units))
        return QString(QChar(0xFEFF));
    return units.view().toString();
}

}  // namespace

// Blocks mapped from the system, one reading thread filling each arena: a
// file's bytes and tables go into the block at hand, and an arena's blocks
// go back to the system with the last file that lies in them, so closing
// Find gives them back at once. They ask for no huge pages: where the system
// makes a huge page wait for memory to be compacted (its usual setting for
// those asked for), the first touch of one can take longer than reading a
// file, and small pages touched on every core at once cost less.
class FindArena {
public:
    explicit FindArena(size_t blockSize) : blockSize_(std::max<size_t>(blockSize, 1 << 16)) { }
    FindArena(const FindArena &) = delete;
    FindArena &operator=(const FindArena &) = delete;
    ~FindArena()
    {
        for (const auto &[start, size] : blocks_)
            ::munmap(start, size);
    }

    // Room for `bytes` at an `align` boundary; kept up to where keep() says.
    char *room(size_t bytes, size_t align)
    {
        char *at = alignUp(at_, align);
        if (!at_ || size_t(end_ - at) < bytes) {
            const size_t size = std::max(blockSize_, roundUp(bytes + align, 4096));
            void *block =
                ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                throw std::bad_alloc();
            blocks_.emplace_back(static_cast<char *>(block), size);
            at_ = static_cast<char *>(block);
            end_ = at_ + size;
            at = alignUp(at_, align);
        }
        at_ = at;
        return at;
    }
    void keep(size_t bytes)
    {
        at_ += bytes;
        used_ += bytes;
    }

    template<class T> const T *copy(const T *from, size_t count)
    {
        T *into = reinterpret_cast<T *>(room(count * sizeof(T) + sizeof(T), alignof(T)));
        std::copy_n(from, count, into);
        keep(count * sizeof(T));
        return into;
    }

    // The bytes kept, for what the index holds.
    size_t used() const { return used_; }

private:
    static size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }
    static char *alignUp(char *p, size_t align)
    {
        return reinterpret_cast<char *>(roundUp(reinterpret_cast<uintptr_t>(p), align));
    }

    size_t blockSize_;
    std::vector<std::pair<char *, size_t>> blocks_;
    char *at_ = nullptr;
    char *end_ = nullptr;
    size_t used_ = 0;
};

namespace {

// Reads and folds one file of a job into the thread's arena.
void readFile(FindIndex::File &file, FoldScratch &scratch, const std::shared_ptr<FindArena> &arena)
{
    const char16_t *units = nullptr;
    qsizetype size = 0;
    file.unitsAtTwice = false;
    QFile handle(file.path);
    if (file.source.held) {
        units = reinterpret_cast<const char16_t *>(file.text.utf16());
        size = file.text.size();
    } else if (!file.path.isEmpty() &&
               openRegularFile(handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                               FinalLink::Refuse) == FileProblem::None) {
        file.identity = fileIdentityOf(handle);
        if (readListFileInto(handle, scratch.units, &file.unitsAtTwice)) {
            units = scratch.units.data();
            size = scratch.units.size();
        }
    }
    char *out = arena->room(size_t(size) * 3 + 32, 16);
    const FoldedLines folded =
        LineFolder(units, size, file.source.kind == ListKindList, out, scratch).run();
    arena->keep(size_t(folded.end - out));
    file.folded = out;
    file.lines = folded.lines;
    file.markerLine = folded.markerLine;
    file.unitStarts = arena->copy(folded.unitStarts, size_t(folded.lines) + 1);
    file.foldedStarts = arena->copy(folded.starts, size_t(folded.lines) + 1);
    file.specials = quint32(folded.specials);
    file.specialAt = arena->copy(folded.specialAt, folded.specials);
    file.specialUnits = arena->copy(folded.specialUnits, folded.specials);
    file.memory = arena;
}

}  // namespace

// The file a shown line was last read back from, kept open for the next.
struct FindIndex::ReadBack {
    int file = -1;
    QFile handle;
    bool open = false;
    bool same = false;  // it stands where it stood when it was read
    // The whole text as it stands now, for a file read back otherwise than by place.
    bool wholeRead = false;
    QString whole;
    std::vector<quint32> wholeStarts;

    void reset()
    {
        file = -1;
        handle.close();
        open = same = wholeRead = false;
        whole.clear();
        wholeStarts.clear();
    }
};

FindQuery parseFindQuery(QStringView text)
{
    FindQuery query;
    qsizetype at = 0;
    auto add = [&query](QStringView word) {
        FindTerm term = termOf(word);
        if (!term.loose.isEmpty())
            query.terms.push_back(std::move(term));
    };
    while (at < text.size()) {
        const QChar c = text[at];
        if (c.isSpace()) {
            ++at;
        } else if (c == u'"') {
            const qsizetype close = text.indexOf(u'"', at + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            add(text.sliced(at + 1, end - at - 1).trimmed());
            at = end + 1;
        } else {
            qsizetype end = at;
            while (end < text.size() && !text[end].isSpace() && text[end] != u'"')
                ++end;
            add(text.sliced(at, end - at));
            at = end;
        }
    }
    return query;
}

bool queryNarrows(const FindQuery &before, const FindQuery &after)
{
    if (before.isEmpty() || after.isEmpty())
        return false;
    return std::all_of(before.terms.begin(), before.terms.end(), [&after](const FindTerm &term) {
        return std::any_of(after.terms.begin(), after.terms.end(),
                           [&term](const FindTerm &outer) { return termWithin(term, outer); });
    });
}

QStringView searchedPart(QStringView line)
{
    while (!line.isEmpty() && (line.front() == DoneMark || line.front() == ReviewMark))
        line = line.sliced(1);
    return line;
}

bool lineMatches(const FindQuery &query, QStringView text)
{
    if (query.isEmpty())
        return false;
    const FoldedText folded = foldText(text);
    return std::all_of(query.terms.begin(), query.terms.end(), [&folded](const FindTerm &term) {
        bool found = false;
        eachPlace(term, folded, [&found](size_t) {
            found = true;
            return false;
        });
        return found;
    });
}

std::vector<std::pair<qsizetype, qsizetype>> matchedRanges(const FindQuery &query, QStringView text)
{
    const FoldedText folded = foldText(text);
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (const FindTerm &term : query.terms) {
        eachPlace(term, folded, [&](size_t at) {
            const qsizetype start = folded.from[at];
            const qsizetype end = folded.from[at + size_t(term.loose.size()) - 1] + 1;
            ranges.emplace_back(start, end);
            return true;
        });
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<qsizetype, qsizetype>> merged;
    for (const auto &[start, end] : ranges) {
        if (!merged.empty() && start <= merged.back().second)
            merged.back().second = std::max(merged.back().second, end);
        else
            merged.emplace_back(start, end);
    }
    for (auto &[start, end] : merged)
        end -= start;
    return merged;
}

FindIndex::FindIndex() : readBack_(std::make_unique<ReadBack>()) { }

FindIndex::~FindIndex() = default;

void FindIndex::build(Store &store, const QString &firstKey, bool listsOnly)
{
    std::unique_ptr<Job> job = planBuild(store, firstKey, listsOnly);
    readJob(*job);
    install(std::move(job));
}

void FindIndex::refresh(Store &store, const QStringList &changedNames, bool heldChanged,
                        bool tableChanged)
{
    std::unique_ptr<Job> job = planRefresh(store, changedNames, heldChanged, tableChanged);
    if (!job)
        return;
    readJob(*job);
    install(std::move(job));
}

namespace {

constexpr QStringView suffixes[] = {ListSuffix, HistorySuffix, ArchiveSuffix};

// Where a file of the job is read from: the held list, a list whose closing
// write is still on the writer thread (its file may not hold the last change
// yet) and a list waiting to be saved from their text, every other from its file.
void planFile(Store &store, FindIndex::File &file, int project)
{
    file.source.held = false;
    file.text.clear();
    if (file.source.kind == ListKindList) {
        if (holdsListOf(store, file.source.key)) {
            file.source.held = true;
            file.text = heldListText(store);
            return;
        }
        if (const std::optional<KeptText> queued = store.writer().pendingText(file.source.key)) {
            file.source.held = true;
            file.text = storedListText(*queued);
            return;
        }
        if (const ListWrite *waiting = waitingListOf(store, file.source.key)) {
            file.source.held = true;
            file.text = storedListText(waiting->text);
            return;
        }
    }
    if (file.path.isEmpty() && project != NoProject)
        file.path = projectFilePath(store, project, suffixes[file.source.kind]);
}

}  // namespace

std::unique_ptr<FindIndex::Job> FindIndex::planBuild(Store &store, const QString &firstKey,
                                                     bool listsOnly)
{
    firstKey_ = firstKey;
    listsOnly_ = listsOnly;
    auto job = std::make_unique<Job>();
    std::vector<int> projects;
    const int own = store.projectIndexOf(firstKey);
    if (own != NoProject)
        projects.push_back(own);
    for (int project = 0; project < store.table.projectCount; ++project) {
        const ProjectRecord *record = store.projectRecord(project);
        if (record && !record->isDeleted() && project != own)
            projects.push_back(project);
    }
    const int kinds[] = {ListKindList, ListKindArchive, ListKindHistory};
    for (const int kind : kinds) {
        if (listsOnly && kind != ListKindList)
            break;
        for (const int project : projects) {
            File file;
            file.path = projectFilePath(store, project, suffixes[kind]);
            file.source = {kind, store.keyOf(project), store.projectRecord(project)->nameString(),
                           file.path.mid(file.path.lastIndexOf(u'/') + 1), false};
            planFile(store, file, project);
            job->files.push_back(std::move(file));
        }
    }
    return job;
}

std::unique_ptr<FindIndex::Job> FindIndex::planRefresh(Store &store,
                                                       const QStringList &changedNames,
                                                       bool heldChanged, bool tableChanged)
{
    if (tableChanged)
        return planBuild(store, firstKey_, listsOnly_);
    auto job = std::make_unique<Job>();
    job->whole = false;
    for (size_t at = 0; at < files_.size(); ++at) {
        const FindSource &source = files_[at].source;
        const bool held = source.kind == ListKindList &&
            (source.held || holdsListOf(store, source.key) || waitingListOf(store, source.key) ||
             store.writer().handles(source.key));
        if (!changedNames.contains(source.fileName) && !(held && heldChanged))
            continue;
        File file;
        file.source = source;
        planFile(store, file, store.projectIndexOf(source.key));
        job->files.push_back(std::move(file));
        job->places.push_back(int(at));
    }
    if (job->files.empty())
        return nullptr;
    return job;
}

namespace {

// Bytes of files each reading thread is given at least.
constexpr qint64 ParallelReadFrom = qint64(4) << 20;
// The arena block of a thread that reads much: mapped a few times only.
constexpr qint64 LargeBlock = qint64(32) << 20;

}  // namespace

void FindIndex::readJob(Job &job)
{
    const int count = int(job.files.size());
    const int cores = int(std::max(1U, std::thread::hardware_concurrency()));
    // Little is read here, into blocks about its size (a folded unit is a
    // byte, and a little for its line); much on every core, each thread into
    // an arena of its own, so that no two threads share a page.
    qint64 bytes = 0;
    for (const File &file : job.files) {
        struct stat status { };
        if (file.source.held)
            bytes += file.text.size() * 2;
        else if (!file.path.isEmpty() &&
                 ::stat(QFile::encodeName(file.path).constData(), &status) == 0)
            bytes += status.st_size;
    }
    const int threads = int(
        std::clamp<qint64>(bytes / ParallelReadFrom + 1, 1, std::max(1, std::min(cores, count))));
    const auto blockSize = size_t(
        threads > 1 ? LargeBlock : std::clamp<qint64>(bytes * 3 / 4, qint64(1) << 16, LargeBlock));
    std::atomic<int> next {0};
    auto run = [&] {
        FoldScratch scratch;
        auto arena = std::make_shared<FindArena>(blockSize);
        for (int i = next++; i < count && !job.stop; i = next++) {
            readFile(job.files[size_t(i)], scratch, arena);
            ++job.read;
        }
    };
    onThreads(threads, run);
}

int FindIndex::fileCount() const
{
    return int(files_.size());
}

void FindIndex::install(std::unique_ptr<Job> job)
{
    if (!job || job->stop)
        return;
    readBack_->reset();
    if (job->whole) {
        files_ = std::move(job->files);
    } else {
        for (size_t k = 0; k < job->files.size(); ++k) {
            const size_t place = size_t(job->places[k]);
            if (place < files_.size())
                files_[place] = std::move(job->files[k]);
        }
    }
}

void FindIndex::clear()
{
    const bool held = !files_.empty();
    readBack_->reset();
    std::vector<File>().swap(files_);
    if (held)
        giveMemoryBack();
}

const FindSource &FindIndex::source(int file) const
{
    return files_[size_t(file)].source;
}

int FindIndex::lineCount(int file) const
{
    return file < 0 || size_t(file) >= files_.size() ? 0 : files_[size_t(file)].lines;
}

void FindIndex::readBackAfresh()
{
    readBack_->reset();
}

int FindIndex::markerLine(int file) const
{
    const File &f = files_[size_t(file)];
    return f.markerLine < 0 ? f.lines : f.markerLine;
}

QString FindIndex::line(int file, int line) const
{
    if (file < 0 || size_t(file) >= files_.size())
        return {};
    const File &f = files_[size_t(file)];
    if (line < 0 || line >= f.lines)
        return {};
    const quint32 start = f.unitStarts[size_t(line)];
    const quint32 end = f.unitStarts[size_t(line) + 1];
    if (f.source.held)
        return withoutLineEnd(QStringView(f.text).sliced(start, end - start)).toString();
    ReadBack &back = *readBack_;
    if (back.file != file) {
        back.reset();
        back.file = file;
        back.handle.setFileName(f.path);
        back.open = !f.path.isEmpty() &&
            openRegularFile(back.handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                            FinalLink::Refuse) == FileProblem::None;
        back.same = back.open && fileIdentityOf(back.handle) == f.identity;
    }
    if (!back.open)
        return {};
    if (back.same && f.unitsAtTwice) {
        // The line with its line end, which the last line may lack in the file.
        QString text(qsizetype(end - start), Qt::Uninitialized);
        const qint64 got = back.handle.seek(qint64(start) * 2)
            ? back.handle.read(reinterpret_cast<char *>(text.data()), qint64(end - start) * 2)
            : -1;
        if (got >= 0) {
            text.truncate(qsizetype(got / 2));
            if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
                qFromLittleEndian<char16_t>(text.data(), text.size(), text.data());
            return withoutLineEnd(text).toString();
        }
    }
    // Read otherwise (8-bit text), or changed since: the line of that number now.
    if (!back.wholeRead) {
        back.wholeRead = true;
        FoldScratch scratch;
        if (back.handle.seek(0) && readListFileInto(back.handle, scratch.units)) {
            back.whole = scratch.units.view().toString();
            std::vector<char> bytes(size_t(back.whole.size()) * 3 + 32);
            const FoldedLines folded =
                LineFolder(reinterpret_cast<const char16_t *>(back.whole.utf16()),
                           back.whole.size(), false, bytes.data(), scratch)
                    .run();
            back.wholeStarts.assign(folded.unitStarts,
                                    folded.unitStarts + size_t(folded.lines) + 1);
        }
    }
    if (size_t(line) + 1 >= back.wholeStarts.size())
        return {};
    const quint32 from = back.wholeStarts[size_t(line)];
    return withoutLineEnd(
               QStringView(back.whole).sliced(from, back.wholeStarts[size_t(line) + 1] - from))
        .toString();
}

qsizetype FindIndex::bytesHeld() const
{
    qsizetype bytes = 0;
    std::vector<const FindArena *> arenas;
    for (const File &file : files_) {
        bytes += file.text.size() * 2;
        if (file.memory &&
            std::find(arenas.begin(), arenas.end(), file.memory.get()) == arenas.end())
            arenas.push_back(file.memory.get());
    }
    for (const FindArena *arena : arenas)
        bytes += qsizetype(arena->used());
    return bytes;
}

std::vector<std::vector<int>> FindIndex::search(const FindQuery &query,
                                                const std::vector<std::vector<int>> *within) const
{
    std::vector<std::vector<int>> found(files_.size());
    if (query.isEmpty())
        return found;
    qsizetype size = 0;
    if (within) {
        for (const std::vector<int> &lines : *within)
            size += qsizetype(lines.size()) * 32;
    } else {
        for (const File &file : files_)
            size += file.lines == 0 ? 0 : file.foldedStarts[size_t(file.lines)];
    }
    inParallel(int(files_.size()), size, [&](int i) {
        const std::vector<int> *lines =
            within && size_t(i) < within->size() ? &(*within)[size_t(i)] : nullptr;
        if (within && !lines)
            return;
        found[size_t(i)] = searchFile(files_[size_t(i)], query, lines);
    });
    return found;
}

namespace {

struct ReadingHold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
};

ReadingHold &readingHold()
{
    static ReadingHold hold;
    return hold;
}

// Waits while readings are held, unless this one is given up.
void waitWhileHeld(const std::atomic<bool> &stop)
{
    ReadingHold &hold = readingHold();
    std::unique_lock lock(hold.mutex);
    hold.changed.wait(lock, [&] { return !hold.held || stop; });
}

}  // namespace

void holdFindReading(bool hold)
{
    ReadingHold &reading = readingHold();
    {
        const std::lock_guard lock(reading.mutex);
        reading.held = hold;
    }
    reading.changed.notify_all();
}

Finder::~Finder()
{
    stopReading();
}

void Finder::open(const QString &firstKey, bool listsOnly)
{
    close();
    firstKey_ = firstKey;
    listsOnly_ = listsOnly;
    open_ = true;
}

void Finder::close()
{
    stopReading();
    pendingNames_.clear();
    pendingHeld_ = pendingTable_ = false;
    open_ = false;
    built_ = false;
    std::vector<std::vector<int>>().swap(hits_);
    std::vector<qsizetype>().swap(rowStarts_);
    count_ = 0;
    index_.clear();
}

void Finder::readInBackground(std::function<void()> ready)
{
    ready_ = std::move(ready);
}

void Finder::startReading(std::unique_ptr<FindIndex::Job> job)
{
    job_ = std::move(job);
    jobDone_ = false;
    FindIndex::Job *reading = job_.get();
    reader_ = std::make_unique<std::thread>([this, reading] {
        waitWhileHeld(reading->stop);
        FindIndex::readJob(*reading);
        jobDone_ = true;
        if (!reading->stop && ready_)
            ready_();
    });
}

void Finder::stopReading()
{
    if (!reader_)
        return;
    {
        // Under the hold's lock, so that a reading held cannot miss it.
        const std::lock_guard lock(readingHold().mutex);
        job_->stop = true;
    }
    readingHold().changed.notify_all();
    reader_->join();
    reader_.reset();
    job_.reset();
}

double Finder::readingDone() const
{
    if (!job_ || job_->files.empty())
        return 1.0;
    return double(job_->read.load()) / double(job_->files.size());
}

bool Finder::takeRead()
{
    if (!reader_ || !jobDone_)
        return false;
    reader_->join();
    reader_.reset();
    index_.install(std::move(job_));
    built_ = true;
    if (pendingTable_ || pendingHeld_ || !pendingNames_.isEmpty()) {
        std::unique_ptr<FindIndex::Job> next =
            index_.planRefresh(store_, pendingNames_, pendingHeld_, pendingTable_);
        pendingNames_.clear();
        pendingHeld_ = pendingTable_ = false;
        if (next)
            startReading(std::move(next));
    }
    search(false);
    return true;
}

void Finder::setQuery(QStringView text)
{
    FindQuery query = parseFindQuery(text);
    const bool narrow = queryNarrows(query_, query) && hits_.size() == size_t(index_.fileCount());
    text_ = text.toString();
    query_ = std::move(query);
    search(narrow);
}

void Finder::followChanges(const QStringList &changedNames, bool heldChanged, bool tableChanged)
{
    if (reader_) {
        pendingNames_ += changedNames;
        pendingHeld_ = pendingHeld_ || heldChanged;
        pendingTable_ = pendingTable_ || tableChanged;
        return;
    }
    if (!built_)
        return;
    if (ready_) {
        if (std::unique_ptr<FindIndex::Job> job =
                index_.planRefresh(store_, changedNames, heldChanged, tableChanged))
            startReading(std::move(job));
        return;
    }
    index_.refresh(store_, changedNames, heldChanged, tableChanged);
    search(false);
}

void Finder::search(bool narrow)
{
    index_.readBackAfresh();
    if (open_ && !built_ && !reader_ && !query_.isEmpty()) {
        std::unique_ptr<FindIndex::Job> job = index_.planBuild(store_, firstKey_, listsOnly_);
        if (ready_) {
            startReading(std::move(job));
        } else {
            FindIndex::readJob(*job);
            index_.install(std::move(job));
            built_ = true;
        }
        narrow = false;
    }
    if (!built_ || query_.isEmpty()) {
        hits_.assign(size_t(index_.fileCount()), {});
    } else {
        std::vector<std::vector<int>> found = index_.search(query_, narrow ? &hits_ : nullptr);
        hits_ = std::move(found);
    }
    rowStarts_.assign(1, 0);
    for (const std::vector<int> &lines : hits_)
        rowStarts_.push_back(rowStarts_.back() + qsizetype(lines.size()));
    count_ = int(std::min<qsizetype>(rowStarts_.back(), INT_MAX));
}

FoundLine Finder::at(int row) const
{
    if (row < 0 || row >= count_)
        return {};
    const auto next = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), qsizetype(row));
    const int file = int(next - rowStarts_.begin()) - 1;
    const std::vector<int> &lines = hits_[size_t(file)];
    const size_t k = size_t(row - rowStarts_[size_t(file)]);
    // A history grows at its end: its newest lines come first.
    const bool newestFirst = index_.source(file).kind == ListKindHistory;
    return {file, lines[newestFirst ? lines.size() - 1 - k : k]};
}
