/*
 * Turns a project's recurring items into ordinary list entries when they fall due, and reads,
 * writes and merges the text file that keeps them. Lines become items through the period code
 * parser; a line that doesn't parse is carried along verbatim, so that a rewrite gives it back. A
 * daily run reads the file afresh, asks latestDueDate about each item, saves the advanced dates
 * and only then appends the texts to the list, restoring the old dates if that fails. Merging
 * matches items by period and text, not by date. The table's raised counters are saved last, after
 * all projects.
 */
#include "store/recurring.h"

#include "core/fileio.h"
#include "core/guard.h"
#include "store/itemops.h"
#include "store/linemerge.h"
#include "store/listfileappend.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr QChar Tab = u'\t';
constexpr char16_t ByteOrderMark = 0xFEFF;

// A number of ASCII digits alone (no sign, no blank), within 1 to max.
std::optional<int> plainNumber(QStringView digits, int max)
{
    // Five digits at most keep value within 99999, so the sum below cannot overflow an int.
    // Leading zeros pass: "07" gives 7, and is written back as "7".
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > max)
        return std::nullopt;
    return value;
}

// Day 31 in April gives the 30th, so a monthly item has a due date in every month.
QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

// What names an item across versions of the file: its period and text (an
// unread line by itself).
QString itemKey(const RecurringItem &item)
{
    // The date is left out, so an item whose date moved on one machine is still the same item. No
    // period code starts with "?", so an unread line never shares a key with a readable item.
    if (!item.readable())
        return QStringLiteral("?") + item.unreadLine;
    return recurringPeriodCode(item.period) + Tab + item.text;
}

}  // namespace

QString recurringPeriodCode(const RecurringPeriod &period)
{
    switch (period.every) {
    case RecurringEvery::Day:
        return QStringLiteral("d");
    case RecurringEvery::Week: {
        QString code = QStringLiteral("w");
        // Digits come out in ascending order whatever order they were read in: "w531" sets bits 0,
        // 2 and 4 and is written as "w135". itemKey relies on this one spelling per set of days.
        for (int day = 0; day < 7; ++day) {
            if (period.weekdays & (1u << day))
                code += QChar(u'1' + day);
        }
        return code;
    }
    case RecurringEvery::Month:
        return QStringLiteral("m") + QString::number(period.dayOfMonth);
    case RecurringEvery::Days:
        return QStringLiteral("n") + QString::number(period.days);
    }
    return {};
}

std::optional<RecurringPeriod> recurringPeriodFromCode(QStringView code)
{
    if (code.isEmpty())
        return std::nullopt;
    RecurringPeriod period;
    const QStringView rest = code.sliced(1);
    switch (code.front().unicode()) {
    case u'd':
        if (!rest.isEmpty())
            return std::nullopt;
        period.every = RecurringEvery::Day;
        return period;
    case u'w':
        period.every = RecurringEvery::Week;
        // A bare "w" would name no day and never fall due, so it is refused. Seven digits are the
        // most possible, as a repeated day is refused below.
        if (rest.isEmpty() || rest.size() > 7)
            return std::nullopt;
        for (const QChar c : rest) {
            if (c < u'1' || c > u'7')
                return std::nullopt;
            const uint8_t bit = uint8_t(1u << (c.unicode() - u'1'));
            if (period.weekdays & bit)
                return std::nullopt;
            period.weekdays |= bit;
        }
        return period;
    case u'm':
        if (const std::optional<int> day = plainNumber(rest, 31)) {
            period.every = RecurringEvery::Month;
            period.dayOfMonth = *day;
            return period;
        }
        return std::nullopt;
    case u'n':
        if (const std::optional<int> days = plainNumber(rest, MaxRecurringDays)) {
            period.every = RecurringEvery::Days;
            period.days = *days;
            return period;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString recurringLine(const RecurringItem &item)
{
    if (!item.readable())
        return item.unreadLine;
    return recurringPeriodCode(item.period) + Tab + item.lastAdded.toString(Qt::ISODate) + Tab +
        item.text;
}

RecurringItem recurringItemFromLine(QStringView line)
{
    RecurringItem item;
    const qsizetype firstTab = line.indexOf(Tab);
    const qsizetype secondTab = firstTab < 0 ? -1 : line.indexOf(Tab, firstTab + 1);
    // An empty period (a line that starts with a tab) gets this far and is then refused by
    // recurringPeriodFromCode.
    if (secondTab > 0) {
        const std::optional<RecurringPeriod> period = recurringPeriodFromCode(line.first(firstTab));
        // The size test refuses a date with anything after it; the line is then kept whole as
        // unread instead of losing that remainder on the next save.
        const QStringView date = line.sliced(firstTab + 1, secondTab - firstTab - 1);
        const QDate lastAdded =
            date.size() == 10 ? QDate::fromString(date.toString(), Qt::ISODate) : QDate();
        // Everything after the second tab is text, further tabs included, so a text with tabs
        // comes back as it was written.
        const QStringView text = line.sliced(secondTab + 1);
        if (period && lastAdded.isValid() && !text.trimmed().isEmpty()) {
            item.period = *period;
            item.lastAdded = lastAdded;
            item.text = text.toString();
            return item;
        }
    }
    item.unreadLine = line.toString();
    return item;
}

QByteArray recurringFileBytes(const std::vector<RecurringItem> &items)
{
    QString text(1, QChar(ByteOrderMark));
    for (const RecurringItem &item : items) {
        // A line break inside a text would split it into two lines, the
        // second unreadable: an item is kept to one line.
        QString line = recurringLine(item);
        line.replace(u'\r', u' ').replace(u'\n', u' ').remove(QChar(0));
        text += line;
        text += QStringLiteral("\r\n");
    }
    return utf16LeBytes(text);
}

std::vector<RecurringItem> recurringItemsFromText(QString text)
{
    const SplitText split = splitListText(std::move(text));
    std::vector<RecurringItem> items;
    items.reserve(split.lines.size());
    for (const QStringView line : split.lines) {
        if (!line.trimmed().isEmpty())
            items.push_back(recurringItemFromLine(line));
    }
    return items;
}

namespace {

std::optional<std::vector<RecurringItem>> readRecurringFile(const QString &path)
{
    QFile file(path);
    switch (openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse)) {
    case FileProblem::None:
        break;
    case FileProblem::Missing:
        // No file means no items yet, which callers may save over. Other problems give nullopt, so
        // that an unreadable file is not taken for an empty one and replaced.
        return std::vector<RecurringItem> {};
    default:
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readRest(file);
    if (!bytes)
        return std::nullopt;
    return recurringItemsFromText(textOfLineFileBytes(*bytes));
}

bool saveRecurringFile(const QString &path, const std::vector<RecurringItem> &items)
{
    if (items.empty()) {
        // exists() follows links and is false for a link whose target is gone, hence the separate
        // isSymLink() test. A file already absent counts as success; a link or a folder is left
        // alone and reported as a failure.
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return true;
        if (info.isSymLink() || !info.isFile())
            return false;
        return QFile::remove(path);
    }
    return saveFileAtomically(path, recurringFileBytes(items));
}

}  // namespace

std::optional<std::vector<RecurringItem>> readRecurringItems(const Store &store, int project)
{
    const QString path = projectFilePath(store, project, RecurringSuffix);
    if (path.isEmpty())
        return std::nullopt;
    return readRecurringFile(path);
}

bool saveRecurringItems(const Store &store, int project, const std::vector<RecurringItem> &items)
{
    const QString path = projectFilePath(store, project, RecurringSuffix);
    return !path.isEmpty() && saveRecurringFile(path, items);
}

bool mergeRecurringFileCopy(const QString &path, const QString &copyText)
{
    const std::optional<std::vector<RecurringItem>> file = readRecurringFile(path);
    if (!file)
        return false;
    // With an empty base nothing counts as removed, so the result is the union of both, with the
    // later date for items in both. The write is skipped when the copy brings nothing new.
    const std::vector<RecurringItem> merged =
        mergeRecurringItems({}, *file, recurringItemsFromText(copyText));
    return merged == *file || saveRecurringFile(path, merged);
}

std::optional<QDate> latestDueDate(const RecurringPeriod &period, QDate lastAdded, QDate today)
{
    // A lastAdded of today or later, as when the clock was set back or another machine is a day
    // ahead, yields nothing.
    if (!lastAdded.isValid() || !today.isValid() || today <= lastAdded)
        return std::nullopt;
    switch (period.every) {
    case RecurringEvery::Day:
        return today;
    case RecurringEvery::Week:
        // Walks back from today over at most seven days, which covers each weekday once. With
        // "w135", last added Monday and today Thursday: Thursday has no bit, Wednesday has, so
        // Wednesday is returned.
        for (QDate day = today; day > lastAdded && day > today.addDays(-7); day = day.addDays(-1)) {
            if (period.weekdays & (1u << (day.dayOfWeek() - 1)))
                return day;
        }
        return std::nullopt;
    case RecurringEvery::Month: {
        QDate due = dayInMonth(today.year(), today.month(), period.dayOfMonth);
        // This month's day is still to come, so the latest one is last month's, which is certainly
        // before today. "m31" on 10 March: 31 March is too late, so the last day of February is
        // taken.
        if (due > today) {
            const QDate before = today.addMonths(-1);
            due = dayInMonth(before.year(), before.month(), period.dayOfMonth);
        }
        if (due > lastAdded)
            return due;
        return std::nullopt;
    }
    case RecurringEvery::Days: {
        // At least 1, as the value divides below.
        const qint64 days = std::max(1, period.days);
        const qint64 since = lastAdded.daysTo(today);
        if (since < days)
            return std::nullopt;
        // Whole periods are counted from lastAdded, so the rhythm survives missed days: with 10
        // days and 25 elapsed, 25 / 10 * 10 = 20, and the next due date is 5 days from now, not
        // 10.
        return lastAdded.addDays(since / days * days);
    }
    }
    return std::nullopt;
}

QDate startingLastAdded(const RecurringPeriod &period, QDate today)
{
    // One full period back makes the elapsed days equal to the period, so latestDueDate returns
    // today. For the other kinds yesterday is enough: "m15" entered on the 20th finds the 15th not
    // after the 19th and waits for next month.
    if (period.every == RecurringEvery::Days)
        return today.addDays(-std::max(1, period.days));
    return today.addDays(-1);
}

std::vector<RecurringItem> mergeRecurringItems(const std::vector<RecurringItem> &base,
                                               const std::vector<RecurringItem> &ours,
                                               const std::vector<RecurringItem> &theirs)
{
    // Since the key is period and text, editing either acts as a removal plus an addition: if ours
    // changed A to B and theirs still has A, only B remains. If theirs changed A to C, both B and
    // C remain.
    std::set<QString> inBase;
    for (const RecurringItem &item : base)
        inBase.insert(itemKey(item));
    std::map<QString, const RecurringItem *> theirsByKey;
    for (const RecurringItem &item : theirs)
        theirsByKey.emplace(itemKey(item), &item);
    std::vector<RecurringItem> merged;
    std::set<QString> taken;
    for (const RecurringItem &item : ours) {
        const QString key = itemKey(item);
        // The key is marked as taken even if the item is dropped below, and a key repeated within
        // one side counts once, at its first place.
        if (!taken.insert(key).second)
            continue;
        const auto other = theirsByKey.find(key);
        if (other == theirsByKey.end()) {
            // A removal wins even when this side has since advanced the item's date.
            if (!inBase.contains(key))
                merged.push_back(item);  // added here
            continue;  // else removed there
        }
        RecurringItem kept = item;
        // Two unread lines both have null dates, so neither is later and ours is kept as it is.
        if (other->second->lastAdded > kept.lastAdded)
            kept.lastAdded = other->second->lastAdded;
        merged.push_back(kept);
    }
    for (const RecurringItem &item : theirs) {
        const QString key = itemKey(item);
        // A key that is in the base but not in ours was removed here, so it stays out.
        if (taken.insert(key).second && !inBase.contains(key))
            merged.push_back(item);  // added there
    }
    return merged;
}

namespace {

// Appends texts to the project's list as an add does; true when they are in
// the list (held, or its file).
bool appendToList(Store &store, int project, const QStringList &texts, bool *heldChanged)
{
    finishListWrites(store);
    const QString key = store.keyOf(project);
    const ListText &held = store.list;
    // The list is already in memory: the texts go into that copy, since appending to the file
    // behind it would leave the two different.
    if (held.listText && held.textKind == ListKindList && held.textKey == key) {
        for (const QString &text : texts)
            addStringToEnd(store, project, text);
        *heldChanged = true;
        // A text that cannot be written now stays held, changed, and is
        // written as its screen closes: the items are in the list either way.
        writeHeldListNow(store);
        return true;
    }
    // Older changes to this list must reach the file before the append. If they can't, nothing has
    // been added yet and the caller can put the dates back.
    if (listWaitsToBeSaved(store, key) && !saveWaitingList(store, key))
        return false;
    switch (appendItemsToListFile(store, project, texts)) {
    case ListFileAppend::Appended:
        return true;
    case ListFileAppend::Failed:
        return false;
    case ListFileAppend::Torn:
        // Part of them may be in the file: adding them again could add twice.
        return true;
    case ListFileAppend::NotAppendable:
        break;
    }
    // The file can't simply be extended, so the whole list is loaded, added to and rewritten. That
    // needs store.list, so the text held there is set aside; the table is kept as well, to undo
    // the adds' changes to it if the write fails.
    const ProjectTable tableBefore = store.table;
    ListText setAside = std::exchange(store.list, ListText {});
    getListData(store, project, ListKindList);
    bool written = false;
    // A list that could not be loaded leaves written false, so nothing is written over its file.
    if (listTextHeld(store)) {
        for (const QString &text : texts)
            addStringToEnd(store, project, text);
        written = writeListData(store, project) == 1;
    }
    // Must come before the move back, or it would act on the text that was set aside.
    releaseListText(store);
    store.list = std::move(setAside);
    if (!written)
        store.table = tableBefore;
    return written;
}

}  // namespace

RecurringAdded addDueRecurringItems(Store &store, int project, QDate today)
{
    RecurringAdded outcome;
    const ProjectRecord *record = store.projectRecord(project);
    if (!record || record->isDeleted())
        return outcome;
    std::optional<std::vector<RecurringItem>> items = readRecurringItems(store, project);
    if (!items) {
        outcome.failed = true;
        return outcome;
    }
    // Kept unchanged for putting the dates back if the list cannot take the texts.
    const std::vector<RecurringItem> before = *items;
    QStringList texts;
    for (RecurringItem &item : *items) {
        if (!item.readable())
            continue;
        if (const std::optional<QDate> due = latestDueDate(item.period, item.lastAdded, today)) {
            texts.append(item.text);
            // Moves to the due date, not to today, so an every-10-days item keeps its rhythm when
            // the program is started late.
            item.lastAdded = *due;
        }
    }
    if (texts.isEmpty())
        return outcome;
    // The dates go first: a start that is cut off between the two leaves an
    // item not added rather than added twice.
    if (!saveRecurringItems(store, project, *items)) {
        outcome.failed = true;
        return outcome;
    }
    if (!appendToList(store, project, texts, &outcome.heldListChanged)) {
        // With the old dates back in the file, the next run finds the same items due and tries
        // again.
        saveRecurringItems(store, project, before);
        outcome.failed = true;
        return outcome;
    }
    outcome.added = int(texts.size());
    return outcome;
}

RecurringAdded addDueRecurringItemsOfAll(Store &store, QDate today)
{
    RecurringAdded all;
    if (!store.table.projects)
        return all;
    // A failure in one project is noted but does not stop the others, so failed and a nonzero
    // added can both be set in the total.
    for (int project = 0; project < store.table.projectCount; ++project) {
        const RecurringAdded one = addDueRecurringItems(store, project, today);
        all.added += one.added;
        all.failed = all.failed || one.failed;
        all.heldListChanged = all.heldListChanged || one.heldListChanged;
    }
    // The in-place write is tried first and declines when the changed bytes do not fit in one
    // sector, as can happen when several projects' counters rose; the whole table is then saved.
    if (all.added > 0 && store.table.projectsDirty && !saveTableChangeInPlace(store))
        saveProjectData(store);
    return all;
}
