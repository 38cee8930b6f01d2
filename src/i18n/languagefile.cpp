#include "i18n/languagefile.h"

#include "core/datapaths.h"
#include "core/fileio.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// SHA-256 of each language file that a version of Zorvane shipped and copied
// into a new data folder (up to 0.50); a file in the data folder with one of
// these is such a copy, not a translation of the user's. Versions that ship no
// copies add nothing here.
constexpr const char *ShippedLanguageFileHashes[] = {
    "e0c5ebd9298fcb665c5b8212402cb1ce29d04a69a7fb9f7d83609e5a41c0004e",  // lg_DE.txt 0.50
    "f292c5b165c3880c7f90e69ddbcd9fe285c3c817531f9bae83b430400bfa4d9b",  // lg_IT.txt 0.50
    "17c0243a1920a235c70d1409c21c988834c98b818dfa38fdc295acfa57c77755",  // lg_FR.txt 0.50
};

// A shipped file is the program's own, read as it is installed (a link to it
// included) or from the embedded copies.
std::optional<QByteArray> readShippedFile(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LanguageFileMaxBytes)
        return std::nullopt;
    QByteArray bytes = file.read(LanguageFileMaxBytes + 1);
    if (bytes.size() > LanguageFileMaxBytes)
        return std::nullopt;
    return bytes;
}

bool copiesAShippedVersion(const QByteArray &bytes, const std::optional<QByteArray> &current)
{
    if (current && *current == bytes)
        return true;
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    for (const char *shipped : ShippedLanguageFileHashes) {
        if (hash == shipped)
            return true;
    }
    return false;
}

}  // namespace

std::optional<QByteArray> readLanguageFileBytes(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly) != FileProblem::None ||
        file.size() > LanguageFileMaxBytes)
        return std::nullopt;
    // Read at most one byte more than allowed, so a file that grew since the size was
    // taken is still refused rather than read whole.
    QByteArray bytes = file.read(LanguageFileMaxBytes + 1);
    if (bytes.size() > LanguageFileMaxBytes)
        return std::nullopt;
    return bytes;
}

QString languageFileText(const QByteArray &bytes)
{
    QString text;
    text.reserve((bytes.size() + 1) / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t low = uchar(bytes[i]);
        const char16_t high = i + 1 < bytes.size() ? uchar(bytes[i + 1]) : 0;
        const char16_t unit = char16_t(low | (high << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

std::optional<QString> readLanguageFile(const QString &path)
{
    const std::optional<QByteArray> bytes = readLanguageFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return languageFileText(*bytes);
}

bool isUnchangedShippedCopy(const QByteArray &bytes, const QString &shippedPath)
{
    return copiesAShippedVersion(bytes, readShippedFile(shippedPath));
}

std::optional<ChosenLanguageFile> chooseLanguageFile(const QString &dataDir,
                                                     const QString &shippedDir, int language)
{
    const QString name = languageFileNameFor(language);
    if (name.isEmpty())
        return std::nullopt;
    const QString shippedPath = dataFilePath(shippedDir, name);
    std::optional<QByteArray> shipped = readShippedFile(shippedPath);
    const QString ownPath = dataFilePath(dataDir, name);
    if (std::optional<QByteArray> own = readLanguageFileBytes(ownPath)) {
        if (!shipped || !copiesAShippedVersion(*own, shipped))
            return ChosenLanguageFile {ownPath, std::move(*own)};
    }
    if (!shipped)
        return std::nullopt;
    return ChosenLanguageFile {shippedPath, std::move(*shipped)};
}

QString languageFilePath(const QString &dataDir, const QString &shippedDir, int language)
{
    const std::optional<ChosenLanguageFile> chosen =
        chooseLanguageFile(dataDir, shippedDir, language);
    return chosen ? chosen->path : QString();
}

QString findLanguageEntry(QStringView text, StringId id)
{
    const QString key = QLatin1Char('\n') + QString::number(id) + QLatin1Char('=');
    const qsizetype keyStart = text.indexOf(key);
    if (keyStart < 0)
        return {};
    const qsizetype textStart = keyStart + key.size();
    const qsizetype carriageReturn = text.indexOf(QLatin1Char('\r'), textStart);
    // The limit counts the LF, the id and the "=" too: for id 22 these take 4 units, which leaves
    // 255 for the text.
    if (carriageReturn < 0 || carriageReturn - keyStart > LanguageEntryMaxUnits)
        return {};
    return text.mid(textStart, carriageReturn - textStart).toString();
}
