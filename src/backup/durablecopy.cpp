/*
 * Does the file work of a backup or restore through direct POSIX calls and Qt, and reports failure
 * by return value, so the caller decides what to undo. Copying and syncing are separate steps:
 * carryEntry walks a tree, hard links what it can, falls back to copyUnsynced for the rest and
 * lists those copies for a later syncFileBatch. The functions share no state; the order of copy,
 * batch sync, rename and folder sync is the caller's to keep.
 */
#include "backup/durablecopy.h"

#include "core/descriptor.h"
#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds of the buffers: a 100-byte file gets 16384 bytes, a 40000-byte file 40001, a file of 5
// MiB 1048576.
constexpr qint64 SmallestChunk = 16 * 1024;
constexpr qint64 LargestChunk = 1024 * 1024;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// write() may take fewer bytes than asked, so the pointer and the rest move on by what it took
// until nothing is left.
bool writeFully(int fd, const char *bytes, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size_t(size));
        // A signal came before any byte was written: the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since the rest would not shrink and the loop could spin
        // forever.
        if (n <= 0)
            return false;
        bytes += n;
        size -= n;
    }
    return true;
}

CopyResult copyInto(QFile &in, int out, const std::function<bool(qint64)> &keepGoing)
{
    // A chunk at a time, so a large file is never held whole and keepGoing
    // is heard every megabyte; a small file gets a buffer of its size (one
    // byte more, to see its end in one read), as a set is mostly small files.
    const qint64 chunkSize = std::clamp<qint64>(in.size() + 1, SmallestChunk, LargestChunk);
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunkSize);
        if (n < 0)
            return CopyResult::Failed;
        if (n == 0)
            return CopyResult::Copied;
        if (!writeFully(out, chunk.constData(), n))
            return CopyResult::Failed;
        copied += n;
        // Asked after the last chunk as well, so a false there still cancels a copy whose bytes
        // are all written; an empty file never asks.
        if (keepGoing && !keepGoing(copied))
            return CopyResult::Cancelled;
    }
}

bool fdatasyncPath(const QString &path)
{
    // A sync covers the file's data whichever descriptor wrote it, so a read-only one opened after
    // the copy was closed is enough.
    const Descriptor fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.get() >= 0 && syncFileData(fd.get());
}

// The link's text is copied as it stands, so a relative link is resolved from its new place.
bool copyLink(const QString &from, const QString &to)
{
    QByteArray raw(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(encoded(from).constData(), raw.data(), size_t(raw.size()));
    if (n <= 0)
        return false;
    // readlink() adds no terminator; cutting the array at n gives symlink() a string that ends
    // there.
    raw.truncate(n);
    return ::symlink(raw.constData(), encoded(to).constData()) == 0;
}

}  // namespace

bool sameBytes(const QString &a, const QString &b, const std::function<bool(qint64)> &keepGoing)
{
    QFile first(a);
    QFile second(b);
    if (openRegularFile(first, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None ||
        openRegularFile(second, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None ||
        first.size() != second.size())
        return false;
    // Files that differ mostly do so early: the first chunk is small, and
    // each next one twice as large, up to a megabyte.
    const qint64 largest = std::clamp<qint64>(first.size() + 1, SmallestChunk, LargestChunk);
    QByteArray one(largest, Qt::Uninitialized);
    QByteArray other(largest, Qt::Uninitialized);
    qint64 chunkSize = std::min<qint64>(SmallestChunk, largest);
    qint64 compared = 0;
    // For two files of 100000 bytes the reads ask for 16384, 32768 and 65536 bytes, the last
    // getting 50848; the next asks for 100001, gets 0 and ends the loop as equal.
    for (;; chunkSize = std::min(chunkSize * 2, largest)) {
        const qint64 n = first.read(one.data(), chunkSize);
        // A second file that ends sooner or cannot be read gives another count, which ends the
        // comparison before memcmp() could look at stale bytes.
        if (n < 0 || second.read(other.data(), chunkSize) != n)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(one.constData(), other.constData(), size_t(n)) != 0)
            return false;
        compared += n;
        if (keepGoing && !keepGoing(compared))
            return false;
    }
}

bool hardLink(const QString &from, const QString &to)
{
    return ::link(encoded(from).constData(), encoded(to).constData()) == 0;
}

unsigned copyMode(const QString &source, const QString &replaced)
{
    struct stat info { };
    // lstat() keeps a link at `replaced` from lending its target's mode; the source's mode is used
    // then. The mask drops the file type: 0100640 becomes 0640.
    if (!replaced.isEmpty() && ::lstat(encoded(replaced).constData(), &info) == 0 &&
        S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    if (::stat(encoded(source).constData(), &info) == 0)
        return info.st_mode & 07777;
    return 0644;
}

CopyResult copyUnsynced(const QString &source, const QString &target, unsigned mode,
                        const std::function<bool(qint64)> &keepGoing)
{
    if (source.isEmpty() || target.isEmpty())
        return CopyResult::Failed;
    QFile in(source);
    if (openRegularFile(in, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return CopyResult::Failed;
    const QByteArray targetName = encoded(target);
    // Until it is whole, the copy is the owner's alone.
    Descriptor out(
        ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    // O_EXCL makes an existing target fail here, before the unlink() below, which therefore
    // removes only a file this call created.
    if (out.get() < 0)
        return CopyResult::Failed;
    CopyResult result = copyInto(in, out.get(), keepGoing);
    if (result == CopyResult::Copied) {
        // Where the file system keeps no permissions (a FAT card) this fails, harmlessly.
        ::fchmod(out.get(), mode_t(mode));
        // Closing can report a write error that no earlier call did, so the copy counts only after
        // it.
        if (!out.close())
            result = CopyResult::Failed;
    }
    if (result != CopyResult::Copied)
        ::unlink(targetName.constData());
    return result;
}

bool syncFileBatchBy(BatchSync way, const QString &folder, const QStringList &paths)
{
    if (paths.isEmpty())
        return true;
    if (way == BatchSync::FileSystem) {
        const Descriptor fd(
            ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // Since Linux 5.8 syncfs() also reports a write-back that failed on that file system.
        return fd.get() >= 0 && ::syncfs(fd.get()) == 0;
    }
    bool synced = true;
    // The sync stands left of &&, so a failed file does not keep the later ones from being synced.
    for (const QString &path : paths)
        synced = fdatasyncPath(path) && synced;
    return synced;
}

bool syncFileBatch(const QString &folder, const QStringList &paths)
{
    // Four paths are synced one by one, five by one syncfs().
    return syncFileBatchBy(paths.size() > SyncEachUpTo ? BatchSync::FileSystem : BatchSync::Each,
                           folder, paths);
}

bool syncFolder(const QString &folder)
{
    const Descriptor fd(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

bool renamePath(const QString &from, const QString &to)
{
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

Exchange exchangeFolders(const QString &a, const QString &b)
{
    if (::renameat2(AT_FDCWD, encoded(a).constData(), AT_FDCWD, encoded(b).constData(),
                    RENAME_EXCHANGE) == 0)
        return Exchange::Exchanged;
    // Only these errors mean the swap is unavailable; another, such as ENOENT for a missing
    // folder, is a failure.
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? Exchange::NotSupported
                                                                     : Exchange::Failed;
}

bool removeTree(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling link needs the second test to be removed at all.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link to a folder is removed as a link; what it points to is left alone.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool carryEntry(const QString &from, const QString &to, QStringList &written)
{
    const QFileInfo info(from);
    // Tested first, because isDir() and isFile() follow links and would carry the target instead.
    if (info.isSymLink())
        return copyLink(from, to);
    if (info.isDir()) {
        // Fails when `to` exists, so a folder is never merged into another. A failure further down
        // leaves what was already made for the caller to clear.
        if (!QDir().mkdir(to))
            return false;
        const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (!carryEntry(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, written))
                return false;
        }
        return true;
    }
    if (hardLink(from, to))
        return true;
    // Only a regular file can be copied by its bytes; a pipe or socket that could not be linked
    // ends the carry.
    if (!info.isFile())
        return false;
    if (copyUnsynced(from, to, copyMode(from)) != CopyResult::Copied)
        return false;
    written.append(to);
    return true;
}
