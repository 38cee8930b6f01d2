#include "backup/setremoval.h"
#include "cli/commandline.h"
#include "cli/runner.h"
#include "core/shippeddata.h"
#include "i18n/strings.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Qt's own warnings (a runtime folder it had to make, say) are not for the
// user of a command; what zorvane-cli has to say is in its reply.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "zorvane-cli: %s\n", message.toLocal8Bit().constData());
}

bool write(std::FILE *stream, const QByteArray &bytes)
{
    return bytes.isEmpty() ||
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
}

// The reply of a run whose report did not reach standard output: a change
// that was made is still told as made, so a script does not make it again.
Reply reportLost(Reply reply, bool changesData, int error)
{
    const QByteArray why = error != 0 ? QByteArray(std::strerror(error)) : "write error";
    if (reply.exitCode == ExitPartlyStored || (reply.exitCode == ExitOk && changesData)) {
        reply.err += "zorvane-cli: the change was made, but its report could not be written to "
                     "standard output (" +
            why + "); do not run the command again\n";
        reply.exitCode = ExitPartlyStored;
    } else {
        reply.err += "zorvane-cli: standard output could not be written (" + why + ")\n";
        if (reply.exitCode == ExitOk)
            reply.exitCode = ExitFailed;
    }
    return reply;
}

}  // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietMessages);
    // A reader that went away makes the write fail, which is told, instead of
    // ending the process without a word after its change was made.
    std::signal(SIGPIPE, SIG_IGN);
    // Its texts come from the installed language files, as the window's do.
    setShippedLanguageFolder(shippedDataDir());
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Reply reply = runCommandLine(arguments);
    errno = 0;
    const bool printed = write(stdout, reply.out) && std::fflush(stdout) == 0;
    const int error = errno;
    const std::optional<Request> request = parseCommandLine(arguments).request;
    const Reply told =
        printed ? reply : reportLost(reply, request && changesData(request->command), error);
    write(stderr, told.err);
    // The set a backup replaced goes once its result is told.
    finishBackgroundRemovals();
    return told.exitCode;
}
