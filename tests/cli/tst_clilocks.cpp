// The one-writer lock of the window and zorvane-cli never blocks a start once
// its holder has ended: wherever a holder was killed as it took, held or let go
// of the lock, and whatever a holder left in the runtime folder, the real
// window and a real command started next both answer at once. A lock that is
// really held, whatever its file holds, keeps both waiting, and they say so.

#include "clifolder.h"

#include "cli/lockwait.h"
#include "cli/protocol.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <memory>

using namespace clitest;
using namespace testsupport;

namespace {

// "At once": what the window and a command started after a kill may take to answer.
constexpr int AnswerMs = 2000;
// What a slow machine is given to start or end a program that is not waited for.
constexpr int ProgramMs = 60000;

std::unique_ptr<QProcess> startProgram(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->start();
    return process;
}

struct Driven {
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArrayList lines;
};

// The driver run to its end (or its kill).
Driven drive(const QStringList &arguments)
{
    const auto driver = startProgram(QStringLiteral(ZORVANE_LOCK_DRIVER), arguments);
    if (!driver->waitForFinished(ProgramMs))
        return {};
    QByteArrayList lines = driver->readAllStandardOutput().split('\n');
    lines.removeAll(QByteArray());
    return {driver->exitStatus(), lines};
}

// The window listens once it holds the lock; a socket file a killed window
// left is no window.
bool windowListens()
{
    QLocalSocket socket;
    socket.connectToServer(instanceSocketPath());
    return socket.waitForConnected(100);
}

bool ended(const QProcess &process)
{
    return process.state() == QProcess::NotRunning;
}

QByteArray lockFileOf(qint64 pid)
{
    // As QLockFile writes it: what a holder of an earlier Zorvane left.
    return QByteArray::number(pid) + "\nzorvane-cli\n" + QSysInfo::machineHostName().toUtf8() +
        '\n';
}

}  // namespace

class CliLocksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CliFolder> folder;
    qint64 endedPid = 0;  // a process that has run and ended

    // The runtime folder with nothing of a holder in it.
    void clearRuntimeFolder()
    {
        const QDir runtime(QFileInfo(instanceLockPath()).path());
        for (const QString &name : runtime.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
            QFile::setPermissions(runtime.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(runtime.filePath(name));
        }
    }

    // The window and a command started at once (the command takes the lock, or
    // goes through the window that took it) both answer at once; the window
    // then ends as it is asked to.
    void verifyWindowAndCommandAnswer(const QStringList &command)
    {
        const auto window = startProgram(QStringLiteral(ZORVANE_BINARY), {});
        const auto cli = startProgram(QStringLiteral(ZORVANE_CLI_BINARY), command);
        QTRY_VERIFY_WITH_TIMEOUT(ended(*cli), AnswerMs);
        QVERIFY2(cli->exitCode() == 0, cli->readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(windowListens(), AnswerMs);
        window->terminate();
        QVERIFY(window->waitForFinished(ProgramMs));
        QCOMPARE(window->exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        useTestRuntimeFolder();
        // Today's day already noted: no command writes the settings store.
        folder = folderInUse({{"Work", {"-----", "a"}}}, QDate::currentDate().day());
        const auto shortLived = startProgram(QStringLiteral(ZORVANE_LOCK_DRIVER), {});
        QVERIFY(shortLived->waitForStarted(ProgramMs));
        endedPid = shortLived->processId();
        QVERIFY(shortLived->waitForFinished(ProgramMs));
    }

    void init() { clearRuntimeFolder(); }
    void cleanupTestCase() { clearRuntimeFolder(); }

    // A command (as zorvane-cli) or a window's start and end (as the window)
    // killed as it takes the lock, before each of its file operations, and as
    // it lets the lock go, on a runtime folder with no lock file yet or with
    // one that a holder which ended left behind.
    void aKillAtAnyStepOfTheLockBlocksNoLaterStart_data()
    {
        QTest::addColumn<QStringList>("driven");
        QTest::addColumn<bool>("leftBefore");
        QTest::addColumn<QString>("killAt");  // "take", a file operation's number, "let-go"
        const QList<QStringList> drivers = {{"command", "add", "Work", "added"}, {"window"}};
        int trials = 0;
        for (const bool leftBefore : {false, true}) {
            for (const QStringList &driven : drivers) {
                clearRuntimeFolder();
                if (leftBefore)
                    writeBytes(instanceLockPath(), lockFileOf(endedPid));
                QStringList counting = driven;
                counting.insert(1, "-1");
                const Driven counted = drive(counting);
                QCOMPARE(counted.status, QProcess::NormalExit);
                const QByteArray kind = driven.front().toUtf8();
                const char *left = leftBefore ? ", a lock file left before" : "";
                QTest::addRow("%s killed as it takes the lock%s", kind.constData(), left)
                    << driven << leftBefore << QStringLiteral("take");
                int step = 0;
                for (const QByteArray &line : counted.lines) {
                    if (!line.startsWith("step "))
                        continue;
                    const QByteArrayList callAndPath = line.mid(5).split(' ');
                    const QByteArray name = kind + " killed at step " + QByteArray::number(step) +
                        ": " + callAndPath.front() + ' ' +
                        callAndPath.back().mid(callAndPath.back().lastIndexOf('/') + 1) +
                        (leftBefore ? ", a lock file left before" : "");
                    QTest::newRow(name.constData())
                        << driven << leftBefore << QString::number(step++);
                }
                QTest::addRow("%s killed as it lets the lock go%s", kind.constData(), left)
                    << driven << leftBefore << QStringLiteral("let-go");
                trials += step + 2;
            }
        }
        qInfo("stale locks: %d kills, each followed by a start of the window and a command",
              trials);
    }

    void aKillAtAnyStepOfTheLockBlocksNoLaterStart()
    {
        QFETCH(QStringList, driven);
        QFETCH(bool, leftBefore);
        QFETCH(QString, killAt);
        if (leftBefore)
            writeBytes(instanceLockPath(), lockFileOf(endedPid));
        QStringList killed = driven;
        killed.insert(1, killAt);
        QCOMPARE(drive(killed).status, QProcess::CrashExit);
        verifyWindowAndCommandAnswer({"list", "Work"});
    }

    // What a holder may have left in the runtime folder, and no holder runs.
    void noLeftOverBlocksAStart_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("rmlock");  // the lock's own stale-removal lock, left
        const QByteArray ended = lockFileOf(endedPid);
        const QByteArray none;
        QTest::newRow("an empty lock file") << QByteArray("") << true << none;
        QTest::newRow("half a process id") << ended.left(1) << true << none;
        QTest::newRow("bytes that are no process id")
            << QByteArray("\xff\xfe\0z\n", 5) << true << none;
        QTest::newRow("the id of a process that ended") << ended << true << none;
        QTest::newRow("a lock file nobody may read") << ended << false << none;
        QTest::newRow("an empty .rmlock") << ended << true << QByteArray("");
        QTest::newRow("a .rmlock of a process that ended") << ended << true << ended;
    }

    void noLeftOverBlocksAStart()
    {
        QFETCH(QByteArray, lock);
        QFETCH(bool, readable);
        QFETCH(QByteArray, rmlock);
        writeBytes(instanceLockPath(), lock);
        if (!readable)
            QVERIFY(QFile::setPermissions(instanceLockPath(), {}));
        if (!rmlock.isNull())
            writeBytes(instanceLockPath() + ".rmlock", rmlock);
        verifyWindowAndCommandAnswer({"add", "Work", "after a left-over"});
        QVERIFY(lineTextsOf("Work").endsWith("after a left-over"));
    }

    // A holder that is killed while the window and a command wait for it frees
    // them both at once; until then neither goes ahead, also when its lock
    // file holds nothing.
    void aHolderKilledWhileOthersWaitFreesThemAtOnce_data()
    {
        QTest::addColumn<QStringList>("holding");
        QTest::newRow("the holder's id in the lock file") << QStringList {"hold"};
        QTest::newRow("the lock file emptied") << QStringList {"hold", "--emptied"};
    }

    void aHolderKilledWhileOthersWaitFreesThemAtOnce()
    {
        QFETCH(QStringList, holding);
        const auto holder = startProgram(QStringLiteral(ZORVANE_LOCK_DRIVER), holding);
        QTRY_VERIFY_WITH_TIMEOUT(holder->canReadLine() || ended(*holder), ProgramMs);
        QCOMPARE(holder->readLine(), QByteArray("held\n"));
        const QStringList before = lineTextsOf("Work");

        const auto window = startProgram(QStringLiteral(ZORVANE_BINARY), {});
        const auto cli =
            startProgram(QStringLiteral(ZORVANE_CLI_BINARY), {"add", "Work", "waited"});
        QVERIFY(window->waitForStarted(ProgramMs));
        QVERIFY(!cli->waitForFinished(1000));
        QVERIFY(!windowListens());
        QCOMPARE(window->state(), QProcess::Running);
        QCOMPARE(lineTextsOf("Work"), before);

        holder->kill();
        QTRY_VERIFY_WITH_TIMEOUT(ended(*cli), AnswerMs);
        QVERIFY2(cli->exitCode() == 0, cli->readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(windowListens(), AnswerMs);
        QCOMPARE(lineTextsOf("Work"), before + QStringList {"waited"});
        window->terminate();
        QVERIFY(window->waitForFinished(ProgramMs));
        QCOMPARE(window->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ended(*holder), ProgramMs);
    }

    // A holder that keeps the lock (its file emptied, so nothing but the
    // kernel tells that it is held) keeps the window and a command out for
    // the whole wait; both then end with their messages, and nothing changed.
    void aLockHeldToTheEndKeepsBothOutAndSaysSo()
    {
        const auto holder =
            startProgram(QStringLiteral(ZORVANE_LOCK_DRIVER), {"hold", "--emptied"});
        QTRY_VERIFY_WITH_TIMEOUT(holder->canReadLine() || ended(*holder), ProgramMs);
        QCOMPARE(holder->readLine(), QByteArray("held\n"));
        const FolderFiles before = folder->snapshot();

        const auto window = startProgram(QStringLiteral(ZORVANE_BINARY), {});
        const auto cli = startProgram(QStringLiteral(ZORVANE_CLI_BINARY), {"add", "Work", "never"});
        // The wait is 30 seconds; a slow machine is given as long again.
        QTRY_VERIFY_WITH_TIMEOUT(ended(*cli) && ended(*window), 60000);
        QCOMPARE(cli->exitCode(), 1);
        QCOMPARE(QString::fromUtf8(cli->readAllStandardError()),
                 "zorvane-cli: one program kept the data in use for 30 seconds (it holds the "
                 "lock " +
                     instanceLockPath() + "); try again\n");
        QCOMPARE(window->exitCode(), 1);
        QVERIFY(QString::fromUtf8(window->readAllStandardError())
                    .contains("zorvane: zorvane-cli is at work on the data (" + instanceLockPath() +
                              " is held); try again in a moment\n"));
        QCOMPARE(folder->snapshot(), before);

        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(ProgramMs));
        QCOMPARE(holder->readAll(), QByteArray("released\n"));
        QCOMPARE(holder->exitCode(), 0);
    }

private:
    QStringList lineTextsOf(const QString &project) const
    {
        QStringList lines;
        const QByteArray bytes = readBytes(folder->path(project + ".txt"));
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            // The byte-order mark, and the unit a written-back list ends in, are no line.
            const QString bare = QString(line).remove(QChar(0xFEFF)).remove(QChar(0));
            if (!bare.isEmpty())
                lines.append(bare);
        }
        return lines;
    }
};

ZORVANE_TEST_MAIN_GUILESS(CliLocksTest)
#include "tst_clilocks.moc"
