// The program as it starts from the desktop menu, timed from the end of the
// first paint of its window to the moment its event loop first waits for
// input once what that paint set going (the daily backup among it) has run:
// prints "to idle <microseconds>" and ends. The program ends as after a close,
// which stops a daily backup still copying.

#include "app/application.h"
#include "ui/kit/frame.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <cstdio>

namespace {

class IdleWatch : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (painted_.isValid() || event->type() != QEvent::Expose || !watched->isWindowType() ||
            !Frame::instance() || watched != Frame::instance()->windowHandle())
            return false;
        // The paint and the flush happen while the expose is delivered.
        watched->event(event);
        painted_.start();
        // Connected after the program's own slots, so this runs once they have.
        connect(Frame::instance(), &Frame::firstPainted, this, [this] {
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                    this, [this] {
                        if (std::exchange(reported_, true))
                            return;
                        std::printf("to idle %lld\n", painted_.nsecsElapsed() / 1000);
                        std::fflush(stdout);
                        QCoreApplication::exit(0);
                    });
        });
        return true;
    }

private:
    QElapsedTimer painted_;
    bool reported_ = false;
};

void watchTheFrame()
{
    QCoreApplication::instance()->installEventFilter(new IdleWatch);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheFrame)

int main(int argc, char **argv)
{
    return zorvaneMain(argc, argv);
}
