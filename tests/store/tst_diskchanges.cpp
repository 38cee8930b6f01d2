#include "core/clock.h"
#include "core/datapaths.h"
#include "store/diskchanges.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/mergedoubts.h"
#include "store/projectevents.h"
#include "store/projecttable.h"

#include "support/testfiles.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>

#include <QTest>
#include <memory>

using namespace testsupport;

namespace {

// What a sync engine does: the new text in a file of its own, renamed over the old.
void replaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + QStringLiteral(".syncthing.tmp");
    writeBytes(temporary, bytes);
    QVERIFY(::rename(QFile::encodeName(temporary).constData(),
                     QFile::encodeName(path).constData()) == 0);
}

// The lines a list file holds, as a load reads them.
QStringList linesIn(const QString &path)
{
    const QByteArray bytes = readBytes(path);
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

struct Record {
    QString name;
    int32_t open = 0, total = 0, today = 0, line = 0;
};

QByteArray tableBytes(const QList<Record> &records)
{
    QByteArray bytes;
    for (const Record &r : records) {
        ProjectRecord record;
        record.setName(r.name);
        QByteArray one(ProjectRecordSize, '\0');
        for (int i = 0; i < ProjectNameUnits; ++i) {
            one[2 * i] = char(record.name[size_t(i)] & 0xFF);
            one[2 * i + 1] = char(record.name[size_t(i)] >> 8);
        }
        const int32_t counts[] = {r.open, r.total, r.today, r.line, 0};
        for (int c = 0; c < 5; ++c) {
            for (int b = 0; b < 4; ++b)
                one[80 + 4 * c + b] = char(uint32_t(counts[c]) >> (8 * b) & 0xFF);
        }
        bytes += one;
    }
    return bytes;
}

// A data folder with "Home" (a, b, the marker, c) and "Work" in its proj.dat, loaded.
class Folder : public DataDirFixture {
public:
    Folder()
    {
        writeFiles(QStringLiteral("Home"), {"a", "b", "-----", "c"});
        writeFiles(QStringLiteral("Work"), {"-----"});
        writeBytes(path(QStringLiteral("proj.dat")),
                   tableBytes({{"Home", 3, 10, 1, 0}, {"Work", 0, 0, 0, 0}}));
        getProjectData(store, nullptr);
    }
    void writeFiles(const QString &name, const QStringList &lines)
    {
        writeBytes(path(name + ".txt"), utf16File(lines));
        writeBytes(path(name + "_Archive.txt"), utf16File({}));
        writeBytes(path(name + "_History.txt"), utf16File({}));
    }
    QString list(const QString &name = QStringLiteral("Home")) const
    {
        return path(name + QStringLiteral(".txt"));
    }
    const ProjectRecord *record(const QString &name)
    {
        return store.projectRecord(store.projectIndexOf(projectKey(name)));
    }
};

// Forty items around the marker: i0..i19, the marker, i20..i39.
QStringList longList()
{
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        if (i == 20)
            lines << QStringLiteral("-----");
        lines << QStringLiteral("i%1").arg(i);
    }
    return lines;
}

enum class WriteBack { Release, WriteNow, Closing, Reload };

}  // namespace

Q_DECLARE_METATYPE(WriteBack)

class TestDiskChanges : public QObject {
    Q_OBJECT

    // The desktop's trash, where what is left of a deleted project goes: this run's.
    QTemporaryDir dataHome;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(dataHome.filePath("share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.filePath("share")));
    }

    void cleanup() { unpinClock(); }

    // Done and added here, added there and the file renamed over: every way a
    // list is written back keeps both sides' changes.
    void writeBackMerges_data()
    {
        QTest::addColumn<WriteBack>("way");
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("written and let go") << WriteBack::Release << false;
        QTest::newRow("written now, kept") << WriteBack::WriteNow << false;
        QTest::newRow("closing, in the background") << WriteBack::Closing << true;
        QTest::newRow("written back as it is read again") << WriteBack::Reload << false;
        QTest::newRow("written back in the background") << WriteBack::Reload << true;
    }
    void writeBackMerges()
    {
        QFETCH(WriteBack, way);
        QFETCH(bool, inBackground);
        Folder folder;
        Store &store = folder.store;
        const int home = store.projectIndexOf(u"home"_qs);
        QCOMPARE(getListData(store, home, ListKindList), 3);
        QCOMPARE(removeString(store, 0, home, 0), ItemChange::Made);
        addStringToEnd(store, home, QStringLiteral("d"));
        replaceByRename(folder.list(), utf16File({"a", "b", "-----", "c", "e"}));
        setListWritesInBackground(store, inBackground);
        switch (way) {
        case WriteBack::Release:
            QCOMPARE(writeListData(store, home), 1);
            break;
        case WriteBack::WriteNow:
            QVERIFY(writeHeldListNow(store));
            QCOMPARE(listLineCount(store), 5 + 1);
            QCOMPARE(*getListItem(store, 4), u"e"_qs);
            break;
        case WriteBack::Closing:
            QVERIFY(closeListText(store, home));
            break;
        case WriteBack::Reload:
            getListData(store, home, ListKindList);
            break;
        }
        finishListWrites(store);
        QCOMPARE(linesIn(folder.list()), QStringList({"b", "-----", "c", "d", "e"}));
        setListWritesInBackground(store, false);
        // Its own save is no change from elsewhere.
        QVERIFY(!takeInChangesFromDisk(store).listChanged);
    }

    // A list held unchanged follows its file; a changed one is merged with
    // it, and a line changed differently on both is kept twice and told.
    void takeInHeldList()
    {
        Folder folder;
        Store &store = folder.store;
        const int home = store.projectIndexOf(u"home"_qs);
        getListData(store, home, ListKindList);
        QVERIFY(!takeInChangesFromDisk(store).any());
        replaceByRename(folder.list(), utf16File({"a", "b", "-----", "c", "e"}));
        TakenInChanges taken = takeInChangesFromDisk(store);
        QVERIFY(taken.listChanged);
        QCOMPARE(listLineCount(store), 6);
        QCOMPARE(store.list.listDirty, 0);
        QCOMPARE(folder.record("Home")->openCount, 4);

        // The same bytes again, in a new file: no change.
        replaceByRename(folder.list(), utf16File({"a", "b", "-----", "c", "e"}));
        QVERIFY(!takeInChangesFromDisk(store).listChanged);

        replaceByRename(folder.list(), utf16File({"a", "b2", "-----", "c", "e"}));
        insertAtLineStart(store, 1, QChar(u'x'));  // b changed here to "xb"
        store.list.listDirty = 1;
        taken = takeInChangesFromDisk(store);
        QVERIFY(taken.listChanged);
        QCOMPARE(taken.keptTwice, QStringList {"b2"});
        QCOMPARE(store.list.listDirty, 1);
        QVERIFY(writeHeldListNow(store));
        QCOMPARE(linesIn(folder.list()), QStringList({"a", "xb", "±b2", "-----", "c", "e"}));
    }

    // A line changed differently here and there, merged on the way to a
    // write-back before the change was taken in, is told by the next take-in, once.
    void keptTwiceOnTheWayToAWriteBack()
    {
        Folder folder;
        Store &store = folder.store;
        getListData(store, store.projectIndexOf(u"home"_qs), ListKindList);
        replaceByRename(folder.list(), utf16File({"a", "b2", "-----", "c"}));
        insertAtLineStart(store, 1, QChar(u'x'));
        store.list.listDirty = 1;
        QVERIFY(writeHeldListNow(store));
        QCOMPARE(linesIn(folder.list()), QStringList({"a", "xb", "±b2", "-----", "c"}));
        const TakenInChanges taken = takeInChangesFromDisk(store);
        QCOMPARE(taken.keptTwice, QStringList {"b2"});
        QVERIFY(taken.listChanged);
        QVERIFY(!takeInChangesFromDisk(store).any());
    }

    // Marks set and items added here meet lines changed there: what is
    // written holds both sides' changes, whether the marks can simply go onto
    // the file's lines (far from the other side's changes) or the lines must
    // be merged (next to them, on the same line, both added at the end).
    void marksHereMeetChangesThere_data()
    {
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QStringList>("review");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("expected");
        const QStringList base = longList();
        const auto with = [&base](std::initializer_list<std::pair<QString, QString>> changes) {
            QStringList lines = base;
            for (const auto &[from, to] : changes) {
                if (to.isEmpty())
                    lines.removeAll(from);
                else
                    lines[lines.indexOf(from)] = to;
            }
            return lines;
        };
        QTest::newRow("far from their change")
            << with({{"i30", "i30 there"}}) << QStringList {"i5"} << QStringList {"i10"}
            << QStringList() << with({{"i5", ""}, {"i10", "\u00B1i10"}, {"i30", "i30 there"}});
        QTest::newRow("added here, changed there in the middle")
            << with({{"i10", "i10 there"}}) << QStringList() << QStringList {"i35"}
            << QStringList {"new here"}
            << with({{"i10", "i10 there"}, {"i35", "\u00B1i35"}}) + QStringList {"new here"};
        QTest::newRow("added on both at the end")
            << base + QStringList {"new there"} << QStringList() << QStringList()
            << QStringList {"new here"} << base + QStringList {"new here", "new there"};
        QTest::newRow("marked next to their change")
            << with({{"i11", "i11 there"}}) << QStringList() << QStringList {"i10"} << QStringList()
            << with({{"i10", "\u00B1i10"}, {"i11", "i11 there"}});
        QTest::newRow("marked here, completed there")
            << with({{"i10", ""}}) << QStringList() << QStringList {"i10"} << QStringList()
            << with({{"i10", ""}});
        QTest::newRow("lines added and removed there, marks around")
            << with({{"i3", "i3 there"}, {"i25", ""}, {"i38", "i38 there"}}) << QStringList {"i14"}
            << QStringList {"i0", "i30"} << QStringList {"x", "y"}
            << with({{"i0", "\u00B1i0"},
                     {"i3", "i3 there"},
                     {"i14", ""},
                     {"i25", ""},
                     {"i30", "\u00B1i30"},
                     {"i38", "i38 there"}}) +
                QStringList {"x", "y"};
    }

    void marksHereMeetChangesThere()
    {
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, done);
        QFETCH(QStringList, review);
        QFETCH(QStringList, added);
        QFETCH(QStringList, expected);
        Folder folder;
        Store &store = folder.store;
        folder.writeFiles(QStringLiteral("Home"), longList());
        const int home = store.projectIndexOf(u"home"_qs);
        getListData(store, home, ListKindList);
        for (const QString &text : review)
            insertAtLineStart(store, int(longList().indexOf(text)), ReviewMark);
        for (const QString &text : done)
            QCOMPARE(removeString(store, int(longList().indexOf(text)), home, 0), ItemChange::Made);
        for (const QString &line : added)
            addStringToEnd(store, home, line);
        store.list.listDirty = 1;
        replaceByRename(folder.list(), utf16File(theirs));
        QVERIFY(takeInChangesFromDisk(store).listChanged);
        // Changed still where something of this side's is not in the file.
        QCOMPARE(store.list.listDirty, expected == theirs ? 0 : 1);
        QCOMPARE(folder.record("Home")->openCount, int(expected.size()) - 1);
        QVERIFY(writeHeldListNow(store));
        QCOMPARE(linesIn(folder.list()), expected);
        // What is held is what was written.
        QVERIFY(!takeInChangesFromDisk(store).listChanged);
        QCOMPARE(listLineCount(store), int(expected.size()) + 1);
    }

    // A file that vanished while its list was changed here is written again,
    // whole: nothing of this side goes.
    void vanishedFile()
    {
        Folder folder;
        Store &store = folder.store;
        const int home = store.projectIndexOf(u"home"_qs);
        getListData(store, home, ListKindList);
        addStringToEnd(store, home, QStringLiteral("d"));
        QVERIFY(QFile::remove(folder.list()));
        QVERIFY(!takeInChangesFromDisk(store).listChanged);
        QCOMPARE(writeListData(store, home), 1);
        QCOMPARE(linesIn(folder.list()), QStringList({"a", "b", "-----", "c", "d"}));
    }

    // A table changed here is merged with the proj.dat that arrived, saved
    // whole or in place: a project created there stays, the counts add up.
    void tableSaveMerges_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("whole") << false;
        QTest::newRow("in place") << true;
    }
    void tableSaveMerges()
    {
        QFETCH(bool, inPlace);
        Folder folder;
        Store &store = folder.store;
        const int home = store.projectIndexOf(u"home"_qs);
        getListData(store, home, ListKindList);
        addStringToEnd(store, home, QStringLiteral("d"));
        folder.writeFiles(QStringLiteral("Beta"), {"-----", "k"});
        replaceByRename(
            folder.path("proj.dat"),
            tableBytes({{"Home", 2, 11, 2, 5}, {"Work", 0, 0, 0, 0}, {"Beta", 1, 0, 0}}));
        if (inPlace)
            QVERIFY(saveTableChangeInPlace(store) || (saveProjectData(store), true));
        else
            saveProjectData(store);
        QCOMPARE(store.table.projectsDirty, 0);
        // The held list's four items count, not the sum of both sides' counts.
        QCOMPARE(readBytes(folder.path("proj.dat")),
                 tableBytes({{"Home", 4, 11, 2, 0}, {"Work", 0, 0, 0, 0}, {"Beta", 1, 0, 0}}));
        // Its own save is no change from elsewhere.
        QVERIFY(!takeInChangesFromDisk(store).tableChanged);
    }

    // The command line's in-place count is never written over a table another
    // program changed: the whole save merges instead.
    void openCountInPlaceRefusesAMovedFile()
    {
        Folder folder;
        Store &store = folder.store;
        const int home = store.projectIndexOf(u"home"_qs);
        folder.writeFiles(QStringLiteral("Beta"), {"-----", "k"});
        replaceByRename(
            folder.path("proj.dat"),
            tableBytes({{"Home", 3, 10, 1, 0}, {"Work", 0, 0, 0, 0}, {"Beta", 1, 0, 0}}));
        getListData(store, home, ListKindList);
        addStringToEnd(store, home, QStringLiteral("d"));
        QVERIFY(!saveOpenCountInPlace(store, home, 3));
        saveProjectData(store);
        QCOMPARE(readBytes(folder.path("proj.dat")),
                 tableBytes({{"Home", 4, 10, 1, 0}, {"Work", 0, 0, 0, 0}, {"Beta", 1, 0, 0}}));
    }

    // Taken in while nothing changed here: the new project is there, the
    // reading position stays this machine's and is no reason to save.
    void takeInTable()
    {
        Folder folder;
        Store &store = folder.store;
        folder.writeFiles(QStringLiteral("Beta"), {"-----", "k"});
        store.projectRecord(0)->currentLine = 2;
        replaceByRename(
            folder.path("proj.dat"),
            tableBytes({{"Home", 3, 10, 1, 7}, {"Work", 0, 0, 0, 0}, {"Beta", 1, 0, 0}}));
        QVERIFY(takeInChangesFromDisk(store).tableChanged);
        QCOMPARE(store.table.projectCount, 3);
        QCOMPARE(store.projectRecord(0)->currentLine, 2);
        QCOMPARE(store.table.projectsDirty, 0);
        QVERIFY(!takeInChangesFromDisk(store).any());
    }

    // A project deleted here while another machine added to it comes back:
    // its files stay out of the trash.
    void removedHereCountedThere()
    {
        Folder folder;
        Store &store = folder.store;
        replaceByRename(folder.path("proj.dat"),
                        tableBytes({{"Home", 3, 10, 1, 0}, {"Work", 1, 0, 0, 0}}));
        removeProject(store, nullptr, store.projectIndexOf(u"work"_qs));
        QVERIFY(store.projectIndexOf(u"work"_qs) != NoProject);
        QVERIFY(QFile::exists(folder.list("Work")));
    }

    // A record that arrived without its list: the lifecycle file's latest
    // event tells a new project whose files are on their way from one
    // deleted elsewhere; with none, its other files decide.
    void recordWithoutItsList_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("historyHere");
        QTest::addColumn<bool>("kept");
        const QString created = QStringLiteral("2026-03-01T10:00:00.000Z created Beta");
        const QString deleted = QStringLiteral("2026-03-01T11:00:00.000Z deleted Beta");
        const QString again = QStringLiteral("2026-03-01T12:00:00.000Z created BETA");
        QTest::newRow("created, nothing here yet") << QStringList {created} << false << true;
        QTest::newRow("created, its history here") << QStringList {created} << true << true;
        QTest::newRow("deleted, its history left")
            << QStringList {created, deleted} << true << false;
        QTest::newRow("deleted at the moment it was made again")
            << QStringList {created, deleted, "2026-03-01T11:00:00.000Z created Beta"} << false
            << false;
        QTest::newRow("made again since") << QStringList {deleted, created, again} << false << true;
        QTest::newRow("no event, its history here") << QStringList {} << true << true;
        QTest::newRow("no event, nothing here") << QStringList {} << false << false;
    }
    void recordWithoutItsList()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, historyHere);
        QFETCH(bool, kept);
        Folder folder;
        Store &store = folder.store;
        if (!events.isEmpty())
            writeBytes(folder.path("proj_events.dat"), utf16File(events));
        const QString history = folder.path("Beta_History.txt");
        if (historyHere)
            writeBytes(history, utf16File({"01.03,10:00 - x k"}));
        replaceByRename(
            folder.path("proj.dat"),
            tableBytes({{"Home", 3, 10, 1, 0}, {"Work", 0, 0, 0, 0}, {"Beta", 1, 0, 0}}));
        takeInChangesFromDisk(store);
        QCOMPARE(store.projectIndexOf(u"beta"_qs) != NoProject, kept);
        QCOMPARE(store.table.projectCount, kept ? 3 : 2);
        // Gone, what is left of it goes to the trash; waiting, nothing is made for it.
        QCOMPARE(QFile::exists(history), historyHere && kept);
        QVERIFY(!QFile::exists(folder.list("Beta")));
        // Its list arrives: it is counted, and stays.
        if (kept) {
            writeBytes(folder.list("Beta"), utf16File({"-----", "k", "l"}));
            takeInChangesFromDisk(store);
            QCOMPARE(folder.record("Beta")->openCount, 2);
        }
    }

    // A project created elsewhere whose record a table without it dropped
    // (one that reached a machine before its files did) is put back once its
    // list is there, counted from it; never one deleted since, nor a file
    // that is no project's.
    void createdElsewhereComesBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("back");
        const QString created = QStringLiteral("2026-03-01T10:00:00.000Z created ");
        const QString deleted = QStringLiteral("2026-03-01T11:00:00.000Z deleted ");
        QTest::newRow("created") << "Beta" << QStringList {created + "Beta"} << true;
        QTest::newRow("created, then deleted")
            << "Beta" << QStringList {created + "Beta", deleted + "beta"} << false;
        QTest::newRow("no event") << "Beta" << QStringList {} << false;
        QTest::newRow("a language file") << "lg_DE" << QStringList {created + "lg_DE"} << false;
    }
    void createdElsewhereComesBack()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, events);
        QFETCH(bool, back);
        Folder folder;
        Store &store = folder.store;
        folder.writeFiles(name, {"-----", "k", "l"});
        writeBytes(folder.path("proj_events.dat"), utf16File(events));
        QCOMPARE(takeInChangesFromDisk(store).tableChanged, back);
        QCOMPARE(store.projectIndexOf(projectKey(name)) != NoProject, back);
        if (!back)
            return;
        QCOMPARE(folder.record(name)->openCount, 2);
        saveProjectData(store);
        QCOMPARE(readBytes(folder.path("proj.dat")),
                 tableBytes({{"Home", 3, 10, 1, 0}, {"Work", 0, 0, 0, 0}, {name, 2, 0, 0, 0}}));
        QVERIFY(!takeInChangesFromDisk(store).any());
    }

    // Creating and deleting a project write their events, each later than
    // every event the file holds, whatever this machine's clock says; a
    // conflict copy of the file is merged as the union, in order.
    void lifecycleEvents()
    {
        Folder folder;
        Store &store = folder.store;
        const QString events = folder.path("proj_events.dat");
        const QString elsewhere = QStringLiteral("2026-03-01T11:00:00.000Z created Far");
        writeBytes(events, utf16File({elsewhere}));
        pinClock(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(createNewProject(store, QStringLiteral("Gamma")), 1);
        removeProject(store, nullptr, store.projectIndexOf(u"gamma"_qs));
        QCOMPARE(store.projectIndexOf(u"gamma"_qs), NoProject);
        const QStringList here {elsewhere, "2026-03-01T11:00:00.001Z created Gamma",
                                "2026-03-01T11:00:00.002Z deleted Gamma"};
        QCOMPARE(linesIn(events), here);
        QVERIFY(projectLives(store).at(u"gamma"_qs).deleted);
        QVERIFY(!projectLives(store).at(u"far"_qs).deleted);

        const QString copy = folder.path("proj_events.sync-conflict-20261230-223240-NLVDOCU.dat");
        const QString there = QStringLiteral("2026-03-01T10:30:00.000Z created Delta");
        writeBytes(copy, utf16File({there, elsewhere}));
        const std::vector<MergedCopy> merged =
            ::mergeConflictCopies(store, {copy.section('/', -1)});
        QCOMPARE(merged.size(), size_t(1));
        QCOMPARE(merged.front().outcome, MergedCopy::Trashed);
        QCOMPARE(linesIn(events), QStringList {there} + here);
        QVERIFY(!QFile::exists(copy));
    }

    // The copy of a list merged before the history of a completion made on
    // the copy's side arrived keeps the line, in doubt; once the history
    // shows it completed, the completion is carried out, also by a later
    // start of the program. A line no history shows completed stays.
    void completionArrivingAfterACopysMerge_data()
    {
        QTest::addColumn<QString>("historyLine");
        QTest::addColumn<bool>("startAgain");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("list");
        const QStringList without {"a", "-----", "c", "e"};
        const QStringList with {"a", "b", "-----", "c", "e"};
        QTest::newRow("completed there") << "01.03,10:00 - x b" << false << false << without;
        QTest::newRow("completed there, held here")
            << "01.03,10:00 - x b" << false << true << without;
        QTest::newRow("completed there, a start between")
            << "01.03,10:00 - x b" << true << false << without;
        QTest::newRow("moved to the end there")
            << "01.03,10:00 - \u00BB b" << false << false << with;
        QTest::newRow("another item completed")
            << "01.03,10:00 - x c" << false << false << QStringList {"a", "b", "-----", "e"};
    }
    void completionArrivingAfterACopysMerge()
    {
        QFETCH(QString, historyLine);
        QFETCH(bool, startAgain);
        QFETCH(bool, held);
        QFETCH(QStringList, list);
        auto folder = std::make_unique<Folder>();
        // Here e was added; there b was completed.
        writeBytes(folder->list(), utf16File({"a", "b", "-----", "c", "e"}));
        const QString copy = folder->path("Home.sync-conflict-20261230-223240-NLVDOCU.txt");
        writeBytes(copy, utf16File({"a", "-----", "c"}));
        QVERIFY(mergeConflictCopy(folder->store, copy));
        QCOMPARE(linesIn(folder->list()), QStringList({"a", "b", "-----", "c", "e"}));
        QVERIFY(QFile::exists(folder->path(".zorvane-merge-doubts")));
        QVERIFY(!takeInChangesFromDisk(folder->store).any());
        if (startAgain) {
            folder->store.mergeDoubts.reset();
            getProjectData(folder->store, nullptr);
        }
        Store &store = folder->store;
        if (held)
            getListData(store, store.projectIndexOf(u"home"_qs), ListKindList);
        // The completion of c the list shows already, as the other machine's
        // list and history both arrived.
        if (historyLine.endsWith(u" c"))
            replaceByRename(folder->list(), utf16File({"a", "b", "-----", "e"}));
        replaceByRename(folder->path("Home_History.txt"), utf16File({historyLine}));
        takeInChangesFromDisk(store);
        QCOMPARE(linesIn(folder->list()), list);
        QCOMPARE(folder->record("Home")->openCount, int(list.size()) - 1);
        if (held)
            QCOMPARE(listLineCount(store), int(list.size()) + 1);  // and the empty last line
        // A doubt settled goes: a b added again later is not taken for it.
        QStringList doubts;
        for (const MergeDoubt &doubt : heldMergeDoubts(store))
            doubts << doubt.text;
        doubts.sort();
        QCOMPARE(doubts, list.contains("b") ? QStringList({"b", "e"}) : QStringList {"e"});
    }

    void conflictCopyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("original");
        QTest::newRow("Syncthing, list") << "Home.sync-conflict-20261230-223240-NLVDOCU.txt"
                                         << "Home.txt";
        QTest::newRow("Syncthing, table") << "proj.sync-conflict-20261230-223240-AB12CD3.dat"
                                          << "proj.dat";
        QTest::newRow("Syncthing, dotted name")
            << "Bulg.Trip_History.sync-conflict-20261230-223240-NLVDOCU.txt"
            << "Bulg.Trip_History.txt";
        QTest::newRow("Nextcloud") << "Home (conflicted copy 2026-12-30 223240).txt"
                                   << "Home.txt";
        QTest::newRow("Dropbox") << "Home (Anna's conflicted copy 2026-12-30).txt"
                                 << "Home.txt";
        QTest::newRow("a list of that name") << "Home.sync-conflict.txt"
                                             << "";
        QTest::newRow("a temporary file") << ".syncthing.Home.txt.tmp"
                                          << "";
        QTest::newRow("a plain list") << "Home.txt"
                                      << "";
    }
    void conflictCopyNames()
    {
        QFETCH(QString, name);
        QTEST(conflictCopyOriginal(name).value_or(QString()), "original");
    }

    // The copy of a list (done on one side, added on the other), of its
    // history and of proj.dat, merged in: every file holds all of both.
    void mergeConflictCopies()
    {
        Folder folder;
        Store &store = folder.store;
        // This side: b added to; the copy's side completed b and added f.
        writeBytes(folder.list(), utf16File({"a", "b", "-----", "c", "e"}));
        const QString historyCopy =
            folder.path("Home_History.sync-conflict-20261230-223240-NLVDOCU.txt");
        writeBytes(folder.path("Home_History.txt"), utf16File({"01.03,10:00 - x z"}));
        writeBytes(historyCopy, utf16File({"01.03,09:00 - x b"}));
        const QString listCopy = folder.path("Home.sync-conflict-20261230-223240-NLVDOCU.txt");
        writeBytes(listCopy, utf16File({"a", "-----", "c", "f"}));
        QVERIFY(mergeConflictCopy(store, listCopy));
        QCOMPARE(linesIn(folder.list()), QStringList({"a", "-----", "c", "e", "f"}));
        QCOMPARE(folder.record("Home")->openCount, 4);
        QVERIFY(mergeConflictCopy(store, historyCopy));
        QCOMPARE(linesIn(folder.path("Home_History.txt")),
                 QStringList({"01.03,09:00 - x b", "01.03,10:00 - x z"}));

        folder.writeFiles(QStringLiteral("Beta"), {"-----", "k"});
        const QString tableCopy = folder.path("proj.sync-conflict-20261230-223240-NLVDOCU.dat");
        writeBytes(tableCopy,
                   tableBytes({{"Home", 3, 12, 1, 0}, {"Beta", 0, 0, 0, 0}, {"Gone", 0, 0, 0, 0}}));
        QVERIFY(mergeConflictCopy(store, tableCopy));
        QCOMPARE(readBytes(folder.path("proj.dat")),
                 tableBytes({{"Home", 4, 12, 1, 0}, {"Work", 0, 0, 0, 0}, {"Beta", 1, 0, 0, 0}}));
        QVERIFY(!mergeConflictCopy(store, folder.path("Home.txt")));
    }

    // The held list, changed here, takes in its conflict copy too, and is written.
    void conflictCopyOfTheHeldList()
    {
        Folder folder;
        Store &store = folder.store;
        const int home = store.projectIndexOf(u"home"_qs);
        getListData(store, home, ListKindList);
        addStringToEnd(store, home, QStringLiteral("d"));
        const QString copy = folder.path("Home.sync-conflict-20261230-223240-NLVDOCU.txt");
        writeBytes(copy, utf16File({"a", "b", "-----", "c", "g"}));
        QVERIFY(mergeConflictCopy(store, copy));
        QCOMPARE(linesIn(folder.list()), QStringList({"a", "b", "-----", "c", "d", "g"}));
        QCOMPARE(listLineCount(store), 7);
        QCOMPARE(store.list.listDirty, 0);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestDiskChanges)
#include "tst_diskchanges.moc"
