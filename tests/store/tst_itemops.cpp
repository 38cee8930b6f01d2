/*
 * Runs the operations that change a project's list (complete, move to the end, archive, edit, add)
 * against files on disk and checks what each leaves behind. Each test builds an ItemOpsProject
 * from list lines, calls an operation on its Store, then compares the list text, the history,
 * archive and list files, the project's counters and the dirty flags that the case touches. Lines
 * are addressed by position in the held text, with "-----" as the marker, "^" in front of a done
 * line and "±" in front of one marked for review. A struck line keeps its place until
 * writeListData drops it, so line numbers taken before a completion still fit after it.
 */
#include "core/clock.h"
#include "core/log.h"
#include "homeproject.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace testsupport;

namespace {

// The UTF-16LE byte-order mark. The fixture's history and archive hold just these two bytes at the
// start, so comparing with BomBytes alone means that nothing was appended.
const QByteArray BomBytes("\xFF\xFE", 2);

// The item operations start from a table with nothing to save.
class ItemOpsProject : public HomeProject {
public:
    // The flag is cleared after the base constructor has set the project up, so a projectsDirty of
    // 1 later in a test comes from the operation under test and a 0 shows that it left the table
    // alone.
    explicit ItemOpsProject(const QStringList &lines) : HomeProject(lines)
    {
        store().table.projectsDirty = 0;
    }
};

// Members are filled by position as open, total, today: {1, 21, 3} is one open item, 21 completed
// in all and 3 today. Inside QCOMPARE such a value needs its own parentheses, or the preprocessor
// splits the macro's arguments at the commas.
struct Counters {
    int open, total, today;
    bool operator==(const Counters &) const = default;
};

Counters countersOf(const ProjectRecord &record)
{
    return {record.openCount, record.completedTotal, record.completedToday};
}

// Passed as int through the data tables, so the enum itself needs no meta-type declaration.
enum Action { ActComplete, ActMoveToEnd, ActArchive, ActEdit };

// Lets one data-driven test run four actions through one call and compare the ItemChange they
// return. An edit uses the fixed text "new idea"; completing and moving share removeString and
// differ in its last argument, where 1 also appends the item again at the end.
ItemChange act(Store &store, int action, int line)
{
    if (action == ActEdit)
        return editItem(store, line, 0, QStringLiteral("new idea"));
    if (action == ActArchive)
        return archiveListItem(store, line, 0);
    return removeString(store, line, 0, action == ActMoveToEnd ? 1 : 0);
}

}  // namespace

namespace QTest {
// QCOMPARE prints this when counters differ. The text has to come from qstrdup because Qt Test
// releases it with delete[].
template<> char *toString(const Counters &c)
{
    return qstrdup(QByteArray::number(c.open) + " open, " + QByteArray::number(c.total) +
                   " total, " + QByteArray::number(c.today) + " today");
}
}  // namespace QTest

// Both types travel as columns of data tables, which store their values through Qt's meta-type
// system.
Q_DECLARE_METATYPE(Counters)
Q_DECLARE_METATYPE(ItemChange)

class ItemOpsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, and calls a slot ending in _data first to fill the
    // rows for the slot of the same name. Renaming one of a pair means renaming the other, or
    // QFETCH finds no columns.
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
    void anItemWhoseLineCannotBeWrittenStaysAsItWas_data();
    void anItemWhoseLineCannotBeWrittenStaysAsItWas();
    void theMarkerMovesWithoutItsHistoryLine();
    void linesAppendedSinceTheEndsAreTakenBack_data();
    void linesAppendedSinceTheEndsAreTakenBack();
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
    void editReplacesTheTextWhereItStandsAndKeepsItsMark_data();
    void editReplacesTheTextWhereItStandsAndKeepsItsMark();
    void historyKindsHaveTheirMarks_data();
    void historyKindsHaveTheirMarks();
};

void ItemOpsTest::completingAnItemStrikesItCountsItAndWritesAHistoryLine()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});
    Store &store = home.store();

    QCOMPARE(home.record().openCount, 2);

    removeString(store, 1, 0, 0);

    QCOMPARE(getListItem(store, 1), QStringLiteral("^a"));
    QCOMPARE(getListItem(store, 2), QStringLiteral("b"));
    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("x a")));
    // The fixture starts at 20 completed in all and 2 today. One completion takes {2, 20, 2} to
    // {1, 21, 3}.
    QCOMPARE(countersOf(home.record()), (Counters {1, 21, 3}));
    QCOMPARE(store.list.listDirty, 1);
    QCOMPARE(store.table.projectsDirty, 1);
    QVERIFY(!home.log().contains("Exception"));
}

void ItemOpsTest::completingAReviewMarkedItemReplacesTheMark()
{
    ItemOpsProject home({QStringLiteral("\u00B1b"), QStringLiteral("-----")});
    Store &store = home.store();
    // Taken before the change: "±" gives way to "^", one unit for another, so the text must come
    // out at the same size. Were the mark added in front instead, the text would grow by one and
    // the line would read "^±b".
    const qsizetype textSize = store.list.listText->size();

    removeString(store, 0, 0, 0);

    QCOMPARE(getListItem(store, 0), QStringLiteral("^b"));
    QCOMPARE(store.list.listText->size(), textSize);
    // The history line carries the bare text: neither the old review mark nor the new done mark
    // gets into it.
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
    Store &store = home.store();
    const QString textBefore = *store.list.listText;

    // Completing, moving and archiving all run on the same line before anything is compared, since
    // none of them may alter the text, a file or a counter.
    removeString(store, line, 0, 0);
    removeString(store, line, 0, 1);
    archiveListItem(store, line, 0);

    QCOMPARE(*store.list.listText, textBefore);
    QCOMPARE(home.history(), BomBytes);
    QCOMPARE(home.archive(), BomBytes);
    QCOMPARE(countersOf(home.record()), (Counters {2, 20, 2}));
    QCOMPARE(store.table.projectsDirty, 0);
}

void ItemOpsTest::completingOrArchivingTheMarkerLineChangesNothing()
{
    // The line an empty selected row stands for when the remembered line is the marker's.
    ItemOpsProject home({QStringLiteral("a"), QStringLiteral("-----"), QStringLiteral("b")});
    Store &store = home.store();
    const QString textBefore = *store.list.listText;

    // Completing and archiving refuse the marker. Moving to the end is left out here because it
    // does work on the marker, as the marker move tests show.
    removeString(store, 1, 0, 0);
    archiveListItem(store, 1, 0);

    QCOMPARE(*store.list.listText, textBefore);
    QCOMPARE(store.list.markerLine, 1);
    QCOMPARE(home.history(), BomBytes);
    QCOMPARE(home.archive(), BomBytes);
    QCOMPARE(countersOf(home.record()), (Counters {2, 20, 2}));
}

void ItemOpsTest::itemHoldingFiveHyphensStaysAnItemThroughAMarkerMove()
{
    // No backlog yet: the marker is the first line, the item below it holds five hyphens.
    const QString item = QStringLiteral("call bob ----- urgent");
    ItemOpsProject home({QStringLiteral("-----"), item, QStringLiteral("b")});
    Store &store = home.store();
    QCOMPARE(store.list.markerLine, 0);

    removeString(store, 0, 0, 1);  // the marker moves to the end
    // The move struck the old marker and appended a new one. Writing back drops the struck line,
    // so the file has the item, "b" and then the marker, followed by one zero unit (two bytes).
    QCOMPARE(writeListData(store, 0), 1);
    QCOMPARE(readBytes(home.listPath()),
             utf16File({item, QStringLiteral("b"), QStringLiteral("-----")}) + QByteArray(2, '\0'));

    QCOMPARE(getListData(store, 0, ListKindList), 2);
    QCOMPARE(store.list.markerLine, 2);
    QCOMPARE(getListItem(store, 0), item);
    QCOMPARE(getListItem(store, 1), QStringLiteral("b"));
    QCOMPARE(store.list.listDirty, 0);
}

void ItemOpsTest::moveToEndStrikesTheItemAndAppendsItAgain_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("moved");
    QTest::newRow("plain item") << QStringLiteral("call Anna") << QStringLiteral("call Anna");
    // The review mark goes when the item moves: both the struck line and the new copy are built
    // from "call Anna" without it.
    QTest::newRow("review-marked item")
        << QStringLiteral("\u00B1call Anna") << QStringLiteral("call Anna");
}

void ItemOpsTest::moveToEndStrikesTheItemAndAppendsItAgain()
{
    QFETCH(QString, item);
    QFETCH(QString, moved);
    ItemOpsProject home({item, QStringLiteral("-----"), QStringLiteral("b")});
    Store &store = home.store();

    removeString(store, 0, 0, 1);

    QCOMPARE(getListItem(store, 0), QStringLiteral("^call Anna"));
    QCOMPARE(getListItem(store, 3), moved);
    QCOMPARE(getListItem(store, 4), QString());
    QCOMPARE(listLineCount(store), 5);
    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("\u00BB call Anna")));
    // A move counts as a completion and an addition: open goes 2 to 1 and back to 2, while the
    // totals rise from 20 to 21 and from 2 to 3.
    QCOMPARE(countersOf(home.record()), (Counters {2, 21, 3}));
    QCOMPARE(store.list.listItemCount, 3);
    QCOMPARE(store.list.listDirty, 1);
}

void ItemOpsTest::moveToEndKeepsALongItemWhole()
{
    // 299 letters and a closing "!" make 300 units, so a copy that loses even its last unit is
    // told from a whole one.
    const QString item = QString(299, QLatin1Char('m')) + QLatin1Char('!');
    ItemOpsProject home({QStringLiteral("-----"), item});
    Store &store = home.store();

    removeString(store, 1, 0, 1);

    QCOMPARE(wholeListLine(store, 2), item);
    // The history line takes just the first 259 units of the item, so the "!" is missing there,
    // while the list and its file keep all 300.
    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("\u00BB ") + item.left(259)));
    QCOMPARE(writeListData(store, 0), 1);
    QCOMPARE(readBytes(home.listPath()),
             utf16File({QStringLiteral("-----"), item}) + QByteArray(2, '\0'));
}

void ItemOpsTest::archivingCopiesTheItemAndCompletesIt()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("\u00B1old idea")});
    Store &store = home.store();

    archiveListItem(store, 1, 0);

    // An archive line is the item's text and a line end, with no time and no mark, unlike a
    // history line.
    QCOMPARE(home.archive(), BomBytes + utf16(QStringLiteral("old idea\r\n")));
    // Archiving leaves two history lines in this order: "a" for the copy into the archive, then
    // "x" for the completion that follows it.
    QCOMPARE(home.history(),
             BomBytes + historyLine(QStringLiteral("a old idea")) +
                 historyLine(QStringLiteral("x old idea")));
    QCOMPARE(getListItem(store, 1), QStringLiteral("^old idea"));
    QCOMPARE(countersOf(home.record()), (Counters {0, 21, 3}));
    QCOMPARE(store.list.listDirty, 1);
}

// An item is in the list or where its action put it, never in neither: when
// a line of the action cannot be written, the item stays open and nothing of
// the action is left in any file or counter.
void ItemOpsTest::anItemWhoseLineCannotBeWrittenStaysAsItWas_data()
{
    QTest::addColumn<int>("action");
    // Names what stands in the way: "history" and "archive" put a folder where that file was, "no
    // archive" just removes the file.
    QTest::addColumn<QString>("unwritable");
    QTest::addColumn<ItemChange>("told");
    QTest::newRow("completed, history a folder")
        << int(ActComplete) << "history" << ItemChange::HistoryNotWritten;
    QTest::newRow("moved to the end, history a folder")
        << int(ActMoveToEnd) << "history" << ItemChange::HistoryNotWritten;
    QTest::newRow("archived, archive a folder")
        << int(ActArchive) << "archive" << ItemChange::ArchiveNotWritten;
    // A missing archive is an error and is not created, whereas a missing history file is created
    // by its first line.
    QTest::newRow("archived, archive missing")
        << int(ActArchive) << "no archive" << ItemChange::ArchiveNotWritten;
    // The archive line was written first: it is taken back again.
    QTest::newRow("archived, history a folder")
        << int(ActArchive) << "history" << ItemChange::HistoryNotWritten;
    QTest::newRow("edited, history a folder")
        << int(ActEdit) << "history" << ItemChange::HistoryNotWritten;
}

void ItemOpsTest::anItemWhoseLineCannotBeWrittenStaysAsItWas()
{
    QFETCH(int, action);
    QFETCH(QString, unwritable);
    QFETCH(ItemChange, told);
    // The review mark is there to show that a failed action puts back the line exactly, mark
    // included.
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("±old idea")});
    Store &store = home.store();
    // With a line already in the archive, taking back the new one must cut the file to its former
    // length. Emptying the file or leaving the byte-order mark alone would lose "archived before"
    // and fail the comparison.
    writeBytes(home.archivePath(), BomBytes + utf16(QStringLiteral("archived before\r\n")));
    const QString path = unwritable == u"history" ? home.historyPath() : home.archivePath();
    QVERIFY(QFile::remove(path));
    if (unwritable != u"no archive")
        makeNotAFile(path, NotAFile::Folder);
    // The snapshot is taken after the folder is put in place or the file removed, so any later
    // difference comes from the action.
    const FolderFiles before = folderFiles(home.dir());
    const QString textBefore = *store.list.listText;

    QCOMPARE(act(store, action, 1), told);

    QCOMPARE(*store.list.listText, textBefore);
    QCOMPARE(folderFiles(home.dir()), before);
    QCOMPARE(countersOf(home.record()), (Counters {1, 20, 2}));
    QCOMPARE(store.table.projectsDirty, 0);
    // Once the file can be written, the same action goes through.
    if (unwritable != u"no archive")
        QVERIFY(QDir(path).removeRecursively());
    // The archive has to be put back by hand since archiving does not create it. The history may
    // stay missing: the action creates it.
    if (unwritable != u"history")
        writeBytes(path, BomBytes);
    QCOMPARE(act(store, action, 1), ItemChange::Made);
    // An edit keeps the review mark in front of the new text, while the other three actions
    // replace it with the done mark.
    QCOMPARE(getListItem(store, 1),
             action == ActEdit ? QStringLiteral("±new idea") : QStringLiteral("^old idea"));
}

// The marker is no item: it moves to the end whether or not its history line is written.
void ItemOpsTest::theMarkerMovesWithoutItsHistoryLine()
{
    ItemOpsProject home({QStringLiteral("a"), QStringLiteral("-----"), QStringLiteral("b")});
    Store &store = home.store();
    QVERIFY(QFile::remove(home.historyPath()));
    makeNotAFile(home.historyPath(), NotAFile::Folder);

    QCOMPARE(removeString(store, 1, 0, 1), ItemChange::Made);
    QCOMPARE(getListItem(store, 1), QStringLiteral("^-----"));
    QCOMPARE(getListItem(store, 3), QStringLiteral("-----"));
}

// What a change appended to the history and archive goes again; a history
// the change created goes with its lines.
void ItemOpsTest::linesAppendedSinceTheEndsAreTakenBack_data()
{
    QTest::addColumn<bool>("historyExisted");
    QTest::newRow("history there before") << true;
    QTest::newRow("history created by the change") << false;
}

void ItemOpsTest::linesAppendedSinceTheEndsAreTakenBack()
{
    QFETCH(bool, historyExisted);
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});
    Store &store = home.store();
    if (!historyExisted)
        QVERIFY(QFile::remove(home.historyPath()));
    const FolderFiles before = folderFiles(home.dir());
    // The ends must be read before the change, as they are the lengths the files are later cut
    // back to.
    const LineFileEnds ends = lineFileEnds(store, 0);
    // The end is a byte position: 2 is a file holding just its byte-order mark, and -1 stands for
    // a file that does not exist, which tells takeBackLinesSince to remove it rather than cut it.
    QCOMPARE(ends.history, historyExisted ? 2 : -1);
    QCOMPARE(ends.archive, 2);

    // Together the two actions append one archive line and three history lines: "a" and "x" for
    // the archived item, "x" for the completed one.
    QCOMPARE(archiveListItem(store, 1, 0), ItemChange::Made);
    QCOMPARE(removeString(store, 2, 0, 0), ItemChange::Made);
    QVERIFY(folderFiles(home.dir()) != before);
    QVERIFY(takeBackLinesSince(store, 0, ends));
    QCOMPARE(folderFiles(home.dir()), before);
    // Taking back a second time finds nothing past the ends, or no history file at all, and still
    // succeeds.
    QVERIFY(takeBackLinesSince(store, 0, ends));
}

void ItemOpsTest::archivingIntoAnEmptyArchiveFileStartsItWithTheByteOrderMark()
{
    ItemOpsProject home({QStringLiteral("-----")});
    Store &store = home.store();
    // A file of no bytes, not even the byte-order mark: the first archive line has to bring the
    // mark with it.
    writeBytes(home.archivePath(), QByteArray());

    QCOMPARE(archiveItem(store, 0, QStringLiteral("old idea")), 1);
    // Without a project there is no archive to write to: the result is 0, and the comparison below
    // shows one line, not two.
    QCOMPARE(archiveItem(store, NoProject, QStringLiteral("old idea")), 0);

    QCOMPARE(home.archive(), BomBytes + utf16(QStringLiteral("old idea\r\n")));
}

void ItemOpsTest::addingToATextNotEndingInLineEndStartsANewLine()
{
    ItemOpsProject home({QStringLiteral("-----")});
    Store &store = home.store();
    // The text is set directly, with no line end after "c". The line positions found for the
    // former text no longer fit it and must be cleared, or lines would be looked up at the wrong
    // places.
    store.list.listText = QStringLiteral("\uFEFF-----\r\nc");
    store.list.lineStarts.clear();

    addStringToEnd(store, 0, QStringLiteral("d"));

    // A line end is put between "c" and "d" first; otherwise the two would join into one item
    // "cd".
    QCOMPARE(*store.list.listText, QStringLiteral("\uFEFF-----\r\nc\r\nd\r\n"));
    QCOMPARE(getListItem(store, 1), QStringLiteral("c"));
    QCOMPARE(getListItem(store, 2), QStringLiteral("d"));
    // Just the added item is counted: the count goes from 0 to 1, although "c" also came into the
    // text by hand.
    QCOMPARE(home.record().openCount, 1);
    QCOMPARE(store.list.listItemCount, 1);
    QCOMPARE(store.list.listDirty, 1);
    QCOMPARE(store.table.projectsDirty, 1);
}

void ItemOpsTest::addingAnEmptyTextChangesNothing()
{
    ItemOpsProject home({QStringLiteral("-----")});
    Store &store = home.store();
    // With tracing on, an addition writes a trace line, so an empty log shows that an empty text
    // is turned away before that point.
    setTracing(true);
    const QString textBefore = *store.list.listText;

    addStringToEnd(store, 0, QString());

    QCOMPARE(*store.list.listText, textBefore);
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(home.record().openCount, 0);
    QVERIFY(home.log().isEmpty());
}

void ItemOpsTest::itemThatBeginsWithTheDoneMarkStaysOpenThroughAWriteBack_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("moveToEnd");
    QTest::newRow("typed as a new item") << QString() << false;
    // Taking the review mark off leaves "^2 is the exponent", which would read as a done line and
    // be dropped at the next write-back.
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
    Store &store = home.store();
    const int openBefore = home.record().openCount;

    if (moveToEnd)
        removeString(store, 1, 0, 1);
    else
        addStringToEnd(store, 0, QStringLiteral("^2 is the exponent"));
    const int added = listLineCount(store) - 2;
    QVERIFY(!getListItem(store, added)->startsWith(DoneMark));

    QCOMPARE(writeListData(store, 0), 1);
    // Both rows end at 1: a typed item raises 0 to 1, and a moved one leaves 1 as it was. A count
    // of 0 would mean that the item was taken for done and lost.
    QCOMPARE(getListData(store, 0, ListKindList), openBefore + (moveToEnd ? 0 : 1));
    QVERIFY(getListItem(store, store.list.listItemCount)->endsWith(u"^2 is the exponent"));
}

void ItemOpsTest::addingForNoProjectCountsNothing()
{
    ItemOpsProject home({QStringLiteral("-----")});
    Store &store = home.store();

    // The text held is changed with any project number, but NoProject and -1 have no record to
    // count in: listDirty is set while projectsDirty stays 0.
    addStringToEnd(store, NoProject, QStringLiteral("d"));
    addStringToEnd(store, -1, QStringLiteral("e"));

    QCOMPARE(getListItem(store, 1), QStringLiteral("d"));
    QCOMPARE(getListItem(store, 2), QStringLiteral("e"));
    QCOMPARE(home.record().openCount, 0);
    QCOMPARE(store.table.projectsDirty, 0);
    QCOMPARE(store.list.listDirty, 1);
}

void ItemOpsTest::firstHistoryLineCreatesTheFileWithByteOrderMark()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    QVERIFY(QFile::remove(home.historyPath()));

    removeString(store, 1, 0, 0);

    QCOMPARE(home.history(), BomBytes + historyLine(QStringLiteral("x a")));
}

void ItemOpsTest::historyLineAfterATornOneIsWholeAndReadable()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    // Ends in a single byte, half a UTF-16 unit. A line appended right after it would be shifted
    // by one byte and every unit of it would read wrongly.
    writeBytes(home.historyPath(), BomBytes + utf16(QStringLiteral("05.03,14:00 - x to")) + "r");

    removeString(store, 1, 0, 0);
    // Written back first because the history is read into the same list text, replacing the list
    // held there.
    QCOMPARE(writeListData(store, 0), 1);

    QCOMPARE(getListData(store, 0, ListKindHistory), 1);
    QCOMPARE(getListItem(store, 1), QStringLiteral("05.03,14:07 - x a"));
}

void ItemOpsTest::historyAndArchiveThatAreFifosAreNotWaitedOn()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    // Opening a FIFO waits until something opens its other end, and nothing does here: code that
    // just opened the path would hang the test instead of failing it.
    for (const QString &path : {home.historyPath(), home.archivePath()}) {
        QVERIFY(QFile::remove(path));
        makeNotAFile(path, NotAFile::Fifo);
    }
    QCOMPARE(historyItem(store, 0, HistoryCompleted, QStringLiteral("a")), 0);
    QCOMPARE(archiveItem(store, 0, QStringLiteral("a")), 0);
    // Both files are unwritable, and the result names the archive since its line is the first to
    // be written.
    QCOMPARE(archiveListItem(store, 1, 0), ItemChange::ArchiveNotWritten);
    QCOMPARE(removeString(store, 1, 0, 0), ItemChange::HistoryNotWritten);
    QCOMPARE(getListItem(store, 1), QStringLiteral("a"));
}

void ItemOpsTest::countersAtTheEndsOfInt32StayThere_data()
{
    QTest::addColumn<bool>("complete");  // else add
    QTest::addColumn<Counters>("before");
    QTest::addColumn<Counters>("after");
    constexpr int32_t max = INT32_MAX;
    constexpr int32_t min = INT32_MIN;
    // Each counter stops at its own limit: the totals stay at the maximum while the open count
    // still goes from 5 to 4.
    QTest::newRow("completing at the largest totals")
        << true << Counters {5, max, max} << Counters {4, max, max};
    // The other way round: the open count cannot go lower, but the completion still counts, 7 to 8
    // and 1 to 2.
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
    Store &store = home.store();
    // Set in the record after the fixture is built, as no list of lines could lead to such counts.
    home.record().openCount = before.open;
    home.record().completedTotal = before.total;
    home.record().completedToday = before.today;
    if (complete)
        removeString(store, 1, 0, 0);
    else
        addStringToEnd(store, 0, QStringLiteral("b"));
    QCOMPARE(countersOf(home.record()), after);
    // Stopping at a limit is no exception: it leaves no note, so the log file is not even created.
    QVERIFY(!QFileInfo::exists(home.logPath()));
}

void ItemOpsTest::completingThenAddingLeavesTheOpenCountWhereItWas()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});
    Store &store = home.store();
    QCOMPARE(home.record().openCount, 2);

    removeString(store, 1, 0, 0);
    addStringToEnd(store, 0, QStringLiteral("c"));

    QCOMPARE(home.record().openCount, 2);
    // The struck "a" is not counted, which is why this is 2 while the text still has 3 item lines.
    QCOMPARE(store.list.listItemCount, 2);
    // Item lines "^a", "b" and "c" are still in the text, below the marker.
    QCOMPARE(listLineCount(store) - 2, 3);
}

void ItemOpsTest::operationsWithNoTextHeldWriteTheirExceptionNotes()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    // From here on there is no list text to work on, and each operation must end with a note in
    // the log, leaving the files and counters as they are.
    releaseListText(store);

    addStringToEnd(store, 0, QStringLiteral("d"));
    removeString(store, 1, 0, 0);
    archiveListItem(store, 1, 0);

    const QList<QByteArray> lines = home.log().split('\n');
    // Three notes end in CR LF, so splitting at LF gives three parts that still end in "\r" and an
    // empty fourth.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(" - ** Exception: addStringToEnd **\r"));
    // Completing and archiving both look the item up before anything else is written, so their
    // notes name getListItem and not the operation called.
    QVERIFY(lines[1].endsWith(" - ** Exception: getListItem **\r"));
    QVERIFY(lines[2].endsWith(" - ** Exception: getListItem **\r"));
    QVERIFY(!listTextHeld(store));
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(countersOf(home.record()), (Counters {1, 20, 2}));
    QCOMPARE(home.history(), BomBytes);
    QCOMPARE(home.archive(), BomBytes);
}

void ItemOpsTest::operationsWriteTheirTraceLinesWhileLoggingIsOn()
{
    ItemOpsProject home({QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    setTracing(true);

    addStringToEnd(store, 0, QStringLiteral("d"));
    archiveListItem(store, 1, 0);

    const QList<QByteArray> lines = home.log().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(" - addStringToEnd\r"));
    QVERIFY(lines[1].endsWith(" - archiveItem\r"));
    QVERIFY(lines[2].endsWith(" - removeString\r"));
}

// The line keeps its place, its mark (struck here, in the file, for review)
// and every counter; the lines after it, an append after it and the
// write-back follow. What is no item, or no change, changes nothing.
void ItemOpsTest::editReplacesTheTextWhereItStandsAndKeepsItsMark_data()
{
    // Lines refer to the list in the test: 0 is the marker, 1 to 5 are a1 to a5. The edited column
    // holds the whole line with its mark, the history column the text after the time.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("edited");  // empty: nothing changes
    QTest::addColumn<QString>("history");
    QTest::newRow("review mark in the file") << 1 << "a1 fixed"
                                             << "±a1 fixed"
                                             << "e a1 \u2192 a1 fixed";
    // The typed "a2" has no mark, yet the line stays done: the mark belongs to the line and is put
    // in front of the new text.
    QTest::newRow("done in the file") << 2 << "a2"
                                      << "^a2"
                                      << "e a2 done \u2192 a2";
    QTest::newRow("struck here") << 3 << "a3, longer than it was"
                                 << "^a3, longer than it was"
                                 << "e a3 \u2192 a3, longer than it was";
    // An item is one line, so CR and LF each turn into a blank: "a\r\nb" becomes "a  b" with two
    // blanks, and the lines below keep their numbers.
    QTest::newRow("line breaks become blanks") << 4 << "a\r\nb"
                                               << "a  b"
                                               << "e a4 \u2192 a  b";
    // A blank goes in front, since "^x" at the start of a line would read as a done item "x". The
    // history shows the text with that blank.
    QTest::newRow("the done mark in front stays text") << 4 << "^x"
                                                       << " ^x"
                                                       << "e a4 \u2192  ^x";
    // The same blank keeps the item from being read as a second marker.
    QTest::newRow("a text that is the marker") << 4 << "-----"
                                               << " -----"
                                               << "e a4 \u2192  -----";
    QTest::newRow("the same text") << 4 << "a4"
                                   << ""
                                   << "";
    // A text of blanks counts as empty, so an edit cannot be used to make an item vanish.
    QTest::newRow("an empty text") << 4 << " "
                                   << ""
                                   << "";
    QTest::newRow("the marker line") << 0 << "x"
                                     << ""
                                     << "";
    QTest::newRow("past the end") << 9 << "x"
                                  << ""
                                  << "";
}

void ItemOpsTest::editReplacesTheTextWhereItStandsAndKeepsItsMark()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, edited);
    QFETCH(QString, history);
    const QStringList lines = {"-----", "±a1", "^a2 done", "a3", "a4", "a5"};
    ItemOpsProject home(lines);
    Store &store = home.store();
    // Strikes "a3" in memory, next to "a2", which was done in the file already. The history and
    // counters are noted after this, so its own line and count are not taken for the edit's.
    QCOMPARE(removeString(store, 3, 0, 0), ItemChange::Made);
    const QByteArray historyBefore = home.history();
    const Counters counters = countersOf(home.record());
    QStringList expected;
    // Includes the empty line after the last line end, so an edit that added or lost a line would
    // show in the comparison too.
    for (int i = 0; i < listLineCount(store); ++i)
        expected << getListItem(store, i).value_or(QString());

    const ItemChange change = editItem(store, line, 0, text);

    if (edited.isEmpty()) {
        QCOMPARE(change, ItemChange::NoItem);
        QCOMPARE(home.history(), historyBefore);
    } else {
        QCOMPARE(change, ItemChange::Made);
        // Just this entry may differ; the lines after it must read the same even when the new text
        // is longer or shorter than the old.
        expected[line] = edited;
        QCOMPARE(home.history(), historyBefore + historyLine(history));
        QCOMPARE(store.list.listDirty, 1);
    }
    QStringList now;
    for (int i = 0; i < listLineCount(store); ++i)
        now << getListItem(store, i).value_or(QString());
    QCOMPARE(now, expected);
    // An edit is neither a completion nor an addition, so all three counters stay.
    QCOMPARE(countersOf(home.record()), counters);
    QCOMPARE(store.list.markerLine, 0);
    addStringToEnd(store, 0, QStringLiteral("a6"));
    QCOMPARE(getListItem(store, 6), QStringLiteral("a6"));

    // Written back, the done lines go and the edited one is where it stood.
    QCOMPARE(writeListData(store, 0), 1);
    QStringList written;
    // Builds the file expected on disk: done lines and the empty last line are left out. The
    // edited " ^x" begins with a blank, not with "^", and so stays in.
    for (const QString &item : expected + QStringList {"a6"}) {
        if (!item.startsWith(u'^') && !item.isEmpty())
            written << item;
    }
    QCOMPARE(readBytes(home.listPath()), utf16File(written) + QByteArray(2, '\0'));
}

void ItemOpsTest::historyKindsHaveTheirMarks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mark");
    QTest::newRow("completed") << int(HistoryCompleted) << QStringLiteral("x");
    QTest::newRow("moved to the end") << int(HistoryMovedToEnd) << QStringLiteral("\u00BB");
    QTest::newRow("archived") << int(HistoryArchived) << QStringLiteral("a");
    QTest::newRow("undone") << int(HistoryUndone) << QStringLiteral("\u00AB");
    QTest::newRow("edited") << int(HistoryEdited) << QStringLiteral("e");
    // A kind without a mark of its own is written like a completed one.
    QTest::newRow("any other kind") << 7 << QStringLiteral("x");
}

void ItemOpsTest::historyKindsHaveTheirMarks()
{
    QFETCH(int, kind);
    QFETCH(QString, mark);
    ItemOpsProject home({QStringLiteral("-----")});
    Store &store = home.store();

    // The review mark in front of the given text is left out of the line, whatever the kind.
    QCOMPARE(historyItem(store, 0, kind, QStringLiteral("\u00B1item")), 1);
    QCOMPARE(home.history(), BomBytes + historyLine(mark + QStringLiteral(" item")));
    QCOMPARE(historyItem(store, NoProject, kind, QStringLiteral("item")), 0);
}

ZORVANE_TEST_MAIN_GUILESS(ItemOpsTest)
#include "tst_itemops.moc"
