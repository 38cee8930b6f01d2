#include "clifolder.h"

#include "app/application.h"
#include "app/remotecommands.h"
#include "app/singleinstance.h"
#include "backup/backupengine.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/lockwait.h"
#include "cli/protocol.h"
#include "cli/windowclient.h"
#include "core/clock.h"
#include "i18n/undotexts.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "support/eventloop.h"
#include "support/faultshim.h"
#include "support/itemplace.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/backup/backupscreen.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/frame.h"
#include "ui/kit/mnemonics.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace clitest;
using namespace testsupport;

Q_DECLARE_METATYPE(Counters)
Q_DECLARE_METATYPE(ItemAction)

namespace {

// Sets environment variables (an empty value removes one) for the span of a
// test, and puts back what was there.
class EnvironmentChange {
public:
    explicit EnvironmentChange(const QList<QPair<const char *, QString>> &changes)
    {
        for (const auto &[name, value] : changes) {
            saved_.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, QFile::encodeName(value));
        }
    }
    ~EnvironmentChange()
    {
        for (const Saved &old : saved_) {
            if (old.wasSet)
                qputenv(old.name, old.value);
            else
                qunsetenv(old.name);
        }
    }
    EnvironmentChange(const EnvironmentChange &) = delete;
    EnvironmentChange &operator=(const EnvironmentChange &) = delete;

private:
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> saved_;
};

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program started with this process's environment, and `extra` on top.
std::unique_ptr<QProcess> startProgram(const QString &binary, const QStringList &arguments,
                                       const QProcessEnvironment &extra = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    process->setProcessEnvironment(environment);
    process->start(binary, arguments);
    return process;
}

// Runs every command as a zorvane-cli process of its own, all at once, and
// waits, serving this process's events (a window here answers them), until
// every one has ended.
std::vector<Finished> runCommands(const QList<QStringList> &commands,
                                  const QProcessEnvironment &extra = {})
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &arguments : commands)
        processes.push_back(startProgram(QStringLiteral(ZORVANE_CLI_BINARY), arguments, extra));
    QElapsedTimer waited;
    waited.start();
    const auto running = [&processes] {
        for (const auto &process : processes)
            if (process->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    while (running() && waited.elapsed() < 120000)
        QTest::qWait(5);
    std::vector<Finished> finished;
    for (const auto &process : processes)
        finished.push_back({process->state() == QProcess::NotRunning ? process->exitCode() : -1,
                            QString::fromUtf8(process->readAllStandardOutput()),
                            QString::fromUtf8(process->readAllStandardError())});
    return finished;
}

// The window's answer to request, asked in this process as the socket would.
std::optional<WindowReply> askInThisProcess(Store &store, Settings &settings,
                                            const Request &request)
{
    QByteArray message = requestMessage(request);
    message.remove(0, qsizetype(qstrlen(CommandTag)));
    const std::optional<QByteArray> body = takeFrame(message);
    if (!body)
        return std::nullopt;
    QByteArray reply = answerCommandRequest(store, settings, *body);
    const std::optional<QByteArray> replyBody = takeFrame(reply);
    return replyBody ? decodeReply(*replyBody) : std::nullopt;
}

Finished runCommand(const QStringList &arguments, const QProcessEnvironment &extra = {})
{
    return runCommands({arguments}, extra).front();
}

QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// The commands of the concurrency tests: `count` additions and `count`
// completions of the items "item 1".. (each named by its whole text).
QList<QStringList> additionsAndCompletions(int count)
{
    QList<QStringList> commands;
    for (int i = 1; i <= count; ++i) {
        commands.append({"add", "Work", QStringLiteral("new %1").arg(i)});
        commands.append({"done", "Work", QStringLiteral("item %1").arg(i)});
    }
    return commands;
}

// What is left of the list, the history and the counters after the commands
// of additionsAndCompletions(count) on a list of `count` items, once the list
// has been written back.
void verifyNothingWasLost(const CliFolder &folder, int count)
{
    const QStringList list = utf16Lines(readBytes(folder.path("Work.txt")));
    QCOMPARE(list.first(), "-----");
    QCOMPARE(list.size(), count + 1);
    QCOMPARE(setOf(list.mid(1)), setOf(numberedLines("new", count)));

    QSet<QString> completed;
    const QStringList history = utf16Lines(readBytes(folder.path("Work_History.txt")));
    QCOMPARE(history.size(), count);
    for (const QString &line : history) {
        QVERIFY2(line.mid(14).startsWith("x item "), qPrintable(line));
        completed.insert(line.mid(16));
    }
    QCOMPARE(completed, setOf(numberedLines("item", count)));
    QCOMPARE(folder.countersOnDisk("Work"), (Counters {count, count, count}));
    // Nothing was archived, and no other file was made or left behind.
    QCOMPARE(readBytes(folder.path("Work_Archive.txt")), QByteArray("\xFF\xFE", 2));
    QCOMPARE(folder.snapshot().keys(),
             QStringList({"Work.txt", "Work_Archive.txt", "Work_History.txt", "proj.dat"}));
}

// LD_PRELOAD for a program that is to carry the fault shim: the shim, after
// the sanitizer's runtime this process runs with (which must come first).
QString preloadingTheFaultShim()
{
    QStringList libraries;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            if (line.contains('/') && QFileInfo(path).fileName().startsWith("libasan.so") &&
                !libraries.contains(path))
                libraries.append(path);
        }
    }
    libraries.append(QStringLiteral(ZORVANE_FAULTSHIM_PRELOAD));
    return libraries.join(QLatin1Char(':'));
}

// Runs `act` on the next popup menu as soon as it is open (from inside its
// event loop); the poll goes with `owner`.
void onNextMenu(QObject *owner, std::function<void(QMenu *)> act)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        poll->deleteLater();
        act(menu);
    });
    poll->start(10);
}

// The texts of the entries of an item menu, which is answered with a key as
// a user would: the entry that carries `command` is chosen, or with
// ItemMenuDismissed none (Escape).
QStringList chooseFromMenu(QMenu *menu, int command)
{
    QStringList texts;
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        texts.append(withoutMnemonic(action->text()));
        if (command != ItemMenuDismissed && !action->isSeparator() &&
            action->data().toInt() == command)
            chosen = action;
    }
    if (chosen) {
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    return texts;
}

}  // namespace

class CliWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CliFolder> folder;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Store> store;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<Frame> frame;
    // Runs as the window's answer to a command leaves, before it is sent.
    std::function<void()> onAnswer;

    // The window of this process on the folder, answering zorvane-cli as the program does.
    void startWindow(const QList<ProjectFiles> &projects)
    {
        folder = folderInUse(projects, QDate::currentDate().day());
        settings = std::make_unique<Settings>();
        readSettings(*settings);
        store = std::make_unique<Store>(settings->dataDir);
        instance = std::make_unique<SingleInstance>();
        instance->setCommandHandler([this](const QByteArray &request) {
            const QByteArray reply = answerCommandRequest(*store, *settings, request);
            if (onAnswer)
                onAnswer();
            return reply;
        });
        QVERIFY(instance->claim());
        frame = startProgram(*store, *settings, instance->holdsLock());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    }

    ProjectListScreen *projectList() const { return frame->findChild<ProjectListScreen *>(); }

    QString heldLine(int line) const { return getListItem(*store, line).value_or(QString()); }

    // The item list opened on project `project` over the project list.
    ItemListScreen *openList(int project)
    {
        auto *screen = new ItemListScreen(*store, project);
        frame->openScreen(screen);
        return screen;
    }

    // "Done" on the item list, then what the project list does when it closes.
    void closeList(ItemListScreen *screen)
    {
        screen->command(CommandDone);
        QVERIFY(screen->isFinished());
        // "Done" hands the file to the writer thread.
        finishListWrites(*store);
        frame->closeScreen(screen);
        delete screen;
        checkDailyStatistics(*store, *settings);
        saveProjectData(*store);
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        pinDisplayDpi(96, 96);
        useTestRuntimeFolder();
    }

    void cleanup()
    {
        onAnswer = {};
        frame.reset();
        instance.reset();
        store.reset();
        settings.reset();
        folder.reset();
        removeSettingsStore();
    }

    void commandWithNoListOpenChangesTheFilesAndTheHeldTable()
    {
        startWindow({{"Home", {"-----", "h"}}, {"Work", {"-----", "a", "b"}, 5, 1}});
        QCOMPARE(runCommand({"add", "Work", "new"}).exitCode, 0);
        const Finished done = runCommand({"done", "Work", "a"});
        QCOMPARE(done.exitCode, 0);
        QCOMPARE(done.out, "Completed: a\n");

        QCOMPARE(utf16Lines(readBytes(folder->path("Work.txt"))),
                 QStringList({"-----", "b", "new"}));
        const ProjectRecord *work = store->projectRecord(1);
        QCOMPARE((Counters {work->openCount, work->completedTotal, work->completedToday}),
                 (Counters {2, 6, 2}));
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {2, 6, 2}));
        QVERIFY(!store->table.projectsDirty);
        QCOMPARE(runCommand({"projects"}).out,
                 "Home  Items: 1  Completed: 0  (Today: 0)\n"
                 "Work  Items: 2  Completed: 6  (Today: 2)\n");
    }

    void commandOnTheOpenListGoesIntoTheHeldText()
    {
        startWindow({{"Work", {"-----", "a", "b"}}});
        ItemListScreen *screen = openList(0);
        QTRY_VERIFY(listTextHeld(*store));
        QVERIFY(!screen->rows()->rowShowsItem(2));

        QCOMPARE(runCommand({"add", "Work", "c"}).exitCode, 0);
        QCOMPARE(heldLine(3), QString("c"));
        QVERIFY(screen->rows()->rowShowsItem(2));
        // Written back at once, the completed item leaves the held text too,
        // and the numbers `list` shows are those of the list as it is now.
        QCOMPARE(runCommand({"done", "Work", "1"}).exitCode, 0);
        QCOMPARE(heldLine(1), QString("b"));
        QCOMPARE(runCommand({"list", "Work"}).out, "     -----\n 1   b\n 2   c\n");
        QCOMPARE(runCommand({"done", "Work", "2"}).exitCode, 0);
        QCOMPARE(store->projectRecord(0)->openCount, 1);

        closeList(screen);
        QCOMPARE(utf16Lines(readBytes(folder->path("Work.txt"))), QStringList({"-----", "b"}));
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {1, 2, 2}));

        // 2 was listed as "c", which is gone since.
        const QMap<QString, QByteArray> written = folder->snapshot();
        const Finished stale = runCommand({"move-to-end", "Work", "2"});
        QCOMPARE(stale.exitCode, 1);
        QVERIFY2(stale.err.contains("no longer the item that was listed"), qPrintable(stale.err));
        QCOMPARE(folder->snapshot(), written);
    }

    // A recurring item added through the window that falls due today goes
    // into the list the item list holds, shown at once; listed as on the files.
    void recurringThroughTheWindowGoesIntoTheOpenList()
    {
        startWindow({{"Work", {"-----", "a", "b"}}});
        ItemListScreen *screen = openList(0);
        QTRY_VERIFY(listTextHeld(*store));
        QVERIFY(!screen->rows()->rowShowsItem(2));
        const Finished added = runCommand({"recurring", "Work", "add", "day", "Water"});
        QCOMPARE(added.exitCode, 0);
        QCOMPARE(heldLine(3), QString("Water"));
        QVERIFY(screen->rows()->rowShowsItem(2));
        QCOMPARE(store->projectRecord(0)->openCount, 3);
        const QString today = localNow().date().toString(Qt::ISODate);
        QCOMPARE(utf16Lines(readBytes(folder->path("Work_Recurring.txt"))),
                 QStringList {"d\t" + today + "\tWater"});
        QCOMPARE(runCommand({"recurring", "Work"}).out, " 1  Every day  " + today + "  Water\n");
        QCOMPARE(runCommand({"recurring", "Work", "remove", "1"}).exitCode, 0);
        QVERIFY(!QFileInfo::exists(folder->path("Work_Recurring.txt")));
        closeList(screen);
    }

    // The reading commands print through the window what they print on the
    // files: a page of the list the item list holds (from the held text) as
    // a page of its file (read in place), and each one's JSON.
    void readingCommandsPrintTheSameThroughTheWindow()
    {
        const QStringList work = numberedLines("b", 30) +
            QStringList {"-----", "^a done", QStringLiteral("\u00B1a review")} +
            numberedLines("a", 40);
        startWindow({{"Home", {"-----", "h"}, 3, 1}, {"Work", work}});
        writeBytes(folder->path("Work_History.txt"), utf16File({"05.03,14:07 - x a done"}));
        writeBytes(folder->path("Work_Archive.txt"), utf16File({"gone"}));
        const QList<QStringList> commands = {{"list", "Work", "--page", "2"},
                                             {"list", "Work", "--active", "--page=2", "--json"},
                                             {"list", "Work", "--backlog", "--json"},
                                             {"projects", "--json"},
                                             {"history", "Work", "--json"},
                                             {"archive", "Work"},
                                             {"stats", "Work", "--json"},
                                             {"stats", "--by", "week"}};
        // As zorvane-cli carries them out on the files when no window runs.
        QStringList onFiles;
        for (const QStringList &arguments : commands) {
            Store files(settings->dataDir);
            std::optional<Request> request = parseCommandLine(arguments).request;
            QVERIFY(request);
            request->dataDir = settings->dataDir;
            const Reply reply = runRequest(files, *settings, *request);
            QCOMPARE(reply.exitCode, 0);
            onFiles.append(QString::fromUtf8(reply.out));
        }
        ItemListScreen *screen = openList(1);
        QTRY_VERIFY(listTextHeld(*store));
        for (qsizetype i = 0; i < commands.size(); ++i) {
            const Finished through = runCommand(commands[i]);
            QCOMPARE(through.exitCode, 0);
            QCOMPARE(through.out, onFiles[i]);
        }
        closeList(screen);
    }

    // What a command on the list open in the window changed is in its file
    // and in "proj.dat" by the time the answer leaves: a window killed right
    // after the command said so loses nothing of it.
    void aChangeOfTheOpenListIsOnDiskWhenItIsAnswered_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("fileLines");
        QTest::addColumn<Counters>("counters");
        QTest::addColumn<QStringList>("heldLines");
        QTest::newRow("add") << QStringList {"add", "Work", "a line"}
                             << QStringList {"-----", "a", "b", "a line"} << Counters {3, 0, 0}
                             << QStringList {"-----", "a", "b", "a line"};
        QTest::newRow("done") << QStringList {"done", "Work", "a"} << QStringList {"-----", "b"}
                              << Counters {1, 1, 1} << QStringList {"-----", "b"};
        QTest::newRow("archive") << QStringList {"archive", "Work", "2"}
                                 << QStringList {"-----", "a"} << Counters {1, 1, 1}
                                 << QStringList {"-----", "a"};
    }

    void aChangeOfTheOpenListIsOnDiskWhenItIsAnswered()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, fileLines);
        QFETCH(Counters, counters);
        QFETCH(QStringList, heldLines);
        startWindow({{"Work", {"-----", "a", "b"}}});
        ItemListScreen *screen = openList(0);
        QTRY_VERIFY(listTextHeld(*store));
        std::optional<QStringList> fileAtAnswer;
        std::optional<Counters> countersAtAnswer;
        onAnswer = [&] {
            fileAtAnswer = utf16Lines(readBytes(folder->path("Work.txt")));
            countersAtAnswer = folder->countersOnDisk("Work");
        };

        const Finished run = runCommand(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(fileAtAnswer && countersAtAnswer);
        QCOMPARE(*fileAtAnswer, fileLines);
        QCOMPARE(*countersAtAnswer, counters);
        // The window shows the change, the screen still open on the list.
        QCOMPARE(frame->topScreen(), screen);
        QStringList held;
        for (int line = 0; line < int(heldLines.size()); ++line)
            held.append(heldLine(line));
        QCOMPARE(held, heldLines);
        QVERIFY(screen->rows()->rowShowsItem(int(heldLines.size()) - 2));
        QVERIFY(!screen->rows()->rowShowsItem(int(heldLines.size()) - 1));
    }

    // Each file call of a command on the list the window holds open made to
    // fail in turn (the fault shim): a failure puts the held text back with
    // the files, so the item is where it was or where it went, exactly once,
    // in the files and in the list on the screen alike, and the exit code
    // says which (0 or 3: it went; 1: it stayed).
    void aFailingFileCallOnTheOpenListLeavesTheItemWhereItWasOrWhereItWent_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<ItemAction>("action");
        QTest::newRow("done") << int(Command::Done) << ItemAction::Complete;
        QTest::newRow("archive") << int(Command::Archive) << ItemAction::Archive;
    }

    void aFailingFileCallOnTheOpenListLeavesTheItemWhereItWasOrWhereItWent()
    {
        QFETCH(int, command);
        QFETCH(ItemAction, action);
        const QList<ProjectFiles> projects = {{"Work", {"-----", "a", "b"}}};
        // The command as the window hears it: trial -1 only counts the steps.
        const auto answered = [&](const faultshim::Trial &trial) {
            cleanup();
            startWindow(projects);
            openList(0);
            if (!QTest::qWaitFor([this] { return listTextHeld(*store); }))
                return std::make_pair(Reply {-1, {}, "the list was not opened"},
                                      QList<faultshim::Step>());
            Request request;
            request.command = Command(command);
            request.dataDir = folder->dir();
            request.project = "Work";
            request.words = QStringList {"1"};
            request.id = QUuid::createUuid().toRfc4122();
            faultshim::arm(trial.failAt, trial.error, trial.fault);
            const std::optional<WindowReply> answer = askInThisProcess(*store, *settings, request);
            const QList<faultshim::Step> steps = faultshim::disarm();
            return std::make_pair(answer ? answer->reply : Reply {-1, {}, {}}, steps);
        };
        const auto [reference, steps] = answered({-1, 0, faultshim::Fault::Error});
        QCOMPARE(reference.exitCode, 0);
        const QMap<QString, QByteArray> changed = folder->snapshot();
        QCOMPARE(placeOfItem(changed, "Work", action, "a"), WhereItWent);

        QMap<int, int> exitCodes;
        for (const faultshim::Trial &trial : faultshim::trialsFor(steps)) {
            const Reply reply = answered(trial).first;
            const QString place = placeOfItem(folder->snapshot(), "Work", action, "a");
            const QByteArray where = trial.where() + " (" + steps[trial.failAt].call + " " +
                steps[trial.failAt].target + "): exit " + QByteArray::number(reply.exitCode) +
                ", " + reply.err + ", " + place.toUtf8();
            ++exitCodes[reply.exitCode];
            switch (reply.exitCode) {
            case 0:
                QVERIFY2(folder->snapshot() == changed, where.constData());
                break;
            case 1:
                QVERIFY2(place == WhereItWas, where.constData());
                QVERIFY2(heldLine(1) == "a" && heldLine(2) == "b", where.constData());
                QVERIFY2(reply.out.isEmpty(), where.constData());
                break;
            case 3:
                QVERIFY2(place == WhereItWent, where.constData());
                QVERIFY2(reply.err.contains("proj.dat"), where.constData());
                break;
            default:
                QFAIL(where.constData());
            }
            if (reply.exitCode != 1)
                QVERIFY2(heldLine(1) == "b", where.constData());
        }
        qInfo("I/O-error injection: %s in the window: %d steps, %d trials: exit 0 %d, exit 1 %d, "
              "exit 3 %d",
              QTest::currentDataTag(), int(steps.size()), int(faultshim::trialsFor(steps).size()),
              exitCodes.value(0), exitCodes.value(1), exitCodes.value(3));
        QVERIFY(exitCodes.value(1) > 0);
    }

    // Completing an item and then a command on a file other than the open
    // list: the command sets the open list aside with its undo steps, so
    // the item menu still offers to take the completion back, and Ctrl+Z does.
    void aCommandOnAnotherFileKeepsTheOpenListsUndo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("history of the open project") << QStringList {"history", "Home"};
        QTest::newRow("list of another project") << QStringList {"list", "Work"};
        QTest::newRow("done in another project") << QStringList {"done", "Work", "w"};
    }

    void aCommandOnAnotherFileKeepsTheOpenListsUndo()
    {
        QFETCH(QStringList, arguments);
        startWindow({{"Home", {"-----", "h1", "h2"}}, {"Work", {"-----", "w"}}});
        ItemListScreen *home = openList(0);
        QTRY_VERIFY(listTextHeld(*store));
        home->rows()->selectRow(0);
        onNextMenu(frame.get(), [](QMenu *menu) { chooseFromMenu(menu, ItemCompleted); });
        QTest::keyClick(home->rows(), Qt::Key_Return);
        QCOMPARE(heldLine(1), QString("^h1"));

        const Finished run = runCommand(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        QStringList entries;
        onNextMenu(frame.get(),
                   [&entries](QMenu *menu) { entries = chooseFromMenu(menu, ItemMenuDismissed); });
        QTest::keyClick(home->rows(), Qt::Key_Return);
        QVERIFY2(entries.contains(undoText(UndoText::Completed)), qPrintable(entries.join('|')));
        QCOMPARE(heldLine(1), QString("^h1"));
        QTest::keyClick(home->rows(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(heldLine(1), QString("h1"));
        QCOMPARE(store->projectRecord(0)->openCount, 2);
    }

    // Without XDG_RUNTIME_DIR the window keeps its lock and socket in a private
    // folder under the temporary folder; zorvane-cli looks for them there too.
    void withoutARuntimeFolderTheCommandStillReachesTheWindow()
    {
        const QString temporary = runFolder() + "/tmp";
        QVERIFY(QDir().mkpath(temporary));
        const EnvironmentChange noRuntimeFolder({{"XDG_RUNTIME_DIR", {}}, {"TMPDIR", temporary}});
        startWindow({{"Work", {"-----", "a"}}});
        const QString uid = QString::number(::getuid());
        QVERIFY(
            QFileInfo::exists(temporary + "/zorvane-" + uid + "/wx_zorvaneCls-" + uid + ".socket"));
        ItemListScreen *screen = openList(0);
        QTRY_VERIFY(listTextHeld(*store));
        QCOMPARE(runCommand({"add", "Work", "b"}).exitCode, 0);
        // Taken into the held text: the window carried it out.
        QCOMPARE(heldLine(2), QString("b"));
        closeList(screen);
        instance.reset();
    }

    // A progress window lets events through while the data folder is copied: a
    // command that arrives then is told to try again, so no line is added
    // halfway through a backup or under a restore that replaces its file.
    void commandDuringABackupOrRestoreWaitsForIt()
    {
        startWindow({{"Work", {"-----", "a"}}});
        Request add;
        add.command = Command::Add;
        add.dataDir = folder->dir();
        add.project = "Work";
        add.words = QStringList {"midway"};
        std::optional<WindowReply> midway;
        const auto askMidway = [&](const BackupProgress &) {
            if (!midway)
                midway = askInThisProcess(*store, *settings, add);
            return true;
        };
        const QTemporaryDir backups;
        QCOMPARE(backupToFolder(*store, backups.path(), askMidway).outcome,
                 BackupOutcome::Finished);
        QVERIFY(midway);
        QCOMPARE(midway->status, ReplyStatus::Retry);
        midway.reset();
        QCOMPARE(restoreFromFolder(*store, backups.path(), askMidway).outcome,
                 BackupOutcome::Finished);
        QVERIFY(midway);
        QCOMPARE(midway->status, ReplyStatus::Retry);
        QCOMPARE(utf16Lines(readBytes(folder->path("Work.txt"))), QStringList({"-----", "a"}));

        getProjectData(*store, projectList());
        QCOMPARE(runCommand({"add", "Work", "after"}).exitCode, 0);
        QCOMPARE(utf16Lines(readBytes(folder->path("Work.txt"))),
                 QStringList({"-----", "a", "after"}));
    }

    // A request asked again under its id (its first answer never arrived) is
    // answered as it was the first time, and not carried out again.
    void aRequestAskedAgainIsAnsweredAsTheFirstTime()
    {
        startWindow({{"Work", {"-----", "a"}}});
        Request done;
        done.command = Command::Done;
        done.dataDir = folder->dir();
        done.project = "Work";
        done.words = QStringList {"a"};
        done.id = QUuid::createUuid().toRfc4122();
        for (int time = 1; time <= 2; ++time) {
            const std::optional<WindowReply> answer = askInThisProcess(*store, *settings, done);
            QVERIFY(answer);
            QCOMPARE(answer->status, ReplyStatus::Answered);
            QCOMPARE(answer->reply.exitCode, 0);
            QCOMPARE(answer->reply.out, QByteArray("Completed: a\n"));
        }
        QCOMPARE(utf16Lines(readBytes(folder->path("Work_History.txt"))).size(), 1);
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {0, 1, 1}));
        // Under another id it is another request.
        done.id = QUuid::createUuid().toRfc4122();
        const std::optional<WindowReply> another = askInThisProcess(*store, *settings, done);
        QVERIFY(another);
        QCOMPARE(another->reply.exitCode, 1);
    }

    void newProjectThroughTheWindowAddsItsRowAndKeepsTheSelection()
    {
        startWindow({{"Home", {"-----"}}, {"Work", {"-----"}}});
        projectList()->rows()->selectRow(1);
        QCOMPARE(runCommand({"new-project", "Garden"}).out, "Created the project Garden\n");
        QCOMPARE(projectList()->rows()->rowCount(), 3);
        QCOMPARE(projectList()->rows()->selectedRow(), 1);
        QCOMPARE(store->projectRecord(2)->nameString(), "Garden");
        QCOMPARE(folder->projectsOnDisk(), QStringList({"Home", "Work", "Garden"}));
        const Finished again = runCommand({"new-project", "garden"});
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.err, "zorvane-cli: This project already exists.\n");
    }

    // Through the window: the backup is made of its store (what it shows is
    // on disk first), and after a restore the project list shows the
    // restored table, as after the Backup screen's restore.
    void backupAndRestoreGoThroughTheWindow()
    {
        startWindow({{"Home", {"-----", "h"}}, {"Work", {"-----", "a"}}});
        const QMap<QString, QByteArray> before = folder->snapshot();
        const QTemporaryDir backups;
        const Finished backup = runCommand({"backup", "--to", backups.path()});
        QCOMPARE(backup.exitCode, 0);
        QCOMPARE(backup.out, "Backup finished.\nBackup folder: " + backups.path() + "\n");
        QCOMPARE(folderFiles(backups.path()), before);

        QCOMPARE(runCommand({"new-project", "Garden"}).exitCode, 0);
        QCOMPARE(projectList()->rows()->rowCount(), 3);
        const Finished restore = runCommand({"restore", backups.path(), "--yes"});
        QCOMPARE(restore.exitCode, 0);
        QVERIFY2(restore.out.startsWith("Restore finished.\nBackup folder: " + backups.path()),
                 qPrintable(restore.out));
        QCOMPARE(projectList()->rows()->rowCount(), 2);
        QCOMPARE(store->table.projectCount, 2);
        QCOMPARE(folder->projectsOnDisk(), QStringList({"Home", "Work"}));
        // The window goes on with the restored table: a later change lands in it.
        QCOMPARE(runCommand({"add", "Work", "b"}).exitCode, 0);
        QCOMPARE(folder->countersOnDisk("Work").open, 2);
    }

    // The time of a backup through the window is the Last Backup of the
    // window's Backup screen: stored in the window's settings, not in those
    // of the command (here a settings folder of its own, without a store,
    // the data folder named by --data-dir).
    void backupThroughTheWindowIsTheLastBackupItsBackupScreenShows()
    {
        startWindow({{"Work", {"-----", "a"}}});
        pinClock(QDateTime(QDate::currentDate(), QTime(14, 7)));
        const auto unpin = qScopeGuard([] { unpinClock(); });
        // What the Backup screen shows, opened from the Options menu as a
        // user opens it and closed again with Escape.
        QString shown;
        const auto openBackupScreen = [this, &shown] {
            shown.clear();
            runOnceWhen(
                frame.get(),
                [this] {
                    auto *screen = qobject_cast<BackupScreen *>(frame->topScreen());
                    return screen && screen->isVisible() && !screen->isFinished();
                },
                [this, &shown] {
                    auto *screen = qobject_cast<BackupScreen *>(frame->topScreen());
                    shown = screen->lastBackupValue()->text();
                    QTest::keyClick(screen, Qt::Key_Escape);
                });
            onNextMenu(frame.get(), [](QMenu *menu) { chooseFromMenu(menu, CommandBackup); });
            QTest::keyClick(projectList()->rows(), Qt::Key_O, Qt::AltModifier);
            QTRY_COMPARE(frame->topScreen(), projectList());
        };
        openBackupScreen();
        QCOMPARE(shown, QStringLiteral("...."));

        const QTemporaryDir commandsConfig;
        QProcessEnvironment elsewhere;
        elsewhere.insert(QStringLiteral("XDG_CONFIG_HOME"), commandsConfig.path());
        const QTemporaryDir backups;
        const Finished backup =
            runCommand({"--data-dir", folder->dir(), "backup", "--to", backups.path()}, elsewhere);
        QCOMPARE(backup.exitCode, 0);
        QCOMPARE(backup.out, "Backup finished.\nBackup folder: " + backups.path() + "\n");
        openBackupScreen();
        QCOMPARE(shown, QDate::currentDate().toString("dd.MM.yyyy") + " 14:07");
        QCOMPARE(QDir(commandsConfig.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A restore would replace the file an open list shows and will write
    // back: it is refused until the list is closed.
    void restoreThroughTheWindowWaitsUntilNoListIsOpen()
    {
        startWindow({{"Work", {"-----", "a"}}});
        const QTemporaryDir backups;
        QCOMPARE(runCommand({"backup", "--to", backups.path()}).exitCode, 0);
        ItemListScreen *screen = openList(0);
        QTRY_VERIFY(listTextHeld(*store));
        const QMap<QString, QByteArray> before = folder->snapshot();
        const Finished refused = runCommand({"restore", backups.path(), "--yes"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("close it there and try again"), qPrintable(refused.err));
        QCOMPARE(folder->snapshot(), before);
        closeList(screen);
        QCOMPARE(runCommand({"restore", backups.path(), "--yes"}).exitCode, 0);
    }

    void commandOnAnotherDataDirectoryLeavesTheWindowsDataAlone()
    {
        startWindow({{"Work", {"-----", "a"}}});
        const CliFolder other(QList<ProjectFiles> {{"Work", {"-----"}}});
        const QMap<QString, QByteArray> before = folder->snapshot();
        QCOMPARE(runCommand({"--data-dir", other.dir(), "add", "Work", "elsewhere"}).exitCode, 0);
        QCOMPARE(utf16Lines(readBytes(other.path("Work.txt"))),
                 QStringList({"-----", "elsewhere"}));
        QCOMPARE(folder->snapshot(), before);
        QCOMPARE(store->dataDir, folder->dir());
        QCOMPARE(store->projectRecord(0)->openCount, 1);
    }

    // The one-writer rule under load: while the list is open in the window,
    // 100 additions and 100 completions arrive at once.
    void twoHundredCommandsAtOnceOnTheOpenListLoseNothing()
    {
        const int count = 100;
        startWindow({{"Work", QStringList {"-----"} + numberedLines("item", count)}});
        ItemListScreen *screen = openList(0);
        QTRY_VERIFY(listTextHeld(*store));
        for (const Finished &command : runCommands(additionsAndCompletions(count)))
            QVERIFY2(command.exitCode == 0, qPrintable(command.err));
        QCOMPARE(store->projectRecord(0)->openCount, count);
        closeList(screen);
        verifyNothingWasLost(*folder, count);
    }

    // The real programs: the window is killed after it carried a command
    // out and before its answer is sent. zorvane-cli, finding the connection
    // closed, asks again, and is answered as the window would have answered,
    // the command carried out once.
    void aWindowKilledBeforeItAnswersCarriedTheCommandOutOnce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("listLines");
        QTest::addColumn<int>("historyLines");
        QTest::addColumn<Counters>("counters");
        QTest::newRow("add") << QStringList {"add", "Work", "a line"} << QString()
                             << QStringList {"-----", "a", "a line"} << 0 << Counters {2, 0, 0};
        QTest::newRow("done") << QStringList {"done", "Work", "a"} << "Completed: a\n"
                              << QStringList {"-----"} << 1 << Counters {0, 1, 1};
    }

    void aWindowKilledBeforeItAnswersCarriedTheCommandOutOnce()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(QStringList, listLines);
        QFETCH(int, historyLines);
        QFETCH(Counters, counters);
        folder = folderInUse({{"Work", {"-----", "a"}}}, QDate::currentDate().day());
        QProcessEnvironment killedAtTheAnswer;
        killedAtTheAnswer.insert("LD_PRELOAD", preloadingTheFaultShim());
        killedAtTheAnswer.insert(faultshim::KillAtSendAfter, folder->path("Work.txt"));
        const std::unique_ptr<QProcess> window =
            startProgram(QStringLiteral(ZORVANE_BINARY), {}, killedAtTheAnswer);
        QVERIFY(window->waitForStarted(60000));
        // The socket the killed window leaves behind goes with the test.
        const auto socketGone = qScopeGuard([] { QFile::remove(SingleInstance::socketPath()); });
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::socketPath()), 60000);

        const Finished run = runCommand(arguments);
        QTRY_COMPARE_WITH_TIMEOUT(window->state(), QProcess::NotRunning, 60000);
        QCOMPARE(window->exitStatus(), QProcess::CrashExit);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, out);
        QCOMPARE(utf16Lines(readBytes(folder->path("Work.txt"))), listLines);
        QCOMPARE(utf16Lines(readBytes(folder->path("Work_History.txt"))).size(), historyLines);
        QCOMPARE(folder->countersOnDisk("Work"), counters);
    }

    // A window that dies with a request it has not read (the client asked
    // again between the answer it never got and the window's end, and the
    // connection waited to be accepted) never carried it out: the client is
    // told to ask again, not that the change may have been made.
    void aConnectionTheWindowNeverTookIsAskedAgain()
    {
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("socket")));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 4), 0);

        WindowAnswer answer;
        std::thread client([&] {
            answer = askWindow(QFile::decodeName(path), QByteArray(CommandTag) + "request", 30000);
        });
        // The request arrives and is never read; then the window is gone.
        const int taken = ::accept(listener, nullptr, nullptr);
        QVERIFY(taken >= 0);
        pollfd arrived {taken, POLLIN, 0};
        QCOMPARE(::poll(&arrived, 1, 30000), 1);
        ::close(taken);
        ::close(listener);
        client.join();
        QCOMPARE(int(answer.contact), int(WindowContact::Retry));
    }

    // zorvane-cli holds the lock while it works on the files: a window started
    // meanwhile waits for it, and starts once it is free.
    void windowStartedWhileTheLockIsHeldWaitsForIt()
    {
        folder = std::make_unique<CliFolder>(QList<ProjectFiles> {{"Work", {"-----"}}});
        writeSettingsStore({{"InstallDir", folder->dir()}});
        InstanceLock held(SingleInstance::lockPath());
        QVERIFY(held.tryLock() == InstanceLock::Outcome::Taken);
        const std::unique_ptr<QProcess> window = startProgram(QStringLiteral(ZORVANE_BINARY), {});
        QVERIFY(window->waitForStarted(60000));
        QVERIFY(!window->waitForFinished(1000));
        QVERIFY(!QFileInfo::exists(SingleInstance::socketPath()));
        held.unlock();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::socketPath()), 60000);
        QCOMPARE(runCommand({"add", "Work", "through the window"}).exitCode, 0);
        window->terminate();
        QVERIFY(window->waitForFinished(60000));
        QCOMPARE(window->exitCode(), 0);
        QCOMPARE(utf16Lines(readBytes(folder->path("Work.txt"))),
                 QStringList({"-----", "through the window"}));
    }

    // The real programs: a window started amid 200 commands waits for the lock
    // they take, and then answers those still to come.
    void windowStartedAmidTwoHundredCommandsLosesNothing()
    {
        const int count = 100;
        folder = folderInUse({{"Work", QStringList {"-----"} + numberedLines("item", count)}},
                             QDate::currentDate().day());
        const QList<QStringList> commands = additionsAndCompletions(count);
        std::vector<std::unique_ptr<QProcess>> processes;
        std::unique_ptr<QProcess> window;
        for (qsizetype i = 0; i < commands.size(); ++i) {
            if (i == commands.size() / 4)
                window = startProgram(QStringLiteral(ZORVANE_BINARY), {});
            processes.push_back(startProgram(QStringLiteral(ZORVANE_CLI_BINARY), commands[i]));
        }
        for (const auto &process : processes) {
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        // It is up once it listens (having waited for the lock, if it had to).
        QVERIFY(window->waitForStarted(60000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::socketPath()), 60000);
        QCOMPARE(window->state(), QProcess::Running);
        window->terminate();
        QVERIFY(window->waitForFinished(60000));
        QCOMPARE(window->exitCode(), 0);
        verifyNothingWasLost(*folder, count);
    }
};

ZORVANE_TEST_MAIN_WIDGETS(CliWindowTest)
#include "tst_cliwindow.moc"
