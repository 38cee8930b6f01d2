#include "core/runtimefolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "zorvane-<uid>" under the shared temporary folder, made 0700, and taken only
// when it is a real folder (no link) that belongs to this user, so nobody else
// can put a lock or a socket there. Empty when it cannot be had.
QString privateTemporaryFolder()
{
    const QString path = QDir::tempPath() + QStringLiteral("/zorvane-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Opened without following a link, then checked and tightened through the
    // open descriptor, so a link put in its place meanwhile is never taken.
    const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return {};
    struct stat info { };
    const bool own = ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && ((info.st_mode & 077) == 0 || ::fchmod(folder, 0700) == 0);
    ::close(folder);
    return own ? path : QString();
}

}  // namespace

QString runtimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!folder.isEmpty())
            return folder;
    }
    const QString own = privateTemporaryFolder();
    return own.isEmpty() ? QDir::tempPath() : own;
}

void settleRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString own = privateTemporaryFolder();
    if (!own.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own));
}
