// Cold start: the program from just before exec (the launcher's clock, so
// loading the program and its libraries counts) to the end of the first paint
// of its project list, against two bare Qt windows: one that draws a label,
// and one that paints the project list's texts in the program's fonts. Each
// is a program of its own started afresh, the three taking turns, with 2
// projects (a new data folder) and with 100. The program's median must be at
// most 1.10 times the same-texts window's and 1.25 times the label's.
// Each round also starts the program once from a Python launcher, which
// reads the same clock before its exec: a check from outside this benchmark.
// With an argument, runs that many rounds (25 unless told).

#include "childprocess.h"
#include "core/projectrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double TextsLimit = 1.10;
constexpr double LabelLimit = 1.25;
constexpr double OutsideLimit = 0.10;

// Microseconds from before exec to the first paint; -1 when the start failed.
double start(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    return childprocess::launchToPaintUs(childprocess::run(program, arguments, environment));
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes) == bytes.size();
}

QByteArray utf16File(const QStringList &lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString &line : lines) {
        const QString withEnd = line + QStringLiteral("\r\n");
        bytes.append(reinterpret_cast<const char *>(withEnd.utf16()), withEnd.size() * 2);
    }
    return bytes;
}

// Adds projects to the data folder's table up to `count`, each with a short
// list; returns the rows the reference window paints (name, tab, counters).
QStringList addProjects(const QString &dir, int count)
{
    QFile table(dir + QStringLiteral("/proj.dat"));
    if (!table.open(QIODevice::ReadWrite))
        return {};
    QByteArray records = table.readAll();
    for (int p = int(records.size() / ProjectRecordSize); p < count; ++p) {
        const QString name = QStringLiteral("Project %1 with a longer name").arg(p);
        write(dir + QLatin1Char('/') + name + QStringLiteral(".txt"),
              utf16File({QStringLiteral("-----"), QStringLiteral("an item"),
                         QStringLiteral("another item")}));
        ProjectRecord record;
        record.setName(name);
        QByteArray one(ProjectRecordSize, '\0');
        for (int unit = 0; unit < ProjectNameUnits; ++unit) {
            one[2 * unit] = char(record.name[size_t(unit)] & 0xFF);
            one[2 * unit + 1] = char(record.name[size_t(unit)] >> 8);
        }
        one[80] = 2;
        records += one;
    }
    table.seek(0);
    table.write(records);
    table.close();
    QStringList rows;
    for (qsizetype at = 0; at + ProjectRecordSize <= records.size(); at += ProjectRecordSize) {
        QString name;
        for (int unit = 0; unit < ProjectNameUnits; ++unit) {
            const char16_t c =
                char16_t(quint8(records[at + 2 * unit]) | quint8(records[at + 2 * unit + 1]) << 8);
            if (c == 0)
                break;
            name.append(QChar(c));
        }
        rows.append(name + QStringLiteral("\t2 open   0 done today   0 in the backlog"));
    }
    return rows;
}

// The same start through a launcher of another make: Python reads the same
// monotonic clock just before its exec, so this figure does not rest on this
// benchmark's own launcher. -1 when there is no Python or the start failed.
double startFromOutside(const QString &program, const QStringList &environment)
{
    static const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        return -1;
    const childprocess::Run run = childprocess::run(
        python,
        {QStringLiteral("-c"),
         QStringLiteral("import os, sys, time\n"
                        "sys.stdout.write('outside %d\\n' % time.monotonic_ns())\n"
                        "sys.stdout.flush()\n"
                        "os.execv(sys.argv[1], sys.argv[1:])"),
         program},
        environment);
    const double launched = childprocess::valueAfter(run.output, "outside ");
    const double painted = childprocess::valueAfter(run.output, "painted at ");
    return run.ok && launched > 0 && painted > launched ? (painted - launched) / 1e3 : -1;
}

struct Figures {
    double label = 0, texts = 0, program = 0, outside = -1;
    double labelFromMain = 0, programFromMain = 0;  // the part after main began
};

// The start as the child itself timed it, from main to the same paint.
double fromMain(const QString &program, const QStringList &environment, double *launched)
{
    const childprocess::Run run = childprocess::run(program, {}, environment);
    *launched = childprocess::launchToPaintUs(run);
    return run.ok ? childprocess::valueAfter(run.output, "first paint ") : -1;
}

Figures round(int rounds, const QStringList &environment, const QString &textsFile)
{
    const QString label = childprocess::besideThis(QStringLiteral("coldstart_label"));
    const QString texts = childprocess::besideThis(QStringLiteral("coldstart_texts"));
    const QString program = childprocess::besideThis(QStringLiteral("coldstart_zorvane"));
    // One start of each first: the files they read are in the page cache for
    // the timed ones, as for every start but the first after a boot.
    start(label, {}, environment);
    start(texts, {textsFile}, environment);
    start(program, {}, environment);
    std::vector<double> labels, textRuns, programs, outside, labelMains, programMains;
    for (int i = 0; i < rounds; ++i) {
        double launched = 0;
        labelMains.push_back(fromMain(label, environment, &launched));
        labels.push_back(launched);
        textRuns.push_back(start(texts, {textsFile}, environment));
        programMains.push_back(fromMain(program, environment, &launched));
        programs.push_back(launched);
        if (const double us = startFromOutside(program, environment); us > 0)
            outside.push_back(us);
    }
    return {childprocess::median(labels),     childprocess::median(textRuns),
            childprocess::median(programs),   outside.empty() ? -1 : childprocess::median(outside),
            childprocess::median(labelMains), childprocess::median(programMains)};
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 25;
    QTemporaryDir home;
    // The runtime folder (the lock, the socket) on a tmpfs, as the desktop's
    // XDG_RUNTIME_DIR is: a folder on a disk others write to makes its
    // creations wait for the disk's journal.
    QTemporaryDir runtime(QStringLiteral("/dev/shm/zorvane-bench-XXXXXX"));
    const QStringList environment =
        childprocess::homeEnvironment(home.path(), runtime.isValid() ? runtime.path() : QString());
    std::printf("runtime folder %s\n", runtime.isValid() ? "on a tmpfs" : "in the home (on disk)");
    const QString program = childprocess::besideThis(QStringLiteral("coldstart_zorvane"));

    // The data directory is set up once, as on a first start; the starts timed
    // then find it set, as every later start does.
    const QString dataDir = home.path() + QStringLiteral("/data");
    if (start(program, {QStringLiteral("--data-dir"), dataDir}, environment) < 0) {
        std::printf("the program did not start\n");
        return 1;
    }
    const QString textsFile = home.path() + QStringLiteral("/texts.txt");
    std::printf("medians of %d rounds, the three programs in turns, from before exec to the end "
                "of the first paint\n",
                rounds);
    std::printf("%-10s %12s %12s %12s %12s %12s\n", "projects", "one label", "same texts",
                "program", "/ texts", "/ label");
    for (const int projects : {2, 100}) {
        const QStringList rows = addProjects(dataDir, projects);
        if (rows.size() != projects || !write(textsFile, rows.join(QLatin1Char('\n')).toUtf8())) {
            std::printf("the data folder of %d projects could not be made\n", projects);
            return 1;
        }
        const Figures f = round(rounds, environment, textsFile);
        if (f.label <= 0 || f.texts <= 0 || f.program <= 0) {
            std::printf("a start failed\n");
            return 1;
        }
        const double byTexts = f.program / f.texts;
        const double byLabel = f.program / f.label;
        std::printf("%-10d %9.1f ms %9.1f ms %9.1f ms %6.2f (%.2f) %6.2f (%.2f)  %s\n", projects,
                    f.label / 1e3, f.texts / 1e3, f.program / 1e3, byTexts, TextsLimit, byLabel,
                    LabelLimit, byTexts <= TextsLimit && byLabel <= LabelLimit ? "ok" : "TOO SLOW");
        std::printf("SUMMARY coldstart | %d projects / same-texts window | %.2f | %.2f\n", projects,
                    byTexts, TextsLimit);
        std::printf("SUMMARY coldstart | %d projects / one-label window | %.2f | %.2f\n", projects,
                    byLabel, LabelLimit);
        std::printf("%-10s %9.1f ms %12s %9.1f ms  of which from main on (the rest: exec and "
                    "loading the libraries)\n",
                    "", f.labelFromMain / 1e3, "", f.programFromMain / 1e3);
        if (f.outside > 0) {
            const double apart = std::abs(f.outside - f.program) / f.program;
            std::printf("%-10s %38s %9.1f ms  from a Python launcher: %.1f %% apart (at most "
                        "%.0f %%)  %s\n",
                        "", "", f.outside / 1e3, apart * 100, OutsideLimit * 100,
                        apart <= OutsideLimit ? "ok" : "APART");
            std::printf("SUMMARY coldstart | %d projects apart from a Python launcher | %.2f | "
                        "%.2f\n",
                        projects, apart, OutsideLimit);
        }
    }
    return 0;
}
