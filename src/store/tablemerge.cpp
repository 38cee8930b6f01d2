/*
 * Merges project tables in memory, matching records by key and not by row. Each merge indexes its
 * inputs, walks the first side to set the order of the result, then appends what only the other
 * side has. The indexes hold pointers into the input vectors, so these must stay unchanged while a
 * merge runs; the result is made of copies. Rows can shift, since deleted records are dropped.
 */
#include "store/tablemerge.h"

#include "store/store.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

using Keyed = QHash<QString, const ProjectRecord *>;

Keyed keyed(const std::vector<ProjectRecord> &records)
{
    Keyed byKey;
    byKey.reserve(qsizetype(records.size()));
    for (const ProjectRecord &record : records) {
        // An insert replaces an earlier entry, so of two live records with one key the later is
        // found.
        if (!record.isDeleted())
            byKey.insert(projectKey(record.nameString()), &record);
    }
    return byKey;
}

int32_t clamped(qint64 value)
{
    return int32_t(std::clamp<qint64>(value, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()));
}

int32_t bothDid(int32_t base, int32_t ours, int32_t theirs)
{
    // With base 5, ours 7 and theirs 4 the result is 6: two added here, one taken off there. The
    // sum is made in 64 bits so that it cannot overflow before it is clamped.
    return clamped(qint64(theirs) + qint64(ours) - qint64(base));
}

bool countersMoved(const ProjectRecord &from, const ProjectRecord &to)
{
    // A changed reading position does not count, so merely paging through a list does not save its
    // project from a deletion on the other side.
    return from.openCount != to.openCount || from.completedTotal != to.completedTotal ||
        from.completedToday != to.completedToday;
}

}  // namespace

std::vector<ProjectRecord> mergeTables(const std::vector<ProjectRecord> &base,
                                       const std::vector<ProjectRecord> &ours,
                                       const std::vector<ProjectRecord> &theirs,
                                       bool oursResetToday)
{
    const Keyed baseByKey = keyed(base);
    const Keyed oursByKey = keyed(ours);
    const Keyed theirsByKey = keyed(theirs);
    // Their side reset today's counts when one of them fell; where the base
    // counted nothing today a reset changes nothing, and both sides' counts add.
    bool theirsReset = true;
    bool anyToday = false;
    bool fell = false;
    for (auto it = baseByKey.cbegin(); it != baseByKey.cend(); ++it) {
        anyToday = anyToday || it.value()->completedToday != 0;
        // A record missing on their side says nothing about a reset; only a count that fell does.
        if (const ProjectRecord *t = theirsByKey.value(it.key()))
            fell = fell || t->completedToday < it.value()->completedToday;
    }
    // With nothing counted in the base, both sides pass as reset: 2 here and 3 there give 5.
    theirsReset = fell || !anyToday;
    const bool oursReset = oursResetToday || !anyToday;

    std::vector<ProjectRecord> merged;
    merged.reserve(std::max(ours.size(), theirs.size()));
    for (const ProjectRecord &o : ours) {
        if (o.isDeleted())
            continue;
        const QString key = projectKey(o.nameString());
        const ProjectRecord *b = baseByKey.value(key);
        const ProjectRecord *t = theirsByKey.value(key);
        if (!t) {
            // Gone on their side: deleted there unless it was new here or
            // its counters moved here since.
            if (!b || countersMoved(*b, o))
                merged.push_back(o);
            continue;
        }
        // Starting from our copy keeps every field but the three counters as it is here.
        ProjectRecord record = o;
        if (!b) {
            // Without a base, nobody can tell which counts the sides share: 4 and 6 give 6, since
            // a sum could count the same items twice.
            record.openCount = std::max(o.openCount, t->openCount);
            record.completedTotal = std::max(o.completedTotal, t->completedTotal);
            record.completedToday = std::max(o.completedToday, t->completedToday);
        } else {
            record.openCount = bothDid(b->openCount, o.openCount, t->openCount);
            record.completedTotal = bothDid(b->completedTotal, o.completedTotal, t->completedTotal);
            // Both counts start from zero here, so the base must not be taken off: base 5, ours 2
            // and theirs 3 give 5, where bothDid would give 0.
            if (oursReset && theirsReset)
                record.completedToday = clamped(qint64(o.completedToday) + t->completedToday);
            else if (oursReset)
                record.completedToday = o.completedToday;
            else if (theirsReset)
                record.completedToday = t->completedToday;
            else
                record.completedToday =
                    bothDid(b->completedToday, o.completedToday, t->completedToday);
        }
        merged.push_back(record);
    }
    for (const ProjectRecord &t : theirs) {
        if (t.isDeleted())
            continue;
        const QString key = projectKey(t.nameString());
        if (oursByKey.contains(key))
            continue;
        const ProjectRecord *b = baseByKey.value(key);
        if (!b || countersMoved(*b, t)) {
            ProjectRecord record = t;
            // A record without a base is new on their side and comes over whole, reading position
            // included.
            if (b) {
                // Deleted here while counted on there: it stays, at the
                // reading position this machine had.
                record.currentLine = b->currentLine;
                record.backlogPasses = b->backlogPasses;
            }
            merged.push_back(record);
        }
    }
    return merged;
}

std::vector<ProjectRecord>
mergeTableCopy(const std::vector<ProjectRecord> &file, const std::vector<ProjectRecord> &copy,
               const std::function<bool(const ProjectRecord &)> &hasFiles)
{
    const Keyed copyByKey = keyed(copy);
    const Keyed fileByKey = keyed(file);
    std::vector<ProjectRecord> merged;
    for (const ProjectRecord &f : file) {
        if (f.isDeleted())
            continue;
        ProjectRecord record = f;
        if (const ProjectRecord *c = copyByKey.value(projectKey(f.nameString()))) {
            // There is no base here to work out what each side added, so totals of 10 and 12 give
            // 12.
            record.openCount = std::max(f.openCount, c->openCount);
            record.completedTotal = std::max(f.completedTotal, c->completedTotal);
            record.completedToday = std::max(f.completedToday, c->completedToday);
        }
        merged.push_back(record);
    }
    for (const ProjectRecord &c : copy) {
        // The order of the tests matters: hasFiles is asked only about live records that the
        // file's table lacks.
        if (!c.isDeleted() && !fileByKey.contains(projectKey(c.nameString())) && hasFiles(c))
            merged.push_back(c);
    }
    return merged;
}
