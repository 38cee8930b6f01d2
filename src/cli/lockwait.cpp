#include "cli/lockwait.h"

#include <QLockFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <chrono>
#include <thread>

LockWait::LockWait(int spanMs) : spanMs_(spanMs)
{
    heldFor_.start();
}

bool LockWait::keepWaiting(const QLockFile &lock)
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    // A lock let go between the try and this look reads as no holder: the time
    // runs on, the next try will most likely take it.
    if (lock.getLockInfo(&pid, &hostName, &appName) && pid != holder_) {
        holder_ = pid;
        heldFor_.restart();
    }
    return heldFor_.elapsed() < spanMs_;
}

void LockWait::pause()
{
    const int shift = std::min(tries_++, 3);
    const int us = QRandomGenerator::global()->bounded(1000, 4000) << shift;
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}
