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
};

// Shows the item menu at globalPoint and returns the command chosen, or
// ItemMenuDismissed. While an action or addition can be taken back, the menu
// has "Undo" and that action's name (ItemUndo) after the four actions; "Find"
// (ItemFind) ends it.
int trackItemMenu(Store &store, QWidget *owner, QPoint globalPoint);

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
