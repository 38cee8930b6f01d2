// Backup and restore against a plain copy of the same folder.
//
// 1. The set of 100 projects of 1,000 lines (301 files, about 10 MB): backup
//    and restore, each beside `cp -r` of the same folder followed by `sync`,
//    run in turn five times; the medians and their ratio, whose goal is 2 at
//    most. A backup or restore is as durable as the copy once `sync` is back.
//    A backup's time is until its result is told: the set it replaced is
//    removed after that on a thread of its own, whose time is shown apart,
//    and so is the oldest kept set a restore retires (restore-kept is full).
// 2. The set of one file, beside the bare steps of a copy of it synced on
//    its own (a temporary file synced, renamed over the old copy, the folder
//    synced): what a backup adds around them (listing, the folder swap).
// 3. How a batch of files is best made durable: one fdatasync() each or one
//    syncfs(), by the number of files (SyncEachUpTo is chosen from this).
// 4. The longest wait between two progress reports of a large backup and
//    restore: the Backup screen serves the window's events at every report,
//    so that wait is the longest the window can look frozen.

#include "backup/backupengine.h"
#include "backup/durablecopy.h"
#include "backup/restorejournal.h"
#include "backup/setremoval.h"
#include "benchsupport.h"
#include "core/fileio.h"
#include "store/projecttable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 5;

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

QByteArray utf16Lines(const QString &prefix, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += prefix + QStringLiteral(" item %1 of the list, its text\r\n").arg(i);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// 100 projects, each a list of 1,000 lines, a history and an archive of ten.
void writeProjects(const QString &dir, int projects, const QString &prefix)
{
    QByteArray table;
    for (int p = 0; p < projects; ++p) {
        const QString name = QStringLiteral("Project %1").arg(p, 3, 10, QLatin1Char('0'));
        ProjectRecord record;
        record.setName(name);
        for (const char16_t unit : record.name)
            table.append(char(unit & 0xFF)).append(char(unit >> 8));
        table.append(QByteArray(ProjectRecordSize - 2 * ProjectNameUnits, '\0'));
        writeFile(dir + '/' + name + ".txt", utf16Lines(prefix + name, 1000));
        writeFile(dir + '/' + name + "_History.txt", utf16Lines(prefix + "done", 10));
        writeFile(dir + '/' + name + "_Archive.txt", utf16Lines(prefix + "archived", 10));
    }
    writeFile(dir + "/proj.dat", table);
}

qint64 folderBytes(const QString &dir)
{
    qint64 bytes = 0;
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files))
        bytes += info.size();
    return bytes;
}

// cp -r of `from` into a folder that does not exist yet, then sync; with
// `replacing`, the copy made before is removed first within the time (as a
// backup removes the set it replaces).
double plainCopy(const QString &from, const QString &to, bool replacing = false)
{
    if (!replacing || !QFileInfo::exists(to))
        QDir(to).removeRecursively();
    QProcess::execute(QStringLiteral("sync"), {});
    return secondsOf([&] {
        if (replacing)
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), to});
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), from, to});
        QProcess::execute(QStringLiteral("sync"), {});
    });
}

void printRatio(const char *what, double ours, double reference, const char *referenceName,
                double goal)
{
    const double ratio = ours / reference;
    std::printf("%-28s %9.1f ms   %-22s %9.1f ms   ratio %5.2f (goal <= %.1f) %s\n", what,
                ours * 1e3, referenceName, reference * 1e3, ratio, goal,
                ratio <= goal ? "ok" : "MISSED");
}

void largeSetAgainstPlainCopy()
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    writeProjects(data.path(), 100, QStringLiteral("now "));
    Store store(data.path());
    getProjectData(store, nullptr);
    const QString backup = elsewhere.filePath(QStringLiteral("Zorvane_Backup"));
    const QString copy = elsewhere.filePath(QStringLiteral("plain-copy"));
    std::printf("set: %lld files, %.1f MB\n",
                static_cast<long long>(QDir(data.path()).entryList(QDir::Files).size()),
                double(folderBytes(data.path())) / 1e6);

    // Unchanged since the last backup (the usual case: a backup of the day
    // after a few lists changed is mostly that), and every file changed.
    for (const bool changing : {false, true}) {
        std::vector<double> backups;
        std::vector<double> removals;
        std::vector<double> copies;
        bool complete = true;
        for (int run = 0; run < Runs; ++run) {
            if (changing)
                writeProjects(data.path(), 100, QStringLiteral("run %1 ").arg(run));
            QProcess::execute(QStringLiteral("sync"), {});
            backups.push_back(secondsOf(
                [&] { complete = backupToFolder(store, backup).complete() && complete; }));
            // The replaced set goes on a thread of its own once the result is
            // told; it is waited for here, so it never runs beside a copy timed.
            removals.push_back(secondsOf(finishBackgroundRemovals));
            copies.push_back(plainCopy(data.path(), copy));
        }
        const char *what = changing ? "backup, 301 files changed" : "backup, 301 unchanged";
        printRatio(complete ? what : "backup (NOT COMPLETE)", median(backups), median(copies),
                   "cp -r + sync", 2.0);
        std::printf("  %-26s %9.1f ms   (after the result, on its own thread)\n",
                    "then the old set's removal", median(removals) * 1e3);
        if (!changing)
            continue;
        // The changed set replaces one of the same size, whose blocks are freed.
        std::vector<double> replacingCopies;
        for (int run = 0; run < Runs; ++run)
            replacingCopies.push_back(plainCopy(data.path(), copy, true));
        printRatio("  the same", median(backups), median(replacingCopies), "rm -rf + cp -r + sync",
                   2.0);
    }

    // restore-kept holds the newest RestoresKept restores: filled first, so
    // that each restore timed also retires the oldest kept set, as every
    // restore does for a user who has restored before.
    for (int run = 0; run < RestoresKept; ++run)
        restoreFromFolder(store, backup);
    finishBackgroundRemovals();
    bool complete = true;
    std::vector<double> copies;
    std::vector<double> restores;
    std::vector<double> keptRemovals;
    for (int run = 0; run < Runs; ++run) {
        QProcess::execute(QStringLiteral("sync"), {});
        restores.push_back(
            secondsOf([&] { complete = restoreFromFolder(store, backup).complete() && complete; }));
        keptRemovals.push_back(secondsOf(finishBackgroundRemovals));
        copies.push_back(plainCopy(backup, copy));
    }
    printRatio(complete ? "restore, 301 files" : "restore (NOT COMPLETE)", median(restores),
               median(copies), "cp -r + sync", 2.0);
    std::printf("  %-26s %9.1f ms   (after the result, on its own thread)\n",
                "then the oldest kept set's removal", median(keptRemovals) * 1e3);
}

// The one file copied as before the batch: into a temporary file beside its
// copy, synced, renamed over it, the folder synced.
double perFileCopy(const QString &source, const QString &target)
{
    return secondsOf([&] {
        const QString temporary = copyToTemporaryBeside(source, target);
        renameOver(temporary, target);
    });
}

void oneFileAgainstPerFileCopy()
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    writeProjects(data.path(), 0, QString());
    QByteArray table(ProjectRecordSize, '\0');
    writeFile(data.path() + "/proj.dat", table);
    Store store(data.path());
    getProjectData(store, nullptr);
    const QString backup = elsewhere.filePath(QStringLiteral("Zorvane_Backup"));
    const QString single = elsewhere.filePath(QStringLiteral("per-file"));
    QDir().mkpath(single);
    std::vector<double> ours;
    std::vector<double> before;
    std::vector<double> restores;
    for (int run = 0; run < Runs; ++run) {
        ours.push_back(secondsOf([&] { backupToFolder(store, backup); }));
        before.push_back(perFileCopy(data.path() + "/proj.dat", single + "/proj.dat"));
        restores.push_back(secondsOf([&] { restoreFromFolder(store, backup); }));
    }
    std::printf("%-28s %9.1f ms   %-22s %9.1f ms   ratio %5.2f\n", "backup, 1 file",
                median(ours) * 1e3, "copy, sync, rename", median(before) * 1e3,
                median(ours) / median(before));
    // A restore also writes its journal and moves the replaced file aside.
    std::printf("%-28s %9.1f ms\n", "restore, 1 file", median(restores) * 1e3);
}

void batchSyncByCount()
{
    std::printf("\nmaking a batch of 33 KB files durable: one fdatasync() each, or one syncfs()\n");
    std::printf("%8s %14s %14s\n", "files", "fdatasync", "syncfs");
    const QByteArray bytes = utf16Lines(QStringLiteral("batch"), 330);
    for (const int count : {1, 2, 4, 8, 16, 32, 64, 128}) {
        std::vector<double> each;
        std::vector<double> once;
        for (int run = 0; run < Runs; ++run) {
            for (const BatchSync way : {BatchSync::Each, BatchSync::FileSystem}) {
                QTemporaryDir folder;
                QStringList paths;
                for (int i = 0; i < count; ++i) {
                    paths.append(folder.filePath(QString::number(i)));
                    writeFile(paths.last(), bytes);
                }
                const double seconds =
                    secondsOf([&] { syncFileBatchBy(way, folder.path(), paths); });
                (way == BatchSync::Each ? each : once).push_back(seconds);
            }
        }
        std::printf("%8d %11.2f ms %11.2f ms\n", count, median(each) * 1e3, median(once) * 1e3);
    }
    std::printf("(SyncEachUpTo is %d)\n", SyncEachUpTo);
}

// Times one backup and then one restore of the same generated files, for two shapes of data
// folder. Each round fills a fresh temporary folder, names it as the data folder in the shared
// application context, and measures both directions through one progress callback. The restore
// reads what the backup just wrote, so the two must run in this order.
struct Figures {
    double seconds = 0;
    double longestWaitMs = 0;
    int reports = 0;
    bool complete = false;
};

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

void printWaits(const char *what, const Figures &figures)
{
    std::printf("%-28s %8.2f s %10.1f ms %8d %s\n", what, figures.seconds, figures.longestWaitMs,
                figures.reports, figures.complete ? "ok" : "NOT COMPLETE");
}

void longestWaits(const char *name, int count, qint64 size)
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    Store store(data.path());
    const QByteArray bytes(size, 'x');
    for (int i = 0; i < count; ++i)
        writeFile(data.path() + QStringLiteral("/Project%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                  bytes);
    const QString backupFolder = elsewhere.filePath(QStringLiteral("Zorvane_Backup"));
    printWaits(qPrintable(QStringLiteral("backup of %1").arg(QString::fromLatin1(name))),
               measure(store, BackupDirection::Backup, backupFolder));
    printWaits(qPrintable(QStringLiteral("restore of %1").arg(QString::fromLatin1(name))),
               measure(store, BackupDirection::Restore, backupFolder));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::printf("medians of %d runs, each beside its reference\n", Runs);
    largeSetAgainstPlainCopy();
    oneFileAgainstPerFileCopy();
    batchSyncByCount();
    std::printf("\n%-28s %10s %13s %8s\n", "", "time", "longest wait", "reports");
    longestWaits("1,000 files of 1 KB", 1000, 1024);
    longestWaits("10 files of 10 MB", 10, 10 * 1024 * 1024);
    return 0;
}
