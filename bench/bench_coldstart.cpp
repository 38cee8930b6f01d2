// Cold start: the program from main to the first paint of its project list,
// against a bare Qt window that draws one label (the font system up in both),
// each a program of its own started afresh, the two taking turns. The
// program's median must be at most 1.15 times the bare window's.
// With an argument, runs that many starts of each (21 unless told).

#include "childprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr double Limit = 1.15;

// Microseconds from main to the first paint; -1 when the start failed.
double start(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    const childprocess::Run run = childprocess::run(program, arguments, environment);
    return run.ok ? childprocess::valueAfter(run.output, "first paint") : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    QTemporaryDir home;
    const QStringList environment = childprocess::homeEnvironment(home.path());
    const QString bare = childprocess::besideThis(QStringLiteral("coldstart_label"));
    const QString program = childprocess::besideThis(QStringLiteral("coldstart_zorvane"));

    // The data directory is set up once, as on a first start; the starts timed
    // then find it set, as every later start does.
    const QString dataDir = home.path() + QStringLiteral("/data");
    if (start(program, {QStringLiteral("--data-dir"), dataDir}, environment) < 0) {
        std::printf("the program did not start\n");
        return 1;
    }
    start(bare, {}, environment);

    std::vector<double> bareRuns, programRuns;
    for (int i = 0; i < starts; ++i) {
        bareRuns.push_back(start(bare, {}, environment));
        programRuns.push_back(start(program, {}, environment));
    }
    const double bareUs = childprocess::median(bareRuns);
    const double programUs = childprocess::median(programRuns);
    const double ratio = programUs / bareUs;
    std::printf("medians of %d starts each, taking turns, from main to the first paint\n", starts);
    std::printf("  bare window with one label   %9.1f ms\n", bareUs / 1e3);
    std::printf("  program, project list        %9.1f ms\n", programUs / 1e3);
    std::printf("  ratio                        %9.2f   (at most %.2f)  %s\n", ratio, Limit,
                ratio <= Limit ? "ok" : "TOO SLOW");
    return 0;
}
