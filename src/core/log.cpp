#include "core/log.h"

#include "core/appcontext.h"
#include "core/clock.h"
#include "core/fileio.h"

#include <cstdio>

bool tracing()
{
    return app().loggingOption != 0;
}

QString dataFilePath(const QString &fileName)
{
    if (!app().hasDataDir())
        return {};
    return app().dataDir + QLatin1Char('/') + fileName;
}

int writeLog(const QByteArray &message)
{
    if (!tracing() && !message.startsWith('*'))
        return 0;
    if (!app().hasDataDir())
        return 0;
    const QDateTime now = localNow();
    const QDate date = now.date();
    const QTime time = now.time();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d.%02d,%02d:%02d:%02d - ", date.day(), date.month(),
                  time.hour(), time.minute(), time.second());
    QByteArray line(stamp);
    // The message ends at its first NUL, as an 8-bit C string would.
    const qsizetype nul = message.indexOf('\0');
    line.append(nul < 0 ? message : message.left(nul));
    line.append("\r\n");
    return appendBytes(dataFilePath(QStringLiteral("Zorvane.log")), line) ? 1 : 0;
}

void writeExceptionNote(const char *operation)
{
    writeLog(QByteArray("** Exception: ") + operation + " **");
}

QByteArray logText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(c.unicode() < 0x100 && c.unicode() != 0 ? char(c.unicode()) : '?');
    return bytes;
}
