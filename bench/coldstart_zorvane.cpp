// The program as it starts from the desktop menu, up to the first paint of the
// project list's rows: prints the time from main to that paint and ends.

#include "firstpaint.h"

#include "app/application.h"
#include "ui/projectlist/projectrowview.h"

#include <QCoreApplication>

namespace {

// Runs when the program's QApplication is made, before any window exists.
void watchTheProjectRows()
{
    firstpaint::watch([](QObject *object) {
        return qobject_cast<ProjectRowView *>(object) ||
            (object->parent() && qobject_cast<ProjectRowView *>(object->parent()));
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheProjectRows)

int main(int argc, char **argv)
{
    firstpaint::sinceMain().start();
    return zorvaneMain(argc, argv);
}
