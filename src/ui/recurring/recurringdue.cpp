#include "ui/recurring/recurringdue.h"

#include "core/clock.h"
#include "store/recurring.h"
#include "store/store.h"

#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 LongestWaitMs = 60 * 1000;

}  // namespace

RecurringDueWatch::RecurringDueWatch(Store &store, std::function<void()> added, QObject *parent)
    : QObject(parent), store_(store), added_(std::move(added))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &RecurringDueWatch::look);
    // A desktop that comes back from a lock or a sleep makes the window active again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    look();
            });
}

void RecurringDueWatch::start()
{
    lookedOn_ = QDate();
    look();
}

void RecurringDueWatch::look()
{
    const QDate today = localNow().date();
    // While a backup or restore copies the files nothing is added: the next look does it.
    if (today != lookedOn_ && store_.hasDataDir() && store_.table.projects &&
        !store_.backupRunning) {
        lookedOn_ = today;
        if (addDueRecurringItemsOfAll(store_, today).added > 0 && added_)
            added_();
    }
    arm();
}

void RecurringDueWatch::arm()
{
    const QDateTime now = localNow();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A little past midnight, so the clock reads the new day when it fires.
    const qint64 untilMidnight = now.msecsTo(midnight) + 50;
    timer_.start(int(std::clamp<qint64>(untilMidnight, 1, LongestWaitMs)));
}
