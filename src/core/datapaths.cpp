/*
 * Builds and recognises names in the data directory and compares folders. Only sameFolder looks at
 * the file system; the rest works on the strings alone.
 */
#include "core/datapaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QStringView LanguageFilePrefix = u"lg_";
constexpr QStringView LanguageFileSuffix = u".txt";

QString languageFileName(QStringView code)
{
    QString name = LanguageFilePrefix.toString();
    name += code;
    name += LanguageFileSuffix;
    return name;
}

}  // namespace

QString dataFilePath(const QString &dataDir, QStringView fileName)
{
    // Without this an empty directory would give "/proj.dat", a path in the root folder.
    if (dataDir.isEmpty())
        return {};
    QString path = dataDir + QLatin1Char('/');
    path += fileName;
    return path;
}

QString languageFileNameFor(int language)
{
    switch (language) {
    case 1:
        return languageFileName(u"DE");
    case 2:
        return languageFileName(u"IT");
    case 3:
        return languageFileName(u"FR");
    default:
        return {};
    }
}

bool isLanguageFileName(QStringView fileName)
{
    const qsizetype codeAt = LanguageFilePrefix.size();
    // The length, 3 + 2 + 4 = 9, is checked first, which keeps both at() calls in range. Any two
    // letters pass, so "lg_ES.txt" does too, though languageFileNameFor never returns it.
    return fileName.size() == codeAt + 2 + LanguageFileSuffix.size() &&
        fileName.startsWith(LanguageFilePrefix, Qt::CaseInsensitive) &&
        fileName.endsWith(LanguageFileSuffix, Qt::CaseInsensitive) &&
        fileName.at(codeAt).isLetter() && fileName.at(codeAt + 1).isLetter();
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so two missing folders would
    // otherwise compare equal.
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}
