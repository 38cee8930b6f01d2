#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace testsupport {

// A real FAT volume, as a storage card has: an image made by mkfs.vfat
// (dosfstools), attached to a loop device and mounted on a folder of its own
// (by fusefat where the kernel has no vfat driver). Only root can attach and
// mount; elsewhere, or where the tools or loop devices are missing, mounted()
// is false and why() says why.
// failedBesidesPermission() tells a mount that should have worked: the tools
// are there and we are root, and it failed for a reason other than
// permission (a suite fails then under CI rather than skipping).
class FatVolume {
public:
    // The size is in bytes.
    explicit FatVolume(qint64 size = 8 * 1024 * 1024)
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("mounting a FAT image needs root, and this run is not root");
            return;
        }
        const QString mkfs =
            QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                            QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (mkfs.isEmpty()) {
            why_ = QStringLiteral(
                "mkfs.vfat is not installed (dosfstools, which scripts/setup.sh installs)");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
            why_ = QStringLiteral("there are no loop devices here (no /dev/loop-control)");
            return;
        }
        toolsThere_ = true;
        const QString image = work_.filePath(QStringLiteral("fat.img"));
        mountPoint_ = work_.filePath(QStringLiteral("card"));
        QFile file(image);
        if (!work_.isValid() || !QDir().mkpath(mountPoint_) || !file.open(QIODevice::WriteOnly) ||
            !file.resize(size)) {
            why_ = QStringLiteral("the image could not be made");
            return;
        }
        file.close();
        QProcess format;
        format.start(mkfs, {image});
        if (!format.waitForFinished(30000) || format.exitStatus() != QProcess::NormalExit ||
            format.exitCode() != 0) {
            why_ = QStringLiteral("mkfs.vfat failed: ") +
                QString::fromLocal8Bit(format.readAllStandardError()).trimmed();
            return;
        }
        if (!attach(image))
            return;
        if (::mount(device_.constData(), QFile::encodeName(mountPoint_).constData(), "vfat", 0,
                    nullptr) == 0) {
            mounted_ = true;
            return;
        }
        failed("the FAT image cannot be mounted");
        detach();
        // A kernel without the vfat driver (ENODEV) gets the image mounted
        // through FUSE by fusefat, whose writes go to the same FAT layout.
        if (errorOf_ == ENODEV)
            mountByFuse(image);
    }
    ~FatVolume()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
        detach();
    }
    FatVolume(const FatVolume &) = delete;
    FatVolume &operator=(const FatVolume &) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    bool failedBesidesPermission() const { return toolsThere_ && !mounted_ && !permission_; }
    QString path() const { return mountPoint_; }

private:
    void detach()
    {
        if (loop_ < 0)
            return;
        ::ioctl(loop_, LOOP_CLR_FD, 0);
        ::close(loop_);
        loop_ = -1;
    }

    void mountByFuse(const QString &image)
    {
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        if (fusefat.isEmpty()) {
            why_ += QStringLiteral(" (the kernel has no vfat, and fusefat is not installed)");
            permission_ = true;  // nothing here can mount it
            return;
        }
        QProcess fuse;
        fuse.start(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint_});
        struct statfs volume { };
        if (!fuse.waitForFinished(30000) || fuse.exitCode() != 0 ||
            ::statfs(QFile::encodeName(mountPoint_).constData(), &volume) != 0 ||
            volume.f_type != FuseMagic) {
            why_ = QStringLiteral("fusefat could not mount the FAT image: ") +
                QString::fromLocal8Bit(fuse.readAllStandardError()).trimmed();
            return;
        }
        why_.clear();
        mounted_ = true;
    }

    static constexpr __fsword_t FuseMagic = 0x65735546;

    void failed(const char *what)
    {
        const int error = errno;
        errorOf_ = error;
        permission_ = error == EPERM || error == EACCES;
        why_ = QString::fromLatin1(what) + QStringLiteral(": ") +
            QString::fromLocal8Bit(std::strerror(error));
    }

    // A free loop device with the image behind it (freed again with its last
    // descriptor, should this process end first).
    bool attach(const QString &image)
    {
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            failed("/dev/loop-control cannot be opened");
            return false;
        }
        const int backing = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
        // Another program may take the free device first: a few tries.
        for (int attempt = 0; attempt < 5 && backing >= 0; ++attempt) {
            const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0)
                break;
            device_ = "/dev/loop" + QByteArray::number(number);
            // A container may hold fewer device nodes than the kernel has devices.
            if (::access(device_.constData(), F_OK) != 0)
                ::mknod(device_.constData(), S_IFBLK | 0660, makedev(7, unsigned(number)));
            loop_ = ::open(device_.constData(), O_RDWR | O_CLOEXEC);
            if (loop_ < 0)
                break;
            if (::ioctl(loop_, LOOP_SET_FD, backing) == 0) {
                loop_info64 info {};
                info.lo_flags = LO_FLAGS_AUTOCLEAR;
                ::ioctl(loop_, LOOP_SET_STATUS64, &info);
                ::close(backing);
                ::close(control);
                return true;
            }
            const int error = errno;
            ::close(loop_);
            loop_ = -1;
            errno = error;
            if (error != EBUSY)
                break;
        }
        failed("the image cannot be attached to a loop device");
        if (backing >= 0)
            ::close(backing);
        ::close(control);
        return false;
    }

    QTemporaryDir work_;
    QString mountPoint_;
    QByteArray device_;
    int loop_ = -1;
    int errorOf_ = 0;
    bool toolsThere_ = false;
    bool permission_ = false;
    bool mounted_ = false;
    QString why_;
};

}  // namespace testsupport
