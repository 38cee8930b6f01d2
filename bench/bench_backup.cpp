// A backup and a restore of a large data folder: 1,000 small files, and 100 MB
// in ten files. Besides the time, the longest wait between two progress
// reports: the Backup screen serves the window's events at every report, so
// that wait is the longest the window can look frozen.

#include "backup/backupengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Figures {
    double seconds = 0;
    double longestWaitMs = 0;
    int reports = 0;
    bool complete = false;
};

void writeFiles(const QString &dir, int count, qint64 size)
{
    const QByteArray bytes(size, 'x');
    for (int i = 0; i < count; ++i) {
        QFile file(dir + QStringLiteral("/Project%1.txt").arg(i, 4, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
}

Figures measure(Store &store, BackupDirection direction, const QString &backupFolder)
{
    Figures figures;
    QElapsedTimer total;
    QElapsedTimer sinceReport;
    total.start();
    sinceReport.start();
    const auto heard = [&](const BackupProgress &) {
        figures.longestWaitMs =
            std::max(figures.longestWaitMs, double(sinceReport.nsecsElapsed()) / 1e6);
        ++figures.reports;
        sinceReport.restart();
        return true;
    };
    const BackupResult result = direction == BackupDirection::Backup
        ? backupToFolder(store, backupFolder, heard)
        : restoreFromFolder(store, backupFolder, heard);
    figures.seconds = double(total.nsecsElapsed()) / 1e9;
    figures.complete = result.complete();
    return figures;
}

void print(const char *what, const Figures &figures)
{
    std::printf("%-34s %8.2f s %10.1f ms %8d %s\n", what, figures.seconds, figures.longestWaitMs,
                figures.reports, figures.complete ? "ok" : "NOT COMPLETE");
}

void run(const char *name, int count, qint64 size)
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    Store store(data.path());
    writeFiles(data.path(), count, size);
    const QString backupFolder = elsewhere.filePath(QStringLiteral("Zorvane_Backup"));
    print(qPrintable(QStringLiteral("backup of %1").arg(QString::fromLatin1(name))),
          measure(store, BackupDirection::Backup, backupFolder));
    print(qPrintable(QStringLiteral("restore of %1").arg(QString::fromLatin1(name))),
          measure(store, BackupDirection::Restore, backupFolder));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::printf("%-34s %10s %13s %8s\n", "", "time", "longest wait", "reports");
    run("1,000 files of 1 KB", 1000, 1024);
    run("10 files of 10 MB", 10, 10 * 1024 * 1024);
    return 0;
}
