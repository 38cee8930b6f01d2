#pragma once

#include <QVariantMap>

namespace testsupport {

// Makes the settings store (the one the program opens, in this run's temporary
// config folder) hold exactly `values`, keyed by SettingsKey names.
void writeSettingsStore(const QVariantMap &values);

// Removes the settings store, so that it does not exist.
void removeSettingsStore();

}  // namespace testsupport
