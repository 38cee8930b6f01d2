/*
 * Decodes a language file into one string and picks single entries out of it by number. The lookup
 * relies on the LF before an id, so an entry on the very first line, with no LF before it, is not
 * found.
 */
#include "i18n/languagefile.h"

#include "core/fileio.h"

#include <QFile>

std::optional<QString> readLanguageFile(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly) != FileProblem::None ||
        file.size() > LanguageFileMaxBytes)
        return std::nullopt;
    // Read at most one byte more than allowed, so a file that grew since the size was
    // taken is still refused rather than read whole.
    const QByteArray bytes = file.read(LanguageFileMaxBytes + 1);
    if (bytes.size() > LanguageFileMaxBytes)
        return std::nullopt;

    QString text;
    text.reserve((bytes.size() + 1) / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t low = uchar(bytes[i]);
        // For the bytes 41 00 42 the first unit is U+0041 and the last, with no high byte, U+0042.
        const char16_t high = i + 1 < bytes.size() ? uchar(bytes[i + 1]) : 0;
        const char16_t unit = char16_t(low | (high << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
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
