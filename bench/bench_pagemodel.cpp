// The review marking: a Yes to the review question marks every backlog line and
// moves the marker, for backlogs of growing size.

#include "core/appcontext.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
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

    resetAppContext();
    app().dataDir = dir;
    ProjectRecord record;
    record.setName(u"Work");
    record.backlogPasses = 1;
    app().table.projects = std::vector<ProjectRecord> {record};
    app().table.projectCount = 1;
    app().openProject = 0;
    getListData(0, ListKindList);
    resetPageState(RowsPerPage);
    computePageData(0);
    for (int row = 0; row < RowsPerPage; ++row)
        notePaintedRow(row, row, row == 0);

    QElapsedTimer timer;
    timer.start();
    nextPage(0, [] { return true; });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    finishListWrites();
    if (app().list.markerLine != backlog + 101)
        std::printf("unexpected marker line %d\n", app().list.markerLine);
    releaseListText();
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // As the program runs: the list, written back as the marker moves, is
    // stored by the writer thread.
    setListWritesInBackground(true);
    QTemporaryDir dir;
    for (int backlog : {1000, 10000, 50000, 100000})
        std::printf("review marking of %6d backlog lines: %9.2f ms\n", backlog,
                    reviewMarking(dir.path(), backlog));
    return 0;
}
