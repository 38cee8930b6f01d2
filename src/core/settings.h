#pragma once

#include <QLatin1StringView>
#include <QSettings>

#include <cstdint>
#include <memory>

// The values of the settings store, each named here once.
namespace SettingsKey {
inline constexpr QLatin1StringView InstallDir {"InstallDir"};
inline constexpr QLatin1StringView Lang {"lang"};
inline constexpr QLatin1StringView Style {"style"};
inline constexpr QLatin1StringView LoggingOption {"loggingOption"};
inline constexpr QLatin1StringView CurrDay {"currDay"};
inline constexpr QLatin1StringView BackupLast {"backupLast"};
inline constexpr QLatin1StringView Geometry {"geometry"};
}  // namespace SettingsKey

// The settings store: QSettings, organisation "Wendrix", application "Zorvane",
// user scope, whether it exists yet or not: the first value written creates it,
// which only the data-directory set-up (--data-dir) may do.
std::unique_ptr<QSettings> settingsStore();

// The same store, opened but never created (the installer, or --data-dir,
// creates it): nullptr when the store does not exist.
std::unique_ptr<QSettings> openSettingsKey();

// Reads InstallDir, lang, style, loggingOption and currDay into app(). A missing
// store reads nothing; a missing or empty InstallDir leaves no data directory.
void readSettings();

// Writes lang and style (into an existing store only, and only when they
// changed: a store that already holds them is not rewritten).
void writeSettings();

// Stores currDay (into an existing store only); true when it was stored or
// the store held it already.
bool writeCurrDay(int32_t day);

// The longest data directory taken from InstallDir.
inline constexpr int InstallDirMaxLength = 259;
