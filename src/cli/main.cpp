#include "cli/runner.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Qt's own warnings (a runtime folder it had to make, say) are not for the
// user of a command; what zorvane-cli has to say is in its reply.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "zorvane-cli: %s\n", message.toLocal8Bit().constData());
}

void write(std::FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

}  // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietMessages);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Reply reply = runCommandLine(arguments);
    write(stdout, reply.out);
    write(stderr, reply.err);
    return std::fflush(stdout) == 0 ? reply.exitCode : ExitFailed;
}
