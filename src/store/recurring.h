#pragma once

#include "store/projectfiles.h"
#include "store/store.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// A project's recurring items live in "<name>_Recurring.txt" beside its list,
// history and archive, in the same UTF-16LE line format: one item a line,
//   <period> TAB <yyyy-MM-dd, the last due date added> TAB <text>
// where the period is "d" (every day), "w" and the ISO weekday digits
// ("w135": Monday, Wednesday, Friday), "m" and a day of the month ("m31": the
// last day when the month is shorter) or "n" and a number of days ("n10").
// The suffix, RecurringSuffix, is named with the others in store/projectfiles.h.

enum class RecurringEvery : uint8_t { Day, Week, Month, Days };

struct RecurringPeriod {
    RecurringEvery every = RecurringEvery::Day;
    // Week: bit 0 Monday ... bit 6 Sunday; never empty.
    uint8_t weekdays = 0;
    // Month: 1 to 31.
    int dayOfMonth = 1;
    // Days: 1 to MaxRecurringDays.
    int days = 1;
    bool operator==(const RecurringPeriod &) const = default;
};

inline constexpr int MaxRecurringDays = 3660;

// The period's code in the file ("d", "w135", "m31", "n10"), and back; nullopt
// for a code that names no period.
QString recurringPeriodCode(const RecurringPeriod &period);
std::optional<RecurringPeriod> recurringPeriodFromCode(QStringView code);

struct RecurringItem {
    RecurringPeriod period;
    QDate lastAdded;  // the last due date for which the item was added
    QString text;
    // A line that could not be read as an item (damaged, or written by a later
    // version) is kept as it stood, never falls due, and is written back
    // unchanged: nothing of the file is lost by a save.
    QString unreadLine;
    bool readable() const { return unreadLine.isNull(); }
    bool operator==(const RecurringItem &) const = default;
};

// One line of the file (no line end), and back.
QString recurringLine(const RecurringItem &item);
RecurringItem recurringItemFromLine(QStringView line);

// The file's bytes: byte-order mark, then each item's line and CR LF.
QByteArray recurringFileBytes(const std::vector<RecurringItem> &items);
// The items of a file's text as the list loader decodes it; empty lines left out.
std::vector<RecurringItem> recurringItemsFromText(QString text);

// The project's recurring items; an empty list when it has no file, nullopt
// when the file exists but cannot be read (or is a symbolic link).
std::optional<std::vector<RecurringItem>> readRecurringItems(const Store &store, int project);
// Replaces the project's file (saveFileAtomically); no items remove it.
bool saveRecurringItems(const Store &store, int project, const std::vector<RecurringItem> &items);

// The latest date after lastAdded and no later than today on which the period
// falls due; nullopt when none does. However many due dates were missed, an
// item is added once, for the latest of them.
std::optional<QDate> latestDueDate(const RecurringPeriod &period, QDate lastAdded, QDate today);
// The lastAdded a new item starts with on `today`: the item falls due today
// when its period has today as a due date (every N days: today, then every N
// days from it), else at its next due date.
QDate startingLastAdded(const RecurringPeriod &period, QDate today);

// The merge of two versions of a recurring file (another machine's, or a
// conflict copy) with the version both came from (empty without one): an
// item is one period and text; one that either side removed since the base
// goes, one added on either side comes in (ours first, then theirs), and an
// item both hold keeps the latest lastAdded of the two, so nothing falls due
// twice. Unread lines are kept as lines.
std::vector<RecurringItem> mergeRecurringItems(const std::vector<RecurringItem> &base,
                                               const std::vector<RecurringItem> &ours,
                                               const std::vector<RecurringItem> &theirs);

// Merges a sync engine's conflict copy of the recurring file at path (its
// text) into that file, without a base (mergeRecurringItems); true when the
// file holds all of it.
bool mergeRecurringFileCopy(const QString &path, const QString &copyText);

// What adding the due items of one project came to.
struct RecurringAdded {
    int added = 0;  // items appended to the list
    bool failed = false;  // a file could not be read or written: nothing was added
    bool heldListChanged = false;  // the items went into the held text (and its file)
};

// Appends to project `project`'s list every recurring item that fell due
// since it was last added and no later than `today`, as an add does (the
// counters raised), and saves the items' new lastAdded first: the file read
// afresh each time, so a start on another machine that shares the folder (or
// a second start today) finds them added and adds nothing. When the list
// cannot take them the items' dates are put back.
RecurringAdded addDueRecurringItems(Store &store, int project, QDate today);
// The same for every project of the table; the table is saved when counts rose.
RecurringAdded addDueRecurringItemsOfAll(Store &store, QDate today);
