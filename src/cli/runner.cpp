#include "cli/runner.h"

#include "backup/backupmessages.h"
#include "backup/backuptarget.h"
#include "backup/restoresettle.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/formats.h"
#include "cli/lockwait.h"
#include "cli/protocol.h"
#include "cli/replyjournal.h"
#include "cli/windowclient.h"
#include "core/datapaths.h"
#include "core/log.h"
#include "core/settings.h"
#include "i18n/strings.h"
#include "i18n/synctexts.h"
#include "store/diskchanges.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int WindowReplyTimeoutMs = 30000;

Reply failure(const QString &why)
{
    return Reply {ExitFailed, {}, (QStringLiteral("zorvane-cli: ") + why + '\n').toUtf8()};
}

// The settings, with the data directory as --data-dir gives it (made
// absolute), else InstallDir of the settings store.
Settings settingsFor(const QString &givenDir)
{
    Settings settings;
    if (!givenDir.isEmpty())
        settings.dataDir = QDir::cleanPath(QDir(givenDir).absolutePath());
    readSettings(settings);
    return settings;
}

// A folder that zorvane --data-dir set up holds the starter lists, and "proj.dat"
// once the window has saved its table. Any other folder (a mistyped --data-dir)
// is left alone rather than given a "proj.dat" and a list.
bool holdsZorvaneData(const Store &store)
{
    if (QFileInfo::exists(dataFilePath(store.dataDir, ProjectTableFileName)))
        return true;
    const QStringList starters = starterProjects();
    return std::any_of(starters.begin(), starters.end(), [&store](const QString &project) {
        return QFileInfo::exists(projectFilePath(store, project, ListSuffix));
    });
}

std::optional<Reply> dataDirProblem(const Store &store)
{
    if (!store.hasDataDir())
        return failure(QStringLiteral("no data directory is set: give one with --data-dir DIR, "
                                      "or set Zorvane's up with: zorvane --data-dir DIR"));
    if (!QFileInfo(store.dataDir).isDir())
        return failure(QStringLiteral("the data directory %1 does not exist").arg(store.dataDir));
    if (!holdsZorvaneData(store))
        return failure(QStringLiteral("%1 holds no Zorvane data (no proj.dat, no starter list); "
                                      "set it up with: zorvane --data-dir %1")
                           .arg(store.dataDir));
    return std::nullopt;
}

// While a command works on the data folder, the log and the language files
// are that folder's; afterwards the process has no folder open again.
class OpenFolder {
public:
    explicit OpenFolder(const Settings &settings)
    {
        setLogFolder(settings.dataDir);
        setTracing(settings.loggingOption != 0);
        setInterfaceLanguage(settings.language, settings.dataDir);
    }
    ~OpenFolder()
    {
        setLogFolder({});
        setTracing(false);
        setInterfaceLanguage(0, {});
    }
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
};

// The line on standard error that tells of a restore that was cut off and
// has now been settled; empty when none was.
QByteArray settledRestoreNote(const RestoreSettlement &settlement)
{
    const QStringList lines = settledRestoreLines(settlement);
    if (lines.isEmpty())
        return {};
    return "zorvane-cli: " + lines.join(QLatin1Char(' ')).toUtf8() + '\n';
}

// A sync engine's conflict copies in the data folder merged into their files
// and moved to the trash, as the window does at its start, so that the command
// reads every change either machine made; the lines on standard error that
// tell what became of each. Not before a restore, which replaces the files.
QByteArray mergedCopiesNote(Store &store, const Request &request)
{
    if (request.command == Command::Restore)
        return {};
    static constexpr SyncText texts[] = {SyncText::CopyMerged, SyncText::CopyKept,
                                         SyncText::CopyNotMerged};
    QByteArray note;
    const QStringList names = QDir(store.dataDir).entryList(QDir::Files | QDir::Hidden);
    for (const MergedCopy &copy : mergeConflictCopies(store, names))
        note += "zorvane-cli: " + syncText(texts[copy.outcome]).arg(copy.name).toUtf8() + '\n';
    return note;
}

// The request carried out in this process, on the files, while the lock is
// held (underLock; false where no lock can be made at all); every write is on
// disk before the store goes, and so before the lock is let go.
Reply runHere(Request request, const QString &givenDir, bool underLock)
{
    Settings settings = settingsFor(givenDir);
    Store store(settings.dataDir);
    // Before the command reads anything, and only under the lock, which a
    // restore at work holds too: one that was cut off is finished or undone.
    RestoreSettlement settlement;
    if (underLock && store.hasDataDir() && QFileInfo(store.dataDir).isDir())
        settlement = settleInterruptedRestore(store.dataDir);
    if (std::optional<Reply> problem = dataDirProblem(store)) {
        problem->err.prepend(settledRestoreNote(settlement));
        return *problem;
    }
    request.dataDir = store.dataDir;
    const OpenFolder open(settings);
    // In the folder's interface language, as the window's box says it.
    const QByteArray settled = settledRestoreNote(settlement);
    // Only under the lock: a window that runs merges them itself.
    const QByteArray merged = underLock ? mergedCopiesNote(store, request) : QByteArray();
    Reply reply = runRequest(store, settings, request);
    reply.err.prepend(settled + merged);
    return reply;
}

std::optional<QByteArray> fileBytes(const QString &name, QString *error)
{
    QFile file;
    const bool opened = name == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// The items of the file to import, read here: a window may not see the caller's files.
std::optional<Reply> readImportedItems(Request &request, const QString &fileName)
{
    const QString shown = fileName == u"-" ? QStringLiteral("standard input") : fileName;
    QString error;
    const std::optional<QByteArray> bytes = fileBytes(fileName, &error);
    if (!bytes)
        return failure(QStringLiteral("cannot read %1: %2").arg(shown, error));
    const std::optional<QStringList> items =
        importedItems(*bytes, request.format == ExportFormat::Csv, &error);
    if (!items)
        return failure(QStringLiteral("cannot import %1: %2").arg(shown, error));
    if (items->isEmpty())
        return failure(QStringLiteral("%1 holds no items").arg(shown));
    request.items = *items;
    return std::nullopt;
}

}  // namespace

Reply runCommandLine(const QStringList &arguments)
{
    const CommandLine line = parseCommandLine(arguments);
    if (!line.request)
        return line.immediate;
    Request request = *line.request;
    request.id = QUuid::createUuid().toRfc4122();
    // Where the Backup screen's first target puts it, resolved here like
    // everything else of the caller's side, so a window needs nothing more.
    if (request.command == Command::Backup && request.folder.isEmpty())
        request.folder = backupFolderPath(0, systemBackupPlaces());
    if (request.command == Command::Import) {
        if (std::optional<Reply> problem = readImportedItems(request, line.importFile))
            return *problem;
    }

    // The window's lock: held only while its holder runs, whatever the file holds.
    InstanceLock lock(instanceLockPath());
    QByteArray message;
    LockWait wait(LockWaitMs);
    for (;;) {
        const InstanceLock::Outcome outcome = lock.tryLock();
        if (outcome == InstanceLock::Outcome::Taken) {
            // A window asked before may have carried the request out and
            // died before its answer arrived: it is not carried out twice.
            const std::optional<Reply> recorded =
                message.isEmpty() ? std::nullopt : journalledReply(request.id);
            Reply reply = recorded ? *recorded : runHere(request, line.dataDir, true);
            lock.unlock();
            return reply;
        }
        // No lock can be made at all (no writable runtime folder): the window then
        // runs without one too, so there is nothing to keep apart from.
        if (outcome == InstanceLock::Outcome::Unavailable)
            return runHere(request, line.dataDir, false);
        if (message.isEmpty()) {
            const Store store(settingsFor(line.dataDir).dataDir);
            if (std::optional<Reply> problem = dataDirProblem(store))
                return *problem;
            request.dataDir = store.dataDir;
            message = requestMessage(request);
        }
        const WindowAnswer answer = askWindow(instanceSocketPath(), message, WindowReplyTimeoutMs);
        if (answer.contact == WindowContact::Answered)
            return answer.reply;
        if (answer.contact == WindowContact::Failed) {
            if (!changesData(request.command))
                return failure(QStringLiteral("Zorvane took the command but did not answer"));
            // The change may have been made: a script must not run the command again.
            Reply unknown = failure(
                QStringLiteral("Zorvane took the command but did not answer, so the change may "
                               "have been made; see whether the window shows it before running "
                               "the command again"));
            unknown.exitCode = ExitPartlyStored;
            return unknown;
        }
        if (!wait.keepWaiting(lock))
            return failure(QStringLiteral("one program kept the data in use for %1 seconds (it "
                                          "holds the lock %2); try again")
                               .arg(LockWaitMs / 1000)
                               .arg(instanceLockPath()));
        wait.pause();
    }
}
