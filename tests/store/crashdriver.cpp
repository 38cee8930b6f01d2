// A small driver of the store for the crash test (tst_crashkill): it performs
// random saves on a data directory until it is killed, and tells on standard
// output what every data file holds before and after each one.
//
//   crashdriver DATA_DIR SHADOW_DIR SEED [KILL_AT_STEP]
//
// With KILL_AT_STEP the driver kills itself (SIGKILL) just before its file
// operation number KILL_AT_STEP (counting from 0: opens for writing, writes,
// fsyncs, links, renames) of the saves on the data directory.
//
// Lines it writes (each in one write, so a killed driver leaves whole lines):
//   ready                          the table is loaded, saves begin
//   expect N name=sha1 ...         save N is about to start; this is what the
//                                  data files hold once it is done (and, after
//                                  commas, what a history or archive file holds
//                                  between the lines the save appends to it)
//   ack N                          save N is done
//
// What a save will leave is found by doing it first on a copy of the data
// directory from a copy of the store's state (the same random numbers, a
// pinned clock), so the driver itself never predicts a file format.

#include "core/clock.h"
#include "core/datapaths.h"
#include "core/log.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
#include "store/store.h"
#include "support/crashfiles.h"
#include "support/faultshim.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <random>

#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    const QByteArray whole = line + '\n';
    qsizetype written = 0;
    while (written < whole.size()) {
        const ssize_t n = ::write(1, whole.constData() + written, size_t(whole.size() - written));
        if (n <= 0)
            std::_Exit(3);
        written += n;
    }
}

enum class Save {
    AddItem,
    Complete,
    MoveToEnd,
    Archive,
    RenameAndMove,
    WriteBack,
    OpenOtherList,
    CreateProject,
    DeleteProject,
    SaveTable,
};

// Weights of the saves: mostly item work, now and then a project made or removed.
constexpr int SaveWeights[] = {20, 12, 8, 8, 6, 10, 6, 4, 3, 5};
constexpr int MaxProjects = 6;
constexpr int MaxHeldLines = 40;

class Driver {
public:
    Driver(Store &store, unsigned seed, int killAtStep)
        : store_(store), random_(seed), killAtStep_(killAtStep)
    { }

    // One random save, chosen here so that the child and the driver agree.
    void next(int number, const QString &dataDir, const QString &shadowDir)
    {
        const Save save = choose();
        const int project = pick(std::max(1, store_.table.projectCount));
        const int line = pick(1 << 20);
        const int name = pick(1000);
        say("expect " + QByteArray::number(number) + ' ' +
            predict(save, project, line, name, dataDir, shadowDir));
        if (killAtStep_ >= 0)
            faultshim::arm(killAtStep_ - stepsDone_, 0, faultshim::Fault::Kill);
        perform(store_, save, project, line, name);
        if (killAtStep_ >= 0)
            stepsDone_ += int(faultshim::disarm().size());
        say("ack " + QByteArray::number(number));
    }

private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    Save choose()
    {
        std::discrete_distribution<int> weights(std::begin(SaveWeights), std::end(SaveWeights));
        return Save(weights(random_));
    }

    // The data files as `save` leaves them: the save done first on a copy of
    // the data directory, by a store of its own that starts from a copy of the
    // driver's store, so the driver's own state is left as it was.
    QByteArray predict(Save save, int project, int line, int name, const QString &dataDir,
                       const QString &shadowDir)
    {
        crashfiles::copyDataFiles(dataDir, shadowDir);
        {
            Store shadow(shadowDir);
            shadow.table = store_.table;
            shadow.list = store_.list;
            shadow.page = store_.page;
            shadow.trouble = store_.trouble;
            // What the save logs goes with the folder it saves into.
            setLogFolder(shadowDir);
            perform(shadow, save, project, line, name);
        }
        setLogFolder(dataDir);
        crashfiles::Snapshot expected = crashfiles::dataFiles(shadowDir);
        // One save may append more than one line to a history (archiving an
        // item notes it archived and completed): each line is a version of its own.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!it.key().endsWith(QStringLiteral("_History.txt")) &&
                !it.key().endsWith(QStringLiteral("_Archive.txt")))
                continue;
            const QByteArray before = bytesOf(dataDir + QLatin1Char('/') + it.key());
            const QByteArray after = bytesOf(shadowDir + QLatin1Char('/') + it.key());
            for (const QByteArray &version : crashfiles::linesAppendedOneByOne(before, after))
                it.value() += ',' + crashfiles::hashOf(version);
        }
        return crashfiles::describe(expected);
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void holdList(Store &store, int project)
    {
        if (!listTextHeld(store) || store.list.textKey != store.keyOf(project) ||
            store.list.textKind != 0)
            getListData(store, project, ListKindList);
    }

    static int lineOf(Store &store, int line)
    {
        return listLineCount(store) > 0 ? line % listLineCount(store) : 0;
    }

    static void perform(Store &store, Save save, int project, int line, int name)
    {
        const int count = store.table.projectCount;
        if (count == 0 && save != Save::CreateProject)
            save = Save::SaveTable;
        if (count > 0 && save != Save::CreateProject && save != Save::DeleteProject &&
            save != Save::SaveTable) {
            holdList(store, project);
            // A long list is worked down rather than added to.
            if (save == Save::AddItem && listLineCount(store) > MaxHeldLines)
                save = Save::Complete;
        }
        const QString item = QStringLiteral("Item %1 with some words").arg(name);
        switch (save) {
        case Save::AddItem:
            addStringToEnd(store, project, item);
            break;
        case Save::Complete:
            removeString(store, lineOf(store, line), project, 0);
            break;
        case Save::MoveToEnd:
            removeString(store, lineOf(store, line), project, 1);
            break;
        case Save::Archive:
            archiveListItem(store, lineOf(store, line), project);
            break;
        case Save::RenameAndMove:
            removeString(store, lineOf(store, line), project, 0);
            addStringToEnd(store, project, QStringLiteral("Renamed ") + item);
            break;
        case Save::WriteBack:
            writeListData(store, project);
            break;
        case Save::OpenOtherList:
            getListData(store, (project + 1) % count, ListKindList);
            break;
        case Save::CreateProject:
            if (count < MaxProjects)
                createNewProject(store, QStringLiteral("List%1").arg(name % 10));
            break;
        case Save::DeleteProject:
            if (count > 1)
                removeProject(store, nullptr, project);
            break;
        case Save::SaveTable:
            if (ProjectRecord *record = store.projectRecord(project)) {
                raiseCounter(record->completedTotal);
                store.table.projectsDirty = 1;
            }
            saveProjectData(store);
            break;
        }
    }

    Store &store_;
    std::mt19937 random_;
    int killAtStep_ = -1;
    int stepsDone_ = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: crashdriver DATA_DIR SHADOW_DIR SEED [KILL_AT_STEP]\n");
        return 2;
    }
    const QString dataDir = QFile::decodeName(argv[1]);
    const QString shadowDir = QFile::decodeName(argv[2]);
    const unsigned seed = unsigned(std::strtoul(argv[3], nullptr, 10));
    pinClock(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    Store store(dataDir);
    setLogFolder(dataDir);
    // As the program starts: the table loaded, then what a killed save left removed.
    getProjectData(store, nullptr);
    removeStraySaveFiles(store);
    say("ready");
    Driver driver(store, seed, argc == 5 ? std::atoi(argv[4]) : -1);
    for (int number = 1;; ++number)
        driver.next(number, dataDir, shadowDir);
}
