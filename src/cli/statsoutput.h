#pragma once

#include "cli/request.h"
#include "store/statistics.h"

#include <QByteArray>
#include <QString>

// What `zorvane-cli stats` prints of the figures: per day or per week
// (byWeek), as text, CSV or JSON. `project` is the project's name, empty for
// every project.
QByteArray statsOutput(const CompletionStats &stats, const QString &project, bool byWeek,
                       ExportFormat format);
