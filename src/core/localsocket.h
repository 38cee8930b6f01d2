#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/un.h>

// The plain POSIX pieces of the local socket the window serves and
// zorvane-cli asks through (app/singleinstance.h, cli/windowclient.h): both
// sides need no Qt module beyond Qt Core for it.

// The socket's address; none when the path does not fit one.
std::optional<sockaddr_un> localSocketAddress(const QString &path);

// Sets SO_SNDTIMEO or SO_RCVTIMEO (option) of socket fd to ms milliseconds.
void setSocketTimeout(int fd, int option, int ms);

// Sends all of bytes, going on after an interruption; false when the peer
// went away or the send timed out first.
bool sendAll(int fd, const QByteArray &bytes);
