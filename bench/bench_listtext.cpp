// Loading a large list against reading its file (medians of runs taken in
// turns), and painting a page at the end of the list against a page at its
// start. Lines that begin "SUMMARY" are gathered by bench/run.sh.

#include "benchsupport.h"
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
#include <numeric>
#include <utility>
#include <vector>

namespace {

// Builds a 100,000-line UTF-16 list in a temporary folder, loads it through a Store whose project
// table is filled in by hand, and prints how the costs compare. Both sideBySide, which alternates
// two pieces of work, and pageCost, which times painting, rest on timed. The sections of main
// share one Store and depend on their order: the load leaves the list held there, and the count
// walk and page timings then work on it. Verdicts are only printed, so a slow result still ends
// with exit code 0.
constexpr int ListLines = 100000;
// The separator takes the place of this item instead of being added, so the file has exactly
// ListLines lines and no item 50000.
constexpr int MarkerAt = 50000;
constexpr int RowsPerPage = 20;
constexpr double LoadLimit = 2.0;

// Nanoseconds of one run of `work`.
qint64 timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

// The medians of `runs` timings of a and of b, taken in turns, so that
// whatever else the machine does at a moment weighs on both alike.
std::pair<double, double> sideBySide(int runs, const std::function<void()> &a,
                                     const std::function<void()> &b)
{
    std::vector<double> as, bs;
    for (int i = 0; i < runs; ++i) {
        // In each turn a runs before b, so the last thing done is a call of b, and what it leaves
        // in its captures is what the caller finds afterwards.
        as.push_back(double(timed(a)));
        bs.push_back(double(timed(b)));
    }
    return {median(as), median(bs)};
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
    // utf16() gives two-byte units in the machine's byte order, which the leading 0xFEFF tells a
    // reader. size() counts units, hence the doubling: the line for item 0 has 48 units with its
    // line end and takes 96 bytes. The constructor copies the data, so the result outlives text.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Sets the table in memory instead of reading one. The vector and projectCount have to agree, and
// the name has to match the Bench.txt that main writes, because the list is asked for by project
// index 0.
void holdProject(Store &store)
{
    ProjectRecord record;
    record.setName(u"Bench");
    store.table.projects = std::vector<ProjectRecord> {record};
    store.table.projectCount = 1;
}

// Paints one page's rows the way the item list does, 100 times over: the line
// of every row, then its copy. The page is set up before the clock starts.
double pageCost(Store &store, int selectedLine)
{
    (*store.table.projects)[0].currentLine = selectedLine;
    store.page.rowsPerPage = RowsPerPage;
    computePageData(store, 0);
    // The sum shows whether the page had any content: a row without a line adds nothing, and a
    // total of 0 is reported so that an empty page is not taken for a fast one.
    qint64 units = 0;
    const double ns = double(timed([&] {
        for (int page = 0; page < 100; ++page) {
            for (int row = 0; row < RowsPerPage; ++row) {
                if (const std::optional<int> line = rowToLine(store, row))
                    units += getListItem(store, *line).value_or(QString()).size();
            }
        }
    }));
    if (units == 0)
        std::printf("  (page at line %d painted nothing)\n", selectedLine);
    return ns / 100;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    // Declared after the folder, so the store is destroyed before the temporary directory is
    // removed.
    Store store(folder.path());
    setLogFolder(folder.path());
    holdProject(store);
    const QString path = folder.path() + QStringLiteral("/Bench.txt");
    const QByteArray bytes = listFile(ListLines);
    if (!writeFile(path, bytes))
        return 1;

    int count = 0;
    const auto readAll = [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    };
    const auto [readNs, loadNs] =
        sideBySide(41, readAll, [&] { count = getListData(store, 0, ListKindList); });
    const double loadRatio = loadNs / readNs;
    std::printf("list of %d lines, %lld bytes, count %d, marker line %d; medians of 41 in turns\n",
                ListLines, qlonglong(bytes.size()), count, store.list.markerLine);
    std::printf("  QFile::readAll          %9.3f ms\n", readNs / 1e6);
    std::printf("  getListData (kind 0)    %9.3f ms\n", loadNs / 1e6);
    std::printf("  ratio load / read       %9.2f   (at most %.1f)  %s\n", loadRatio, LoadLimit,
                loadRatio <= LoadLimit ? "ok" : "TOO SLOW");
    // The file is read again here so that the count walk is set against reads taken in turns with
    // it, not against the earlier ones.
    const auto [readAgainNs, countNs] =
        sideBySide(41, readAll, [&] { getListItemCount(store, ListKindList); });
    std::printf("  the count walk alone    %9.3f ms  (%.2f of a read)\n", countNs / 1e6,
                countNs / readAgainNs);
    std::printf("SUMMARY listtext | load of 100k lines / readAll | %.2f | %.1f\n", loadRatio,
                LoadLimit);

    // Each entry is already a mean over 100 paintings, and the median is then taken over 101 such
    // means.
    std::vector<double> starts, ends;
    for (int i = 0; i < 101; ++i) {
        starts.push_back(pageCost(store, 0));
        ends.push_back(pageCost(store, ListLines - 20));
    }
    const double startNs = median(starts);
    const double endNs = median(ends);
    std::printf("page of %d rows (rowToLine and getListItem), medians of 101 in turns\n",
                RowsPerPage);
    std::printf("  at the start            %9.3f us\n", startNs / 1e3);
    std::printf("  at line %d           %9.3f us\n", ListLines - 20, endNs / 1e3);
    const double pageRatio = endNs / startNs;
    std::printf("  ratio end / start       %9.2f   (at most 10)  %s\n", pageRatio,
                pageRatio <= 10 ? "ok" : "TOO SLOW");
    std::printf("SUMMARY listtext | page at the end / at the start | %.2f | 10\n", pageRatio);

    // Holds 0 to 49999, the indexes of the lines written before the separator.
    std::vector<int> backlog(MarkerAt);
    std::iota(backlog.begin(), backlog.end(), 0);
    std::vector<double> marks, writes;
    for (int i = 0; i < 5; ++i) {
        // The load is inside the clock, so the printed time is load plus marking.
        marks.push_back(double(timed([&] {
            getListData(store, 0, ListKindList);
            insertAtLineStarts(store, backlog, ReviewMark);
        })));
        writes.push_back(double(timed([&] {
            getListData(store, 0, ListKindList);
            store.list.listDirty = 1;
            writeListData(store, 0);
        })));
    }
    std::printf("load, then mark %d backlog lines at once %9.3f ms  (median of 5)\n", MarkerAt,
                median(marks) / 1e6);
    std::printf("load, then write back     %9.3f ms  (median of 5)\n", median(writes) / 1e6);
    return 0;
}
