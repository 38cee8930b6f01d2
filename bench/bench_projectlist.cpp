// The project list with tables of growing size: the reload that rebuilds the
// rows (getProjectData), a full repaint of the screen, and the scroll from the
// first row to the last by keys, each painted (the screen grabbed into a picture).

#include "core/settings.h"
#include "store/projecttable.h"
#include "store/store.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Measures reloading, repainting and keyboard scrolling of the project list for tables of 2 to
// 100,000 projects, and prints mean milliseconds per round. For each size, writeTable puts a table
// on disk, and a new store, settings and frame are built around it before millisecondsPerRound
// repeats each action. The table has to exist before the screen is initialised, and the key timing
// needs the first row selected beforehand.
double millisecondsPerRound(int rounds, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

// Each record is a zero-filled block of ProjectRecordSize bytes, so what is not set here stays 0.
// Name units are stored low byte first: the P of "Project" (0x0050) becomes 50 00.
void writeTable(const QString &path, int projects)
{
    QByteArray bytes;
    bytes.reserve(projects * ProjectRecordSize);
    for (int i = 0; i < projects; ++i) {
        ProjectRecord record;
        record.setName(QStringLiteral("Project %1").arg(i));
        QByteArray one(ProjectRecordSize, '\0');
        for (int unit = 0; unit < ProjectNameUnits; ++unit) {
            one[2 * unit] = char(record.name[size_t(unit)] & 0xFF);
            one[2 * unit + 1] = char(record.name[size_t(unit)] >> 8);
        }
        // The mask keeps the value within 0 to 127, so project 128 gets 0 again.
        one[80] = char(i & 0x7F);
        bytes += one;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

}  // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set
    // earlier. With it the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    pinDisplayDpi(96, 96);
    makeFonts();
    for (const int projects : {2, 100, 10000, 100000}) {
        QTemporaryDir data;
        Store store(data.path());
        Settings settings;
        settings.dataDir = data.path();
        settings.currDay = 1;
        writeTable(data.path() + QStringLiteral("/proj.dat"), projects);

        Frame frame;
        auto *list = new ProjectListScreen(store, settings, &frame);
        frame.setBaseScreen(list);
        list->initialise();
        frame.show();
        // Large tables get fewer rounds to bound the running time; the result is divided by the
        // rounds, so sizes remain comparable.
        const int rounds = projects >= 10000 ? 20 : 200;
        std::printf("%6d projects\n", projects);
        std::printf("  reload (getProjectData):  %9.3f ms\n",
                    millisecondsPerRound(rounds, [&] { getProjectData(store, list); }));
        std::printf("  repaint of the screen:    %9.3f ms\n",
                    millisecondsPerRound(rounds, [&] { list->grab(); }));
        ProjectRowView *rows = list->rows();
        rows->selectRow(0);
        std::printf("  End key, then Home key:   %9.3f ms\n", millisecondsPerRound(rounds, [&] {
                        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
                        // sendEvent handles the key before it returns, and the grab then forces
                        // the painting into the measured time. Home brings the selection back, so
                        // the next round's End crosses the whole list again.
                        QApplication::sendEvent(rows, &end);
                        rows->viewport()->grab();
                        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
                        QApplication::sendEvent(rows, &home);
                        rows->viewport()->grab();
                    }));
    }
    return 0;
}
