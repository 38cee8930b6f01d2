#pragma once

// For the start-up benchmarks' child programs: the time from the start of
// main to the first paint of a chosen widget, printed as one line
// "first paint <microseconds>" on standard output, after which the program ends
// at once (nothing is left to store: it has only started).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace firstpaint {

// Started as the first thing main does.
inline QElapsedTimer &sinceMain()
{
    static QElapsedTimer timer;
    return timer;
}

// Watches every event of the application; when `isTarget` says a paint event is
// for the widget awaited, the time is taken once that paint and the flush of
// the window it belongs to are over (a call queued behind them).
class Watcher : public QObject {
public:
    explicit Watcher(std::function<bool(QObject *)> isTarget) : isTarget_(std::move(isTarget)) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && isTarget_(watched)) {
            seen_ = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    std::printf("first paint %lld\n", sinceMain().nsecsElapsed() / 1000);
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<bool(QObject *)> isTarget_;
    bool seen_ = false;
};

inline void watch(std::function<bool(QObject *)> isTarget)
{
    QCoreApplication::instance()->installEventFilter(new Watcher(std::move(isTarget)));
}

}  // namespace firstpaint
