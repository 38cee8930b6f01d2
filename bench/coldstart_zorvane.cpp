// The program as it starts from the desktop menu, up to the first paint of its
// window with the project list: prints the time from main to that paint and ends.

#include "firstpaint.h"

#include "app/application.h"
#include "ui/kit/frame.h"

#include <QCoreApplication>

namespace {

// Runs when the program's QApplication is made, before any window exists.
// The program's window is the frame, which shows the project list from the start.
void watchTheFrame()
{
    firstpaint::watch([](QWindow *window) {
        return Frame::instance() && window == Frame::instance()->windowHandle();
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheFrame)

int main(int argc, char **argv)
{
    firstpaint::sinceMain().start();
    return zorvaneMain(argc, argv);
}
