/*
 * Tests how the program starts, runs as a single instance and shuts down, in two ways. Some tests
 * build settings, store and frame inside the suite against a fixture folder, with a pinned clock
 * and screen resolution, and look at their state directly. Others run the built program as a child
 * process in a temporary home and judge it by exit code, output, socket and the files it leaves.
 * In-process tests share the members set by start(), which must be torn down frame first.
 * Child-process tests create a home, start the program, wait until it listens, terminate it, and
 * read its files after it has ended.
 */
#include "app/application.h"
#include "app/fontwarmup.h"
#include "app/singleinstance.h"
#include "backup/restorejournal.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/version.h"
#include "i18n/startertexts.h"
#include "store/datadir.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/filesizelimit.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// A plain connection to the socket at path, as any program of the user's may
// open; -1 when it cannot be had.
int connectTo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    // The structure starts zeroed, so the bytes after the copied path are null and end the name.
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed socket() skips the connect and falls through to return its own -1. A failed connect
    // has a descriptor to give back first, so it is closed before -1 is returned.
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True only when all the bytes went out in one call. MSG_NOSIGNAL turns a peer that has gone into
// a plain error; otherwise SIGPIPE would end the whole suite.
bool sendBytes(int fd, const QByteArray &bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// The log's entries without the first 17 characters of each line, so that tests can compare the
// text alone. Blank lines are dropped, while a line with text but no more than 17 characters long
// yields an empty entry.
QStringList logLines(const QString &path)
{
    QStringList lines;
    for (const QByteArray &line : readBytes(path).split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(QString::fromLatin1(line.mid(17).trimmed()));
    }
    return lines;
}

// Opens the store afresh for each call, so a test sees what was stored and not a value held in a
// Settings object. An invalid QVariant means that the key is absent or that there is no store at
// all.
QVariant storedValue(QLatin1StringView key)
{
    const auto settings = openSettingsKey();
    return settings ? settings->value(key) : QVariant();
}

// A temporary home for runs of the real program: its own settings store,
// runtime folder (where the lock and the socket live) and data directory.
class ProgramHome {
public:
    ProgramHome()
    {
        QDir().mkpath(config());
        QDir().mkpath(runtime());
        // A runtime folder is expected to be open to its owner alone; Qt warns about one with
        // other permissions, and that would add noise to the standard error read by the tests.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString config() const { return folder.path() + QStringLiteral("/config"); }
    QString runtime() const { return folder.path() + QStringLiteral("/run"); }
    // The default data directory as well: XDG_DATA_HOME is the folder's share/.
    QString dataDir() const { return folder.path() + QStringLiteral("/share/Zorvane"); }
    QString path(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }
    // Must name the same file as the program does, since waitUntilListening() looks for it. For
    // user id 1000 that is run/wx_zorvaneCls-1000.socket, or
    // tmp/zorvane-1000/wx_zorvaneCls-1000.socket without a runtime folder.
    QString socket() const
    {
        const QString folder =
            withRuntimeFolder ? runtime() : tmp() + QStringLiteral("/zorvane-%1").arg(::getuid());
        return folder + QStringLiteral("/wx_zorvaneCls-%1.socket").arg(::getuid());
    }
    // The file in which the program's QSettings end up under XDG_CONFIG_HOME. The constructor does
    // not create it, so its absence after a run shows that the program stored nothing.
    QString storeFile() const { return config() + QStringLiteral("/Wendrix/Zorvane.conf"); }

    // Without a runtime folder, as on a machine without a desktop session: the
    // program then names its lock and socket in a folder of its own under
    // TMPDIR, which is this home's "tmp".
    void leaveOutRuntimeFolder()
    {
        // Call this before start(): the flag decides both the environment given to the program and
        // the path that socket() returns, and the two have to agree.
        withRuntimeFolder = false;
        QDir().mkpath(tmp());
    }
    QString tmp() const { return folder.path() + QStringLiteral("/tmp"); }

    // The offscreen platform lets the program open its windows on a machine without a display.
    // Another program path may be given to run a copy of the binary.
    std::unique_ptr<QProcess> start(const QStringList &arguments,
                                    const QString &program = QStringLiteral(ZORVANE_BINARY)) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return start(arguments, program, environment);
    }

    // As in a terminal without a display: no Qt platform is named and none can connect.
    std::unique_ptr<QProcess> startWithoutDisplay(const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variables are removed and not set empty, because the suite's own environment, which
        // the child would inherit, may well name a display or a platform.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        return start(arguments, QStringLiteral(ZORVANE_BINARY), environment);
    }

    // With the offscreen platform and these variables set (an empty value: removed).
    std::unique_ptr<QProcess> startWith(const QStringList &arguments,
                                        const QList<std::pair<QString, QString>> &variables) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto &[name, value] : variables) {
            // An empty value stands for removal, so a row of test data can say that a variable is
            // not set even where the machine running the suite sets it.
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        return start(arguments, QStringLiteral(ZORVANE_BINARY), environment);
    }

    // The other ways to start all end here. The home's own folders are put in last, so they win
    // over whatever the caller's environment holds and the run stays off the user's real settings
    // and data. It returns without waiting for the program to come up. The caller owns the
    // process, and QProcess kills one that still runs when it is destroyed, so a failed check
    // leaves no program behind.
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &program,
                                    QProcessEnvironment environment) const
    {
        auto process = std::make_unique<QProcess>();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("share")));
        if (withRuntimeFolder) {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        } else {
            // Taken out explicitly, since a desktop session running the suite would pass its own
            // runtime folder on to the program.
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            environment.insert(QStringLiteral("TMPDIR"), tmp());
        }
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        return process;
    }

    // Waits until a program started with --data-dir listens for a second start
    // and has set up its data directory (it listens first, then sets up).
    // A program that sets up no data directory is waited for until it listens.
    bool waitUntilListening(QProcess &process, bool setsUpDataDir = true) const
    {
        if (!process.waitForStarted(30000))
            return false;
        // 600 rounds of 50 ms give the program about 30 seconds. The loop also stops as soon as
        // the program ends, so a failed start is reported at once. qWait() runs the event loop in
        // between, which keeps the process state up to date.
        for (int i = 0; i < 600 && process.state() == QProcess::Running; ++i) {
            if (QFileInfo::exists(socket()) &&
                (!setsUpDataDir || QFileInfo::exists(dataDir() + "/Home.txt")))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    QTemporaryDir folder;
    // Read by socket() and by start(); leaveOutRuntimeFolder() is the one place that clears it.
    bool withRuntimeFolder = true;
};

// A missing folder gives an empty list too, so an empty result alone does not prove that the
// folder exists.
QStringList languageFilesIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("lg_*.txt")}, QDir::Files);
}

// False for a timeout and for a crash, so the exit code is worth reading only after this held.
// waitForFinished() also returns false for a process already known to have ended, so use it where
// no event loop has run since the program was told or expected to end.
bool endsWithin(QProcess &process, int ms)
{
    return process.waitForFinished(ms) && process.exitStatus() == QProcess::NormalExit;
}

// The lines the program itself writes to standard error (Qt's own warnings aside).
QStringList ownLines(const QByteArray &stderrBytes)
{
    QStringList lines;
    for (const QByteArray &line : stderrBytes.split('\n')) {
        // Only lines with the program's prefix count. A usage line that follows a message has no
        // such prefix, so a message with its usage still counts as one line.
        if (line.startsWith("zorvane:"))
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

}  // namespace

// Each test function starts from an empty settings store and a fresh fixture folder, so the tests
// do not depend on their order. Functions ending in _data give the rows for the function of the
// same name. Qt Test runs them before init(), so a row cannot use the fixture folder and carries a
// placeholder where it needs a path.
class StartupTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DataDirFixture> data;
    // What the program reads at start, as zorvaneMain does: the settings from
    // the settings store and a store on the data folder they name. Both
    // outlive the frame, whose shutdown sequence works on them.
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Store> store;
    // Declared after the settings and the store it refers to, so it is also destroyed before them
    // if cleanup() has not done so.
    std::unique_ptr<Frame> frame;

    // Null when the frame's top screen is something else than the project list.
    ProjectListScreen *projectList() const
    {
        return qobject_cast<ProjectListScreen *>(frame->topScreen());
    }

    // Follows the order of a real start: the settings come first because they name the data
    // folder, then the store on that folder, then the frame on both. Assigning here destroys the
    // former settings and store, so a test that starts a second time must reset the frame before
    // it calls this again.
    void start(bool holdsLock = false)
    {
        settings = std::make_unique<Settings>();
        readSettings(*settings);
        store = std::make_unique<Store>(settings->dataDir);
        frame = startProgram(*store, *settings, holdsLock);
    }

private slots:
    void initTestCase()
    {
        // Tests close frames and go on afterwards; without this, closing the last window would ask
        // the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        // Font and window sizes are compared as exact pixel numbers, so they must not depend on
        // the screen of the machine that runs the suite.
        pinDisplayDpi(96, 96);
    }

    void init()
    {
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
        // The 5th of the month is the day that the tests expect in currDay. A stored day of 4
        // therefore makes a daily reset due, and a stored 5 does not.
        pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    }

    void cleanup()
    {
        // The frame goes first because its shutdown works on the store and the settings. The
        // fixture folder goes after them, and the settings store is emptied last, once nothing is
        // left here that might write to it.
        frame.reset();
        store.reset();
        settings.reset();
        data.reset();
        removeSettingsStore();
    }

    void startReadsSettingsLoadsTheTableAndAppliesTheDailyReset()
    {
        // CurrDay is left out on purpose, so that the start has a reset to do. The zoom is given
        // so that the start does not choose one by the height of the screen.
        writeSettingsStore({{SettingsKey::InstallDir, data->dir()},
                            {SettingsKey::Lang, 0},
                            {SettingsKey::Style, 1},
                            {SettingsKey::Zoom, 100}});
        const QString dataDir = data->dir();
        start();
        QCOMPARE(store->dataDir, dataDir);
        QCOMPARE(settings->blackStyle, 1);
        QVERIFY(blackStyle());
        // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
        QCOMPARE(fonts().itemFont.pixelSize(), 16);
        QCOMPARE(store->table.projectCount, 2);
        QCOMPARE(projectList()->rows()->rowCount(), 2);
        QCOMPARE(projectList()->rows()->selectedRow(), 0);
        // currDay was absent: the first start resets and stores the day.
        QCOMPARE(settings->currDay, 5);
        QCOMPARE(storedValue(SettingsKey::CurrDay).toInt(), 5);
        QCOMPARE(frame->size(), QSize(240, 320));
        // startProgram() leaves the frame hidden; showing it is up to the caller, which lets other
        // tests look at the state before the first paint.
        QVERIFY(frame->isHidden());
    }

    // What saves cut short left in the data directory goes at a start that
    // holds the single-instance lock; files only named like it stay. Without
    // the lock (no runtime folder) another writer may be at work: all stays.
    // No zoom stored: the start picks the largest step that leaves the window
    // at most 60 % of the screen's height, draws at it and stores it at the
    // end; a stored zoom is taken as it is, and --zoom overrides it for the run.
    void startDrawsAtTheStoredZoomOrChoosesOne()
    {
        writeSettingsStore({{SettingsKey::InstallDir, data->dir()}});
        start();
        const int chosen = settings->zoom;
        QCOMPARE(chosen, firstStartZoom(320, frame->screen()->availableGeometry().height()));
        QCOMPARE(zoomPercent(), chosen);
        // The division is in whole numbers: a zoom of 175 gives 320 * 175 / 100 = 560 pixels. The
        // font below scales through the resolution instead, there 96 * 175 / 100 = 168 dots per
        // inch.
        QCOMPARE(frame->height(), 320 * chosen / 100);
        QCOMPARE(fonts().itemFont.pixelSize(), -fontHeight(12, 96 * chosen / 100));
        // One step away from the chosen zoom, so that the next start can only arrive at this value
        // by reading it from the store and not by choosing again.
        frame->setZoom(chosen + ZoomStep);
        QVERIFY(frame->closeProgram());
        QCOMPARE(storedValue(SettingsKey::Zoom).toInt(), chosen + ZoomStep);
        // The next start() replaces the settings and the store, so the frame working on them has
        // to be gone first.
        frame.reset();

        start();
        QCOMPARE(zoomPercent(), chosen + ZoomStep);
        frame.reset();
        settings = std::make_unique<Settings>();
        readSettings(*settings);
        // Called directly because start() has no argument for the zoom option. 260 lies between
        // two steps and is taken down to 250; the stored zoom in the settings stays as it was,
        // since the option holds for one run.
        frame = startProgram(*store, *settings, false, nullptr, zoomOptionValue("260"));
        QCOMPARE(zoomPercent(), 250);
        QCOMPARE(settings->zoom, chosen + ZoomStep);
        frame.reset();
        // Zoom and fonts belong to the process and not to the frame, so they are put back for the
        // tests that follow.
        setZoomPercent(ZoomNormal);
        makeFonts();
    }

    void zoomOptionTakesAPercentFrom100To400_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("zoom");
        QTest::newRow("100") << "100" << 100;
        QTest::newRow("a step") << "175" << 175;
        // A value between two steps goes down to the lower one, here from 199 to 175. Values
        // outside 100 to 400 are refused with 0 and not moved to the nearest limit.
        QTest::newRow("between steps") << "199" << 175;
        QTest::newRow("400") << "400" << 400;
        QTest::newRow("past 400") << "425" << 0;
        QTest::newRow("below 100") << "75" << 0;
        // The value must be a bare number; a percent sign after it makes it unusable.
        QTest::newRow("no number") << "150%" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void zoomOptionTakesAPercentFrom100To400()
    {
        QFETCH(QString, value);
        QFETCH(int, zoom);
        QCOMPARE(zoomOptionValue(value), zoom);
    }

    void startRemovesTheTemporaryFilesOfInterruptedSaves_data()
    {
        QTest::addColumn<bool>("holdsLock");
        QTest::newRow("holding the lock") << true;
        QTest::newRow("without the lock") << false;
    }

    void startRemovesTheTemporaryFilesOfInterruptedSaves()
    {
        QFETCH(bool, holdsLock);
        writeSettingsStore({{SettingsKey::InstallDir, data->dir()}});
        // The names that the sweep takes: a data file's name followed by a dot and exactly six
        // letters, or the copy prefix followed by six letters.
        const QStringList strays {"proj.dat.AbCdEf", "Home.txt.qWeRtY", "Work.txt.ZZZZZZ",
                                  ".zorvane-copy-xYzAbC"};
        // Each of these misses the pattern in one way: digits among the six characters, a seventh
        // letter, a file name that the sweep does not look for, or a different case. A sweep that
        // matched more loosely would delete files of the user.
        const QStringList kept {
            "proj.dat.AbC12f", "proj.dat.AbCdEfG", "Stranger.txt.AbCdEf", "Home_History.txt.AbCdEf",
            "home.txt.AbCdEf", "notes.txt.backup", ".zorvane-copy-AbC123"};
        for (const QString &name : strays + kept)
            writeBytes(data->path(name), "left");
        // A folder and, below, a symbolic link bear names that match the pattern exactly. Both
        // must stay, since only regular files are leftovers of a save, and the file the link
        // points to must keep its content.
        QDir(data->dir()).mkdir("proj.dat.FoLdEr");
        QTemporaryDir elsewhere;
        const QString pointedAt = elsewhere.filePath("Work.txt");
        writeBytes(pointedAt, "elsewhere");
        QVERIFY(QFile::link(pointedAt, data->path("Work.txt.LiNkEd")));
        const QByteArray table = readBytes(data->path("proj.dat"));
        const QByteArray list = readBytes(data->path("Home.txt"));
        start(holdsLock);
        QCOMPARE(store->table.projectCount, 2);
        // The sweep waits for the first paint: the window comes up first.
        for (const QString &name : strays)
            QVERIFY2(QFileInfo::exists(data->path(name)), qPrintable(name));
        // The spy is made before show(), so the signal of the first paint cannot be missed.
        QSignalSpy painted(frame.get(), &Frame::firstPainted);
        frame->show();
        QTRY_VERIFY(painted.count() > 0);
        // With the lock held the strays must be gone, without it they must still be there;
        // comparing existence against holdsLock checks both rows with one line.
        for (const QString &name : strays)
            QVERIFY2(QFileInfo::exists(data->path(name)) != holdsLock, qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(readBytes(data->path(name)) == "left", qPrintable(name));
        QVERIFY(QFileInfo(data->path("proj.dat.FoLdEr")).isDir());
        QVERIFY(QFileInfo(data->path("Work.txt.LiNkEd")).isSymLink());
        QCOMPARE(readBytes(pointedAt), QByteArray("elsewhere"));
        QCOMPARE(readBytes(data->path("proj.dat")), table);
        QCOMPARE(readBytes(data->path("Home.txt")), list);
    }

    // A restore cut off in its switch: the start under the lock finishes it
    // before the table is read (the project list shows the restored table),
    // and a box tells so once the window is painted.
    void aRestoreCutOffIsFinishedBeforeTheTableIsReadAndTold()
    {
        writeSettingsStore({{SettingsKey::InstallDir, data->dir()}});
        getProjectData(data->store, nullptr);
        saveProjectData(data->store);
        const QString stamp = QStringLiteral("2026-03-05_140000");
        const QString staged = stagingFolderPath(data->dir(), stamp);
        // Builds the state of a switch broken off midway: the folder for the replaced files
        // exists, the restored table still waits in the staging folder, and the journal names it
        // as a file to be moved.
        QVERIFY(QDir().mkpath(staged));
        QVERIFY(QDir().mkpath(keptFolderPath(data->dir(), stamp)));
        {
            // A second store working on the staging folder writes the table to be restored. Its
            // open count of 7 is the mark by which the restored table is recognised after the
            // start.
            Store restored(staged);
            getProjectData(restored, nullptr);
            restored.projectRecord(0)->openCount = 7;
            // Marks the table as changed, since one without changes need not be written.
            restored.table.projectsDirty = 1;
            saveProjectData(restored);
        }
        QVERIFY(writeRestoreJournal(data->dir(), {stamp, {QStringLiteral("proj.dat")}}));
        // The message log is shared by the whole suite, so older entries are dropped. The answer
        // is queued ahead because the box comes up in the event loop, when the test has no chance
        // to click it.
        messageLog().clear();
        queueMessageAnswer(QMessageBox::Ok);

        start(true);
        QCOMPARE(store->projectRecord(0)->openCount, 7);
        QVERIFY(!QFileInfo::exists(restoreJournalPath(data->dir())));
        // The restore is finished during the start, but the news of it has to wait until the
        // window has been painted.
        QVERIFY(messageLog().isEmpty());
        frame->show();
        QTRY_COMPARE(messageLog(),
                     QStringList({"A restore that was cut off has been finished.\nThe replaced "
                                  "files are kept in: " +
                                  keptFolderPath(data->dir(), stamp)}));
    }

    void shutdownOrder_data()
    {
        QTest::addColumn<int>("storedDay");
        QTest::addColumn<QStringList>("lastLines");
        QTest::addColumn<qint64>("tableSize");
        // 250 bytes: two records and a partial one, which a save drops.
        QTest::newRow("clean table is not written")
            << 5 << QStringList({"checkDailyStatistics?", "Shutting down..."}) << qint64(250);
        // The stored day is not today, so the reset changes the table and the shutdown writes it:
        // two records of 100 bytes make 200, and the remaining 50 bytes are gone.
        QTest::newRow("changed table is written after the log line")
            << 4 << QStringList({"Shutting down...", "saveProjectData"}) << qint64(200);
    }

    void shutdownOrder()
    {
        QFETCH(int, storedDay);
        QFETCH(QStringList, lastLines);
        QFETCH(qint64, tableSize);
        // Records are 100 bytes long. A first byte other than null at offsets 0 and 100 gives two
        // projects, and the last 50 bytes are too short for a third.
        QByteArray table(250, '\0');
        table[0] = 'A';
        table[100] = 'B';
        writeBytes(data->path("proj.dat"), table);
        writeSettingsStore({{SettingsKey::InstallDir, data->dir()},
                            {SettingsKey::CurrDay, storedDay},
                            {SettingsKey::LoggingOption, 1}});
        start();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // Changed directly in the settings, so that the values found in the store after the click
        // can only have been written by the shutdown.
        settings->language = 2;
        settings->blackStyle = 1;

        // Closes through the button, as a user would, and so goes through the whole shutdown
        // sequence.
        auto *done = frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey"));
        QTest::mouseClick(done, Qt::LeftButton);

        QVERIFY(programIsClosing());
        QCOMPARE(storedValue(SettingsKey::Lang).toInt(), 2);
        QCOMPARE(storedValue(SettingsKey::Style).toInt(), 1);
        QVERIFY(!storedValue(SettingsKey::Geometry).toByteArray().isEmpty());
        QCOMPARE(QFileInfo(data->path("proj.dat")).size(), tableSize);
        // The shutdown empties the store object itself. That is why the store has to outlive the
        // frame, and why it is of no use for another start afterwards.
        QVERIFY(store->dataDir.isEmpty());
        QVERIFY(!store->table.projects.has_value());
        const QStringList lines = logLines(data->path("Zorvane.log"));
        QVERIFY(lines.size() >= 2);
        // With the note in the first place only the last log line is compared; otherwise the last
        // two must match in their order, which shows that the table is saved after the shutdown
        // was logged.
        if (lastLines.first().endsWith('?'))
            QCOMPARE(lines.last(), lastLines.last());
        else
            QCOMPARE(lines.mid(lines.size() - 2), lastLines);
        QCOMPARE(lines.count("Shutting down..."), 1);
        // A second close finds the shutdown done.
        frame->close();
        QCOMPARE(logLines(data->path("Zorvane.log")).count("Shutting down..."), 1);
    }

    // A store that can be read but not written (a full disk): told once, at
    // the start whose daily reset could not be stored, not again when the
    // settings are not kept at the close either; the day still resets once.
    void settingsThatCannotBeStoredAreToldOnce()
    {
        // The stored day is yesterday's, so the start has to reset and to store the day, and it is
        // this write that fails.
        writeSettingsStore({{SettingsKey::InstallDir, data->dir()}, {SettingsKey::CurrDay, 4}});
        // Named once: QSettings writes what it still holds when an instance
        // goes, which a new one made below after the disk has room would do.
        const QString storePath = settingsStore()->fileName();
        const QByteArray storeBytes = readBytes(storePath);
        messageLog().clear();
        queueMessageAnswer(QMessageBox::Ok);
        {
            // Held only for the start, so the comparisons that follow run with room on the disk
            // again.
            const FileSizeLimit full(0);
            start();
        }
        // The day counts in memory although it could not be stored; otherwise each later check on
        // the same day would reset again.
        QCOMPARE(settings->currDay, 5);
        QCOMPARE(messageLog(),
                 QStringList({"The settings could not be stored:\n" + storePath +
                              "\n\nLanguage, style and window size are kept only until Zorvane "
                              "closes."}));
        store->table.projectsDirty = 0;  // the reset's table save is another matter
        // A second check on the same day must leave the table unmarked, which shows that the reset
        // was not done twice.
        checkDailyStatistics(*store, *settings);
        QCOMPARE(store->table.projectsDirty, 0);
        {
            const FileSizeLimit full(0);
            // The settings fail to be stored a second time here. The close must go through all the
            // same and must not bring up another box.
            frame->closeProgram();
        }
        QVERIFY(programIsClosing());
        QCOMPARE(messageLog().size(), 1);
        QCOMPARE(readBytes(storePath), storeBytes);
    }

    void withoutInstallDirNothingIsReadAndTheCloseIsPending()
    {
        writeSettingsStore({{SettingsKey::Lang, 0}});
        start();
        QVERIFY(!settings->hasDataDir());
        QVERIFY(!store->hasDataDir());
        QVERIFY(!store->table.projects.has_value());
        QVERIFY(!QFileInfo::exists(data->path("proj.dat")));
        // The daily reset needs a data folder; without one the day is not stored, so a later start
        // with a folder still has its reset to do.
        QVERIFY(!storedValue(SettingsKey::CurrDay).isValid());
    }

    void dataDirSetUpWritesTheStarterListsOfTheDefaultTable()
    {
        // Neither of the two folders exists yet, so the set-up has to create the whole path.
        const QString dir = data->dir() + QStringLiteral("/new/Zorvane");
        const DataDirSetup setup = setUpDataDir(dir);
        QVERIFY2(setup.ok, qPrintable(setup.error));
        QCOMPARE(storedValue(SettingsKey::InstallDir).toString(), dir);
        // The language files are read where they are installed, so an update reaches them.
        QCOMPARE(languageFilesIn(dir), QStringList());
        // The set-up writes the lists but no table. While proj.dat is missing, the program starts
        // with its default table, whose counts the lists have to match.
        QVERIFY(!QFileInfo::exists(dir + "/proj.dat"));

        const QList<std::pair<QString, int>> starters = {{"Home", 4}, {"Work", 5}};
        for (const auto &[name, items] : starters) {
            const QByteArray list = readBytes(dir + '/' + name + ".txt");
            QVERIFY(list.startsWith("\xFF\xFE-\0-\0-\0-\0-\0\r\0\n\0"));
            // One line end for each item and one for the marker line at the top: the 4 items of
            // Home make 5.
            QCOMPARE(list.count(QByteArray("\r\0\n\0", 4)), items + 1);
            QVERIFY(list.endsWith(QByteArray("\r\0\n\0", 4)));
            // Archive and history start out empty: just the byte order mark of a UTF-16 file and
            // no line.
            QCOMPARE(readBytes(dir + '/' + name + "_Archive.txt"), QByteArray("\xFF\xFE"));
            QCOMPARE(readBytes(dir + '/' + name + "_History.txt"), QByteArray("\xFF\xFE"));
            for (const QString &tip : starterItems(name))
                QVERIFY(tip.size() <= 98);
        }

        // The program then starts on them: the default table's counts hold.
        Settings started;
        readSettings(started);
        Store startedOn(started.dataDir);
        QCOMPARE(startedOn.dataDir, dir);
        getProjectData(startedOn, nullptr);
        for (int project = 0; project < 2; ++project) {
            const int expected = starters[project].second;
            QCOMPARE(startedOn.projectRecord(project)->openCount, expected);
            // Loading a list returns its number of open items. The record's count is compared
            // before and after it, so a load that has to correct the count is noticed as well.
            QCOMPARE(getListData(startedOn, project, ListKindList), expected);
            QCOMPARE(startedOn.projectRecord(project)->openCount, expected);
            QCOMPARE(startedOn.list.markerLine, 0);
        }
    }

    void dataDirSetUpNeverChangesWhatIsThere()
    {
        const QString dir = data->dir();
        // An existing table marks the folder as in use. No starter list is written then, even
        // though Home.txt is missing, because the table's projects are the user's own.
        writeBytes(dir + "/proj.dat", QByteArray(100, 'x'));
        writeBytes(dir + "/lg_DE.txt", "mine");
        QVERIFY(setUpDataDir(dir).ok);
        QCOMPARE(readBytes(dir + "/lg_DE.txt"), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(dir + "/Home.txt"));
        QCOMPARE(readBytes(dir + "/proj.dat"), QByteArray(100, 'x'));

        QFile::remove(dir + "/proj.dat");
        // Without a table each project is judged by itself: one file of Home is enough to keep the
        // starter list of Home away, while Work, of which nothing is there, gets its list.
        writeBytes(dir + "/Home_History.txt", "kept");
        QVERIFY(setUpDataDir(dir).ok);
        QCOMPARE(readBytes(dir + "/Home_History.txt"), QByteArray("kept"));
        QVERIFY(!QFileInfo::exists(dir + "/Home.txt"));
        QVERIFY(QFileInfo::exists(dir + "/Work.txt"));
    }

    // The store is replaced (a new file) by every write, so its file id tells
    // whether anything wrote it.
    void startAndShutdownWithNothingChangedWriteNoSettings()
    {
        const auto storeId = [] {
            struct stat status { };
            // Call this only when a store exists, as after a set-up, because the result of
            // openSettingsKey() is used unchecked. A file that cannot be read gives -1.
            const QByteArray path = QFile::encodeName(openSettingsKey()->fileName());
            return ::stat(path.constData(), &status) == 0 ? qint64(status.st_ino) : -1;
        };
        QVERIFY(setUpDataDir(data->dir()).ok);
        const qint64 setUp = storeId();
        QVERIFY(setUp >= 0);
        // Naming the same folder again must not write, although the option is worked through in
        // full.
        QVERIFY(setUpDataDir(data->dir()).ok);
        QCOMPARE(storeId(), setUp);

        // The first shutdown stores the values the set-up left out; the next start
        // and shutdown find them stored.
        Settings first;
        readSettings(first);
        writeSettings(first);
        QVERIFY(writeCurrDay(first, 4));
        const qint64 stored = storeId();
        Settings next;
        readSettings(next);
        writeSettings(next);
        // Storing the day that is already stored counts as success and leaves the file alone.
        QVERIFY(writeCurrDay(next, next.currDay));
        QCOMPARE(next.currDay, 4);
        QCOMPARE(storeId(), stored);
        const qint64 written = stored;

        // Flips the style, so that exactly one value differs from the store. The new file id also
        // shows that the comparisons above would have noticed a write.
        next.blackStyle = next.blackStyle ? 0 : 1;
        writeSettings(next);
        QVERIFY(storeId() != written);
        QCOMPARE(storedValue(SettingsKey::Style).toInt(), next.blackStyle);
    }

    void dataDirSetUpRefusesWhatCannotWork_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::newRow("empty") << QString();
        QTest::newRow("longer than InstallDir holds")
            << QStringLiteral("/tmp/") + QString(260, 'd');
        // FILE is a placeholder that the test replaces by a path in the fixture folder, which does
        // not exist yet when the rows are made.
        QTest::newRow("below a file") << QStringLiteral("FILE/sub");
    }

    void dataDirSetUpRefusesWhatCannotWork()
    {
        QFETCH(QString, dir);
        // A regular file, so that no folder can be created below it.
        writeBytes(data->path("FILE"), "x");
        dir.replace(QStringLiteral("FILE"), data->path("FILE"));
        const DataDirSetup setup = setUpDataDir(dir);
        QVERIFY(!setup.ok);
        QVERIFY(setup.error.startsWith("zorvane: --data-dir: "));
        // init() removed the store, so its absence shows that a refused folder is not stored as
        // the data folder either.
        QVERIFY(!openSettingsKey());
    }

    void programWithoutDataDirEndsWithOneLineOnStandardError()
    {
        ProgramHome home;
        const auto program = home.start({});
        QVERIFY(endsWithin(*program, 60000));
        // Ending for want of a data folder is no error to the caller: the hint goes to standard
        // error, yet the exit code is 0, unlike the 2 of an unusable command line.
        QCOMPARE(program->exitCode(), 0);
        const QStringList lines = ownLines(program->readAllStandardError());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains("zorvane --data-dir DIR"));
        QVERIFY(!QFileInfo::exists(home.storeFile()));
    }

    // In a terminal without a display, as --help and --version: the usage on
    // standard error and exit 2, not an abort for want of a display.
    void unusableCommandLineEndsWithTheUsageWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList {"--bogus"};
        QTest::newRow("unknown short option") << QStringList {"-x"};
        QTest::newRow("option without its value") << QStringList {"--data-dir"};
        // Qt's own option is no excuse for the unknown one beside it, and naming a platform that
        // would work does not change the outcome.
        QTest::newRow("unknown beside a Qt option")
            << QStringList {"-platform", "offscreen", "--bogus"};
        QTest::newRow("a zoom below 100 %") << QStringList {"--zoom", "50"};
        QTest::newRow("a zoom that is no number") << QStringList {"--zoom=big"};
    }

    void unusableCommandLineEndsWithTheUsageWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        ProgramHome home;
        const auto program = home.startWithoutDisplay(arguments);
        QVERIFY(endsWithin(*program, 60000));
        QCOMPARE(program->exitCode(), 2);
        const QByteArray errors = program->readAllStandardError();
        QCOMPARE(ownLines(errors).size(), 1);
        // The line break in front makes sure that the usage stands on a line of its own after the
        // message.
        QVERIFY2(
            errors.contains("\nusage: zorvane [--data-dir DIR | --first-start] [--zoom PERCENT]\n"),
            errors.constData());
        QVERIFY(!QFileInfo::exists(home.storeFile()));
    }

    // The first start speaks the system's language when there is a language
    // file for it; a language once stored is kept whatever the system says.
    // The starter lists of the new data folder are in that language, as many
    // items as the default table counts.
    void firstStartTakesTheSystemsLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("language");
        QTest::newRow("LANG German") << "de_DE.UTF-8"
                                     << ""
                                     << "" << 1;
        QTest::newRow("LANG French") << "fr_FR.UTF-8"
                                     << ""
                                     << "" << 3;
        // LC_ALL overrides LANG, as is usual for locale variables, so Italian wins here.
        QTest::newRow("LC_ALL Italian over LANG") << "de_DE.UTF-8"
                                                  << "it_IT.UTF-8"
                                                  << "" << 2;
        QTest::newRow("no language file for it") << "es_ES.UTF-8"
                                                 << ""
                                                 << "" << 0;
        QTest::newRow("C") << "C"
                           << ""
                           << "" << 0;
        // A stored 0 is a choice of English and must not be taken for a language that has not been
        // set.
        QTest::newRow("English stored before") << "de_DE.UTF-8"
                                               << ""
                                               << "lang=0\n"
                                               << 0;
    }

    void firstStartTakesTheSystemsLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, lcAll);
        QFETCH(QString, stored);
        QFETCH(int, language);
        ProgramHome home;
        if (!stored.isEmpty()) {
            // The folder of the settings file is not there yet, since the home creates only the
            // config folder above it.
            QDir().mkpath(QFileInfo(home.storeFile()).path());
            writeBytes(home.storeFile(), "[General]\n" + stored.toUtf8());
        }
        // LC_MESSAGES and LANGUAGE are removed as well, because a value inherited from the machine
        // could outweigh the LANG of the row.
        const auto program = home.startWith(
            {QStringLiteral("--data-dir"), home.dataDir()},
            {{"LANG", lang}, {"LC_ALL", lcAll}, {"LC_MESSAGES", {}}, {"LANGUAGE", {}}});
        QVERIFY(home.waitUntilListening(*program));
        // The program answers the termination signal with its normal shutdown, so it exits with 0
        // and its settings can be read from the file afterwards.
        program->terminate();
        QVERIFY(endsWithin(*program, 60000));
        QCOMPARE(program->exitCode(), 0);
        const QSettings settings(home.storeFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(SettingsKey::Lang).toInt(), language);
        for (const QString &project : starterProjects()) {
            const QStringList english = starterItems(project);
            QStringList items = translatedStarterItems(language, project);
            // English has no translated list; an empty result stands for it, and the English items
            // are used instead.
            QCOMPARE(items.isEmpty(), language == 0);
            if (language == 0)
                items = english;
            QCOMPARE(items.size(), english.size());
            // Not one item may equal an English one, so a single line left untranslated in a
            // language file fails here.
            if (language != 0)
                QVERIFY(std::none_of(items.begin(), items.end(),
                                     [&](const QString &item) { return english.contains(item); }));
            // The file starts with the marker line, so it goes in front of the items before the
            // bytes are compared.
            items.prepend(QStringLiteral("-----"));
            QCOMPARE(readBytes(home.dataDir() + '/' + project + ".txt"), utf16File(items));
        }
    }

    void versionOptionPrintsTheProjectVersion()
    {
        ProgramHome home;
        // Run without a display, since the version has to be printed before anything needs one.
        const auto program = home.startWithoutDisplay({QStringLiteral("--version")});
        QVERIFY(endsWithin(*program, 60000));
        QCOMPARE(program->exitCode(), 0);
        QCOMPARE(program->readAllStandardOutput(),
                 QByteArray("Zorvane ") + QByteArray(ZorvaneVersion) + '\n');
        QVERIFY(!QFileInfo::exists(home.storeFile()));
    }

    void programWithDataDirStartsAndShutsDownOnTermination()
    {
        ProgramHome home;
        const auto program = home.start({QStringLiteral("--data-dir"), home.dataDir()});
        QVERIFY(home.waitUntilListening(*program));
        QVERIFY(QFileInfo::exists(home.dataDir() + "/Home.txt"));
        program->terminate();
        QVERIFY(endsWithin(*program, 60000));
        QCOMPARE(program->exitCode(), 0);
        // Two records of 100 bytes: the set-up wrote no table, so this one was saved by the
        // program itself.
        QCOMPARE(QFileInfo(home.dataDir() + "/proj.dat").size(), 200);
        const QSettings store(home.storeFile(), QSettings::IniFormat);
        QCOMPARE(store.value(SettingsKey::InstallDir).toString(), home.dataDir());
        QCOMPARE(store.value(SettingsKey::Style).toInt(), 0);
        QVERIFY(!store.value(SettingsKey::Geometry).toByteArray().isEmpty());
    }

    void secondStartRaisesTheRunningWindowAndEnds()
    {
        ProgramHome home;
        const auto first = home.start({QStringLiteral("--data-dir"), home.dataDir()});
        QVERIFY(home.waitUntilListening(*first));
        // Discards what the first program has written so far, so that the warning looked for below
        // can only come from the second start.
        first->readAllStandardError();

        // Started without a data folder argument, since it is meant to hand over to the running
        // program and needs no folder for that.
        const auto second = home.start({});
        QVERIFY(endsWithin(*second, 60000));
        QCOMPARE(second->exitCode(), 0);
        // The offscreen platform answers a raise with this warning.
        QByteArray firstErrors;
        // Waits up to about 20 seconds in steps of 50 ms. The output is collected over the rounds,
        // because the warning may arrive in pieces.
        for (int waited = 0; waited < 20000 && !firstErrors.contains("raise()"); waited += 50) {
            first->waitForReadyRead(50);
            firstErrors += first->readAllStandardError();
        }
        QVERIFY(firstErrors.contains("raise()"));
        QCOMPARE(first->state(), QProcess::Running);

        first->terminate();
        QVERIFY(endsWithin(*first, 60000));
        QCOMPARE(first->exitCode(), 0);
    }

    // The running instance here is the suite's own, on the home's runtime
    // folder; the second start is the real program.
    void secondStartHandsOnTheDesktopsActivationToken_data()
    {
        QTest::addColumn<QString>("waylandToken");
        QTest::addColumn<QString>("startupId");
        QTest::addColumn<QString>("received");
        QTest::newRow("Wayland") << "wl-token_1.2"
                                 << ""
                                 << "wl-token_1.2";
        QTest::newRow("X11") << ""
                             << "kde-launch_TIME123"
                             << "kde-launch_TIME123";
        // When both variables are set, the Wayland token is the one handed on.
        QTest::newRow("both: Wayland's") << "wl-token"
                                         << "x11-id"
                                         << "wl-token";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }

    void secondStartHandsOnTheDesktopsActivationToken()
    {
        QFETCH(QString, waylandToken);
        QFETCH(QString, startupId);
        QFETCH(QString, received);
        ProgramHome home;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // SingleInstance gets its folder from the environment, so the suite takes on the home's
        // runtime folder before claim(). The child is given the same one, and so the two meet at
        // the same socket. The guard puts the variable back even when a check fails.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.runtime()));
        const auto restore = qScopeGuard([&runtime] { qputenv("XDG_RUNTIME_DIR", runtime); });
        SingleInstance first;
        QVERIFY(first.claim());
        QVERIFY(first.holdsLock());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        const auto second = home.startWith(
            {}, {{"XDG_ACTIVATION_TOKEN", waylandToken}, {"DESKTOP_STARTUP_ID", startupId}});
        // The instance works in this process, so the waits have to run the event loop, which these
        // macros do and waitForFinished() would not.
        QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 1, 30000);
        QCOMPARE(raised.first().first().toString(), received);
        // The wait above ran the event loop, so the second start may be over already.
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 60000);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
    }

    // What comes over the socket is taken in whatever pieces it arrives, each
    // connection on its own: one that stalls halfway holds up no other, and
    // what is no raise request raises nothing. The socket is the user's alone,
    // and goes with the instance.
    void raiseRequestIsReadHoweverItArrives_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("whole") << QByteArrayList {"raise\ntoken abc\n"} << QStringList {"abc"};
        QTest::newRow("byte by byte") << [] {
            QByteArrayList bytes;
            for (const char c : QByteArray("raise\ntoken abc\n"))
                bytes.append(QByteArray(1, c));
            return bytes;
        }() << QStringList {"abc"};
        // A complete first line is enough for a request. When the connection ends without a token
        // line, the window is still raised, with an empty token.
        QTest::newRow("no token line, then closed")
            << QByteArrayList {"rai", "se\n"} << QStringList {""};
        // A token with a space in it is not accepted, but the request itself still counts.
        QTest::newRow("no token") << QByteArrayList {"raise\ntoken a b\n"} << QStringList {""};
        QTest::newRow("something else") << QByteArrayList {"hello\n"} << QStringList {};
        QTest::newRow("command tag cut off") << QByteArrayList {"zorvane-c"} << QStringList {};
    }

    void raiseRequestIsReadHoweverItArrives()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, tokens);
        ProgramHome home;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.runtime()));
        const auto restore = qScopeGuard([&runtime] { qputenv("XDG_RUNTIME_DIR", runtime); });
        // Kept by pointer, so that the test can destroy the instance itself and then look for its
        // socket.
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(first->claim());
        struct stat socketFile { };
        // lstat() does not follow links, so it is the entry at the path itself that has to be a
        // socket, open to neither the group nor others.
        QCOMPARE(::lstat(QFile::encodeName(SingleInstance::socketPath()).constData(), &socketFile),
                 0);
        QVERIFY(S_ISSOCK(socketFile.st_mode));
        QCOMPARE(socketFile.st_mode & (S_IRWXG | S_IRWXO), 0u);
        QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);

        // This connection stays open with half a request until the test ends. It must add no
        // signal and must not delay the connections made after it.
        const int stalled = connectTo(SingleInstance::socketPath());
        QVERIFY(stalled >= 0);
        const auto stalledGone = qScopeGuard([stalled] { ::close(stalled); });
        QVERIFY(sendBytes(stalled, "raise\ntok"));
        const int peer = connectTo(SingleInstance::socketPath());
        QVERIFY(peer >= 0);
        for (const QByteArray &piece : pieces) {
            QVERIFY(sendBytes(peer, piece));
            // Read by the window before the next piece is sent.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        ::close(peer);
        // One more start afterwards: once it is told, everything before it was read.
        const int last = connectTo(SingleInstance::socketPath());
        QVERIFY(last >= 0);
        QVERIFY(sendBytes(last, "raise\ntoken last\n"));
        ::close(last);
        // The requests of the row plus the last one. The stalled connection is not counted, so a
        // signal from it would show up in the comparison below.
        QTRY_COMPARE_WITH_TIMEOUT(raised.size(), tokens.size() + 1, 30000);
        QStringList received;
        for (const QList<QVariant> &signal : std::as_const(raised))
            received.append(signal.first().toString());
        // The closing of a peer and the next connection may be taken in either order.
        QStringList expected = tokens + QStringList {"last"};
        received.sort();
        expected.sort();
        QCOMPARE(received, expected);
        // Gone with the server, so no later start finds a socket without a window.
        first.reset();
        QVERIFY(!QFileInfo::exists(SingleInstance::socketPath()));
    }

    void withoutRuntimeFolderTheRuleHoldsQuietlyInAFolderOfTheUser()
    {
        ProgramHome home;
        home.leaveOutRuntimeFolder();
        const auto first = home.start({QStringLiteral("--data-dir"), home.dataDir()});
        QVERIFY(home.waitUntilListening(*first));
        const QFileInfo folder(QFileInfo(home.socket()).path());
        // The socket lies in a folder under the temporary directory, a place usually shared by all
        // users, so the folder must belong to the user and give the group and others no rights at
        // all.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(folder.permissions() & others, QFile::Permissions());
        QCOMPARE(folder.ownerId(), ::getuid());

        const auto second = home.start({});
        QVERIFY(endsWithin(*second, 60000));
        QCOMPARE(second->exitCode(), 0);
        first->terminate();
        QVERIFY(endsWithin(*first, 60000));
        const QByteArray errors = first->readAllStandardError() + second->readAllStandardError();
        // Qt warns when the variable is not set. The program has to do without the runtime folder
        // quietly, at the first start as well as at the second.
        QVERIFY2(!errors.contains("XDG_RUNTIME_DIR"), errors.constData());
    }

    void lockLeftByACrashedInstanceIsTakenOver()
    {
        ProgramHome home;
        const auto crashed = home.start({QStringLiteral("--data-dir"), home.dataDir()});
        QVERIFY(home.waitUntilListening(*crashed));
        // A kill leaves no time for a shutdown, so socket and lock stay behind. The next line
        // therefore does not use endsWithin(), which would count this end as a failure.
        crashed->kill();
        QVERIFY(crashed->waitForFinished(60000));
        QVERIFY(QFileInfo::exists(home.socket()));

        const auto next = home.start({});
        // A start that finds a running instance hands over and ends soon. One still running after
        // 1.5 seconds has taken the place of the crashed one. It needs no folder argument, as the
        // first run has stored it.
        QVERIFY(!next->waitForFinished(1500));
        QCOMPARE(next->state(), QProcess::Running);
        next->terminate();
        QVERIFY(endsWithin(*next, 60000));
        QCOMPARE(next->exitCode(), 0);
    }

    void helpOptionListsTheOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList {"--help"};
        QTest::newRow("-h") << QStringList {"-h"};
        QTest::newRow("--help-all") << QStringList {"--help-all"};
        // Names a platform that cannot connect here; the help must come before any attempt to use
        // it.
        QTest::newRow("after a Qt option") << QStringList {"-platform", "xcb", "--help"};
        QTest::newRow("with the other options") << QStringList {"--first-start", "--help"};
    }

    void helpOptionListsTheOptions()
    {
        QFETCH(QStringList, arguments);
        ProgramHome home;
        const auto program = home.startWithoutDisplay(arguments);
        QVERIFY(endsWithin(*program, 60000));
        QCOMPARE(program->exitCode(), 0);
        const QByteArray help = program->readAllStandardOutput();
        for (const char *option :
             {"--data-dir <DIR>", "--first-start", "--zoom <PERCENT>", "--help", "--version"})
            QVERIFY2(help.contains(option), option);
        QVERIFY(!QFileInfo::exists(home.storeFile()));
    }

    void firstStartSetsUpTheDefaultDataDirOnlyWhenNoneIsSet_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("setsUp");
        // A null string means that no settings file is written at all, as opposed to a file
        // without the key or with an empty value. In all three cases the folder counts as not set.
        QTest::newRow("no settings store") << QString() << true;
        QTest::newRow("store without InstallDir") << QStringLiteral("lang=1\n") << true;
        QTest::newRow("empty InstallDir") << QStringLiteral("InstallDir=\n") << true;
        QTest::newRow("InstallDir set") << QStringLiteral("InstallDir=OTHER\n") << false;
    }

    void firstStartSetsUpTheDefaultDataDirOnlyWhenNoneIsSet()
    {
        QFETCH(QString, store);
        QFETCH(bool, setsUp);
        ProgramHome home;
        const QString other = home.path(QStringLiteral("other"));
        QDir().mkpath(other);
        if (!store.isNull()) {
            QDir().mkpath(QFileInfo(home.storeFile()).path());
            // OTHER stands for a folder inside the home, whose path is not known when the rows are
            // made.
            writeBytes(home.storeFile(), "[General]\n" + store.replace("OTHER", other).toUtf8());
        }

        const auto program = home.start({QStringLiteral("--first-start")});
        // With another folder set, the default one never gets its Home.txt, so the wait must look
        // at the socket alone or it would run out.
        QVERIFY(home.waitUntilListening(*program, setsUp));
        program->terminate();
        QVERIFY(endsWithin(*program, 60000));
        QCOMPARE(program->exitCode(), 0);
        QCOMPARE(ownLines(program->readAllStandardError()), QStringList());

        const QSettings settings(home.storeFile(), QSettings::IniFormat);
        QCOMPARE(settings.value("InstallDir").toString(), setsUp ? home.dataDir() : other);
        QVERIFY(!settings.value("geometry").toByteArray().isEmpty());
        // An InstallDir that is already set must also keep the default folder from being created.
        QCOMPARE(QFileInfo::exists(home.dataDir()), setsUp);
        if (setsUp) {
            QCOMPARE(languageFilesIn(home.dataDir()), QStringList());
            QVERIFY(QFileInfo::exists(home.dataDir() + "/Work.txt"));
        }
    }

    // A program copied without its share/zorvane still sets up and starts, in
    // English, and says on standard error what it did not find.
    void programWithoutItsShippedFilesSaysSoAndStarts_data()
    {
        QTest::addColumn<bool>("languageFilesOnly");
        QTest::newRow("no share folder") << false;
        QTest::newRow("share folder without the help page") << true;
    }

    void programWithoutItsShippedFilesSaysSoAndStarts()
    {
        QFETCH(bool, languageFilesOnly);
        ProgramHome home;
        const QString program = home.path(QStringLiteral("bin/zorvane"));
        QDir().mkpath(home.path(QStringLiteral("bin")));
        // QFile::copy() takes the permissions along, so the copy can be run. It stands in bin
        // because the shipped files are looked up at ../share/zorvane relative to the program.
        QVERIFY(QFile::copy(QStringLiteral(ZORVANE_BINARY), program));
        if (languageFilesOnly) {
            const QString shipped = QFileInfo(QStringLiteral(ZORVANE_BINARY)).path() +
                QStringLiteral("/../share/zorvane/");
            // Differs from the home's data folder, share/Zorvane, only in the case of one letter;
            // the two are separate folders where file names are case-sensitive.
            const QString copy = home.path(QStringLiteral("share/zorvane/"));
            QDir().mkpath(copy);
            for (const QString &name : languageFilesIn(shipped))
                QVERIFY(QFile::copy(shipped + name, copy + name));
        }

        const auto started = home.start({QStringLiteral("--data-dir"), home.dataDir()}, program);
        QVERIFY(home.waitUntilListening(*started));
        started->terminate();
        QVERIFY(endsWithin(*started, 60000));
        QCOMPARE(started->exitCode(), 0);
        const QStringList lines = ownLines(started->readAllStandardError());
        // One line covers language files and help page together, so it comes in the same form when
        // only the help page is missing.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains("language files and help page were not found"));
        QCOMPARE(languageFilesIn(home.dataDir()), QStringList());
        QVERIFY(QFileInfo::exists(home.dataDir() + "/Home.txt"));
    }

    void aStartWithADataDirMakesTodaysDailyBackupBesideIt()
    {
        ProgramHome home;
        const auto program = home.start({QStringLiteral("--data-dir"), home.dataDir()});
        QVERIFY(home.waitUntilListening(*program));
        const QDir root(home.dataDir() + QStringLiteral("-daily-backups"));
        // Listening says nothing yet about the backup, so the test waits for it on its own before
        // it ends the program.
        QTRY_VERIFY_WITH_TIMEOUT(!root.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(),
                                 30000);
        program->terminate();
        QVERIFY(endsWithin(*program, 60000));
        // Read again after the end, when nothing more is being written: exactly one folder may be
        // there, named by a date.
        const QStringList days = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(days.size(), 1);
        // The name is checked only for being a date, since the child process goes by the machine's
        // clock and not by the one pinned in the suite.
        QVERIFY(QDate::fromString(days.first(), QStringLiteral("yyyy-MM-dd")).isValid());
        const QDir day(root.filePath(days.first()));
        QVERIFY(day.exists(QStringLiteral("Home.txt")));
        QVERIFY(day.exists(QStringLiteral("proj.dat")));
    }

    // Every way a start can go: ended before the application object is made
    // (--help, --version), going on past it, waited for again by the guard
    // after the wait before the first screen, or only by the destructor. A
    // wrong order hangs here, or leaves the font system broken.
    void fontWarmUpEndsWhicheverWayTheStartGoes_data()
    {
        QTest::addColumn<bool>("applicationMade");
        QTest::addColumn<int>("waits");
        QTest::newRow("ended before the application object") << false << 1;
        QTest::newRow("nothing asked of it") << false << 0;
        QTest::newRow("application object made") << true << 1;
        QTest::newRow("waited for twice") << true << 2;
        QTest::newRow("left to its destructor") << true << 0;
    }

    void fontWarmUpEndsWhicheverWayTheStartGoes()
    {
        QFETCH(bool, applicationMade);
        QFETCH(int, waits);
        {
            // The block makes the destructor run before the fonts are checked, so the row that
            // waits zero times relies on it alone to end the warm-up.
            FontWarmUp warmUp;
            if (applicationMade)
                warmUp.applicationMade();
            for (int i = 0; i < waits; ++i)
                warmUp.finish();
        }
        // Asks Qt for fonts after the warm-up has ended, to show that the font system still
        // answers and gives usable measures.
        QVERIFY(!QFontDatabase::families().isEmpty());
        QVERIFY(QFontMetrics(tahomaFont(12)).height() > 0);
    }
};

// The test class is declared in a source file and not in a header, so the moc output for it is
// included right after this line.
ZORVANE_TEST_MAIN_WIDGETS(StartupTest)
#include "tst_startup.moc"
