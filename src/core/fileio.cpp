#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's temporary files (QSaveFile's, and QTemporaryFile's from a template
// ending in XXXXXX) end in six random letters, A-Z and a-z.
constexpr qsizetype TemporaryNameLetters = 6;
constexpr QStringView CopyTemporaryPrefix = u".zorvane-copy-";

bool areTemporaryNameLetters(QStringView letters)
{
    return std::all_of(letters.begin(), letters.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

FileProblem problemOfType(mode_t type)
{
    if (S_ISREG(type))
        return FileProblem::None;
    return S_ISDIR(type) ? FileProblem::Folder : FileProblem::NotRegularFile;
}

FileProblem problemOfError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileProblem::Missing;
    case EISDIR:
        return FileProblem::Folder;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileProblem::NoPermission;
    case ENXIO:  // a FIFO without a reader, opened for writing
        return FileProblem::NotRegularFile;
    default:
        return FileProblem::ReadFailed;
    }
}

bool writesWith(QIODevice::OpenMode mode)
{
    return mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
}

bool createsWith(QIODevice::OpenMode mode)
{
    return writesWith(mode) && !mode.testFlag(QIODevice::ExistingOnly);
}

// O_NONBLOCK so that opening a FIFO never waits for its other end; it is
// cleared again once the file is known to be a regular one.
int openFlagsFor(QIODevice::OpenMode mode)
{
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const bool reads = mode.testFlag(QIODevice::ReadOnly);
    const bool writes = writesWith(mode);
    flags |= reads && writes ? O_RDWR : (writes ? O_WRONLY : O_RDONLY);
    if (createsWith(mode))
        flags |= O_CREAT;
    if (mode.testFlag(QIODevice::NewOnly))
        flags |= O_CREAT | O_EXCL;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    if (mode.testFlag(QIODevice::Truncate))
        flags |= O_TRUNC;
    return flags;
}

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

// Writes bytes at offset `size` (the file's end) and syncs them; on any failure
// the file is cut back to `size`, so a failed append leaves it as it was.
bool appendAtEnd(QFile &file, qint64 size, const QByteArray &bytes)
{
    if (file.seek(size) && writeAll(file, bytes) && flushAndSync(file))
        return true;
    if (file.resize(size))
        syncDescriptor(file.handle());
    return false;
}

}  // namespace

FileProblem openRegularFile(QFile &file, QIODevice::OpenMode mode)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty())
        return FileProblem::Missing;
    struct stat before { };
    if (::stat(path.constData(), &before) == 0) {
        if (const FileProblem problem = problemOfType(before.st_mode); problem != FileProblem::None)
            return problem;
    } else if (errno != ENOENT || !createsWith(mode)) {
        return problemOfError(errno);
    }
    const int fd = ::open(path.constData(), openFlagsFor(mode), 0666);
    if (fd < 0)
        return problemOfError(errno);
    struct stat opened { };
    FileProblem problem =
        ::fstat(fd, &opened) == 0 ? problemOfType(opened.st_mode) : FileProblem::ReadFailed;
    if (problem == FileProblem::None) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            problem = FileProblem::ReadFailed;
    }
    const QIODevice::OpenMode deviceMode =
        mode & ~(QIODevice::ExistingOnly | QIODevice::NewOnly | QIODevice::Truncate);
    if (problem == FileProblem::None && !file.open(fd, deviceMode, QFileDevice::AutoCloseHandle))
        problem = FileProblem::ReadFailed;
    if (problem != FileProblem::None)
        ::close(fd);
    return problem;
}

std::optional<QByteArray> readRest(QFile &file)
{
    QByteArray bytes;
    const qint64 left = file.size() - file.pos();
    if (left > 0)
        bytes.reserve(left);
    constexpr qint64 chunkSize = 64 * 1024;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunkSize);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(chunk.constData(), n);
    }
}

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

bool isSaveTemporaryName(QStringView name, QStringView target)
{
    return !target.isEmpty() && name.size() == target.size() + 1 + TemporaryNameLetters &&
        name.startsWith(target) && name[target.size()] == u'.' &&
        areTemporaryNameLetters(name.last(TemporaryNameLetters));
}

bool isCopyTemporaryName(QStringView name)
{
    return name.size() == CopyTemporaryPrefix.size() + TemporaryNameLetters &&
        name.startsWith(CopyTemporaryPrefix) &&
        areTemporaryNameLetters(name.last(TemporaryNameLetters));
}

QString copyToTemporaryBeside(const QString &source, const QString &target,
                              const std::function<bool(qint64)> &keepGoing)
{
    if (source.isEmpty() || target.isEmpty())
        return {};
    QFile in(source);
    if (openRegularFile(in, QIODevice::ReadOnly) != FileProblem::None)
        return {};
    QString pattern = QFileInfo(target).absolutePath() + QLatin1Char('/');
    pattern += CopyTemporaryPrefix;
    pattern += QStringLiteral("XXXXXX");
    QTemporaryFile out(pattern);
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
    out.setPermissions(replaced.exists() ? replaced.permissions()
                                         : QFileInfo(source).permissions());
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
    // Unbuffered, so nothing written is left in a buffer to reach the file
    // after a failed append was cut back off.
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (open == AppendOpen::ExistingOnly)
        mode |= QIODevice::ExistingOnly;
    if (openRegularFile(file, mode) != FileProblem::None)
        return false;
    const qint64 size = file.size();
    QByteArray bytes;
    if (size == 0) {
        if (withByteOrderMark)
            bytes.append("\xFF\xFE", 2);
    } else {
        const qint64 tailSize = std::min<qint64>(size, 4);
        if (!file.seek(size - tailSize))
            return false;
        QByteArray tail = file.read(tailSize);
        if (tail.size() != tailSize)
            return false;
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
    return appendAtEnd(file, size, bytes);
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
    if (openRegularFile(file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) !=
        FileProblem::None)
        return false;
    return appendAtEnd(file, file.size(), bytes);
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
