#pragma once

#include "store/store.h"
#include "store/undohistory.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// What an action may change, as it stood before the action ran. Made by
// beginUndoStep, handed back to finishUndoStep.
struct UndoStepStart {
    UndoAction action = UndoAction::Completed;
    QString key;  // the project's key
    bool textHeld = false;
    quint64 numbering = 0;  // the held list's numbering of its lines
    qsizetype units = 0;  // the held text's units: an append adds lines past them
    int line = -1;  // the place (store/heldlines.h) of the line acted on; -1 for an addition
    LineMark markBefore;
    QString historyText;  // the line as a history line shows it (cut to 259 units)
    QString wholeText;  // the whole line, as the archive gets it
    int selectionPlace = -1;  // the place of the project's currentLine
    UndoCounters counters;
    qint64 archiveSize = -1;  // -1: no archive file
    QString unitsBefore;  // an edit: the line's own units
};

// Notes what the action on line `line` of the held list of `project` (-1 for
// an addition) may change. Call it just before the action.
UndoStepStart beginUndoStep(Store &store, UndoAction action, int project, int line);
// Records the action as the last undo step when it changed the held list: a
// done mark put in front of its line, lines appended, the line's text edited. An action that
// changed nothing (a dismissed entry dialog, a line already done) is no step. A new step ends the
// steps that could be redone.
void finishUndoStep(Store &store, const UndoStepStart &start);

// Takes the last step back: the struck line gets the mark it had (a review
// mark comes back as one), the lines it appended leave the text, the counters
// fall back by what the step raised them, and an archived line is taken out of
// the archive file again when that file is as the step left it. The history
// gains one line of kind HistoryUndone for the item. The project's currentLine
// names the line acted on again (for an addition, the line selected before it).
// False when there is nothing to undo, or when the list changed under the
// steps (they are then all forgotten).
bool undoLastStep(Store &store);
// Does the last undone step again, as the action did it: the same marks and
// lines, counters, history lines and archive line. The lines go to their
// files first: when one the item's place depends on cannot be written (the
// history line of a completion, the archive line or the history of an
// archive), nothing changes, the step stays to be done again, and the
// result is false, as when there is nothing to redo.
bool redoLastStep(Store &store);

// What undoLastStep and redoLastStep would take back or do again.
std::optional<UndoAction> nextUndoAction(Store &store);
std::optional<UndoAction> nextRedoAction(Store &store);
int undoStepCount(Store &store);
int redoStepCount(Store &store);

// Forgets every step: when the list is written back and the screen closes.
void clearUndoSteps(Store &store);
