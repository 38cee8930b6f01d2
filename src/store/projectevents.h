#pragma once

#include "store/store.h"

#include <QString>

#include <map>

// The projects' lifecycle file, "proj_events.dat" in the data folder: UTF-16LE
// text with its byte-order mark, one event a line, in time order:
//
//   2026-03-01T00:05:00.000Z created Alpha
//   2026-03-02T10:00:00.000Z deleted Alpha
//
// (the stamp in UTC, the event, the project's name as its record holds it).
// It is only ever appended to, and two versions of it that a sync engine left
// apart are merged as their union in the order of the lines, so every machine
// that merges the same versions writes the same file.
//
// Two tables merged without a common ancestor cannot tell a project deleted
// elsewhere from one whose files have not arrived yet; a project's latest
// event can. A record whose list is not there waits while its latest event is
// its creation (its list is on its way) and goes when it is its deletion; a
// project whose latest event is its creation and whose list is there belongs
// in the table, and is put back when a table that reached a machine before
// its files did dropped it. A project with no event (made before the file
// was, or by a program that does not write it) is judged by its files alone.
// proj.dat and the project files are unchanged: the handheld never reads
// this file.

enum class ProjectEvent { Created, Deleted };

// Appends the event of project `name`, stamped later than every event the
// file holds: the clock's time, or a millisecond after the file's latest
// event where this machine's clock lags the one that wrote it. False when it
// could not be written (nothing of it is left). sizeBefore, when given, hears
// the file's size before (-1: there was none), for withdrawProjectEvent.
bool noteProjectEvent(Store &store, ProjectEvent event, const QString &name,
                      qint64 *sizeBefore = nullptr);

// Takes back the event just appended, when what it records did not happen
// after all: the file is cut back to sizeBefore (removed where it was -1).
void withdrawProjectEvent(Store &store, qint64 sizeBefore);

// Each project's latest event, by key (projectKey), from the file; read
// again only when the file moved since (a stat otherwise). Empty when there
// is no file.
const std::map<QString, ProjectLife> &projectLives(Store &store);

// Merges a sync engine's conflict copy of the lifecycle file into the file:
// the union of their lines, each once, in order. True when the file now holds
// every line of the copy.
bool mergeProjectEventsCopy(Store &store, const QString &copyPath);
