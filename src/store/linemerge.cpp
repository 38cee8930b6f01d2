#include "store/linemerge.h"

#include "store/heldtext.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr QStringView Marker = u"-----";
// Items are cut to this many units where a history records them.
constexpr qsizetype HistoryItemUnits = 259;

QStringView keyOf(QStringView line)
{
    return line.startsWith(ReviewMark) ? line.sliced(1) : line;
}

bool sameLine(QStringView a, QStringView b, bool byKey)
{
    if (byKey) {
        a = keyOf(a);
        b = keyOf(b);
    }
    return a.size() == b.size() && a == b;
}

using Pairs = std::vector<std::pair<int, int>>;

// Myers' O(ND) difference in linear space (the middle snake, then each half),
// for the stretches the quick walk cannot pair up.
class Myers {
public:
    Myers(const std::vector<QStringView> &a, const std::vector<QStringView> &b, bool byKey,
          Pairs &out)
        : a_(a), b_(b), byKey_(byKey), out_(out)
    { }

    void run(int a0, int a1, int b0, int b1)
    {
        while (a0 < a1 && b0 < b1 && eq(a0, b0))
            out_.emplace_back(a0++, b0++);
        int tail = 0;
        while (a1 - tail > a0 && b1 - tail > b0 && eq(a1 - tail - 1, b1 - tail - 1))
            ++tail;
        a1 -= tail;
        b1 -= tail;
        if (a0 < a1 && b0 < b1) {
            int x0, y0, x1, y1;
            middleSnake(a0, a1, b0, b1, x0, y0, x1, y1);
            run(a0, x0, b0, y0);
            for (int x = x0, y = y0; x < x1; ++x, ++y)
                out_.emplace_back(x, y);
            run(x1, a1, y1, b1);
        }
        for (int i = 0; i < tail; ++i)
            out_.emplace_back(a1 + i, b1 + i);
    }

private:
    bool eq(int i, int j) const { return sameLine(a_[size_t(i)], b_[size_t(j)], byKey_); }

    void middleSnake(int a0, int a1, int b0, int b1, int &sx0, int &sy0, int &sx1, int &sy1)
    {
        const int n = a1 - a0;
        const int m = b1 - b0;
        const int delta = n - m;
        const bool odd = (delta & 1) != 0;
        const int max = (n + m + 1) / 2 + 1;
        forward_.assign(size_t(2 * max + 3), 0);
        backward_.assign(size_t(2 * max + 3), 0);
        const int off = max + 1;
        for (int d = 0; d < max; ++d) {
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d ||
                         (k != d && forward_[size_t(off + k - 1)] < forward_[size_t(off + k + 1)]))
                    ? forward_[size_t(off + k + 1)]
                    : forward_[size_t(off + k - 1)] + 1;
                int y = x - k;
                const int xs = x, ys = y;
                while (x < n && y < m && eq(a0 + x, b0 + y)) {
                    ++x;
                    ++y;
                }
                forward_[size_t(off + k)] = x;
                const int kb = delta - k;
                if (odd && kb >= -(d - 1) && kb <= d - 1 && x + backward_[size_t(off + kb)] >= n) {
                    sx0 = a0 + xs;
                    sy0 = b0 + ys;
                    sx1 = a0 + x;
                    sy1 = b0 + y;
                    return;
                }
            }
            for (int k = -d; k <= d; k += 2) {
                int x =
                    (k == -d ||
                     (k != d && backward_[size_t(off + k - 1)] < backward_[size_t(off + k + 1)]))
                    ? backward_[size_t(off + k + 1)]
                    : backward_[size_t(off + k - 1)] + 1;
                int y = x - k;
                const int xs = x, ys = y;
                while (x < n && y < m && eq(a1 - 1 - x, b1 - 1 - y)) {
                    ++x;
                    ++y;
                }
                backward_[size_t(off + k)] = x;
                const int kf = delta - k;
                if (!odd && kf >= -d && kf <= d && x + forward_[size_t(off + kf)] >= n) {
                    sx0 = a1 - x;
                    sy0 = b1 - y;
                    sx1 = a1 - xs;
                    sy1 = b1 - ys;
                    return;
                }
            }
        }
        // Not reached for n + m > 0; an empty snake in the middle keeps it finite.
        sx0 = sx1 = a0 + n / 2;
        sy0 = sy1 = b0 + m / 2;
    }

    const std::vector<QStringView> &a_;
    const std::vector<QStringView> &b_;
    bool byKey_;
    Pairs &out_;
    std::vector<int> forward_;
    std::vector<int> backward_;
};

// How many further lines must agree for a line found past a change to be
// taken as the place where the two versions meet again: a lone empty line or
// marker is no anchor.
constexpr int AnchorRun = 2;
// How far past a change the quick walk looks, in lines of both versions.
constexpr int SearchReach = 48;

QString withReviewMark(QStringView line)
{
    return line.startsWith(ReviewMark) ? line.toString() : QString(ReviewMark).append(line);
}

// The merged value of a line both sides kept from the base: the side that
// changed its mark wins; both changed it alike, or only its mark: ours.
QStringView keptLine(QStringView base, QStringView ours, QStringView theirs)
{
    if (ours == base)
        return theirs;
    return ours;
}

// Counts of lines by key, for a stretch (small) or a whole text.
using Counts = QHash<QStringView, int>;

Counts countsOf(const std::vector<QStringView> &lines, size_t from, size_t to)
{
    Counts counts;
    counts.reserve(qsizetype(to - from));
    for (size_t i = from; i < to; ++i)
        ++counts[keyOf(lines[i])];
    return counts;
}

bool takeOne(Counts &counts, QStringView key)
{
    const auto at = counts.find(key);
    if (at == counts.end() || at.value() == 0)
        return false;
    --at.value();
    return true;
}

// A stretch between two lines both sides kept, changed on both sides.
void mergeConflict(const std::vector<QStringView> &base, size_t b0, size_t b1,
                   const std::vector<QStringView> &ours, size_t o0, size_t o1,
                   const std::vector<QStringView> &theirs, size_t t0, size_t t1, LineMerge &out)
{
    Counts baseLeft = countsOf(base, b0, b1);
    Counts theirsBase = baseLeft;  // base lines theirs still holds
    bool theirsDropped = false;
    {
        Counts left = baseLeft;
        Counts kept;
        for (size_t t = t0; t < t1; ++t) {
            if (takeOne(left, keyOf(theirs[t])))
                ++kept[keyOf(theirs[t])];
        }
        theirsBase = kept;
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            theirsDropped = theirsDropped || it.value() > 0;
    }
    // Theirs' own lines, as theirs marks them.
    QHash<QStringView, QStringView> theirsForm;
    for (size_t t = t0; t < t1; ++t)
        theirsForm.insert(keyOf(theirs[t]), theirs[t]);
    bool oursDropped = false;
    bool oursAdded = false;
    Counts oursNew;
    {
        Counts left = baseLeft;
        for (size_t o = o0; o < o1; ++o) {
            if (!takeOne(left, keyOf(ours[o]))) {
                oursAdded = true;
                ++oursNew[keyOf(ours[o])];
            }
        }
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            oursDropped = oursDropped || it.value() > 0;
    }
    // Ours in its order: a base line stays where theirs keeps it too (the
    // review mark of either side with it), ours' new lines go in.
    Counts baseOfOurs = baseLeft;
    for (size_t o = o0; o < o1; ++o) {
        const QStringView key = keyOf(ours[o]);
        if (takeOne(baseOfOurs, key)) {
            if (!takeOne(theirsBase, key))
                continue;  // completed, moved or archived on their side
            const QStringView theirsLine = theirsForm.value(key, key);
            const bool marked = ours[o].startsWith(ReviewMark) || theirsLine.startsWith(ReviewMark);
            if (marked && !ours[o].startsWith(ReviewMark)) {
                out.made.push_back(withReviewMark(ours[o]));
                out.lines.append(out.made.back());
            } else {
                out.lines.append(ours[o]);
            }
            continue;
        }
        out.lines.append(ours[o]);
    }
    // Theirs' new lines after ours; where both sides took lines of the base
    // away and put others in, theirs were changed differently: kept, marked.
    Counts baseOfTheirs = baseLeft;
    Counts sameAsOurs = oursNew;
    const bool bothChanged = oursDropped && oursAdded && theirsDropped;
    for (size_t t = t0; t < t1; ++t) {
        const QStringView key = keyOf(theirs[t]);
        if (takeOne(baseOfTheirs, key) || takeOne(sameAsOurs, key))
            continue;
        if (bothChanged) {
            out.made.push_back(withReviewMark(theirs[t]));
            out.lines.append(out.made.back());
            out.keptTwice.append(key.toString());
        } else {
            out.lines.append(theirs[t]);
        }
    }
}

bool sameStretch(const std::vector<QStringView> &a, size_t a0, size_t a1,
                 const std::vector<QStringView> &b, size_t b0, size_t b1)
{
    if (a1 - a0 != b1 - b0)
        return false;
    for (size_t i = 0; i < a1 - a0; ++i) {
        if (a[a0 + i] != b[b0 + i])
            return false;
    }
    return true;
}

void appendStretch(LineMerge &out, const std::vector<QStringView> &lines, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        out.lines.append(lines[i]);
}

// One marker line: the first; a later one (both sides moved it) goes.
void keepOneMarker(LineMerge &out)
{
    bool seen = false;
    out.lines.removeIf([&seen](QStringView line) {
        if (line != Marker)
            return false;
        const bool drop = seen;
        seen = true;
        return drop;
    });
}

// The stamp of a history line ("dd.mm,hh:mm - "), as minutes within a year
// for ordering; -1 for a line without one (an archive's).
int stampOf(QStringView line)
{
    if (line.size() < 14 || line[2] != u'.' || line[5] != u',' || line[8] != u':' ||
        line.sliced(11, 3) != u" - ")
        return -1;
    const auto number = [&line](int at) {
        const QChar a = line[at], b = line[at + 1];
        return a.isDigit() && b.isDigit() ? a.digitValue() * 10 + b.digitValue() : -1;
    };
    const int day = number(0), month = number(3), hour = number(6), minute = number(9);
    if (day < 0 || month < 0 || hour < 0 || minute < 0)
        return -1;
    return ((month * 32 + day) * 24 + hour) * 60 + minute;
}

}  // namespace

SplitText splitListText(QString text)
{
    SplitText split;
    const QStringView view(text);
    qsizetype end = view.size();
    while (end > 0 && view[end - 1].unicode() == 0)
        --end;
    if (end < view.size())
        text.truncate(end);
    // Clean when every CR is followed by an LF, there are as many LFs, and no
    // U+0000: found with the library's fast searches, not unit by unit.
    const QStringView units(text);
    bool clean = !units.contains(QChar(0));
    qsizetype crs = 0;
    for (qsizetype at = units.indexOf(u'\r'); clean && at >= 0; at = units.indexOf(u'\r', at + 2)) {
        clean = at + 1 < units.size() && units[at + 1] == u'\n';
        ++crs;
    }
    clean = clean && units.count(u'\n') == crs;
    if (!clean) {
        QString normal;
        normal.reserve(units.size());
        for (qsizetype i = 0; i < units.size(); ++i) {
            const char16_t c = units[i].unicode();
            if (c == 0)
                continue;
            if (c == u'\r' || c == u'\n') {
                normal.append(u"\r\n");
                if (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
                    ++i;
                continue;
            }
            normal.append(QChar(c));
        }
        text = std::move(normal);
    }
    split.text = std::move(text);
    const QStringView all(split.text);
    qsizetype at = !all.isEmpty() && all.front() == QChar(ByteOrderMark) ? 1 : 0;
    split.lines.reserve(size_t(all.size() / 24 + 1));
    while (at < all.size()) {
        const qsizetype cr = all.indexOf(u'\r', at);
        if (cr < 0) {
            split.lines.push_back(all.sliced(at));
            break;
        }
        split.lines.push_back(all.sliced(at, cr - at));
        at = cr + 2;
    }
    return split;
}

std::vector<std::pair<int, int>> matchingLines(const std::vector<QStringView> &a,
                                               const std::vector<QStringView> &b, bool sameKey)
{
    Pairs pairs;
    pairs.reserve(std::min(a.size(), b.size()));
    const int n = int(a.size());
    const int m = int(b.size());
    const auto eq = [&](int i, int j) { return sameLine(a[size_t(i)], b[size_t(j)], sameKey); };
    // A place where the versions agree for AnchorRun lines (or to an end).
    const auto anchors = [&](int i, int j) {
        for (int r = 0; r < AnchorRun; ++r) {
            if (i + r >= n || j + r >= m)
                return i + r >= n && j + r >= m;
            if (!eq(i + r, j + r))
                return false;
        }
        return true;
    };
    int i = 0, j = 0;
    while (i < n && j < m) {
        if (eq(i, j)) {
            pairs.emplace_back(i++, j++);
            continue;
        }
        bool found = false;
        for (int reach = 1; reach <= SearchReach && !found; ++reach) {
            for (int p = 0; p <= reach; ++p) {
                const int q = reach - p;
                if (i + p < n && j + q < m && anchors(i + p, j + q)) {
                    i += p;
                    j += q;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            // A change too large for the quick walk: the rest is diffed whole.
            Myers(a, b, sameKey, pairs).run(i, n, j, m);
            return pairs;
        }
    }
    return pairs;
}

LineMerge mergeListLines(const std::vector<QStringView> &base, const std::vector<QStringView> &ours,
                         const std::vector<QStringView> &theirs)
{
    LineMerge out;
    out.lines.reserve(qsizetype(std::max(ours.size(), theirs.size()) + 8));
    const Pairs toOurs = matchingLines(base, ours);
    const Pairs toTheirs = matchingLines(base, theirs);
    std::vector<int> oursOf(base.size(), -1), theirsOf(base.size(), -1);
    for (const auto &[b, o] : toOurs)
        oursOf[size_t(b)] = o;
    for (const auto &[b, t] : toTheirs)
        theirsOf[size_t(b)] = t;
    size_t b = 0, o = 0, t = 0;
    for (;;) {
        // The next base line both sides kept: the stretch before it changed.
        size_t next = b;
        while (next < base.size() && (oursOf[next] < 0 || theirsOf[next] < 0))
            ++next;
        const size_t oEnd = next < base.size() ? size_t(oursOf[next]) : ours.size();
        const size_t tEnd = next < base.size() ? size_t(theirsOf[next]) : theirs.size();
        if (next > b || oEnd > o || tEnd > t) {
            const bool oursSame = sameStretch(base, b, next, ours, o, oEnd);
            const bool theirsSame = sameStretch(base, b, next, theirs, t, tEnd);
            if (oursSame)
                appendStretch(out, theirs, t, tEnd);
            else if (theirsSame || sameStretch(ours, o, oEnd, theirs, t, tEnd))
                appendStretch(out, ours, o, oEnd);
            else
                mergeConflict(base, b, next, ours, o, oEnd, theirs, t, tEnd, out);
        }
        if (next >= base.size())
            break;
        out.lines.append(keptLine(base[next], ours[oEnd], theirs[tEnd]));
        b = next + 1;
        o = oEnd + 1;
        t = tEnd + 1;
    }
    keepOneMarker(out);
    return out;
}

LineMerge mergeListCopy(const std::vector<QStringView> &file, const std::vector<QStringView> &copy,
                        const QSet<QString> &leftTheList)
{
    LineMerge out;
    Counts inFile = countsOf(file, 0, file.size());
    Counts inCopy = countsOf(copy, 0, copy.size());
    const auto completed = [&leftTheList](QStringView key) {
        return leftTheList.contains(key.first(std::min(key.size(), HistoryItemUnits)).toString());
    };
    // Lines of the copy the file lacks, each after the line before it that
    // both hold (or at the top).
    const Pairs pairs = matchingLines(file, copy);
    Counts extra;  // how many more of a line the copy holds
    for (auto it = inCopy.cbegin(); it != inCopy.cend(); ++it) {
        const int more = it.value() - inFile.value(it.key());
        if (more > 0 && !completed(it.key()))
            extra.insert(it.key(), more);
    }
    // Lines the file holds more often than the copy, shown completed: the
    // copy's side completed them after the file's version was made.
    Counts gone;
    for (auto it = inFile.cbegin(); it != inFile.cend(); ++it) {
        const int more = it.value() - inCopy.value(it.key());
        if (more > 0 && completed(it.key()))
            gone.insert(it.key(), more);
    }
    std::vector<std::vector<int>> after(file.size() + 1);  // copy lines after file line k-1
    size_t c = 0;
    for (const auto &[f, cp] : pairs) {
        for (; c < size_t(cp); ++c) {
            if (takeOne(extra, keyOf(copy[c])))
                after[size_t(f)].push_back(int(c));
        }
        c = size_t(cp) + 1;
    }
    for (; c < copy.size(); ++c) {
        if (takeOne(extra, keyOf(copy[c])))
            after[file.size()].push_back(int(c));
    }
    for (size_t f = 0; f <= file.size(); ++f) {
        for (const int line : after[f])
            out.lines.append(copy[size_t(line)]);
        if (f < file.size() && !takeOne(gone, keyOf(file[f])))
            out.lines.append(file[f]);
    }
    keepOneMarker(out);
    return out;
}

LineMerge unionOfLines(const std::vector<QStringView> &file, const std::vector<QStringView> &copy)
{
    LineMerge out;
    Counts inFile = countsOf(file, 0, file.size());
    Counts extra;
    for (size_t c = 0; c < copy.size(); ++c) {
        if (inFile.value(copy[c]) > 0)
            --inFile[copy[c]];
        else
            ++extra[copy[c]];
    }
    const Pairs pairs = matchingLines(file, copy, false);
    size_t f = 0, c = 0;
    // The stretch of each side up to the next line both hold, interleaved by time.
    const auto gap = [&](size_t fEnd, size_t cEnd) {
        std::vector<QStringView> theirs;
        for (; c < cEnd; ++c) {
            if (takeOne(extra, copy[c]))
                theirs.push_back(copy[c]);
        }
        size_t k = 0;
        for (; f < fEnd; ++f) {
            const int stamp = stampOf(file[f]);
            while (k < theirs.size() && stamp >= 0 && stampOf(theirs[k]) >= 0 &&
                   stampOf(theirs[k]) < stamp)
                out.lines.append(theirs[k++]);
            out.lines.append(file[f]);
        }
        for (; k < theirs.size(); ++k)
            out.lines.append(theirs[k]);
    };
    for (const auto &[fp, cp] : pairs) {
        gap(size_t(fp), size_t(cp));
        out.lines.append(file[size_t(fp)]);
        f = size_t(fp) + 1;
        c = size_t(cp) + 1;
    }
    gap(file.size(), copy.size());
    return out;
}

QSet<QString> completedTexts(const std::vector<QStringView> &historyLines)
{
    QSet<QString> texts;
    for (const QStringView line : historyLines) {
        if (stampOf(line) >= 0 && line.size() >= 16 && line[14] == u'x' && line[15] == u' ')
            texts.insert(line.sliced(16).toString());
    }
    return texts;
}
