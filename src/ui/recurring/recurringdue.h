#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>

class Store;

// Adds the recurring items that fell due: once when started (the first start
// of a day adds what fell due since), then whenever the day has changed while
// the program runs. The timer runs to the next midnight, but never longer than
// a minute: a timer does not count the time a machine sleeps, so a wake is
// noticed within a minute, as is a change of the clock. `added` runs after
// items were added, for the screens to show them.
class RecurringDueWatch : public QObject {
    Q_OBJECT

public:
    RecurringDueWatch(Store &store, std::function<void()> added, QObject *parent = nullptr);

    void start();
    // Adds what fell due when the day changed since the last look.
    void look();

private:
    void arm();

    Store &store_;
    std::function<void()> added_;
    QTimer timer_;
    QDate lookedOn_;
};
