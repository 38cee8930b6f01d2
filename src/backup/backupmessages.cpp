/*
 * Turns the result of a backup, a restore or a settled restore into lines of text for the user.
 * The backup and restore messages share one layout: what happened first, then an empty line, then
 * the folders concerned. The settled restore has a shorter form without the empty line, and gives
 * no lines when there was nothing to settle.
 */
#include "backup/backupmessages.h"

#include "backup/restoresettle.h"
#include "i18n/backuptexts.h"
#include "i18n/strings.h"

#include <QDir>

namespace {

QString folderLine(BackupText text, const QString &folder)
{
    return backupText(text).arg(QDir::toNativeSeparators(folder));
}

}  // namespace

QStringList backupMessageLines(const BackupResult &result)
{
    // Cancelled is tested before nothingChanged because a cancelled run can carry that flag too,
    // and would otherwise lose its own message.
    QStringList lines;
    // After a failure the last good backup is whole: the new set never took its place.
    if (result.outcome == BackupOutcome::Cancelled)
        lines.append(backupText(BackupText::BackupCancelled));
    else if (result.nothingChanged)
        lines.append(backupText(BackupText::BackupNotChanged));
    else
        lines.append(getString(Text::BackupFinished));
    // The count can be 0 although nothing was changed, when the copies succeeded but the set could
    // not be put in place; no count line is added then.
    if (result.filesFailed > 0)
        lines.append(filesNotCopiedText(result.filesFailed));
    if (result.projectTableUnsaved)
        lines.append(backupText(BackupText::TableNotSaved));
    lines.append(QString());
    lines.append(folderLine(BackupText::BackupFolder, result.folder));
    return lines;
}

QStringList restoreMessageLines(const BackupResult &result)
{
    QStringList lines;
    switch (result.outcome) {
    case BackupOutcome::Finished:
        lines.append(getString(Text::RestoreFinished));
        break;
    case BackupOutcome::Cancelled:
        lines.append(backupText(BackupText::RestoreCancelled));
        break;
    case BackupOutcome::NotRestored:
    case BackupOutcome::NothingToCopy:
        // Both outcomes read as not done, unless the switch stopped halfway: then the data folder
        // is not as it was, and the text must say so.
        lines.append(backupText(result.switchLeftForNextStart ? BackupText::RestoreLeftForNextStart
                                                              : BackupText::RestoreNotDone));
        if (result.filesFailed > 0)
            lines.append(filesNotCopiedText(result.filesFailed));
        break;
    }
    lines.append(QString());
    lines.append(folderLine(BackupText::BackupFolder, result.folder));
    // Just a finished restore names the kept folder, and not when it merely created files, since
    // the path is empty then.
    if (result.outcome == BackupOutcome::Finished && !result.keptFolder.isEmpty())
        lines.append(folderLine(BackupText::KeptFolder, result.keptFolder));
    return lines;
}

QStringList settledRestoreLines(const RestoreSettlement &settlement)
{
    switch (settlement.outcome) {
    case SettledRestore::None:
        break;
    case SettledRestore::Finished:
        // This comes before the look at keptFolder, so an incomplete switch gives its single line
        // even when a kept folder is set.
        if (settlement.switchIncomplete)
            return {backupText(BackupText::SettledRestoreIncomplete)};
        if (settlement.keptFolder.isEmpty())
            return {backupText(BackupText::SettledRestoreFinished)};
        return {backupText(BackupText::SettledRestoreFinished),
                folderLine(BackupText::KeptFolder, settlement.keptFolder)};
    case SettledRestore::Undone:
        return {backupText(BackupText::SettledRestoreUndone)};
    }
    return {};
}
