/*
 * Builds time-stamped lines and appends them to the log in the folder set last. Folder and tracing
 * flag are process-wide: the setters change them and writeLog reads them afresh on each call.
 * writeLog cuts a message at a NUL but filters nothing else; replacing unprintable characters is
 * logText's work, done while a message is built.
 */
#include "core/log.h"

#include "core/clock.h"
#include "core/datapaths.h"
#include "core/fileio.h"

#include <atomic>
#include <mutex>

namespace {

QByteArray twoDigits(int value)
{
    return QByteArray::number(value).rightJustified(2, '0');
}

// "dd.mm,hh:mm:ss - ": 17 bytes.
QByteArray timeStamp(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    return twoDigits(date.day()) + '.' + twoDigits(date.month()) + ',' + twoDigits(time.hour()) +
        ':' + twoDigits(time.minute()) + ':' + twoDigits(time.second()) + " - ";
}

bool printableInLog(char16_t c)
{
    return c >= 0x20 && c < 0x100 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

// The log is written from the writer thread too, so its place is guarded.
struct LogPlace {
    // Guards folder only; tracing is atomic and read without the lock.
    std::mutex mutex;
    QString folder;
    std::atomic<bool> tracing {false};
};

LogPlace &logPlace()
{
    // Made on first use, and only once even when two threads arrive together.
    static LogPlace place;
    return place;
}

QString logFolder()
{
    LogPlace &place = logPlace();
    std::lock_guard lock(place.mutex);
    // The copy is taken under the lock, so no lock is held during the file append.
    return place.folder;
}

}  // namespace

void setLogFolder(const QString &dataDir)
{
    LogPlace &place = logPlace();
    std::lock_guard lock(place.mutex);
    place.folder = dataDir;
}

void setTracing(bool on)
{
    logPlace().tracing = on;
}

bool tracing()
{
    return logPlace().tracing;
}

int writeLog(const QByteArray &message)
{
    if (!tracing() && !message.startsWith('*'))
        return 0;
    const QString folder = logFolder();
    if (folder.isEmpty())
        return 0;
    QByteArray line = timeStamp(localNow());
    // The message ends at its first NUL, as an 8-bit C string would.
    const qsizetype nul = message.indexOf('\0');
    line.append(nul < 0 ? message : message.left(nul));
    line.append("\r\n");
    return appendBytes(dataFilePath(folder, LogFileName), line) ? 1 : 0;
}

void writeExceptionNote(const char *operation)
{
    // The leading '*' carries the note past writeLog's tracing test.
    writeLog(QByteArray("** Exception: ") + operation + " **");
}

QByteArray logText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate pair is one character and so one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // After a pair, c still holds the high half, which is above 0xFF, so one '?' stands for
        // both.
        bytes.append(printableInLog(c) ? char(c) : '?');
    }
    return bytes;
}
