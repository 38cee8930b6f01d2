#include "cli/backupcommands.h"

#include "backup/backupengine.h"
#include "backup/backupmessages.h"
#include "backup/lastbackup.h"
#include "core/clock.h"
#include "core/datapaths.h"
#include "store/listtext.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

const QByteArray MessagePrefix = "zorvane-cli: ";

Reply failed(const QString &why)
{
    return Reply {ExitFailed, {}, MessagePrefix + why.toUtf8() + '\n'};
}

// The closing message's lines without the blank line that parts them in the
// box; prefixed as the program's own lines when they go to standard error.
QByteArray printed(const QStringList &lines, bool toStandardError)
{
    QByteArray text;
    for (const QString &line : lines) {
        if (!line.isEmpty())
            text += (toStandardError ? MessagePrefix : QByteArray()) + line.toUtf8() + '\n';
    }
    return text;
}

Reply told(int exitCode, const QStringList &lines)
{
    Reply reply;
    reply.exitCode = exitCode;
    if (exitCode == ExitOk)
        reply.out = printed(lines, false);
    else
        reply.err = printed(lines, true);
    return reply;
}

Reply backUp(Store &store, Settings &settings, const QString &folder)
{
    // What the window's item list shows is what the backup holds.
    if (listTextHeld(store) && store.list.textKind == ListKindList && store.list.listDirty &&
        !writeHeldListNow(store))
        return failed(QStringLiteral("the list the Zorvane window shows could not be saved "
                                     "first; nothing was backed up"));
    const BackupResult result = backupToFolder(store, folder);
    if (result.outcome == BackupOutcome::NothingToCopy)
        return failed(QStringLiteral("%1 holds no file to back up; nothing was backed up")
                          .arg(store.dataDir));
    const QStringList lines = backupMessageLines(result);
    // The Backup screen's Last Backup, which changes only with a backup that
    // put its whole set in place, as the screen's own does.
    if (result.complete())
        writeBackupLast(settings, lastBackupText(localNow(), QLocale::system()));
    if (result.complete() && !result.projectTableUnsaved)
        return told(ExitOk, lines);
    if (result.nothingChanged || result.filesCopied == 0)
        return told(ExitFailed, lines);
    // In place, but not of the latest table: a script is told it is not whole.
    return told(ExitPartlyStored, lines);
}

Reply restore(Store &store, const QString &folder, bool *dataRestored)
{
    if (listTextHeld(store))
        return failed(QStringLiteral(
            "the Zorvane window shows a list, history or archive; close it there and try again "
            "(a restore replaces the files it shows). Nothing was changed"));
    if (!QFileInfo(folder).isDir())
        return failed(
            QStringLiteral("the backup folder %1 does not exist; nothing was changed").arg(folder));
    const BackupResult result = restoreFromFolder(store, folder);
    if (result.outcome == BackupOutcome::NothingToCopy)
        return failed(QStringLiteral("%1 holds no backup (no file of Zorvane's data); nothing was "
                                     "changed")
                          .arg(folder));
    const QStringList lines = restoreMessageLines(result);
    // Part of each set is in place until the next start (the next command
    // here) finishes the switch: not to be run again.
    if (result.switchLeftForNextStart)
        return told(ExitPartlyStored, lines);
    if (result.outcome != BackupOutcome::Finished)
        return told(ExitFailed, lines);
    *dataRestored = true;
    return told(ExitOk, lines);
}

}  // namespace

Reply runBackupRequest(Store &store, Settings &settings, const Request &request, bool *dataRestored)
{
    if (sameFolder(request.folder, store.dataDir))
        return failed(QStringLiteral("%1 is the data directory itself; name another folder")
                          .arg(request.folder));
    if (request.command == Command::Restore)
        return restore(store, request.folder, dataRestored);
    return backUp(store, settings, request.folder);
}
