#pragma once

#include <QString>
#include <QStringView>

// The data directory's own files; each project's three files are named in
// store/projectfiles.h.
inline constexpr QStringView ProjectTableFileName = u"proj.dat";
inline constexpr QStringView LogFileName = u"Zorvane.log";
// When each project was created and deleted, one event a line: what tells a
// project deleted elsewhere from one whose files have not arrived yet
// (store/projectevents.h). Synced and backed up with the data files.
inline constexpr QStringView ProjectEventsFileName = u"proj_events.dat";
// The lines a merge kept in doubt (store/mergedoubts.h): this machine's own,
// never synced, merged or backed up.
inline constexpr QStringView MergeDoubtsFileName = u".zorvane-merge-doubts";

// The path of a file in the data directory: the directory, '/', the file name.
// Empty when there is no data directory.
QString dataFilePath(const QString &dataDir, QStringView fileName);

// The language file of language 1, 2 or 3: "lg_DE.txt", "lg_IT.txt" or
// "lg_FR.txt"; empty for English (0 or below) and every other number.
QString languageFileNameFor(int language);

// True for a language file's name: "lg_", two letters, ".txt", in any case
// (a card's file system does not tell "lg_de.txt" from "lg_DE.txt").
bool isLanguageFileName(QStringView fileName);

// Whether two paths name one folder: the same folder once links are resolved,
// or, where either does not exist, the same path once cleaned.
bool sameFolder(const QString &a, const QString &b);
