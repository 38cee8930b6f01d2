#pragma once

// For the start-up benchmarks' child programs: the time from the start of
// main to the first paint of a chosen window, printed as one line
// "first paint <microseconds>" on standard output, and the moment that paint
// ended on the system's monotonic clock, "painted at <nanoseconds>", for the
// launcher that took the clock before exec; after which the program's
// event loop ends (nothing is left to store: it has only started).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>

namespace firstpaint {

// Started as the first thing main does.
inline QElapsedTimer &sinceMain()
{
    static QElapsedTimer timer;
    return timer;
}

// Watches every event of the application for the first expose of the window
// awaited (`isTarget` tells it), and has it handled at once: the window's
// widgets are painted and the window flushed while the expose is delivered,
// so the time taken after it is the time of the first paint, before anything
// the program queued for later.
class Watcher : public QObject {
public:
    explicit Watcher(std::function<bool(QWindow *)> isTarget) : isTarget_(std::move(isTarget)) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType() ||
            !isTarget_(static_cast<QWindow *>(watched)))
            return false;
        watched->event(event);
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first paint %lld\npainted at %lld\n", sinceMain().nsecsElapsed() / 1000,
                    qint64(now.tv_sec) * 1000000000 + now.tv_nsec);
        std::fflush(stdout);
        // The event loop ends and the program returns from main as it would
        // after closing, so it leaves nothing behind (the single-instance lock)
        // that the next start would have to take over.
        QCoreApplication::exit(0);
        return true;
    }

private:
    std::function<bool(QWindow *)> isTarget_;
};

inline void watch(std::function<bool(QWindow *)> isTarget)
{
    QCoreApplication::instance()->installEventFilter(new Watcher(std::move(isTarget)));
}

}  // namespace firstpaint
