#include "cli/windowclient.h"

#include "core/descriptor.h"
#include "core/localsocket.h"

#include <cerrno>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 1000;

}  // namespace

WindowAnswer askWindow(const QString &socketPath, const QByteArray &message, int replyTimeoutMs)
{
    const std::optional<sockaddr_un> address = localSocketAddress(socketPath);
    if (!address)
        return {};
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return {};
    // A full queue of waiting connections makes connect wait, up to the send timeout.
    setSocketTimeout(socket.get(), SO_SNDTIMEO, ConnectTimeoutMs);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) !=
        0)
        return {};
    setSocketTimeout(socket.get(), SO_SNDTIMEO, replyTimeoutMs);
    setSocketTimeout(socket.get(), SO_RCVTIMEO, replyTimeoutMs);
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
