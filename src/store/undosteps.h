#pragma once

#include "core/heldtext.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The item actions and the addition that the item list can take back.
enum class UndoAction { Completed, MoveToEnd, Archive, RenameAndMove, Add };

// The counters an undo step puts back: the project's, the held list's count of
// lines and the page's count of actions in the pass.
struct UndoCounters {
    int openCount = 0;
    int completedTotal = 0;
    int completedToday = 0;
    int listItemCount = 0;
    int pageActions = 0;
    bool operator==(const UndoCounters &) const = default;
};

// What an action may change, as it stood before the action ran. Made by
// beginUndoStep, handed back to finishUndoStep.
struct UndoStepStart {
    UndoAction action = UndoAction::Completed;
    int project = -1;
    bool textHeld = false;
    quint64 generation = 0;
    qsizetype units = 0;  // the held text's units: an append adds lines past them
    int line = -1;  // the place (store/heldlines.h) of the line acted on; -1 for an addition
    LineMark markBefore;
    QString historyText;  // the line as a history line shows it (cut to 259 units)
    QString wholeText;  // the whole line, as the archive gets it
    int selectionPlace = -1;  // the place of the project's currentLine
    UndoCounters counters;
    qint64 archiveSize = -1;  // -1: no archive file
};

// Notes what the action on line `line` of the held list of `project` (-1 for
// an addition) may change. Call it just before the action.
UndoStepStart beginUndoStep(UndoAction action, int project, int line);
// Records the action as the last undo step when it changed the held list: a
// done mark put in front of its line, lines appended. An action that changed
// nothing (a dismissed entry dialog, a line already done) is no step. A new
// step ends the steps that could be redone.
void finishUndoStep(const UndoStepStart &start);

// Takes the last step back: the struck line gets the mark it had (a review
// mark comes back as one), the lines it appended leave the text, the counters
// fall back by what the step raised them, and an archived line is taken out of
// the archive file again when that file is as the step left it. The history
// gains one line of kind HistoryUndone for the item. The project's currentLine
// names the line acted on again (for an addition, the line selected before it).
// False when there is nothing to undo, or when the list changed under the
// steps (they are then all forgotten).
bool undoLastStep();
// Does the last undone step again, as the action did it: the same marks and
// lines, counters, history lines and archive line.
bool redoLastStep();

// What undoLastStep and redoLastStep would take back or do again.
std::optional<UndoAction> nextUndoAction();
std::optional<UndoAction> nextRedoAction();
int undoStepCount();
int redoStepCount();

// Forgets every step: when the list is written back and the screen closes.
void clearUndoSteps();
