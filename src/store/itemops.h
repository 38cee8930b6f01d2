#pragma once

#include "store/store.h"

#include <QString>

// What a history line records. An undone step (store/undosteps.h) is written
// as a line of its own: the history is only ever appended to.
enum HistoryKind {
    HistoryCompleted = 0,
    HistoryMovedToEnd = 1,
    HistoryArchived = 2,
    HistoryUndone = 3,
};

// A line that begins with the done mark is read as done and dropped at the next
// write-back, so an item whose own text begins with it is kept open behind a blank.
QString openItemText(const QString &item);

// Appends item as a line of its own; an item whose text begins with the done
// mark gets a leading blank, so it is not taken for a done line.
void addStringToEnd(Store &store, int project, const QString &item);
// Strikes an open item through (and with moveToEnd enters it again at the end).
// The marker line is only ever moved to the end, never completed.
void removeString(Store &store, int line, int project, int moveToEnd);
void archiveListItem(Store &store, int line, int project);
int archiveItem(Store &store, int project, const QString &item);
int historyItem(Store &store, int project, int kind, const QString &item);
