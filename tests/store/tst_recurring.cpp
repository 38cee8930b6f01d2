/*
 * Checks recurring items, which put their text on a project's list again daily, on set weekdays,
 * on a day of the month or after a number of days. The date tests and the plain merge work on
 * values in memory; the others save items to a project on disk, add what is due or merge, and
 * compare bytes, dates and the open count. One rule links them: lastAdded decides what falls due,
 * and adding moves it to the due date, so a repeated call the same day adds nothing.
 */
#include "backup/backupfiles.h"
#include "store/diskchanges.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "store/recurring.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace testsupport;

namespace {

// Takes only codes the parser accepts, as the result is dereferenced; unreadable codes are tested
// through whole lines instead.
RecurringPeriod period(QStringView code)
{
    const std::optional<RecurringPeriod> read = recurringPeriodFromCode(code);
    Q_ASSERT(read);
    return *read;
}

RecurringItem item(QStringView code, QDate lastAdded, const QString &text)
{
    RecurringItem made;
    made.period = period(code);
    made.lastAdded = lastAdded;
    made.text = text;
    return made;
}

// The weekday and month rows count on this exact date: w1 means due today, w35 means Wednesday the
// 6th next, m4 means today and m3 means already passed.
const QDate Day(2027, 1, 4);  // a Monday

QString recurringPath(const ProjectOnDisk &project)
{
    return project.path(QStringLiteral("Home_Recurring.txt"));
}

}  // namespace

// Qt Test runs the private slots in order, and calls a slot ending in _data first to fill the rows
// for the test of the same name.
class TestRecurring : public QObject {
    Q_OBJECT

private slots:
    void dueDate_data();
    void dueDate();
    void aNewItemFallsDueOnItsFirstDueDate_data();
    void aNewItemFallsDueOnItsFirstDueDate();
    void theFileRoundTripsAndKeepsWhatItCannotRead();
    void aBadLineIsKeptAsItStood_data();
    void aBadLineIsKeptAsItStood();
    void dueItemsAreAppendedOnceAndTheirDatesSaved();
    void twoStoresOnOneFolderAddADueItemOnce();
    void aListThatCannotBeWrittenPutsTheDatesBack();
    void theMergeKeepsTheLatestDateAndTheRemovals();
    void aConflictCopyIsMergedKeepingTheLatestDate();
    void theFileIsBackedUpAndDeletedWithItsProject();
};

void TestRecurring::dueDate_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("lastAdded");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("due");  // null: nothing falls due

    QTest::newRow("day, added today") << "d" << Day << Day << QDate();
    QTest::newRow("day, days missed: once, today") << "d" << Day.addDays(-9) << Day << Day;
    // A last date ahead of today, here 7 January against the 4th, yields nothing rather than an
    // item for a date still to come.
    QTest::newRow("day, clock gone back") << "d" << Day.addDays(3) << Day << QDate();
    // Monday 4 January 2027; a set of Wednesday and Friday.
    QTest::newRow("week, the last of the set since")
        << "w35" << QDate(2026, 12, 29) << QDate(2027, 1, 3) << QDate(2027, 1, 1);
    QTest::newRow("week, today in the set") << "w1" << QDate(2026, 12, 28) << Day << Day;
    // 1 January is a Friday and already added; the next day of the set is Wednesday the 6th, one
    // day after today.
    QTest::newRow("week, none of the set since")
        << "w35" << QDate(2027, 1, 1) << QDate(2027, 1, 5) << QDate();
    // About three months of Sundays have passed, yet only the latest, 3 January, is reported, so a
    // long absence doesn't flood the list.
    QTest::newRow("week, weeks missed: the latest")
        << "w7" << QDate(2026, 10, 1) << Day << QDate(2027, 1, 3);
    // February 2027 has no 31st, so its due date is the 28th. Seen from 1 March that is the latest
    // one, as March's own is still 30 days off.
    QTest::newRow("month 31 in a February")
        << "m31" << QDate(2027, 1, 31) << QDate(2027, 3, 1) << QDate(2027, 2, 28);
    QTest::newRow("month 29 in a leap February")
        << "m29" << QDate(2028, 1, 29) << QDate(2028, 2, 29) << QDate(2028, 2, 29);
    QTest::newRow("month 29 in a common February: its last day")
        << "m29" << QDate(2027, 1, 29) << QDate(2027, 2, 28) << QDate(2027, 2, 28);
    // The short month moves the due date to 28 February and no earlier, so on the 27th nothing is
    // due.
    QTest::newRow("month 30, before the short month's last day")
        << "m30" << QDate(2027, 1, 30) << QDate(2027, 2, 27) << QDate();
    QTest::newRow("month 31 in a 30-day month")
        << "m31" << QDate(2027, 3, 31) << QDate(2027, 4, 30) << QDate(2027, 4, 30);
    QTest::newRow("month, across a year end")
        << "m15" << QDate(2026, 12, 15) << QDate(2027, 1, 14) << QDate();
    QTest::newRow("month, months missed: the latest")
        << "m15" << QDate(2026, 6, 15) << QDate(2027, 1, 20) << QDate(2027, 1, 15);
    // The first due date is lastAdded plus 10, so day 9 is still too soon.
    QTest::newRow("10 days, too soon") << "n10" << Day << Day.addDays(9) << QDate();
    // Due dates are counted in steps of 10 from lastAdded: 10, 20, 30. On day 25 the latest is day
    // 20, and the one after it stays at day 30 instead of shifting to day 35.
    QTest::newRow("10 days, keeps its rhythm when days were missed")
        << "n10" << Day << Day.addDays(25) << Day.addDays(20);
    // Ten real days from 25 February pass through the 29th and end on 6 March; in a common year
    // they would end on the 7th.
    QTest::newRow("10 days, over a leap day")
        << "n10" << QDate(2028, 2, 25) << QDate(2028, 3, 6) << QDate(2028, 3, 6);
}

void TestRecurring::dueDate()
{
    QFETCH(QString, code);
    QFETCH(QDate, lastAdded);
    QFETCH(QDate, today);
    QFETCH(QDate, due);
    const std::optional<QDate> found = latestDueDate(period(code), lastAdded, today);
    // An empty result becomes a null date, which is how the rows write "nothing due".
    QCOMPARE(found.value_or(QDate()), due);
    // Once added for that date, nothing more falls due the same day.
    if (found)
        QVERIFY(!latestDueDate(period(code), *found, today));
}

void TestRecurring::aNewItemFallsDueOnItsFirstDueDate_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("firstDue");

    QTest::newRow("day") << "d" << Day;
    QTest::newRow("week, today in the set") << "w13" << Day;
    QTest::newRow("week, later in the week") << "w35" << Day.addDays(2);
    QTest::newRow("month, today") << "m4" << Day;
    QTest::newRow("month, passed this month") << "m3" << QDate(2027, 2, 3);
    QTest::newRow("every 3 days") << "n3" << Day;
}

// Walks forward from the day of creation and takes the first day on which anything falls due, as
// daily starts of the program would.
void TestRecurring::aNewItemFallsDueOnItsFirstDueDate()
{
    QFETCH(QString, code);
    QFETCH(QDate, firstDue);
    // The start can't simply be today, since an item last added today isn't due today. For n3 to
    // be due on Day it must lie a whole number of 3-day steps earlier, while for m3 it must not
    // lie before 3 January, or that passed date would count as due.
    const QDate start = startingLastAdded(period(code), Day);
    QDate first;
    // Forty days are enough for the longest wait in the rows, m3, which takes 30 days to reach 3
    // February. If nothing falls due, first stays invalid and the comparison fails.
    for (QDate day = Day; !first.isValid() && day < Day.addDays(40); day = day.addDays(1))
        first = latestDueDate(period(code), start, day).value_or(QDate());
    QCOMPARE(first, firstDue);
}

void TestRecurring::theFileRoundTripsAndKeepsWhatItCannotRead()
{
    const QStringList lines {
        QStringLiteral("d\t2027-01-04\tWater the plants"),
        QStringLiteral("w135\t2027-01-01\tGym\twith a tab inside"),
        QStringLiteral("m31\t2026-12-31\t  Pay the rent, blanks kept "),
        QStringLiteral("n14\t2026-12-25\tÄ caf\u00e9 \U0001F600"),
        QStringLiteral("q7\t2026-12-25\tfrom a later version"),
    };
    const QByteArray file = utf16File(lines);
    // Skips the two bytes of the byte order mark and halves the remaining byte count to get the
    // number of UTF-16 units.
    const std::vector<RecurringItem> items = recurringItemsFromText(QString::fromUtf16(
        reinterpret_cast<const char16_t *>(file.constData() + 2), (file.size() - 2) / 2));
    QCOMPARE(items.size(), size_t(5));
    // Only the first two tabs separate fields; later ones belong to the text.
    QCOMPARE(items[1].text, QStringLiteral("Gym\twith a tab inside"));
    // Weekday n sets bit n - 1, so w135 sets bits 0, 2 and 4.
    QCOMPARE(items[1].period.weekdays, uint8_t(0b10101));
    QCOMPARE(items[2].text, QStringLiteral("  Pay the rent, blanks kept "));
    QCOMPARE(items[3].period.days, 14);
    QVERIFY(!items[4].readable());
    // The unreadable q7 line is written back too, so saving here doesn't destroy an item in a form
    // this code can't read.
    QCOMPARE(recurringFileBytes(items), file);

    ProjectOnDisk project({QStringLiteral("a")});
    QVERIFY(saveRecurringItems(project.store(), 0, items));
    QCOMPARE(readBytes(recurringPath(project)), file);
    QCOMPARE(readRecurringItems(project.store(), 0).value(), items);
    // A text with a line break is kept to one line.
    std::vector<RecurringItem> broken {item(u"d", Day, QStringLiteral("one\ntwo"))};
    // The file holds one item per line, so a break inside a text would split it into two lines; it
    // becomes a blank.
    QVERIFY(saveRecurringItems(project.store(), 0, broken));
    QCOMPARE(readRecurringItems(project.store(), 0).value().at(0).text, QStringLiteral("one two"));
    // A file written by hand in UTF-8 reads as the lists' loader reads one.
    writeBytes(recurringPath(project), QByteArray("d\t2027-01-04\tCaf\xC3\xA9\r\n"));
    const std::vector<RecurringItem> handWritten = readRecurringItems(project.store(), 0).value();
    QCOMPARE(handWritten.size(), size_t(1));
    QCOMPARE(handWritten[0].text, QStringLiteral("Caf\u00e9"));
    // No items: no file.
    QVERIFY(saveRecurringItems(project.store(), 0, {}));
    // Saving an empty list removes the file, and a missing file then reads as no items, not as a
    // failure.
    QVERIFY(!QFile::exists(recurringPath(project)));
    QCOMPARE(readRecurringItems(project.store(), 0).value().size(), size_t(0));
}

void TestRecurring::aBadLineIsKeptAsItStood_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("no tabs") << "d 2027-01-04 text";
    QTest::newRow("one tab") << "d\t2027-01-04";
    QTest::newRow("unknown period") << "x\t2027-01-04\ttext";
    QTest::newRow("day with a number") << "d1\t2027-01-04\ttext";
    // Weekdays run from 1 to 7, and a repeated digit makes the whole code unreadable instead of
    // being merged.
    QTest::newRow("weekday 8") << "w18\t2027-01-04\ttext";
    QTest::newRow("weekday twice") << "w11\t2027-01-04\ttext";
    QTest::newRow("no weekday") << "w\t2027-01-04\ttext";
    QTest::newRow("month day 0") << "m0\t2027-01-04\ttext";
    QTest::newRow("month day 32") << "m32\t2027-01-04\ttext";
    // A plain number conversion would take the sign and read 5.
    QTest::newRow("month day signed") << "m+5\t2027-01-04\ttext";
    QTest::newRow("0 days") << "n0\t2027-01-04\ttext";
    QTest::newRow("too many days") << "n99999\t2027-01-04\ttext";
    // The form is right, but the calendar has no such day.
    QTest::newRow("no such date") << "d\t2027-02-30\ttext";
    QTest::newRow("date of another form") << "d\t04.01.2027\ttext";
    // A text of blanks alone counts as missing, although blanks around a real text are kept.
    QTest::newRow("no text") << "d\t2027-01-04\t  ";
}

void TestRecurring::aBadLineIsKeptAsItStood()
{
    QFETCH(QString, line);
    ProjectOnDisk project({QStringLiteral("a")});
    const QByteArray file = utf16File({QStringLiteral("d\t2027-01-03\tdaily"), line});
    writeBytes(recurringPath(project), file);
    const std::vector<RecurringItem> items = readRecurringItems(project.store(), 0).value();
    QCOMPARE(items.size(), size_t(2));
    QVERIFY(!items[1].readable());
    // The whole line is held unsplit, which lets the save reproduce it exactly and in its place.
    QCOMPARE(items[1].unreadLine, line);
    // The readable item still falls due, and the save keeps the line.
    QCOMPARE(addDueRecurringItems(project.store(), 0, Day).added, 1);
    QCOMPARE(readBytes(recurringPath(project)),
             utf16File({QStringLiteral("d\t2027-01-04\tdaily"), line}));
}

void TestRecurring::dueItemsAreAppendedOnceAndTheirDatesSaved()
{
    ProjectOnDisk project({QStringLiteral("old")});
    // Matches the single line "old" in the list, so that the two additions must bring the count to
    // 3.
    project.record().openCount = 1;
    const std::vector<RecurringItem> items {
        item(u"d", Day.addDays(-5), QStringLiteral("daily")),
        item(u"w3", Day.addDays(-6), QStringLiteral("wednesdays")),  // due 30 December
        item(u"m20", Day.addDays(-5), QStringLiteral("not due")),
    };
    QVERIFY(saveRecurringItems(project.store(), 0, items));
    const RecurringAdded added = addDueRecurringItemsOfAll(project.store(), Day);
    QCOMPARE(added.added, 2);
    QVERIFY(!added.failed);
    QCOMPARE(
        readBytes(project.listPath()),
        utf16File({QStringLiteral("old"), QStringLiteral("daily"), QStringLiteral("wednesdays")}));
    QCOMPARE(project.record().openCount, 3);
    QCOMPARE(project.store().table.projectsDirty, 0);  // the counts are saved
    const std::vector<RecurringItem> saved = readRecurringItems(project.store(), 0).value();
    QCOMPARE(saved[0].lastAdded, Day);
    // The date saved is the due date, not the day of adding; for periods counted in days this
    // keeps the rhythm.
    QCOMPARE(saved[1].lastAdded, QDate(2026, 12, 30));
    QCOMPARE(saved[2].lastAdded, Day.addDays(-5));
    // A second start the same day adds nothing and writes nothing.
    const FolderFiles before = folderFiles(project.dir());
    QCOMPARE(addDueRecurringItemsOfAll(project.store(), Day).added, 0);
    QCOMPARE(changedNames(before, folderFiles(project.dir())), QStringList());

    // A held list takes them in its text, and its file.
    getListData(project.store(), 0, ListKindList);
    const RecurringAdded held = addDueRecurringItems(project.store(), 0, Day.addDays(1));
    QCOMPARE(held.added, 1);
    QVERIFY(held.heldListChanged);
    // After the marker line the load added.
    QCOMPARE(getListItem(project.store(), 4).value_or(QString()), QStringLiteral("daily"));
    // Only the added item raises the count from 3 to 4; the marker line isn't counted.
    QCOMPARE(project.record().openCount, 4);
}

void TestRecurring::twoStoresOnOneFolderAddADueItemOnce()
{
    ProjectOnDisk project({QStringLiteral("old")});
    QVERIFY(saveRecurringItems(project.store(), 0,
                               {item(u"d", Day.addDays(-1), QStringLiteral("daily"))}));
    // The second store loads its project data before the first one adds anything, so its later 0
    // has to come from the date saved on disk, not from its own memory.
    Store other(project.dir());
    getProjectData(other, nullptr);
    QCOMPARE(addDueRecurringItemsOfAll(project.store(), Day).added, 1);
    QCOMPARE(addDueRecurringItemsOfAll(other, Day).added, 0);
    QCOMPARE(readBytes(project.listPath()),
             utf16File({QStringLiteral("old"), QStringLiteral("daily")}));
}

void TestRecurring::aListThatCannotBeWrittenPutsTheDatesBack()
{
    ProjectOnDisk project({QStringLiteral("old")});
    const std::vector<RecurringItem> items {item(u"d", Day.addDays(-1), QStringLiteral("daily"))};
    QVERIFY(saveRecurringItems(project.store(), 0, items));
    const QByteArray file = readBytes(recurringPath(project));
    // The file has to go first, as a folder can't be made where a file of that name exists.
    QFile::remove(project.listPath());
    QVERIFY(QDir().mkdir(project.listPath()));  // neither appended to nor replaced
    const RecurringAdded added = addDueRecurringItems(project.store(), 0, Day);
    QVERIFY(added.failed);
    QCOMPARE(added.added, 0);
    // Had the date stayed at Day, the item would count as added though it never reached the list,
    // and that occurrence would be lost.
    QCOMPARE(readBytes(recurringPath(project)), file);
    QCOMPARE(project.record().openCount, 0);
}

void TestRecurring::theMergeKeepsTheLatestDateAndTheRemovals()
{
    const RecurringItem kept = item(u"d", Day.addDays(-3), QStringLiteral("kept"));
    RecurringItem keptLater = kept;
    keptLater.lastAdded = Day;
    const RecurringItem gone = item(u"w1", Day.addDays(-7), QStringLiteral("removed there"));
    const RecurringItem ours = item(u"m1", Day, QStringLiteral("added here"));
    const RecurringItem theirs = item(u"n3", Day, QStringLiteral("added there"));
    const RecurringItem unread = recurringItemFromLine(u"zz");

    // The arguments are the common base, our items and theirs. Items match despite different
    // dates, so "kept" takes the later one. "gone" is in the base but not in theirs, so it is
    // dropped; "ours" isn't in the base, so it stays. Items new from their side come last.
    QCOMPARE(mergeRecurringItems({kept, gone}, {kept, gone, ours, unread}, {keptLater, theirs}),
             (std::vector<RecurringItem> {keptLater, ours, unread, theirs}));
    // Without a base (a conflict copy) nothing is taken for removed.
    QCOMPARE(mergeRecurringItems({}, {keptLater, gone}, {kept, theirs}),
             (std::vector<RecurringItem> {keptLater, gone, theirs}));
}

void TestRecurring::aConflictCopyIsMergedKeepingTheLatestDate()
{
    ProjectOnDisk project({QStringLiteral("old")});
    const RecurringItem daily = item(u"d", Day.addDays(-1), QStringLiteral("daily"));
    RecurringItem dailyThere = daily;
    dailyThere.lastAdded = Day;  // the other machine added it today
    const RecurringItem here = item(u"w5", Day, QStringLiteral("fridays"));
    const RecurringItem there = item(u"m9", Day, QStringLiteral("ninth"));
    QVERIFY(saveRecurringItems(project.store(), 0, {daily, here}));
    // The name carries the original's stem before the conflict mark, which ties the copy to the
    // project's recurring file.
    const QString copy =
        project.path(QStringLiteral("Home_Recurring.sync-conflict-20270104-101010-ABCDEFG.txt"));
    writeBytes(copy, recurringFileBytes({dailyThere, there}));
    QVERIFY(mergeConflictCopy(project.store(), copy));
    QCOMPARE(readRecurringItems(project.store(), 0).value(),
             (std::vector<RecurringItem> {dailyThere, here, there}));
    // The later date came over with the merge; with the local one, a day older, "daily" would be
    // added a second time.
    QCOMPARE(addDueRecurringItems(project.store(), 0, Day).added, 0);
}

void TestRecurring::theFileIsBackedUpAndDeletedWithItsProject()
{
    ProjectOnDisk project({QStringLiteral("old")});
    // Marks the table as changed before the save, so the project is on disk when the backup
    // listing, which is given only the folder, looks for its files.
    project.store().table.projectsDirty = 1;
    saveProjectData(project.store());
    QVERIFY(saveRecurringItems(project.store(), 0, {item(u"d", Day, QStringLiteral("daily"))}));
    QVERIFY(listBackupFiles(project.dir()).contains(QStringLiteral("Home_Recurring.txt")));
    removeProject(project.store(), nullptr, 0);
    QVERIFY(!QFile::exists(recurringPath(project)));
}

// The include after it brings in the generated meta-object code, needed here because the Q_OBJECT
// class is declared in a source file, not a header.
ZORVANE_TEST_MAIN_GUILESS(TestRecurring)
#include "tst_recurring.moc"
