/*
 * Turns a path into a local socket address, bounds how long a socket call may block, and sends a
 * buffer whole however the kernel splits it.
 */
#include "core/localsocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>

std::optional<sockaddr_un> localSocketAddress(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // An equal size is refused too, so a zero byte always ends the name: Linux's 108-byte sun_path
    // takes at most 107.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

void setSocketTimeout(int fd, int option, int ms)
{
    timeval timeout {};
    // 1500 ms becomes 1 s and 500000 µs; 0 means no timeout.
    timeout.tv_sec = ms / 1000;
    timeout.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, option, &timeout, sizeof timeout);
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // With MSG_NOSIGNAL a closed peer gives EPIPE here, not a SIGPIPE.
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}
