#pragma once

#include "store/store.h"

#include <QDate>
#include <QString>

#include <array>
#include <atomic>
#include <vector>

// What got done: completions counted from the histories, per day and per
// week, with the open, completed and archived totals, for the Statistics
// screen and `zorvane-cli stats`.
//
// A history line is "DD.MM,HH:MM - " (no year), a mark, a blank and the
// item. Completions are the "x" lines and the "»" lines (Move to End counts
// as done, as the project's counter counts it), but not the marker line
// moved to the end ("» -----"), which is no item. An archive writes "a" and
// then "x": the "x" is its one completion. "«" takes back the nearest
// completion before it with the same text within 256 lines (an undone
// completion, or the "x" of an undone archive: Undo takes back the steps of
// the session at hand); an undone addition or edit finds none and takes
// nothing. "e" (edited) and lines that are no history line count nothing.
//
// The year a line belongs to is read backwards from the file's end: the last
// line lies on the latest date with its day and month that is not after the
// file was last written (nor after today), and every line before it on the
// latest such date not after the line that follows it (give or take
// DateSlackDays, for two machines' clocks merged into one history), so a
// history that runs over a year's end, or lay still for a year, is dated
// right.
//
// Weeks are ISO weeks, Monday to Sunday, whatever the interface language:
// the window and the command line give the same figures.

inline constexpr int StatsDays = 30;
inline constexpr int StatsWeeks = 26;
inline constexpr int DateSlackDays = 2;

struct CompletionStats {
    QDate today;
    // perDay[i] is day firstDay().addDays(i); the last is today.
    std::array<int, StatsDays> perDay {};
    // perWeek[i] is the week beginning firstWeek().addDays(7 * i); the last is this week.
    std::array<int, StatsWeeks> perWeek {};
    qint64 open = 0;  // the open items of the lists, as the project table counts them
    qint64 completed = 0;  // every completion in the histories, undone ones left out
    qint64 archived = 0;  // the lines of the archives
    int projects = 0;

    QDate firstDay() const { return today.addDays(1 - StatsDays); }
    QDate firstWeek() const
    {
        return today.addDays(1 - today.dayOfWeek()).addDays(-7 * (StatsWeeks - 1));
    }
    bool operator==(const CompletionStats &) const = default;
};

// The files of one project, read off the store so the counting can run on
// another thread without it.
struct StatsProject {
    QString key;
    QString name;
    QString historyPath;  // empty: no file can be named
    QString archivePath;
    qint64 open = 0;
};

struct StatsSources {
    std::vector<StatsProject> projects;
};

// The projects of the store's table (only the one with key `key` when it is
// not empty; none when there is no such project). Run on the store's thread.
StatsSources statsSources(Store &store, const QString &key = {});

// Counts the files of `sources` as they are on disk, on as many threads as
// the process may run on at once, reading each file once. A file that is missing or cannot be
// read counts nothing. Touches no Store: safe on any thread. `projectsDone`,
// when given, counts the projects read so far, for a progress shown meanwhile.
CompletionStats countStatistics(const StatsSources &sources, QDate today,
                                std::atomic<int> *projectsDone = nullptr);

// The figures of the store's projects (or the one with key `key`) today, by
// the program's clock.
CompletionStats statisticsOf(Store &store, const QString &key = {});

// One history's bytes (UTF-16LE, with or without its byte-order mark) counted
// into `stats`, the last line dated not after `lastWritten` (nor today).
// Returns the completions it added to stats.completed.
qint64 countHistoryBytes(const QByteArray &bytes, QDate lastWritten, CompletionStats &stats);
