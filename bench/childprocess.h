#pragma once

// For the benchmarks that time or weigh whole programs: runs a child program
// beside this one, with its standard output caught, and reads what the system
// counted for it.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace childprocess {

struct Run {
    bool ok = false;  // ended by itself with exit code 0
    QByteArray output;
    long peakKilobytes = 0;  // the most memory it held at once (resident)
    qint64 launchedNs = 0;  // the monotonic clock just before exec
};

inline qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The program `name` in the folder of this one.
inline QString besideThis(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Runs program with arguments; `environment` entries ("NAME=value") are set
// over this program's environment.
inline Run run(const QString &program, const QStringList &arguments,
               const QStringList &environment = {})
{
    std::vector<std::string> argv {program.toStdString()};
    for (const QString &argument : arguments)
        argv.push_back(argument.toStdString());
    std::vector<std::string> env;
    for (const QString &entry : environment)
        env.push_back(entry.toStdString());
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        for (std::string &entry : env)
            ::putenv(entry.data());
        std::vector<char *> pointers;
        for (std::string &argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        // The launcher's clock: everything from here on is the start the
        // user waits for (loading the program and its libraries among it).
        char line[64];
        const int length = std::snprintf(line, sizeof line, "launched %lld\n",
                                         static_cast<long long>(monotonicNs()));
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, size_t(length));
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    Run result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            result.output.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    struct rusage usage { };
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.peakKilobytes = usage.ru_maxrss;
    // The child's first line: the clock it read just before exec.
    const qsizetype end = result.output.indexOf('\n');
    if (result.output.startsWith("launched ") && end > 0) {
        result.launchedNs = result.output.mid(9, end - 9).toLongLong();
        result.output.remove(0, end + 1);
    }
    return result;
}

// Microseconds from just before exec to the end of the child's first paint
// (its "painted at" line); -1 when the child did not tell it.
inline double launchToPaintUs(const Run &run)
{
    const qsizetype at = run.output.indexOf("painted at ");
    if (!run.ok || run.launchedNs <= 0 || at < 0)
        return -1;
    const qint64 painted = run.output.mid(at + 11).split('\n').front().trimmed().toLongLong();
    return painted > run.launchedNs ? double(painted - run.launchedNs) / 1e3 : -1;
}

// The number after `label` in a child's output; -1 when it is not there.
inline double valueAfter(const QByteArray &output, const QByteArray &label)
{
    const qsizetype at = output.indexOf(label);
    if (at < 0)
        return -1;
    bool ok = false;
    const double value = output.mid(at + label.size()).split('\n').front().trimmed().toDouble(&ok);
    return ok ? value : -1;
}

// A home of its own for a started program: settings store, runtime folder and
// data directory, so nothing of the user's is read or touched. The runtime
// folder is `runtime` when given (a tmpfs, as a desktop's is), else in the home.
inline QStringList homeEnvironment(const QString &home, const QString &runtimeFolder = {})
{
    const QString runtime = runtimeFolder.isEmpty() ? home + QStringLiteral("/run") : runtimeFolder;
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList environment {QStringLiteral("HOME=") + home,
                             QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
                             QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/share"),
                             QStringLiteral("XDG_RUNTIME_DIR=") + runtime};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        environment.append(QStringLiteral("QT_QPA_PLATFORM=offscreen"));
    return environment;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace childprocess
