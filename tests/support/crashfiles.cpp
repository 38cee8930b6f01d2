/*
 * Describes the regular files of a directory by name and SHA-1, keeping data files apart from the
 * leftovers of an atomic save. A snapshot can be turned into one line of text and back, and a
 * directory's data files can be copied to a fresh place.
 */
#include "support/crashfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace crashfiles {

bool isTemporaryName(const QString &fileName)
{
    // Matches "proj.dat.aB3xYz" but not "proj.dat" itself.
    static const QRegularExpression pattern(
        QStringLiteral("^(proj\\.dat|.+\\.txt)\\.[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

namespace {

QStringList regularFiles(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QList<QByteArray> linesAppendedOneByOne(const QByteArray &before, const QByteArray &after)
{
    QList<QByteArray> versions;
    if (!after.startsWith(before))
        return versions;
    // CR LF in UTF-16LE; the length is given because the bytes contain zeros.
    static const QByteArray lineEnd("\r\0\n\0", 4);
    // The last line end is left out, since that version would be after itself. With before at 2
    // bytes and after adding two 6-byte lines, the line ends are at 4 and 10: the first gives 8
    // bytes, the second reaches size 14 and stops the loop.
    for (qsizetype at = after.indexOf(lineEnd, before.size()); at >= 0 && at + 4 < after.size();
         at = after.indexOf(lineEnd, at + 4)) {
        // Only at a line end on a code unit boundary: the bytes are UTF-16LE.
        if ((at - before.size()) % 2 == 0)
            versions.append(after.left(at + 4));
    }
    return versions;
}

Snapshot dataFiles(const QString &dir)
{
    Snapshot files;
    for (const QString &name : regularFiles(dir)) {
        if (isTemporaryName(name))
            continue;
        QFile file(dir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.insert(name, hashOf(file.readAll()));
    }
    return files;
}

QStringList temporaryFiles(const QString &dir)
{
    QStringList found;
    for (const QString &name : regularFiles(dir)) {
        if (isTemporaryName(name))
            found.append(name);
    }
    return found;
}

QByteArray describe(const Snapshot &files)
{
    QByteArrayList parts;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        parts.append(QUrl::toPercentEncoding(it.key()) + '=' + it.value());
    return parts.join(' ');
}

Snapshot parse(const QByteArray &description)
{
    Snapshot files;
    for (const QByteArray &part : description.split(' ')) {
        const qsizetype equals = part.indexOf('=');
        // Skips the empty part that split gives for an empty description.
        if (equals > 0)
            files.insert(QUrl::fromPercentEncoding(part.left(equals)), part.mid(equals + 1));
    }
    return files;
}

void copyDataFiles(const QString &from, const QString &to)
{
    // Emptied first because QFile::copy does not overwrite; to must therefore never be the same
    // folder as from.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : regularFiles(from)) {
        if (!isTemporaryName(name))
            QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    }
}

}  // namespace crashfiles
