// The review marking: a Yes to the review question marks every backlog line and
// moves the marker, for backlogs of growing size.

#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/store.h"
#include "ui/pagemodel/pagemodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int RowsPerPage = 12;

QByteArray listFile(int backlog, int active)
{
    QString text(QChar(0xFEFF));
    for (int i = 0; i < backlog + active + 1; ++i) {
        text += i == backlog ? QStringLiteral("-----")
                             : QStringLiteral("item %1 with a few words of text").arg(i);
        text += QStringLiteral("\r\n");
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Opens the list with its second counted page turn due and answers Yes; the time
// of that one page forward in milliseconds.
double reviewMarking(const QString &dir, int backlog)
{
    QFile file(dir + QStringLiteral("/Work.txt"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(listFile(backlog, 100));
    file.close();

    Store store(dir);
    // As the program runs: the list, written back as the marker moves, is
    // stored by the writer thread.
    setListWritesInBackground(store, true);
    ProjectRecord record;
    record.setName(u"Work");
    record.backlogPasses = 1;
    store.table.projects = std::vector<ProjectRecord> {record};
    store.table.projectCount = 1;
    getListData(store, 0, ListKindList);
    resetPageState(store, RowsPerPage);
    computePageData(store, 0);
    for (int row = 0; row < RowsPerPage; ++row)
        notePaintedRow(store, 0, row, row, row == 0);

    QElapsedTimer timer;
    timer.start();
    nextPage(store, 0, [] { return true; });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    finishListWrites(store);
    if (store.list.markerLine != backlog + 101)
        std::printf("unexpected marker line %d\n", store.list.markerLine);
    releaseListText(store);
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    for (int backlog : {1000, 10000, 50000, 100000})
        std::printf("review marking of %6d backlog lines: %9.2f ms\n", backlog,
                    reviewMarking(dir.path(), backlog));
    return 0;
}
