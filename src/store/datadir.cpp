/*
 * Prepares a data folder in a fixed order: check and create it, record its path in the settings,
 * then add starter lists. The first step that fails ends the run with its message, so the settings
 * are not pointed at a folder that could not be created.
 */
#include "store/datadir.h"

#include "core/datapaths.h"
#include "core/fileio.h"
#include "core/settings.h"
#include "store/listtext.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>

namespace {

DataDirSetup failed(const QString &why)
{
    return DataDirSetup {false, QStringLiteral("zorvane: --data-dir: ") + why};
}

bool storeInstallDir(const QString &path)
{
    const auto settings = settingsStore();
    // A start with the folder already set writes nothing.
    const QVariant stored = settings->value(SettingsKey::InstallDir);
    // The type is compared too, so a missing value or one of another type is written anew as a
    // string.
    if (stored.typeId() == QMetaType::QString && stored.toString() == path)
        return true;
    settings->setValue(SettingsKey::InstallDir, path);
    // setValue alone may leave the change in memory; sync writes it out, so that status can report
    // a failed write.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

// Each starter project gets its three files only when none of them is there,
// so nothing the user already has is touched.
void writeStarterLists(const QString &dataDir, const StarterItems &starters)
{
    const Store store(dataDir);
    for (const QString &project : starterProjects()) {
        const QString list = projectFilePath(store, project, ListSuffix);
        const QString archive = projectFilePath(store, project, ArchiveSuffix);
        const QString history = projectFilePath(store, project, HistorySuffix);
        if (QFileInfo::exists(list) || QFileInfo::exists(archive) || QFileInfo::exists(history))
            continue;
        // Must outlive `lines`, whose views point into these strings.
        const QStringList items = starters(project);
        QList<QStringView> lines(items.begin(), items.end());
        lines.prepend(BacklogMarker);
        createNewFile(list, listFileBytes(lines));
        createNewFile(archive, listFileBytes({}));
        createNewFile(history, listFileBytes({}));
    }
}

}  // namespace

DataDirSetup setUpDataDir(const QString &dir, const StarterItems &items)
{
    // Without this test an empty name would mean the current directory. Trimming serves the test
    // only; the path keeps its spaces.
    if (dir.trimmed().isEmpty())
        return failed(QStringLiteral("no folder given"));
    // Absolute, so the stored path does not depend on where the program is started: from /home/a,
    // "../b/./c" becomes /home/b/c. The length limit applies to this result.
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (path.size() > InstallDirMaxLength)
        return failed(QStringLiteral("the folder's path is longer than %1 characters: %2")
                          .arg(InstallDirMaxLength)
                          .arg(path));
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        return failed(QStringLiteral("cannot create the folder %1").arg(path));
    if (!storeInstallDir(path))
        return failed(QStringLiteral("cannot write the settings store"));

    // A folder that has a project table is already in use, so starter lists missing there are not
    // brought back.
    if (!QFileInfo::exists(dataFilePath(path, ProjectTableFileName)))
        writeStarterLists(path, items);
    return DataDirSetup {true, {}};
}
