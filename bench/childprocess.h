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
};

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
    return result;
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
// data directory, so nothing of the user's is read or touched.
inline QStringList homeEnvironment(const QString &home)
{
    const QString runtime = home + QStringLiteral("/run");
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
