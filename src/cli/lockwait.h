#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

// The one-writer lock that the window and zorvane-cli share: an exclusive
// flock(2) on a file that is made once and never removed. The kernel lets go
// of it when its holder ends, however it ends, so whatever a killed holder
// left in the file (nothing, half a line, the id of a process long gone) no
// later start waits for. The file holds the holder's process id, read only to
// tell one holder from the next while waiting; whether the lock is held is
// the kernel's answer alone.
class InstanceLock {
public:
    enum class Outcome {
        Taken,  // this process holds it now
        Held,  // another holder has it
        Unavailable,  // no lock can be had here at all (no writable runtime folder)
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // One try, without waiting; Taken again when this lock is already held.
    Outcome tryLock();
    void unlock();
    bool isLocked() const { return locked_; }

    // The process id the latest holder wrote into the file, 0 when it names none.
    int64_t holder() const;
    const QString &path() const { return path_; }

private:
    bool openFile();
    void closeFile();
    bool fileIsStillThere() const;
    bool noteHolder() const;

    QString path_;
    int fd_ = -1;
    bool locked_ = false;
};

// Waiting for the one-writer lock. A wait gives up only when one holder has
// kept the lock for the whole span: a queue of short commands (a script
// starting hundreds at once) is waited through however long it takes, a
// holder that does not let go is not.
class LockWait {
public:
    explicit LockWait(int spanMs);

    // After a try that found lock held: false once the same holder has held
    // it for the whole span.
    bool keepWaiting(const InstanceLock &lock);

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
