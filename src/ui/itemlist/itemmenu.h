#pragma once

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
    ItemUndo = 5,  // the last entry while there is a step to take back: no item action
};

// Shows the item menu at globalPoint and returns the command chosen, or
// ItemMenuDismissed. While an action or addition can be taken back, the menu
// ends with "Undo" and that action's name (ItemUndo).
int trackItemMenu(Store &store, QWidget *owner, QPoint globalPoint);

// The undo step an item action makes.
UndoAction undoActionOf(int command);

// Runs one of the four item actions on line `line` of project `project`.
void runItemAction(Store &store, QWidget *screen, int command, int line, int project);

// Strikes the line through as completed and lets the user enter it again,
// edited, at the end of the list (through the entry dialog, opened with the
// line's text).
void renameAndMove(Store &store, QWidget *screen, int line, int project);

// The entry dialog's prefill holds 99 code units: a longer line is cut there,
// never between the halves of a surrogate pair.
inline constexpr int PrefillMaxUnits = 99;
QString prefillFor(const QString &line);
