/*
 * Works only on the ViewerPage it is given and knows nothing of the text in the rows. For that
 * reason the caller has to set rowsShown again after each release that returns true, before the
 * next Down is handled. The row places are computed separately, and the scroll offset is then
 * taken from those places.
 */
#include "ui/viewers/viewerpaging.h"

#include <algorithm>

int viewerLastPage(int lines, int rowsPerPage)
{
    if (lines <= 0 || rowsPerPage <= 0)
        return 0;
    // The page count is the quotient rounded up. (Adding 0.99 to a
    // single-precision quotient, as the handheld did, gives the same up to 99
    // rows a page and loses the last page of 101 lines at 100 rows.)
    const int pages = lines / rowsPerPage + (lines % rowsPerPage != 0 ? 1 : 0);
    // Pages are numbered from 0: 21 lines at 10 rows make 3 pages, and the last is number 2.
    return pages - 1;
}

int viewerLine(const ViewerPage &page, int row)
{
    return page.currentPage * page.rowsPerPage + row;
}

void viewerKeyPressed(ViewerPage &page, ViewerKey key)
{
    if (key == ViewerKey::Up)
        page.selectedRow = std::max(page.selectedRow - 1, 0);
    else if (key == ViewerKey::Down && page.selectedRow + 1 < page.rowsShown)
        ++page.selectedRow;
}

namespace {

bool turnBack(ViewerPage &page)
{
    if (page.currentPage <= 0)
        return false;
    --page.currentPage;
    page.selectedRow = page.rowsPerPage - 1;
    return true;
}

bool turnForward(ViewerPage &page)
{
    if (page.currentPage >= page.lastPage)
        return false;
    ++page.currentPage;
    page.rowsShown = 0;
    page.selectedRow = 0;
    return true;
}

// Shows page `number` with row `row` selected; false when that is what is shown.
bool showPage(ViewerPage &page, int number, int row)
{
    if (page.currentPage == number && page.selectedRow == row)
        return false;
    // The count of rows with text still holds when only the selection moves within the page.
    if (page.currentPage != number)
        page.rowsShown = 0;
    page.currentPage = number;
    page.selectedRow = row;
    return true;
}

bool upReleased(ViewerPage &page, int &lastKeyRow)
{
    bool turned = false;
    if (page.selectedRow == lastKeyRow && page.selectedRow == 0)
        turned = turnBack(page);
    lastKeyRow = page.selectedRow;
    return turned;
}

bool downReleased(ViewerPage &page, int &lastKeyRow)
{
    bool turned = false;
    // With 10 rows shown and the selection on row 8, the press moves it to 9 and the release finds
    // 8 in lastKeyRow, so it only records 9. The next press cannot move, and its release finds 9
    // in both and turns the page.
    if (page.selectedRow == lastKeyRow && page.selectedRow == page.rowsShown - 1) {
        // Down on the last page's last line goes back to the first page.
        if (!turnForward(page)) {
            page.currentPage = 0;
            page.selectedRow = 0;
        }
        turned = true;
    }
    lastKeyRow = page.selectedRow;
    return turned;
}

}  // namespace

bool viewerKeyReleased(ViewerPage &page, int &lastKeyRow, ViewerKey key, int lines)
{
    switch (key) {
    case ViewerKey::Left:
        return turnBack(page);
    case ViewerKey::Right:
        return turnForward(page);
    case ViewerKey::Up:
        return upReleased(page, lastKeyRow);
    case ViewerKey::Down:
        return downReleased(page, lastKeyRow);
    case ViewerKey::FirstPage:
        return showPage(page, 0, 0);
    case ViewerKey::LastPage:
        return showPage(page, page.lastPage, 0);
    case ViewerKey::NewestLine:
        if (lines <= 0 || page.rowsPerPage <= 0)
            return showPage(page, 0, 0);
        // With 25 lines at 10 rows a page, the last line is number 24: page 2, row 4.
        return showPage(page, (lines - 1) / page.rowsPerPage, (lines - 1) % page.rowsPerPage);
    }
    return false;
}

std::vector<RowPlace> viewerRowPlaces(int rowsPerPage, int expandedRow, bool takesRowOut,
                                      int rowHeight)
{
    int takenOut = -1;
    // Of 10 rows, an expanded row 3 takes out row 9, and an expanded row 9 takes out row 0. Eight
    // single rows and one double row then fill the height of ten.
    if (expandedRow >= 0 && expandedRow < rowsPerPage && takesRowOut && rowsPerPage > 1)
        takenOut = expandedRow == rowsPerPage - 1 ? 0 : rowsPerPage - 1;
    std::vector<RowPlace> places;
    places.reserve(size_t(std::max(rowsPerPage, 0)));
    int top = 0;
    for (int row = 0; row < rowsPerPage; ++row) {
        if (row == takenOut)
            continue;
        const int height = row == expandedRow ? 2 * rowHeight : rowHeight;
        places.push_back({row, top, height});
        top += height;
    }
    return places;
}

int viewerScrollOffset(const std::vector<RowPlace> &places, int row, int listHeight)
{
    for (const RowPlace &place : places) {
        // Moves the row's bottom edge up to the list's, but never its top edge out of view: a row
        // at 180, 40 high, in a list of 200 gives min(180, 20) = 20. A row that already fits gives
        // a negative value, which becomes 0.
        if (place.row == row)
            return std::max(0, std::min(place.top, place.top + place.height - listHeight));
    }
    return 0;
}
