#pragma once

// Loads Qt's own translations (Debian's qt6-translations-l10n, in Qt's
// translations folder) for the interface language (1 German, 2 Italian,
// 3 French) and installs them in the running application, so the texts Qt
// draws itself (a message box's Yes and No, the names of keys in a shortcut)
// are in the program's language; any other language removes them. Only a GUI
// application shows such texts: in any other process (zorvane-cli) and before
// the application object exists this does nothing. Missing translations leave
// Qt's English.
void installQtTranslations(int language);

// The language whose Qt translations are installed (0 when none are).
int installedQtTranslations();
