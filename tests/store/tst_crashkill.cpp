// The crash test: the store driver (crashdriver) performs random saves on one
// data directory and is killed with SIGKILL at a random moment, again and again.
// After every kill each data file must be what it was after the last save the
// driver finished, or what the save under way would have made it; "proj.dat"
// must be whole records; every record must still have its three files; and the
// temporary files a kill left must be gone once the next start has loaded the
// table. ZORVANE_CRASH_KILLS sets the number of kills (300 by default).

#include "core/log.h"
#include "store/datadir.h"
#include "store/projecttable.h"
#include "store/store.h"
#include "support/crashfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

using crashfiles::Snapshot;

namespace {

int killsToRun()
{
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("ZORVANE_CRASH_KILLS", &ok);
    return ok && kills > 0 ? kills : 300;
}

// What the driver said before it was killed: the files after its last finished
// save, and after the save it had begun, if any.
struct DriverReport {
    Snapshot acknowledged;
    std::optional<Snapshot> inFlight;
    int finishedSaves = 0;
};

DriverReport readReport(const QByteArray &output, const Snapshot &atStart)
{
    DriverReport report;
    report.acknowledged = atStart;
    int expected = 0;
    Snapshot expectedFiles;
    int acknowledged = 0;
    QByteArrayList lines = output.split('\n');
    // What follows the last line end was cut off by the kill: only whole lines count.
    lines.removeLast();
    for (const QByteArray &line : lines) {
        if (line.startsWith("expect ")) {
            const qsizetype space = line.indexOf(' ', 7);
            expected = line.mid(7, space - 7).toInt();
            expectedFiles = crashfiles::parse(space < 0 ? QByteArray() : line.mid(space + 1));
        } else if (line.startsWith("ack ")) {
            acknowledged = line.mid(4).toInt();
            if (acknowledged == expected) {
                // Once the save is done each file holds its final version, the first named.
                report.acknowledged.clear();
                for (auto it = expectedFiles.cbegin(); it != expectedFiles.cend(); ++it)
                    report.acknowledged.insert(it.key(), it.value().split(',').front());
            }
            ++report.finishedSaves;
        }
    }
    if (expected > acknowledged)
        report.inFlight = expectedFiles;
    return report;
}

// The names of the records of a "proj.dat": 40 UTF-16LE units, then counters.
QStringList recordNames(const QByteArray &table)
{
    QStringList names;
    for (qsizetype at = 0; at + 100 <= table.size(); at += 100) {
        QString name;
        for (int i = 0; i < 40; ++i) {
            const char16_t unit =
                char16_t(uint8_t(table[at + 2 * i]) | uint8_t(table[at + 2 * i + 1]) << 8);
            if (unit == 0)
                break;
            name.append(QChar(unit));
        }
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

class DriverRun {
public:
    DriverRun(const QString &dataDir, const QString &shadowDir, quint32 seed, int killAtStep)
    {
        process.setProgram(QStringLiteral(ZORVANE_CRASH_DRIVER));
        QStringList arguments = {dataDir, shadowDir, QString::number(seed)};
        if (killAtStep >= 0)
            arguments.append(QString::number(killAtStep));
        process.setArguments(arguments);
        // A deleted project's files go to the trash: the one of the test's own folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QFileInfo(dataDir).path() + "/share");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
    }
    ~DriverRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(60000);
        }
    }

    // Reads until the driver has loaded the table; false when it ended first.
    bool waitUntilReady()
    {
        if (!process.waitForStarted(60000))
            return false;
        while (!output.startsWith("ready\n")) {
            if (process.state() != QProcess::Running && process.bytesAvailable() == 0)
                return false;
            process.waitForReadyRead(1000);
            output += process.readAllStandardOutput();
        }
        return true;
    }

    // Reads until the driver has begun save number `save`; false when it ended first.
    bool waitUntilSaveBegins(int save)
    {
        const QByteArray line = "\nexpect " + QByteArray::number(save) + ' ';
        while (!output.contains(line)) {
            if (process.state() != QProcess::Running)
                return false;
            process.waitForReadyRead(1000);
            output += process.readAllStandardOutput();
        }
        return true;
    }

    // Waits until the driver has killed itself (or kills it after a minute).
    QByteArray waitForItsEnd()
    {
        if (!process.waitForFinished(60000))
            return killNow();
        output += process.readAllStandardOutput();
        return output;
    }

    QByteArray killNow()
    {
        process.kill();
        process.waitForFinished(60000);
        output += process.readAllStandardOutput();
        return output;
    }

    QByteArray errors() { return process.readAllStandardError(); }

    QProcess process;
    QByteArray output;
};

}  // namespace

// What the kills came to, printed at the end.
struct Figures {
    int kills = 0;
    int killsAtAStep = 0;
    int finishedSaves = 0;
    int killsDuringASave = 0;
    int temporaryFilesLeft = 0;
    int survivedTheStart = 0;
    int halfMadeFiles = 0;
    int mostRecords = 0;
};

// How a round's kill comes: at any moment of the run, within the first
// millisecond of a save, or just before one of the saves' file operations
// (the driver kills itself there).
enum class KillWay { AnyMoment, InASave, AtAFileOperation };

class CrashKillTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root {QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                            ? QStringLiteral("/dev/shm/zorvane-crash-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/zorvane-crash-XXXXXX")};
    QString dataDir;
    QString shadowDir;
    Figures figures;

    // A data folder with the starter lists and their table written out, as
    // the first start leaves it.
    void setUpDataFolder()
    {
        QVERIFY(root.isValid());
        dataDir = root.filePath(QStringLiteral("data"));
        shadowDir = root.filePath(QStringLiteral("shadow"));
        QVERIFY(setUpDataDir(dataDir).ok);
        Store store(dataDir);
        setLogFolder(dataDir);
        getProjectData(store, nullptr);
        saveProjectData(store);
        QCOMPARE(store.table.projectsDirty, 0);
    }

    QByteArray kill(DriverRun &run, KillWay way, const QByteArray &where)
    {
        QRandomGenerator &random = *QRandomGenerator::global();
        switch (way) {
        case KillWay::AnyMoment:
            QThread::usleep(random.bounded(100000));
            break;
        case KillWay::InASave:
            if (!run.waitUntilSaveBegins(1 + random.bounded(20)))
                qWarning("%s: the driver ended: %s", where.constData(), run.errors().constData());
            QThread::usleep(random.bounded(1000));
            break;
        case KillWay::AtAFileOperation:
            ++figures.killsAtAStep;
            return run.waitForItsEnd();
        }
        return run.killNow();
    }

    // proj.dat whole records, each with its three files; those files go into
    // recordFiles. What is wrong, empty when nothing is.
    QByteArray checkTable(const Snapshot &after, QStringList &recordFiles)
    {
        QFile table(dataDir + QStringLiteral("/proj.dat"));
        if (!table.open(QIODevice::ReadOnly))
            return "no proj.dat";
        const QByteArray bytes = table.readAll();
        if (bytes.size() % 100 != 0)
            return "proj.dat is " + QByteArray::number(bytes.size()) + " bytes";
        const QStringList records = recordNames(bytes);
        figures.mostRecords = std::max(figures.mostRecords, int(records.size()));
        for (const QString &record : records) {
            for (const QString &suffix :
                 {QString(), QStringLiteral("_History"), QStringLiteral("_Archive")}) {
                const QString file = record + suffix + QStringLiteral(".txt");
                if (!after.contains(file))
                    return "record " + record.toUtf8() + " lacks " + file.toUtf8();
                recordFiles.append(file);
            }
        }
        return {};
    }

    // Every data file the last acknowledged version or the one in flight.
    QByteArray checkVersions(const DriverReport &report, const Snapshot &after,
                             const QStringList &recordFiles)
    {
        static const QByteArray emptyFile = crashfiles::hashOf({});
        QStringList names = after.keys() + report.acknowledged.keys();
        if (report.inFlight)
            names += report.inFlight->keys();
        for (const QString &name : names) {
            const QByteArray now = after.value(name);
            const bool old = now == report.acknowledged.value(name);
            const bool fresh =
                report.inFlight && report.inFlight->value(name).split(',').contains(now);
            // A project being made (or taking over what an interrupted making
            // left) has files before it has a record: those may still be
            // missing or empty. They hold nothing, and the next making of
            // that name takes them over.
            const bool halfMade = report.inFlight && !recordFiles.contains(name) &&
                (now.isEmpty() || now == emptyFile);
            if (!old && !fresh && !halfMade)
                return name.toUtf8() + " is neither version";
            if (!old && !fresh)
                ++figures.halfMadeFiles;
        }
        return {};
    }

private slots:
    void randomKillsLeaveEveryFileOldOrNewAndEveryRecordItsFiles()
    {
        setUpDataFolder();
        if (QTest::currentTestFailed())
            return;
        figures.kills = killsToRun();
        const quint32 firstSeed = QRandomGenerator::global()->generate();
        QStringList leftByLastKill;
        for (int round = 0; round <= figures.kills; ++round) {
            const quint32 seed = firstSeed + quint32(round);
            const QByteArray where =
                "round " + QByteArray::number(round) + ", seed " + QByteArray::number(seed);
            const Snapshot atStart = crashfiles::dataFiles(dataDir);
            const auto way = KillWay(QRandomGenerator::global()->bounded(3));
            const int killAtStep =
                way == KillWay::AtAFileOperation ? QRandomGenerator::global()->bounded(300) : -1;
            DriverRun run(dataDir, shadowDir, seed, killAtStep);
            QVERIFY2(run.waitUntilReady(), where + ": " + run.errors());
            const QStringList stray = crashfiles::temporaryFiles(dataDir);
            for (const QString &name : leftByLastKill) {
                if (stray.contains(name)) {
                    qWarning("%s: %s survived the start", where.constData(), qPrintable(name));
                    ++figures.survivedTheStart;
                }
            }
            if (round == figures.kills)
                break;

            const DriverReport report = readReport(kill(run, way, where), atStart);
            figures.finishedSaves += report.finishedSaves;
            figures.killsDuringASave += report.inFlight ? 1 : 0;
            const Snapshot after = crashfiles::dataFiles(dataDir);
            QStringList recordFiles;
            const QByteArray tableProblem = checkTable(after, recordFiles);
            QVERIFY2(tableProblem.isEmpty(), where + ": " + tableProblem);
            const QByteArray versionProblem = checkVersions(report, after, recordFiles);
            QVERIFY2(versionProblem.isEmpty(), where + ": " + versionProblem);

            // Only what this kill left: one that survived a start is counted there.
            leftByLastKill.clear();
            for (const QString &name : crashfiles::temporaryFiles(dataDir)) {
                if (!stray.contains(name))
                    leftByLastKill.append(name);
            }
            figures.temporaryFilesLeft += int(leftByLastKill.size());
        }
        qInfo("crash test: %d kills (%d of them at a file operation), %d saves finished, %d "
              "kills during a save, %d temporary files left by kills (%d of them still there "
              "after the next start), %d files of a project being made found missing or empty, "
              "up to %d records (first seed %u)",
              figures.kills, figures.killsAtAStep, figures.finishedSaves, figures.killsDuringASave,
              figures.temporaryFilesLeft, figures.survivedTheStart, figures.halfMadeFiles,
              figures.mostRecords, firstSeed);
        QCOMPARE(figures.survivedTheStart, 0);
    }
};

ZORVANE_TEST_MAIN_GUILESS(CrashKillTest)
#include "tst_crashkill.moc"
