#pragma once

#include <QDateTime>

// The one clock of the program: every time stamp and the daily reset read it.
QDateTime localNow();

// Tests pin the clock to a fixed moment; unpinClock() returns to the system clock.
void pinClock(const QDateTime &moment);
void unpinClock();
