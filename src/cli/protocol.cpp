/*
 * Names this user's lock, socket and journal files, and turns requests and replies into
 * length-prefixed frames and back. To send, a message is serialised by encoded and given its
 * length by framed; to receive, the caller collects bytes in a buffer, cuts a body out with
 * takeFrame and passes it to the matching decoder. Nothing in a body names its fields, so encoder
 * and decoder must agree on their order and widths.
 */
#include "cli/protocol.h"

#include "core/runtimefolder.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <unistd.h>

namespace {

constexpr int FrameHeaderBytes = 4;
// Pinned so that two programs built with different Qt releases still write strings and dates
// alike.
constexpr auto StreamVersion = QDataStream::Qt_6_0;

QString instanceBasePath()
{
    return runtimeFolder() + QStringLiteral("/wx_zorvaneCls-%1").arg(::getuid());
}

QByteArray framed(const QByteArray &body)
{
    // A body of 300 bytes gets the header 00 00 01 2C; the length counts neither the header nor
    // CommandTag.
    QByteArray frame(FrameHeaderBytes, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

template<typename Fill> QByteArray encoded(Fill &&fill)
{
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream.setVersion(StreamVersion);
    fill(stream);
    return body;
}

}  // namespace

QString instanceLockPath()
{
    return instanceBasePath() + QStringLiteral(".lock");
}

QString instanceSocketPath()
{
    return instanceBasePath() + QStringLiteral(".socket");
}

QString instanceJournalPath()
{
    return instanceBasePath() + QStringLiteral(".replies");
}

QByteArray requestMessage(const Request &request)
{
    // New fields go at the end: decodeRequest reads the first nine unconditionally and the later
    // ones only while bytes remain.
    const QByteArray body = encoded([&](QDataStream &out) {
        out << quint8(request.command) << request.dataDir << request.project << request.words
            << quint8(request.part) << qint32(request.page) << request.since
            << quint8(request.format) << request.items << request.id << request.folder
            << request.listsOnly << request.byWeek;
    });
    return QByteArray(CommandTag) + framed(body);
}

QByteArray replyMessage(const WindowReply &reply)
{
    return framed(encoded([&](QDataStream &out) {
        out << qint32(reply.status) << qint32(reply.reply.exitCode) << reply.reply.out
            << reply.reply.err;
    }));
}

std::optional<QByteArray> takeFrame(QByteArray &buffer)
{
    if (buffer.size() < FrameHeaderBytes)
        return std::nullopt;
    // Held in 64 bits, so an announced length of 2^31 or more stays positive in the comparison
    // below.
    const qint64 size = qFromBigEndian<quint32>(buffer.constData());
    if (buffer.size() - FrameHeaderBytes < size)
        return std::nullopt;
    QByteArray body = buffer.mid(FrameHeaderBytes, size);
    // Bytes after the frame stay for the next call: with 12 in the buffer and a length of 6, 10 go
    // and 2 remain.
    buffer.remove(0, FrameHeaderBytes + size);
    return body;
}

bool frameTooLarge(const QByteArray &buffer, qint64 maxBytes)
{
    // Needs only the header, so an oversized frame can be refused before its body has arrived.
    return buffer.size() >= FrameHeaderBytes &&
        qint64(qFromBigEndian<quint32>(buffer.constData())) > maxBytes;
}

std::optional<Request> decodeRequest(const QByteArray &body)
{
    QDataStream in(body);
    in.setVersion(StreamVersion);
    quint8 command = 0, part = 0, format = 0;
    qint32 page = 0;
    Request request;
    in >> command >> request.dataDir >> request.project >> request.words >> part >> page >>
        request.since >> format >> request.items;
    // A zorvane-cli from before request ids sends none, and one from before
    // backup and restore no folder.
    if (!in.atEnd())
        in >> request.id;
    // A field that was not sent keeps its default from Request; one cut off midway sets the
    // stream's status, which is checked below.
    if (!in.atEnd())
        in >> request.folder;
    if (!in.atEnd())
        in >> request.listsOnly;
    if (!in.atEnd())
        in >> request.byWeek;
    // Checked before the casts, against the last enumerator of each enum: a value added after one
    // of these needs its bound moved. Bytes left over are ignored.
    if (in.status() != QDataStream::Ok || command > quint8(Command::RecurringList) ||
        part > quint8(ListPart::Active) || format > quint8(ExportFormat::Json))
        return std::nullopt;
    request.command = Command(command);
    request.part = ListPart(part);
    request.page = page;
    request.format = ExportFormat(format);
    return request;
}

std::optional<WindowReply> decodeReply(const QByteArray &body)
{
    QDataStream in(body);
    in.setVersion(StreamVersion);
    qint32 status = 0, exitCode = 0;
    WindowReply reply;
    in >> status >> exitCode >> reply.reply.out >> reply.reply.err;
    if (in.status() != QDataStream::Ok ||
        (status != qint32(ReplyStatus::Answered) && status != qint32(ReplyStatus::Retry)))
        return std::nullopt;
    reply.status = ReplyStatus(status);
    reply.reply.exitCode = exitCode;
    return reply;
}
