/*
 * Returns the system's local time, or the pinned moment, which stands still until unpinned.
 */
#include "core/clock.h"

#include <optional>

namespace {
std::optional<QDateTime> pinnedMoment;
}

QDateTime localNow()
{
    return pinnedMoment ? *pinnedMoment : QDateTime::currentDateTime();
}

void pinClock(const QDateTime &moment)
{
    pinnedMoment = moment;
}

void unpinClock()
{
    pinnedMoment.reset();
}
