#pragma once

#include "store/store.h"

#include <functional>
#include <optional>

// Pages a part of `lines` lines takes with `rowsPerPage` rows a page.
int pages(int lines, int rowsPerPage);

// Rows of one page for a list area from listTop to clientBottom (pixels), rows
// rowHeight pixels high, less the bottom margin: (bottom - margin - top) / rowHeight,
// but never fewer than one row.
int rowsPerPageFor(int listTop, int clientBottom, int bottomMargin, int rowHeight);

// The page state lives in store.page, the list it pages through in store.list.

// Puts the page state as the item list sets it when it opens: page 0, last page 1,
// everything else 0, rowsPerPage as given (at least 1).
void resetPageState(Store &store, int rowsPerPage);

// Works out the page state from the held list and record `project`'s currentLine.
void computePageData(Store &store, int project);

// The line that row `row` of the current page shows, or nullopt.
std::optional<int> rowToLine(const Store &store, int row);

// What the row painting records: row `row` was painted with the non-empty text
// of line `line`, selected or not. A selected row's line becomes the
// currentLine of record `project`, the project shown (none: NoProject).
void notePaintedRow(Store &store, int project, int row, int line, bool selected);

// Counts one item action (Completed, Move to End, Archive, Rename and move) in the current pass.
void notePageAction(Store &store);

// Asks the review question; true for Yes. The screen shows
// getString(Text::ReviewQuestion) in a message box owned by itself, caption
// "Zorvane", Yes and No, information icon; tests answer directly. An empty
// function counts as No.
using ReviewQuestion = std::function<bool()>;

// Decides where the next page starts, with every pass rule; may ask the review question.
// The page itself follows from the next computePageData.
void nextPage(Store &store, int project, const ReviewQuestion &askReview);
