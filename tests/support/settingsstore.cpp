/*
 * Replaces or removes the store that settingsStore() opens.
 */
#include "settingsstore.h"

#include "core/settings.h"

#include <QFile>

namespace testsupport {

void writeSettingsStore(const QVariantMap &values)
{
    removeSettingsStore();
    const auto settings = settingsStore();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings->setValue(it.key(), it.value());
    settings->sync();
}

void removeSettingsStore()
{
    const auto settings = settingsStore();
    settings->clear();
    settings->sync();
    // Removed only after the sync: a clear still pending could write the file again.
    QFile::remove(settings->fileName());
}

}  // namespace testsupport
