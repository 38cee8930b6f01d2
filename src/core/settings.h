#pragma once

#include <QLatin1StringView>
#include <QSettings>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

// The values of the settings store, each named here once.
namespace SettingsKey {
inline constexpr QLatin1StringView InstallDir {"InstallDir"};
inline constexpr QLatin1StringView Lang {"lang"};
inline constexpr QLatin1StringView Style {"style"};
inline constexpr QLatin1StringView LoggingOption {"loggingOption"};
inline constexpr QLatin1StringView CurrDay {"currDay"};
inline constexpr QLatin1StringView BackupLast {"backupLast"};
inline constexpr QLatin1StringView Geometry {"geometry"};
inline constexpr QLatin1StringView Zoom {"zoom"};
}  // namespace SettingsKey

// The settings store: QSettings, organisation "Wendrix", application "Zorvane",
// user scope, whether it exists yet or not: the first value written creates it,
// which only the data-directory set-up (--data-dir) may do.
std::unique_ptr<QSettings> settingsStore();

// The same store, opened but never created (the installer, or --data-dir,
// creates it): nullptr when the store does not exist.
std::unique_ptr<QSettings> openSettingsKey();

// The values the settings store holds, read once at start and handed to whoever
// shows or changes them; tests make their own.
struct Settings {
    QString dataDir;  // empty: no data directory
    int32_t language = 0;
    int32_t blackStyle = 0;
    int32_t backupTarget = 0;
    int32_t currDay = 0;
    int32_t loggingOption = 0;
    // The zoom in percent (core/scale.h); 0 until the first start chose one.
    int32_t zoom = 0;
    // A value could not be stored (a read-only or full disk); told once a run.
    bool notStored = false;
    bool notStoredToTell = false;

    bool hasDataDir() const { return !dataDir.isEmpty(); }
};

// Reads InstallDir, lang, style, loggingOption, currDay and zoom into settings. A missing
// store reads nothing; a missing or empty InstallDir leaves no data directory.
void readSettings(Settings &settings);

// Writes values into the store, but only into an existing one, and only when
// one of them changed (a store that holds them all is not rewritten); true when
// they were stored or held already. A store that exists but cannot be written (a read-only or full
// disk) sets settings.notStored, and the first failure of a run of
// them notStoredToTell; a store that takes the values clears the run.
// The values are read back from the file, as a failed write is not always
// reported; a file that such a write left empty or cut gets its old bytes back.
bool storeSettings(Settings &settings,
                   std::initializer_list<std::pair<QLatin1StringView, QVariant>> values);

// Writes lang, style and zoom (a zoom once chosen) into an existing store only.
void writeSettings(Settings &settings);

// Stores currDay (into an existing store only); true when it was stored.
bool writeCurrDay(Settings &settings, int32_t day);

// The longest data directory taken from InstallDir.
inline constexpr int InstallDirMaxLength = 259;
