/*
 * Tests how list, history and archive texts of a project are loaded, held, edited and written
 * back. A test puts a file into its own data folder, loads it with getListData, edits the text
 * held in store.list, writes it back through writeListData, a further getListData, closeListText
 * or writeBackUnsavedLists, and compares the file bytes. One Store holds a single text at a time,
 * so loading another text first deals with the one held. The later tests repeat this with writes
 * on a writer thread, where an outcome counts only once finishListWrites or the event loop has
 * taken it in.
 */
#include "core/log.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <tuple>

using namespace testsupport;

namespace {

// The length is given because a plain C string would end at its first zero byte and leave the
// array empty. The two bytes are one U+0000 in UTF-16, which a write-back puts after the last
// line; the tests add it to the expected bytes.
const QByteArray Nul2("\0\0", 2);
const QChar Bom(0xFEFF);

// Puts the records straight into the table, without a project file. The count is set together with
// the records, as the range of valid project indexes in these tests follows from the names given
// here. Earlier records are replaced as a whole.
void holdProjects(Store &store, const QStringList &names)
{
    std::vector<ProjectRecord> records;
    for (const QString &name : names) {
        ProjectRecord record;
        record.setName(name);
        records.push_back(record);
    }
    store.table.projects = records;
    store.table.projectCount = int(records.size());
}

ProjectRecord &record(Store &store, int project)
{
    // The table must already hold records and the index must be in range: neither the dereference
    // nor operator[] checks anything.
    return (*store.table.projects)[size_t(project)];
}

QByteArray goldenFile(const QString &name)
{
    return readBytes(QStringLiteral(ZORVANE_TEST_DATA "/listtext/") + name);
}

QStringList heldLines(Store &store)
{
    QStringList lines;
    for (int line = 0; line < listLineCount(store); ++line)
        lines.append(getListItem(store, line).value_or(QStringLiteral("<none>")));
    return lines;
}

QByteArray logBytes(const DataDirFixture &data)
{
    return readBytes(data.path(QStringLiteral("Zorvane.log")));
}

// What the held list looks like from outside, and the file under it.
struct HeldState {
    QStringList lines;
    int markerLine = 0;
    int itemCount = 0;
    int dirty = 0;
    int openCount = 0;
    QByteArray file;

    // Compares the members one after the other, the file bytes included, so a member added later
    // is compared without further work here.
    bool operator==(const HeldState &) const = default;
};

HeldState heldState(DataDirFixture &data)
{
    Store &store = data.store;
    // The values are matched to the members by position. Four of them are plain ints in a row, so
    // a changed order in the struct would still compile and put the numbers in the wrong places.
    return HeldState {heldLines(store),           store.list.markerLine,
                      store.list.listItemCount,   store.list.listDirty,
                      record(store, 0).openCount, readBytes(data.path(QStringLiteral("Home.txt")))};
}

// Gives the text for a failed comparison. The file bytes are not part of it, so two states that
// differ in the file alone are described with the same words.
QByteArray describe(const HeldState &state)
{
    return QStringLiteral("lines %1, marker %2, count %3, dirty %4, open %5")
        .arg(state.lines.join(QLatin1Char('|')))
        .arg(state.markerLine)
        .arg(state.itemCount)
        .arg(state.dirty)
        .arg(state.openCount)
        .toUtf8();
}

// Writes to the list file on the writer thread while it lives.
struct WritesInBackground {
    // Switches background writing on for the given store and off again in the destructor, so a
    // test that returns early at a failed check leaves it off too. The store is held by reference
    // and must outlive this object. Copying is deleted because the end of a copy would switch the
    // writing off while the first object still lives.
    explicit WritesInBackground(Store &store) : store(store)
    {
        setListWritesInBackground(store, true);
    }
    ~WritesInBackground() { setListWritesInBackground(store, false); }
    WritesInBackground(const WritesInBackground &) = delete;
    WritesInBackground &operator=(const WritesInBackground &) = delete;

    Store &store;
};

// "Home" with the list "-----", "a", "b" held, "a" struck and the list changed,
// written on the writer thread while it lives.
struct StruckHomeList {
    // The members below are ready before this body runs, so the writer thread is already in use
    // here. The body leaves "-----", "^a", "b" held and the file still with a plain "a". Nothing
    // is written yet: that starts when a test calls getListData or closeListText.
    StruckHomeList()
    {
        holdProjects(store, {QStringLiteral("Home")});
        writeBytes(listPath,
                   utf16File({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")}));
        getListData(store, 0, ListKindList);
        insertAtLineStart(store, 1, DoneMark);
        // The tests set this flag themselves after an edit. It is what makes the next getListData
        // write the text back before it goes on.
        store.list.listDirty = 1;
    }

    // The order of these members matters. The store reference and the path are taken from data,
    // and background needs the store. They are destroyed in reverse, so background writing is
    // switched off while the store still exists.
    DataDirFixture data;
    Store &store = data.store;
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    WritesInBackground background {store};
};

using Edits = std::function<void(Store &)>;

}  // namespace

// Makes the function type known to the meta-type system, so that a test table can have columns of
// it. The macro specialises a template of Qt, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Edits)

class ListTextTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls the private slots in the order they are declared. A slot whose name ends in
    // _data is not a test: it fills the table for the slot of the same name, which then runs once
    // for each row. Renaming one of the two without the other breaks that link.
    void listWithMarkerIsCountedAndGivenByLine();
    void listFileBytesAreReadBackAsTheirLines();
    void listFileOfANewProjectHoldsNoItems();
    void missingMarkerIsAppendedAsALineOfItsOwn_data();
    void missingMarkerIsAppendedAsALineOfItsOwn();
    void onlyALineOfExactlyFiveHyphensIsTheMarker_data();
    void onlyALineOfExactlyFiveHyphensIsTheMarker();
    void historyOfOnlyTheByteOrderMarkCountsMinusOneAndGetsNoMarker();
    void writeBackDropsDoneLinesAndEndsWithTerminator();
    void doneLastLineWithoutLineEndIsDroppedWithTheTerminator();
    void listWithoutByteOrderMarkKeepsALeadingU_FEFFOfItsFirstKeptLine();
    void longLinesAreCutInTheCopyOnlyAndWrittenBackWhole();
    void oddFilesLoadByTheLoaderRulesAndWriteBackWithNothingLost_data();
    void oddFilesLoadByTheLoaderRulesAndWriteBackWithNothingLost();
    void lineEndsAndMarkerAreFoundAtEveryPosition();
    void historyAndArchiveLoadWithTheSameRules();
    void missingListFileOpensAsEmptyChangedList();
    void missingHistoryFileHoldsNoText();
    void fileThatCannotBeReadHoldsNoTextAndIsNeverOverwritten_data();
    void fileThatCannotBeReadHoldsNoTextAndIsNeverOverwritten();
    void linkInAFilesPlaceIsNeitherReadNorWrittenThrough_data();
    void linkInAFilesPlaceIsNeitherReadNorWrittenThrough();
    void failedWriteBackKeepsTheTextHeldAndChanged();
    void pendingWriteBackGoesToTheProjectTheTextBelongsTo();
    void pendingWriteBackThatFailsWaitsAndTheOtherListIsLoaded();
    void projectOutOfRangeLoadsNothingAndKeepsTheHeldText();
    void getListItemWithNoTextWritesTheExceptionNote();
    void traceLinesAreWrittenOnlyWhileLoggingIsOn();
    void editsKeepEveryLaterLineInPlace();
    void markingManyLinesAtOnceGivesWhatMarkingThemOneByOneGives();
    void largeListLoadsAndWritesBackWhole();
    void writeBackOfTheHeldListKeepsWhatLoadingItAgainGives_data();
    void writeBackOfTheHeldListKeepsWhatLoadingItAgainGives();
    void twoMarksOnOneLineStandInFrontOfEachOther();
    void reviewMarksOfABacklogReadAsIfPutInLineByLine_data();
    void reviewMarksOfABacklogReadAsIfPutInLineByLine();
    void backgroundWriteStoresTheTextAsItWasWhenWritten();
    void backgroundWriteThatFailsLeavesTheListChangedForTheNextWriteBack();
    void backgroundWritesReachTheDiskInOrderBeforeARelease();
    void closingWriteLetsTheListGoAtOnceAndStoresItWithoutItsDoneLines();
    void closingWriteThatFailsWaitsToBeSavedAndTellsTheEventLoop();
    void listThatWaitsToBeSavedLetsAnotherListBeLoaded();
};

void ListTextTest::listWithMarkerIsCountedAndGivenByLine()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")),
               goldenFile(QStringLiteral("worked_example.txt")));

    QCOMPARE(getListData(store, 0, ListKindList), 3);

    QCOMPARE(store.list.markerLine, 2);
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(store.listState(projectKey(QStringLiteral("Home"))), ListState::Open);
    QCOMPARE(store.listState(projectKey(QStringLiteral("Work"))), ListState::Closed);
    QCOMPARE(getListItem(store, 0), QStringLiteral("a"));
    QCOMPARE(getListItem(store, 2), QStringLiteral("-----"));
    QCOMPARE(getListItem(store, 3), QStringLiteral("c"));
    QCOMPARE(getListItem(store, 4), QString());
    QVERIFY(getListItem(store, 4).has_value());
    QCOMPARE(getListItem(store, 5), std::nullopt);
    QCOMPARE(getListItem(store, -1), std::nullopt);
    QCOMPARE(record(store, 0).openCount, 3);
    // Loading stored the count of 3 in the project's record, and that change marks the project
    // table as changed, though the list itself is not.
    QCOMPARE(store.table.projectsDirty, 1);
}

void ListTextTest::listFileBytesAreReadBackAsTheirLines()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    // No lines still give a byte-order mark, so the result is two bytes and not an empty array.
    QCOMPARE(listFileBytes({}), QByteArray("\xFF\xFE", 2));
    // The lines cover an empty one, the marker and a character outside the basic plane, which
    // takes two UTF-16 units. The views passed on below point into this list, so it has to stay
    // alive while the bytes are made.
    const QStringList lines = {QStringLiteral("a"), QString(), QStringLiteral("-----"),
                               QStringLiteral("\U0001F600 b")};
    const QByteArray bytes = listFileBytes(QList<QStringView>(lines.begin(), lines.end()));
    QCOMPARE(bytes, utf16File(lines));

    writeBytes(data.path(QStringLiteral("Home.txt")), bytes);
    QCOMPARE(getListData(store, 0, ListKindList), 3);
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(heldLines(store), lines + QStringList {QString()});
}

void ListTextTest::listFileOfANewProjectHoldsNoItems()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    // A stale count: loading must replace the 4 by the 0 that the file gives.
    record(store, 0).openCount = 4;
    const QByteArray newList = utf16File({QStringLiteral("-----")});
    // Two bytes of byte-order mark, five hyphens of two bytes and a CR LF of four make 2 + 10 + 4
    // = 16. There is no U+0000 at the end, unlike in a file that a write-back has stored.
    QCOMPARE(newList.size(), 16);
    writeBytes(data.path(QStringLiteral("Home.txt")), newList);

    QCOMPARE(getListData(store, 0, ListKindList), 0);

    QCOMPARE(store.list.markerLine, 0);
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(record(store, 0).openCount, 0);
    QCOMPARE(getListItem(store, 0), QStringLiteral("-----"));
}

void ListTextTest::missingMarkerIsAppendedAsALineOfItsOwn_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("last line ends in CR LF")
        << utf16File({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Without a line end after "c" the marker could join it as "c-----" and would then be no
    // marker. The loader ends the line first, so both rows give the same held text.
    QTest::newRow("last line c without CR LF")
        << QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("a\r\nb\r\nc"));
}

void ListTextTest::missingMarkerIsAppendedAsALineOfItsOwn()
{
    QFETCH(QByteArray, file);
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")), file);

    QCOMPARE(getListData(store, 0, ListKindList), 3);

    QCOMPARE(*store.list.listText, QString(Bom) + QStringLiteral("a\r\nb\r\nc\r\n-----\r\n"));
    QCOMPARE(store.list.markerLine, 3);
    QCOMPARE(store.list.listDirty, 1);
    QCOMPARE(getListItem(store, 2), QStringLiteral("c"));
}

void ListTextTest::onlyALineOfExactlyFiveHyphensIsTheMarker_data()
{
    QTest::addColumn<QString>("text");  // held as it stands, after the byte-order mark
    QTest::addColumn<int>("markerLine");
    QTest::addColumn<int>("dirty");  // 1: no marker was found, one was appended
    QTest::newRow("item holding five hyphens above the marker")
        << QStringLiteral("a\r\ncall bob ----- urgent\r\n-----\r\nc\r\n") << 2 << 0;
    QTest::newRow("item beginning with five hyphens")
        << QStringLiteral("-----x\r\n-----\r\n") << 1 << 0;
    QTest::newRow("item ending in five hyphens") << QStringLiteral("x-----\r\n-----\r\n") << 1 << 0;
    QTest::newRow("six hyphens") << QStringLiteral("------\r\n-----\r\n") << 1 << 0;
    QTest::newRow("struck marker") << QStringLiteral("^-----\r\na\r\n-----\r\n") << 2 << 0;
    QTest::newRow("marker as the first line") << QStringLiteral("-----\r\na\r\n") << 0 << 0;
    QTest::newRow("marker as a last line without line end")
        << QStringLiteral("a\r\n-----") << 1 << 0;
    QTest::newRow("only lines holding hyphens: marker appended")
        << QStringLiteral("call bob ----- urgent\r\n----- \r\n") << 2 << 1;
}

void ListTextTest::onlyALineOfExactlyFiveHyphensIsTheMarker()
{
    QFETCH(QString, text);
    QFETCH(int, markerLine);
    QFETCH(int, dirty);
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    // The text is set directly and getListItemCount is called on it, so the loader has no part in
    // this. That is how the row without a last line end can be tested as it stands, since the
    // loader would add the line end.
    store.list.listText = QString(Bom) + text;
    store.list.listDirty = 0;

    getListItemCount(store, ListKindList);

    QCOMPARE(store.list.markerLine, markerLine);
    QCOMPARE(getListItem(store, markerLine), QStringLiteral("-----"));
    QCOMPARE(store.list.listDirty, dirty);
    releaseListText(store);
}

void ListTextTest::historyOfOnlyTheByteOrderMarkCountsMinusOneAndGetsNoMarker()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home_History.txt")), QByteArray("\xFF\xFE", 2));

    // With a byte-order mark and nothing else there are no line ends, so the count is 0 - 1 = -1.
    // That differs from the 0 for a history that has no file, where no text is held. The marker
    // belongs to lists and is not added to a history.
    QCOMPARE(getListData(store, 0, ListKindHistory), -1);

    QCOMPARE(*store.list.listText, QString(Bom));
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(listLineCount(store), 0);
    QCOMPARE(getListItem(store, 0), std::nullopt);
}

void ListTextTest::writeBackDropsDoneLinesAndEndsWithTerminator()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    writeBytes(listPath, goldenFile(QStringLiteral("writeback_in.txt")));
    getListData(store, 0, ListKindList);

    // A successful write-back returns 1 and lets the text go, so the list has to be loaded again
    // before its lines can be read.
    QCOMPARE(writeListData(store, 0), 1);

    QCOMPARE(readBytes(listPath), goldenFile(QStringLiteral("writeback_out.txt")));
    QVERIFY(!listTextHeld(store));
    QCOMPARE(store.list.listDirty, 0);
    // The terminator is not part of the text when the list is loaded again.
    QCOMPARE(getListData(store, 0, ListKindList), 1);
    // "b^c" stays because the done mark counts only at the start of a line.
    QCOMPARE(heldLines(store), QStringList({QStringLiteral("b^c"), QStringLiteral("-----"), {}}));
}

void ListTextTest::doneLastLineWithoutLineEndIsDroppedWithTheTerminator()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    store.list.listText = QString(Bom) + QStringLiteral("-----\r\nb\r\n^c");
    // The text was not loaded from a file, so the key of its project is set by hand: writeListData
    // needs it to know which file the text belongs to.
    store.list.textKey = store.keyOf(0);

    QCOMPARE(writeListData(store, 0), 1);
    // No U+0000 follows here, unlike after the other write-backs. The dropped line "^c" has no
    // line end of its own, so it reaches to the end of the text and takes the terminator with it.
    QCOMPARE(readBytes(data.path(QStringLiteral("Home.txt"))),
             QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("-----\r\nb\r\n")));
}

// A list without a byte-order mark is written back without one; but when the
// first line it keeps begins with U+FEFF, that unit would be read as the mark
// and the line would lose it (here turning an open item into a done one).
void ListTextTest::listWithoutByteOrderMarkKeepsALeadingU_FEFFOfItsFirstKeptLine()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString path = data.path(QStringLiteral("Home.txt"));
    // The file starts without a byte-order mark, and its first line is done and gets dropped. The
    // next line, which begins with U+FEFF, then becomes the first one written.
    writeBytes(path, utf16(QStringLiteral("^Done\r\n\uFEFF^Open\r\n-----\r\n")));
    QVERIFY(getListData(store, 0, ListKindList) > 0);
    store.list.listDirty = 1;
    QCOMPARE(writeListData(store, 0), 1);
    const QByteArray once = readBytes(path);

    QVERIFY(getListData(store, 0, ListKindList) > 0);
    QCOMPARE(getListItem(store, 0), QStringLiteral("\uFEFF^Open"));
    store.list.listDirty = 1;
    QCOMPARE(writeListData(store, 0), 1);
    // The second write starts from a text that was loaded from the first one's result. Equal bytes
    // show that a further round neither adds another U+FEFF nor takes one away.
    QCOMPARE(readBytes(path), once);
}

void ListTextTest::longLinesAreCutInTheCopyOnlyAndWrittenBackWhole()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString of300 = QString(300, QLatin1Char('p'));
    // The last unit differs from the others, so a line that lost its end or was cut one unit short
    // would not compare equal.
    const QString of10000 = QString(9999, QLatin1Char('q')) + QLatin1Char('Z');
    const QByteArray file = utf16File({QStringLiteral("-----"), of300, of10000});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    writeBytes(listPath, file);
    getListData(store, 0, ListKindList);

    // getListItem returns at most 259 units of a line. wholeListLine returns the full text, so
    // code that has to keep a line must not go through the cut copy.
    QCOMPARE(getListItem(store, 1), of300.left(259));
    QCOMPARE(getListItem(store, 2), of10000.left(259));
    QCOMPARE(wholeListLine(store, 2), of10000);

    QCOMPARE(writeListData(store, 0), 1);
    // writeListData stores the text although listDirty was not set. The whole of both long lines
    // is in the file, followed by the terminator.
    QCOMPARE(readBytes(listPath), file + Nul2);
}

void ListTextTest::oddFilesLoadByTheLoaderRulesAndWriteBackWithNothingLost_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("heldText");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("markerLine");

    // The expected text starts with a byte-order mark wherever the file had one, was not UTF-16 or
    // held no text. The one exception is the row of UTF-16LE without a mark, which stays without.
    // In the expected text each line ends in CR LF, whatever line ends the file used.
    const QByteArray bom("\xFF\xFE", 2);
    const QString b = QString(Bom);
    // A U+0000 is taken out wherever it stands and does not end the text: "a", U+0000, "b" becomes
    // the one item "ab", and items behind a terminator are kept.
    QTest::newRow("U+0000 in the middle of a line")
        << bom + utf16(QStringLiteral("a")) + Nul2 + utf16(QStringLiteral("b\r\n-----\r\nc\r\n"))
        << b + QStringLiteral("ab\r\n-----\r\nc\r\n") << 2 << 1;
    QTest::newRow("items appended after a terminator")
        << bom + utf16(QStringLiteral("a\r\n-----\r\n")) + Nul2 + utf16(QStringLiteral("d\r\n"))
        << b + QStringLiteral("a\r\n-----\r\nd\r\n") << 2 << 1;
    QTest::newRow("several trailing terminators")
        << bom + utf16(QStringLiteral("-----\r\na\r\n")) + Nul2 + Nul2
        << b + QStringLiteral("-----\r\na\r\n") << 1 << 0;
    QTest::newRow("a long run of trailing terminators")
        << bom + utf16(QStringLiteral("-----\r\na\r\n")) + Nul2.repeated(200)
        << b + QStringLiteral("-----\r\na\r\n") << 1 << 0;
    // The single byte at the end is half a UTF-16 unit and is dropped. The complete lines before
    // it are not affected.
    QTest::newRow("odd number of bytes")
        << bom + utf16(QStringLiteral("-----\r\na\r\n")) + QByteArray("\x41")
        << b + QStringLiteral("-----\r\na\r\n") << 1 << 0;
    QTest::newRow("line ends of lone LF") << bom + utf16(QStringLiteral("a\n-----\nc\n"))
                                          << b + QStringLiteral("a\r\n-----\r\nc\r\n") << 2 << 1;
    QTest::newRow("line ends of lone CR") << bom + utf16(QStringLiteral("a\r-----\rc\r"))
                                          << b + QStringLiteral("a\r\n-----\r\nc\r\n") << 2 << 1;
    QTest::newRow("CR and LF with U+0000 between")
        << bom + utf16(QStringLiteral("a\r")) + Nul2 + utf16(QStringLiteral("\n-----\r\n"))
        << b + QStringLiteral("a\r\n-----\r\n") << 1 << 1;
    QTest::newRow("last line without line end") << bom + utf16(QStringLiteral("-----\r\nc"))
                                                << b + QStringLiteral("-----\r\nc\r\n") << 1 << 0;
    QTest::newRow("UTF-16LE without byte-order mark")
        << utf16(QStringLiteral("a\r\n-----\r\nc\r\n")) << QStringLiteral("a\r\n-----\r\nc\r\n")
        << 2 << 1;
    QTest::newRow("UTF-8 without byte-order mark")
        << QByteArray("K\xC3\xA4se\n-----\n") << b + QStringLiteral("K\u00E4se\r\n-----\r\n") << 1
        << 1;
    QTest::newRow("UTF-8 with its byte-order mark")
        << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC\r\n-----\r\n")
        << b + QStringLiteral("\u20AC\r\n-----\r\n") << 1 << 1;
    // The byte E4 followed by "s" is not valid UTF-8, so the bytes are read as Latin-1, which
    // gives the same letter as the two-byte form in the UTF-8 row above.
    QTest::newRow("Latin-1") << QByteArray("K\xE4se\r\n-----\r\n")
                             << b + QStringLiteral("K\u00E4se\r\n-----\r\n") << 1 << 1;
    // This row and the next two hold no text at all. They open as a list of just the marker, with
    // a count of 0.
    QTest::newRow("empty file") << QByteArray() << b + QStringLiteral("-----\r\n") << 0 << 0;
    QTest::newRow("one zero byte")
        << QByteArray(1, '\0') << b + QStringLiteral("-----\r\n") << 0 << 0;
    QTest::newRow("only terminators") << Nul2 + Nul2 << b + QStringLiteral("-----\r\n") << 0 << 0;
}

void ListTextTest::oddFilesLoadByTheLoaderRulesAndWriteBackWithNothingLost()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, heldText);
    QFETCH(int, count);
    QFETCH(int, markerLine);
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    writeBytes(listPath, file);

    QCOMPARE(getListData(store, 0, ListKindList), count);
    QCOMPARE(*store.list.listText, heldText);
    QCOMPARE(store.list.markerLine, markerLine);
    QCOMPARE(getListItem(store, markerLine), QStringLiteral("-----"));

    QCOMPARE(writeListData(store, 0), 1);
    // The file now holds the normalised text in UTF-16LE, whatever encoding it came in. Comparing
    // with heldText shows that what was shown after loading is what is stored.
    QCOMPARE(readBytes(listPath), utf16(heldText) + Nul2);
}

void ListTextTest::lineEndsAndMarkerAreFoundAtEveryPosition()
{
    // Long texts are walked in blocks of units: every offset of a line end, a
    // lone LF, a U+0000 and the marker against the block edges gives the same lines.
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    // The remainders by 9 and by 5 shift the later parts against the first line as well. With pad
    // 13 the lines begin with 13, 4 and 3 filling letters: the lone LF is then unit 26 of the
    // file, counted from 0 with the byte-order mark, and the marker starts at unit 27.
    for (int pad = 0; pad < 40; ++pad) {
        const QString first(pad, QLatin1Char('a'));
        const QString second = QString(pad % 9, QLatin1Char('b')) + QStringLiteral("-----x");
        const QString third = QStringLiteral("-----");
        const QString tail(pad % 5, QLatin1Char('d'));
        const QString text = first + QStringLiteral("\r\n") + second + QStringLiteral("\n") +
            third + QStringLiteral("\r\n") + tail + QChar(0) + QStringLiteral("e\r\n");
        // The list held from the round before is not changed, so the next getListData reads this
        // new file and does not write the old text over it.
        writeBytes(listPath, QByteArray("\xFF\xFE", 2) + utf16(text));

        QCOMPARE(getListData(store, 0, ListKindList), 3);
        QCOMPARE(store.list.markerLine, 2);
        QCOMPARE(heldLines(store),
                 QStringList({first, second, third, tail + QStringLiteral("e"), {}}));
    }
}

void ListTextTest::historyAndArchiveLoadWithTheSameRules()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    // The last byte is half a unit and is dropped, so the second entry has no line end left and
    // gets one. Together with the U+0000 between the entries and the lone LF after the first, this
    // gives two lines and a count of 1.
    writeBytes(data.path(QStringLiteral("Home_History.txt")),
               QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("05.03,14:07 - x a\n")) + Nul2 +
                   utf16(QStringLiteral("05.03,14:08 - x b")) + QByteArray("\x0D"));
    writeBytes(data.path(QStringLiteral("Home_Archive.txt")), QByteArray("a\r\n-- b\r\n"));

    QCOMPARE(getListData(store, 0, ListKindHistory), 1);
    QCOMPARE(heldLines(store),
             QStringList(
                 {QStringLiteral("05.03,14:07 - x a"), QStringLiteral("05.03,14:08 - x b"), {}}));
    QCOMPARE(getListData(store, 0, ListKindArchive), 1);
    QCOMPARE(heldLines(store), QStringList({QStringLiteral("a"), QStringLiteral("-- b"), {}}));
    // Neither kind got a marker, and putting the line ends and the encoding in order does not make
    // a text changed.
    QCOMPARE(store.list.listDirty, 0);
}

void ListTextTest::missingListFileOpensAsEmptyChangedList()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    record(store, 0).openCount = 2;

    QCOMPARE(getListData(store, 0, ListKindList), 0);

    // A list without a file opens with just the marker and counts as changed, so a later
    // write-back creates the file. This holds for a list; a history without a file holds no text.
    QCOMPARE(*store.list.listText, QString(Bom) + QStringLiteral("-----\r\n"));
    QCOMPARE(store.list.listDirty, 1);
    QCOMPARE(store.list.markerLine, 0);
    QCOMPARE(record(store, 0).openCount, 0);
    appendListLine(store, u"milk");
    QCOMPARE(writeListData(store, 0), 1);
    QCOMPARE(readBytes(data.path(QStringLiteral("Home.txt"))),
             utf16File({QStringLiteral("-----"), QStringLiteral("milk")}) + Nul2);
}

void ListTextTest::missingHistoryFileHoldsNoText()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});

    QCOMPARE(getListData(store, 0, ListKindHistory), 0);
    QVERIFY(!listTextHeld(store));
    // Looking at a history must not leave an empty file behind.
    QVERIFY(!QFile::exists(data.path(QStringLiteral("Home_History.txt"))));
}

void ListTextTest::fileThatCannotBeReadHoldsNoTextAndIsNeverOverwritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder in the list file's place") << QStringLiteral("folder");
    QTest::newRow("a FIFO in the list file's place, which no open may wait on")
        << QStringLiteral("FIFO");
    QTest::newRow("a file of more than 1 GiB") << QStringLiteral("huge");
}

void ListTextTest::fileThatCannotBeReadHoldsNoTextAndIsNeverOverwritten()
{
    QFETCH(QString, kind);
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    // One GiB is 1,073,741,824 bytes. Two more bytes put the size just past it and keep it even,
    // so the file is still a whole number of UTF-16 units.
    const qint64 hugeSize = (qint64(1) << 30) + 2;
    if (kind == u"folder") {
        makeNotAFile(listPath, NotAFile::Folder);
    } else if (kind == u"FIFO") {
        // Opening a FIFO for reading waits until something opens it for writing, and here nothing
        // does. A loader that simply opened the path would hang this test.
        makeNotAFile(listPath, NotAFile::Fifo);
    } else {
        QFile huge(listPath);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(hugeSize));  // sparse: takes no room on disk
    }

    QCOMPARE(getListData(store, 0, ListKindList), 0);
    QVERIFY(!listTextHeld(store));
    // Here a file that cannot be read differs from one that is not there. An empty, changed list
    // in its place would be written over the unread content at the next write-back. With no text
    // held, writeListData returns 0 and leaves the path as it is.
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(writeListData(store, 0), 0);
    const QFileInfo after(listPath);
    if (kind == u"folder")
        QVERIFY(after.isDir());
    else if (kind == u"FIFO")
        QVERIFY(!after.isFile() && after.exists());
    else
        QCOMPARE(after.size(), hugeSize);
}

void ListTextTest::linkInAFilesPlaceIsNeitherReadNorWrittenThrough_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("linkedAfterLoad");  // the link took the file's place once it was held
    QTest::newRow("list") << int(ListKindList) << "Home.txt" << false;
    QTest::newRow("history") << int(ListKindHistory) << "Home_History.txt" << false;
    QTest::newRow("archive") << int(ListKindArchive) << "Home_Archive.txt" << false;
    QTest::newRow("list linked once held") << int(ListKindList) << "Home.txt" << true;
}

// A link could lead out of the data folder, to a file that is no list at all:
// the store neither shows it nor writes it, as with a file it cannot read.
void ListTextTest::linkInAFilesPlaceIsNeitherReadNorWrittenThrough()
{
    QFETCH(int, kind);
    QFETCH(QString, fileName);
    QFETCH(bool, linkedAfterLoad);
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    // A second temporary folder, so the link leads out of the data folder of the store.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.txt"));
    const QByteArray outsideBytes = utf16File({QStringLiteral("-----"), QStringLiteral("theirs")});
    writeBytes(outside, outsideBytes);
    const QString path = data.path(fileName);
    // This case loads a normal file first and puts the link in its place while the changed text is
    // held. So the check at loading is not enough: the write has to look at the path again.
    if (linkedAfterLoad) {
        writeBytes(path, utf16File({QStringLiteral("-----"), QStringLiteral("a")}));
        QCOMPARE(getListData(store, 0, kind), 1);
        appendListLine(store, u"b");
        store.list.listDirty = 1;
        QVERIFY(QFile::remove(path));
    }
    QVERIFY(QFile::link(outside, path));

    if (linkedAfterLoad) {
        QCOMPARE(writeListData(store, 0), 0);
        // The write was refused, so the text stays held and changed and the edit is not lost.
        QVERIFY(listTextHeld(store));
        QCOMPARE(store.list.listDirty, 1);
    } else {
        QCOMPARE(getListData(store, 0, kind), 0);
        QVERIFY(!listTextHeld(store));
        QCOMPARE(writeListData(store, 0), 0);
    }
    QCOMPARE(readListFileText(store, 0, kind), std::nullopt);
    // The path must still be the link itself. A write that renamed a new file into place would
    // leave the target untouched but replace the link, which the comparison of the target's bytes
    // alone would not show.
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(readBytes(outside), outsideBytes);
}

void ListTextTest::failedWriteBackKeepsTheTextHeldAndChanged()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    writeBytes(listPath, utf16File({QStringLiteral("-----"), QStringLiteral("a")}));
    getListData(store, 0, ListKindList);
    appendListLine(store, u"b");
    store.list.listDirty = 1;
    // The file is replaced by a folder that holds a file, so no rename can replace it.
    QVERIFY(QFile::remove(listPath));
    QVERIFY(QDir(data.dir()).mkpath(QStringLiteral("Home.txt/keep")));

    QCOMPARE(writeListData(store, 0), 0);
    QVERIFY(listTextHeld(store));
    QCOMPARE(store.list.listDirty, 1);
    // After a failure the text keeps its project key as well, so the second writeListData below
    // stores it in the right file once the folder is gone.
    QCOMPARE(store.list.textKey, projectKey(QStringLiteral("Home")));

    QVERIFY(QDir(listPath).removeRecursively());
    QCOMPARE(writeListData(store, 0), 1);
    QCOMPARE(readBytes(listPath),
             utf16File({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")}) + Nul2);
}

void ListTextTest::pendingWriteBackGoesToTheProjectTheTextBelongsTo()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home"), QStringLiteral("Work")});
    writeBytes(data.path(QStringLiteral("Home.txt")), utf16File({QStringLiteral("-----")}));
    const QByteArray workList = utf16File({QStringLiteral("-----"), QStringLiteral("w")});
    writeBytes(data.path(QStringLiteral("Work.txt")), workList);
    writeBytes(data.path(QStringLiteral("Work_History.txt")), QByteArray("\xFF\xFE", 2));
    getListData(store, 0, ListKindList);
    appendListLine(store, u"h");
    store.list.listDirty = 1;

    // Asks for a text of project 1 while the changed list of project 0 is held. That list is
    // stored first, in the file named by its own textKey and not by the index passed here, so
    // Work.txt must keep its bytes.
    QCOMPARE(getListData(store, 1, ListKindHistory), -1);

    QCOMPARE(readBytes(data.path(QStringLiteral("Home.txt"))),
             utf16File({QStringLiteral("-----"), QStringLiteral("h")}) + Nul2);
    QCOMPARE(readBytes(data.path(QStringLiteral("Work.txt"))), workList);
    QCOMPARE(store.list.textKey, projectKey(QStringLiteral("Work")));
    QCOMPARE(store.list.textKind, int(ListKindHistory));
    // A history text is released, never written, when the next text is loaded.
    store.list.listDirty = 1;
    QCOMPARE(getListData(store, 1, ListKindList), 1);
    QCOMPARE(readBytes(data.path(QStringLiteral("Work.txt"))), workList);
    QCOMPARE(readBytes(data.path(QStringLiteral("Work_History.txt"))), QByteArray("\xFF\xFE", 2));
}

// The changed list that cannot be written never stands in for the other one:
// it waits, changed, until its own screen opens it again.
void ListTextTest::pendingWriteBackThatFailsWaitsAndTheOtherListIsLoaded()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home"), QStringLiteral("Work")});
    const QString homePath = data.path(QStringLiteral("Home.txt"));
    writeBytes(homePath, utf16File({QStringLiteral("-----")}));
    writeBytes(data.path(QStringLiteral("Work.txt")),
               utf16File({QStringLiteral("-----"), QStringLiteral("w")}));
    getListData(store, 0, ListKindList);
    appendListLine(store, u"h");
    store.list.listDirty = 1;
    QVERIFY(QFile::remove(homePath));
    QVERIFY(QDir(data.dir()).mkpath(QStringLiteral("Home.txt/keep")));

    QCOMPARE(getListData(store, 1, ListKindList), 1);

    QCOMPARE(store.list.textKey, projectKey(QStringLiteral("Work")));
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(heldLines(store), QStringList({QStringLiteral("-----"), QStringLiteral("w"), {}}));
    QVERIFY(listWaitsToBeSaved(store, projectKey(QStringLiteral("Home"))));
    QVERIFY(!listWaitsToBeSaved(store, projectKey(QStringLiteral("Work"))));

    // openListData takes back the waiting text. It cannot have come from the disk, where a folder
    // still stands in the place of the file, and the item "h" was in no file. The list is then
    // held and changed and no longer counts as waiting.
    QCOMPARE(openListData(store, 0), 1);
    QVERIFY(holdsChangedListOf(store, 0));
    QVERIFY(!listWaitsToBeSaved(store, projectKey(QStringLiteral("Home"))));
    QCOMPARE(heldLines(store), QStringList({QStringLiteral("-----"), QStringLiteral("h"), {}}));
}

void ListTextTest::projectOutOfRangeLoadsNothingAndKeepsTheHeldText()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")),
               utf16File({QStringLiteral("-----"), QStringLiteral("a")}));
    getListData(store, 0, ListKindList);
    store.list.listDirty = 1;

    // With one project the index 1 is the first one out of range. The range is checked before the
    // held text is touched, so the changed list is neither written nor let go.
    QCOMPARE(getListData(store, 1, ListKindList), 0);
    QCOMPARE(getListData(store, -1, ListKindList), 0);
    QCOMPARE(getListData(store, NoProject, ListKindList), 0);

    QCOMPARE(getListItem(store, 1), QStringLiteral("a"));
    QCOMPARE(store.list.listDirty, 1);
    QCOMPARE(store.list.listItemCount, 1);
}

void ListTextTest::getListItemWithNoTextWritesTheExceptionNote()
{
    DataDirFixture data;
    Store &store = data.store;

    QCOMPARE(getListItem(store, 0), std::nullopt);

    // The note goes to the log although tracing was not switched on. getListItemCount on the same
    // empty store returns 0 without a note, so the number of log lines stays at 1.
    QVERIFY(logBytes(data).endsWith(" - ** Exception: getListItem **\r\n"));
    QCOMPARE(logBytes(data).count('\n'), 1);
    QCOMPARE(getListItemCount(store, ListKindList), 0);
    QCOMPARE(logBytes(data).count('\n'), 1);
}

void ListTextTest::traceLinesAreWrittenOnlyWhileLoggingIsOn()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")), utf16File({QStringLiteral("-----")}));
    getListData(store, 0, ListKindList);
    writeListData(store, 0);
    QVERIFY(!QFile::exists(data.path(QStringLiteral("Zorvane.log"))));

    setTracing(true);
    // Index 5 is out of range and leaves no trace line. Three calls are made, but the log gets two
    // lines.
    getListData(store, 5, ListKindList);
    getListData(store, 0, ListKindList);
    writeListData(store, 0);

    const QList<QByteArray> lines = logBytes(data).split('\n');
    // Splitting at LF gives the two lines and an empty rest after the last one. The CR of the line
    // end stays on the lines, which is why the checks below end in it.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith(" - getListData\r"));
    QVERIFY(lines[1].endsWith(" - writeListData\r"));
}

void ListTextTest::editsKeepEveryLaterLineInPlace()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")),
               utf16File({QStringLiteral("a"), QStringLiteral("-----"), QStringLiteral("b"),
                          QStringLiteral("c")}));
    getListData(store, 0, ListKindList);

    insertAtLineStart(store, 0, ReviewMark);
    replaceLineStart(store, 2, DoneMark);
    appendListLine(store, u"d\ne");

    QCOMPARE(heldLines(store),
             QStringList({QStringLiteral("\u00B1a"),
                          QStringLiteral("-----"),
                          QStringLiteral("^"),
                          QStringLiteral("c"),
                          QStringLiteral("d"),
                          QStringLiteral("e"),
                          {}}));
    QCOMPARE(*store.list.listText,
             QString(Bom) + QStringLiteral("\u00B1a\r\n-----\r\n^\r\nc\r\nd\r\ne\r\n"));
}

void ListTextTest::markingManyLinesAtOnceGivesWhatMarkingThemOneByOneGives()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")),
               utf16File({QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c"),
                          QStringLiteral("-----"), QStringLiteral("d")}));
    getListData(store, 0, ListKindList);
    const QStringList original = heldLines(store);
    for (const int line : {0, 1, 3, 6})
        insertAtLineStart(store, line, ReviewMark);
    const QString oneByOne = *store.list.listText;
    const QStringList oneByOneLines = heldLines(store);
    // The marks were put in without setting listDirty, so this call reads the file again instead
    // of storing them. That brings back the unmarked lines for the second way of marking.
    QCOMPARE(getListData(store, 0, ListKindList), 5);
    QCOMPARE(heldLines(store), original);

    // Lines out of order or beyond the end are left out.
    const std::vector<int> lines {0, 1, 3, 2, 6, 40};
    insertAtLineStarts(store, lines, ReviewMark);

    QCOMPARE(*store.list.listText, oneByOne);
    QCOMPARE(heldLines(store), oneByOneLines);
    QCOMPARE(heldLines(store)[4], QStringLiteral("-----"));
    QCOMPARE(heldLines(store)[6], QStringLiteral("\u00B1"));
}

void ListTextTest::largeListLoadsAndWritesBackWhole()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString line = QStringLiteral("an item of the large list, number ");
    QString text(Bom);
    const int lines = 650000;
    // The fixed part has 34 units. A number of at most six digits and a CR LF add up to 8 more, so
    // the 44 units reserved for a line are enough to build the text without moving it again and
    // again.
    text.reserve(lines * (line.size() + 10));
    text.append(QStringLiteral("-----\r\n"));
    for (int i = 0; i < lines; ++i)
        text.append(line + QString::number(i) + QStringLiteral("\r\n"));
    const QByteArray file = utf16(text);
    QVERIFY(file.size() > 50'000'000);
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    writeBytes(listPath, file);

    QCOMPARE(getListData(store, 0, ListKindList), lines);
    QCOMPARE(getListItem(store, lines), line + QString::number(lines - 1));

    QCOMPARE(writeListData(store, 0), 1);
    const QByteArray written = readBytes(listPath);
    // The two extra bytes are the terminator.
    QCOMPARE(written.size(), file.size() + 2);
    QVERIFY(written.startsWith(file));
}

void ListTextTest::writeBackOfTheHeldListKeepsWhatLoadingItAgainGives_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Edits>("edits");
    const auto list = [](const QStringList &lines) { return utf16File(lines); };
    QTest::newRow("a struck item and an added one")
        << list({"a", "b", "-----", "c"}) << Edits([](Store &store) {
               insertAtLineStart(store, 0, DoneMark);
               appendListLine(store, u"d");
           });
    QTest::newRow("review marks, one of them struck")
        << list({"a", "b", "c", "-----", "d"}) << Edits([](Store &store) {
               const std::vector<int> backlog {0, 1, 2};
               insertAtLineStarts(store, backlog, ReviewMark);
               replaceLineStart(store, 1, DoneMark);
           });
    QTest::newRow("a review mark in the file struck")
        << list({"\u00B1a", "-----", "b"})
        << Edits([](Store &store) { replaceLineStart(store, 0, DoneMark); });
    QTest::newRow("the marker moved to the end")
        << list({"-----", "a", "b"}) << Edits([](Store &store) {
               insertAtLineStart(store, 0, DoneMark);
               appendListLine(store, BacklogMarker);
           });
    QTest::newRow("five hyphens in a struck item above the marker")
        << list({"a", "x-----y", "-----", "b"})
        << Edits([](Store &store) { insertAtLineStart(store, 1, DoneMark); });
    QTest::newRow("the marker struck and no new one")
        << list({"a", "-----", "b"})
        << Edits([](Store &store) { insertAtLineStart(store, 1, DoneMark); });
    QTest::newRow("a done line in the file") << list({"^a", "b", "-----"}) << Edits([](Store &) {});
    QTest::newRow("every item struck") << list({"-----", "a", "b"}) << Edits([](Store &store) {
        insertAtLineStart(store, 1, DoneMark);
        insertAtLineStart(store, 2, DoneMark);
    });
    QTest::newRow("written back twice")
        << list({"a", "b", "-----", "c", "d"}) << Edits([](Store &store) {
               insertAtLineStart(store, 1, DoneMark);
               store.list.listDirty = 1;
               getListData(store, 0, ListKindList);
               insertAtLineStart(store, 2, DoneMark);
               appendListLine(store, u"e");
               insertAtLineStart(store, 0, ReviewMark);
           });
    QTest::newRow("the backlog marked for review, one item struck")
        << list({"a", "", "^b", "c", "-----", "d"}) << Edits([](Store &store) {
               markLinesForReview(store, 4);
               replaceLineStart(store, 3, DoneMark);
           });
    QTest::newRow("a text without byte-order mark")
        << utf16(QStringLiteral("a\r\n-----\r\nb\r\n"))
        << Edits([](Store &store) { insertAtLineStart(store, 0, DoneMark); });
    QTest::newRow("a last line without line end")
        << QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("-----\r\nb"))
        << Edits([](Store &store) { appendListLine(store, u"c"); });
}

void ListTextTest::writeBackOfTheHeldListKeepsWhatLoadingItAgainGives()
{
    QFETCH(QByteArray, file);
    QFETCH(Edits, edits);
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")), file);
    getListData(store, 0, ListKindList);
    edits(store);
    // Makes the next getListData write the list back, also in the row whose edits do nothing and
    // whose file holds a done line.
    store.list.listDirty = 1;

    const int count = getListData(store, 0, ListKindList);
    const HeldState kept = heldState(data);
    QCOMPARE(count, kept.itemCount);
    // Lets the text go so that the next call has to read the file. The first state is the list as
    // it stood after its own write-back. Both must agree in lines, marker, counts, changed flag
    // and file, since the user may reach the list either way.
    releaseListText(store);
    getListData(store, 0, ListKindList);
    const HeldState loaded = heldState(data);

    QVERIFY2(kept == loaded,
             QByteArray("kept: ") + describe(kept) + "\nloaded: " + describe(loaded));
}

void ListTextTest::twoMarksOnOneLineStandInFrontOfEachOther()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    writeBytes(data.path(QStringLiteral("Home.txt")),
               utf16File({QStringLiteral("a"), QStringLiteral("-----"), QStringLiteral("b")}));
    getListData(store, 0, ListKindList);

    insertAtLineStart(store, 2, ReviewMark);
    insertAtLineStart(store, 2, QLatin1Char('!'));
    insertAtLineStart(store, 0, QLatin1Char('*'));

    QCOMPARE(heldLines(store),
             QStringList(
                 {QStringLiteral("*a"), QStringLiteral("-----"), QStringLiteral("!\u00B1b"), {}}));
    QCOMPARE(writeListData(store, 0), 1);
    QCOMPARE(
        readBytes(data.path(QStringLiteral("Home.txt"))),
        utf16File({QStringLiteral("*a"), QStringLiteral("-----"), QStringLiteral("!\u00B1b")}) +
            Nul2);
}

void ListTextTest::reviewMarksOfABacklogReadAsIfPutInLineByLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Edits>("before");
    QTest::addColumn<int>("above");
    QTest::addColumn<Edits>("after");
    const Edits nothing = [](Store &) {};
    // Of the five lines above the marker, "a" and "d" get a mark. The empty line, the done one and
    // the one already marked stay as they are.
    QTest::newRow("items, empty, done and marked lines")
        << QStringList {"a", "", "^b", "\u00B1c", "d", "-----", "e"} << nothing << 5 << nothing;
    QTest::newRow("marked items struck, one over its review mark")
        << QStringList {"a", "b", "c", "-----"} << nothing << 3 << Edits([](Store &store) {
               replaceLineStart(store, 0, DoneMark);
               insertAtLineStart(store, 3, DoneMark);
           });
    QTest::newRow("after struck lines")
        << QStringList {"a", "\u00B1b", "c", "-----", "d"} << Edits([](Store &store) {
               insertAtLineStart(store, 0, DoneMark);
               replaceLineStart(store, 1, DoneMark);
           })
        << 3 << nothing;
    QTest::newRow("after a write-back that kept the list")
        << QStringList {"a", "b", "c", "-----", "d"} << Edits([](Store &store) {
               insertAtLineStart(store, 1, DoneMark);
               store.list.listDirty = 1;
               getListData(store, 0, ListKindList);
           })
        << 2 << nothing;
    QTest::newRow("a line with a mark of its own")
        << QStringList {"a", "b", "-----"}
        << Edits([](Store &store) { insertAtLineStart(store, 0, QLatin1Char('*')); }) << 2
        << nothing;
    QTest::newRow("marked twice") << QStringList {"a", "b", "c", "-----"}
                                  << Edits([](Store &store) {
                                         for (const int line : {0, 1})
                                             insertAtLineStart(store, line, ReviewMark);
                                     })
                                  << 3 << nothing;
}

void ListTextTest::reviewMarksOfABacklogReadAsIfPutInLineByLine()
{
    QFETCH(QStringList, lines);
    QFETCH(Edits, before);
    QFETCH(int, above);
    QFETCH(Edits, after);
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    // Runs one whole round from a newly written file, with the same edits before and after the
    // given way of marking. The lines and the text are copied before writeListData, since that
    // lets the text go; the next round can then load the file afresh.
    auto marked = [&](const std::function<void()> &mark) {
        writeBytes(listPath, utf16File(lines));
        getListData(store, 0, ListKindList);
        before(store);
        mark();
        after(store);
        const QStringList shown = heldLines(store);
        const QString whole = *store.list.listText;
        writeListData(store, 0);
        return std::make_tuple(shown, whole, readBytes(listPath));
    };

    const auto oneByOne = marked([&store, above] {
        for (int line = 0; line < above; ++line) {
            const QString item = getListItem(store, line).value_or(QString());
            // This is the rule markLinesForReview has to follow: empty lines, done lines and lines
            // already marked for review are left out.
            if (!item.isEmpty() && !item.startsWith(DoneMark) && !item.startsWith(ReviewMark))
                insertAtLineStart(store, line, ReviewMark);
        }
    });
    const auto atOnce = marked([&store, above] { markLinesForReview(store, above); });

    QCOMPARE(std::get<0>(atOnce), std::get<0>(oneByOne));
    QCOMPARE(std::get<1>(atOnce), std::get<1>(oneByOne));
    QCOMPARE(std::get<2>(atOnce), std::get<2>(oneByOne));
}

void ListTextTest::backgroundWriteStoresTheTextAsItWasWhenWritten()
{
    StruckHomeList home;
    Store &store = home.store;
    const QString &listPath = home.listPath;

    // Starts the write of "-----", "b" on the writer thread and keeps the list held without its
    // done line. Two line ends give the count of 1.
    QCOMPARE(getListData(store, 0, ListKindList), 1);
    // The list goes on changing, and outgrows its room, while the write may still run.
    for (int i = 0; i < 2000; ++i)
        appendListLine(store, QString(40, QLatin1Char('x')));
    insertAtLineStart(store, 1, DoneMark);
    finishListWrites(store);

    QCOMPARE(readBytes(listPath), utf16File({QStringLiteral("-----"), QStringLiteral("b")}) + Nul2);
    // The flag was not set again after the later edits, so taking in the successful write leaves
    // the list unchanged in the store's eyes.
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(getListItem(store, 1), QStringLiteral("^b"));
}

void ListTextTest::backgroundWriteThatFailsLeavesTheListChangedForTheNextWriteBack()
{
    StruckHomeList home;
    Store &store = home.store;
    const QString &listPath = home.listPath;
    // The file is replaced by a folder that holds a file, so no rename can replace it.
    QVERIFY(QFile::remove(listPath));
    QVERIFY(QDir(home.data.dir()).mkpath(QStringLiteral("Home.txt/keep")));

    // The count is given although the write is bound to fail, since its outcome is not known yet.
    // finishListWrites waits for it and sets the changed flag again, so that the text is not lost.
    QCOMPARE(getListData(store, 0, ListKindList), 1);
    finishListWrites(store);

    QVERIFY(listTextHeld(store));
    QCOMPARE(store.list.listDirty, 1);
    QVERIFY(QDir(listPath).removeRecursively());
    // The file is read directly after this call, without finishListWrites. Background writing is
    // still on, so writeListData has to have the bytes on disk when it returns 1.
    QCOMPARE(writeListData(store, 0), 1);
    QCOMPARE(readBytes(listPath), utf16File({QStringLiteral("-----"), QStringLiteral("b")}) + Nul2);
}

void ListTextTest::backgroundWritesReachTheDiskInOrderBeforeARelease()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home")});
    const QString listPath = data.path(QStringLiteral("Home.txt"));
    writeBytes(listPath,
               utf16File({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b"),
                          QStringLiteral("c")}));
    WritesInBackground background(store);
    getListData(store, 0, ListKindList);
    for (int write = 0; write < 3; ++write) {
        insertAtLineStart(store, 1, DoneMark);
        store.list.listDirty = 1;
        getListData(store, 0, ListKindList);
    }

    // Releasing waits for the writes under way, so the file can be compared without a call of
    // finishListWrites.
    releaseListText(store);

    QCOMPARE(readBytes(listPath), utf16File({QStringLiteral("-----")}) + Nul2);
}

void ListTextTest::closingWriteLetsTheListGoAtOnceAndStoresItWithoutItsDoneLines()
{
    StruckHomeList home;
    Store &store = home.store;
    const QString &listPath = home.listPath;
    QSignalSpy ended(&store, &Store::closingWriteEnded);
    const QString key = projectKey(QStringLiteral("Home"));
    QCOMPARE(store.listState(key), ListState::Changed);

    // True means that the closing was accepted, not that the file is stored. The text is no longer
    // held from here on, and the outcome comes later.
    QVERIFY(closeListText(store, 0));
    QVERIFY(!listTextHeld(store));
    // Until its end is taken in, whenever the writer thread got to it.
    QCOMPARE(store.listState(key), ListState::BeingWritten);
    finishListWrites(store);
    QCOMPARE(store.listState(key), ListState::Closed);

    QCOMPARE(readBytes(listPath), utf16File({QStringLiteral("-----"), QStringLiteral("b")}) + Nul2);
    QVERIFY(!listTextHeld(store));
    QVERIFY(store.listsWaitingToBeSaved().empty());
    // The signal may arrive through the event loop after finishListWrites has returned.
    // QTRY_COMPARE runs the loop until the count is reached or its time is up; a plain comparison
    // could come too early.
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0), (QVariantList {projectKey(QStringLiteral("Home")), true}));
}

void ListTextTest::closingWriteThatFailsWaitsToBeSavedAndTellsTheEventLoop()
{
    StruckHomeList home;
    Store &store = home.store;
    const QString &listPath = home.listPath;
    const QString key = projectKey(QStringLiteral("Home"));
    appendListLine(store, QStringLiteral("c"));
    QSignalSpy ended(&store, &Store::closingWriteEnded);
    // The file is replaced by a folder that holds a file, so no rename can replace it.
    QVERIFY(QFile::remove(listPath));
    QVERIFY(QDir(home.data.dir()).mkpath(QStringLiteral("Home.txt/keep")));

    QVERIFY(closeListText(store, 0));
    QVERIFY(!listTextHeld(store));
    QCOMPARE(store.listState(key), ListState::BeingWritten);
    // Nothing but the event loop takes the outcome in.
    QTRY_COMPARE(ended.count(), 1);
    // False as the second value says that the list is not on the disk. It is not lost: the store
    // keeps it under its key, as the next state shows.
    QCOMPARE(ended.at(0), (QVariantList {key, false}));
    QCOMPARE(store.listState(key), ListState::WaitingToBeSaved);

    QVERIFY(!listTextHeld(store));
    QVERIFY(listWaitsToBeSaved(store, key));
    // The folder is still in the way, so this try fails too. The list has to go on waiting
    // afterwards and must not be dropped with the failed try.
    QVERIFY(!writeBackUnsavedLists(store));
    QVERIFY(listWaitsToBeSaved(store, key));
    // Held again as the write would have stored it: the done line is gone.
    QCOMPARE(openListData(store, 0), 2);
    QCOMPARE(store.listState(key), ListState::Changed);
    QVERIFY(holdsChangedListOf(store, 0));
    QCOMPARE(getListItem(store, 1), QStringLiteral("b"));
    QCOMPARE(getListItem(store, 2), QStringLiteral("c"));
    // The list is now held and no longer waiting, and writeBackUnsavedLists covers that case as
    // well. It fails again and leaves the list held and changed.
    QVERIFY(!writeBackUnsavedLists(store));
    QVERIFY(holdsChangedListOf(store, 0));

    QVERIFY(QDir(listPath).removeRecursively());
    QVERIFY(writeBackUnsavedLists(store));
    QVERIFY(!listTextHeld(store));
    QCOMPARE(store.listState(key), ListState::Closed);
    QCOMPARE(readBytes(listPath),
             utf16File({QStringLiteral("-----"), QStringLiteral("b"), QStringLiteral("c")}) + Nul2);
    // The signal belongs to the end of a closing write. The tries made through
    // writeBackUnsavedLists did not send another one.
    QCOMPARE(ended.count(), 1);
}

// A list whose closing write failed waits while other lists are loaded, and
// is written at the end of the program without its screen opening it again.
void ListTextTest::listThatWaitsToBeSavedLetsAnotherListBeLoaded()
{
    DataDirFixture data;
    Store &store = data.store;
    holdProjects(store, {QStringLiteral("Home"), QStringLiteral("Work")});
    const QString homePath = data.path(QStringLiteral("Home.txt"));
    const QString homeKey = projectKey(QStringLiteral("Home"));
    writeBytes(homePath, utf16File({QStringLiteral("-----"), QStringLiteral("a")}));
    writeBytes(data.path(QStringLiteral("Work.txt")),
               utf16File({QStringLiteral("-----"), QStringLiteral("w")}));
    // Declared after data, so it is destroyed first and the store it refers to still exists.
    WritesInBackground background(store);
    getListData(store, 0, ListKindList);
    appendListLine(store, QStringLiteral("b"));
    store.list.listDirty = 1;
    QVERIFY(QFile::remove(homePath));
    QVERIFY(QDir(data.dir()).mkpath(QStringLiteral("Home.txt/keep")));
    QVERIFY(closeListText(store, 0));

    // Work is loaded although the closing write of Home cannot succeed. The failed list must
    // neither block this one nor be shown in its place.
    QCOMPARE(getListData(store, 1, ListKindList), 1);
    QCOMPARE(getListItem(store, 1), QStringLiteral("w"));
    QVERIFY(listWaitsToBeSaved(store, homeKey));
    QVERIFY(!holdsChangedListOf(store, 0));

    QVERIFY(QDir(homePath).removeRecursively());
    QVERIFY(writeBackUnsavedLists(store));
    QCOMPARE(readBytes(homePath),
             utf16File({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")}) + Nul2);
    QVERIFY(!listWaitsToBeSaved(store, homeKey));
    // Home was stored from its own waiting text while Work was held. Writing it must not let go of
    // the list that is open or put another in its place.
    QCOMPARE(getListItem(store, 1), QStringLiteral("w"));
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the output of moc has to
// be included below it, where the class is already complete.
ZORVANE_TEST_MAIN_GUILESS(ListTextTest)
#include "tst_listtext.moc"
