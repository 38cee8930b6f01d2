#pragma once

#include "store/itemops.h"
#include "store/undosteps.h"

#include <QPoint>
#include <QString>

class QWidget;
class Store;

// The commands of the item menu, in the order it shows them.
enum ItemMenuCommand {
    ItemMenuDismissed = 0,
    ItemCompleted = 1,
    ItemMoveToEnd = 2,
    ItemArchive = 3,
    ItemRenameAndMove = 4,
    ItemUndo = 5,  // after the actions while there is a step to take back: no item action
    ItemFind = 6,  // the very last entry: opens Find, no item action
    ItemEdit = 7,  // after the four actions: the item's text edited where it stands
    ItemCopy = 8,  // the item's text, without its marks, onto the clipboard
    ItemShowWholeText = 9,  // after Copy: the item's whole text in a box of its own
    ItemRecurringList = 10,  // before Find: the project's recurring list, no item action
};

// Shows the item menu at globalPoint and returns the command chosen, or
// ItemMenuDismissed. "Edit" and "Copy" follow the four actions when line
// `line` is an item (not the marker line); while an action or addition can
// be taken back, the menu has "Undo" and that action's name (ItemUndo)
// after them; "Recurring List" (ItemRecurringList) and "Find" (ItemFind) end it.
int trackItemMenu(Store &store, QWidget *owner, QPoint globalPoint, int line = -1);

// Edit (F2, the menu): the entry dialog over `screen` shows the line's text
// without its marks, and Done puts the new text where the line stands
// (editItem), as one undo step; Esc changes nothing. True when it was edited.
bool editInPlace(Store &store, QWidget *screen, int line, int project);
// Copy (Ctrl+C, the menu): the line's text without its marks onto the
// clipboard; false (the clipboard untouched) when the line is no item.
bool copyItemText(Store &store, int line);
// Show Whole Text (the menu, for touch, where no tooltip comes): the line's
// text without its marks, whole, in a message box over `screen`.
void showWholeItemText(Store &store, QWidget *screen, int line);

// The undo step an item action makes.
UndoAction undoActionOf(int command);

// Runs one of the four item actions on line `line` of project `project`. An
// action whose line could not be written leaves the item as it was, and a
// message box over `screen` says so.
void runItemAction(Store &store, QWidget *screen, int command, int line, int project);

// Strikes the line through as completed and lets the user enter it again,
// edited, at the end of the list (through the entry dialog, opened with the
// line's text); when the completion could not be written, no dialog opens.
ItemChange renameAndMove(Store &store, QWidget *screen, int line, int project);

// Tells the user of an item action that left the item as it was, or that
// stored only part of it; a change made in full, or none asked for, is not told.
void tellItemChange(QWidget *screen, ItemChange change);

// The entry dialog's prefill holds 99 code units: a longer line is cut there,
// never between the halves of a surrogate pair.
inline constexpr int PrefillMaxUnits = 99;
QString prefillFor(const QString &line);
