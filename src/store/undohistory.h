#pragma once

#include "store/heldtext.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The item actions and the addition that the item list can take back.
enum class UndoAction { Completed, MoveToEnd, Archive, RenameAndMove, Add, Edit };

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

// The archive line an Archive step appended, to be taken out again.
struct ArchiveAppend {
    bool appended = false;  // the line is in the file
    bool takenBack = false;  // an undo took it out, a redo puts it in again
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
    QByteArray bytes;  // what the append wrote, from sizeBefore to sizeAfter
};

// One action on the held list, as store/undosteps.h takes it back and does it again.
struct UndoStep {
    UndoAction action = UndoAction::Completed;
    QString key;  // the project's key (projectKey)
    int line = -1;  // place of the struck line; -1 for an addition
    LineMark markBefore;
    LineMark markAfter;
    QString historyText;
    QString wholeText;
    std::vector<int> appended;  // places of the appended lines, ascending
    std::vector<QString> appendedUnits;
    // An edit in place: the line's own units before and after it.
    QString editedFrom;
    QString editedTo;
    int selectionPlace = -1;
    UndoCounters change;  // after less before
    ArchiveAppend archive;
    quint64 recounts = 0;  // the held list's recounts when the step was last done or undone
    bool shownFromHidden = false;  // the undo showed the struck line a write-back had hidden
    // The actions the undo took off the pass's count: none when the pass the
    // step was done in has ended since; a redo gives back as many.
    int pageActionsTaken = 0;
};

// The steps of one held text. They name its lines by their places, so they go
// with the text: a text let go or loaded again starts with none, and one whose
// lines are numbered afresh (marks settled into its units) forgets them.
struct UndoHistory {
    std::vector<UndoStep> undo;
    std::vector<UndoStep> redo;

    void clear()
    {
        undo.clear();
        redo.clear();
    }
};
