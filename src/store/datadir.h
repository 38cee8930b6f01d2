#pragma once

#include "store/projecttable.h"

#include <QString>
#include <QStringList>

#include <functional>

// What `zorvane --data-dir DIR` did; on failure, the one line to print.
struct DataDirSetup {
    bool ok = false;
    QString error;
};

// Does what an installer did before the first start: creates DIR, stores its
// absolute path as `InstallDir` (this creates the settings store) and, into a
// DIR without "proj.dat", writes the two starter lists of the default table
// with their empty archive and history files, each list holding what
// `items` gives for it (the user's language; as many items as the English
// starterItems, which is the default). Existing files are never changed.
// The language files stay in the shipped folder, where an update reaches
// them (i18n/strings.h).
using StarterItems = std::function<QStringList(const QString &project)>;
DataDirSetup setUpDataDir(const QString &dir, const StarterItems &items = starterItems);
