#pragma once

#include <QSettings>

#include <cstdint>
#include <memory>

// The settings store: QSettings, organisation "Wendrix", application "Zorvane",
// user scope. It is opened but never created (the installer, or --data-dir,
// creates it): nullptr when the store does not exist.
std::unique_ptr<QSettings> openSettingsKey();

// Reads InstallDir, lang, style, loggingOption and currDay into app(). A missing
// store reads nothing; a missing or empty InstallDir leaves no data directory.
void readSettings();

// Writes lang and style (into an existing store only).
void writeSettings();

// Stores currDay (into an existing store only); true when it was stored.
bool writeCurrDay(int32_t day);

// The longest data directory taken from InstallDir.
inline constexpr int InstallDirMaxLength = 259;
