// Many machines, simulated: data folders that exchange whole files the way a
// sync engine does (a file replaced by rename, a conflict copy where two
// changed one file since they last met, delivery in any order and late), with
// a store on each doing what a user does. Once all have met, every folder is
// the same, byte for byte, and every change a store stored is there once.

#include "core/clock.h"
#include "store/diskchanges.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"

#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <random>

using namespace testsupport;

namespace {

constexpr int Replicas = 3;

// A file's bytes; nullopt: no such file.
using Content = std::optional<QByteArray>;

Content contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The files a sync engine exchanges: the data files and the conflict copies
// (a copy made on one machine is handed to every other, as any file is), not
// its own or the program's temporary ones.
bool synced(const QString &name)
{
    return !name.startsWith(u'.') && name != u"Zorvane.log" && !name.startsWith(u"lg_") &&
        (name.endsWith(u".txt") || name.endsWith(u".dat"));
}

QStringList decodedLines(const Content &bytes)
{
    if (!bytes)
        return {};
    QString text(bytes->size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes->at(2 * i)) | uchar(bytes->at(2 * i + 1)) << 8));
    text.remove(QChar(0xFEFF));
    text.remove(QChar(0));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// What the stores did to an item they added, each change stored.
struct Expected {
    QString project;  // its key
    bool left = false;  // completed or archived somewhere
    bool moved = false;  // moved to the end somewhere
    bool archived = false;
};

class Simulation {
public:
    explicit Simulation(quint32 seed) : random_(seed), seed_(seed)
    {
        for (int r = 0; r < Replicas; ++r)
            dirs_[r] = std::make_unique<QTemporaryDir>();
        const QString first = dirs_[0]->path();
        writeBytes(first + "/Home.txt", utf16File({"one", "two", "-----", "three"}));
        writeBytes(first + "/Home_History.txt", utf16File({}));
        writeBytes(first + "/Home_Archive.txt", utf16File({}));
        writeBytes(first + "/proj.dat", projectTableOf({"Home"}));
        {
            Store store(first);
            getProjectData(store, nullptr);
            getListData(store, 0, ListKindList);
            releaseListText(store);
            saveProjectData(store);
        }
        for (int r = 1; r < Replicas; ++r) {
            for (const QString &name : QDir(first).entryList(QDir::Files)) {
                if (synced(name))
                    QFile::copy(first + '/' + name, dirs_[r]->path() + '/' + name);
            }
        }
        for (int r = 0; r < Replicas; ++r) {
            for (const QString &name : QDir(first).entryList(QDir::Files)) {
                if (synced(name))
                    versions_[{r, name}] = Version {true, contentOf(first + '/' + name), {}};
            }
            start(r);
        }
    }

    // Runs `steps` random steps, then lets every folder meet every other;
    // an empty text when all is as it should be, else what is wrong.
    QString run(int steps)
    {
        for (int step = 0; step < steps; ++step)
            randomStep();
        settle();
        return check();
    }

    QString steps() const { return log_.join(QStringLiteral("; ")); }

private:
    int pick(int n) { return int(random_() % quint32(std::max(n, 1))); }
    QString dir(int r) const { return dirs_[r]->path(); }

    void tick()
    {
        ++minute_;
        pinClock(QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(qint64(minute_) * 60));
    }

    void start(int r)
    {
        stores_[r] = std::make_unique<Store>(dir(r));
        getProjectData(*stores_[r], nullptr);
    }

    void stop(int r)
    {
        Store &store = *stores_[r];
        writeBackUnsavedLists(store);
        releaseListText(store);
        saveProjectData(store);
        stores_[r].reset();
    }

    // What the folder watcher does when the folder changed: the conflict
    // copies merged and sent to the trash, the held list and the table taken in.
    void notice(int r)
    {
        Store &store = *stores_[r];
        const QStringList names = QDir(dir(r)).entryList(QDir::Files | QDir::Hidden);
        mergeConflictCopies(store, names);
        takeInChangesFromDisk(store);
    }

    // A project of the table with a list held open on it.
    int openProject(int r)
    {
        Store &store = *stores_[r];
        if (store.table.projectCount == 0)
            return NoProject;
        const int project = pick(store.table.projectCount);
        if (store.list.textKey != store.keyOf(project)) {
            if (!closeListText(store, NoProject))
                return NoProject;
            openListData(store, project);
        }
        return listTextHeld(store) ? project : NoProject;
    }

    // The lines of the held list that are open items (not the marker).
    std::vector<int> openItems(Store &store)
    {
        std::vector<int> items;
        for (int line = 0; line < listLineCount(store); ++line) {
            const std::optional<ListLine> found = listLine(store, line);
            if (found && !found->isEmpty() && found->front() != DoneMark &&
                line != store.list.markerLine)
                items.push_back(line);
        }
        return items;
    }

    // Stored: the held list and the table on disk, as a command of the
    // command line answers only once they are.
    bool store(int r)
    {
        Store &store = *stores_[r];
        const bool list = writeHeldListNow(store);
        saveProjectData(store);
        return list && !store.table.projectsDirty;
    }

    void act(int r)
    {
        Store &s = *stores_[r];
        tick();
        switch (pick(9)) {
        case 0:
        case 1:
        case 2: {
            const int project = openProject(r);
            if (project == NoProject)
                return;
            const QString text = QStringLiteral("r%1 item %2").arg(r).arg(++made_);
            const QString key = s.list.textKey;
            addStringToEnd(s, project, text);
            log_ << QStringLiteral("%1 adds %2").arg(r).arg(made_);
            if (store(r))
                expected_[text] = Expected {key};
            return;
        }
        case 3:
        case 4:
        case 5: {
            const int project = openProject(r);
            if (project == NoProject)
                return;
            const std::vector<int> items = openItems(s);
            if (items.empty())
                return;
            const int line = items[size_t(pick(int(items.size())))];
            const QString text = listLine(s, line)->copy();
            const int how = pick(3);
            const ItemChange change =
                how == 2 ? archiveListItem(s, line, project) : removeString(s, line, project, how);
            log_ << QStringLiteral("%1 %2 \"%3\"")
                        .arg(r)
                        .arg(how == 0       ? "completes"
                                 : how == 1 ? "moves"
                                            : "archives",
                             text);
            if (!itemChanged(change) || !store(r))
                return;
            // The history lines it wrote, each to be there once.
            const QString stamp = localNow().toString(QStringLiteral("dd.MM,hh:mm - "));
            const QString key = s.list.textKey;
            if (how == 2)
                historyLines_[key] << stamp + "a " + text;
            historyLines_[key] << stamp +
                    (how == 1 ? QStringLiteral("\u00BB ") : QStringLiteral("x ")) + text;
            const auto known = expected_.find(text);
            if (known != expected_.end()) {
                known->second.left = known->second.left || how != 1;
                known->second.moved = known->second.moved || how == 1;
                known->second.archived = known->second.archived || how == 2;
            }
            return;
        }
        case 6: {
            const QString name = QStringLiteral("P%1x%2").arg(r).arg(++made_);
            log_ << QStringLiteral("%1 creates %2").arg(r, 0).arg(name);
            if (!closeListText(s, NoProject))
                return;
            createNewProject(s, name);
            return;
        }
        case 7: {
            // A project of its own making, never Home (where the adds go on).
            for (int project = 0; project < s.table.projectCount; ++project) {
                if (s.keyOf(project) != u"home") {
                    log_ << QStringLiteral("%1 deletes %2").arg(r).arg(s.keyOf(project));
                    if (closeListText(s, NoProject)) {
                        const QString key = s.keyOf(project);
                        removeProject(s, nullptr, project);
                        if (s.projectIndexOf(key) == NoProject)
                            deleted_.insert(key);
                    }
                    return;
                }
            }
            return;
        }
        default:
            log_ << QStringLiteral("%1 starts again").arg(r);
            stop(r);
            start(r);
            return;
        }
    }

    // What the engine knows of a folder's file: its bytes as last seen, and
    // the version vector that orders it against the other folders' (a
    // counter for each folder that changed it).
    struct Version {
        bool known = false;
        Content content;
        std::map<int, int> vector;
    };

    // The engine looks at the file: a change since it last looked is a new
    // version of this folder's.
    Version &scan(int r, const QString &name)
    {
        Version &version = versions_[{r, name}];
        const Content now = contentOf(dir(r) + '/' + name);
        if (!version.known || now != version.content) {
            if (version.known || now)
                ++version.vector[r];
            version.known = true;
            version.content = now;
        }
        return version;
    }

    static bool covers(const std::map<int, int> &a, const std::map<int, int> &b)
    {
        for (const auto &[r, count] : b) {
            const auto at = a.find(r);
            if (at == a.end() || at->second < count)
                return false;
        }
        return true;
    }

    void put(int to, const QString &name, const Content &content)
    {
        const QString path = dir(to) + '/' + name;
        if (!content) {
            QFile::remove(path);
            return;
        }
        const QString temporary = dir(to) + QStringLiteral("/.syncthing.") + name + ".tmp";
        writeBytes(temporary, *content);
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    }

    // One file from one folder to another, as the sync engine does it: a
    // newer version replaces the older by rename; two that changed apart
    // leave the target's as a conflict copy beside the source's, and a change
    // wins over a deletion.
    bool deliver(int from, int to, const QString &name)
    {
        Version &source = scan(from, name);
        Version &target = scan(to, name);
        if (source.vector == target.vector || covers(target.vector, source.vector))
            return false;
        std::map<int, int> both = target.vector;
        for (const auto &[r, count] : source.vector)
            both[r] = std::max(both[r], count);
        if (covers(source.vector, target.vector)) {
            put(to, name, source.content);
        } else if (!source.content && target.content) {
            // Deleted there, changed here: the change stays, and goes out again.
            target.vector = both;
            ++target.vector[to];
            return true;
        } else {
            if (target.content && source.content && target.content != source.content) {
                const qsizetype dot = name.lastIndexOf(u'.');
                const QString copy = name.left(dot) +
                    QStringLiteral(".sync-conflict-20260301-%1-ABCDEFG")
                        .arg(++conflicts_, 6, 10, QLatin1Char('0')) +
                    name.mid(dot);
                writeBytes(dir(to) + '/' + copy, *target.content);
            }
            put(to, name, source.content);
        }
        target.vector = both;
        target.content = source.content;
        return true;
    }

    QStringList namesOf(int a, int b) const
    {
        QStringList names;
        for (const int r : {a, b}) {
            for (const QString &name : QDir(dir(r)).entryList(QDir::Files)) {
                if (synced(name) && !names.contains(name))
                    names.append(name);
            }
        }
        return names;
    }

    void randomStep()
    {
        const int r = pick(Replicas);
        switch (pick(4)) {
        case 0:
        case 1:
            act(r);
            return;
        case 2: {
            const int to = (r + 1 + pick(Replicas - 1)) % Replicas;
            const QStringList names = namesOf(r, to);
            const QString name = names.value(pick(int(names.size())));
            if (!name.isEmpty() && deliver(r, to, name))
                log_ << QStringLiteral("%1 -> %2 %3").arg(r).arg(to).arg(name);
            return;
        }
        default:
            log_ << QStringLiteral("%1 notices").arg(r);
            notice(r);
            return;
        }
    }

    // Every folder meets every other until nothing moves any more.
    void settle()
    {
        for (int r = 0; r < Replicas; ++r)
            stop(r);
        for (int r = 0; r < Replicas; ++r)
            start(r);
        for (int round = 0; round < 30; ++round) {
            bool moved = false;
            for (int a = 0; a < Replicas; ++a) {
                for (int b = 0; b < Replicas; ++b) {
                    if (a == b)
                        continue;
                    for (const QString &name : namesOf(a, b))
                        moved = deliver(a, b, name) || moved;
                }
            }
            for (int r = 0; r < Replicas; ++r) {
                notice(r);
                stop(r);
                start(r);
            }
            if (!moved && round > 0)
                break;
        }
        for (int r = 0; r < Replicas; ++r)
            stop(r);
    }

    QString check()
    {
        std::map<QString, Content> first;
        for (const QString &name : QDir(dir(0)).entryList(QDir::Files | QDir::Hidden)) {
            if (conflictCopyOriginal(name))
                return QStringLiteral("a conflict copy is left: ") + name;
            if (synced(name))
                first[name] = contentOf(dir(0) + '/' + name);
        }
        for (int r = 1; r < Replicas; ++r) {
            std::map<QString, Content> other;
            for (const QString &name : QDir(dir(r)).entryList(QDir::Files)) {
                if (synced(name))
                    other[name] = contentOf(dir(r) + '/' + name);
            }
            if (other != first) {
                QStringList differ;
                for (const auto &[name, bytes] : first) {
                    if (!other.count(name) || other[name] != bytes)
                        differ << name + ": " + decodedLines(bytes).join(u'|') + " / " +
                                (other.count(name) ? decodedLines(other[name]).join(u'|')
                                                   : QString("none"));
                }
                for (const auto &[name, bytes] : other) {
                    if (!first.count(name))
                        differ << name + " only there";
                }
                return QStringLiteral("folder %1 differs from folder 0: %2")
                    .arg(r)
                    .arg(differ.join("; "));
            }
        }
        Store store(dir(0));
        getProjectData(store, nullptr);
        for (int project = 0; project < store.table.projectCount; ++project) {
            const QString name = store.projectRecord(project)->nameString();
            const QStringList lines = decodedLines(first[name + ".txt"]);
            if (!first.count(name + ".txt"))
                return QStringLiteral("%1 has no list").arg(name);
            if (store.projectRecord(project)->openCount != lines.size() - 1)
                return QStringLiteral("%1 counts %2 open items, its list holds %3")
                    .arg(name)
                    .arg(store.projectRecord(project)->openCount)
                    .arg(lines.size() - 1);
            if (lines.count(QStringLiteral("-----")) != 1)
                return QStringLiteral("%1 has %2 marker lines").arg(name).arg(lines.count("-----"));
        }
        for (const auto &[text, item] : expected_) {
            const int project = store.projectIndexOf(item.project);
            if (project == NoProject || deleted_.contains(item.project)) {
                if (!deleted_.contains(item.project))
                    return QStringLiteral("the project of \"%1\" is gone").arg(text);
                continue;
            }
            const QString name = store.projectRecord(project)->nameString();
            const QStringList lines = decodedLines(first[name + ".txt"]);
            const QStringList archive = decodedLines(first[name + "_Archive.txt"]);
            const int inList = int(lines.count(text));
            // Moved on one machine while completed on another, it is in both
            // places the two left it: at the end of the list, and done.
            const bool open = !item.left || item.moved;
            if (inList > 1 || (!item.left && inList != 1) || (!open && inList != 0))
                return QStringLiteral("\"%1\" is %2 times in the list of %3")
                    .arg(text)
                    .arg(inList)
                    .arg(name);
            if (item.archived && archive.count(text) != 1)
                return QStringLiteral("\"%1\" is %2 times in the archive")
                    .arg(text)
                    .arg(archive.count(text));
        }
        for (const auto &[key, lines] : historyLines_) {
            const int project = store.projectIndexOf(key);
            if (project == NoProject || deleted_.contains(key))
                continue;
            const QStringList history =
                decodedLines(first[store.projectRecord(project)->nameString() + "_History.txt"]);
            for (const QString &line : lines) {
                if (history.count(line) != 1)
                    return QStringLiteral("the history holds \"%1\" %2 times")
                        .arg(line)
                        .arg(history.count(line));
            }
        }
        return {};
    }

    std::mt19937 random_;
    quint32 seed_;
    std::unique_ptr<QTemporaryDir> dirs_[Replicas];
    std::unique_ptr<Store> stores_[Replicas];
    std::map<std::pair<int, QString>, Version> versions_;
    std::map<QString, Expected> expected_;
    std::map<QString, QStringList> historyLines_;
    QSet<QString> deleted_;
    QStringList log_;
    int made_ = 0;
    int minute_ = 0;
    int conflicts_ = 0;
};

}  // namespace

class TestReplicas : public QObject {
    Q_OBJECT

    // The desktop's trash, where the merged conflict copies go: this run's.
    QTemporaryDir dataHome;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(dataHome.filePath("share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.filePath("share")));
    }

    void cleanup() { unpinClock(); }

    // Schedules that once went wrong, each kept as it was found.
    void fixedSchedules_data()
    {
        QTest::addColumn<quint32>("seed");
        // A project deleted on one machine before its list reached another.
        QTest::newRow("deleted before its list arrived") << 10u;
        // A deleted project's record brought back by the two-way merge of a
        // table's conflict copy.
        QTest::newRow("deleted, its record back from a copy") << 473u;
        // A new project's table, then its history, reached a machine before
        // its list did.
        QTest::newRow("created, its table ahead of its list") << 1180u;
        // A list's conflict copy merged before the history of an archive
        // made on the copy's other side arrived.
        QTest::newRow("archived, its history behind its list's copy") << 1511u;
    }
    void fixedSchedules()
    {
        QFETCH(quint32, seed);
        QDir(dataHome.filePath("share/Trash")).removeRecursively();
        Simulation simulation(seed);
        const QString wrong = simulation.run(24);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong + "\n  steps: " + simulation.steps()));
    }

    // ZORVANE_REPLICA_SCHEDULES sets how many (1000 by default); a failing
    // schedule is printed with its seed (ZORVANE_REPLICA_SEED replays it alone).
    void randomSchedules()
    {
        const int schedules = qEnvironmentVariableIsSet("ZORVANE_REPLICA_SCHEDULES")
            ? qEnvironmentVariableIntValue("ZORVANE_REPLICA_SCHEDULES")
            : 1000;
        const bool one = qEnvironmentVariableIsSet("ZORVANE_REPLICA_SEED");
        const quint32 firstSeed =
            one ? quint32(qEnvironmentVariableIntValue("ZORVANE_REPLICA_SEED")) : 1;
        for (int i = 0; i < (one ? 1 : schedules); ++i) {
            const quint32 seed = firstSeed + quint32(i);
            // Each schedule's copies have the names of the last one's.
            QDir(dataHome.filePath("share/Trash")).removeRecursively();
            Simulation simulation(seed);
            const QString wrong = simulation.run(24);
            if (!wrong.isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("schedule %1 (ZORVANE_REPLICA_SEED=%1): %2\n  steps: %3")
                        .arg(seed)
                        .arg(wrong, simulation.steps())));
        }
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestReplicas)
#include "tst_replicas.moc"
