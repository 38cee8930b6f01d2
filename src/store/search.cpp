#include "store/search.h"

#include "store/heldtext.h"
#include "store/listtext.h"
#include "store/projectfiles.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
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

// Appends the folded bytes of `count` units; `out` has room for two bytes a unit.
char *foldUnits(const FoldTables &tables, const char16_t *units, qsizetype count, char *out)
{
    for (qsizetype at = 0; at < count; ++at) {
        const unsigned char b = tables.byte[units[at]];
        if (b > DoubleS) {
            *out++ = char(b);
        } else if (b == DoubleS) {
            *out++ = 's';
            *out++ = 's';
        }
    }
    return out;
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
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int n = 1; n < threads; ++n)
        helpers.emplace_back(run);
    run();
    for (std::thread &helper : helpers)
        helper.join();
}

// Splits a file's text into lines as the loader counts them (a leading
// byte-order mark skipped; CR LF, a lone CR or a lone LF each ending a line, a
// CR LF with U+0000 between being one line end) and folds each line's
// searched part, in one walk: eight units at a time where they are all
// printable ASCII, which is most of any list, and unit by unit elsewhere.
class FileFolder {
public:
    explicit FileFolder(FindIndex::File &file)
        : file_(file), tables_(foldTables()),
          units_(reinterpret_cast<const char16_t *>(file.text.utf16())), size_(file.text.size())
    { }

    void run()
    {
        file_.lines.clear();
        file_.foldedStarts.clear();
        file_.lines.reserve(size_t(size_ / 32 + 1));
        file_.foldedStarts.reserve(size_t(size_ / 32 + 2));
        file_.folded = QByteArray(size_ + Slack, Qt::Uninitialized);
        out_ = file_.folded.data();
        qsizetype at = size_ > 0 && units_[0] == 0xFEFF ? 1 : 0;
        beginLine(at);
        while (at < size_) {
            if (end() - out_ < 2 * Block + 2)
                grow();
#if defined(__SSE2__)
            if (!atLineStart_ && at + Block <= size_) {
                const int fast = foldBlock(units_ + at);
                at += fast;
                if (fast == Block)
                    continue;
            }
#endif
            at = foldUnit(at);
        }
        // After a last line end the start noted for the line that never came
        // is where the bytes end; a last line without one ends here.
        if (lineStart_ < size_) {
            endLine(size_);
            file_.foldedStarts.push_back(quint32(out_ - file_.folded.constData()));
        }
        const qsizetype used = out_ - file_.folded.constData();
        file_.folded.truncate(used);
        if (file_.folded.capacity() - used > used / 16)
            file_.folded.squeeze();
        file_.lines.shrink_to_fit();
        file_.foldedStarts.shrink_to_fit();
    }

private:
    static constexpr qsizetype Block = 8;
    static constexpr qsizetype Slack = 64;

    char *end()
    {
        return file_.folded.data() + file_.folded.size();
    }

    void grow()
    {
        const qsizetype used = out_ - file_.folded.constData();
        file_.folded.resize(file_.folded.size() + file_.folded.size() / 2 + Slack);
        out_ = file_.folded.data() + used;
    }

#if defined(__SSE2__)
    // Eight units folded at once as if each were from U+0020 to U+007E;
    // returns how many of them, from the first, are (the bytes of those count).
    int foldBlock(const char16_t *from)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i low = _mm_cmplt_epi16(v, _mm_set1_epi16(0x20));
        const __m128i high = _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E));
        const unsigned other = unsigned(_mm_movemask_epi8(_mm_or_si128(low, high)));
        const int fast = other == 0 ? int(Block) : std::countr_zero(other) / 2;
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16('A' - 1)),
                                            _mm_cmplt_epi16(v, _mm_set1_epi16('Z' + 1)));
        const __m128i folded = _mm_add_epi16(v, _mm_and_si128(upper, _mm_set1_epi16(32)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out_), _mm_packus_epi16(folded, folded));
        out_ += fast;
        return fast;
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
        if (atLineStart_ && (c == DoneMark.unicode() || c == ReviewMark.unicode()))
            return at + 1;
        atLineStart_ = false;
        out_ = foldUnits(tables_, &c, 1, out_);
        return at + 1;
    }

    void beginLine(qsizetype at)
    {
        lineStart_ = at;
        atLineStart_ = true;
        lineFolded_ = out_;
        file_.foldedStarts.push_back(quint32(out_ - file_.folded.constData()));
    }

    // The marker line is no item: nothing of it is found.
    void endLine(qsizetype at)
    {
        file_.lines.emplace_back(quint32(lineStart_), quint32(at));
        if (file_.source.kind == ListKindList && out_ - lineFolded_ == BacklogMarker.size() &&
            std::memcmp(lineFolded_, "-----", 5) == 0 &&
            searchedPart(QStringView(units_ + lineStart_, at - lineStart_)) == BacklogMarker)
            out_ = lineFolded_;
        *out_++ = LineEnd;
    }

    FindIndex::File &file_;
    const FoldTables &tables_;
    const char16_t *units_;
    qsizetype size_;
    char *out_ = nullptr;
    char *lineFolded_ = nullptr;
    qsizetype lineStart_ = 0;
    bool atLineStart_ = true;
};

bool isMarkerLine(const FindIndex::File &file, QStringView searched)
{
    return file.source.kind == ListKindList && searched == BacklogMarker;
}

void foldFile(FindIndex::File &file)
{
    const FoldTables &tables = foldTables();
    const auto *units = reinterpret_cast<const char16_t *>(file.text.utf16());
    file.foldedStarts.clear();
    file.foldedStarts.reserve(file.lines.size() + 1);
    QByteArray folded(file.text.size() + qsizetype(file.lines.size()) + 16, Qt::Uninitialized);
    qsizetype used = 0;
    for (const auto &[start, end] : file.lines) {
        file.foldedStarts.push_back(quint32(used));
        const QStringView line(units + start, qsizetype(end - start));
        const QStringView searched = searchedPart(line);
        const qsizetype need = used + 2 * searched.size() + 1;
        if (need > folded.size())
            folded.resize(std::max(need, folded.size() + folded.size() / 2));
        char *out = folded.data() + used;
        if (!isMarkerLine(file, searched))
            out = foldUnits(tables, reinterpret_cast<const char16_t *>(searched.utf16()),
                            searched.size(), out);
        *out++ = LineEnd;
        used = out - folded.constData();
    }
    file.foldedStarts.push_back(quint32(used));
    folded.truncate(used);
    folded.squeeze();
    file.folded = std::move(folded);
}

// Whether line `line` of the file holds every word of the query.
bool fileLineMatches(const FindIndex::File &file, int line, const FindQuery &query, bool exact)
{
    const char *begin = file.folded.constData() + file.foldedStarts[size_t(line)];
    const char *end = file.folded.constData() + file.foldedStarts[size_t(line) + 1] - 1;
    for (const FindTerm &term : query.terms) {
        if (!findBytes(begin, end, term.loose.constData(), term.loose.size()))
            return false;
    }
    if (!exact)
        return true;
    const auto [start, stop] = file.lines[size_t(line)];
    return lineMatches(query, searchedPart(QStringView(file.text).sliced(start, stop - start)));
}

std::vector<int> searchFile(const FindIndex::File &file, const FindQuery &query,
                            const std::vector<int> *within)
{
    std::vector<int> found;
    const bool exact = queryIsExact(query);
    if (within) {
        for (const int line : *within) {
            if (fileLineMatches(file, line, query, exact))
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
    const char *base = file.folded.constData();
    const char *end = base + file.folded.size();
    const std::vector<quint32> &starts = file.foldedStarts;
    const char *at = base;
    auto lineFrom = starts.begin();
    while (const char *hit = findBytes(at, end, driver->loose.constData(), driver->loose.size())) {
        lineFrom = std::upper_bound(lineFrom, starts.end(), quint32(hit - base)) - 1;
        const int line = int(lineFrom - starts.begin());
        if (fileLineMatches(file, line, query, exact))
            found.push_back(line);
        ++lineFrom;
        at = base + *lineFrom;
    }
    return found;
}

QString fileNameOf(const Store &store, int project, int kind)
{
    static constexpr QStringView suffixes[] = {ListSuffix, HistorySuffix, ArchiveSuffix};
    const QString path = projectFilePath(store, project, suffixes[kind]);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool holdsListOf(const Store &store, const QString &key)
{
    const ListText &list = store.list;
    return list.listText && list.textKind == ListKindList && list.textKey == key;
}

void giveMemoryBack()
{
#if defined(__GLIBC__)
    // The folded files are freed block by block; the C library keeps freed
    // blocks for the next allocation unless told to hand them back.
    malloc_trim(0);
#endif
}

}  // namespace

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

void FindIndex::build(Store &store, const QString &firstKey, bool listsOnly)
{
    clear();
    firstKey_ = firstKey;
    listsOnly_ = listsOnly;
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
            file.source = {kind, store.keyOf(project), store.projectRecord(project)->nameString(),
                           fileNameOf(store, project, kind), false};
            files_.push_back(std::move(file));
        }
    }
    std::vector<File *> toRead;
    for (File &file : files_)
        toRead.push_back(&file);
    buildFiles(store, toRead);
}

void FindIndex::rebuildHeld(Store &store, File &file)
{
    file.source.held = true;
    file.text.clear();
    file.lines.clear();
    const int count = listLineCount(store);
    for (int line = 0; line < count; ++line) {
        const std::optional<ListLine> held = listLine(store, line);
        const auto start = quint32(file.text.size());
        if (held) {
            if (!held->mark.isNull())
                file.text.append(held->mark);
            file.text.append(held->units);
        }
        file.lines.emplace_back(start, quint32(file.text.size()));
    }
    file.text.squeeze();
    foldFile(file);
}

void FindIndex::buildFiles(Store &store, std::vector<File *> &toRead)
{
    // The held list is read here, on the store's thread; the files on as many
    // threads as there are cores.
    std::vector<File *> fromDisk;
    std::vector<int> rows;
    for (File *file : toRead) {
        file->source.held = false;
        if (file->source.kind == ListKindList && holdsListOf(store, file->source.key)) {
            rebuildHeld(store, *file);
            continue;
        }
        fromDisk.push_back(file);
        rows.push_back(store.projectIndexOf(file->source.key));
    }
    const Store &reading = store;
    inParallel(int(fromDisk.size()), ParallelFrom, [&](int i) {
        File &file = *fromDisk[size_t(i)];
        std::optional<QString> text = readListFileText(reading, rows[size_t(i)], file.source.kind);
        file.text = text ? std::move(*text) : QString();
        FileFolder(file).run();
    });
}

void FindIndex::refresh(Store &store, const QStringList &changedNames, bool heldChanged,
                        bool tableChanged)
{
    if (tableChanged) {
        build(store, firstKey_, listsOnly_);
        return;
    }
    std::vector<File *> toRead;
    for (File &file : files_) {
        const bool held = file.source.kind == ListKindList &&
            (file.source.held || holdsListOf(store, file.source.key));
        if (changedNames.contains(file.source.fileName) || (held && heldChanged))
            toRead.push_back(&file);
    }
    buildFiles(store, toRead);
}

void FindIndex::clear()
{
    const bool held = !files_.empty();
    std::vector<File>().swap(files_);
    if (held)
        giveMemoryBack();
}

int FindIndex::lineCount(int file) const
{
    return int(files_[size_t(file)].lines.size());
}

QStringView FindIndex::line(int file, int line) const
{
    const File &f = files_[size_t(file)];
    if (line < 0 || size_t(line) >= f.lines.size())
        return {};
    const auto [start, end] = f.lines[size_t(line)];
    return QStringView(f.text).sliced(start, end - start);
}

qsizetype FindIndex::unitsHeld() const
{
    qsizetype units = 0;
    for (const File &file : files_)
        units += file.text.size();
    return units;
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
        size = unitsHeld();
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

void Finder::open(const QString &firstKey, bool listsOnly)
{
    close();
    firstKey_ = firstKey;
    listsOnly_ = listsOnly;
    open_ = true;
}

void Finder::close()
{
    open_ = false;
    built_ = false;
    std::vector<std::vector<int>>().swap(hits_);
    std::vector<qsizetype>().swap(rowStarts_);
    count_ = 0;
    index_.clear();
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
    if (!built_)
        return;
    index_.refresh(store_, changedNames, heldChanged, tableChanged);
    search(false);
}

void Finder::search(bool narrow)
{
    if (open_ && !built_ && !query_.isEmpty()) {
        index_.build(store_, firstKey_, listsOnly_);
        built_ = true;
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
