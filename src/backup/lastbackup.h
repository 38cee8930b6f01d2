#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

struct Settings;

// What the Backup screen shows before any backup was stored.
inline constexpr QLatin1StringView NoLastBackup {"...."};

// Whether locale's short date format names the day before the month
// ("dd.MM.yy", "dd/MM/yyyy"); month-day and year-month-day formats do not.
bool shortDatePutsDayFirst(const QLocale &locale);

// The time of a backup as the screen shows and stores it: "07.03.2010 18:05"
// (day first) or "03.07.2010 18:05" (month first) by locale's short date;
// always "." and ":", hours 0 to 23.
QString lastBackupText(const QDateTime &moment, const QLocale &locale);

// The stored `backupLast`, or "...." when the settings store or the value is
// missing. At most 49 UTF-16 units are shown (the text field's size).
QString readBackupLast();

// Stores text as `backupLast`, into an existing settings store only (see
// storeSettings); false when it was not stored.
bool writeBackupLast(Settings &settings, const QString &text);
