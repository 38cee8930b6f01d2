#pragma once

#include <functional>
#include <optional>

// Pages a part of `lines` lines takes with `rowsPerPage` rows a page.
int pages(int lines, int rowsPerPage);

// Rows of one page for a list area from listTop to clientBottom (pixels), rows
// rowHeight pixels high, less the bottom margin: (bottom - margin - top) / rowHeight.
int rowsPerPageFor(int listTop, int clientBottom, int bottomMargin, int rowHeight);

// Puts the page state as the item list sets it when it opens: page 0, last page 1,
// everything else 0, rowsPerPage as given.
void resetPageState(int rowsPerPage);

// Works out the page state from the held list and record `project`'s currentLine.
void computePageData(int project);

// The line that row `row` of the current page shows, or nullopt.
std::optional<int> rowToLine(int row);

// What the row painting records: row `row` was painted with the non-empty text
// of line `line`, selected or not.
void notePaintedRow(int row, int line, bool selected);

// Asks the review question; true for Yes. The screen shows a message box, tests answer directly.
using ReviewQuestion = std::function<bool()>;

// Decides where the next page starts, with every pass rule; may ask the review question.
void nextPage(int project, const ReviewQuestion &askReview);
