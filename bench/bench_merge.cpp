// Merging a long held list, changed here, with its file, changed elsewhere,
// against one load of that list.

#include "store/listtext.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

#include <unistd.h>

namespace {

// Times how long a held list with local changes takes to absorb a different version of its file,
// and sets that against a plain load. main produces two versions of the list with listFile, then
// in each of seven runs puts back the first, loads it, edits it in memory, swaps in the second and
// merges. The fastest load and the fastest merge are compared, and these may come from different
// runs.
constexpr int ListLines = 100000;
constexpr int Changed = 100;  // lines changed on each side

// The separator is an extra line before item lines / 2, so 100,000 items make 100,001 lines. With
// 100 changes the step is 1000, and theirs differs at items 500, 1500 and so on up to 99500.
QByteArray listFile(int lines, bool theirs)
{
    QString text(QChar(0xFEFF));
    for (int i = 0; i < lines; ++i) {
        if (i == lines / 2)
            text += QStringLiteral("-----\r\n");
        // Theirs changed every thousandth line, 500 lines apart from ours.
        if (theirs && i % (lines / Changed) == lines / Changed / 2)
            text += QStringLiteral("changed elsewhere %1\r\n").arg(i);
        else
            text += QStringLiteral("Item %1 of a long list, with some words\r\n").arg(i);
    }
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// Writes beside the target and renames over it, so the path passes from the old content to the new
// in one step.
void write(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Long.txt");
    const QByteArray ours = listFile(ListLines, false);
    const QByteArray theirs = listFile(ListLines, true);
    Store store(dir.path());
    ProjectRecord record;
    record.setName(u"Long");
    store.table.projects = std::vector<ProjectRecord> {record};
    store.table.projectCount = 1;

    qint64 load = std::numeric_limits<qint64>::max();
    qint64 merge = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 7; ++run) {
        write(path, ours);
        // Drops the text held from the previous run, so that the load starts from the file just
        // put back.
        releaseListText(store);
        QElapsedTimer timer;
        timer.start();
        getListData(store, 0, ListKindList);
        load = std::min(load, timer.nsecsElapsed());
        // Ours: a hundred lines changed (marked for review), far from theirs.
        for (int i = 0; i < Changed; ++i)
            insertAtLineStart(store, i * (ListLines / Changed), QChar(0x00B1));
        store.list.listDirty = 1;
        // Theirs is put in place before the clock restarts, which keeps the writing out of the
        // merge time.
        write(path, theirs);
        timer.restart();
        takeInHeldFileChange(store, nullptr);
        merge = std::min(merge, timer.nsecsElapsed());
    }
    const double ratio = double(merge) / double(load);
    std::printf("load of a %d-line list      %8.2f ms\n", ListLines, double(load) / 1e6);
    std::printf("merge, %d lines on each side %7.2f ms\n", Changed, double(merge) / 1e6);
    std::printf("merge / load                %8.2f (goal <= 2.00) %s\n", ratio,
                ratio <= 2.0 ? "ok" : "MISSED");
    return 0;
}
