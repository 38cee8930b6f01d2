/*
 * Runs the operations that add, complete, move and archive list items, and checks the text in
 * memory, the project's counters and the files on disk after them. Each test builds its own
 * ItemOpsProject, whose lines become list 0 with line numbers from zero. An operation edits the
 * text held in app().list and sets listDirty, changes the counters of the project's record and
 * sets projectsDirty, and appends to the history or archive file at once. The list file itself
 * changes through writeListData, so tests of what survives a write-back call it and then read the
 * bytes or load the list again.
 */
#include "core/appcontext.h"
#include "core/clock.h"
#include "homeproject.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QTest>

using namespace testsupport;

namespace {

// The UTF-16 little-endian byte order mark as it stands in a file. The fixture's history and
// archive hold just these two bytes at the start, so comparing a file with BomBytes alone means
// that nothing was appended.
const QByteArray BomBytes("\xFF\xFE", 2);

// The item operations start from a table with nothing to save.
class ItemOpsProject : public HomeProject {
public:
    explicit ItemOpsProject(const QStringList &lines) : HomeProject(lines)
    {
        // The base constructor has run by now, so a 1 found in projectsDirty after an operation
        // was set by that operation and not by the setup.
        app().table.projectsDirty = 0;
    }
};

// The three counters of a project record compared as one value, so that a failed check shows them
// all together.
struct Counters {
    int open, total, today;
    bool operator==(const Counters &) const = default;
};

Counters countersOf(const ProjectRecord &record)
{
    return {record.openCount, record.completedTotal, record.completedToday};
}

}  // namespace

namespace QTest {
// QCOMPARE releases the returned text with delete[], hence qstrdup. The specialization has to
// stand before the first QCOMPARE of two Counters, or the generic template would already have been
// used.
template<> char *toString(const Counters &c)
{
    return qstrdup(QByteArray::number(c.open) + " open, " + QByteArray::number(c.total) +
                   " total, " + QByteArray::number(c.today) + " today");
}
}  // namespace QTest

// Lets Counters be the type of a data column, for addColumn and QFETCH in the int32 test.
Q_DECLARE_METATYPE(Counters)

class ItemOpsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the rows of a test by its slot name with _data added, so the two slots of such
    // a pair must be renamed together.
    void completingAnItemStrikesItCountsItAndWritesAHistoryLine();
    void completingAReviewMarkedItemReplacesTheMark();
    void completingWhatIsNoOpenItemChangesNothing_data();
    void completingWhatIsNoOpenItemChangesNothing();
    void completingOrArchivingTheMarkerLineChangesNothing();
    void itemHoldingFiveHyphensStaysAnItemThroughAMarkerMove();
    void moveToEndStrikesTheItemAndAppendsItAgain_data();
    void moveToEndStrikesTheItemAndAppendsItAgain();
    void moveToEndKeepsALongItemWhole();
    void archivingCopiesTheItemAndCompletesIt();
    void archivingWithoutArchiveFileStillCompletesTheItem();
    void archivingIntoAnEmptyArchiveFileStartsItWithTheByteOrderMark();
    void addingToATextNotEndingInLineEndStartsANewLine();
    void addingAnEmptyTextChangesNothing();
    void itemThatBeginsWithTheDoneMarkStaysOpenThroughAWriteBack_data();
    void itemThatBeginsWithTheDoneMarkStaysOpenThroughAWriteBack();
    void addingForNoProjectCountsNothing();
    void firstHistoryLineCreatesTheFileWithByteOrderMark();
    void historyLineAfterATornOneIsWholeAndReadable();
    void historyAndArchiveThatAreFifosAreNotWaitedOn();
    void completingThenAddingLeavesTheOpenCountWhereItWas();
    void countersAtTheEndsOfInt32StayThere_data();
    void countersAtTheEndsOfInt32StayThere();
    void operationsWithNoTextHeldWriteTheirExceptionNotes();
    void operationsWriteTheirTraceLinesWhileLoggingIsOn();
    void historyKindsHaveTheirMarks_data();
    void historyKindsHaveTheirMarks();
};

// An unmarked item gains the "^" in front and keeps its line, so the numbers of the lines after it
// do not shift.
void ItemOpsTest::completingAnItemStrikesItCountsItAndWritesAHistoryLine()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});

    QCOMPARE(home.record().openCount, 2);

    removeString(1, 0, 0);

    QCOMPARE(getListItem(1), QStringLiteral("^a"));
    QCOMPARE(getListItem(2), QStringLiteral("b"));
    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("x a")));
    // The fixture starts the record at 20 completed in total and 2 today: one completion takes 2,
    // 20, 2 to 1, 21, 3. The parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    QCOMPARE(countersOf(home.record()), (Counters {1, 21, 3}));
    QCOMPARE(app().list.listDirty, 1);
    QCOMPARE(app().table.projectsDirty, 1);
    QVERIFY(!home.log().contains("Exception"));
}

void ItemOpsTest::completingAReviewMarkedItemReplacesTheMark()
{
    ItemOpsProject home({QStringLiteral("\u00B1b"), QStringLiteral("-----")});
    const qsizetype textSize = app().list.listText->size();

    removeString(0, 0, 0);

    QCOMPARE(getListItem(0), QStringLiteral("^b"));
    // The "^" takes the place of the review mark instead of going in front of it, so the text
    // keeps its length. With both marks kept it would be one character longer.
    QCOMPARE(app().list.listText->size(), textSize);
    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("x b")));
    QCOMPARE(countersOf(home.record()), (Counters {0, 21, 3}));
}

void ItemOpsTest::completingWhatIsNoOpenItemChangesNothing_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("empty line") << 1;
    QTest::newRow("done line") << 2;
    QTest::newRow("line beyond the end") << 9;
}

void ItemOpsTest::completingWhatIsNoOpenItemChangesNothing()
{
    QFETCH(int, line);
    ItemOpsProject home({QStringLiteral("-----"), QString(), QStringLiteral("^done")});
    const QString textBefore = *app().list.listText;

    // Completing, moving and archiving are all tried on the same line; as none of them may change
    // anything, the order does not matter and one comparison covers the three.
    removeString(line, 0, 0);
    removeString(line, 0, 1);
    archiveListItem(line, 0);

    QCOMPARE(*app().list.listText, textBefore);
    QCOMPARE(home.history(), BomBytes);
    QCOMPARE(home.archive(), BomBytes);
    // These are the counters the fixture started with. It set the open count to 2 although the
    // list has just an empty and a done line, so the check is that nothing moved, not that 2 is
    // the number of open items.
    QCOMPARE(countersOf(home.record()), (Counters {2, 20, 2}));
    QCOMPARE(app().table.projectsDirty, 0);
}

void ItemOpsTest::completingOrArchivingTheMarkerLineChangesNothing()
{
    // The line an empty selected row stands for when the remembered line is the marker's.
    ItemOpsProject home({QStringLiteral("a"), QStringLiteral("-----"), QStringLiteral("b")});
    const QString textBefore = *app().list.listText;

    // Without the move flag the marker line is refused. With the flag set, as in the next test,
    // the same call moves the marker to the end of the list.
    removeString(1, 0, 0);
    archiveListItem(1, 0);

    QCOMPARE(*app().list.listText, textBefore);
    QCOMPARE(app().list.markerLine, 1);
    QCOMPARE(home.history(), BomBytes);
    QCOMPARE(home.archive(), BomBytes);
    QCOMPARE(countersOf(home.record()), (Counters {2, 20, 2}));
}

// The marker is a line made up of the hyphens alone. If a line merely holding them counted, the
// write-back or the reload here would take "call bob ----- urgent" for the marker, and the item
// would be lost from the list.
void ItemOpsTest::itemHoldingFiveHyphensStaysAnItemThroughAMarkerMove()
{
    // No backlog yet: the marker is the first line, the item below it holds five hyphens.
    const QString item = QStringLiteral("call bob ----- urgent");
    ItemOpsProject home({QStringLiteral("-----"), item, QStringLiteral("b")});
    QCOMPARE(app().list.markerLine, 0);

    removeString(0, 0, 1);  // the marker moves to the end
    QCOMPARE(writeListData(0), 1);
    // The written file ends with a UTF-16 null character after the last line, which is the two
    // zero bytes added here.
    QCOMPARE(readBytes(home.listPath()),
             utf16File({item, QStringLiteral("b"), QStringLiteral("-----")}) + QByteArray(2, '\0'));

    QCOMPARE(getListData(0, ListKindList), 2);
    QCOMPARE(app().list.markerLine, 2);
    QCOMPARE(getListItem(0), item);
    QCOMPARE(getListItem(1), QStringLiteral("b"));
    QCOMPARE(app().list.listDirty, 0);
}

void ItemOpsTest::moveToEndStrikesTheItemAndAppendsItAgain_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("moved");
    QTest::newRow("plain item") << QStringLiteral("call Anna") << QStringLiteral("call Anna");
    QTest::newRow("review-marked item")
        << QStringLiteral("\u00B1call Anna") << QStringLiteral("call Anna");
}

// Moving is a completion plus an addition: the old line is struck where it stands and a copy
// without the review mark goes below the last line.
void ItemOpsTest::moveToEndStrikesTheItemAndAppendsItAgain()
{
    QFETCH(QString, item);
    QFETCH(QString, moved);
    ItemOpsProject home({item, QStringLiteral("-----"), QStringLiteral("b")});

    removeString(0, 0, 1);

    QCOMPARE(getListItem(0), QStringLiteral("^call Anna"));
    QCOMPARE(getListItem(3), moved);
    QCOMPARE(getListItem(4), QString());
    // Five lines are the struck item, the marker, "b", the copy, and the empty line that follows
    // the last line end.
    QCOMPARE(listLineCount(), 5);
    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("\u00BB call Anna")));
    // The strike lowers the open count from 2 to 1 and the copy raises it to 2 again, while the
    // total and today's count go up as for any completion.
    QCOMPARE(countersOf(home.record()), (Counters {2, 21, 3}));
    QCOMPARE(app().list.listItemCount, 3);
    QCOMPARE(app().list.listDirty, 1);
}

void ItemOpsTest::moveToEndKeepsALongItemWhole()
{
    // 300 characters with a different last one, so that a cut anywhere shows. The history line
    // takes the first 259 characters of the item and loses the "!", but the copy in the list must
    // keep all 300.
    const QString item = QString(299, QLatin1Char('m')) + QLatin1Char('!');
    ItemOpsProject home({QStringLiteral("-----"), item});

    removeString(1, 0, 1);

    QCOMPARE(wholeListLine(2), item);
    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("\u00BB ") + item.left(259)));
    QCOMPARE(writeListData(0), 1);
    // The struck original is gone from the file: the write-back leaves done lines out, so just the
    // marker and the moved copy remain.
    QCOMPARE(readBytes(home.listPath()),
             utf16File({QStringLiteral("-----"), item}) + QByteArray(2, '\0'));
}

void ItemOpsTest::archivingCopiesTheItemAndCompletesIt()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("\u00B1old idea")});

    archiveListItem(1, 0);

    QCOMPARE(home.archive(), BomBytes + utf16(QStringLiteral("old idea\r\n")));
    // Archiving leaves two history lines, the "a" line first and then the "x" line of the
    // completion it ends with. The archive gets the bare item, with neither the review mark nor a
    // time.
    QCOMPARE(home.history(),
             BomBytes + historyLine(QStringLiteral("a old idea")) +
                 historyLine(QStringLiteral("x old idea")));
    QCOMPARE(getListItem(1), QStringLiteral("^old idea"));
    QCOMPARE(countersOf(home.record()), (Counters {0, 21, 3}));
    QCOMPARE(app().list.listDirty, 1);
}

// A missing archive file is not created, unlike a missing history file, and the completion does
// not depend on the copy having been stored.
void ItemOpsTest::archivingWithoutArchiveFileStillCompletesTheItem()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("old idea")});
    QVERIFY(QFile::remove(home.archivePath()));

    archiveListItem(1, 0);

    QVERIFY(!QFile::exists(home.archivePath()));
    QCOMPARE(home.history(),
             BomBytes + historyLine(QStringLiteral("a old idea")) +
                 historyLine(QStringLiteral("x old idea")));
    QCOMPARE(getListItem(1), QStringLiteral("^old idea"));
    QCOMPARE(countersOf(home.record()), (Counters {0, 21, 3}));
}

void ItemOpsTest::archivingIntoAnEmptyArchiveFileStartsItWithTheByteOrderMark()
{
    ItemOpsProject home({QStringLiteral("-----")});
    // The file exists but has no bytes, not even the mark, so the first append has to write the
    // mark before the item.
    writeBytes(home.archivePath(), QByteArray());

    QCOMPARE(archiveItem(0, QStringLiteral("old idea")), 1);
    QCOMPARE(archiveItem(NoProject, QStringLiteral("old idea")), 0);

    QCOMPARE(home.archive(), BomBytes + utf16(QStringLiteral("old idea\r\n")));
}

void ItemOpsTest::addingToATextNotEndingInLineEndStartsANewLine()
{
    ItemOpsProject home({QStringLiteral("-----")});
    app().list.listText = QStringLiteral("\uFEFF-----\r\nc");
    // The text was replaced directly, so the line starts worked out for the former text no longer
    // fit it and must be dropped before a line is looked up.
    app().list.lineStarts.clear();

    addStringToEnd(0, QStringLiteral("d"));

    QCOMPARE(*app().list.listText, QStringLiteral("\uFEFF-----\r\nc\r\nd\r\n"));
    QCOMPARE(getListItem(1), QStringLiteral("c"));
    QCOMPARE(getListItem(2), QStringLiteral("d"));
    // Just the added "d" is counted: "c" was put straight into the text, past the operations that
    // keep the count.
    QCOMPARE(home.record().openCount, 1);
    QCOMPARE(app().list.listItemCount, 1);
    QCOMPARE(app().list.listDirty, 1);
    QCOMPARE(app().table.projectsDirty, 1);
}

void ItemOpsTest::addingAnEmptyTextChangesNothing()
{
    ItemOpsProject home({QStringLiteral("-----")});
    app().loggingOption = 1;
    const QString textBefore = *app().list.listText;

    addStringToEnd(0, QString());

    QCOMPARE(*app().list.listText, textBefore);
    QCOMPARE(app().list.listDirty, 0);
    QCOMPARE(home.record().openCount, 0);
    // Logging is on, yet there is no trace line either: an empty text is turned away before the
    // operation writes its trace.
    QVERIFY(home.log().isEmpty());
}

// Both ways in which a text beginning with "^" can reach the end of the list: typed so, or bared
// when the move takes off the review mark in front of it. Stored as it is, the line would read as
// done and be dropped by the next write-back.
void ItemOpsTest::itemThatBeginsWithTheDoneMarkStaysOpenThroughAWriteBack_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("moveToEnd");
    QTest::newRow("typed as a new item") << QString() << false;
    QTest::newRow("moved to the end from under a review mark")
        << QStringLiteral("\u00B1^2 is the exponent") << true;
}

void ItemOpsTest::itemThatBeginsWithTheDoneMarkStaysOpenThroughAWriteBack()
{
    QFETCH(QString, listed);
    QFETCH(bool, moveToEnd);
    QStringList lines {QStringLiteral("-----")};
    if (!listed.isEmpty())
        lines << listed;
    ItemOpsProject home(lines);
    const int openBefore = home.record().openCount;

    if (moveToEnd)
        removeString(1, 0, 1);
    else
        addStringToEnd(0, QStringLiteral("^2 is the exponent"));
    const int added = listLineCount() - 2;
    QVERIFY(!getListItem(added)->startsWith(DoneMark));

    QCOMPARE(writeListData(0), 1);
    // A typed item makes one more open item. A moved one replaces its struck original, which the
    // write-back has dropped, so the number stays.
    QCOMPARE(getListData(0, ListKindList), openBefore + (moveToEnd ? 0 : 1));
    QVERIFY(getListItem(app().list.listItemCount)->endsWith(u"^2 is the exponent"));
}

// With NoProject or a negative number the text still grows and is marked changed, but no record is
// touched, so the table has nothing to save.
void ItemOpsTest::addingForNoProjectCountsNothing()
{
    ItemOpsProject home({QStringLiteral("-----")});

    addStringToEnd(NoProject, QStringLiteral("d"));
    addStringToEnd(-1, QStringLiteral("e"));

    QCOMPARE(getListItem(1), QStringLiteral("d"));
    QCOMPARE(getListItem(2), QStringLiteral("e"));
    QCOMPARE(home.record().openCount, 0);
    QCOMPARE(app().table.projectsDirty, 0);
    QCOMPARE(app().list.listDirty, 1);
}

void ItemOpsTest::firstHistoryLineCreatesTheFileWithByteOrderMark()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    QVERIFY(QFile::remove(home.historyPath()));

    removeString(1, 0, 0);

    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("x a")));
}

void ItemOpsTest::historyLineAfterATornOneIsWholeAndReadable()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    // The lone "r" is half of a UTF-16 character, as a write cut short would leave it. Text
    // appended straight after it would be shifted by one byte and unreadable to the end of the
    // file.
    writeBytes(home.historyPath(), BomBytes + utf16(QStringLiteral("05.03,14:00 - x to")) + "r");

    removeString(1, 0, 0);
    // Loading the history puts it in the place of the held list, so the changed list is written
    // back first.
    QCOMPARE(writeListData(0), 1);

    QCOMPARE(getListData(0, ListKindHistory), 1);
    QCOMPARE(getListItem(1), QStringLiteral("05.03,14:07 - x a"));
}

void ItemOpsTest::historyAndArchiveThatAreFifosAreNotWaitedOn()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    for (const QString &path : {home.historyPath(), home.archivePath()}) {
        QVERIFY(QFile::remove(path));
        // Opening a FIFO for writing normally blocks until something reads it, so a plain open
        // would hang the test here. The appends must report 0 instead, and the item is struck all
        // the same.
        makeNotAFile(path, NotAFile::Fifo);
    }
    QCOMPARE(historyItem(0, HistoryCompleted, QStringLiteral("a")), 0);
    QCOMPARE(archiveItem(0, QStringLiteral("a")), 0);
    archiveListItem(1, 0);
    QCOMPARE(getListItem(1), QStringLiteral("^a"));
}

void ItemOpsTest::countersAtTheEndsOfInt32StayThere_data()
{
    QTest::addColumn<bool>("complete");  // else add
    QTest::addColumn<Counters>("before");
    QTest::addColumn<Counters>("after");
    constexpr int32_t max = INT32_MAX;
    constexpr int32_t min = INT32_MIN;
    // A counter at its limit stays there while the others still move: the open count goes from 5
    // to 4 with both totals held at the maximum.
    QTest::newRow("completing at the largest totals")
        << true << Counters {5, max, max} << Counters {4, max, max};
    QTest::newRow("completing at the smallest open count")
        << true << Counters {min, 7, 1} << Counters {min, 8, 2};
    QTest::newRow("adding at the largest open count")
        << false << Counters {max, 7, 1} << Counters {max, 7, 1};
}

// A crafted "proj.dat" may hold any counter: none wraps (or overflows, which
// the sanitizer build turns into a crash).
void ItemOpsTest::countersAtTheEndsOfInt32StayThere()
{
    QFETCH(bool, complete);
    QFETCH(Counters, before);
    QFETCH(Counters, after);
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    home.record().openCount = before.open;
    home.record().completedTotal = before.total;
    home.record().completedToday = before.today;
    if (complete)
        removeString(1, 0, 0);
    else
        addStringToEnd(0, QStringLiteral("b"));
    QCOMPARE(countersOf(home.record()), after);
    QVERIFY(!QFileInfo::exists(home.logPath()));
}

void ItemOpsTest::completingThenAddingLeavesTheOpenCountWhereItWas()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(home.record().openCount, 2);

    removeString(1, 0, 0);
    addStringToEnd(0, QStringLiteral("c"));

    QCOMPARE(home.record().openCount, 2);
    QCOMPARE(app().list.listItemCount, 2);
    // Item lines "^a", "b" and "c" are still in the text, below the marker.
    QCOMPARE(listLineCount() - 2, 3);
}

void ItemOpsTest::operationsWithNoTextHeldWriteTheirExceptionNotes()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    releaseListText();

    addStringToEnd(0, QStringLiteral("d"));
    removeString(1, 0, 0);
    archiveListItem(1, 0);

    const QList<QByteArray> lines = home.log().split('\n');
    // Three notes and the empty piece after the last line feed. Splitting at the line feed leaves
    // the carriage return on each note.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(" - ** Exception: addStringToEnd **\r"));
    // This note comes from removeString and the next from archiveListItem: both look the item up
    // first and stop there, before any counter or file is touched.
    QVERIFY(lines[1].endsWith(" - ** Exception: getListItem **\r"));
    QVERIFY(lines[2].endsWith(" - ** Exception: getListItem **\r"));
    QVERIFY(!listTextHeld());
    QCOMPARE(app().list.listDirty, 0);
    QCOMPARE(countersOf(home.record()), (Counters {1, 20, 2}));
    QCOMPARE(home.history(), BomBytes);
    QCOMPARE(home.archive(), BomBytes);
}

void ItemOpsTest::operationsWriteTheirTraceLinesWhileLoggingIsOn()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    app().loggingOption = 1;

    addStringToEnd(0, QStringLiteral("d"));
    archiveListItem(1, 0);

    const QList<QByteArray> lines = home.log().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(" - addStringToEnd\r"));
    // archiveListItem shows up through the two steps it calls, and their order tells that the item
    // is copied to the archive before it is struck.
    QVERIFY(lines[1].endsWith(" - archiveItem\r"));
    QVERIFY(lines[2].endsWith(" - removeString\r"));
}

void ItemOpsTest::historyKindsHaveTheirMarks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mark");
    QTest::newRow("completed") << int(HistoryCompleted) << QStringLiteral("x");
    QTest::newRow("moved to the end") << int(HistoryMovedToEnd) << QStringLiteral("\u00BB");
    QTest::newRow("archived") << int(HistoryArchived) << QStringLiteral("a");
    // A kind with no mark of its own is written as a completion.
    QTest::newRow("any other kind") << 7 << QStringLiteral("x");
}

void ItemOpsTest::historyKindsHaveTheirMarks()
{
    QFETCH(int, kind);
    QFETCH(QString, mark);
    ItemOpsProject home({QStringLiteral("-----")});

    // The review mark is taken off here as well, so a caller may pass the line as it stands in the
    // list.
    QCOMPARE(historyItem(0, kind, QStringLiteral("\u00B1item")), 1);
    QCOMPARE(home.history(), BomBytes + historyLine(mark + QStringLiteral(" item")));
    QCOMPARE(historyItem(NoProject, kind, QStringLiteral("item")), 0);
}

ZORVANE_TEST_MAIN_GUILESS(ItemOpsTest)
#include "tst_itemops.moc"
