// The single-instance rule under a race: many starts of the real program at
// the same moment leave one process and one window; a lock left by an
// instance killed with SIGKILL is taken over by the next starts, again by one.
// The window is counted on an X server of its own (Xvfb) when one can be
// started; otherwise the program runs offscreen and only processes are counted.

#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int SimultaneousStarts = 50;
// What a slow, busy machine is given: to start the program, for the starts of
// a race to end but one, for a window to come or go.
constexpr int StartMs = 60000;
constexpr int RaceEndsMs = 120000;
constexpr int WindowsSettleMs = 60000;

// An X server for this suite alone, on a display it picks itself.
class OwnXServer {
public:
    OwnXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1024x768x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted(30000))
            return;
        QByteArray number;
        while (!number.contains('\n') && server.waitForReadyRead(30000))
            number += server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~OwnXServer()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(10000))
                server.kill();
            server.waitForFinished(10000);
        }
    }

    QProcess server;
    QString display;  // empty: no X server
};

// The visible windows of the program's window class.
int countWindows(const QString &display)
{
    QProcess search;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    search.setProcessEnvironment(environment);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--class"), QStringLiteral("zorvane")});
    search.waitForFinished(30000);
    int windows = 0;
    for (const QByteArray &line : search.readAllStandardOutput().split('\n'))
        windows += line.trimmed().isEmpty() ? 0 : 1;
    return windows;
}

// A home for the runs: settings store, runtime folder (lock and socket) and data directory.
class Home {
public:
    Home()
    {
        QDir().mkpath(path(QStringLiteral("config")));
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }
    QString runtime() const { return path(QStringLiteral("run")); }
    QString socket() const
    {
        return runtime() + QStringLiteral("/wx_zorvaneCls-%1.socket").arg(::getuid());
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &display) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), display);
            // With a display and no session bus, libdbus starts one itself
            // (dbus-launch, forked from Qt's D-Bus thread); under the sanitizer
            // such a child can hang before its exec, holding the start whose
            // window the race waits for. A bus address that refuses at once
            // keeps every start off that path.
            if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
                environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                   QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        }
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("share")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ZORVANE_BINARY), arguments);
        return process;
    }

private:
    QTemporaryDir folder;
};

// Programs started at the same moment.
struct Race {
    Race(const Home &home, const QString &display, int count)
    {
        for (int i = 0; i < count; ++i)
            processes.push_back(home.start({}, display));
        for (auto &process : processes)
            process->waitForStarted(StartMs);
    }

    int running() const
    {
        int count = 0;
        for (const auto &process : processes)
            count += process->state() == QProcess::Running ? 1 : 0;
        return count;
    }
    int endedWell() const
    {
        int count = 0;
        for (const auto &process : processes) {
            if (process->state() == QProcess::NotRunning &&
                process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
                ++count;
        }
        return count;
    }
    QProcess *survivor() const
    {
        for (const auto &process : processes) {
            if (process->state() == QProcess::Running)
                return process.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<QProcess>> processes;
};

}  // namespace

class InstanceRaceTest : public QObject {
    Q_OBJECT

private slots:
    void manyStartsAtOnceLeaveOneProcessAndOneWindow()
    {
        const OwnXServer x;
        if (x.display.isEmpty())
            qInfo("no Xvfb and xdotool: the windows are not counted, the program runs offscreen");
        Home home;
        // The first start sets up the data directory; it ends before the race.
        {
            const auto setUp = home.start({QStringLiteral("--data-dir"), home.path("data")}, {});
            QVERIFY(setUp->waitForStarted(StartMs));
            // The socket is there once the program holds the lock; a termination
            // from then on lets it finish setting up the data directory.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.socket()), StartMs);
            setUp->terminate();
            QVERIFY(setUp->waitForFinished(StartMs));
            QCOMPARE(setUp->exitCode(), 0);
        }

        const Race first(home, x.display, SimultaneousStarts);
        QTRY_VERIFY_WITH_TIMEOUT(first.running() <= 1, RaceEndsMs);
        QCOMPARE(first.running(), 1);
        QCOMPARE(first.endedWell(), SimultaneousStarts - 1);
        if (!x.display.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(countWindows(x.display), 1, WindowsSettleMs);

        // Killed, it leaves its lock file and socket behind.
        QProcess *winner = first.survivor();
        QVERIFY(winner);
        winner->kill();
        QVERIFY(winner->waitForFinished(StartMs));
        QVERIFY(QFileInfo::exists(home.socket()));
        if (!x.display.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(countWindows(x.display), 0, WindowsSettleMs);

        const int secondStarts = SimultaneousStarts / 5;
        const Race second(home, x.display, secondStarts);
        QTRY_VERIFY_WITH_TIMEOUT(second.running() <= 1, RaceEndsMs);
        QCOMPARE(second.running(), 1);
        QCOMPARE(second.endedWell(), secondStarts - 1);
        if (!x.display.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(countWindows(x.display), 1, WindowsSettleMs);
        QProcess *next = second.survivor();
        QVERIFY(next);
        next->terminate();
        QVERIFY(next->waitForFinished(StartMs));
        QCOMPARE(next->exitCode(), 0);
        qInfo("single instance: %d starts at once left 1 process%s; after a SIGKILL of it, "
              "%d starts at once left 1 process%s",
              SimultaneousStarts, x.display.isEmpty() ? "" : " and 1 window", secondStarts,
              x.display.isEmpty() ? "" : " and 1 window");
    }
};

ZORVANE_TEST_MAIN_GUILESS(InstanceRaceTest)
#include "tst_instancerace.moc"
