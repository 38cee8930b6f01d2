#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// A real volume that fills up: a small tmpfs mounted on a folder of its own,
// which only root can mount (elsewhere, or where mounting is not allowed,
// mounted() is false and why() says why). Files are written into it, then
// fill() takes every free block, so the next write that needs a new block
// fails with ENOSPC after it has written what fits into the last one, as a
// full disk does.
class FullVolume {
public:
    // The size is in bytes, a whole number of 4 KiB pages.
    explicit FullVolume(qint64 size = 256 * 1024)
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("mounting a tmpfs needs root, and this run is not root");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(size);
        if (!folder_.isValid() ||
            ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            why_ = QStringLiteral("a tmpfs cannot be mounted here: ") +
                QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~FullVolume()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    FullVolume(const FullVolume &) = delete;
    FullVolume &operator=(const FullVolume &) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return folder_.path(); }

    // Fills every free block with a file of its own (".filler", so no data
    // file is taken for it); false when the volume did not fill up.
    bool fill() const
    {
        const QByteArray filler = QFile::encodeName(path() + QStringLiteral("/.filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        ssize_t n = 0;
        while ((n = ::write(fd, page.constData(), size_t(page.size()))) > 0) { }
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

    // Gives the filler's blocks back, so the volume has room again.
    void empty() const { QFile::remove(path() + QStringLiteral("/.filler")); }

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace testsupport
