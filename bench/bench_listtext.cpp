// Loading a large list against reading its file, and painting a page at the
// end of the list against a page at its start.

#include "core/log.h"
#include "store/listtext.h"
#include "store/store.h"
#include "ui/pagemodel/pagemodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>

namespace {

constexpr int ListLines = 100000;
constexpr int MarkerAt = 50000;
constexpr int RowsPerPage = 20;

// The fastest of `runs` timings of `work`, in nanoseconds.
qint64 fastest(int runs, const std::function<void()> &work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

QByteArray listFile(int lines)
{
    QString text(QChar(0xFEFF));
    for (int i = 0; i < lines; ++i) {
        if (i == MarkerAt)
            text.append(QStringLiteral("-----\r\n"));
        else
            text.append(
                QStringLiteral("Call the garage about the winter tyres, item %1\r\n").arg(i));
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void holdProject(Store &store)
{
    ProjectRecord record;
    record.setName(u"Bench");
    store.table.projects = std::vector<ProjectRecord> {record};
    store.table.projectCount = 1;
}

// Paints one page's rows the way the item list does: the line of every row, then its copy.
qint64 pageCost(Store &store, int selectedLine)
{
    (*store.table.projects)[0].currentLine = selectedLine;
    store.page.rowsPerPage = RowsPerPage;
    computePageData(store, 0);
    qint64 units = 0;
    const qint64 ns = fastest(2000, [&] {
        for (int row = 0; row < RowsPerPage; ++row) {
            if (const std::optional<int> line = rowToLine(store, row))
                units += getListItem(store, *line).value_or(QString()).size();
        }
    });
    if (units == 0)
        std::printf("  (page at line %d painted nothing)\n", selectedLine);
    return ns;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    Store store(folder.path());
    setLogFolder(folder.path());
    holdProject(store);
    const QString path = folder.path() + QStringLiteral("/Bench.txt");
    const QByteArray bytes = listFile(ListLines);
    if (!writeFile(path, bytes))
        return 1;

    const qint64 readNs = fastest(30, [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    });
    int count = 0;
    const qint64 loadNs = fastest(30, [&] { count = getListData(store, 0, ListKindList); });
    std::printf("list of %d lines, %lld bytes, count %d, marker line %d\n", ListLines,
                qlonglong(bytes.size()), count, store.list.markerLine);
    std::printf("  QFile::readAll          %9.3f ms\n", readNs / 1e6);
    std::printf("  getListData (kind 0)    %9.3f ms\n", loadNs / 1e6);
    std::printf("  ratio load / read       %9.2f   (at most 3)\n", double(loadNs) / readNs);
    const qint64 countNs = fastest(30, [&] { getListItemCount(store, ListKindList); });
    std::printf("  of which the count walk %9.3f ms\n", countNs / 1e6);

    const qint64 startNs = pageCost(store, 0);
    const qint64 endNs = pageCost(store, ListLines - 20);
    std::printf("page of %d rows (rowToLine and getListItem)\n", RowsPerPage);
    std::printf("  at the start            %9.3f us\n", startNs / 1e3);
    std::printf("  at line %d           %9.3f us\n", ListLines - 20, endNs / 1e3);
    std::printf("  ratio end / start       %9.2f   (at most 10)\n", double(endNs) / startNs);

    std::vector<int> backlog(MarkerAt);
    std::iota(backlog.begin(), backlog.end(), 0);
    const qint64 markNs = fastest(5, [&] {
        getListData(store, 0, ListKindList);
        insertAtLineStarts(store, backlog, ReviewMark);
    });
    std::printf("load, then mark %d backlog lines at once %9.3f ms\n", MarkerAt, markNs / 1e6);

    const qint64 writeNs = fastest(5, [&] {
        getListData(store, 0, ListKindList);
        store.list.listDirty = 1;
        writeListData(store, 0);
    });
    std::printf("load, then write back     %9.3f ms\n", writeNs / 1e6);
    return 0;
}
