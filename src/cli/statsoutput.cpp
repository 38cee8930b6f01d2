/*
 * Turns completion figures into the bytes of a text, CSV or JSON report. statsOutput picks the
 * writer by format, and each writer walks the same rows from rowsOf, so the three agree on the
 * days or weeks shown and their order. The open, completed and archived figures follow the rows in
 * text and join them in JSON, while CSV holds the rows alone.
 */
#include "cli/statsoutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <vector>

namespace {

struct Row {
    QDate start;
    int completed = 0;
};

// Gives every day or week of the range a row, zero counts included, oldest first: in weeks, index
// 2 starts 14 days after firstWeek().
std::vector<Row> rowsOf(const CompletionStats &stats, bool byWeek)
{
    std::vector<Row> rows;
    if (byWeek) {
        for (int i = 0; i < StatsWeeks; ++i)
            rows.push_back({stats.firstWeek().addDays(7 * i), stats.perWeek[size_t(i)]});
    } else {
        for (int i = 0; i < StatsDays; ++i)
            rows.push_back({stats.firstDay().addDays(i), stats.perDay[size_t(i)]});
    }
    return rows;
}

// The ISO week, as "2026-W10".
QString isoWeek(QDate monday)
{
    int year = 0;
    // The year comes from weekNumber, not from the date, as the two can differ around New Year:
    // Monday 2025-12-29 gives "2026-W01".
    const int week = monday.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

QString isoDate(QDate date)
{
    return date.toString(Qt::ISODate);
}

QByteArray asText(const CompletionStats &stats, const QString &project, bool byWeek)
{
    // Both values go into one arg call, so a "%1" inside a project's name is printed as it stands.
    QString out = QStringLiteral("Completions per %1, %2:\n")
                      .arg(byWeek ? QStringLiteral("week") : QStringLiteral("day"),
                           project.isEmpty() ? QStringLiteral("every project") : project);
    // The C locale keeps the day names English whatever the user's locale.
    const QLocale c = QLocale::c();
    for (const Row &row : rowsOf(stats, byWeek)) {
        const QString when = byWeek
            ? isoWeek(row.start) + QStringLiteral("  from ") + isoDate(row.start)
            : isoDate(row.start) + QLatin1Char(' ') +
                c.dayName(row.start.dayOfWeek(), QLocale::ShortFormat);
        // Counts are right-aligned to four places; a longer one widens its line and is not cut.
        out += QStringLiteral("%1  %2\n").arg(when).arg(row.completed, 4);
    }
    out += QStringLiteral("Open %1, completed %2, archived %3\n")
               .arg(stats.open)
               .arg(stats.completed)
               .arg(stats.archived);
    return out.toUtf8();
}

QByteArray asCsv(const CompletionStats &stats, bool byWeek)
{
    // Fields need no quoting: they hold only dates, week labels and numbers, never the project's
    // name.
    QString out =
        byWeek ? QStringLiteral("week,start,completed\r\n") : QStringLiteral("date,completed\r\n");
    for (const Row &row : rowsOf(stats, byWeek)) {
        if (byWeek)
            out += isoWeek(row.start) + QLatin1Char(',');
        out += QStringLiteral("%1,%2\r\n").arg(isoDate(row.start)).arg(row.completed);
    }
    return out.toUtf8();
}

QByteArray asJson(const CompletionStats &stats, const QString &project, bool byWeek)
{
    QJsonArray bars;
    for (const Row &row : rowsOf(stats, byWeek)) {
        QJsonObject bar {{QStringLiteral("start"), isoDate(row.start)},
                         {QStringLiteral("completed"), row.completed}};
        if (byWeek)
            bar.insert(QStringLiteral("week"), isoWeek(row.start));
        bars.append(bar);
    }
    // Every project is written as null, which a reader can tell from a name.
    const QJsonObject document {
        {QStringLiteral("project"), project.isEmpty() ? QJsonValue() : QJsonValue(project)},
        {QStringLiteral("by"), byWeek ? QStringLiteral("week") : QStringLiteral("day")},
        {QStringLiteral("today"), isoDate(stats.today)},
        {QStringLiteral("bars"), bars},
        {QStringLiteral("open"), stats.open},
        {QStringLiteral("completed"), stats.completed},
        {QStringLiteral("archived"), stats.archived},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

}  // namespace

QByteArray statsOutput(const CompletionStats &stats, const QString &project, bool byWeek,
                       ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return asCsv(stats, byWeek);
    case ExportFormat::Json:
        return asJson(stats, project, byWeek);
    case ExportFormat::Text:
        break;
    }
    return asText(stats, project, byWeek);
}
