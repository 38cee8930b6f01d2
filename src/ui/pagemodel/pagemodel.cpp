/*
 * Pages a list that a marker line splits in two: backlog lines before it and active lines after
 * it, each part starting on a page of its own. computePageData() turns the record's currentLine
 * into a page and row, rowToLine() maps a row back to its line, and notePaintedRow() records what
 * was painted. nextPage() picks the next currentLine from those figures, so it needs a page that
 * has been computed and painted. The state lives in app() and the project's record.
 */
#include "ui/pagemodel/pagemodel.h"

#include "core/appcontext.h"
#include "store/itemops.h"
#include "store/listtext.h"

#include <algorithm>
#include <climits>

namespace {

// Every division goes by the rows of a page, so a page has at least one.
int rowsPerPage()
{
    return std::max(app().page.rowsPerPage, 1);
}

void setCurrentLine(ProjectRecord &record, int line)
{
    // An unchanged line leaves projectsDirty alone, so the table is not marked as changed for
    // nothing.
    if (record.currentLine == line)
        return;
    record.currentLine = line;
    app().table.projectsDirty = 1;
}

void reloadListWhenChanged(int project)
{
    if (app().list.listDirty)
        getListData(project, ListKindList);
}

// Strikes the marker line and appends a new one at the end (with every effect
// of Move to End), then points markerLine at the new one.
void moveMarkerToEnd(int project)
{
    const int linesBefore = listLineCount();
    removeString(app().list.markerLine, project, 1);
    // If the list did not grow, no new marker was appended and markerLine must stay where it is.
    if (listLineCount() <= linesBefore)
        return;
    // Searches back from the end past empty lines. The last line with text has to be the marker,
    // otherwise markerLine keeps its value.
    for (int line = listLineCount() - 1; line > app().list.markerLine; --line) {
        const std::optional<QString> text = getListItem(line);
        if (text && !text->isEmpty()) {
            if (*text == BacklogMarker)
                app().list.markerLine = line;
            return;
        }
    }
}

void markBacklogForReview()
{
    if (!listTextHeld())
        return;
    app().list.listDirty = 1;
    markLinesForReview(app().list.markerLine);
}

void nextPageFromLastPage(int project, ProjectRecord &record)
{
    // With nothing before the marker and no action counted, the marker moves behind the lines,
    // which turns them into the backlog.
    if (app().list.markerLine == 0 && app().page.pageActions == 0)
        moveMarkerToEnd(project);
    setCurrentLine(record, 0);
    app().page.pageActions = 0;
    reloadListWhenChanged(project);
}

void countBacklogPass(int project, ProjectRecord &record, const ReviewQuestion &askReview)
{
    if (record.backlogPasses < INT32_MAX) {
        ++record.backlogPasses;
        app().table.projectsDirty = 1;
    }
    // The question is asked only as the count reaches exactly 2, so higher counts do not ask again
    // until the count has been cleared.
    if (record.backlogPasses != 2 || !askReview || !askReview())
        return;
    // Marking comes first because it takes its range from markerLine, which the move changes.
    markBacklogForReview();
    moveMarkerToEnd(project);
}

void nextPageWithinTheList(int project, ProjectRecord &record, const ReviewQuestion &askReview)
{
    PageState &page = app().page;
    long long next = (long long)record.currentLine + page.rowsShown - page.selectedRow;
    if (next > record.openCount) {
        next = 0;
        page.pageActions = 0;
        reloadListWhenChanged(project);
    }
    const int marker = app().list.markerLine;
    // rowToLine() gives the marker line no row, so the page starts just after it.
    if (next == marker)
        next = marker + 1;
    setCurrentLine(record, int(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));

    if (next == marker + 1 && page.pageActions != 0) {
        setCurrentLine(record, 0);
        if (record.backlogPasses != 0) {
            record.backlogPasses = 0;
            app().table.projectsDirty = 1;
        }
        page.pageActions = 0;
        reloadListWhenChanged(project);
        return;
    }
    countBacklogPass(project, record, askReview);
}

}  // namespace

// With 10 rows a page, 20 lines give 2.99 and so 2 pages, while 21 lines give 3.09 and so 3.
int pages(int lines, int rowsPerPage)
{
    if (lines <= 0)
        return 0;
    rowsPerPage = std::max(rowsPerPage, 1);
    // The page count is formed exactly so: a single-precision quotient, widened,
    // plus 0.99, truncated. It is the ceiling for every page size below 100 rows.
    const double count = double(float(lines) / float(rowsPerPage)) + 0.99;
    return count >= double(INT_MAX) ? INT_MAX : int(count);
}

int rowsPerPageFor(int listTop, int clientBottom, int bottomMargin, int rowHeight)
{
    if (rowHeight <= 0)
        return 1;
    // Integer division drops a partly visible row: (300 - 20 - 30) / 24 gives 10.
    return std::max((clientBottom - bottomMargin - listTop) / rowHeight, 1);
}

void resetPageState(int rowsPerPage)
{
    PageState &page = app().page;
    page = PageState {};
    page.rowsPerPage = std::max(rowsPerPage, 1);
    page.lastPage = 1;
}

void computePageData(int project)
{
    PageState &page = app().page;
    const int rows = rowsPerPage();
    const int itemCount = app().list.listItemCount;
    const int marker = app().list.markerLine;
    ProjectRecord *record = projectRecord(project);

    // notePaintedRow() can only raise this count, so it has to start from 0 for each computed
    // page.
    page.rowsShown = 0;
    if (itemCount <= 0) {
        if (record)
            setCurrentLine(*record, 0);
        return;
    }
    int line = record ? record->currentLine : 0;
    if (line > itemCount || line < 0) {
        line = 0;
        if (record)
            setCurrentLine(*record, 0);
    }

    const int backlogPages = pages(marker, rows);
    const int activePages = pages(itemCount - marker, rows);
    page.lastPage = backlogPages + activePages - 1;
    page.lastBacklogPage = marker == 0 ? -1 : (marker - 1) / rows;
    if (line <= marker) {
        page.currentPage = line / rows;
        page.selectedRow = line % rows;
    } else {
        const int offset = line - marker - 1;
        page.currentPage = backlogPages + offset / rows;
        page.selectedRow = offset % rows;
    }
}

std::optional<int> rowToLine(int row)
{
    const PageState &page = app().page;
    const int rows = rowsPerPage();
    if (row < 0 || row >= rows)
        return std::nullopt;
    const int marker = app().list.markerLine;
    const long long lastBacklogPage = page.lastBacklogPage;
    long long line;
    if (page.currentPage <= lastBacklogPage) {
        line = (long long)page.currentPage * rows + row;
        if (line >= marker)
            return std::nullopt;
    } else {
        // The inverse of computePageData(): with marker 12, page 2, row 0 gives 12 + 1 + 0 + 0 =
        // 13.
        line = marker + 1 + (page.currentPage - lastBacklogPage - 1) * rows + row;
    }
    if (line < 0 || line > INT32_MAX)
        return std::nullopt;
    return int(line);
}

void notePaintedRow(int row, int line, bool selected)
{
    PageState &page = app().page;
    page.rowsShown = std::max(page.rowsShown, row + 1);
    if (!selected)
        return;
    // The painted selection becomes the current line, so the next computePageData() and nextPage()
    // start from it.
    page.selectedRow = row;
    if (ProjectRecord *record = projectRecord(app().openProject)) {
        record->currentLine = line;
        app().table.projectsDirty = 1;
    }
}

void notePageAction()
{
    if (app().page.pageActions < INT32_MAX)
        ++app().page.pageActions;
}

void nextPage(int project, const ReviewQuestion &askReview)
{
    ProjectRecord *record = projectRecord(project);
    if (!record)
        return;
    if (app().page.currentPage == app().page.lastPage)
        nextPageFromLastPage(project, *record);
    else
        nextPageWithinTheList(project, *record, askReview);
}
