// Find at 3 million lines: 100 projects, each with 10,000 lines in its list,
// its archive and its history. The first search after Find opens (which reads
// and folds every file) against one readAll of all those files in the same
// run; every further keystroke of a query typed letter by letter against the
// larger of one frame (16 ms) and 0.3 times that first search; and the memory
// while Find is open against the process before it (at most twice the size
// of the text searched more), and after it closed (given back). Medians of 5.

#include "benchsupport.h"
#include "store/projecttable.h"
#include "store/search.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int Projects = 100;
constexpr int LinesPerFile = 10000;
constexpr int Runs = 5;
constexpr double FirstGoal = 2.0;
constexpr double KeystrokeGoal = 0.3;
constexpr double FrameMs = 16.0;
constexpr double MemoryGoal = 2.0;
// Typed one letter at a time; each keystroke narrows the one before.
const QString Typed = QStringLiteral("call garage \"winter tyres\"");

const QStringList Words = {"call",  "the",     "garage", "about",  "winter", "tyres", "buy",
                           "milk",  "Straße",  "café",   "élève",  "report", "send",  "bank",
                           "order", "paper",   "office", "crème",  "fête",   "noël",  "plan",
                           "week",  "meeting", "notes",  "review", "budget", "shop",  "bread"};

QByteArray fileOf(std::mt19937 &random, const QString &stamp, int marker)
{
    QString text(QChar(0xFEFF));
    for (int line = 0; line < LinesPerFile; ++line) {
        if (line == marker) {
            text += QStringLiteral("-----\r\n");
            continue;
        }
        text += stamp;
        const int words = 4 + int(random() % 5);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += u' ';
            text += Words[int(random() % Words.size())];
        }
        text += QStringLiteral(" %1\r\n").arg(line);
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Resident memory of this process, in bytes.
qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return qint64(resident) * 4096;
}

// Freed memory goes back to the system, so each run starts from the same.
void giveMemoryBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    Store store(dir.path());
    std::vector<ProjectRecord> records;
    std::mt19937 random(25);
    QStringList paths;
    for (int p = 0; p < Projects; ++p) {
        const QString name = QStringLiteral("Project %1").arg(p);
        ProjectRecord record;
        record.setName(name);
        records.push_back(record);
        const QString base = dir.path() + u'/' + name;
        paths << base + QStringLiteral(".txt") << base + QStringLiteral("_Archive.txt")
              << base + QStringLiteral("_History.txt");
        writeFile(paths[paths.size() - 3], fileOf(random, {}, LinesPerFile / 2));
        writeFile(paths[paths.size() - 2], fileOf(random, {}, -1));
        writeFile(paths[paths.size() - 1], fileOf(random, QStringLiteral("05.03,14:07 - x "), -1));
    }
    store.table.projects = records;
    store.table.projectCount = Projects;

    qint64 textBytes = 0;
    std::vector<double> readMs, keptMs, firstMs, keyMs, openBytes, closedBytes;
    int found = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        qint64 bytes = 0;
        for (const QString &path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        readMs.push_back(msSince(timer));
        textBytes = bytes;
        // The same read keeping every file's bytes, as an index has to: what
        // holding that much fresh memory costs by itself.
        timer.restart();
        {
            std::vector<QByteArray> kept;
            for (const QString &path : paths) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    kept.push_back(file.readAll());
            }
            keptMs.push_back(msSince(timer));
        }
        giveMemoryBack();

        const qint64 bare = residentBytes();
        Finder finder(store);
        finder.open();
        timer.restart();
        finder.setQuery(Typed.left(1));
        firstMs.push_back(msSince(timer));
        double slowest = 0;
        for (qsizetype length = 2; length <= Typed.size(); ++length) {
            timer.restart();
            finder.setQuery(Typed.left(length));
            slowest = std::max(slowest, msSince(timer));
        }
        keyMs.push_back(slowest);
        found = finder.count();
        openBytes.push_back(double(residentBytes() - bare));
        finder.close();
        closedBytes.push_back(double(residentBytes() - bare));
    }

    const double read = median(readMs);
    const double first = median(firstMs);
    const double key = median(keyMs);
    const double keyLimit = std::max(FrameMs, KeystrokeGoal * first);
    const double open = median(openBytes);
    const double closed = median(closedBytes);
    const double mb = 1024.0 * 1024.0;
    std::printf("Find over %d lines (%d projects x %d lines in list, archive and history), "
                "%.0f MB of text; \"%s\" typed letter by letter finds %d lines\n",
                Projects * LinesPerFile * 3, Projects, LinesPerFile, double(textBytes) / mb,
                qPrintable(Typed), found);
    std::printf("  %-44s %10.1f ms\n", "readAll of every file", read);
    std::printf("  %-44s %10.1f ms  (for comparison, no goal)\n", "readAll of every file, all kept",
                median(keptMs));
    std::printf("  %-44s %10.1f ms  %5.2fx readAll  (goal <= %.1fx)  %s  (%.2fx all kept)\n",
                "first search (files read and folded)", first, first / read, FirstGoal,
                first <= FirstGoal * read ? "ok" : "MISSED", first / median(keptMs));
    std::printf("  %-44s %10.1f ms  %5.2fx first    (goal <= %.0f ms or %.1fx: %.1f ms)  %s\n",
                "slowest further keystroke", key, key / first, FrameMs, KeystrokeGoal, keyLimit,
                key <= keyLimit ? "ok" : "MISSED");
    std::printf("  %-44s %10.1f MB  %5.2fx text     (goal <= %.1fx)  %s\n",
                "memory above bare while Find is open", open / mb, open / double(textBytes),
                MemoryGoal, open <= MemoryGoal * double(textBytes) ? "ok" : "MISSED");
    std::printf("  %-44s %10.1f MB  %5.2fx text     (given back: <= 0.1x)  %s\n",
                "memory above bare after Find closed", closed / mb, closed / double(textBytes),
                closed <= 0.1 * double(textBytes) ? "ok" : "MISSED");
    return 0;
}
