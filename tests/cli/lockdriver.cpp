// A child for the lock suite (tst_clilocks): it takes the one-writer lock as
// the programs take it, and is killed at a chosen file operation by the fault
// shim it carries.
//
//   lockdriver command KILL_AT_STEP ARGUMENTS...
//       carries out zorvane-cli's command line ARGUMENTS as zorvane-cli does
//   lockdriver window KILL_AT_STEP
//       takes the lock as a start of the window does (and listens), then lets
//       it go as the window's end does
//   lockdriver hold [--emptied]
//       takes the lock (ends with 1 when it is held), says "held", and keeps
//       it until its standard input ends; --emptied empties the lock file once
//       it holds it
//
// KILL_AT_STEP counts the file operations (opens for writing, writes,
// truncations, syncs, renames) from 0; the driver ends by SIGKILL just before
// the one numbered KILL_AT_STEP. With -1 it is killed nowhere, and prints the
// operations it counted, one a line: "step CALL PATH". With "take" or "let-go"
// it ends just before the flock(2) that takes the lock or lets it go (no file
// operation of the shim's, so the driver stands in front of it itself).

#include "app/singleinstance.h"
#include "cli/lockwait.h"
#include "cli/protocol.h"
#include "cli/runner.h"
#include "support/faultshim.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The flock operation (LOCK_EX, LOCK_UN) on the lock file to be killed at; 0 for none.
int killAtFlock = 0;

bool namesTheLock(int fd)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    return n > 0 && QByteArray(target, n) == QFile::encodeName(instanceLockPath());
}

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

void armAt(int killAtStep)
{
    faultshim::arm(killAtStep, 0,
                   killAtStep < 0 ? faultshim::Fault::Error : faultshim::Fault::Kill);
}

void tellSteps()
{
    for (const faultshim::Step &step : faultshim::disarm())
        say("step " + step.call + ' ' + step.target);
}

int hold(bool emptied)
{
    InstanceLock lock(instanceLockPath());
    if (lock.tryLock() != InstanceLock::Outcome::Taken)
        return 1;
    if (emptied && ::truncate(QFile::encodeName(lock.path()).constData(), 0) != 0)
        return 1;
    say("held");
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) { }
    lock.unlock();
    say("released");
    return 0;
}

}  // namespace

extern "C" int flock(int fd, int operation) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    if (killAtFlock != 0 && (operation & killAtFlock) != 0 && namesTheLock(fd))
        ::raise(SIGKILL);
    return real(fd, operation);
}

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "hold")
        return hold(argc > 2 && std::strcmp(argv[2], "--emptied") == 0);
    if ((mode != "command" && mode != "window") || argc < 3) {
        std::fprintf(stderr,
                     "usage: lockdriver command|window KILL_AT_STEP [ARGUMENTS...]\n"
                     "       lockdriver hold [--emptied]\n");
        return 2;
    }
    const QByteArray killAt(argv[2]);
    killAtFlock = killAt == "take" ? LOCK_EX : killAt == "let-go" ? LOCK_UN : 0;
    const int killAtStep = killAtFlock != 0 ? -1 : std::atoi(argv[2]);
    if (mode == "command") {
        QStringList arguments;
        for (int i = 3; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        armAt(killAtStep);
        const Reply reply = runCommandLine(arguments);
        tellSteps();
        say("exit " + QByteArray::number(reply.exitCode));
        return 0;
    }
    QCoreApplication application(argc, argv);
    armAt(killAtStep);
    bool claimed = false;
    {
        SingleInstance instance;
        claimed = instance.claim() && instance.holdsLock();
    }
    tellSteps();
    say(claimed ? "claimed" : "not claimed");
    return 0;
}
