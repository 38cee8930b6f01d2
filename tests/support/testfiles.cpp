/*
 * Reads, writes and compares the files of a test's data folder and builds their bytes in UTF-16LE.
 * The list and table builders rest on utf16(), and folderFiles() takes the snapshots that
 * changedNames() compares.
 */
#include "testfiles.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/projectrecord.h"
#include "i18n/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace testsupport {

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

FolderFiles folderFiles(const QString &folder)
{
    FolderFiles files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readBytes(folder + QLatin1Char('/') + name));
    return files;
}

QStringList changedNames(const FolderFiles &before, const FolderFiles &after)
{
    QStringList names;
    // A name in both snapshots comes up twice here, hence the check against names below.
    for (const QString &name : before.keys() + after.keys()) {
        if (before.value(name) != after.value(name) && !names.contains(name))
            names.append(name);
    }
    return names;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check returns from this helper only, so the caller runs on unless it looks for the
    // failure.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        // Low byte first: U+20AC becomes AC 20.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray utf16File(const QStringList &lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString &line : lines)
        bytes.append(utf16(line + QStringLiteral("\r\n")));
    return bytes;
}

QByteArray writtenListFile(const QStringList &lines)
{
    return utf16File(lines) + QByteArray(2, '\0');
}

QByteArray projectTableOf(const QStringList &names)
{
    QByteArray bytes;
    for (const QString &name : names) {
        QByteArray record(ProjectRecordSize, '\0');
        const QByteArray units = utf16(name);
        // Replaces as many bytes as it puts in, so the record keeps its size and zeros follow the
        // name; the name must fit into the record.
        record.replace(0, units.size(), units);
        bytes += record;
    }
    return bytes;
}

void makeNotAFile(const QString &path, NotAFile kind)
{
    if (kind == NotAFile::Fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
}

void makeListUnwritable(const DataDirFixture &data, const QString &name)
{
    QVERIFY(QFile::remove(data.path(name + QStringLiteral(".txt"))));
    // A folder in the list's place cannot be opened for writing or replaced by renaming a file
    // onto it, even by root, and the folder inside it keeps a plain rmdir from clearing it.
    QVERIFY(QDir(data.dir()).mkpath(name + QStringLiteral(".txt/keep")));
}

void makeListWritable(const DataDirFixture &data, const QString &name)
{
    QVERIFY(QDir(data.path(name + QStringLiteral(".txt"))).removeRecursively());
}

// The store is given folder's path, so folder must be declared before store in the class.
DataDirFixture::DataDirFixture() : store(folder.path())
{
    settings.dataDir = folder.path();
    unpinClock();
    setInterfaceLanguage(0, folder.path());
    setLogFolder(folder.path());
    setTracing(false);
}

QString DataDirFixture::path(const QString &fileName) const
{
    return folder.path() + QLatin1Char('/') + fileName;
}

}  // namespace testsupport
