/*
 * Decides which files of a folder make up its backup set. A listing starts from the folder's own
 * project table: the live project names become a set of expected file names, and each directory
 * entry is checked against it. Without a readable table a looser test on the name alone takes
 * over. Both ways end in the same exclusion test, so scratch files, conflict copies, language
 * files and the log stay out either way.
 */
#include "backup/backupfiles.h"

#include "core/datapaths.h"
#include "core/fileio.h"
#include "store/diskchanges.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"

#include <QDir>

#include <algorithm>

namespace {

// Names compare as the data folder compares them: NFC, ignoring case.
QString comparable(const QString &name)
{
    // Normalizing first gives "é" the same key whether it is stored as one code point or as "e"
    // plus an accent.
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool areSixLetters(QStringView letters)
{
    return letters.size() == 6 && std::all_of(letters.begin(), letters.end(), [](QChar c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
           });
}

// What an atomic save of a data file writes before its rename: the file's
// name, a dot and six letters.
bool isSaveTemporary(const QString &lower)
{
    // The size test must come first, as it keeps the index from going negative. "proj.dat.abcdef"
    // has 15 characters: the dot is at index 8, six letters follow, and the first 8 characters are
    // "proj.dat".
    if (lower.size() < 8 || lower.at(lower.size() - 7) != u'.' ||
        !areSixLetters(QStringView(lower).last(6)))
        return false;
    const QStringView saved = QStringView(lower).first(lower.size() - 7);
    return saved.endsWith(u".txt") || saved.endsWith(u".dat");
}

QStringList filesOf(const QString &folder)
{
    // QDir takes an empty path as the current directory, which would otherwise be listed here.
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

std::optional<QStringList> tableProjectNames(const QString &folder)
{
    // On a card's file system the table may have come back as "PROJ.DAT".
    const QStringList names = filesOf(folder);
    QString tableName;
    for (const QString &name : names) {
        // The exact spelling wins over case twins wherever it comes in the listing; without it the
        // first twin found is kept.
        if (name.compare(ProjectTableFileName, Qt::CaseInsensitive) == 0 &&
            (tableName.isEmpty() || name == ProjectTableFileName))
            tableName = name;
    }
    if (tableName.isEmpty())
        return std::nullopt;
    const auto records = readProjectTableFile(folder + QLatin1Char('/') + tableName);
    if (!records)
        return std::nullopt;
    // With no live project this stays an empty list, which differs from nullopt: the rule then
    // still goes by the table and accepts just the two fixed names.
    QStringList projects;
    for (const ProjectRecord &record : *records) {
        if (!record.isDeleted())
            projects.append(record.nameString());
    }
    return projects;
}

bool isScratchFile(const QString &fileName)
{
    const QString lower = fileName.toLower();
    return isCopyTemporaryName(fileName) || isSaveTemporary(lower) ||
        isSyncEngineTemporaryName(lower);
}

bool neverBackedUp(const QString &fileName)
{
    return fileName.contains(u".sync-conflict-", Qt::CaseInsensitive) || isScratchFile(fileName) ||
        isLanguageFileName(fileName) || fileName.compare(LogFileName, Qt::CaseInsensitive) == 0;
}

bool takesPartInBackup(const QString &fileName)
{
    const QString lower = fileName.toLower();
    // The extension may stand anywhere, so "notes.txt.bak" passes this test too.
    if (!lower.contains(u".txt") && !lower.contains(u".dat"))
        return false;
    return !neverBackedUp(fileName);
}

BackupSetRule::BackupSetRule(const std::optional<QStringList> &projects)
    : byTable_(projects.has_value())
{
    if (!projects)
        return;
    ownNames_.insert(comparable(ProjectTableFileName.toString()));
    ownNames_.insert(comparable(ProjectEventsFileName.toString()));
    for (const QString &project : *projects) {
        for (const QStringView suffix : {ListSuffix, ArchiveSuffix, HistorySuffix, RecurringSuffix})
            ownNames_.insert(comparable(project + suffix.toString() + QStringLiteral(".txt")));
    }
}

bool BackupSetRule::takes(const QString &fileName) const
{
    if (!byTable_)
        return takesPartInBackup(fileName);
    // Being named by the table is not enough: a project whose name holds ".sync-conflict-" still
    // has its files left out.
    return ownNames_.contains(comparable(fileName)) && !neverBackedUp(fileName);
}

QStringList listBackupFiles(const QString &folder)
{
    const BackupSetRule rule(tableProjectNames(folder));
    QStringList taking;
    for (const QString &name : filesOf(folder)) {
        if (rule.takes(name))
            taking.append(name);
    }
    return taking;
}
