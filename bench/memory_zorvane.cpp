// The program itself, as it starts from the desktop menu, driven as a user
// would: once its project list is painted, Return opens the first project's
// list on the item list, one item is completed and "Done" writes the list
// back; prints "written <bytes>" (the list file's size afterwards) once it is
// on disk, and ends. Its peak memory is what the memory benchmark weighs.

#include "app/application.h"
#include "store/itemops.h"
#include "store/listwriteback.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/kit/frame.h"
#include "ui/pagemodel/pagemodel.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <cstdio>
#include <cstdlib>

namespace {

// Runs `step` once `ready` holds, looking again at every turn of the event loop.
void once(std::function<bool()> ready, std::function<void()> step)
{
    if (ready()) {
        step();
        return;
    }
    QTimer::singleShot(0, [ready = std::move(ready), step = std::move(step)]() mutable {
        once(std::move(ready), std::move(step));
    });
}

ItemListScreen *itemList()
{
    return Frame::instance() ? Frame::instance()->findChild<ItemListScreen *>() : nullptr;
}

void completeAndClose()
{
    ItemListScreen *screen = itemList();
    Store &store = screen->store();
    runItemAction(store, screen, ItemCompleted, 0, 0);
    notePageAction(store);
    screen->refreshListView(0);
    screen->command(CommandDone);
    finishListWrites(store);
    const QString list = store.dataDir + QStringLiteral("/Long.txt");
    std::printf("written %lld\n", QFileInfo(list).size());
    std::fflush(stdout);
    std::_Exit(screen->isFinished() ? 0 : 1);
}

void drive()
{
    once(
        [] {
            Frame *frame = Frame::instance();
            return frame && frame->windowHandle() && frame->windowHandle()->isExposed();
        },
        [] {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : Frame::instance(), Qt::Key_Return);
            once([] { return itemList() && itemList()->isVisible(); }, completeAndClose);
        });
}

// Runs when the program's QApplication is made; the drive starts with its event loop.
void driveOnceRunning()
{
    QTimer::singleShot(0, drive);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(driveOnceRunning)

int main(int argc, char **argv)
{
    return zorvaneMain(argc, argv);
}
