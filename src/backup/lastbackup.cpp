/*
 * Turns the time of a backup into the short text the screen shows, and reads and stores that text
 * in the settings. The text is stored already formatted, so a later change of locale does not
 * reorder a stored date.
 */
#include "backup/lastbackup.h"

#include "core/settings.h"
#include "core/textcut.h"

namespace {

constexpr qsizetype LastBackupTextUnits = 49;

// Where the first unquoted character `letter` stands in a date format; -1 when
// it does not appear. Text between single quotes is literal and is skipped.
qsizetype firstFieldOf(QStringView format, QChar letter)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A doubled quote, which stands for a literal one, toggles twice and leaves the state as
        // it was.
        if (format[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && format[i] == letter)
            return i;
    }
    return -1;
}

}  // namespace

bool shortDatePutsDayFirst(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = firstFieldOf(format, QLatin1Char('d'));
    const qsizetype month = firstFieldOf(format, QLatin1Char('M'));
    // "dd.MM.yy" gives 0 and 3, so true; "M/d/yy" gives 2 and 0, so false. A format without a
    // month counts as day first.
    return day >= 0 && (month < 0 || day < month);
}

QString lastBackupText(const QDateTime &moment, const QLocale &locale)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    const bool dayFirst = shortDatePutsDayFirst(locale);
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(dayFirst ? date.day() : date.month(), 2, 10, QLatin1Char('0'))
        .arg(dayFirst ? date.month() : date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString readBackupLast()
{
    const auto settings = openSettingsKey();
    if (!settings)
        return NoLastBackup;
    const QVariant value = settings->value(SettingsKey::BackupLast);
    if (!value.isValid() || !value.canConvert<QString>())
        return NoLastBackup;
    QString text = value.toString();
    // Text after an embedded NUL is dropped before the length limit is applied.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    return cutToUnits(text, LastBackupTextUnits);
}

bool writeBackupLast(Settings &settings, const QString &text)
{
    return storeSettings(settings, {{SettingsKey::BackupLast, text}});
}
