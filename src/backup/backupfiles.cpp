/*
 * Picks by name which files of a folder are copied, so the choice needs no look at contents.
 */
#include "backup/backupfiles.h"

#include <QDir>

namespace {

bool isLanguageFile(const QString &lowerName)
{
    // The size test comes first so that at(3) and at(4) exist; "lg_en.txt" has 3 + 2 + 4 = 9
    // characters.
    return lowerName.size() == 9 && lowerName.startsWith(u"lg_") && lowerName.at(3).isLetter() &&
        lowerName.at(4).isLetter() && lowerName.endsWith(u".txt");
}

}  // namespace

bool takesPartInBackup(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (!lower.contains(u".txt") && !lower.contains(u".dat"))
        return false;
    return !isLanguageFile(lower);
}

QStringList listBackupFiles(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList taking;
    for (const QString &name : names) {
        if (takesPartInBackup(name))
            taking.append(name);
    }
    return taking;
}
