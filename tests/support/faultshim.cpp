// The functions below take the place of the C library's for the whole program
// (a program's own definitions come first in the dynamic symbol lookup), and
// hand each call on to the next definition (the sanitizer's, then the C
// library's). The C library's headers are left out on purpose: with large-file
// names they would turn these names into others.
#include "support/faultshim.h"

#include <asm/fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>

#include <atomic>
#include <mutex>

// Stands in for the calls that open, write, sync, truncate, rename and send, so that a test can
// make a chosen one fail or end the process there. The replacements for file calls ask step(),
// which numbers the call while armed and answers with a Verdict; on Pass the call goes on to the
// definition that next() found. arm() sets the plan and clears the last run, disarm() hands back
// the list, and fired() tells whether the failure came. A second switch works without arm(): a
// path read from the environment at load lets noteWritten() set a flag on which killAtSend() acts.
extern "C" ssize_t readlink(const char *path, char *buffer, size_t size);
// Declared by name only: the replacements hand pointers to these on untouched, so their contents
// are not needed here.
struct iovec;
struct msghdr;
struct sockaddr;

namespace {

// Read before guard is taken, so a call made while nothing is armed passes without waiting for the
// lock or touching the list.
std::atomic<bool> armed {false};
// Compared with a count that starts at 0, so -1 matches no step and the run only counts.
int failAt = -1;
int failError = 0;
faultshim::Fault failFault = faultshim::Fault::Error;
int counted = 0;
bool didFire = false;
bool failNextWrite = false;  // the write after a half write
// Entry k is the step numbered k, as step() appends and counts together, so an index from a
// counted run can serve as failAt in the next one.
QList<faultshim::Step> steps;
std::mutex guard;

// RTLD_NEXT searches the objects loaded after the one this code is in. A plain lookup of the name
// could find the replacement itself and call it without end.
template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// HalfWrite is answered only to a caller that said it is a write, so the other replacements need
// to look for Fail alone.
enum class Verdict { Pass, Fail, HalfWrite };

// Counts one step; what the call is to do.
// What the descriptor names ("/proc/self/fd/N"), for the steps' list.
QByteArray targetOf(int fd)
{
    char buffer[512];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    // readlink adds no closing zero, so its result sets the length; a name over 512 bytes is cut
    // there. It is not among the replaced calls, so step() can come here while it holds guard.
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

// A call on a path passes fd -1, which skips both descriptor tests below; a call on a descriptor
// passes no path and has its target looked up.
Verdict step(const char *call, int fd, bool isWrite, const char *path = nullptr)
{
    if (!armed.load() || (fd >= 0 && fd <= 2))
        return Verdict::Pass;
    // guard is not recursive: code below that made a replaced call on a file would come back to
    // step() and wait for itself.
    const std::lock_guard lock(guard);
    // The second half of a half write: this failure is neither counted nor listed, so the numbers
    // of the steps do not shift because of it.
    if (isWrite && failNextWrite) {
        failNextWrite = false;
        return Verdict::Fail;
    }
    // A file's link is its absolute path, while a socket's reads like "socket:[123]". A closed
    // descriptor gives an empty target, so it passes uncounted and the real call reports the
    // error.
    const QByteArray target = path ? QByteArray(path) : targetOf(fd);
    // Only files count: an eventfd, pipe or socket (an event loop's wake-up) is no step of a save.
    if (!path && fd >= 0 && !target.startsWith('/'))
        return Verdict::Pass;
    steps.append({QByteArray(call), target});
    // With failAt 2, the steps that find counted at 0 and 1 pass and the third one fires. The
    // count moves on to 3 even then, so later steps pass and one arming fires once.
    if (counted++ != failAt)
        return Verdict::Pass;
    didFire = true;
    // SIGKILL cannot be caught or ignored, so nothing after this runs: no destructors, no flushing
    // of buffers, and the real call is not made.
    if (failFault == faultshim::Fault::Kill)
        ::raise(SIGKILL);
    // On a step that is no write, HalfWrite falls through to a plain failure.
    if (isWrite && failFault == faultshim::Fault::HalfWrite) {
        failNextWrite = true;
        return Verdict::HalfWrite;
    }
    return Verdict::Fail;
}

bool opensForWriting(int flags)
{
    // O_RDONLY is 0 and has no bit to test, so the flags that can change a file are looked for
    // instead. A read-only open with O_CREAT counts too, as it may make the file.
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

// The kill at a send (faultshim::KillAtSendAfter), armed as the library is
// loaded: plain storage, as calls may come before any constructor of this
// file's has run.
char killTrigger[4096];
// Set once killTrigger is filled, and read before killTrigger is compared, so no call sees half a
// path.
std::atomic<bool> watchingForTrigger {false};
// Not cleared once set, as the first send that meets it ends the process.
std::atomic<bool> killAtNextSend {false};

// Runs as the library is loaded, before main. With the variable unset, empty, or too long for
// killTrigger with its closing zero (4096 characters or more), the kill stays off.
__attribute__((constructor)) void armFromEnvironment()
{
    const char *path = std::getenv(faultshim::KillAtSendAfter);
    if (!path || !*path || std::strlen(path) >= sizeof killTrigger)
        return;
    std::strcpy(killTrigger, path);
    watchingForTrigger.store(true);
}

// path was opened for writing, or a file renamed onto it.
void noteWritten(const char *path)
{
    if (watchingForTrigger.load() && path && std::strcmp(path, killTrigger) == 0)
        killAtNextSend.store(true);
}

void killAtSend(int fd)
{
    // The flag is tested first, so that ordinary writes are spared the lookup of their descriptor.
    if (killAtNextSend.load() && targetOf(fd).startsWith("socket:"))
        ::raise(SIGKILL);
}

int failWith(int result)
{
    // Set last, since the lookup in targetOf() may have changed errno on the way here.
    errno = failError;
    return result;
}

}  // namespace

namespace faultshim {

void arm(int at, int error, Fault fault)
{
    const std::lock_guard lock(guard);
    failAt = at;
    failError = error;
    failFault = fault;
    counted = 0;
    didFire = false;
    failNextWrite = false;
    steps.clear();
    // Raised after the plan is complete, so that no call is measured against the previous run's
    // numbers.
    armed.store(true);
}

QList<Step> disarm()
{
    // Lowered before the lock is asked for, so new calls pass at once. The list and didFire stay
    // until the next arm(), so fired() can still be asked afterwards.
    armed.store(false);
    const std::lock_guard lock(guard);
    return steps;
}

bool fired()
{
    const std::lock_guard lock(guard);
    return didFire;
}

}  // namespace faultshim

// The mode argument exists only when a file may be made, and reading it otherwise is undefined,
// hence the flag test. It looks at __O_TMPFILE because O_TMPFILE also holds the O_DIRECTORY bit,
// which a plain open of a folder sets.
#define OPEN_LIKE(name)                                                                            \
    extern "C" int name(const char *path, int flags, ...)                                          \
    {                                                                                              \
        mode_t mode = 0;                                                                           \
        if (flags & (O_CREAT | __O_TMPFILE)) {                                                     \
            va_list args;                                                                          \
            va_start(args, flags);                                                                 \
            mode = mode_t(va_arg(args, int));                                                      \
            va_end(args);                                                                          \
        }                                                                                          \
        static const auto real = next<int (*)(const char *, int, ...)>(#name);                     \
        if (opensForWriting(flags) && step("open", -1, false, path) == Verdict::Fail)              \
            return failWith(-1);                                                                   \
        if (opensForWriting(flags))                                                                \
            noteWritten(path);                                                                     \
        return real(path, flags, mode);                                                            \
    }
// Each name looks up its own next definition, while both are listed as "open".
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                                                                          \
    extern "C" int name(int dirfd, const char *path, int flags, ...)                               \
    {                                                                                              \
        mode_t mode = 0;                                                                           \
        if (flags & (O_CREAT | __O_TMPFILE)) {                                                     \
            va_list args;                                                                          \
            va_start(args, flags);                                                                 \
            mode = mode_t(va_arg(args, int));                                                      \
            va_end(args);                                                                          \
        }                                                                                          \
        static const auto real = next<int (*)(int, const char *, int, ...)>(#name);                \
        if (opensForWriting(flags) && step("open", -1, false, path) == Verdict::Fail)              \
            return failWith(-1);                                                                   \
        if (opensForWriting(flags))                                                                \
            noteWritten(path);                                                                     \
        return real(dirfd, path, flags, mode);                                                     \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

extern "C" ssize_t write(int fd, const void *buffer, size_t count)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    // Comes before step(), as a write on a socket is a send, and the kill does not depend on
    // arm().
    killAtSend(fd);
    switch (step("write", fd, true)) {
    case Verdict::Fail:
        return failWith(-1);
    case Verdict::HalfWrite:
        // Of 5 bytes 2 are written and 2 is returned, a short write; the caller's next write, for
        // the rest, then fails. Half of a single byte would be 0, so that write fails at once.
        return count > 1 ? real(fd, buffer, count / 2) : failWith(-1);
    case Verdict::Pass:
        break;
    }
    return real(fd, buffer, count);
}

// Listed as "write" like the plain call, so trialsOfStep() gives these a half write too. There is
// no send check, as a socket has no offset to write at.
#define PWRITE_LIKE(name)                                                                          \
    extern "C" ssize_t name(int fd, const void *buffer, size_t count, off_t offset)                \
    {                                                                                              \
        static const auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>(#name);       \
        switch (step("write", fd, true)) {                                                         \
        case Verdict::Fail:                                                                        \
            return failWith(-1);                                                                   \
        case Verdict::HalfWrite:                                                                   \
            return count > 1 ? real(fd, buffer, count / 2, offset) : failWith(-1);                 \
        case Verdict::Pass:                                                                        \
            break;                                                                                 \
        }                                                                                          \
        return real(fd, buffer, count, offset);                                                    \
    }
PWRITE_LIKE(pwrite)
PWRITE_LIKE(pwrite64)

#define FD_CALL(name, label)                                                                       \
    extern "C" int name(int fd)                                                                    \
    {                                                                                              \
        static const auto real = next<int (*)(int)>(#name);                                        \
        if (step(label, fd, false) == Verdict::Fail)                                               \
            return failWith(-1);                                                                   \
        return real(fd);                                                                           \
    }
FD_CALL(fsync, "fsync")
FD_CALL(fdatasync, "fdatasync")
FD_CALL(syncfs, "syncfs")

#define TRUNCATE_LIKE(name)                                                                        \
    extern "C" int name(int fd, off_t length)                                                      \
    {                                                                                              \
        static const auto real = next<int (*)(int, off_t)>(#name);                                 \
        if (step("ftruncate", fd, false) == Verdict::Fail)                                         \
            return failWith(-1);                                                                   \
        return real(fd, length);                                                                   \
    }
TRUNCATE_LIKE(ftruncate)
TRUNCATE_LIKE(ftruncate64)

extern "C" int rename(const char *from, const char *to)
{
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    // The step is listed under the name the file takes, not the one it leaves.
    if (step("rename", -1, false, to) == Verdict::Fail)
        return failWith(-1);
    noteWritten(to);
    return real(from, to);
}

extern "C" int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    if (step("rename", -1, false) == Verdict::Fail)
        return failWith(-1);
    noteWritten(to);
    return real(fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    static const auto real =
        next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    if (step("rename", -1, false) == Verdict::Fail)
        return failWith(-1);
    noteWritten(to);
    return real(fromDir, from, toDir, to, flags);
}

// linkat can give a name to a file opened without one (O_TMPFILE), so it counts as a step and,
// like a rename, as writing the new path.
extern "C" int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    if (step("link", -1, false, to) == Verdict::Fail)
        return failWith(-1);
    noteWritten(to);
    return real(fromDir, from, toDir, to, flags);
}

// The calls that send on a socket, for the kill at a send only.
extern "C" ssize_t writev(int fd, const struct iovec *vector, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec *, int)>("writev");
    killAtSend(fd);
    return real(fd, vector, count);
}

extern "C" ssize_t send(int fd, const void *buffer, size_t count, int flags)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t, int)>("send");
    // Checked before the real call, so that no byte of this message has left when the process
    // ends.
    killAtSend(fd);
    return real(fd, buffer, count, flags);
}

// toSize is a plain unsigned int, which is what socklen_t stands for on Linux, as the header that
// defines it is not included.
extern "C" ssize_t sendto(int fd, const void *buffer, size_t count, int flags,
                          const struct sockaddr *to, unsigned int toSize)
{
    static const auto real =
        next<ssize_t (*)(int, const void *, size_t, int, const struct sockaddr *, unsigned int)>(
            "sendto");
    killAtSend(fd);
    return real(fd, buffer, count, flags, to, toSize);
}

extern "C" ssize_t sendmsg(int fd, const struct msghdr *message, int flags)
{
    static const auto real = next<ssize_t (*)(int, const struct msghdr *, int)>("sendmsg");
    killAtSend(fd);
    return real(fd, message, flags);
}
