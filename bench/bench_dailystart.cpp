// The first start of a day against a later start of the same day: the time
// from the window's first paint until its event loop is idle again, each a
// program of its own started afresh, the two taking turns, on a data folder
// of 100 projects of 1,000 lines each. The first start makes the day's backup
// beside the data folder; its median must be at most 1.1 times the later
// start's, which finds the day's folder there.
// With an argument, runs that many starts of each (15 unless told).

#include "childprocess.h"

#include "core/projectrecord.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr double Limit = 1.1;
constexpr int Projects = 100;
constexpr int LinesPerList = 1000;

QByteArray utf16File(const QStringList &lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString &line : lines) {
        const QString withEnd = line + QStringLiteral("\r\n");
        bytes.append(reinterpret_cast<const char *>(withEnd.utf16()), withEnd.size() * 2);
    }
    return bytes;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes) == bytes.size();
}

// 100 projects, each with a list of 1,000 items and an empty history and
// archive, and proj.dat naming them: 301 files, about 10 MB.
bool fillDataFolder(const QString &dir)
{
    QByteArray table;
    for (int p = 0; p < Projects; ++p) {
        const QString name = QStringLiteral("Project %1").arg(p);
        QStringList lines {QStringLiteral("-----")};
        for (int i = 0; i < LinesPerList; ++i)
            lines.append(QStringLiteral("Item %1 of %2: call the bank about the standing order")
                             .arg(i)
                             .arg(name));
        const QString stem = dir + QLatin1Char('/') + name;
        if (!write(stem + QStringLiteral(".txt"), utf16File(lines)) ||
            !write(stem + QStringLiteral("_History.txt"), utf16File({})) ||
            !write(stem + QStringLiteral("_Archive.txt"), utf16File({})))
            return false;
        ProjectRecord record;
        record.setName(name);
        QByteArray one(ProjectRecordSize, '\0');
        for (int unit = 0; unit < ProjectNameUnits; ++unit) {
            one[2 * unit] = char(record.name[size_t(unit)] & 0xFF);
            one[2 * unit + 1] = char(record.name[size_t(unit)] >> 8);
        }
        const int open = LinesPerList;
        for (int b = 0; b < 4; ++b)
            one[80 + b] = char((open >> (8 * b)) & 0xFF);
        table += one;
    }
    return write(dir + QStringLiteral("/proj.dat"), table);
}

// Microseconds from the first paint to idle; -1 when the start failed.
double start(const QString &program, const QStringList &environment)
{
    const childprocess::Run run = childprocess::run(program, {}, environment);
    return run.ok ? childprocess::valueAfter(run.output, "to idle") : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir home;
    const QStringList environment = childprocess::homeEnvironment(home.path());
    const QString program = childprocess::besideThis(QStringLiteral("dailystart_zorvane"));

    // Set up as on a first start, then filled; the first run (timed by
    // nobody) lets its daily backup finish, so the day's folder exists.
    const QString dataDir = home.path() + QStringLiteral("/data");
    if (!childprocess::run(program, {QStringLiteral("--data-dir"), dataDir}, environment).ok ||
        !fillDataFolder(dataDir)) {
        std::printf("the program did not start\n");
        return 1;
    }
    const QString root = dataDir + QStringLiteral("-daily-backups");
    const QString today = root + QLatin1Char('/') + QDate::currentDate().toString(Qt::ISODate);
    const QString aside = root + QStringLiteral("/aside");
    QDir(today).removeRecursively();
    QDir().mkpath(today);

    std::vector<double> firstRuns, laterRuns;
    for (int i = 0; i < starts; ++i) {
        // The first start of the day finds no folder of today's date.
        QDir().rename(today, aside);
        firstRuns.push_back(start(program, environment));
        QDir(today).removeRecursively();
        QDir().rename(aside, today);
        laterRuns.push_back(start(program, environment));
    }
    const double firstUs = childprocess::median(firstRuns);
    const double laterUs = childprocess::median(laterRuns);
    const double ratio = firstUs / laterUs;
    std::printf("medians of %d starts each, taking turns, from the first paint to idle,\n"
                "%d projects of %d lines\n",
                starts, Projects, LinesPerList);
    std::printf("  later start of the day       %9.2f ms\n", laterUs / 1e3);
    std::printf("  first start (daily backup)   %9.2f ms\n", firstUs / 1e3);
    std::printf("  ratio                        %9.2f   (at most %.2f)  %s\n", ratio, Limit,
                ratio <= Limit ? "ok" : "TOO SLOW");
    return 0;
}
