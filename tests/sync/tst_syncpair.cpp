#include "syncpair.h"

#include "app/application.h"
#include "core/settings.h"
#include "store/datadir.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "store/store.h"
#include "support/eventloop.h"
#include "support/itemplace.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/pagemodel/pagemodel.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>

#include <memory>

using namespace testsupport;
using synctest::SyncPair;

namespace {

constexpr int MeetMs = 60000;

// The .stignore the README tells the user to put into the shared folder on
// each machine: the program's temporary files, what a restore kept, the
// lines a merge keeps in doubt, the log.
constexpr QByteArrayView StIgnore =
    "// the temporary files of Zorvane's saves and copies\n"
    "*.txt.??????\n"
    "proj.dat.??????\n"
    "proj_events.dat.??????\n"
    ".zorvane-copy-*\n"
    "// what a restore kept, the lines a merge keeps in doubt, and the log: this machine's own\n"
    "restore-kept\n"
    ".zorvane-merge-doubts*\n"
    "Zorvane.log\n";

// The line the window's log gets once it has taken in what it found at its start.
constexpr QByteArrayView StartLookedAt = "changes from disk taken in";

QString sideName(SyncPair::Side side)
{
    return side == SyncPair::A ? QStringLiteral("A") : QStringLiteral("B");
}

}  // namespace

// Two machines, one set of lists: each side changes its own copy of the data
// folder while the two do not meet (the folder paused on both), then they
// meet. Afterwards every change of either side is on both, both folders are
// byte for byte the same, no conflict copy is left once the program ran on
// each, and proj.dat's records match the files, its counters a recount.
// One pair serves every case; each case works on projects of its own.
class TestSyncPair : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SyncPair> pair;

    QString dir(SyncPair::Side side) const { return pair->dataDir(side); }

    // zorvane-cli on the side's files (no window runs there), as its user
    // would run it; its exit code.
    int cli(SyncPair::Side side, const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(pair->machineEnvironment(side));
        process.start(QStringLiteral(ZORVANE_CLI_BINARY),
                      QStringList {QStringLiteral("--data-dir"), dir(side)} + arguments);
        if (!process.waitForFinished(30000))
            return -1;
        if (output)
            *output = process.readAllStandardOutput();
        if (process.exitCode() != 0)
            qWarning("zorvane-cli %s on %s: %s", qPrintable(arguments.join(u' ')),
                     qPrintable(sideName(side)), process.readAllStandardError().constData());
        return process.exitCode();
    }

    QStringList listLines(SyncPair::Side side, const QString &project) const
    {
        return utf16Lines(readBytes(dir(side) + u'/' + project + QStringLiteral(".txt")));
    }

    QStringList conflictCopies(SyncPair::Side side) const
    {
        return QDir(dir(side)).entryList({QStringLiteral("*.sync-conflict-*")}, QDir::Files);
    }

    // Every file of the folder but the sync engine's own (its folder marker and
    // the temporary files it keeps for a pull to resume) and the machine's own
    // log, with its bytes.
    QMap<QString, QByteArray> contents(SyncPair::Side side) const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(dir(side), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(dir(side)).relativeFilePath(path);
            const bool engines = name.startsWith(QStringLiteral(".stfolder")) ||
                (name.startsWith(QStringLiteral(".syncthing.")) &&
                 name.endsWith(QStringLiteral(".tmp"))) ||
                (name.startsWith(QStringLiteral("~syncthing~")) &&
                 name.endsWith(QStringLiteral(".tmp")));
            // The log and the lines a merge keeps in doubt are each machine's own.
            if (!engines && name != QStringLiteral("Zorvane.log") &&
                name != QStringLiteral(".zorvane-merge-doubts"))
                files.insert(name, readBytes(path));
        }
        return files;
    }

    int startsLookedAt(SyncPair::Side side) const
    {
        return int(readBytes(dir(side) + QStringLiteral("/Zorvane.log"))
                       .count(QByteArray(StartLookedAt.data(), StartLookedAt.size())));
    }

    // The program on the side, started as the desktop starts it and ended as
    // the user ends it, once its start has taken in what it found.
    void runProgram(SyncPair::Side side)
    {
        QProcess window;
        window.setProcessEnvironment(pair->machineEnvironment(side));
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        window.start(QStringLiteral(ZORVANE_BINARY), {QStringLiteral("--data-dir"), dir(side)});
        const int looked = startsLookedAt(side);
        QVERIFY(window.waitForStarted(10000));
        // The start's look at the folder is over: it says so in the log.
        QTRY_VERIFY_WITH_TIMEOUT(startsLookedAt(side) > looked, 10000);
        QVERIFY2(conflictCopies(side).isEmpty(), qPrintable(conflictCopies(side).join(u' ')));
        window.terminate();
        QVERIFY(window.waitForFinished(20000));
        QCOMPARE(window.exitCode(), 0);
    }

    // The two meet: every change goes across, the program runs on both
    // sides, and what it merged goes across again.
    void meet()
    {
        QVERIFY(pair->resume());
        QVERIFY2(pair->waitInSync(MeetMs), qPrintable(pair->why()));
        runProgram(SyncPair::A);
        runProgram(SyncPair::B);
        QVERIFY2(pair->waitInSync(MeetMs), qPrintable(pair->why()));
        checkBothSidesAgree();
    }

    void checkBothSidesAgree()
    {
        for (const SyncPair::Side side : {SyncPair::A, SyncPair::B})
            QVERIFY2(conflictCopies(side).isEmpty(), qPrintable(conflictCopies(side).join(u' ')));
        const QMap<QString, QByteArray> a = contents(SyncPair::A);
        const QMap<QString, QByteArray> b = contents(SyncPair::B);
        QCOMPARE(a.keys(), b.keys());
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            QVERIFY2(it.value() == b.value(it.key()), qPrintable(it.key()));
        checkTableMatchesTheFiles(SyncPair::A);
    }

    // Every record has its three files, and its open count is the list's.
    void checkTableMatchesTheFiles(SyncPair::Side side)
    {
        Store store(dir(side));
        getProjectData(store, nullptr);
        QVERIFY(store.table.projectCount > 0);
        for (int project = 0; project < store.table.projectCount; ++project) {
            const ProjectRecord *record = store.projectRecord(project);
            QVERIFY(record);
            const QString name = record->nameString();
            for (const QString &suffix :
                 {QString(), QStringLiteral("_History"), QStringLiteral("_Archive")})
                QVERIFY2(QFile::exists(dir(side) + u'/' + name + suffix + QStringLiteral(".txt")),
                         qPrintable(name + suffix));
            const int32_t counted = record->openCount;
            QCOMPARE(getListData(store, project, ListKindList), counted);
            releaseListText(store);
        }
    }

    // The two apart: what each side does now meets only in meet().
    void apart() { QVERIFY(pair->pause()); }

    // Each of `lines` is in the project's list on both sides once, each of
    // `gone` not at all.
    void bothHold(const QString &project, const QStringList &lines, const QStringList &gone = {})
    {
        for (const SyncPair::Side side : {SyncPair::A, SyncPair::B}) {
            const QStringList held = listLines(side, project);
            for (const QString &line : lines)
                QVERIFY2(held.count(line) == 1,
                         qPrintable(QStringLiteral("%1 on %2: %3 in %4")
                                        .arg(project, sideName(side), line, held.join(u'|'))));
            for (const QString &line : gone)
                QVERIFY2(!held.contains(line),
                         qPrintable(QStringLiteral("%1 on %2: %3 still in %4")
                                        .arg(project, sideName(side), line, held.join(u'|'))));
        }
    }

    QStringList projectsOf(SyncPair::Side side)
    {
        QByteArray output;
        [&] { QCOMPARE(cli(side, {QStringLiteral("projects")}, &output), 0); }();
        return QString::fromUtf8(output).split(u'\n');
    }

    void newProjectEverywhere(const QString &name)
    {
        QCOMPARE(cli(SyncPair::A, {QStringLiteral("new-project"), name}), 0);
        QVERIFY2(pair->waitInSync(MeetMs), qPrintable(pair->why()));
    }

private slots:
    void initTestCase()
    {
        pair = std::make_unique<SyncPair>();
        if (!pair->start())
            QSKIP(qPrintable(QStringLiteral("syncthing cannot start here: ") + pair->why()));
        // Each machine as the README sets it up: its .stignore (which a sync
        // engine does not hand on), and the log on, so that a test can read
        // when the window has looked at the folder.
        for (const SyncPair::Side side : {SyncPair::A, SyncPair::B}) {
            writeBytes(dir(side) + QStringLiteral("/.stignore"),
                       QByteArray(StIgnore.data(), StIgnore.size()));
            const QString config =
                pair->machineEnvironment(side).value(QStringLiteral("XDG_CONFIG_HOME"));
            QSettings machineSettings(config + QStringLiteral("/Wendrix/Zorvane.conf"),
                                      QSettings::IniFormat);
            machineSettings.setValue(SettingsKey::LoggingOption, 1);
        }
        const DataDirSetup setup = setUpDataDir(dir(SyncPair::A));
        QVERIFY2(setup.ok, qPrintable(setup.error));
        QVERIFY2(pair->waitInSync(MeetMs), qPrintable(pair->why()));
        checkBothSidesAgree();
    }

    void cleanupTestCase()
    {
        if (pair)
            pair->stop();
        pair.reset();
    }

    void eachSideAddsToOneList()
    {
        newProjectEverywhere(QStringLiteral("Shared"));
        apart();
        QCOMPARE(
            cli(SyncPair::A,
                {QStringLiteral("add"), QStringLiteral("Shared"), QStringLiteral("added on A")}),
            0);
        QCOMPARE(
            cli(SyncPair::B,
                {QStringLiteral("add"), QStringLiteral("Shared"), QStringLiteral("added on B")}),
            0);
        meet();
        bothHold(QStringLiteral("Shared"),
                 {QStringLiteral("added on A"), QStringLiteral("added on B")});
    }

    void eachSideAddsToAnotherList()
    {
        newProjectEverywhere(QStringLiteral("Left"));
        newProjectEverywhere(QStringLiteral("Right"));
        apart();
        QCOMPARE(cli(SyncPair::A,
                     {QStringLiteral("add"), QStringLiteral("Left"), QStringLiteral("left on A")}),
                 0);
        QCOMPARE(
            cli(SyncPair::B,
                {QStringLiteral("add"), QStringLiteral("Right"), QStringLiteral("right on B")}),
            0);
        meet();
        bothHold(QStringLiteral("Left"), {QStringLiteral("left on A")});
        bothHold(QStringLiteral("Right"), {QStringLiteral("right on B")});
    }

    void aNewProjectOnEachSide()
    {
        apart();
        QCOMPARE(cli(SyncPair::A, {QStringLiteral("new-project"), QStringLiteral("Alpha")}), 0);
        QCOMPARE(cli(SyncPair::B, {QStringLiteral("new-project"), QStringLiteral("Beta")}), 0);
        meet();
        for (const SyncPair::Side side : {SyncPair::A, SyncPair::B}) {
            const QString projects = projectsOf(side).join(u'\n');
            QVERIFY2(projects.contains(QStringLiteral("Alpha")) &&
                         projects.contains(QStringLiteral("Beta")),
                     qPrintable(projects));
            // Both can be used on either side.
            QCOMPARE(cli(side, {QStringLiteral("list"), QStringLiteral("Alpha")}), 0);
            QCOMPARE(cli(side, {QStringLiteral("list"), QStringLiteral("Beta")}), 0);
        }
    }

    void doneOnOneSideAddedOnTheOther()
    {
        newProjectEverywhere(QStringLiteral("Chores"));
        QCOMPARE(cli(SyncPair::A,
                     {QStringLiteral("add"), QStringLiteral("Chores"),
                      QStringLiteral("water the plants")}),
                 0);
        QVERIFY2(pair->waitInSync(MeetMs), qPrintable(pair->why()));
        apart();
        QCOMPARE(cli(SyncPair::A,
                     {QStringLiteral("done"), QStringLiteral("Chores"),
                      QStringLiteral("water the plants")}),
                 0);
        QCOMPARE(
            cli(SyncPair::B,
                {QStringLiteral("add"), QStringLiteral("Chores"), QStringLiteral("feed the cat")}),
            0);
        meet();
        // A done item leaves the list (a stored list holds no done line) and
        // is in the history, once, on both sides.
        bothHold(QStringLiteral("Chores"), {QStringLiteral("feed the cat")},
                 {QStringLiteral("water the plants"), QStringLiteral("^water the plants")});
        for (const SyncPair::Side side : {SyncPair::A, SyncPair::B}) {
            const QStringList history =
                utf16Lines(readBytes(dir(side) + QStringLiteral("/Chores_History.txt")));
            QCOMPARE(history.filter(QStringLiteral(" - x water the plants")).size(), 1);
        }
    }

    // Added to on one side is not untouched: the project stays, with what came.
    void deletedOnOneSideAddedToOnTheOther()
    {
        newProjectEverywhere(QStringLiteral("Doomed"));
        apart();
        {
            Store store(dir(SyncPair::A));
            getProjectData(store, nullptr);
            const int project = store.projectIndexOf(projectKey(QStringLiteral("Doomed")));
            QVERIFY(project != NoProject);
            removeProject(store, nullptr, project);
        }
        QCOMPARE(
            cli(SyncPair::B,
                {QStringLiteral("add"), QStringLiteral("Doomed"), QStringLiteral("still wanted")}),
            0);
        meet();
        bothHold(QStringLiteral("Doomed"), {QStringLiteral("still wanted")});
        for (const SyncPair::Side side : {SyncPair::A, SyncPair::B})
            QVERIFY(projectsOf(side).join(u'\n').contains(QStringLiteral("Doomed")));
    }

    // The window open on B shows what A adds within two seconds of A's
    // command; an item then added in the window keeps both.
    void windowOnTheOtherSideFollows()
    {
        newProjectEverywhere(QStringLiteral("Desk"));
        pinDisplayDpi(96, 96);
        Settings settings;
        settings.dataDir = dir(SyncPair::B);
        Store store(dir(SyncPair::B));
        std::unique_ptr<Frame> frame = startProgram(store, settings);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        auto *projects = qobject_cast<ProjectListScreen *>(frame->topScreen());
        QVERIFY(projects);
        const int desk = store.projectIndexOf(projectKey(QStringLiteral("Desk")));
        QVERIFY(desk != NoProject);
        auto items = std::make_unique<ItemListScreen>(store, desk);
        frame->openScreen(items.get());
        QVERIFY(listTextHeld(store));
        const auto heldHas = [&store](const QString &text) {
            for (int line = 0; line < listLineCount(store); ++line) {
                if (getListItem(store, line) == text)
                    return true;
            }
            return false;
        };

        QCOMPARE(
            cli(SyncPair::A,
                {QStringLiteral("add"), QStringLiteral("Desk"), QStringLiteral("sent from A")}),
            0);
        QElapsedTimer sinceA;
        sinceA.start();
        // What A's sync engine does a moment after the write.
        pair->scan(SyncPair::A);
        QTRY_VERIFY_WITH_TIMEOUT(heldHas(QStringLiteral("sent from A")), 2000);
        QVERIFY(sinceA.elapsed() <= 2000);
        bool shown = false;
        for (int row = 0; row < items->rows()->rowCount(); ++row) {
            const std::optional<int> line = rowToLine(store, row);
            shown = shown || (line && getListItem(store, *line) == QStringLiteral("sent from A"));
        }
        QVERIFY(shown || store.page.lastPage > 0);

        // An action in the window: an item added through the entry dialog.
        runOnceWhen(
            this, [&frame] { return qobject_cast<EntryDialog *>(frame->topScreen()) != nullptr; },
            [&frame] {
                auto *edit = frame->topScreen()->findChild<QLineEdit *>();
                QTest::keyClicks(edit, QStringLiteral("typed on B"));
                QTest::keyClick(edit, Qt::Key_Return);
            });
        items->command(CommandAddItem);
        QTRY_VERIFY(heldHas(QStringLiteral("typed on B")));
        items->command(CommandDone);
        frame->closeScreen(items.get());
        items.reset();
        frame->closeProgram();
        frame.reset();

        QVERIFY2(pair->waitInSync(MeetMs), qPrintable(pair->why()));
        checkBothSidesAgree();
        bothHold(QStringLiteral("Desk"),
                 {QStringLiteral("sent from A"), QStringLiteral("typed on B")});
    }
};

ZORVANE_TEST_MAIN_WIDGETS(TestSyncPair)
#include "tst_syncpair.moc"
