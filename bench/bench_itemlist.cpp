// Every action on the item list screen, each with the repaint that follows
// (undo and redo by their keys among them), on long lists against a short one:
// 100,000 lines must take at most 1.5 times the time of 100 lines, 1,000,000
// lines at most 3 times. Each case is measured several times, the list sizes
// taking turns, and the medians are compared. Run offscreen. With arguments,
// runs only the cases whose names hold one of them (bench_itemlist Done "page
// turn"); --no-million leaves out the largest list.

#include "benchsupport.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/store.h"
#include "store/undosteps.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/kit/messagebox.h"
#include "ui/pagemodel/pagemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QCoreApplication *application()
{
    return QCoreApplication::instance();
}

constexpr int Runs = 7;  // samples of every case and size; the median is reported
constexpr int Repeats = 20;  // operations in one sample of the repeated actions
constexpr int ShortList = 100;
constexpr int LongList = 100000;
constexpr int HugeList = 1000000;
constexpr double LongLimit = 1.5;
constexpr double OpenLimit = 3.0;  // opening 1,000,000 lines against one readAll
constexpr double DoneLimit = 1.5;  // Done to the disk against a plain save
constexpr int RowsOnScreen = 12;  // 268 design units: (268 - 26 - 2) / 20

// Where the list files of every size are kept, written once and copied for
// each sample, and the store of the sample that runs (a fresh one each time).
struct Lists {
    QTemporaryDir dir;
    std::map<std::pair<int, bool>, QString> made;
    std::unique_ptr<Store> store;
};

// Item lines and the marker: in the middle (half backlog, half active part, so
// page turns stay inside one part), or first (no backlog).
QByteArray listFile(int lines, bool noBacklog)
{
    const int marker = noBacklog ? 0 : lines / 2;
    QString text(QChar(0xFEFF));
    text.reserve(qsizetype(lines) * 40);
    for (int i = 0; i <= lines; ++i) {
        text += i == marker ? QStringLiteral("-----")
                            : QStringLiteral("item %1 with a few words of text").arg(i);
        text += QStringLiteral("\r\n");
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

struct Setup {
    int lines = ShortList;
    bool noBacklog = false;
    int currentLine = 0;
    int backlogPasses = 5;  // past the review question
};

int markerOf(const Setup &setup)
{
    return setup.noBacklog ? 0 : setup.lines / 2;
}

// The first line of the last backlog page.
int lastBacklogPageStart(const Setup &setup)
{
    return (markerOf(setup) - 1) / RowsOnScreen * RowsOnScreen;
}

std::unique_ptr<ItemListScreen> openScreen(Lists &lists, const Setup &setup)
{
    // The last sample's writes (a "Done" hands its list to the writer thread)
    // end before its files are replaced.
    if (lists.store) {
        finishListWrites(*lists.store);
        lists.store.reset();
    }
    const QString dir = lists.dir.path();
    QString &source = lists.made[{setup.lines, setup.noBacklog}];
    if (source.isEmpty()) {
        source = dir + QStringLiteral("/source-%1-%2").arg(setup.lines).arg(setup.noBacklog);
        writeFile(source, listFile(setup.lines, setup.noBacklog));
    }
    QFile::remove(dir + QStringLiteral("/Work.txt"));
    QFile::copy(source, dir + QStringLiteral("/Work.txt"));
    // The copy goes to the disk before anything is timed: a sync that an action
    // makes (the history's) must not carry the copy's pages too.
    QFile copy(dir + QStringLiteral("/Work.txt"));
    if (copy.open(QIODevice::ReadOnly))
        ::fsync(copy.handle());
    writeFile(dir + QStringLiteral("/Work_History.txt"), QByteArray("\xFF\xFE", 2));
    writeFile(dir + QStringLiteral("/Work_Archive.txt"), QByteArray("\xFF\xFE", 2));
    lists.store = std::make_unique<Store>(dir);
    Store &store = *lists.store;
    // As the program runs: a write-back of a list that stays held is written by
    // the writer thread.
    setListWritesInBackground(store, true);
    ProjectRecord record;
    record.setName(u"Work");
    record.backlogPasses = setup.backlogPasses;
    record.currentLine = setup.currentLine;
    store.table.projects = std::vector<ProjectRecord> {record};
    store.table.projectCount = 1;
    messageLog().clear();

    auto screen = std::make_unique<ItemListScreen>(store, 0);
    screen->resize(ScaleX(240), ScaleY(268));
    screen->show();
    (void)QTest::qWaitForWindowExposed(screen.get());
    return screen;
}

// An item action as the item menu runs it after a choice, with its refresh and repaint.
void itemAction(ItemListScreen *screen, int command, int line)
{
    Store &store = screen->store();
    runItemAction(store, screen, command, line, 0);
    notePageAction(store);
    screen->refreshListView(0);
}

// The same, recorded as an undo step as the item menu records it.
void undoableAction(ItemListScreen *screen, int command, int line)
{
    Store &store = screen->store();
    const UndoStepStart step = beginUndoStep(store, undoActionOf(command), 0, line);
    runItemAction(store, screen, command, line, 0);
    notePageAction(store);
    finishUndoStep(store, step);
    screen->refreshListView(0);
}

void pageDown(ItemListScreen *screen)
{
    QTest::keyClick(screen->rows(), Qt::Key_PageDown);
}

double microseconds(const QElapsedTimer &timer, int operations)
{
    return double(timer.nsecsElapsed()) / 1e3 / operations;
}

// One sample of a case: microseconds per operation on a list of `lines` lines.
using Sample = std::function<double(Lists &, int lines)>;

double pageTurns(Lists &lists, int lines)
{
    const auto screen = openScreen(lists, {lines});
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Repeats; ++i)
        pageDown(screen.get());
    const double us = microseconds(timer, Repeats);
    screen->command(CommandCancel);
    return us;
}

double firstCompletion(Lists &lists, int lines)
{
    const auto screen = openScreen(lists, {lines});
    QElapsedTimer timer;
    timer.start();
    itemAction(screen.get(), ItemCompleted, 0);
    const double us = microseconds(timer, 1);
    screen->command(CommandCancel);
    return us;
}

// Actions on lines 1 to Repeats after a first completion of line 0.
double laterActions(Lists &lists, int lines, int command)
{
    const auto screen = openScreen(lists, {lines});
    itemAction(screen.get(), ItemCompleted, 0);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Repeats; ++i)
        itemAction(screen.get(), command, i);
    const double us = microseconds(timer, Repeats);
    screen->command(CommandCancel);
    return us;
}

double additions(Lists &lists, int lines)
{
    const auto screen = openScreen(lists, {lines});
    const QString item = QStringLiteral("a new item of a few words");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Repeats; ++i) {
        addStringToEnd(screen->store(), 0, item);
        screen->refreshListView(0);
    }
    const double us = microseconds(timer, Repeats);
    screen->command(CommandCancel);
    return us;
}

// Ctrl+Z after Repeats moves to the end (lines 1 to Repeats), each taking one
// back with the repaint; with `redo`, Ctrl+Y after they were all taken back.
double undoKeys(Lists &lists, int lines, bool redo)
{
    const auto screen = openScreen(lists, {lines});
    for (int i = 1; i <= Repeats; ++i)
        undoableAction(screen.get(), ItemMoveToEnd, i);
    auto press = [&](Qt::Key key) { QTest::keyClick(screen->rows(), key, Qt::ControlModifier); };
    if (redo) {
        for (int i = 0; i < Repeats; ++i)
            press(Qt::Key_Z);
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Repeats; ++i)
        press(redo ? Qt::Key_Y : Qt::Key_Z);
    const double us = microseconds(timer, Repeats);
    if (undoStepCount(screen->store()) != (redo ? Repeats : 0))
        std::printf("  (not every step was %s)\n", redo ? "done again" : "taken back");
    screen->command(CommandCancel);
    return us;
}

// A page forward on the last page of a list without backlog after a pass
// without actions: the marker moves to the end, the list is written back and
// held again with every item in the backlog.
double markerMove(Lists &lists, int lines)
{
    Setup setup {lines, true, lines};
    const auto screen = openScreen(lists, setup);
    QElapsedTimer timer;
    timer.start();
    pageDown(screen.get());
    const double us = microseconds(timer, 1);
    screen->command(CommandCancel);
    return us;
}

// The page turn that asks the review question, answered Yes: the whole
// backlog is marked and the marker moves to the end.
double reviewYes(Lists &lists, int lines)
{
    Setup setup {lines};
    setup.backlogPasses = 1;
    const auto screen = openScreen(lists, setup);
    queueMessageAnswer(QMessageBox::Yes);
    QElapsedTimer timer;
    timer.start();
    pageDown(screen.get());
    const double us = microseconds(timer, 1);
    if (messageLog().size() != 1)
        std::printf("  (the review question was not asked)\n");
    screen->command(CommandCancel);
    return us;
}

// Leaving the backlog after an action ends the pass: the list is written back
// without its done line and held again from the top.
double passEndTurn(Lists &lists, int lines)
{
    Setup setup {lines};
    setup.currentLine = lastBacklogPageStart(setup);
    const auto screen = openScreen(lists, setup);
    itemAction(screen.get(), ItemCompleted, setup.currentLine);
    QElapsedTimer timer;
    timer.start();
    pageDown(screen.get());
    const double us = microseconds(timer, 1);
    if (screen->store().table.projects->front().currentLine != 0)
        std::printf("  (the page turn did not end the pass)\n");
    screen->command(CommandCancel);
    return us;
}

// "Done" after one completion: the list is handed to the writer thread and the
// screen closes; the write itself is waited for before the next sample.
double done(Lists &lists, int lines)
{
    const auto screen = openScreen(lists, {lines});
    itemAction(screen.get(), ItemCompleted, 0);
    QElapsedTimer timer;
    timer.start();
    screen->command(CommandDone);
    const double us = microseconds(timer, 1);
    if (!screen->isFinished())
        std::printf("  (Done did not close the screen)\n");
    return us;
}

// "Done" after one completion until the list is on disk and the outcome of
// its write is back: what the user's data waits for.
double doneOnDisk(Lists &lists, int lines)
{
    const auto screen = openScreen(lists, {lines});
    itemAction(screen.get(), ItemCompleted, 0);
    QElapsedTimer timer;
    timer.start();
    screen->command(CommandDone);
    finishListWrites(screen->store());
    const double us = microseconds(timer, 1);
    if (!screen->isFinished() || screen->store().list.listText)
        std::printf("  (Done did not close the screen and let go of the list)\n");
    return us;
}

// What the write of "Done" cannot go below: the list's bytes written to a
// file of their own, synced and renamed over the list, as a save does.
double plainSave(Lists &lists, int lines)
{
    const QString dir = lists.dir.path();
    QFile source(lists.made[{lines, false}]);
    if (!source.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = source.readAll();
    QElapsedTimer timer;
    timer.start();
    QFile out(dir + QStringLiteral("/Plain.tmp"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(bytes);
        out.flush();
        ::fdatasync(out.handle());
        out.close();
        ::rename(qPrintable(out.fileName()), qPrintable(dir + QStringLiteral("/Plain.txt")));
    }
    return microseconds(timer, 1);
}

// Opening the item list on a list of `lines` lines: from making the screen
// (which loads the list) to the end of its first paint.
double opening(Lists &lists, int lines)
{
    if (lists.store) {
        finishListWrites(*lists.store);
        lists.store.reset();
    }
    openScreen(lists, {lines})->command(CommandCancel);
    lists.store = std::make_unique<Store>(lists.dir.path());
    Store &store = *lists.store;
    setListWritesInBackground(store, true);
    ProjectRecord record;
    record.setName(u"Work");
    store.table.projects = std::vector<ProjectRecord> {record};
    store.table.projectCount = 1;
    // The first paint is over when the window's expose has been handled: the
    // widgets are painted and flushed while it is delivered.
    struct PaintWatch : QObject {
        QElapsedTimer *timer = nullptr;
        double us = -1;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (us >= 0 || event->type() != QEvent::Expose || !watched->isWindowType())
                return false;
            watched->event(event);
            us = double(timer->nsecsElapsed()) / 1e3;
            return true;
        }
    } watch;
    QElapsedTimer timer;
    watch.timer = &timer;
    application()->installEventFilter(&watch);
    timer.start();
    ItemListScreen screen(store, 0);
    screen.resize(ScaleX(240), ScaleY(268));
    screen.show();
    while (watch.us < 0)
        QCoreApplication::processEvents();
    application()->removeEventFilter(&watch);
    screen.command(CommandCancel);
    return watch.us;
}

double readingAll(Lists &lists, int lines)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(lists.made[{lines, false}]);
    if (file.open(QIODevice::ReadOnly))
        file.readAll();
    return microseconds(timer, 1);
}

struct Case {
    const char *name;
    Sample sample;
};

std::vector<Case> cases()
{
    return {
        {"page turn", pageTurns},
        {"first completion", firstCompletion},
        {"later completion",
         [](Lists &lists, int lines) { return laterActions(lists, lines, ItemCompleted); }},
        {"Move to End",
         [](Lists &lists, int lines) { return laterActions(lists, lines, ItemMoveToEnd); }},
        {"add", additions},
        {"undo (Ctrl+Z)", [](Lists &lists, int lines) { return undoKeys(lists, lines, false); }},
        {"redo (Ctrl+Y)", [](Lists &lists, int lines) { return undoKeys(lists, lines, true); }},
        {"marker move", markerMove},
        {"review Yes", reviewYes},
        {"pass-end page turn", passEndTurn},
        {"Done (hand-off)", done},
    };
}

bool wanted(const Case &c, const std::vector<QByteArray> &names)
{
    if (names.empty())
        return true;
    return std::any_of(names.begin(), names.end(),
                       [&](const QByteArray &name) { return QByteArray(c.name).contains(name); });
}

const char *verdict(double ratio, double limit)
{
    return ratio <= limit ? "ok" : "TOO SLOW";
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    pinDisplayDpi(96, 96);
    makeFonts();
    std::vector<QByteArray> names;
    bool million = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-million") == 0)
            million = false;
        else
            names.emplace_back(argv[i]);
    }
    Lists lists;

    std::vector<QByteArray> summaries;
    std::printf("medians of %d runs, microseconds per operation with its repaint\n", Runs);
    std::printf("%-20s %11s %11s %11s %7s %7s\n", "", "100", "100000", "1000000", "ratio",
                million ? "ratio" : "");
    for (const Case &c : cases()) {
        if (!wanted(c, names))
            continue;
        std::vector<double> shortRuns, longRuns, hugeRuns;
        for (int run = 0; run < Runs; ++run) {
            shortRuns.push_back(c.sample(lists, ShortList));
            longRuns.push_back(c.sample(lists, LongList));
            if (million)
                hugeRuns.push_back(c.sample(lists, HugeList));
        }
        const double shortUs = median(shortRuns);
        const double longRatio = median(longRuns) / shortUs;
        std::printf("%-20s %11.1f %11.1f ", c.name, shortUs, median(longRuns));
        summaries.push_back(QByteArray("SUMMARY itemlist | ") + c.name + ", 100k / 100 lines | " +
                            QByteArray::number(longRatio, 'f', 2) + " | 1.5\n");
        if (million) {
            const double hugeRatio = median(hugeRuns) / shortUs;
            std::printf("%11.1f %7.2f %7.2f  %s %s\n", median(hugeRuns), longRatio, hugeRatio,
                        verdict(longRatio, LongLimit), verdict(hugeRatio, 3.0));
            summaries.push_back(QByteArray("SUMMARY itemlist | ") + c.name + ", 1M / 100 lines | " +
                                QByteArray::number(hugeRatio, 'f', 2) + " | 3.0\n");
        } else {
            std::printf("%11s %7.2f %7s  %s\n", "", longRatio, "", verdict(longRatio, LongLimit));
        }
        std::fflush(stdout);
    }
    for (const QByteArray &line : summaries)
        std::printf("%s", line.constData());
    const auto wantedTable = [&](const char *name) {
        return names.empty() || std::any_of(names.begin(), names.end(), [&](const QByteArray &n) {
                   return QByteArray(name).contains(n);
               });
    };
    std::vector<int> sizes {ShortList, LongList};
    if (million)
        sizes.push_back(HugeList);
    if (wantedTable("Done (on disk)")) {
        std::printf("\n\"Done\" until the list is on disk and the outcome back, against a plain "
                    "save of its bytes (write, sync, rename), in turns; medians of %d\n",
                    Runs);
        std::printf("%-12s %12s %12s %7s  %s\n", "lines", "Done", "plain save", "ratio", "goal");
        for (const int lines : sizes) {
            std::vector<double> dones, saves;
            for (int run = 0; run < Runs; ++run) {
                dones.push_back(doneOnDisk(lists, lines));
                saves.push_back(plainSave(lists, lines));
            }
            const double ratio = median(dones) / median(saves);
            if (lines == ShortList) {
                // A short list's Done is mostly its syncs (the list, the history
                // line and the folder), not its bytes.
                std::printf(
                    "%-12d %9.1f us %9.1f us %7.2f  (no goal: its syncs outweigh its bytes)\n",
                    lines, median(dones), median(saves), ratio);
                continue;
            }
            std::printf("%-12d %9.1f us %9.1f us %7.2f  at most %.1f  %s\n", lines, median(dones),
                        median(saves), ratio, DoneLimit, verdict(ratio, DoneLimit));
            std::printf("SUMMARY itemlist | Done on disk, %d lines / plain save | %.2f | "
                        "%.1f\n",
                        lines, ratio, DoneLimit);
        }
    }
    if (wantedTable("opening")) {
        std::vector<int> openSizes {ShortList, 1000, LongList};
        if (million)
            openSizes.push_back(HugeList);
        std::printf("\nopening the item list (load to the first painted page) against one "
                    "readAll of the file, in turns; medians of %d\n",
                    Runs);
        std::printf("%-12s %12s %12s %7s  %s\n", "lines", "opening", "readAll", "ratio", "goal");
        for (const int lines : openSizes) {
            std::vector<double> opens, reads;
            for (int run = 0; run < Runs; ++run) {
                opens.push_back(opening(lists, lines));
                reads.push_back(readingAll(lists, lines));
            }
            const double ratio = median(opens) / median(reads);
            if (lines == HugeList) {
                std::printf("%-12d %9.1f us %9.1f us %7.2f  at most %.1f  %s\n", lines,
                            median(opens), median(reads), ratio, OpenLimit,
                            verdict(ratio, OpenLimit));
                std::printf("SUMMARY itemlist | opening 1M lines / readAll | %.2f | %.1f\n", ratio,
                            OpenLimit);
            } else {
                std::printf("%-12d %9.1f us %9.1f us %7.2f  (the screen's own cost shows)\n", lines,
                            median(opens), median(reads), ratio);
            }
        }
    }
    // The last "Done" may still be writing into the lists' folder.
    if (lists.store)
        finishListWrites(*lists.store);
    return 0;
}
