#include "fuzzfolder.h"

#include "core/log.h"
#include "i18n/strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzfolder {

namespace {

// The run's folder, emptied.
QString emptiedDataDir()
{
    // In TMPDIR: scripts/fuzz.sh points it at a folder of its own (in memory
    // where it can) and removes it, as a fuzzer ends without running destructors.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zorvane-fuzz-XXXXXX"));
    if (!folder.isValid())
        fail("no temporary folder");
    // A removed project's files go to the trash: one inside the folder, on its file system.
    static const bool trashInside =
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path() + QStringLiteral("/share")));
    (void)trashInside;
    QDir dir(folder.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    QDir(folder.path() + QStringLiteral("/share")).removeRecursively();
    return folder.path();
}

}  // namespace

FreshFolder::FreshFolder() : dir(emptiedDataDir()), store(dir)
{
    settings.dataDir = dir;
    setInterfaceLanguage(0, dir);
    setLogFolder(dir);
    setTracing(false);
}

void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the input file");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzzfolder
