/*
 * Checks the viewers' paging arithmetic on plain values, without a window. A table row becomes a
 * ViewerPage, strike() sends it one key as a press and a release, and the resulting page, row and
 * recorded key row are compared. The recorded row is carried by the caller from one strike to the
 * next, because the edge rules depend on where the previous Up or Down ended. The remaining tests
 * check where rows are placed around an expanded one and how far the list scrolls.
 */
#include "support/testmain.h"
#include "ui/viewers/viewerpaging.h"

#include <QStringList>
#include <QTest>

#include <algorithm>

namespace {

// The rows of the current page that show a line, as the screen counts them
// for a file whose lines are all non-empty.
void countRowsShown(ViewerPage &page, int lines)
{
    // With 25 lines at 12 rows, page 0 gives 12 and page 2 gives 25 - 24 = 1. A page past the end
    // would give a negative number, which becomes 0.
    page.rowsShown = std::clamp(lines - page.currentPage * page.rowsPerPage, 0, page.rowsPerPage);
}

// One key as the user gives it: pressed, then up, with the rows counted anew
// after the page turned. Returns what the release returned.
bool strike(ViewerPage &page, int &lastKeyRow, ViewerKey key, int lines)
{
    viewerKeyPressed(page, key);
    // The release is the one call that gets lastKeyRow and the line count, so recording the row
    // happens here and not at the press.
    const bool changed = viewerKeyReleased(page, lastKeyRow, key, lines);
    // Without a change the count still fits the page, so it is left alone.
    if (changed)
        countRowsShown(page, lines);
    return changed;
}

// "row@top" for every place, "+height" where a row is expanded.
QString placesText(const std::vector<RowPlace> &places, int rowHeight)
{
    // As text, a wrong layout can be read straight from the failure message: row 2 at 40 with
    // height 40, where rows are 20 high, is "2@40+40".
    QStringList parts;
    for (const RowPlace &place : places) {
        QString part = QStringLiteral("%1@%2").arg(place.row).arg(place.top);
        if (place.height != rowHeight)
            part += QStringLiteral("+%1").arg(place.height);
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class ViewerPagingTest : public QObject {
    Q_OBJECT

private slots:
    // The expected values follow (lines - 1) / rowsPerPage, rounded down: 12 lines give 11 / 12 =
    // 0 and 13 lines give 12 / 12 = 1.
    void lastPageFollowsTheLineCount_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("lastPage");
        QTest::newRow("12 lines at 12 rows: one page") << 12 << 12 << 0;
        QTest::newRow("13 lines at 12 rows: two pages") << 13 << 12 << 1;
        QTest::newRow("25 lines at 12 rows: three pages") << 25 << 12 << 2;
        QTest::newRow("one line") << 1 << 12 << 0;
        QTest::newRow("empty file: no page, last page 0") << 0 << 12 << 0;
        QTest::newRow("101 lines at 100 rows keep their last page") << 101 << 100 << 1;
        // 99999 / 12 is 8333.25, so the last page is 8333.
        QTest::newRow("100000 lines at 12 rows") << 100000 << 12 << 8333;
        // Zero rows per page must give page 0 and not a division by zero.
        QTest::newRow("no rows") << 5 << 0 << 0;
    }

    void lastPageFollowsTheLineCount()
    {
        QFETCH(int, lines);
        QFETCH(int, rowsPerPage);
        QFETCH(int, lastPage);
        QCOMPARE(viewerLastPage(lines, rowsPerPage), lastPage);
    }

    void keysFollowTheEdgeRowRules_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("row");
        // The row recorded by the Up or Down before this key; -1 means none yet.
        QTest::addColumn<int>("lastKeyRow");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<int>("lastKeyRowAfter");
        QTest::addColumn<bool>("changed");
        // Twelve rows a page throughout.
        const int L = int(ViewerKey::Left), R = int(ViewerKey::Right), U = int(ViewerKey::Up),
                  D = int(ViewerKey::Down);
        QTest::newRow("Left on page 0 does nothing")
            << 25 << 0 << 3 << -1 << L << 0 << 3 << -1 << false;
        // The recorded row stays 7: Left and Right move the selection without recording it.
        QTest::newRow("Left turns back onto the last row")
            << 25 << 1 << 0 << 7 << L << 0 << 11 << 7 << true;
        QTest::newRow("Right on the last page does nothing")
            << 25 << 2 << 0 << -1 << R << 2 << 0 << -1 << false;
        QTest::newRow("Right on 12 lines at 12 rows does nothing")
            << 12 << 0 << 4 << -1 << R << 0 << 4 << -1 << false;
        QTest::newRow("Right turns forward onto row 0")
            << 25 << 0 << 5 << 5 << R << 1 << 0 << 5 << true;
        QTest::newRow("Up moves and records") << 25 << 0 << 5 << 5 << U << 0 << 4 << 4 << false;
        // The previous key ended on row 4, not on the edge row, so this press records row 0 and
        // the page stays.
        QTest::newRow("Up on row 0 first only records")
            << 25 << 1 << 0 << 4 << U << 1 << 0 << 0 << false;
        QTest::newRow("Up on row 0 a second time turns back")
            << 25 << 1 << 0 << 0 << U << 0 << 11 << 11 << true;
        QTest::newRow("Up on row 0 of page 0 only records")
            << 25 << 0 << 0 << 0 << U << 0 << 0 << 0 << false;
        // The row before this key was 10, so arriving on row 11 does not turn the page; the next
        // Down does.
        QTest::newRow("Down onto the last row records it")
            << 25 << 0 << 10 << 10 << D << 0 << 11 << 11 << false;
        QTest::newRow("Down on the last row a second time turns forward")
            << 25 << 0 << 11 << 11 << D << 1 << 0 << 0 << true;
        QTest::newRow("Down on the last row reached by a turn first only records")
            << 25 << 0 << 11 << 3 << D << 0 << 11 << 11 << false;
        // 25 lines leave one line on page 2, so row 0 is both the first and the last row there.
        QTest::newRow("Down on the one line of the last page wraps to page 0")
            << 25 << 2 << 0 << 0 << D << 0 << 0 << 0 << true;
        // The page number stays 0, but the jump from row 11 to row 0 still counts as a change.
        QTest::newRow("Down on the 12th of 12 lines wraps to row 0")
            << 12 << 0 << 11 << 11 << D << 0 << 0 << 0 << true;
        QTest::newRow("Down on 13 lines' second page, first press")
            << 13 << 1 << 0 << 5 << D << 1 << 0 << 0 << false;
        // No row shows a line here, so there is no last row to turn from.
        QTest::newRow("Down in an empty file turns nothing")
            << 0 << 0 << 0 << 0 << D << 0 << 0 << 0 << false;
        QTest::newRow("Home goes to row 0 of page 0")
            << 25 << 2 << 0 << 4 << int(ViewerKey::FirstPage) << 0 << 0 << 4 << true;
        QTest::newRow("End goes to row 0 of the last page")
            << 25 << 0 << 6 << 4 << int(ViewerKey::LastPage) << 2 << 0 << 4 << true;
        QTest::newRow("End on the last page's row 0 changes nothing")
            << 25 << 2 << 0 << 4 << int(ViewerKey::LastPage) << 2 << 0 << 4 << false;
        // 30 - 2 * 12 leaves six lines on page 2, so the newest is on row 5.
        QTest::newRow("Ctrl+End selects the newest line")
            << 30 << 0 << 6 << 4 << int(ViewerKey::NewestLine) << 2 << 5 << 4 << true;
        QTest::newRow("Ctrl+End in an empty file stays on row 0")
            << 0 << 0 << 0 << 4 << int(ViewerKey::NewestLine) << 0 << 0 << 4 << false;
    }

    void keysFollowTheEdgeRowRules()
    {
        QFETCH(int, lines);
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(int, lastKeyRow);
        QFETCH(int, key);
        ViewerPage state {.rowsPerPage = 12,
                          .currentPage = page,
                          .lastPage = viewerLastPage(lines, 12),
                          .selectedRow = row};
        // Must come before the key: the last row that shows a line depends on this count.
        countRowsShown(state, lines);

        const bool changed = strike(state, lastKeyRow, ViewerKey(key), lines);

        QTEST(state.currentPage, "pageAfter");
        QTEST(state.selectedRow, "rowAfter");
        QTEST(lastKeyRow, "lastKeyRowAfter");
        QTEST(changed, "changed");
    }

    // Down reads on through every line and page and comes back to the start.
    void downReadsEveryLineOnce()
    {
        const int lines = 25;
        ViewerPage state {.rowsPerPage = 12, .lastPage = viewerLastPage(lines, 12)};
        countRowsShown(state, lines);
        int lastKeyRow = -1;
        QList<int> seen {viewerLine(state, state.selectedRow)};
        while (seen.size() < 40) {
            strike(state, lastKeyRow, ViewerKey::Down, lines);
            const int line = viewerLine(state, state.selectedRow);
            // A press that merely records the edge row leaves the line as it was, and that line
            // must not be listed twice.
            if (line != seen.back())
                seen.append(line);
            if (line == 0)
                break;
        }
        QList<int> expected;
        for (int line = 0; line < lines; ++line)
            expected.append(line);
        expected.append(0);
        QCOMPARE(seen, expected);
    }

    void rowsMakeRoomForTheExpandedRow_data()
    {
        QTest::addColumn<int>("expandedRow");
        QTest::addColumn<bool>("takesRowOut");
        QTest::addColumn<QString>("places");
        // Five rows of 20 pixels.
        QTest::newRow("none expanded") << -1 << true << "0@0 1@20 2@40 3@60 4@80";
        // The expanded row takes 40 of the 100 pixels, which leaves room for three more rows; row
        // 4 drops out.
        QTest::newRow("history: the last row gives way") << 2 << true << "0@0 1@20 2@40+40 3@80";
        QTest::newRow("history: row 0 expanded") << 0 << true << "0@0+40 1@40 2@60 3@80";
        // Dropping the last row would lose the selected one, so row 0 goes instead and the
        // expanded row ends at 60 + 40 = 100.
        QTest::newRow("history: the last row expanded, the first gives way")
            << 4 << true << "1@0 2@20 3@40 4@60+40";
        QTest::newRow("archive: no row gives way") << 2 << false << "0@0 1@20 2@40+40 3@80 4@100";
    }

    void rowsMakeRoomForTheExpandedRow()
    {
        QFETCH(int, expandedRow);
        QFETCH(bool, takesRowOut);
        QFETCH(QString, places);
        const std::vector<RowPlace> placed = viewerRowPlaces(5, expandedRow, takesRowOut, 20);
        QCOMPARE(placesText(placed, 20), places);
        // Not checked for the archive layout, which may run past the page: there the last row ends
        // at 120.
        if (takesRowOut)
            QVERIFY(placed.back().top + placed.back().height <= 5 * 20);
    }

    // There is no other row to give way, so the row is placed at double height although the page
    // has room for one.
    void aOneRowPageKeepsItsRow()
    {
        QCOMPARE(placesText(viewerRowPlaces(1, 0, true, 20), 20), QStringLiteral("0@0+40"));
    }

    void scrollingKeepsTheSelectedRowInTheList_data()
    {
        QTest::addColumn<int>("expandedRow");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<int>("listHeight");
        QTest::addColumn<int>("offset");
        // Five rows of 20 make 100 pixels, which fit into 102.
        QTest::newRow("rows fit") << -1 << 4 << 102 << 0;
        QTest::newRow("overflow below an upper selection") << 1 << 1 << 102 << 0;
        // The row spans 80 to 120, so its bottom edge meets the list's at 120 - 102 = 18.
        QTest::newRow("the expanded last row scrolled into view") << 4 << 4 << 102 << 18;
        QTest::newRow("a row below the expanded one") << 1 << 4 << 102 << 18;
        // Row 1 spans 20 to 60. Aligning its bottom would scroll by 30 and cut off the start of
        // the text, so the offset stops at its top, 20.
        QTest::newRow("a row taller than the list shows its top") << 1 << 1 << 30 << 20;
    }

    void scrollingKeepsTheSelectedRowInTheList()
    {
        QFETCH(int, expandedRow);
        QFETCH(int, selectedRow);
        QFETCH(int, listHeight);
        const std::vector<RowPlace> places = viewerRowPlaces(5, expandedRow, false, 20);
        QTEST(viewerScrollOffset(places, selectedRow, listHeight), "offset");
    }
};

// The functions under test take plain numbers, so no GUI application is needed.
ZORVANE_TEST_MAIN_GUILESS(ViewerPagingTest)
#include "tst_viewerpaging.moc"
