#pragma once

#include <QString>

// What a history line records.
enum HistoryKind { HistoryCompleted = 0, HistoryMovedToEnd = 1, HistoryArchived = 2 };

void addStringToEnd(int project, const QString &item);
void removeString(int line, int project, int moveToEnd);
void archiveListItem(int line, int project);
int archiveItem(int project, const QString &item);
int historyItem(int project, int kind, const QString &item);
