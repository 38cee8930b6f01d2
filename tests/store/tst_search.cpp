/*
 * Tests the search from its matching rules up to a Finder kept open while files change. Row-driven
 * tests call parseFindQuery with lineMatches, matchedRanges or queryNarrows directly; the others
 * write a data folder, load its table into a Store and drive a Finder on it. The order there
 * matters: files first, then getProjectData, then open, then setQuery, and followChanges for what
 * changes later. Many results are compared as text through foundLines, which reads the lines back
 * through the index, so wrong numbering or decoding shows as well as a wrong match.
 */
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "store/search.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <random>

using namespace testsupport;

using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;

namespace {

// Every found line as "<file name>:<line>: <text>", in the order found.
QStringList foundLines(const Finder &finder)
{
    // The text comes from the index by file and line number, not from the match itself, so a
    // comparison covers the read-back too. Nothing is sorted here, as the finder's order is part
    // of what the tests check.
    QStringList found;
    for (int row = 0; row < finder.count(); ++row) {
        const FoundLine at = finder.at(row);
        found.append(QStringLiteral("%1:%2: %3")
                         .arg(finder.index().source(at.file).fileName)
                         .arg(at.line)
                         .arg(finder.index().line(at.file, at.line)));
    }
    return found;
}

// A data folder of projects "Home" and "Work", each with a list, an archive and a history.
void writeTwoProjects(DataDirFixture &data)
{
    writeProjectFiles(data.dir(), QStringLiteral("Home"),
                      {"Buy milk", "^Call the bank about milk", "-----", "\u00B1Milk the goat"});
    writeProjectFiles(data.dir(), QStringLiteral("Work"), {"-----", "Order milk for the office"});
    writeBytes(data.path("Home_Archive.txt"), utf16File({"Old milk"}));
    writeBytes(data.path("Home_History.txt"),
               utf16File({"05.03,14:07 - x milk one", "06.03,09:00 - x other",
                          "07.03,10:00 - x milk two"}));
    writeBytes(data.path("Work_History.txt"), utf16File({"08.03,11:00 - a milk three"}));
    writeBytes(data.path("proj.dat"), projectTableOf({"Home", "Work"}));
    getProjectData(data.store, nullptr);
}

}  // namespace

// Qt Test runs the private slots in the order declared and feeds a slot from the one of the same
// name ending in _data. No state passes between tests: those that need files make their own
// DataDirFixture, anew for each row.
class SearchTest : public QObject {
    Q_OBJECT

private slots:
    void matching_data();
    void matching();
    void highlightCoversEveryPlaceInTheShownText_data();
    void highlightCoversEveryPlaceInTheShownText();
    void narrowingIsOnlyClaimedWhenItHolds_data();
    void narrowingIsOnlyClaimedWhenItHolds();
    void resultsComeListsFirstThenArchivesThenHistoriesNewestFirst();
    void ownProjectComesFirstAndListsOnlyLeavesTheRestOut();
    void heldListCountsAsItStandsWithItsUnsavedChange();
    void listWaitingToBeSavedIsSearchedAsItWaits();
    void listBeingWrittenIsSearchedAsItsWriteStoresIt_data();
    void listBeingWrittenIsSearchedAsItsWriteStoresIt();
    void shownLineIsReadBackFromItsFile_data();
    void shownLineIsReadBackFromItsFile();
    void readingInTheBackgroundFindsOnceTakenAndStopsOnClose();
    void narrowedSearchFindsWhatAFullSearchFinds();
    void changedFileIsReadAgain();
    void indexIsBuiltByTheFirstSearchAndGoesOnClose();
};

// A row is a line, a query and whether the query finds the line. The accent rule is one-sided: a
// bare letter in the query finds accented forms as well, while an accented letter finds that
// accent alone. So cafe finds Café, but café does not find Cafe.
void SearchTest::matching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");

    QTest::newRow("plain word") << "Buy milk"
                                << "milk" << true;
    QTest::newRow("case") << "Buy milk"
                          << "MILK" << true;
    QTest::newRow("part of a word") << "Buy milk"
                                    << "il" << true;
    QTest::newRow("absent word") << "Buy milk"
                                 << "bread" << false;
    QTest::newRow("no accent finds the accented") << "Café au lait"
                                                  << "cafe" << true;
    QTest::newRow("upper-case accent finds lower-case") << "café au lait"
                                                        << "CAFÉ" << true;
    QTest::newRow("accent finds only that accent") << "Café au lait"
                                                   << "cafè" << false;
    QTest::newRow("accent does not find the bare letter") << "Cafe au lait"
                                                          << "café" << false;
    QTest::newRow("e finds è ê ë") << "Crème, fête, Noël"
                                   << "creme fete noel" << true;
    QTest::newRow("accent in the query, mixed") << "Élève"
                                                << "élEve" << true;
    // Here é is e followed by U+0301, two units instead of one. Both spellings have to count as
    // the same letter, in the text as well as in the query.
    QTest::newRow("decomposed text, bare query") << "Cafe\u0301"
                                                 << "cafe" << true;
    QTest::newRow("decomposed text, accented query") << "Cafe\u0301"
                                                     << "café" << true;
    QTest::newRow("decomposed query") << "Café"
                                      << "cafe\u0301" << true;
    // ß and ss are equal in both directions, and the capital ẞ joins them, so one letter of the
    // text may answer two of the query. Code that maps a match back to the text has to allow for
    // the different lengths.
    QTest::newRow("ss finds ß") << "Straße"
                                << "strasse" << true;
    QTest::newRow("ß finds ss") << "STRASSE"
                                << "straße" << true;
    QTest::newRow("capital ß") << "STRAẞE"
                               << "strasse" << true;
    QTest::newRow("several words, any order") << "Call the garage about the tyres"
                                              << "tyres garage" << true;
    QTest::newRow("several words, one missing") << "Call the garage about the tyres"
                                                << "tyres bank" << false;
    // Quotes turn words into one run that must stand in the text as typed: the phrase is found in
    // "winter tyres now", but not with its words swapped or with other words between them.
    QTest::newRow("phrase") << "winter tyres now"
                            << "\"winter tyres\"" << true;
    QTest::newRow("phrase in the other order") << "winter tyres now"
                                               << "\"tyres winter\"" << false;
    QTest::newRow("words of the phrase apart") << "tyres for the winter"
                                               << "\"winter tyres\"" << false;
    QTest::newRow("phrase and word") << "winter tyres now"
                                     << "now \"winter tyres\"" << true;
    // Without a closing quote the query still finds its line, as a phrase has to while it is being
    // typed.
    QTest::newRow("quote left open") << "winter tyres now"
                                     << "\"winter ty" << true;
    QTest::newRow("other script") << "Купить молоко"
                                  << "МОЛОКО" << true;
    // Both words have six letters of the same script, so a comparison that went by length or
    // script alone would fail here.
    QTest::newRow("other script, other word of the same length") << "Купить молоко"
                                                                 << "сырсыр" << false;
    QTest::newRow("other script, accent kept") << "Йогурт"
                                               << "йогурт" << true;
    // Decomposed, й is и with a breve, so the one-sided accent rule holds outside Latin too: a
    // query with й does not find plain и.
    QTest::newRow("other script, accent asked for") << "Иогурт"
                                                    << "йогурт" << false;
    QTest::newRow("no-break space is a blank") << "Annuler\u00A0: tout"
                                               << "annuler : tout" << true;
    // If a match just meant that no word is missing, a query without words would find every line.
    // It has to find nothing instead, and so does a pair of quotes with nothing between them.
    QTest::newRow("empty query finds nothing") << "Buy milk"
                                               << "  " << false;
    QTest::newRow("only quotes") << "Buy milk"
                                 << "\"\"" << false;
}

void SearchTest::matching()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // The plain function is checked first, so a failure here points at the matching rules and one
    // further down at the index or its reading.
    QCOMPARE(lineMatches(parseFindQuery(query), text), found);

    // The index finds the same as the line on its own.
    DataDirFixture data;
    writeProjectFiles(data.dir(), QStringLiteral("Home"), {"-----", "other", text});
    writeBytes(data.path("proj.dat"), projectTableOf({"Home"}));
    getProjectData(data.store, nullptr);
    Finder finder(data.store);
    finder.open();
    finder.setQuery(query);
    QCOMPARE(finder.count(), found ? 1 : 0);
}

// A range is a start and a length in units of the shown text, not of its folded form. In the first
// row Café begins at 0 and CAFE at 11, hence {0, 4} and {11, 4}.
void SearchTest::highlightCoversEveryPlaceInTheShownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ranges>("ranges");

    QTest::newRow("each place") << "Café, then CAFE"
                                << "cafe" << Ranges {{0, 4}, {11, 4}};
    // Ranges come by their place in the text, not by the order of the words in the query.
    QTest::newRow("two words, in order") << "milk and bread"
                                         << "bread milk" << Ranges {{0, 4}, {9, 5}};
    // milk covers 0 to 3 and kshake 3 to 8. They share the k and come out as one range of 9, not
    // as two that overlap.
    QTest::newRow("overlapping words merged") << "milkshake"
                                              << "milk kshake" << Ranges {{0, 9}};
    // The query has seven letters, the range six units: the ß at 8 stands for both s.
    QTest::newRow("ß for ss") << "Die Straße"
                              << "strasse" << Ranges {{4, 6}};
    // Folded, the ß is two s and each of them matches. Both lead back to unit 4, which is reported
    // once.
    QTest::newRow("half of ß") << "Straße"
                               << "s" << Ranges {{0, 1}, {4, 1}};
    // The word is given as five units, e and U+0301 apart; the range counts four, the units of the
    // composed text.
    QTest::newRow("decomposed text in NFC") << "Cafe\u0301 noir"
                                            << "café" << Ranges {{0, 4}};
    QTest::newRow("nothing") << "milk"
                             << "bread" << Ranges {};
}

void SearchTest::highlightCoversEveryPlaceInTheShownText()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(Ranges, ranges);
    QCOMPARE(matchedRanges(parseFindQuery(query), text), ranges);
}

// A query narrows another if each line it finds was already found by the other. Only then may a
// search go on from the lines found so far: a wrong yes would lose lines, while a needless no
// would just cost a full search.
void SearchTest::narrowingIsOnlyClaimedWhenItHolds_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("narrows");

    QTest::newRow("a letter more") << "mil"
                                   << "milk" << true;
    QTest::newRow("a letter less") << "milk"
                                   << "mil" << false;
    QTest::newRow("a word more") << "milk"
                                 << "milk bread" << true;
    // The bare word finds lines with and without the accent, the accented word a part of them.
    // Going the other way, a line with Cafe would be missing from those kept.
    QTest::newRow("accent added") << "cafe"
                                  << "café" << true;
    QTest::newRow("accent taken away") << "café"
                                       << "cafe" << false;
    QTest::newRow("words joined into a phrase") << "winter tyres"
                                                << "\"winter tyres\"" << true;
    QTest::newRow("phrase split into words") << "\"winter tyres\""
                                             << "winter tyres" << false;
    QTest::newRow("other word") << "milk"
                                << "bread" << false;
    // An empty query finds nothing, so there are no lines to go on from, although milk looks like
    // the empty text with letters added.
    QTest::newRow("from nothing") << ""
                                  << "milk" << false;
}

void SearchTest::narrowingIsOnlyClaimedWhenItHolds()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, narrows);
    QCOMPARE(queryNarrows(parseFindQuery(before), parseFindQuery(after)), narrows);
}

// Home comes before Work inside the lists and inside the histories. Within one history the last
// line comes first, but the histories are not merged by date: Home's line of 07.03 stands before
// Work's of 08.03.
void SearchTest::resultsComeListsFirstThenArchivesThenHistoriesNewestFirst()
{
    DataDirFixture data;
    writeTwoProjects(data);
    Finder finder(data.store);
    finder.open();
    finder.setQuery(u"milk");
    // The marker line is never found, done and marked lines are, by their text.
    QCOMPARE(foundLines(finder),
             QStringList({
                 "Home.txt:0: Buy milk",
                 "Home.txt:1: ^Call the bank about milk",
                 "Home.txt:3: \u00B1Milk the goat",
                 "Work.txt:1: Order milk for the office",
                 "Home_Archive.txt:0: Old milk",
                 "Home_History.txt:2: 07.03,10:00 - x milk two",
                 "Home_History.txt:0: 05.03,14:07 - x milk one",
                 "Work_History.txt:0: 08.03,11:00 - a milk three",
             }));
    finder.setQuery(u"-----");
    QCOMPARE(finder.count(), 0);
    finder.setQuery(u"^call");
    QCOMPARE(finder.count(), 0);
}

void SearchTest::ownProjectComesFirstAndListsOnlyLeavesTheRestOut()
{
    DataDirFixture data;
    writeTwoProjects(data);
    Finder finder(data.store);
    // The key puts Work, second in the table, ahead of Home. The flag keeps archives and histories
    // out, so Old milk and the three history lines are missing from the result.
    finder.open(data.store.keyOf(1), true);
    finder.setQuery(u"milk");
    QCOMPARE(foundLines(finder),
             QStringList({
                 "Work.txt:1: Order milk for the office",
                 "Home.txt:0: Buy milk",
                 "Home.txt:1: ^Call the bank about milk",
                 "Home.txt:3: \u00B1Milk the goat",
             }));
}

void SearchTest::heldListCountsAsItStandsWithItsUnsavedChange()
{
    DataDirFixture data;
    writeTwoProjects(data);
    Store &store = data.store;
    getListData(store, 0, ListKindList);
    // The change is made to the list held in the store and marked unsaved by hand. Home.txt still
    // has four lines and no ^ before Buy milk, so both results below can come from memory only.
    appendListLine(store, u"Fresh milk from the farm");
    insertAtLineStart(store, 0, DoneMark);
    store.list.listDirty = 1;
    const QByteArray onDisk = readBytes(data.path("Home.txt"));

    Finder finder(store);
    finder.open();
    finder.setQuery(u"milk farm");
    QCOMPARE(foundLines(finder), QStringList({"Home.txt:4: Fresh milk from the farm"}));
    QVERIFY(finder.index().source(0).held);
    finder.setQuery(u"buy");
    QCOMPARE(foundLines(finder), QStringList({"Home.txt:0: ^Buy milk"}));
    // Searching must not save: the file keeps its bytes and the list stays dirty for its own later
    // write.
    QCOMPARE(readBytes(data.path("Home.txt")), onDisk);
    QVERIFY(store.list.listDirty);
}

// A closing write that failed leaves the list waiting: its file (here a
// folder in its place) holds nothing of it, what waits is searched.
void SearchTest::listWaitingToBeSavedIsSearchedAsItWaits()
{
    DataDirFixture data;
    writeTwoProjects(data);
    Store &store = data.store;
    const QString key = store.keyOf(0);
    setListWritesInBackground(store, true);
    getListData(store, 0, ListKindList);
    appendListLine(store, u"Fresh goat cheese");
    store.list.listDirty = 1;
    // A folder with something in it takes the file's name, so the write cannot put its file there.
    // Removing the file alone would not be enough, as a write could create it again.
    QVERIFY(QFile::remove(data.path("Home.txt")));
    QVERIFY(QDir(data.dir()).mkpath(QStringLiteral("Home.txt/keep")));
    QVERIFY(closeListText(store, 0));
    // closeListText returns true although the write is going to fail, because the write runs in
    // the background. The failure arrives later, hence the wait.
    QTRY_VERIFY(listWaitsToBeSaved(store, key));
    QVERIFY(!listTextHeld(store));

    Finder finder(store);
    finder.open();
    finder.setQuery(u"goat");
    // As the write stores it: without its done line.
    QCOMPARE(foundLines(finder),
             QStringList({"Home.txt:2: \u00B1Milk the goat", "Home.txt:3: Fresh goat cheese"}));
    QVERIFY(finder.index().source(0).held);
    QCOMPARE(finder.index().markerLine(0), 1);
    setListWritesInBackground(store, false);
}

void SearchTest::listBeingWrittenIsSearchedAsItsWriteStoresIt_data()
{
    // Either the index is first built while the write is queued, or it already has the open list's
    // text and must be brought up to date.
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("Find opened once the list closed") << false;
    QTest::newRow("Find open as the list closes") << true;
}

// The closing write of a list is queued on the writer thread, held there:
// its file holds nothing of the last change yet, the queued text is searched.
void SearchTest::listBeingWrittenIsSearchedAsItsWriteStoresIt()
{
    QFETCH(bool, openBefore);
    DataDirFixture data;
    writeTwoProjects(data);
    Store &store = data.store;
    const QString key = store.keyOf(0);
    setListWritesInBackground(store, true);
    getListData(store, 0, ListKindList);
    appendListLine(store, u"Fresh goat cheese");
    store.list.listDirty = 1;
    const QByteArray onDisk = readBytes(data.path("Home.txt"));
    Finder finder(store);
    finder.open();
    if (openBefore) {
        // Built now, the index has the list as it stands open, done line included: the goat lines
        // are 3 and 4 here and become 2 and 3 after the close.
        finder.setQuery(u"goat");
        QCOMPARE(finder.count(), 2);
    }

    // The writer is stopped before the list is closed; the other way round, the write could be
    // over before the checks look at it.
    store.writer().hold(true);
    // QVERIFY and QCOMPARE return from the test when they fail, so the guard lets the writer go on
    // those ways out too.
    auto letGo = qScopeGuard([&store] { store.writer().hold(false); });
    QVERIFY(closeListText(store, 0));
    QCOMPARE(store.listState(key), ListState::BeingWritten);
    QCOMPARE(readBytes(data.path("Home.txt")), onDisk);
    // No file has changed yet, so no name is passed; the flag alone has to make the finder take
    // the queued text in place of the open list's.
    if (openBefore)
        finder.followChanges({}, true, false);
    else
        finder.setQuery(u"goat");
    // As the write stores it: without its done line.
    const QStringList stored {"Home.txt:2: \u00B1Milk the goat", "Home.txt:3: Fresh goat cheese"};
    QCOMPARE(foundLines(finder), stored);
    QVERIFY(finder.index().source(0).held);
    QCOMPARE(finder.index().markerLine(0), 1);

    // Written, the file says the same.
    letGo.dismiss();
    // The hold ends here and not at the end of the scope, because the write must run before the
    // list can reach the state Closed.
    store.writer().hold(false);
    finishListWrites(store);
    QCOMPARE(store.listState(key), ListState::Closed);
    // Now the file is named as changed. The lines found stay the same, but source 0 is no longer
    // held: they come from Home.txt again.
    finder.followChanges({QStringLiteral("Home.txt")}, false, false);
    QCOMPARE(foundLines(finder), stored);
    QVERIFY(!finder.index().source(0).held);
    setListWritesInBackground(store, false);
}

// Each file has the marker, x and a line with crème, in varying encodings and line ends, so the
// line looked for is number 2 throughout. In the Latin-1 row é is followed by a blank, which is
// not valid UTF-8, so the bytes cannot be read as that.
void SearchTest::shownLineIsReadBackFromItsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    const QString cafe = QStringLiteral("Caf\u00E9 cr\u00E8me");
    QTest::newRow("UTF-16") << utf16File({"-----", "x", cafe}) << cafe;
    QTest::newRow("UTF-8") << QByteArray("-----\r\nx\r\n" + cafe.toUtf8() + "\r\n") << cafe;
    QTest::newRow("Latin-1, no last line end")
        << QByteArray("-----\nx\n" + cafe.toLatin1()) << cafe;
    // UTF-16 without its mark; CR, U+0000, LF is one line end.
    const QString zeros = QStringLiteral("-----\r\nx\r") + QChar(0) +
        QStringLiteral("\ncr\u00E8me") + QChar(0) + QStringLiteral("\r\n");
    // Gives the units as they lie in memory, two bytes each, with no mark or line end added, so a
    // row spells out its own.
    auto raw = [](const QString &units) {
        return QByteArray(reinterpret_cast<const char *>(units.utf16()), units.size() * 2);
    };
    QTest::newRow("UTF-16, last line without its end, zeros after")
        << raw(QChar(0xFEFF) + QStringLiteral("-----\r\nx\r\n") + cafe + QChar(0) + QChar(0))
        << cafe;
    QTest::newRow("UTF-16, lone CRs")
        << raw(QChar(0xFEFF) + QStringLiteral("-----\rx\r") + cafe + QStringLiteral("\r")) << cafe;
    // The zero before the last line end stays part of the line, unlike the zeros at the end of the
    // file two rows up.
    QTest::newRow("zeros") << QByteArray(reinterpret_cast<const char *>(zeros.utf16()),
                                         zeros.size() * 2)
                           << QStringLiteral("cr\u00E8me") + QChar(0);
}

// Only the folded bytes are held: a shown line comes from its file, as the
// loader reads it; once the file changed, the line of that number as it is.
void SearchTest::shownLineIsReadBackFromItsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    DataDirFixture data;
    writeBytes(data.path("Home.txt"), bytes);
    writeBytes(data.path("proj.dat"), projectTableOf({"Home"}));
    getProjectData(data.store, nullptr);
    Finder finder(data.store);
    finder.open();
    finder.setQuery(u"creme");
    QCOMPARE(finder.count(), 1);
    QCOMPARE(finder.at(0).line, 2);
    QCOMPARE(finder.index().line(0, 2), line);
    QCOMPARE(finder.index().line(0, 1), QStringLiteral("x"));
    QCOMPARE(finder.index().markerLine(0), 0);
    writeBytes(data.path("Home.txt"), utf16File({"-----", "A much longer line than before", "y"}));
    finder.setQuery(u"cr\u00E8me");
    QCOMPARE(finder.count(), 1);
    QCOMPARE(finder.index().line(0, 2), QStringLiteral("y"));
}

// The window reads on a thread of its own: nothing is found until what it
// read is taken, changes followed meanwhile are read after it, and closing
// stops it.
void SearchTest::readingInTheBackgroundFindsOnceTakenAndStopsOnClose()
{
    DataDirFixture data;
    writeTwoProjects(data);
    Finder finder(data.store);
    // Atomic because the callback may run on the reading thread while the test reads the count.
    std::atomic<int> ready {0};
    finder.readInBackground([&ready] { ++ready; });
    finder.open();
    finder.setQuery(u"goat");
    QVERIFY(!finder.isBuilt());
    QCOMPARE(finder.count(), 0);
    writeBytes(data.path("Work_Archive.txt"), utf16File({"A goat"}));
    finder.followChanges({QStringLiteral("Work_Archive.txt")}, false, false);
    // takeRead is called at each poll, as a finished read enters the index through it and not by
    // itself. The comma expression has parentheses of its own, so the macro sees one argument.
    QTRY_VERIFY((finder.takeRead(), finder.isBuilt() && !finder.isReading()));
    QCOMPARE(finder.count(), 2);
    // One call for the first read, one for the archive that changed meanwhile.
    QCOMPARE(ready.load(), 2);

    finder.close();
    finder.open();
    // This read is closed before anything of it is taken; neither the reading nor its files may be
    // left over.
    finder.setQuery(u"goat");
    finder.close();
    QVERIFY(!finder.isReading());
    QCOMPARE(finder.count(), 0);
    QCOMPARE(finder.index().fileCount(), 0);
}

// Typing on narrows by what was found; whatever the path, the lines found
// are those a search from scratch finds.
void SearchTest::narrowedSearchFindsWhatAFullSearchFinds()
{
    DataDirFixture data;
    // A fixed seed gives the same 400 lines on each run, so a failure can be repeated.
    std::mt19937 random(25);
    const QStringList words = {"milk",  "Milch", "café",  "cafe", "Straße", "strasse",
                               "tyres", "élève", "eleve", "bank", "garage", "lait"};
    QStringList lines = {"-----"};
    for (int n = 0; n < 400; ++n) {
        QStringList line;
        for (int w = 0; w < 4; ++w)
            line.append(words[int(random() % words.size())]);
        lines.append(line.join(u' '));
    }
    writeProjectFiles(data.dir(), QStringLiteral("Home"), lines);
    writeBytes(data.path("proj.dat"), projectTableOf({"Home"}));
    getProjectData(data.store, nullptr);

    Finder typed(data.store);
    typed.open();
    // Its prefixes pass through several kinds of step: a letter more, a new word, an accented
    // letter, a quote opened and a phrase going on past a blank. The whole query asks for straße,
    // café and milk followed by an m, which takes all four words of a line.
    const QString query = QStringLiteral("stra\u00DFe caf\u00E9 \"milk m");
    for (qsizetype length = 1; length <= query.size(); ++length) {
        typed.setQuery(query.left(length));
        // Made anew for each prefix, this finder has no earlier result to narrow, while typed goes
        // on from one query to the next.
        Finder fresh(data.store);
        fresh.open();
        fresh.setQuery(query.left(length));
        QCOMPARE(foundLines(typed), foundLines(fresh));
        // A third count, line by line and without an index, catches a mistake that both finders
        // share.
        int byLine = 0;
        for (const QString &line : lines)
            byLine += lineMatches(parseFindQuery(query.left(length)), searchedPart(line));
        QCOMPARE(typed.count(), byLine);
    }
}

void SearchTest::changedFileIsReadAgain()
{
    DataDirFixture data;
    writeTwoProjects(data);
    Finder finder(data.store);
    finder.open();
    finder.setQuery(u"goat");
    QCOMPARE(finder.count(), 1);
    writeBytes(data.path("Work_Archive.txt"), utf16File({"A goat", "Another goat"}));
    // The archive has changed on disk, but just Home.txt is named, so the two new lines stay
    // unknown: the finder reads again what it is told of.
    finder.followChanges({QStringLiteral("Home.txt")}, false, false);
    QCOMPARE(finder.count(), 1);
    finder.followChanges({QStringLiteral("Work_Archive.txt")}, false, false);
    QCOMPARE(foundLines(finder),
             QStringList({"Home.txt:3: \u00B1Milk the goat", "Work_Archive.txt:0: A goat",
                          "Work_Archive.txt:1: Another goat"}));
}

void SearchTest::indexIsBuiltByTheFirstSearchAndGoesOnClose()
{
    DataDirFixture data;
    writeTwoProjects(data);
    Finder finder(data.store);
    finder.open();
    // A query of blanks has no words to look for, so it is no reason to read the files.
    finder.setQuery(u"  ");
    QVERIFY(!finder.isBuilt());
    QCOMPARE(finder.index().fileCount(), 0);
    finder.setQuery(u"m");
    QVERIFY(finder.isBuilt());
    // Two projects with a list, an archive and a history each; Work's archive counts too, although
    // writeTwoProjects puts nothing in it.
    QCOMPARE(finder.index().fileCount(), 6);
    QVERIFY(finder.index().bytesHeld() > 0);
    finder.close();
    QCOMPARE(finder.index().fileCount(), 0);
    QCOMPARE(finder.count(), 0);
}

// The moc output is included below because a class with Q_OBJECT stands in this .cpp; it needs the
// class declared before it.
ZORVANE_TEST_MAIN_GUILESS(SearchTest)
#include "tst_search.moc"
