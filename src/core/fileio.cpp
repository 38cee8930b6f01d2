#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The saves' temporary files (as QSaveFile names them) and QTemporaryFile's
// from a template ending in XXXXXX end in six random letters, A-Z and a-z.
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

// The FolderSyncs opened last on this thread, if any.
thread_local FolderSyncs *openFolderSyncs = nullptr;

bool syncFolderNow(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Makes a new or replaced name in path's folder durable, at once or when the
// FolderSyncs open on this thread closes.
bool syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return FolderSyncs::take(folder) || syncFolderNow(folder);
}

bool flushAndSync(QFileDevice &file)
{
    return file.flush() && syncFileData(file.handle());
}

// Writes bytes at offset `size` (the file's end) and syncs them; on any failure
// the file is cut back to `size` (and that synced), so a failed append leaves
// it as it was.
bool appendAtEnd(QFile &file, qint64 size, const QByteArray &bytes)
{
    if (file.seek(size) && writeAll(file, bytes) && syncFileData(file.handle()))
        return true;
    cutBackAfterFailedWrite(file.handle(), size, size);
    return false;
}

// Where a save at path lands when links are followed: the end of the chain of
// links there (as a write through them would reach), else path itself.
QString linkedTarget(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

QByteArray temporaryNameLetters()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray name(TemporaryNameLetters, Qt::Uninitialized);
    // The system source, not the global generator: seeding that one costs a
    // short command more than all its names need, and these few letters come
    // cheaply from the system.
    for (char &c : name)
        c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return name;
}

// The file a save writes the new content into, beside its target: unnamed
// (O_TMPFILE) where the file system has such files, so that a save cut short
// by a kill leaves nothing behind, and given a name only for the rename; else
// named from the start. Its name is target.XXXXXX, as isSaveTemporaryName
// tells, so one that a kill leaves is known for a stray save file.
class SaveTemporary {
public:
    SaveTemporary(const QByteArray &target, const QByteArray &folder, mode_t mode) : target_(target)
    {
        // An unnamed file is named through /proc; without it, named it is from the start.
        static const bool canBeNamedLater = ::access("/proc/self/fd", X_OK) == 0;
        if (canBeNamedLater)
            fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd_ < 0)
            fd_ = createNamed(mode);
    }
    ~SaveTemporary()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }
    SaveTemporary(const SaveTemporary &) = delete;
    SaveTemporary &operator=(const SaveTemporary &) = delete;

    int fd() const { return fd_; }

    // Gives an unnamed file its name in the folder (which needs it still
    // open), then closes it; false when either failed (close() reports a
    // write error that only showed then).
    bool nameAndClose()
    {
        const bool named = !name_.isEmpty() || giveName();
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0 && named;
    }

    // Puts the named file in target's place: a rename, which replaces whatever
    // has that name, a link too; it never writes through one.
    bool replaceTarget()
    {
        if (name_.isEmpty() || ::rename(name_.constData(), target_.constData()) != 0)
            return false;
        name_.clear();
        return true;
    }

private:
    int createNamed(mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = target_ + '.' + temporaryNameLetters();
            const int fd =
                ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0)
                name_ = name;
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        return -1;
    }

    bool giveName()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = target_ + '.' + temporaryNameLetters();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QByteArray target_;
    QByteArray name_;  // empty while the file has no name
    int fd_ = -1;
};

}  // namespace

FolderSyncs::FolderSyncs() : outer_(openFolderSyncs)
{
    openFolderSyncs = this;
}

FolderSyncs::~FolderSyncs()
{
    syncNow();
    openFolderSyncs = outer_;
}

bool FolderSyncs::syncNow()
{
    bool synced = true;
    for (const QByteArray &folder : folders_)
        synced = syncFolderNow(folder) && synced;
    folders_.clear();
    return synced;
}

bool FolderSyncs::take(const QByteArray &folder)
{
    if (!openFolderSyncs)
        return false;
    std::vector<QByteArray> &folders = openFolderSyncs->folders_;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
    return true;
}

bool syncFileData(int fd)
{
    return fd >= 0 && ::fdatasync(fd) == 0;
}

bool cutBackAfterFailedWrite(int fd, qint64 from, qint64 size)
{
    if (fd < 0 || from < 0 || from > size)
        return false;
    // Cut at `from` first: growing the file again to `size` gives back the
    // zero bytes that were there, whatever part of them the write replaced.
    if (::ftruncate(fd, off_t(from)) != 0 || (size > from && ::ftruncate(fd, off_t(size)) != 0))
        return false;
    return syncFileData(fd);
}

FileProblem openRegularFile(QFile &file, QIODevice::OpenMode mode, FinalLink link)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty())
        return FileProblem::Missing;
    const bool followsLink = link == FinalLink::Follow;
    struct stat before { };
    // lstat sees a link itself, which problemOfType refuses as no regular file.
    if ((followsLink ? ::stat(path.constData(), &before) : ::lstat(path.constData(), &before)) ==
        0) {
        if (const FileProblem problem = problemOfType(before.st_mode); problem != FileProblem::None)
            return problem;
    } else if (errno != ENOENT || !createsWith(mode)) {
        return problemOfError(errno);
    }
    // O_NOFOLLOW also refuses a link put in the file's place since the lstat.
    const int fd =
        ::open(path.constData(), openFlagsFor(mode) | (followsLink ? 0 : O_NOFOLLOW), 0666);
    if (fd < 0)
        return !followsLink && errno == ELOOP ? FileProblem::NotRegularFile : problemOfError(errno);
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

QString textOfLineFileBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.contains('\0')) {
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(uchar(bytes.at(2 * i)) | uchar(bytes.at(2 * i + 1)) << 8));
        return text;
    }
    return QString::fromUtf8(bytes);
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

bool saveFileAtomically(const QString &path, const QByteArray &bytes, FinalLink link)
{
    return saveFileAtomicallyFrom(
        path, [&bytes](QIODevice &file) { return writeAll(file, bytes); }, link);
}

bool saveFileAtomicallyFrom(const QString &path,
                            const std::function<bool(QIODevice &)> &writeContent, FinalLink link)
{
    if (path.isEmpty())
        return false;
    const QString target = link == FinalLink::Follow ? linkedTarget(path) : path;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old { };
    const bool replaces = ::lstat(targetName.constData(), &old) == 0;
    // A link (not followed), a folder or a FIFO in the file's place is left alone.
    if (replaces ? !S_ISREG(old.st_mode) : errno != ENOENT)
        return false;
    // Until it has the old file's permissions, the new content is the owner's alone.
    SaveTemporary temporary(targetName, QFile::encodeName(QFileInfo(target).absolutePath()),
                            replaces ? 0600 : 0666);
    if (temporary.fd() < 0)
        return false;
    bool saved = false;
    {
        QFile file;
        saved = file.open(temporary.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
            writeContent(file) && file.flush();
    }
    // The old file's permissions go to the new one; where the file system keeps
    // none (a FAT card) that fails, harmlessly.
    if (saved && replaces)
        ::fchmod(temporary.fd(), old.st_mode & 07777);
    // The one sync of the new content, before it gets the file's name.
    if (!saved || !syncFileData(temporary.fd()) || !temporary.nameAndClose() ||
        !temporary.replaceTarget())
        return false;
    syncFolderOf(target);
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
    constexpr QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    FileProblem problem = openRegularFile(file, mode | QIODevice::ExistingOnly, FinalLink::Refuse);
    // Made here only when it is not there, so that a failed append knows the
    // file is its own to take away again.
    const bool creates = problem == FileProblem::Missing && open == AppendOpen::CreateIfMissing;
    if (creates)
        problem = openRegularFile(file, mode | QIODevice::NewOnly, FinalLink::Refuse);
    if (problem != FileProblem::None)
        return false;
    const auto failed = [&] {
        if (creates) {
            file.close();
            QFile::remove(path);
        }
        return false;
    };
    const qint64 size = file.size();
    QByteArray bytes;
    if (size == 0) {
        if (withByteOrderMark)
            bytes.append("\xFF\xFE", 2);
    } else {
        const qint64 tailSize = std::min<qint64>(size, 4);
        if (!file.seek(size - tailSize))
            return failed();
        QByteArray tail = file.read(tailSize);
        if (tail.size() != tailSize)
            return failed();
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
    if (!appendAtEnd(file, size, bytes))
        return failed();
    if (creates)
        syncFolderOf(path);
    return true;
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
