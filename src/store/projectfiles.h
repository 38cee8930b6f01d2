#pragma once

#include <QString>
#include <QStringView>

// The three files of a project, named after it in the data directory.
inline constexpr QStringView ListSuffix = u"";
inline constexpr QStringView HistorySuffix = u"_History";
inline constexpr QStringView ArchiveSuffix = u"_Archive";

// The path of "<dataDir>/<name><suffix>.txt", or an empty string when there is
// no data directory or the name could lead outside it (empty, ".", "..", or
// holding '/' or U+0000). Every project file path is formed here, so a name read
// from "proj.dat" can never reach a file elsewhere.
QString projectFilePath(const QString &projectName, QStringView suffix);

// The same for the project with record index `project`; empty for no project.
QString projectFilePath(int project, QStringView suffix);
