// The program's item list with a long list: the list file given is opened on
// the screen, one item is completed and "Done" writes the list back; prints
// "written <bytes>" (the list file's size afterwards) and ends. Its peak
// memory is what the memory benchmark weighs.

#include "store/itemops.h"
#include "store/listwriteback.h"
#include "store/store.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/pagemodel/pagemodel.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    pinDisplayDpi(96, 96);
    makeFonts();
    const QFileInfo list(QString::fromLocal8Bit(argv[1]));
    Store store(list.absolutePath());
    setListWritesInBackground(store, true);
    ProjectRecord record;
    record.setName(list.completeBaseName());
    store.table.projects = std::vector<ProjectRecord> {record};
    store.table.projectCount = 1;

    ItemListScreen screen(store, 0);
    screen.resize(ScaleX(240), ScaleY(268));
    screen.show();
    if (!QTest::qWaitForWindowExposed(&screen))
        return 1;
    runItemAction(store, &screen, ItemCompleted, 0, 0);
    notePageAction(store);
    screen.refreshListView(0);
    screen.command(CommandDone);
    if (!screen.isFinished())
        return 1;
    // "Done" hands the list to the writer thread; the program ends only after it.
    finishListWrites(store);
    std::printf("written %lld\n", QFileInfo(list.absoluteFilePath()).size());
    std::fflush(stdout);
    std::_Exit(0);
}
