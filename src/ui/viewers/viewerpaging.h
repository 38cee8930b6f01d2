#pragma once

#include <vector>

// Paging of the history and archive viewers: which line a row shows, how the
// keys turn pages and where the rows lie. Plain logic, for the viewer screen.

// Where a viewer stands. Row r of page p shows line p * rowsPerPage + r.
struct ViewerPage {
    int rowsPerPage = 0;
    int currentPage = 0;
    int lastPage = 0;  // the number of the last page, 0 for a file without lines
    int selectedRow = 0;
    // One more than the last row of the page that shows text: where the Down key
    // finds the page's end.
    int rowsShown = 0;
};

// The number of the last page for `lines` lines of a file at `rowsPerPage` rows
// a page: the page count less one, and 0 when there is no page.
int viewerLastPage(int lines, int rowsPerPage);

// The line that row `row` of the current page shows (it may lie past the file's end).
int viewerLine(const ViewerPage &page, int row);

enum class ViewerKey {
    Left,
    Right,
    Up,
    Down,
    FirstPage,  // Home
    LastPage,  // End
    NewestLine,  // Ctrl+End: the last line of the file, selected
};

// What pressing Up or Down does before the key comes up: the selection moves
// by one row among the rows that show text (it stays on the page). Other keys
// do nothing on press.
void viewerKeyPressed(ViewerPage &page, ViewerKey key);

// What a key does when it comes up. lastKeyRow is the selected row as the
// previous Up or Down release left it: Up on row 0, or Down on the page's last
// row with text, turns the page only when the selection was already there at
// that release, so reaching the edge row takes one press and leaving it one
// more. Up and Down record the selected row in lastKeyRow. lines is the file's
// line count (for NewestLine). Returns true when the page or the selection
// changed and the rows must be shown anew.
bool viewerKeyReleased(ViewerPage &page, int &lastKeyRow, ViewerKey key, int lines);

// Where a row of the page lies in the list, in pixels from the list's top.
struct RowPlace {
    int row;
    int top;
    int height;
};

// The rows of a page from the top, rowHeight pixels each. The expanded row
// (none when -1) is twice as high. When takesRowOut is set, one row gives way
// for it so that the page still fits: the page's last row, or, when the
// expanded row is the last row itself, the page's first row, so the selected
// line stays in view at the bottom. A one-row page takes no row out.
std::vector<RowPlace> viewerRowPlaces(int rowsPerPage, int expandedRow, bool takesRowOut,
                                      int rowHeight);

// How far the rows are scrolled up so that row `row` lies wholly inside a list
// `listHeight` pixels high (0 when it does, or when the row is not placed).
int viewerScrollOffset(const std::vector<RowPlace> &places, int row, int listHeight);
