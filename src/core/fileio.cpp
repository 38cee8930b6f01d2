#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool syncDescriptor(int fd)
{
    return fd >= 0 && ::fsync(fd) == 0;
}

bool syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool flushAndSync(QFileDevice &file)
{
    return file.flush() && syncDescriptor(file.handle());
}

}  // namespace

bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool saveFileAtomically(const QString &path, const QByteArray &bytes)
{
    return saveFileAtomicallyFrom(path,
                                  [&bytes](QIODevice &file) { return writeAll(file, bytes); });
}

bool saveFileAtomicallyFrom(const QString &path,
                            const std::function<bool(QIODevice &)> &writeContent)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // No fallback to writing in place: a failed save must leave the old file whole.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile ignores fsync errors, so the data is synced and checked here before the rename.
    if (!writeContent(file) || !flushAndSync(file)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit())
        return false;
    syncFolderOf(path);
    return true;
}

QString copyToTemporaryBeside(const QString &source, const QString &target,
                              const std::function<bool(qint64)> &keepGoing)
{
    if (source.isEmpty() || target.isEmpty())
        return {};
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QTemporaryFile out(QFileInfo(target).absolutePath() + QStringLiteral("/.zorvane-copy-XXXXXX"));
    if (!out.open())
        return {};
    // Read and written a chunk at a time, so a large file is never held whole
    // and keepGoing is heard every megabyte.
    constexpr qint64 chunkSize = 1024 * 1024;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunkSize);
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (!writeAll(out, QByteArray::fromRawData(chunk.constData(), n)))
            return {};
        copied += n;
        if (keepGoing && !keepGoing(copied))
            return {};
    }
    if (!flushAndSync(out))
        return {};
    // The copy gets the permissions of the file it replaces, or of its source;
    // where the file system has none (a FAT card) that fails, harmlessly.
    const QFileInfo replaced(target);
    out.setPermissions(replaced.exists() ? replaced.permissions() : in.permissions());
    out.setAutoRemove(false);
    return out.fileName();
}

bool renameOver(const QString &temporary, const QString &target)
{
    if (temporary.isEmpty() || target.isEmpty())
        return false;
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) !=
        0)
        return false;
    syncFolderOf(target);
    return true;
}

bool appendUtf16Line(const QString &path, const QByteArray &lineBytes, AppendOpen open,
                     bool withByteOrderMark)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (open == AppendOpen::ExistingOnly && !file.exists())
        return false;
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    QByteArray bytes;
    if (size == 0) {
        if (withByteOrderMark)
            bytes.append("\xFF\xFE", 2);
    } else {
        const qint64 tailSize = std::min<qint64>(size, 4);
        QByteArray tail;
        if (file.seek(size - tailSize))
            tail = file.read(tailSize);
        // The tail as it reads once the file is aligned to whole code units.
        if (size % 2 != 0) {
            bytes.append('\0');
            tail.append('\0');
        }
        const bool endsInLineBreak = tail.endsWith(QByteArray("\r\0\n\0", 4));
        const bool onlyByteOrderMark = size == 2 && tail == QByteArray("\xFF\xFE", 2);
        if (!endsInLineBreak && !onlyByteOrderMark)
            bytes.append("\r\0\n\0", 4);
    }
    bytes.append(lineBytes);
    const bool ok = file.seek(size) && writeAll(file, bytes) && flushAndSync(file);
    file.close();
    return ok;
}

bool createNewFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = writeAll(file, bytes) && flushAndSync(file);
    file.close();
    if (!ok) {
        // The file is ours (it did not exist before): a half-written one is removed.
        file.remove();
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool appendBytes(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool ok = writeAll(file, bytes) && flushAndSync(file);
    file.close();
    return ok;
}

QByteArray utf16LeBytes(QStringView text)
{
    QByteArray bytes;
    bytes.resize(text.size() * 2);
    char *out = bytes.data();
    for (const QChar c : text) {
        *out++ = char(c.unicode() & 0xFF);
        *out++ = char(c.unicode() >> 8);
    }
    return bytes;
}
