#pragma once

#include "store/store.h"

#include <QList>
#include <QString>
#include <QStringView>

// The three files of a project, named after it in the data directory.
inline constexpr QStringView ListSuffix = u"";
inline constexpr QStringView HistorySuffix = u"_History";
inline constexpr QStringView ArchiveSuffix = u"_Archive";
// Its recurring items (store/recurring.h), a file only a project that has some
// has; it goes with the project as the three do.
inline constexpr QStringView RecurringSuffix = u"_Recurring";

// The path of "<dataDir>/<name><suffix>.txt", or an empty string when there is
// no data directory or the name could lead outside it (empty, ".", "..", or
// holding '/' or U+0000). Every project file path is formed here, so a name read
// from "proj.dat" can never reach a file elsewhere.
QString projectFilePath(const Store &store, const QString &projectName, QStringView suffix);

// The same for the project with record index `project`; empty for no project.
QString projectFilePath(const Store &store, int project, QStringView suffix);

// The path of the first of "proj.dat" and project `project`'s files with the
// suffixes given that is a symbolic link; empty when none is. Those files are
// never reached through a link (it could lead out of the data directory), so a
// command that would meet one does nothing, and says which.
QString linkedDataFile(const Store &store, int project, const QList<QStringView> &suffixes);

// True when the project files of the data directory can go to the desktop
// trash (the freedesktop.org trash that QFile::moveToTrash uses: the home
// trash on the home volume, else a trash at the top of the data folder's
// volume), so a deleted project can be brought back.
bool projectFilesGoToTrash(const Store &store);

// Moves a project file to the trash where there is one, else deletes it.
void discardProjectFile(const Store &store, const QString &path);

// Removes from the data directory what saves cut short (by a kill or a power
// cut) left there: the temporary files saveFileAtomically makes for
// "proj.dat" and for the list file of a record of the held table, and those a
// restore copies in (copyToTemporaryBeside). Only regular files with exactly
// those names go; a user's own "notes.txt.backup" stays. Safe only while no
// other Zorvane can be saving into the folder: at start, holding the
// single-instance lock. Returns how many were removed.
int removeStraySaveFiles(const Store &store);
