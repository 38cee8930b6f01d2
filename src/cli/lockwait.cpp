#include "cli/lockwait.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries of one tryLock when the file is removed or replaced under it each time.
constexpr int ReopenTries = 16;

}  // namespace

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) { }

InstanceLock::~InstanceLock()
{
    unlock();
    closeFile();
}

bool InstanceLock::openFile()
{
    const QByteArray native = QFile::encodeName(path_);
    if (native.isEmpty())
        return false;
    // Never through a link: in a shared temporary folder one could point elsewhere.
    constexpr int Flags = O_NOFOLLOW | O_CLOEXEC;
    fd_ = ::open(native.constData(), O_RDWR | O_CREAT | Flags, 0600);
    if (fd_ < 0 && errno == EACCES) {
        // A lock file of this user's that was made unreadable is made usable
        // again (a holder, if there is one, keeps the lock all the same);
        // another user's is locked as far as it can be read.
        struct stat info { };
        if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::getuid() && ::chmod(native.constData(), 0600) == 0)
            fd_ = ::open(native.constData(), O_RDWR | Flags);
        if (fd_ < 0)
            fd_ = ::open(native.constData(), O_RDONLY | Flags);
    }
    struct stat opened { };
    if (fd_ >= 0 && (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)))
        closeFile();
    return fd_ >= 0;
}

void InstanceLock::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Whether the opened file still has the lock's name: a program that removes
// its lock file as it lets go (an earlier Zorvane's) leaves the descriptor on
// a file nobody else will ever lock.
bool InstanceLock::fileIsStillThere() const
{
    struct stat opened { };
    struct stat named { };
    return ::fstat(fd_, &opened) == 0 &&
        ::lstat(QFile::encodeName(path_).constData(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The id is what a waiter tells one holder from the next by; where it cannot
// be written the lock is held all the same. Not synced: the lock ends with
// the system, and the id with it.
bool InstanceLock::noteHolder() const
{
    const QByteArray line = QByteArray::number(qint64(::getpid())) + '\n';
    return ::pwrite(fd_, line.constData(), size_t(line.size()), 0) == ssize_t(line.size()) &&
        ::ftruncate(fd_, off_t(line.size())) == 0;
}

InstanceLock::Outcome InstanceLock::tryLock()
{
    if (locked_)
        return Outcome::Taken;
    for (int tries = 0; tries < ReopenTries; ++tries) {
        if (fd_ < 0 && !openFile())
            return Outcome::Unavailable;
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno == EWOULDBLOCK)
                return Outcome::Held;
            closeFile();
            return Outcome::Unavailable;
        }
        if (!fileIsStillThere()) {
            closeFile();
            continue;
        }
        locked_ = true;
        noteHolder();
        return Outcome::Taken;
    }
    return Outcome::Held;
}

void InstanceLock::unlock()
{
    if (!locked_)
        return;
    // The file stays: removing it would let a start that opened it already
    // and one that makes it anew both hold "the" lock.
    ::flock(fd_, LOCK_UN);
    closeFile();
    locked_ = false;
}

int64_t InstanceLock::holder() const
{
    if (fd_ < 0)
        return 0;
    char line[24];
    const ssize_t n = ::pread(fd_, line, sizeof line, 0);
    int64_t pid = 0;
    for (ssize_t i = 0; i < n && line[i] >= '0' && line[i] <= '9'; ++i) {
        pid = pid * 10 + (line[i] - '0');
        if (pid > INT32_MAX)
            return 0;
    }
    return pid;
}

LockWait::LockWait(int spanMs) : spanMs_(spanMs)
{
    heldFor_.start();
}

bool LockWait::keepWaiting(const InstanceLock &lock)
{
    // A holder that has not written its id yet (or never will: killed at
    // once, which frees the lock) reads as the one before it, or as none: the
    // time runs on, and the next try most likely takes the lock.
    const int64_t pid = lock.holder();
    if (pid > 0 && pid != holder_) {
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
