#pragma once

#include "core/projectrecord.h"

#include <functional>
#include <vector>

// Three-way merge of the project table, record by record, keyed by the name
// as the data folder compares names (projectKey). A project added on either
// side is kept (added on both: the larger counts); one deleted on one side
// and left as it was on the other is deleted, one deleted on one side whose
// counters the other side moved is kept (a sync engine brings its changed
// files back). The counters add up what both sides did (theirs + ours -
// base); completedToday counts today's completions of both: a side that reset
// it at a change of day (oursResetToday for this one; for theirs, any record
// whose count fell) counts from zero, and what the other counted before its
// own reset belongs to the day before. The reading position (currentLine,
// backlogPasses) is this machine's, ours. Ours' order, then theirs' new ones.
// Deleted records in the inputs are left out.
std::vector<ProjectRecord> mergeTables(const std::vector<ProjectRecord> &base,
                                       const std::vector<ProjectRecord> &ours,
                                       const std::vector<ProjectRecord> &theirs,
                                       bool oursResetToday);

// Two-way merge of a sync engine's conflict copy of the table into the file's:
// records of both are kept; one only in the copy is kept when its list file
// is still there (`hasFiles`): else it was deleted since. For records in both
// the larger counts stand (the caller counts openCount afresh from the lists);
// the reading position is the file's.
std::vector<ProjectRecord>
mergeTableCopy(const std::vector<ProjectRecord> &file, const std::vector<ProjectRecord> &copy,
               const std::function<bool(const ProjectRecord &)> &hasFiles);
