#include "cli/windowclient.h"

#include "core/descriptor.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 1000;

void setTimeout(int fd, int option, int ms)
{
    timeval timeout {};
    timeout.tv_sec = ms / 1000;
    timeout.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, option, &timeout, sizeof timeout);
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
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

}  // namespace

WindowAnswer askWindow(const QString &socketPath, const QByteArray &message, int replyTimeoutMs)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return {};
    // A full queue of waiting connections makes connect wait, up to the send timeout.
    setTimeout(socket.get(), SO_SNDTIMEO, ConnectTimeoutMs);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return {};
    setTimeout(socket.get(), SO_SNDTIMEO, replyTimeoutMs);
    setTimeout(socket.get(), SO_RCVTIMEO, replyTimeoutMs);
    if (!sendAll(socket.get(), message))
        return {WindowContact::Retry, {}};

    QByteArray received;
    char chunk[65536];
    for (;;) {
        if (std::optional<QByteArray> body = takeFrame(received)) {
            const std::optional<WindowReply> reply = decodeReply(*body);
            if (!reply)
                return {WindowContact::Failed, {}};
            return {reply->status == ReplyStatus::Retry ? WindowContact::Retry
                                                        : WindowContact::Answered,
                    reply->reply};
        }
        const ssize_t n = ::recv(socket.get(), chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return {WindowContact::Retry, {}};
        // A reset says the window closed the connection with some of the
        // request unread: it never held the request whole, so never carried
        // it out. That is a window that died with the connection still
        // waiting to be accepted, as one killed at its answer to the request
        // before: ask again, and the lock it let go of tells the rest.
        if (n < 0 && errno == ECONNRESET)
            return {WindowContact::Retry, {}};
        if (n < 0)
            return {WindowContact::Failed, {}};
        received.append(chunk, n);
    }
}
