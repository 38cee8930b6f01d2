/*
 * Works out which lines of the held list a page shows and where the next page starts. The marker
 * line splits the list into a backlog before it and active lines after it, and each part is paged
 * on its own, so no page mixes the two. computePageData() turns the record's currentLine into a
 * page and row, painting reports back through notePaintedRow(), and nextPage() moves currentLine
 * by those counts, after which computePageData() has to run again. All state lives in the store.
 */
#include "ui/pagemodel/pagemodel.h"

#include "store/itemops.h"
#include "store/listtext.h"
#include "store/store.h"

#include <algorithm>
#include <climits>

namespace {

// Every division goes by the rows of a page, so a page has at least one.
int rowsPerPage(const Store &store)
{
    return std::max(store.page.rowsPerPage, 1);
}

void setCurrentLine(Store &store, ProjectRecord &record, int line)
{
    if (record.currentLine == line)
        return;
    record.currentLine = line;
    store.table.projectsDirty = 1;
}

void reloadListWhenChanged(Store &store, int project)
{
    if (store.list.listDirty)
        getListData(store, project, ListKindList);
}

// Strikes the marker line and appends a new one at the end (with every effect
// of Move to End), then points markerLine at the new one.
void moveMarkerToEnd(Store &store, int project)
{
    const int linesBefore = listLineCount(store);
    removeString(store, store.list.markerLine, project, 1);
    // If the list did not grow, there is no new marker to look for and markerLine stays as it is.
    if (listLineCount(store) <= linesBefore)
        return;
    // Searching from the end, the last non-empty line decides: markerLine moves only if that line
    // is the marker.
    for (int line = listLineCount(store) - 1; line > store.list.markerLine; --line) {
        const std::optional<QString> text = getListItem(store, line);
        if (text && !text->isEmpty()) {
            if (*text == BacklogMarker)
                store.list.markerLine = line;
            return;
        }
    }
}

void markBacklogForReview(Store &store)
{
    if (!listTextHeld(store))
        return;
    store.list.listDirty = 1;
    markLinesForReview(store, store.list.markerLine);
}

void nextPageFromLastPage(Store &store, int project, ProjectRecord &record)
{
    // The marker moves only when no backlog stands before it and the pass had no action.
    if (store.list.markerLine == 0 && store.page.pageActions == 0)
        moveMarkerToEnd(store, project);
    setCurrentLine(store, record, 0);
    store.page.pageActions = 0;
    reloadListWhenChanged(store, project);
}

void countBacklogPass(Store &store, int project, ProjectRecord &record,
                      const ReviewQuestion &askReview)
{
    if (record.backlogPasses < INT32_MAX) {
        ++record.backlogPasses;
        store.table.projectsDirty = 1;
    }
    // The question comes only as the count reaches exactly 2, so after a No it is not repeated
    // until the count has been reset.
    if (record.backlogPasses != 2 || !askReview || !askReview())
        return;
    // The marking needs the old markerLine as the end of the backlog, so it comes before the
    // marker moves.
    markBacklogForReview(store);
    moveMarkerToEnd(store, project);
}

void nextPageWithinTheList(Store &store, int project, ProjectRecord &record,
                           const ReviewQuestion &askReview)
{
    PageState &page = store.page;
    long long next = (long long)record.currentLine + page.rowsShown - page.selectedRow;
    if (next > record.openCount) {
        next = 0;
        page.pageActions = 0;
        reloadListWhenChanged(store, project);
    }
    // Read only now, since the reload above may have changed the list.
    const int marker = store.list.markerLine;
    if (next == marker)
        next = marker + 1;
    setCurrentLine(store, record, int(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));

    if (next == marker + 1 && page.pageActions != 0) {
        setCurrentLine(store, record, 0);
        if (record.backlogPasses != 0) {
            record.backlogPasses = 0;
            store.table.projectsDirty = 1;
        }
        page.pageActions = 0;
        reloadListWhenChanged(store, project);
        return;
    }
    countBacklogPass(store, project, record, askReview);
}

}  // namespace

int pages(int lines, int rowsPerPage)
{
    if (lines <= 0)
        return 0;
    rowsPerPage = std::max(rowsPerPage, 1);
    // The page count is formed exactly so: a single-precision quotient, widened,
    // plus 0.99, truncated. It is the ceiling for every page size below 100 rows.
    const double count = double(float(lines) / float(rowsPerPage)) + 0.99;
    // 10 lines at 3 rows give 3.33 + 0.99 = 4.32, so 4 pages; 9 lines give 3.99, so 3. The limit
    // is tested first because converting a double beyond the range of int is undefined.
    return count >= double(INT_MAX) ? INT_MAX : int(count);
}

int rowsPerPageFor(int listTop, int clientBottom, int bottomMargin, int rowHeight)
{
    if (rowHeight <= 0)
        return 1;
    return std::max((clientBottom - bottomMargin - listTop) / rowHeight, 1);
}

void resetPageState(Store &store, int rowsPerPage)
{
    PageState &page = store.page;
    page = PageState {};
    page.rowsPerPage = std::max(rowsPerPage, 1);
    // Differs from current page 0, so a nextPage() before the first computePageData() does not
    // take the last-page route.
    page.lastPage = 1;
}

void computePageData(Store &store, int project)
{
    PageState &page = store.page;
    const int rows = rowsPerPage(store);
    const int itemCount = store.list.listItemCount;
    const int marker = store.list.markerLine;
    ProjectRecord *record = store.projectRecord(project);

    // Counted afresh by notePaintedRow() as the new page is painted.
    page.rowsShown = 0;
    if (itemCount <= 0) {
        if (record)
            setCurrentLine(store, *record, 0);
        return;
    }
    int line = record ? record->currentLine : 0;
    if (line > itemCount || line < 0) {
        line = 0;
        if (record)
            setCurrentLine(store, *record, 0);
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

std::optional<int> rowToLine(const Store &store, int row)
{
    const PageState &page = store.page;
    const int rows = rowsPerPage(store);
    if (row < 0 || row >= rows)
        return std::nullopt;
    const int marker = store.list.markerLine;
    const long long lastBacklogPage = page.lastBacklogPage;
    long long line;
    if (page.currentPage <= lastBacklogPage) {
        line = (long long)page.currentPage * rows + row;
        // The backlog's last page may be short; its remaining rows stay empty rather than show the
        // marker or active lines.
        if (line >= marker)
            return std::nullopt;
    } else {
        // Reverses computePageData(): page 3, row 0 with marker 4, lastBacklogPage 1 and 3 rows
        // gives 5 + 1 * 3 + 0 = 8. The end of the list is not checked here, so a row past the last
        // item still gets a line number.
        line = marker + 1 + (page.currentPage - lastBacklogPage - 1) * rows + row;
    }
    if (line < 0 || line > INT32_MAX)
        return std::nullopt;
    return int(line);
}

void notePaintedRow(Store &store, int project, int row, int line, bool selected)
{
    PageState &page = store.page;
    // The highest painted row counts, so rows may be painted in any order or repeatedly.
    page.rowsShown = std::max(page.rowsShown, row + 1);
    if (!selected)
        return;
    page.selectedRow = row;
    if (ProjectRecord *record = store.projectRecord(project)) {
        record->currentLine = line;
        store.table.projectsDirty = 1;
    }
}

void notePageAction(Store &store)
{
    if (store.page.pageActions < INT32_MAX)
        ++store.page.pageActions;
}

void nextPage(Store &store, int project, const ReviewQuestion &askReview)
{
    ProjectRecord *record = store.projectRecord(project);
    if (!record)
        return;
    if (store.page.currentPage == store.page.lastPage)
        nextPageFromLastPage(store, project, *record);
    else
        nextPageWithinTheList(store, project, *record, askReview);
}
