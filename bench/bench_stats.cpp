// Statistics over 100 projects with 100,000 history lines each (and an
// archive of 1,000 lines each): counting every project's completions per day
// and per week with the totals, against one readAll of the same files, the
// two taken in turns in the same run. Goal: at most twice the readAll.
// Medians of 5.

#include "benchsupport.h"
#include "store/statistics.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Generates history and archive files for 100 projects in a temporary folder, then times
// countStatistics over them against reading the same files whole. historyOf and archiveOf make the
// contents, and main records each project's paths both in the sources to be counted and in the
// list to be read, so the two sides cover the same bytes. A fixed date and a fixed random seed
// keep the data alike from run to run. Missing the goal changes only the printed text, not the
// exit code.
constexpr int Projects = 100;
constexpr int HistoryLines = 100000;
constexpr int ArchiveLines = 1000;
constexpr int Runs = 5;
constexpr double Goal = 2.0;

// Some words hold non-ASCII letters, so the entries have to be decoded as UTF-8, not Latin-1.
const char *const Words[] = {"call",  "the",    "garage", "about",  "winter", "tyres", "buy",
                             "milk",  "Straße", "café",   "report", "send",   "bank",  "order",
                             "paper", "office", "plan",   "week",   "notes",  "review"};

// A history of a couple of years, oldest first, each day with its lines: most
// completions ("x"), some moved to the end, archived, edited and undone.
QByteArray historyOf(std::mt19937 &random, QDate today)
{
    QString text(QChar(0xFEFF));
    QDate day = today.addDays(-720);
    // 100000 / 720 is 138 in whole numbers, and the added 1 makes 139. The day then moves on 719
    // times, from 720 days before today to yesterday; with 138 lines a day the later lines would
    // be dated after today.
    const int perDay = HistoryLines / 720 + 1;
    for (int line = 0; line < HistoryLines; ++line) {
        if (line > 0 && line % perDay == 0)
            day = day.addDays(1);
        // The text takes 14 characters and its terminator. It has no year: the file runs from
        // 14.03 in 2024 to 03.03 in 2026, so the same day and month can stand for two different
        // years, told apart by their place in the file.
        char stamp[24];
        std::snprintf(stamp, sizeof stamp, "%02d.%02d,%02d:%02d - ", day.day(), day.month(),
                      int(random() % 24), int(random() % 60));
        text += QString::fromLatin1(stamp);
        // Of 20 equally likely values, 0 to 13 give "x", about 70 in 100 lines. The next two pairs
        // give 10 in 100 each, and 18 and 19 give 5 each.
        const unsigned kind = random() % 20;
        text += kind < 14 ? u'x'
            : kind < 16   ? QChar(0x00BB)
            : kind < 18   ? u'a'
            : kind < 19   ? u'e'
                          : QChar(0x00AB);
        text += u' ';
        const int words = 2 + int(random() % 4);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += u' ';
            text += QString::fromUtf8(Words[random() % std::size(Words)]);
        }
        text += QStringLiteral(" %1\r\n").arg(line % 97);
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray archiveOf()
{
    QString text(QChar(0xFEFF));
    for (int line = 0; line < ArchiveLines; ++line)
        text += QStringLiteral("archived item %1\r\n").arg(line);
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QDate today(2026, 3, 4);
    // One generator is passed by reference through all the projects, so each history continues the
    // sequence and differs from the one before.
    std::mt19937 random(29);
    StatsSources sources;
    QStringList paths;
    const QByteArray archive = archiveOf();
    for (int p = 0; p < Projects; ++p) {
        StatsProject project;
        project.name = QStringLiteral("Project %1").arg(p);
        project.key = project.name.toLower();
        project.historyPath = dir.path() + u'/' + project.name + QStringLiteral("_History.txt");
        project.archivePath = dir.path() + u'/' + project.name + QStringLiteral("_Archive.txt");
        writeFile(project.historyPath, historyOf(random, today));
        writeFile(project.archivePath, archive);
        paths << project.historyPath << project.archivePath;
        sources.projects.push_back(project);
    }

    std::vector<double> readMs, statsMs;
    qint64 bytes = 0;
    CompletionStats stats;
    // One turn more than Runs, because the first is thrown away: six are made and five are kept.
    for (int run = 0; run < Runs + 1; ++run) {
        QElapsedTimer timer;
        timer.start();
        qint64 read = 0;
        // Each file's contents are freed before the next is opened, so this side holds one file at
        // a time.
        for (const QString &path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                read += file.readAll().size();
        }
        const double readTime = msSince(timer);
        timer.restart();
        stats = countStatistics(sources, today);
        const double statsTime = msSince(timer);
        // The first turn only brings the files into the page cache.
        if (run == 0)
            continue;
        bytes = read;
        readMs.push_back(readTime);
        statsMs.push_back(statsTime);
    }

    const double read = median(readMs);
    const double counted = median(statsMs);
    // Ends up as the largest entry of perWeek, whichever week that is, or 0 when there are none.
    int lastWeek = 0;
    for (const int n : stats.perWeek)
        lastWeek = std::max(lastWeek, n);
    std::printf("Statistics over %d projects x %d history lines (%.0f MB with the archives): "
                "%lld completions in all, %lld archived, up to %d a week\n",
                Projects, HistoryLines, double(bytes) / (1024.0 * 1024.0),
                static_cast<long long>(stats.completed), static_cast<long long>(stats.archived),
                lastWeek);
    std::printf("  %-44s %10.1f ms\n", "readAll of every file", read);
    // The verdict compares the medians directly: with reads at 400 ms, counting may take up to 800
    // ms.
    std::printf("  %-44s %10.1f ms  %5.2fx readAll  (goal <= %.1fx)  %s\n",
                "statistics (read, dated, counted)", counted, counted / read, Goal,
                counted <= Goal * read ? "ok" : "MISSED");
    std::printf("SUMMARY stats | 100 x 100k history lines / readAll | %.2f | %.2f\n",
                counted / read, Goal);
    return 0;
}
