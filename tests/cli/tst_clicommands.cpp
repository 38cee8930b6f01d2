#include "clifolder.h"

#include "cli/commands.h"
#include "cli/protocol.h"
#include "cli/replyjournal.h"
#include "cli/runner.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/version.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace clitest;
using namespace testsupport;
using namespace Qt::StringLiterals;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList &arguments)
{
    const Reply reply = runCommandLine(arguments);
    return {reply.exitCode, QString::fromUtf8(reply.out), QString::fromUtf8(reply.err)};
}

ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QStringList lines(const QString &text)
{
    QStringList all = text.split(QLatin1Char('\n'));
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

// What the item list writes for the same change: the list loaded, the store's
// operations on it, the list written back, the daily reset and the table saved.
void changeAsTheItemListDoes(const QString &dataDir, const std::function<void(Store &)> &operations)
{
    Settings settings;
    settings.dataDir = dataDir;
    readSettings(settings);
    Store store(settings.dataDir);
    getProjectData(store, nullptr);
    getListData(store, 0, ListKindList);
    operations(store);
    writeListData(store, 0);
    checkDailyStatistics(store, settings);
    saveProjectData(store);
}

using Snapshot = QMap<QString, QByteArray>;

const QStringList Work = {"-----", "call bank", QStringLiteral("\u00B1pay rent"), "tidy desk",
                          "call"};

}  // namespace

class CliCommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CliFolder> folder;

    // The folder becomes the settings store's InstallDir; currDay is today's
    // day unless said otherwise, so no daily reset runs.
    void use(const QList<ProjectFiles> &projects, int currDay = 5)
    {
        folder = std::make_unique<CliFolder>(projects);
        writeSettingsStore({{"InstallDir", folder->dir()}, {"currDay", currDay}});
    }
    QByteArray listOf(const QString &project) const
    {
        return readBytes(folder->path(project + ".txt"));
    }

private slots:
    void initTestCase() { useTestRuntimeFolder(); }

    void init() { pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7))); }

    void cleanup()
    {
        folder.reset();
        removeSettingsStore();
        unpinClock();
    }

    void commandLineMistakesAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no command") << QStringList {} << "no command given";
        QTest::newRow("unknown command") << QStringList {"frob"} << "unknown command \"frob\"";
        QTest::newRow("list without project") << QStringList {"list"} << "the project is missing";
        QTest::newRow("list of two projects")
            << QStringList {"list", "Work", "Home"} << "only one project is taken";
        QTest::newRow("add without text")
            << QStringList {"add", "Work"} << "the item's text is missing";
        QTest::newRow("done without item") << QStringList {"done", "Work"} << "the item is missing";
        QTest::newRow("import without file")
            << QStringList {"import", "Work"} << "a project and a file are needed";
        QTest::newRow("projects with an argument")
            << QStringList {"projects", "Work"} << "projects takes no arguments";
        QTest::newRow("new-project without name")
            << QStringList {"new-project"} << "the project's name is missing";
        QTest::newRow("backlog and active") << QStringList {"list", "Work", "--backlog", "--active"}
                                            << "--backlog and --active exclude each other";
        QTest::newRow("page 0") << QStringList {"list", "Work", "--page", "0"}
                                << "--page takes a number from 1";
        QTest::newRow("page without value")
            << QStringList {"list", "Work", "--page"} << "--page needs a value";
        QTest::newRow("an option of another command")
            << QStringList {"add", "Work", "x", "--page=2"} << "unknown option --page=2";
        QTest::newRow("a date that is none")
            << QStringList {"history", "Work", "--since", "5.3."} << "--since takes a date";
        QTest::newRow("json import") << QStringList {"import", "Work", "f", "--format", "json"}
                                     << "--format takes text or csv";
        QTest::newRow("unknown export format")
            << QStringList {"export", "Work", "--format=xml"} << "--format takes text, csv or json";
        QTest::newRow("a command's option before the command")
            << QStringList {"--page", "2", "list", "Work"} << "--page goes after the command";
        QTest::newRow("unknown short option")
            << QStringList {"list", "Work", "-x"} << "unknown option -x";
    }

    void commandLineMistakesAreUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        use({{"Work", Work}});
        const Snapshot before = folder->snapshot();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("zorvane-cli: " + problem), qPrintable(run.err));
        QVERIFY(run.err.contains("usage: zorvane-cli"));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(folder->snapshot(), before);
    }

    void helpNamesEveryCommandAndVersionIsTheProgramsOwn()
    {
        for (const char *asked : {"--help", "-h", "help"}) {
            const CliRun run = cli({asked});
            QCOMPARE(run.exitCode, 0);
            for (const char *command :
                 {"projects", "list PROJECT", "add PROJECT", "done PROJECT", "move-to-end PROJECT",
                  "archive PROJECT", "history PROJECT", "export PROJECT", "import PROJECT",
                  "new-project NAME", "--data-dir DIR", "--version"})
                QVERIFY2(run.out.contains(QLatin1String(command)), command);
        }
        const CliRun version = cli({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("zorvane-cli %1\n").arg(ZorvaneVersionText));
    }

    void projectsShowsTheCountersAsTheProjectList_data()
    {
        QTest::addColumn<int>("currDay");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today") << 5
                               << "Home  Items: 2  Completed: 3  (Today: 1)\n"
                                  "Work  Items: 4  Completed: 0  (Today: 0)\n";
        QTest::newRow("before the first reset of a new day")
            << 4
            << "Home  Items: 2  Completed: 3  (Today: 0)\n"
               "Work  Items: 4  Completed: 0  (Today: 0)\n";
    }

    void projectsShowsTheCountersAsTheProjectList()
    {
        QFETCH(int, currDay);
        QFETCH(QString, expected);
        use({{"Home", {"-----", "a", "b"}, 3, 1}, {"Work", Work}}, currDay);
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"projects"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        QCOMPARE(folder->snapshot(), before);
    }

    void listNumbersTheItemsAndShowsTheirMarks_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        const QStringList backlog = {" 1   b one", " 2 x b done",
                                     QStringLiteral(" 3 \u00B1 b review")};
        const QStringList active = {" 4   a one", " 5   a two"};
        QTest::newRow("whole list")
            << QStringList {} << backlog + QStringList {"     -----"} + active;
        QTest::newRow("backlog") << QStringList {"--backlog"} << backlog;
        QTest::newRow("active") << QStringList {"--active"} << active;
        QTest::newRow("first page")
            << QStringList {"--page", "1"} << backlog + QStringList {"     -----"} + active;
    }

    void listNumbersTheItemsAndShowsTheirMarks()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        use({{"Work",
              {"b one", "^b done", QStringLiteral("\u00B1b review"), "-----", "a one", "a two"}}});
        const CliRun run = cli(QStringList {"list", "Work"} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lines(run.out), expected);
    }

    void listPagesCountTheMarkerAsARow()
    {
        use({{"Work", QStringList {"-----"} + numberedLines("a", 25)}});
        const CliRun second = cli({"list", "work", "--page=2"});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(lines(second.out).size(), 6);
        QCOMPARE(lines(second.out).first(), "20   a 20");
        QCOMPARE(lines(second.out).last(), "25   a 25");
        const CliRun third = cli({"list", "Work", "--page", "3"});
        QCOMPARE(third.exitCode, 1);
        QCOMPARE(third.err, "zorvane-cli: Work has 2 pages of 20 lines\n");
    }

    // An append is one write at the end of a file as the program writes it;
    // any other list is loaded, added to and written back, as the item list would.
    void addAppendsTheItemAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("listFile");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("appendedInPlace");
        QTest::addColumn<int>("open");
        const QByteArray list = utf16File({"-----", "a"});
        const QByteArray added = utf16File({"-----", "a", "b"});
        const QByteArray written = added + QByteArray(2, '\0');
        QTest::newRow("as created or appended") << list << added << true << 2;
        QTest::newRow("as written back, ending in U+0000")
            << list + QByteArray(2, '\0') << added << true << 2;
        QTest::newRow("8-bit text edited by hand")
            << QByteArray("-----\r\na\r\n") << written << false << 2;
        QTest::newRow("last line without line break") << list.chopped(4) << written << false << 2;
        // The load finds no item, as the item list would, and counts from there.
        QTest::newRow("no list file")
            << QByteArray() << utf16File({"-----", "b"}) + QByteArray(2, '\0') << false << 1;
    }

    void addAppendsTheItemAtTheEnd()
    {
        QFETCH(QByteArray, listFile);
        QFETCH(QByteArray, expected);
        QFETCH(bool, appendedInPlace);
        QFETCH(int, open);
        use({{"Work", {"-----", "a"}}});
        const QString path = folder->path("Work.txt");
        if (listFile.isEmpty())
            QFile::remove(path);
        else
            writeBytes(path, listFile);
        const ino_t before = inodeOf(path);
        const ino_t tableBefore = inodeOf(folder->path("proj.dat"));

        const CliRun run = cli({"add", "Work", "b"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(listOf("Work"), expected);
        QCOMPARE(inodeOf(path) == before, appendedInPlace);
        // The count is written in place too, where the table is as the file holds it.
        QCOMPARE(inodeOf(folder->path("proj.dat")) == tableBefore, appendedInPlace);
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {open, 0, 0}));
    }

    void addTakesTheTextAsTheEntryDialog_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("cutNoted");
        const QString smiley = QStringLiteral("\U0001F600");
        QTest::newRow("120 characters")
            << QStringList {QString(120, 'x')} << QString(98, 'x') << true;
        QTest::newRow("a surrogate pair across the cut")
            << QStringList {QString(97, 'x') + smiley} << QString(97, 'x') << true;
        QTest::newRow("a surrogate pair that fits")
            << QStringList {QString(96, 'x') + smiley} << QString(96, 'x') + smiley << false;
        QTest::newRow("words") << QStringList {"call", "the", "bank"} << "call the bank" << false;
        QTest::newRow("tab and line break")
            << QStringList {"tab\there", "line\nbreak"} << "tab here line break" << false;
        QTest::newRow("beginning with the done mark")
            << QStringList {"^caret"} << " ^caret" << false;
    }

    void addTakesTheTextAsTheEntryDialog()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, stored);
        QFETCH(bool, cutNoted);
        use({{"Work", {"-----"}}});
        const CliRun run = cli(QStringList {"add", "Work"} + words);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listOf("Work"), utf16File({"-----", stored}));
        QCOMPARE(run.err.contains("was cut to its first"), cutNoted);
    }

    void completionsWriteWhatTheItemListWrites_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::function<void(Store &)>>("operations");
        QTest::addColumn<QString>("said");
        using Ops = std::function<void(Store &)>;
        QTest::newRow("done by number")
            << QStringList {"done", "Work", "1"}
            << Ops([](Store &store) { removeString(store, 1, 0, 0); }) << "Completed: call bank";
        QTest::newRow("done by text, ignoring case")
            << QStringList {"done", "Work", "BANK"}
            << Ops([](Store &store) { removeString(store, 1, 0, 0); }) << "Completed: call bank";
        QTest::newRow("done of the item named exactly")
            << QStringList {"done", "Work", "call"}
            << Ops([](Store &store) { removeString(store, 4, 0, 0); }) << "Completed: call";
        QTest::newRow("done of a review item")
            << QStringList {"done", "Work", "2"}
            << Ops([](Store &store) { removeString(store, 2, 0, 0); }) << "Completed: pay rent";
        QTest::newRow("move to end") << QStringList {"move-to-end", "Work", "tidy", "desk"}
                                     << Ops([](Store &store) { removeString(store, 3, 0, 1); })
                                     << "Moved to the end: tidy desk";
        QTest::newRow("archive") << QStringList {"archive", "Work", "2"}
                                 << Ops([](Store &store) { archiveListItem(store, 2, 0); })
                                 << "Archived: pay rent";
        QTest::newRow("several numbers of one listing")
            << QStringList {"done", "Work", "3", "1", "3"} << Ops([](Store &store) {
                   removeString(store, 3, 0, 0);
                   removeString(store, 1, 0, 0);
               })
            << "Completed: tidy desk\nCompleted: call bank";
    }

    void completionsWriteWhatTheItemListWrites()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::function<void(Store &)>, operations);
        QFETCH(QString, said);
        const QList<ProjectFiles> projects = {{"Work", Work, 3, 1}, {"Home", {"-----", "h"}}};
        const CliFolder byTheItemList(projects);
        use(projects);
        changeAsTheItemListDoes(byTheItemList.dir(), operations);

        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, said + '\n');
        QCOMPARE(folder->snapshot(), byTheItemList.snapshot());
        QVERIFY(folder->snapshot().value("Work_History.txt").size() > 2);
    }

    void badItemsAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("beyond the last item")
            << QStringList {"done", "Work", "7"} << "Work has no item 7 (its items are 1 to 6)";
        QTest::newRow("a done item")
            << QStringList {"done", "Work", "2"} << "item 2 of Work is already done: \"b done\"";
        QTest::newRow("an empty line")
            << QStringList {"archive", "Work", "3"} << "item 3 of Work is an empty line";
        QTest::newRow("a good number beside a done item")
            << QStringList {"done", "Work", "1", "2"} << "item 2 of Work is already done";
        QTest::newRow("no open item holds the text")
            << QStringList {"done", "Work", "bank"} << "no open item of Work holds \"bank\"";
        QTest::newRow("a number 0 is a text")
            << QStringList {"done", "Work", "0"} << "no open item of Work holds \"0\"";
        QTest::newRow("the text of a done item")
            << QStringList {"done", "Work", "b done"} << "no open item of Work holds \"b done\"";
        QTest::newRow("more than one item holds it")
            << QStringList {"move-to-end", "Work", "call"}
            << "2 open items of Work hold \"call\": 4 \"a1 call\", 5 \"a2 call\"";
        QTest::newRow("unknown project")
            << QStringList {"add", "Garden", "x"} << "there is no project named \"Garden\"";
        QTest::newRow("an empty text")
            << QStringList {"add", "Work", ""} << "the item text is empty";
    }

    void badItemsAreRefusedAndChangeNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        use({{"Work", {"b1", "^b done", "", "-----", "a1 call", "a2 call", "a3"}}});
        const Snapshot before = folder->snapshot();
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("zorvane-cli: " + problem), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(folder->snapshot(), before);
    }

    void aNumberListedBeforeAWriteBackIsRefused()
    {
        use({{"Work", {"-----", "a", "b", "c", "d", "e"}}});
        QCOMPARE(cli({"list", "Work"}).exitCode, 0);
        // One command takes several numbers of one listing.
        QCOMPARE(cli({"done", "Work", "1", "2"}).out, "Completed: a\nCompleted: b\n");

        // The list was written back without a and b: 3 is "e" now, not the "c" listed.
        const Snapshot before = folder->snapshot();
        const CliRun stale = cli({"done", "Work", "3"});
        QCOMPARE(stale.exitCode, 1);
        QVERIFY2(stale.err.contains("item 3 of Work is no longer the item that was listed"),
                 qPrintable(stale.err));
        QCOMPARE(folder->snapshot(), before);
        // 5 was listed and is gone now: refused the same way, not as out of range.
        const CliRun gone = cli({"done", "Work", "5"});
        QCOMPARE(gone.exitCode, 1);
        QVERIFY2(gone.err.contains("item 5 of Work is no longer the item that was listed"),
                 qPrintable(gone.err));
        QCOMPARE(folder->snapshot(), before);

        QCOMPARE(cli({"list", "Work"}).out, "     -----\n 1   c\n 2   d\n 3   e\n");
        QCOMPARE(cli({"done", "Work", "3"}).out, "Completed: e\n");
        // Appended items do not move the numbers listed before them.
        QCOMPARE(cli({"add", "Work", "f"}).exitCode, 0);
        QCOMPARE(cli({"done", "Work", "1"}).out, "Completed: c\n");
        QCOMPARE(listOf("Work"), utf16File({"-----", "d", "f"}) + QByteArray(2, '\0'));
    }

    void historySinceADate_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<int>("firstShown");
        QTest::newRow("the whole history") << QString() << 0;
        QTest::newRow("this year") << "2026-01-01" << 2;
        QTest::newRow("last day of last year") << "2025-12-31" << 1;
        QTest::newRow("yesterday") << "yesterday" << 3;
        QTest::newRow("today") << "today" << 5;
    }

    void historySinceADate()
    {
        QFETCH(QString, since);
        QFETCH(int, firstShown);
        pinClock(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
        use({{"Work", {"-----"}}});
        const QStringList history = {
            "20.12,09:00 - x before the turn of the year", "31.12,23:59 - x the last of the year",
            "01.01,00:01 - x the first of the year", "09.01,08:00 - a archived yesterday",
            "09.01,08:00 - x archived yesterday"};
        writeBytes(folder->path("Work_History.txt"), utf16File(history));
        QStringList arguments = {"history", "Work"};
        if (!since.isEmpty())
            arguments << "--since" << since;
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lines(run.out), history.mid(firstShown));
    }

    void exportWritesTextCsvAndJson()
    {
        use({{"Work", {"b, with comma", "-----", "a \"quoted\"", "^gone"}}});
        QCOMPARE(cli({"export", "Work"}).out, "b, with comma\na \"quoted\"\n");
        const CliRun csv = cli({"export", "Work", "--format", "csv"});
        QCOMPARE(csv.exitCode, 0);
        QCOMPARE(csv.out,
                 "number,part,state,text\r\n"
                 "1,backlog,open,\"b, with comma\"\r\n"
                 "2,active,open,\"a \"\"quoted\"\"\"\r\n"
                 "3,active,done,gone\r\n");
        const QJsonObject json =
            QJsonDocument::fromJson(cli({"export", "Work", "--format=json"}).out.toUtf8()).object();
        QCOMPARE(json.value("project").toString(), "Work");
        const QJsonArray items = json.value("items").toArray();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].toObject().value("part").toString(), "backlog");
        QCOMPARE(items[1].toObject().value("text").toString(), "a \"quoted\"");
        QCOMPARE(items[2].toObject().value("number").toInt(), 3);
        QCOMPARE(items[2].toObject().value("state").toString(), "done");
    }

    void importAppendsTheItemsOfAFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("one item a line") << "items.txt" << QByteArray("one\r\ntwo\n\n  \nthree")
                                         << QStringList {"one", "two", "three"};
        QTest::newRow("UTF-16 with its byte-order mark")
            << "items.txt" << utf16File({"x", QStringLiteral("\u00E9t\u00E9")})
            << QStringList {"x", QStringLiteral("\u00E9t\u00E9")};
        QTest::newRow("CSV with a text column")
            << "items.csv"
            << QByteArray("number,part,state,text\r\n1,active,open,\"a, b\"\r\n"
                          "2,active,done,gone\r\n3,backlog,review,\"say \"\"hi\"\"\"\r\n")
            << QStringList {"a, b", "say \"hi\""};
        QTest::newRow("CSV without header")
            << "items.csv" << QByteArray("alpha,1\nbeta,2\n") << QStringList {"alpha", "beta"};
        QTest::newRow("a quoted line break becomes a blank")
            << "items.csv" << QByteArray("\"two\nlines\"\n") << QStringList {"two lines"};
        QTest::newRow("a line longer than an entry is cut")
            << "items.txt" << QByteArray(120, 'y') << QStringList {QString(98, 'y')};
    }

    void importAppendsTheItemsOfAFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, items);
        use({{"Work", {"-----", "kept"}}});
        const QString file = runFolder() + "/" + fileName;
        writeBytes(file, bytes);
        const CliRun run = cli({"import", "Work", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QStringLiteral("Imported %1 %2 into Work\n")
                     .arg(items.size())
                     .arg(items.size() == 1 ? "item" : "items"));
        QCOMPARE(listOf("Work"), utf16File(QStringList {"-----", "kept"} + items));
        QCOMPARE(folder->countersOnDisk("Work").open, 1 + items.size());
    }

    void exportedCsvImportsAsTheSameItems()
    {
        use({{"Work", {"b, one", "-----", "a \"two\"", "^done"}}, {"Home", {"-----"}}});
        const QString file = runFolder() + "/work.csv";
        writeBytes(file, cli({"export", "Work", "--format", "csv"}).out.toUtf8());
        QCOMPARE(cli({"import", "Home", file}).exitCode, 0);
        QCOMPARE(listOf("Home"), utf16File({"-----", "b, one", "a \"two\""}));
    }

    void importOfAFileWithoutItemsFails_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing file") << "" << QByteArray() << "cannot read";
        QTest::newRow("not UTF-8") << "bad.txt" << QByteArray("caf\xE9\n") << "cannot import";
        QTest::newRow("unclosed quote")
            << "bad.csv" << QByteArray("\"open,\nrest\n") << "cannot import";
        QTest::newRow("empty file") << "empty.txt" << QByteArray() << "holds no items";
        QTest::newRow("blank lines only")
            << "blank.txt" << QByteArray("\n  \r\n") << "holds no items";
    }

    void importOfAFileWithoutItemsFails()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        use({{"Work", {"-----"}}});
        QString file = runFolder() + "/missing.txt";
        if (!fileName.isEmpty()) {
            file = runFolder() + "/" + fileName;
            writeBytes(file, bytes);
        }
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"import", "Work", file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("zorvane-cli: ") && run.err.contains(problem),
                 qPrintable(run.err));
        QCOMPARE(folder->snapshot(), before);
    }

    void newProjectRefusesWhatTheWindowRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a colon") << "a:b"
                                 << "Not allowed: < > : \" / \\ | ? *";
        QTest::newRow("a dot at the end") << "dot."
                                          << "No dot or blank at the end.";
        QTest::newRow("a device name") << "lpt1.txt"
                                       << "This name is reserved.";
        QTest::newRow("a language file's name") << "lg_FR"
                                                << "This name is reserved.";
        QTest::newRow("an existing project, ignoring case") << "work"
                                                            << "This project already exists.";
        QTest::newRow("a bidi override") << u"ab\u202Ec"_s << "No invisible characters.";
        QTest::newRow("a blank at the start") << " Garden"
                                              << "No blank at the start.";
        QTest::newRow("empty") << ""
                               << "the project name is empty";
    }

    void newProjectRefusesWhatTheWindowRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        use({{"Work", {"-----"}}});
        const Snapshot before = folder->snapshot();
        const CliRun run = cli({"new-project", name});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "zorvane-cli: " + refusal + '\n');
        QCOMPARE(folder->snapshot(), before);
    }

    void newProjectCreatesTheFilesAndTheRecord()
    {
        use({{"Work", {"-----"}}});
        const QString longName = QString(40, 'g') + "arden";
        const CliRun run = cli({"new-project", longName});
        QCOMPARE(run.exitCode, 0);
        const QString name = QString(39, 'g');
        QCOMPARE(run.out, "Created the project " + name + '\n');
        QCOMPARE(folder->projectsOnDisk(), QStringList({"Work", name}));
        QCOMPARE(readBytes(folder->path(name + ".txt")), utf16File({"-----"}));
        QCOMPARE(readBytes(folder->path(name + "_History.txt")), utf16File({}));
        QCOMPARE(cli({"add", name, "first"}).exitCode, 0);
        QCOMPARE(folder->countersOnDisk(name), (Counters {1, 0, 0}));
    }

    void completingOnANewDayResetsTheDailyCountFirst()
    {
        use({{"Work", {"-----", "a", "b"}, 7, 4}}, 4);
        QCOMPARE(cli({"done", "Work", "a"}).exitCode, 0);
        QCOMPARE(folder->countersOnDisk("Work"), (Counters {1, 8, 1}));
        QCOMPARE(openSettingsKey()->value("currDay").toInt(), 5);
    }

    void withoutADataDirectoryNothingIsDone()
    {
        use({{"Work", {"-----"}}});
        removeSettingsStore();
        const CliRun none = cli({"projects"});
        QCOMPARE(none.exitCode, 1);
        QVERIFY(none.err.startsWith("zorvane-cli: no data directory is set"));
        const CliRun missing = cli({"--data-dir", folder->path("missing"), "projects"});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.err.contains("does not exist"));
        QCOMPARE(cli({"list", "Work", "--data-dir", folder->dir()}).exitCode, 0);

        // A folder that was never set up gets no "proj.dat" and no list of its own.
        const QTemporaryDir other;
        writeBytes(other.filePath("notes.txt"), "mine\n");
        const CliRun foreign = cli({"--data-dir", other.path(), "add", "Home", "x"});
        QCOMPARE(foreign.exitCode, 1);
        QVERIFY2(foreign.err.contains("holds no Zorvane data"), qPrintable(foreign.err));
        QCOMPARE(QDir(other.path()).entryList(QDir::Files), QStringList {"notes.txt"});
        // Set up but never saved by the window: the starter lists, no "proj.dat" yet.
        writeBytes(other.filePath("Home.txt"), utf16File({"-----", "h"}));
        QCOMPARE(cli({"--data-dir", other.path(), "list", "Home"}).out, "     -----\n 1   h\n");
    }

    // The lock the window takes keeps commands apart: one waits while it is held.
    void aCommandWaitsWhileTheLockIsHeld()
    {
        use({{"Work", {"-----"}}});
        QLockFile held(instanceLockPath());
        QVERIFY(held.tryLock(0));
        CliRun run;
        std::thread command([&run] { run = cli({"add", "Work", "waited"}); });
        QTest::qSleep(300);
        QCOMPARE(listOf("Work"), utf16File({"-----"}));
        held.unlock();
        command.join();
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listOf("Work"), utf16File({"-----", "waited"}));
    }

    // The replies of the latest changing requests are kept, and no more; a
    // journal that cannot be read answers for none and is replaced.
    // Home's closing write failed in the window, and its change waits: a
    // command on Home's list writes that change first, or refuses when it
    // still cannot be written; either way the change is never lost.
    void aCommandOnAListThatWaitsToBeSavedKeepsItsChange_data()
    {
        QTest::addColumn<bool>("writableAgain");
        QTest::newRow("the file can be written again") << true;
        QTest::newRow("the file still cannot be written") << false;
    }

    void aCommandOnAListThatWaitsToBeSavedKeepsItsChange()
    {
        QFETCH(bool, writableAgain);
        use({{"Home", {"-----", "h"}}, {"Work", {"-----", "w"}}});
        Settings settings;
        settings.dataDir = folder->dir();
        readSettings(settings);
        Store store(settings.dataDir);
        getProjectData(store, nullptr);
        setListWritesInBackground(store, true);
        QVERIFY(openListData(store, 0) > 0);
        addStringToEnd(store, 0, "for home");
        const QString homeList = folder->path("Home.txt");
        QVERIFY(QFile::remove(homeList));
        QVERIFY(QDir().mkpath(homeList + "/keep"));
        QVERIFY(closeListText(store, 0));
        finishListWrites(store);
        QVERIFY(listWaitsToBeSaved(store, projectKey("Home")));
        if (writableAgain)
            QVERIFY(QDir(homeList).removeRecursively());

        Request add;
        add.command = Command::Add;
        add.project = "Home";
        add.words = {"from", "cli"};
        const Reply reply = runRequest(store, settings, add);

        if (writableAgain) {
            QCOMPARE(reply.exitCode, int(ExitOk));
            QVERIFY(!listWaitsToBeSaved(store, projectKey("Home")));
            QCOMPARE(readBytes(homeList),
                     utf16File({"-----", "h", "for home", "from cli"}) + QByteArray(2, '\0'));
        } else {
            QVERIFY(reply.exitCode != int(ExitOk));
            QCOMPARE(QString::fromUtf8(reply.err),
                     "zorvane-cli: the list of Home could not be saved in the window and still "
                     "cannot be written (" +
                         homeList + ")\n");
            QVERIFY(listWaitsToBeSaved(store, projectKey("Home")));
            QVERIFY(QDir(homeList).removeRecursively());
            QVERIFY(writeBackUnsavedLists(store));
            QCOMPARE(readBytes(homeList),
                     utf16File({"-----", "h", "for home"}) + QByteArray(2, '\0'));
        }
        setListWritesInBackground(store, false);
    }

    void theJournalKeepsTheLatestReplies()
    {
        QFile::remove(instanceJournalPath());
        const auto idOf = [](int i) { return "request " + QByteArray::number(i); };
        const int recorded = JournalledReplies + 10;
        for (int i = 0; i < recorded; ++i)
            QVERIFY(journalReply(idOf(i), {i % 2, "out " + QByteArray::number(i), "err"}));
        QVERIFY(!journalledReply(idOf(9)));
        for (const int i : {10, recorded - 1}) {
            const std::optional<Reply> kept = journalledReply(idOf(i));
            QVERIFY(kept);
            QCOMPARE(kept->exitCode, i % 2);
            QCOMPARE(kept->out, "out " + QByteArray::number(i));
            QCOMPARE(kept->err, "err");
        }
        QVERIFY(!journalledReply({}));

        writeBytes(instanceJournalPath(), "not a journal");
        QVERIFY(!journalledReply(idOf(recorded - 1)));
        QVERIFY(journalReply(idOf(recorded), {}));
        QVERIFY(journalledReply(idOf(recorded)));
    }

    void theProgramLinksNoQtModuleButQtCore()
    {
        const QByteArray binary = readBytes(QStringLiteral(ZORVANE_CLI_BINARY));
        QVERIFY(binary.contains("libQt6Core.so"));
        for (const char *module : {"libQt6Network", "libQt6Gui", "libQt6Widgets"})
            QVERIFY2(!binary.contains(module), module);
    }
};

ZORVANE_TEST_MAIN_GUILESS(CliCommandsTest)
#include "tst_clicommands.moc"
