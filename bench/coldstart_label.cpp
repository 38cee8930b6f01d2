// The bare Qt window the start-up benchmarks compare with: a QApplication and
// one label, shown; prints the time from main to its first paint and ends.

#include "firstpaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    firstpaint::sinceMain().start();
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Zorvane"));
    firstpaint::watch([&label](QWindow *window) { return window == label.windowHandle(); });
    label.resize(240, 320);
    label.show();
    return QApplication::exec();
}
