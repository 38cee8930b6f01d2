// zorvane-cli against Taskwarrior: with 1,000 and with 10,000 items in the
// list, 200 additions and then 200 completions, one process each, against
// `task` doing the same on as many tasks (its own temporary data folder,
// rc.confirmation=off), and against two programs that only append one line
// and fsync it: one without Qt (the limit: process start and one durable
// write) and one with Qt Core loaded. No window runs: zorvane-cli works on
// the files itself. The programs take turns, run by run, so a machine that is
// busy with other work weighs on each alike. Prints the time per command and
// the ratios; then the time of `list --page` on lists of up to 1,000,000 lines.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int Commands = 200;

struct Timing {
    double medianMs = 0;
    double meanMs = 0;
    bool failed = false;
};

// Runs program with arguments and waits for it; its output goes to /dev/null.
// Returns the wall time in nanoseconds, or -1 when it failed.
qint64 runOnce(const QString &program, const QStringList &arguments)
{
    std::vector<QByteArray> storage {QFile::encodeName(program)};
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return timer.nsecsElapsed();
}

// One program timed over `Commands` runs, the i-th with arguments(i).
struct Contender {
    Contender(QString timed, std::function<QStringList(int)> argumentsOf)
        : program(std::move(timed)), arguments(std::move(argumentsOf))
    { }
    QString program;
    std::function<QStringList(int)> arguments;
    std::vector<qint64> times;
    bool failed = false;
};

// Runs the contenders in turn, run i of each before run i + 1 of any, so that
// a machine that gets busier or quieter meanwhile weighs on all of them alike.
void timeInTurn(const std::vector<Contender *> &contenders)
{
    for (int i = 0; i < Commands; ++i) {
        for (Contender *contender : contenders) {
            if (contender->failed)
                continue;
            const qint64 ns = runOnce(contender->program, contender->arguments(i));
            if (ns < 0)
                contender->failed = true;
            else
                contender->times.push_back(ns);
        }
    }
}

Timing timingOf(Contender contender)
{
    std::vector<qint64> &times = contender.times;
    if (contender.failed || times.empty())
        return {0, 0, true};
    std::sort(times.begin(), times.end());
    double total = 0;
    for (const qint64 ns : times)
        total += double(ns);
    return {double(times[times.size() / 2]) / 1e6, total / double(times.size()) / 1e6, false};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QString itemText(int i)
{
    return QStringLiteral("Call the garage about the winter tyres, item %1").arg(i);
}

// A data directory with one project "Bench" of `items` items (all active) as
// the program writes it, and the settings store naming it, as a user has it.
// The runtime folder (the lock) is on tmpfs, as a session's /run/user/UID is.
void setUpZorvane(const QString &home, const QString &runtime, int items)
{
    const QString data = home + QStringLiteral("/data");
    QDir().mkpath(data);
    QString list(QChar(0xFEFF));
    list += QStringLiteral("-----\r\n");
    for (int i = 0; i < items; ++i)
        list += itemText(i) + QStringLiteral("\r\n");
    writeFile(data + QStringLiteral("/Bench.txt"),
              QByteArray(reinterpret_cast<const char *>(list.utf16()), list.size() * 2));
    writeFile(data + QStringLiteral("/Bench_History.txt"), QByteArray("\xFF\xFE", 2));
    writeFile(data + QStringLiteral("/Bench_Archive.txt"), QByteArray("\xFF\xFE", 2));
    QByteArray record(100, '\0');
    const QString name = QStringLiteral("Bench");
    for (qsizetype i = 0; i < name.size(); ++i)
        record[2 * i] = char(name[i].unicode());
    for (int b = 0; b < 4; ++b)
        record[80 + b] = char((uint32_t(items) >> (8 * b)) & 0xFF);
    writeFile(data + QStringLiteral("/proj.dat"), record);
    QDir().mkpath(home + QStringLiteral("/config/Wendrix"));
    writeFile(home + QStringLiteral("/config/Wendrix/Zorvane.conf"),
              "[General]\nInstallDir=" + data.toUtf8() + "\n");
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

// A Taskwarrior data folder of `items` pending tasks, and its rc file.
bool setUpTaskwarrior(const QString &task, const QString &home, int items)
{
    const QString data = home + QStringLiteral("/task");
    QDir().mkpath(data);
    writeFile(home + QStringLiteral("/taskrc"),
              "data.location=" + data.toUtf8() +
                  "\nconfirmation=off\nverbose=nothing\nhooks=off\nnews.version=2.6.2\n");
    qputenv("TASKRC", QFile::encodeName(home + QStringLiteral("/taskrc")));
    QByteArray tasks = "[";
    for (int i = 0; i < items; ++i) {
        if (i > 0)
            tasks += ',';
        tasks += "{\"uuid\":\"" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
            "\",\"status\":\"pending\",\"entry\":\"20260101T000000Z\",\"description\":\"" +
            itemText(i).toUtf8() + "\"}";
    }
    tasks += "]";
    writeFile(home + QStringLiteral("/tasks.json"), tasks);
    return runOnce(task, {QStringLiteral("import"), home + QStringLiteral("/tasks.json")}) >= 0;
}

void printTiming(const char *what, const Timing &timing)
{
    if (timing.failed)
        std::printf("  %-44s failed\n", what);
    else
        std::printf("  %-44s %7.2f ms median, %7.2f ms mean\n", what, timing.medianMs,
                    timing.meanMs);
}

void printRatio(const char *what, double ratio, const char *goal, bool met)
{
    std::printf("  %-44s %6.1fx   (goal %s: %s)\n", what, ratio, goal, met ? "met" : "missed");
}

// The times, and the ratios against the goals: at least 2x (1,000 items) or 5x
// (10,000) faster than Taskwarrior, add at most 3x and done at most 4x the bare
// append. False when a zorvane-cli run or an append failed.
bool printResults(int items, const Timing &cliAdd, const Timing &cliDone, const Timing &taskAdd,
                  const Timing &taskDone, const Timing &bare, const Timing &qtCore)
{
    printTiming("zorvane-cli add", cliAdd);
    printTiming("zorvane-cli done", cliDone);
    printTiming("task add", taskAdd);
    printTiming("task done", taskDone);
    printTiming("bare append and fsync (no Qt)", bare);
    printTiming("Qt Core append and fsync", qtCore);
    if (cliAdd.failed || cliDone.failed || bare.failed || qtCore.failed)
        return false;
    const double goal = items >= 10000 ? 5.0 : 2.0;
    const char *goalText = items >= 10000 ? ">= 5x" : ">= 2x";
    if (!taskAdd.failed && !taskDone.failed) {
        const double addRatio = taskAdd.medianMs / cliAdd.medianMs;
        const double doneRatio = taskDone.medianMs / cliDone.medianMs;
        printRatio("task add / zorvane-cli add", addRatio, goalText, addRatio >= goal);
        printRatio("task done / zorvane-cli done", doneRatio, goalText, doneRatio >= goal);
    }
    const double addBare = cliAdd.medianMs / bare.medianMs;
    printRatio("zorvane-cli add / bare append", addBare, "<= 3x", addBare <= 3.0);
    const double doneBare = cliDone.medianMs / bare.medianMs;
    printRatio("zorvane-cli done / bare append", doneBare, "<= 4x", doneBare <= 4.0);
    std::printf("  %-44s %6.1fx\n", "Qt Core append / bare append",
                qtCore.medianMs / bare.medianMs);
    std::printf("  %-44s %6.1fx\n\n", "zorvane-cli add / Qt Core append",
                cliAdd.medianMs / qtCore.medianMs);
    return true;
}

// Times `runs` runs of zorvane-cli with these arguments; before each, `before`.
Timing timeRuns(const QString &cli, const QStringList &arguments, int runs,
                const std::function<void()> &before = {})
{
    Contender contender {cli, [&arguments](int) { return arguments; }};
    for (int i = 0; i < runs && !contender.failed; ++i) {
        if (before)
            before();
        const qint64 ns = runOnce(cli, arguments);
        if (ns < 0)
            contender.failed = true;
        else
            contender.times.push_back(ns);
    }
    return timingOf(std::move(contender));
}

// `list --page` with 100, 100,000 and 1,000,000 lines in the list: the first
// page, and the last page, whose lines a listing finds from the line index
// that an earlier listing of the file left in the runtime folder, and once
// more with that index removed before each run (the first listing after the
// list was written). Goals against the first page of 100 lines: at most 1.5x
// at 100,000 lines and 3x at 1,000,000.
bool benchListPages(const QString &cli)
{
    constexpr int Runs = 100;
    std::printf("list --page, %d runs each, one process each\n", Runs);
    double base = 0;
    for (const int items : {100, 100000, 1000000}) {
        const QTemporaryDir home;
        const QTemporaryDir runtime(
            QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/zorvane-bench-XXXXXX")
                                      : QDir::tempPath() + QStringLiteral("/zorvane-bench-XXXXXX"));
        setUpZorvane(home.path(), runtime.path(), items);
        // The marker line and the items take a row each.
        const QString lastPage = QString::number((items + 1 + 19) / 20);
        const auto list = [](const QString &page) {
            return QStringList {QStringLiteral("list"), QStringLiteral("Bench"),
                                QStringLiteral("--page"), page};
        };
        const Timing first = timeRuns(cli, list(QStringLiteral("1")), Runs);
        const Timing last = timeRuns(cli, list(lastPage), Runs);
        const Timing lastCold = timeRuns(cli, list(lastPage), Runs / 4, [&runtime] {
            for (const QString &name :
                 QDir(runtime.path()).entryList({QStringLiteral("zorvane-cli-lines-*")}))
                QFile::remove(runtime.filePath(name));
        });
        const QByteArray what = QByteArray::number(items) + " lines: ";
        printTiming((what + "page 1").constData(), first);
        printTiming((what + "page " + lastPage.toLatin1() + ", the last").constData(), last);
        printTiming((what + "the last, no line index yet").constData(), lastCold);
        if (first.failed || last.failed || lastCold.failed)
            return false;
        if (items == 100) {
            base = first.medianMs;
            std::printf("\n");
            continue;
        }
        const double goal = items >= 1000000 ? 3.0 : 1.5;
        const char *goalText = items >= 1000000 ? "<= 3x" : "<= 1.5x";
        printRatio("page 1 / page 1 of 100 lines", first.medianMs / base, goalText,
                   first.medianMs / base <= goal);
        printRatio("the last page / page 1 of 100 lines", last.medianMs / base, goalText,
                   last.medianMs / base <= goal);
        std::printf("  %-44s %6.1fx   (no goal: the lines up to the page are read)\n\n",
                    "no line index yet / page 1 of 100 lines", lastCold.medianMs / base);
    }
    return true;
}

}  // namespace

int main()
{
    const QString cli = QStringLiteral(ZORVANE_CLI_BINARY);
    const QString task = QStandardPaths::findExecutable(QStringLiteral("task"));
    if (task.isEmpty())
        std::printf("Taskwarrior (task) is not installed: bench/cli.sh installs it.\n");

    for (const int items : {1000, 10000}) {
        std::printf("%d items in the list, %d commands of each kind, one process each\n", items,
                    Commands);
        const QTemporaryDir home;
        const QTemporaryDir runtime(
            QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/zorvane-bench-XXXXXX")
                                      : QDir::tempPath() + QStringLiteral("/zorvane-bench-XXXXXX"));
        setUpZorvane(home.path(), runtime.path(), items);
        const QString appendTarget = home.path() + QStringLiteral("/appended.txt");
        Contender cliAdd {cli, [items](int i) {
                              return QStringList {QStringLiteral("add"), QStringLiteral("Bench"),
                                                  itemText(items + i)};
                          }};
        Contender cliDone {cli, [](int) {
                               return QStringList {QStringLiteral("done"), QStringLiteral("Bench"),
                                                   QStringLiteral("1")};
                           }};
        const auto appended = [&](int i) { return QStringList {appendTarget, itemText(i)}; };
        Contender bare {QStringLiteral(BARE_APPEND_BINARY), appended};
        Contender qtCore {QStringLiteral(QTCORE_APPEND_BINARY), appended};
        Contender taskAdd {task, [items](int i) {
                               return QStringList {QStringLiteral("add"), itemText(items + i)};
                           }};
        // Without a report in between Taskwarrior keeps its ids, so each takes the next.
        Contender taskDone {task, [](int i) {
                                return QStringList {QString::number(i + 1), QStringLiteral("done")};
                            }};
        const bool withTask = !task.isEmpty() && setUpTaskwarrior(task, home.path(), items);
        taskAdd.failed = taskDone.failed = !withTask;
        timeInTurn({&cliAdd, &taskAdd, &bare, &qtCore});
        timeInTurn({&cliDone, &taskDone});
        if (!printResults(items, timingOf(cliAdd), timingOf(cliDone), timingOf(taskAdd),
                          timingOf(taskDone), timingOf(bare), timingOf(qtCore)))
            return 1;
    }
    return benchListPages(cli) ? 0 : 1;
}
