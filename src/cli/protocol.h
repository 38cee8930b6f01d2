#pragma once

#include "cli/request.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The lock file and the local socket of the one running Zorvane of this user,
// both named after the window class "wx_zorvaneCls" and the user's id, in the
// user's runtime folder (core/runtimefolder.h), where the window looks too. The
// window holds the lock while it runs; zorvane-cli holds it while it works on
// the files itself, so there is one writer at a time.
QString instanceLockPath();
QString instanceSocketPath();
// Beside them, the replies of the latest changing requests a window carried
// out (cli/replyjournal.h).
QString instanceJournalPath();

// What goes over the socket. A second start of the window sends RaiseRequest.
// zorvane-cli sends CommandTag, then its request as one frame (a 4-byte
// big-endian length and that many bytes); the window answers with one frame
// and closes the connection.
inline constexpr char RaiseRequest[] = "raise\n";
inline constexpr char CommandTag[] = "zorvane-cli 1\n";

// Answered: the reply is the command's. Retry: the window cannot take the
// command now (it is closing and has let go of its data, or a backup or
// restore is copying it); the caller tries again, on the files once the lock
// is free.
enum class ReplyStatus : int32_t { Answered = 0, Retry = 1 };

struct WindowReply {
    ReplyStatus status = ReplyStatus::Answered;
    Reply reply;
};

QByteArray requestMessage(const Request &request);  // CommandTag and the frame
QByteArray replyMessage(const WindowReply &reply);  // the frame

// The body of the frame at the start of buffer, removed from it; nullopt
// while the frame is not complete.
std::optional<QByteArray> takeFrame(QByteArray &buffer);
// True when the frame at the start of buffer announces more than maxBytes.
bool frameTooLarge(const QByteArray &buffer, qint64 maxBytes);

std::optional<Request> decodeRequest(const QByteArray &body);
std::optional<WindowReply> decodeReply(const QByteArray &body);
