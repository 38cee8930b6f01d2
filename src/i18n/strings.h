#pragma once

#include "i18n/stringid.h"

#include <QString>

class QLocale;
class QObject;

// The language the interface shows (0 English, 1 German, 2 Italian, 3 French)
// and the folder its language file is read from. Like the translator a Qt
// program installs, it is the process's: set at start and whenever the setting
// changes, by whoever holds the settings.
// Qt's own texts (message box buttons, key names) follow: see installQtTranslations.
void setInterfaceLanguage(int language, const QString &languageFolder);
int interfaceLanguage();

// Where the program's own language files are (core/shippeddata.h), set once at
// start by each program. A lookup reads the data folder's language file when
// the user made or changed it there, else this folder's; without this folder
// (the suites), only the data folder's. An unchanged copy that an earlier
// version put into the data folder gives way to the shipped file, so a newer
// translation reaches every user.
void setShippedLanguageFolder(const QString &folder);

// The language file the lookups read for language in dataDir (as above), or
// empty when there is none: the Settings screen offers only these languages.
QString languageFileInUse(const QString &dataDir, int language);

// The language (0 English, 1 German, 2 Italian, 3 French) of the first of the
// locale's interface languages that is one of the four; English when none is.
int languageOfLocale(const QLocale &locale);

// The text for id: translated from the current language's file, or the built-in
// English text, or empty for an id outside 0 to 42.
QString getString(StringId id);

// Sets object's "text" property to the same text; an id outside 0 to 42 leaves it unchanged.
void getString(StringId id, QObject *window);

// id's text from the current language's file (empty when none).
QString translateString(StringId id);

// The built-in English text of id ("" outside 0 to 42).
QString defaultString(StringId id);

// The counters line of a project row: Text::Counters with its three %d replaced, in
// order, by open, completed and today. A translation that is not a usable
// format (not exactly three %d, or any other % conversion) gives the English line.
QString formatCounters(int open, int completed, int today);
