#pragma once

#include "cli/protocol.h"

#include <QByteArray>
#include <QString>

// How asking a running window went.
enum class WindowContact {
    NoWindow,  // nothing listens on the socket (none runs, or it is starting or busy accepting)
    Answered,  // the reply is the window's
    Retry,  // the window cannot take it now, or closed the connection: ask again
    Failed,  // the window took the request and gave no answer in time
};

struct WindowAnswer {
    WindowContact contact = WindowContact::NoWindow;
    Reply reply;
};

// Sends message (a request message) to the window listening at socketPath and
// waits up to replyTimeoutMs for its answer. It uses the plain POSIX socket
// calls, as the window's server does (app/singleinstance.h), so zorvane-cli
// needs no Qt module beyond Qt Core to talk to a window.
WindowAnswer askWindow(const QString &socketPath, const QByteArray &message, int replyTimeoutMs);
