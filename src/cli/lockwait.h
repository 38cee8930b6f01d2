#pragma once

#include <QElapsedTimer>

#include <cstdint>

class QLockFile;

// Waiting for the one-writer lock that the window and zorvane-cli share. A
// wait gives up only when one holder has kept the lock for the whole span: a
// queue of short commands (a script starting hundreds at once) is waited
// through however long it takes, a holder that does not let go is not.
class LockWait {
public:
    explicit LockWait(int spanMs);

    // After a failed tryLock on lock: false once the same holder has held it
    // for the whole span.
    bool keepWaiting(const QLockFile &lock);

    // Sleeps before the next try, longer the more tries have failed (up to
    // some 30 ms), and a little different each time, so that many waiting
    // commands neither try in step nor keep the holder from its work.
    void pause();

private:
    int spanMs_;
    int64_t holder_ = -1;  // the holder's process id, -1 before the first look
    QElapsedTimer heldFor_;
    int tries_ = 0;
};
