/*
 * Builds a throwaway data directory for command-line tests and reads it back. The constructor
 * writes each project's text files and one fixed-size record per project into "proj.dat"; the
 * readers walk that table with the same offsets, so writer and readers must change together. A
 * test first makes the folder and points the settings store at it, then runs commands in this
 * process and compares what is on disk.
 */
#include "clifolder.h"

#include "cli/runner.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace clitest {

namespace {

// 80 bytes of name, then five 4-byte integers: 80 + 5 * 4 = 100.
constexpr int RecordBytes = 100;

void appendInt32(QByteArray &out, int value)
{
    // Lowest byte first: 300 (0x12C) becomes 2C 01 00 00. The unsigned cast keeps negative values
    // to plain bit patterns.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((uint32_t(value) >> shift) & 0xFF));
}

int int32At(const QByteArray &bytes, qsizetype at)
{
    uint32_t value = 0;
    // Without the uint8_t cast, a byte from 0x80 up could be sign-extended where char is signed
    // and overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return int(value);
}

QString nameAt(const QByteArray &bytes, qsizetype at)
{
    QString name;
    // A name that fills all 40 units has no terminating zero, so the bound ends it.
    for (int i = 0; i < 40; ++i) {
        const char16_t unit =
            char16_t(uint8_t(bytes[at + 2 * i]) | uint8_t(bytes[at + 2 * i + 1]) << 8);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

}  // namespace

CliFolder::CliFolder(const QList<ProjectFiles> &projects)
{
    QByteArray table;
    for (const ProjectFiles &project : projects) {
        const QString stem = dir() + QLatin1Char('/') + project.name;
        testsupport::writeBytes(stem + QStringLiteral(".txt"),
                                testsupport::utf16File(project.lines));
        testsupport::writeBytes(stem + QStringLiteral("_Archive.txt"), testsupport::utf16File({}));
        testsupport::writeBytes(stem + QStringLiteral("_History.txt"), testsupport::utf16File({}));
        QByteArray name = testsupport::utf16(project.name);
        // Pads a short name with zeros and cuts a longer one, keeping the integers at offset 80.
        name.resize(80, '\0');
        table += name;
        // The marker line is no item: five lines with the marker among them count as 4.
        appendInt32(table, int(project.lines.size()) - int(project.lines.contains("-----")));
        appendInt32(table, project.completedTotal);
        appendInt32(table, project.completedToday);
        appendInt32(table, 0);
        appendInt32(table, 0);
    }
    testsupport::writeBytes(path(QStringLiteral("proj.dat")), table);
}

QString CliFolder::path(const QString &fileName) const
{
    return dir() + QLatin1Char('/') + fileName;
}

QMap<QString, QByteArray> CliFolder::snapshot() const
{
    return testsupport::folderFiles(dir());
}

Counters CliFolder::countersOnDisk(const QString &project) const
{
    const QByteArray table = testsupport::readBytes(path(QStringLiteral("proj.dat")));
    for (qsizetype at = 0; at + RecordBytes <= table.size(); at += RecordBytes) {
        if (nameAt(table, at) == project)
            return {int32At(table, at + 80), int32At(table, at + 84), int32At(table, at + 88)};
    }
    // No record has this name; -1 keeps that apart from a project whose counters are all zero.
    return {-1, -1, -1};
}

QStringList CliFolder::projectsOnDisk() const
{
    const QByteArray table = testsupport::readBytes(path(QStringLiteral("proj.dat")));
    QStringList names;
    for (qsizetype at = 0; at + RecordBytes <= table.size(); at += RecordBytes)
        names.append(nameAt(table, at));
    return names;
}

std::unique_ptr<CliFolder> folderInUse(const QList<ProjectFiles> &projects, int currDay)
{
    // The directory is removed with the returned object, so the caller holds it for as long as
    // commands use the folder.
    auto folder = std::make_unique<CliFolder>(projects);
    testsupport::writeSettingsStore({{"InstallDir", folder->dir()}, {"currDay", currDay}});
    return folder;
}

CliRun cli(const QStringList &arguments)
{
    const Reply reply = runCommandLine(arguments);
    return {reply.exitCode, QString::fromUtf8(reply.out), QString::fromUtf8(reply.err)};
}

QString useTestRuntimeFolder()
{
    const QString folder = testsupport::runFolder() + QStringLiteral("/run");
    QDir().mkpath(folder);
    // Owner-only access, as the XDG specification demands of a runtime directory.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    return folder;
}

QStringList numberedLines(const QString &stem, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(stem + QLatin1Char(' ') + QString::number(i));
    return lines;
}

}  // namespace clitest

template<> char *QTest::toString(const clitest::Counters &c)
{
    // QTest frees the returned text with delete[], hence a qstrdup copy.
    return qstrdup(QByteArray::number(c.open) + " open, " + QByteArray::number(c.total) +
                   " total, " + QByteArray::number(c.today) + " today");
}
