/*
 * Checks how an item list is cut into pages around its marker line, which row shows which line,
 * and what a turn forward does to the page, the remembered line, the list file and the history.
 * Most tests open a real list on disk, paint a page, turn it, and compare the store, the project's
 * record and the files' bytes. Page state and list text live in the shared Store, the remembered
 * line and the counters in the project's record. Painting must come before turning, because a turn
 * starts from the rows and the selection that painting noted.
 */
#include "core/clock.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "ui/pagemodel/pagemodel.h"

#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <memory>

using namespace testsupport;

namespace {

// The index of the fixture's only project; -1 and 1 therefore name no project.
constexpr int Project = 0;
// A history file without entries holds just these two bytes, so comparing with them shows that
// nothing was recorded.
const QByteArray ByteOrderMark("\xFF\xFE", 2);
// Ends a list file that the store has written back. The length is given because a plain literal
// would stop at the first zero byte.
const QByteArray Terminator(2, '\0');

// A list whose lines are named by their index ("line 3"), with the marker line at
// index `backlog` followed by `active` lines.
QStringList numberedList(int backlog, int active)
{
    QStringList lines;
    for (int i = 0; i < backlog; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines << QStringLiteral("-----");
    for (int i = backlog + 1; i <= backlog + active; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

// One project "Work" whose list file holds `lines`, loaded with getListData and
// opened as the item list opens it: page state reset for `rows` rows, page worked out.
class OpenList : public ProjectOnDisk {
public:
    OpenList(const QStringList &lines, int rows, int currentLine = 0, int backlogPasses = 0)
        : ProjectOnDisk(lines, QStringLiteral("Work"))
    {
        // The remembered line has to be in the record before computePageData runs, which works out
        // the opening page and row from it.
        record().currentLine = currentLine;
        record().backlogPasses = backlogPasses;
        // Fixes the time stamp the history tests expect, "05.03,14:07".
        pinClock(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
        getListData(store(), Project, ListKindList);
        resetPageState(store(), rows);
        computePageData(store(), Project);
    }
};

// What the item list's row painting does: every row that shows a non-empty line
// is noted, the selected row as selected.
void paintPage(Store &store)
{
    for (int row = 0; row < store.page.rowsPerPage; ++row) {
        const std::optional<int> line = rowToLine(store, row);
        // Two cases end without text: a row with no line, such as the marker's, and a line number
        // past the end of the list, which rowToLine can return.
        const std::optional<QString> text = line ? getListItem(store, *line) : std::nullopt;
        if (text && !text->isEmpty())
            notePaintedRow(store, Project, row, *line, row == store.page.selectedRow);
    }
}

// The line each row of the current page shows, -1 for a row that shows nothing.
QList<int> shownLines(Store &store)
{
    // Only reads, unlike paintPage, so a test can look at several pages without moving the
    // remembered line.
    QList<int> lines;
    for (int row = 0; row < store.page.rowsPerPage; ++row) {
        const std::optional<int> line = rowToLine(store, row);
        const std::optional<QString> text = line ? getListItem(store, *line) : std::nullopt;
        lines << (text && !text->isEmpty() ? *line : -1);
    }
    return lines;
}

// The lines first to last, then -1 for each empty row, in the form shownLines gives: lineRange(7,
// 9, 4) is 7, 8, 9, -1, -1, -1, -1.
QList<int> lineRange(int first, int last, int emptyRowsAfter = 0)
{
    QList<int> lines;
    for (int line = first; line <= last; ++line)
        lines << line;
    for (int i = 0; i < emptyRowsAfter; ++i)
        lines << -1;
    return lines;
}

// Works the page out from the remembered line and then paints it. The order matters, as painting
// reads the page and selection just computed.
void refresh(Store &store)
{
    computePageData(store, Project);
    paintPage(store);
}

// A page-forward gesture: nextPage, then the list is refreshed.
void pageForward(Store &store, const ReviewQuestion &askReview = {})
{
    nextPage(store, Project, askReview);
    refresh(store);
}

// A review question that records how often it was asked and gives `answer`.
struct ReviewAnswer {
    bool answer = false;
    // Shared, so that every copy of the callback counts into the number the test reads; a plain
    // int would be copied into the lambda and stay 0 here.
    std::shared_ptr<int> asked = std::make_shared<int>(0);
    ReviewQuestion question() const
    {
        return [answer = answer, asked = asked] {
            ++*asked;
            return answer;
        };
    }
};

QStringList heldLines(Store &store)
{
    QStringList lines;
    for (int line = 0; line < listLineCount(store); ++line)
        lines << getListItem(store, line).value_or(QStringLiteral("<none>"));
    return lines;
}

}  // namespace

class TestPageModel : public QObject {
    Q_OBJECT

private slots:
    void pagesIsTheCeilingBelowHundredRows();
    // Qt Test runs the slot of the same name without _data once for each row added here.
    void pagesKeepsTheSinglePrecisionRuleFromHundredRows_data();
    void pagesKeepsTheSinglePrecisionRuleFromHundredRows();
    void rowsPerPageComesFromTheListArea_data();
    void rowsPerPageComesFromTheListArea();
    void resetPutsTheOpeningState();

    void workedExampleCountsAndShowsItsPages();
    void openingPageFollowsTheRememberedLine_data();
    void openingPageFollowsTheRememberedLine();
    void paintingNotesRowsAndRemembersTheSelection();
    void emptyListKeepsTheOpeningState();

    void pageForwardFromTheLastBacklogPageSkipsTheMarker_data();
    void pageForwardFromTheLastBacklogPageSkipsTheMarker();
    void pageForwardOnTheLastPageStartsAgainAtTheTop_data();
    void pageForwardOnTheLastPageStartsAgainAtTheTop();
    void runningPastTheOpenItemsEndsThePass();
    void leavingTheBacklogAfterActionsRestartsAndClearsTheCount();
    void nextPageForNoProjectChangesNothing();

    void listWithoutBacklogPagesItsActivePart();
    void passWithoutActionsOverAListWithoutBacklogMovesTheMarker();
    void passWithActionsOverAListWithoutBacklogKeepsTheMarker();
    void exactlyFilledBacklogNeverShowsTheMarker();

    void reviewQuestionIsAskedOnTheSecondCountedTurnOnly();
    void reviewYesMarksTheBacklogAndMovesTheMarker();
    void reviewNoChangesNothing();
};

// Compares with the integer ceiling, for example 15 lines in 7 rows: (15 + 6) / 7 = 3. QFAIL ends
// the test at the first wrong pair and names it, so the nearly two million pairs need no message
// of their own.
void TestPageModel::pagesIsTheCeilingBelowHundredRows()
{
    for (int rows = 1; rows < 100; ++rows) {
        for (int lines = 0; lines <= 20000; ++lines) {
            const int ceiling = (lines + rows - 1) / rows;
            if (pages(lines, rows) != ceiling)
                QFAIL(qPrintable(QStringLiteral("R %1, L %2").arg(rows).arg(lines)));
        }
    }
}

void TestPageModel::pagesKeepsTheSinglePrecisionRuleFromHundredRows_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("expected");
    // One line over a full page gets no page of its own here: 101 lines in 100 rows give 1, where
    // the ceiling is 2. From 102 lines on the second page appears.
    QTest::newRow("R 100, L 101 rounds down") << 101 << 100 << 1;
    QTest::newRow("R 100, L 102") << 102 << 100 << 2;
    QTest::newRow("R 200, L 201 rounds down") << 201 << 200 << 1;
    QTest::newRow("R 100, L 200") << 200 << 100 << 2;
    QTest::newRow("no lines") << 0 << 100 << 0;
    QTest::newRow("negative lines") << -5 << 7 << 0;
    // A row count of 0 is taken as 1, so there is no division by zero and 5 lines make 5 pages.
    QTest::newRow("no rows counts as one row") << 5 << 0 << 5;
}

void TestPageModel::pagesKeepsTheSinglePrecisionRuleFromHundredRows()
{
    QFETCH(int, lines);
    QFETCH(int, rows);
    QFETCH(int, expected);
    QCOMPARE(pages(lines, rows), expected);
}

void TestPageModel::rowsPerPageComesFromTheListArea_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("expected");
    // The margin is taken off once, then whole rows are counted: (268 - 26 - 2) / 20 = 12.
    QTest::newRow("240 x 268 client at 96 dpi") << 26 << 268 << 2 << 20 << 12;
    QTest::newRow("at 192 dpi") << 52 << 536 << 4 << 40 << 12;
    // 21 - 0 - 2 leaves 19 pixels, less than one row of 20, but the result never drops below 1.
    QTest::newRow("one pixel short of a row") << 0 << 21 << 2 << 20 << 1;
    QTest::newRow("no room counts as one row") << 100 << 50 << 2 << 20 << 1;
    QTest::newRow("no row height") << 0 << 300 << 2 << 0 << 1;
}

void TestPageModel::rowsPerPageComesFromTheListArea()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, margin);
    QFETCH(int, rowHeight);
    QFETCH(int, expected);
    QCOMPARE(rowsPerPageFor(top, bottom, margin, rowHeight), expected);
}

void TestPageModel::resetPutsTheOpeningState()
{
    DataDirFixture data;
    Store &store = data.store;
    // None of the old values is 0 or 7, so a 0 or 7 found afterwards must come from the reset.
    store.page = PageState {5, 9, 4, 3, 2, 6, 1};
    resetPageState(store, 7);
    const PageState &page = store.page;
    QCOMPARE(page.rowsPerPage, 7);
    QCOMPARE(page.currentPage, 0);
    // The opening state has a last page of 1 before any list is counted; an empty list keeps it.
    QCOMPARE(page.lastPage, 1);
    QCOMPARE(page.pageActions, 0);
    QCOMPARE(page.rowsShown, 0);
    QCOMPARE(page.selectedRow, 0);
    QCOMPARE(page.lastBacklogPage, 0);
    // A page of no rows is raised to one row.
    resetPageState(store, 0);
    QCOMPARE(store.page.rowsPerPage, 1);
}

void TestPageModel::workedExampleCountsAndShowsItsPages()
{
    OpenList list(numberedList(10, 13), 7);
    Store &store = list.store();
    QCOMPARE(store.list.listItemCount, 23);
    QCOMPARE(store.list.markerLine, 10);
    QCOMPARE(store.page.lastPage, 3);
    QCOMPARE(store.page.lastBacklogPage, 1);

    const QList<QList<int>> expected = {lineRange(0, 6), lineRange(7, 9, 4), lineRange(11, 17),
                                        lineRange(18, 23, 1)};
    for (int page = 0; page <= 3; ++page) {
        store.page.currentPage = page;
        QCOMPARE(shownLines(store), expected[page]);
    }
    store.page.currentPage = 1;
    QCOMPARE(rowToLine(store, 3), std::nullopt);
    QCOMPARE(rowToLine(store, 7), std::nullopt);
    QCOMPARE(rowToLine(store, -1), std::nullopt);
    store.page.currentPage = 3;
    QCOMPARE(rowToLine(store, 6), 24);  // past the end: getListItem gives no text for it
}

void TestPageModel::openingPageFollowsTheRememberedLine_data()
{
    QTest::addColumn<int>("currentLine");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("storedLine");
    QTest::newRow("8: backlog page 1") << 8 << 1 << 1 << 8;
    // Active lines count from the one after the marker: 15 - 11 = 4 is row 4 of the first active
    // page, and 20 - 11 = 9 is row 2 of the second.
    QTest::newRow("15: active page 2") << 15 << 2 << 4 << 15;
    QTest::newRow("20: last page") << 20 << 3 << 2 << 20;
    QTest::newRow("23: last line") << 23 << 3 << 5 << 23;
    // A line outside the list, on either side, opens the top of the list, and the corrected 0 is
    // stored back in the record.
    QTest::newRow("30: beyond the list") << 30 << 0 << 0 << 0;
    // The marker is placed like a backlog line, 1 * 7 + 3 = 10, although that row shows nothing.
    QTest::newRow("10: the marker line") << 10 << 1 << 3 << 10;
    QTest::newRow("negative") << -5 << 0 << 0 << 0;
}

void TestPageModel::openingPageFollowsTheRememberedLine()
{
    QFETCH(int, currentLine);
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(int, storedLine);
    OpenList list(numberedList(10, 13), 7, currentLine);
    Store &store = list.store();
    QCOMPARE(store.page.currentPage, page);
    QCOMPARE(store.page.selectedRow, row);
    QCOMPARE(list.record().currentLine, storedLine);
}

void TestPageModel::paintingNotesRowsAndRemembersTheSelection()
{
    OpenList list(numberedList(10, 13), 7, 15);
    Store &store = list.store();
    // Cleared after opening, so that a later 1 can only come from painting a selected row.
    store.table.projectsDirty = 0;
    notePaintedRow(store, Project, 2, 13, false);
    QCOMPARE(store.page.rowsShown, 3);
    QCOMPARE(list.record().currentLine, 15);
    QCOMPARE(store.table.projectsDirty, 0);

    notePaintedRow(store, Project, 1, 12, true);
    // Row 1 does not lower the count that row 2 has set: rowsShown keeps the highest row.
    QCOMPARE(store.page.rowsShown, 3);
    QCOMPARE(store.page.selectedRow, 1);
    QCOMPARE(list.record().currentLine, 12);
    QCOMPARE(store.table.projectsDirty, 1);

    // With no project shown, no record takes the selected line.
    notePaintedRow(store, NoProject, 5, 16, true);
    QCOMPARE(store.page.rowsShown, 6);
    QCOMPARE(store.page.selectedRow, 5);
    QCOMPARE(list.record().currentLine, 12);
}

void TestPageModel::emptyListKeepsTheOpeningState()
{
    // Only the marker, with a remembered line that does not exist: the line falls back to 0 and
    // the page state stays as the reset left it.
    OpenList list({"-----"}, 7, 5);
    Store &store = list.store();
    QCOMPARE(store.list.listItemCount, 0);
    QCOMPARE(list.record().currentLine, 0);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.lastPage, 1);
    QCOMPARE(shownLines(store), QList<int>(7, -1));
}

void TestPageModel::pageForwardFromTheLastBacklogPageSkipsTheMarker_data()
{
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("nextLine");
    QTest::addColumn<int>("nextPage");
    QTest::addColumn<int>("backlogPasses");
    QTest::newRow("after actions the pass restarts") << 1 << 0 << 0 << 0;
    QTest::newRow("without actions the active part follows") << 0 << 11 << 2 << 1;
}

void TestPageModel::pageForwardFromTheLastBacklogPageSkipsTheMarker()
{
    QFETCH(int, actions);
    QFETCH(int, nextLine);
    QFETCH(int, nextPage);
    QFETCH(int, backlogPasses);
    OpenList list(numberedList(10, 13), 7, 8);
    Store &store = list.store();
    paintPage(store);
    QCOMPARE(store.page.rowsShown, 3);
    QCOMPARE(store.page.selectedRow, 1);
    for (int i = 0; i < actions; ++i)
        notePageAction(store);

    pageForward(store);
    QCOMPARE(list.record().currentLine, nextLine);
    QCOMPARE(store.page.currentPage, nextPage);
    QCOMPARE(store.page.selectedRow, 0);
    QCOMPARE(list.record().backlogPasses, backlogPasses);
    QCOMPARE(store.page.pageActions, 0);
}

void TestPageModel::pageForwardOnTheLastPageStartsAgainAtTheTop_data()
{
    QTest::addColumn<int>("actions");
    QTest::newRow("without actions") << 0;
    QTest::newRow("after actions") << 2;
}

void TestPageModel::pageForwardOnTheLastPageStartsAgainAtTheTop()
{
    QFETCH(int, actions);
    OpenList list(numberedList(10, 13), 7, 20, 1);
    Store &store = list.store();
    const QByteArray fileBefore = readBytes(list.listPath());
    paintPage(store);
    // The actions are only counted; no item is struck, which is why the list file must stay the
    // same in both cases.
    for (int i = 0; i < actions; ++i)
        notePageAction(store);

    pageForward(store);
    QCOMPARE(list.record().currentLine, 0);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.pageActions, 0);
    // The turn from the last page back to the top is not counted, so the 1 set at the start
    // remains.
    QCOMPARE(list.record().backlogPasses, 1);
    QCOMPARE(store.list.markerLine, 10);
    QCOMPARE(readBytes(list.listPath()), fileBefore);
    QCOMPARE(readBytes(list.historyPath()), ByteOrderMark);
}

void TestPageModel::runningPastTheOpenItemsEndsThePass()
{
    OpenList list(numberedList(10, 13), 7, 11);
    Store &store = list.store();
    paintPage(store);
    for (int line = 11; line <= 16; ++line) {
        // A struck line stays in its place until the list is written back, so the indexes 11 to 16
        // hold good through the loop.
        removeString(store, line, Project, 0);
        notePageAction(store);
    }
    refresh(store);
    QCOMPARE(list.record().openCount, 17);
    QCOMPARE(list.record().currentLine, 11);

    pageForward(store);  // 11 + 7 - 0 = 18 lies past the 17 open items
    QCOMPARE(list.record().currentLine, 0);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.pageActions, 0);
    QCOMPARE(list.record().backlogPasses, 1);
    // The turn also wrote the list back and loaded it again: the struck lines are gone from the
    // file and from the item count.
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(store.list.listItemCount, 17);
    QStringList kept = numberedList(10, 13);
    kept.erase(kept.begin() + 11, kept.begin() + 17);
    QCOMPARE(readBytes(list.listPath()), utf16File(kept) + Terminator);
}

void TestPageModel::leavingTheBacklogAfterActionsRestartsAndClearsTheCount()
{
    // Starts with a count of 1, so that the 0 below shows a real clearing.
    OpenList list(numberedList(10, 13), 7, 8, 1);
    Store &store = list.store();
    paintPage(store);
    removeString(store, 8, Project, 0);
    notePageAction(store);
    refresh(store);
    QCOMPARE(shownLines(store), lineRange(7, 9, 4));  // the struck line keeps its row

    pageForward(store);
    QCOMPARE(list.record().currentLine, 0);
    QCOMPARE(list.record().backlogPasses, 0);
    QCOMPARE(store.page.pageActions, 0);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.list.listDirty, 0);
    QStringList kept = numberedList(10, 13);
    kept.removeAt(8);
    QCOMPARE(readBytes(list.listPath()), utf16File(kept) + Terminator);
    // The struck line stood above the marker, so the reloaded marker moves up from 10 to 9.
    QCOMPARE(store.list.markerLine, 9);
}

void TestPageModel::nextPageForNoProjectChangesNothing()
{
    OpenList list(numberedList(10, 13), 7, 8);
    Store &store = list.store();
    paintPage(store);
    const PageState before = store.page;
    ReviewAnswer review;
    for (int project : {-1, 1, NoProject}) {
        // Calls nextPage without the refresh, since a repaint would set the remembered line and
        // rowsShown again and could hide a change.
        nextPage(store, project, review.question());
        QCOMPARE(list.record().currentLine, 8);
        QCOMPARE(list.record().backlogPasses, 0);
        QCOMPARE(store.page.rowsShown, before.rowsShown);
    }
    QCOMPARE(*review.asked, 0);
}

void TestPageModel::listWithoutBacklogPagesItsActivePart()
{
    OpenList list(numberedList(0, 9), 7, 7);
    Store &store = list.store();
    QCOMPARE(store.list.listItemCount, 9);
    QCOMPARE(store.list.markerLine, 0);
    QCOMPARE(pages(0, 7), 0);
    QCOMPARE(store.page.lastPage, 1);
    QCOMPARE(store.page.lastBacklogPage, -1);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.selectedRow, 6);
    QCOMPARE(shownLines(store), lineRange(1, 7));
    store.page.currentPage = 1;
    QCOMPARE(shownLines(store), lineRange(8, 9, 5));
}

void TestPageModel::passWithoutActionsOverAListWithoutBacklogMovesTheMarker()
{
    OpenList list(numberedList(0, 9), 7, 0);
    Store &store = list.store();
    paintPage(store);
    QCOMPARE(list.record().currentLine, 1);
    pageForward(store);
    QCOMPARE(store.page.currentPage, 1);
    QCOMPARE(list.record().currentLine, 8);

    pageForward(store);  // on the last page, nothing done in the pass
    QStringList moved = numberedList(0, 9).mid(1);
    moved << QStringLiteral("-----");
    QCOMPARE(readBytes(list.listPath()), utf16File(moved) + Terminator);
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(store.list.markerLine, 9);
    QCOMPARE(store.list.listItemCount, 9);
    QCOMPARE(list.record().openCount, 9);
    // The old marker counts as completed and gets its own history entry, while the open count
    // stays at 9.
    QCOMPARE(list.record().completedTotal, 1);
    QCOMPARE(list.record().completedToday, 1);
    QCOMPARE(readBytes(list.historyPath()),
             ByteOrderMark + utf16(QStringLiteral("05.03,14:07 - \u00BB -----\r\n")));

    // Every item is backlog now, and the next pass starts at its top.
    QCOMPARE(list.record().currentLine, 0);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.lastBacklogPage, 1);
    QCOMPARE(store.page.lastPage, 1);
    QCOMPARE(shownLines(store), lineRange(0, 6));
    QCOMPARE(getListItem(store, 0), QStringLiteral("line 1"));
}

void TestPageModel::passWithActionsOverAListWithoutBacklogKeepsTheMarker()
{
    OpenList list(numberedList(0, 9), 7, 8);
    Store &store = list.store();
    paintPage(store);
    removeString(store, 8, Project, 0);
    notePageAction(store);
    refresh(store);

    pageForward(store);  // on the last page, after an action in the pass
    QStringList kept = numberedList(0, 9);
    kept.removeAt(8);
    QCOMPARE(readBytes(list.listPath()), utf16File(kept) + Terminator);
    QCOMPARE(store.list.markerLine, 0);
    QCOMPARE(store.list.listItemCount, 8);
    QCOMPARE(list.record().completedTotal, 1);
    QCOMPARE(readBytes(list.historyPath()),
             ByteOrderMark + utf16(QStringLiteral("05.03,14:07 - x line 8\r\n")));
    QCOMPARE(list.record().currentLine, 1);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.pageActions, 0);
}

void TestPageModel::exactlyFilledBacklogNeverShowsTheMarker()
{
    // 14 lines fill two pages of 7 exactly, leaving no row in the backlog pages where the marker
    // could fall.
    OpenList list(numberedList(14, 5), 7, 7);
    Store &store = list.store();
    QCOMPARE(pages(14, 7), 2);
    QCOMPARE(store.page.lastBacklogPage, 1);
    QCOMPARE(store.page.lastPage, 2);
    const QList<QList<int>> expected = {lineRange(0, 6), lineRange(7, 13), lineRange(15, 19, 2)};
    for (int page = 0; page <= 2; ++page) {
        store.page.currentPage = page;
        QCOMPARE(shownLines(store), expected[page]);
    }

    refresh(store);
    QCOMPARE(store.page.currentPage, 1);
    pageForward(store);  // 7 + 7 - 0 = 14 is the marker line: the first active line follows
    QCOMPARE(list.record().currentLine, 15);
    QCOMPARE(store.page.currentPage, 2);
    QCOMPARE(store.page.selectedRow, 0);
}

void TestPageModel::reviewQuestionIsAskedOnTheSecondCountedTurnOnly()
{
    OpenList list(numberedList(10, 13), 7, 0);
    Store &store = list.store();
    ReviewAnswer review;
    paintPage(store);
    // Two rounds over four pages. The turns from page 3 to page 0 add nothing to the count, and
    // the question comes only when the count goes from 1 to 2, so the second round does not ask
    // again.
    const QList<int> expectedPages = {1, 2, 3, 0, 1, 2, 3, 0};
    const QList<int> expectedAsked = {0, 1, 1, 1, 1, 1, 1, 1};
    const QList<int> expectedPasses = {1, 2, 3, 3, 4, 5, 6, 6};
    for (int turn = 0; turn < expectedPages.size(); ++turn) {
        pageForward(store, review.question());
        QCOMPARE(store.page.currentPage, expectedPages[turn]);
        QCOMPARE(*review.asked, expectedAsked[turn]);
        QCOMPARE(list.record().backlogPasses, expectedPasses[turn]);
    }
    QCOMPARE(store.list.markerLine, 10);
}

void TestPageModel::reviewYesMarksTheBacklogAndMovesTheMarker()
{
    const QStringList lines = {"a", "", "^done", "\u00B1marked", "b", "-----", "c", "d"};
    // A count of 1 at the start makes the very next counted turn the second one, which asks the
    // question.
    OpenList list(lines, 3, 0, 1);
    Store &store = list.store();
    QCOMPARE(store.list.markerLine, 5);
    QCOMPARE(list.record().openCount, 7);
    paintPage(store);
    // Row 1 holds the blank line and is not noted, yet "^done" in row 2 brings the count to 3.
    QCOMPARE(store.page.rowsShown, 3);

    ReviewAnswer review {true};
    pageForward(store, review.question());  // 0 + 3 - 0 = 3: the second counted turn
    QCOMPARE(*review.asked, 1);
    // Only "a" and "b" get the review mark; the blank, done and already marked lines stay as they
    // are. The old marker is struck in place and a new one is added after "d".
    QCOMPARE(heldLines(store),
             QStringList({"\u00B1a", "", "^done", "\u00B1marked", "\u00B1b", "^-----", "c", "d",
                          "-----", ""}));
    QCOMPARE(store.list.markerLine, 8);
    // The changes are held in memory until the next getListData writes them back.
    QCOMPARE(store.list.listDirty, 1);
    QCOMPARE(list.record().openCount, 7);
    QCOMPARE(list.record().completedTotal, 1);
    QCOMPARE(list.record().completedToday, 1);
    QCOMPARE(list.record().backlogPasses, 2);
    QCOMPARE(readBytes(list.historyPath()),
             ByteOrderMark + utf16(QStringLiteral("05.03,14:07 - \u00BB -----\r\n")));

    // The page of line 3 is now a backlog page, and shows the old marker as a done row.
    QCOMPARE(list.record().currentLine, 3);
    // Eight lines now lie above the marker; in pages of 3 rows they make three pages, the last
    // being 2.
    QCOMPARE(store.page.lastBacklogPage, 2);
    QCOMPARE(store.page.currentPage, 1);
    QCOMPARE(shownLines(store), lineRange(3, 5));
    QCOMPARE(getListItem(store, 5), QStringLiteral("^-----"));

    // Written back and loaded again, everything above the new marker is backlog.
    getListData(store, Project, ListKindList);
    // Writing back drops both struck lines, "^done" and the old marker, so the new marker moves
    // from 8 to 6.
    QCOMPARE(readBytes(list.listPath()),
             utf16File({"\u00B1a", "", "\u00B1marked", "\u00B1b", "c", "d", "-----"}) + Terminator);
    QCOMPARE(store.list.markerLine, 6);
}

void TestPageModel::reviewNoChangesNothing()
{
    const QStringList lines = {"a", "", "^done", "\u00B1marked", "b", "-----", "c", "d"};
    OpenList list(lines, 3, 0, 1);
    Store &store = list.store();
    paintPage(store);
    const QString textBefore = *store.list.listText;

    ReviewAnswer review {false};
    pageForward(store, review.question());
    QCOMPARE(*review.asked, 1);
    QCOMPARE(*store.list.listText, textBefore);
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(store.list.markerLine, 5);
    QCOMPARE(list.record().completedTotal, 0);
    QCOMPARE(list.record().openCount, 7);
    QCOMPARE(list.record().backlogPasses, 2);
    QCOMPARE(readBytes(list.historyPath()), ByteOrderMark);
    QCOMPARE(list.record().currentLine, 3);

    pageForward(store, review.question());
    QCOMPARE(*review.asked, 1);
    QCOMPARE(list.record().backlogPasses, 3);
}

ZORVANE_TEST_MAIN_GUILESS(TestPageModel)
#include "tst_pagemodel.moc"
