#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

// Runs step once, as soon as condition holds: polled every 10 ms from the
// event loop, the nested ones of screens, boxes and menus too. A poll that
// never ran its step goes with owner.
inline void runOnceWhen(QObject *owner, std::function<bool()> condition, std::function<void()> step)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner,
                     [poll, condition = std::move(condition), step = std::move(step)] {
                         if (!condition())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         step();
                     });
    poll->start(10);
}

// Waits until everything posted so far has run: a call posted now runs after
// it, so a check after this also sees what a screen posted to do once the
// event that asked for it is over (and what must not happen).
inline void letPostedEventsRun()
{
    const auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [ran] { *ran = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(*ran);
}

}  // namespace testsupport
