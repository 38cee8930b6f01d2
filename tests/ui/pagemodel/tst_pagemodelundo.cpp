#include "core/clock.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/undosteps.h"
#include "ui/pagemodel/pagemodel.h"

#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

using namespace testsupport;

namespace {

constexpr int Project = 0;

// The page moves between the item actions: "review" is the page turn that asks
// the review question, answered Yes (the backlog marked, the marker moved to
// the end); "last" a page turn on the last page (a pass end, which writes the
// list back and keeps holding it; without backlog and actions in the pass it
// moves the marker to the end first). "c3" completes line 3 as the item menu
// does, recorded as an undo step.
void run(Store &store, const QStringList &codes)
{
    for (const QString &code : codes) {
        if (code == QLatin1String("review") || code == QLatin1String("last")) {
            computePageData(store, Project);
            if (code == QLatin1String("last"))
                store.page.currentPage = store.page.lastPage;
            store.page.rowsShown = store.page.rowsPerPage;
            nextPage(store, Project, [] { return true; });
            continue;
        }
        const int line = code.mid(1).toInt();
        const UndoStepStart step = beginUndoStep(store, UndoAction::Completed, Project, line);
        removeString(store, line, Project, 0);
        notePageAction(store);
        finishUndoStep(store, step);
    }
}

// A project "Work" with its list loaded, three rows a page, the selection on
// line 0; backlogPasses 1, so the next counted page turn asks the review question.
class OpenList : public ProjectOnDisk {
public:
    explicit OpenList(const QStringList &lines) : ProjectOnDisk(lines, QStringLiteral("Work"))
    {
        record().backlogPasses = 1;
        pinClock(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
        getListData(store(), Project, ListKindList);
        resetPageState(store(), 3);
        computePageData(store(), Project);
    }
    ~OpenList() { unpinClock(); }
};

struct Held {
    QString text;
    int markerLine, listItemCount, openCount, completedTotal, pageActions;
    bool operator==(const Held &) const = default;
};

Held heldNow(Store &store)
{
    const ProjectRecord &record = (*store.table.projects)[Project];
    return {*store.list.listText, store.list.markerLine, store.list.listItemCount,
            record.openCount,     record.completedTotal, store.page.pageActions};
}

// What a run gives: the held list and counters, and the bytes of the list
// file once written back.
struct Outcome {
    Held held;
    QByteArray file;
};

// The list's count follows the actions' own rule (an addition, and so a
// marker move, sets it to the open count of the moment), so after page moves
// it is compared only with the run done again.
Held withoutCount(Held held)
{
    held.listItemCount = 0;
    return held;
}

Outcome outcomeOf(OpenList &list)
{
    Store &store = list.store();
    const Held held = heldNow(store);
    writeListData(store, Project);
    return {held, readBytes(list.listPath())};
}

}  // namespace

namespace QTest {
template<> char *toString(const Held &h)
{
    return qstrdup(h.text.toUtf8() + " | marker " + QByteArray::number(h.markerLine) + ", items " +
                   QByteArray::number(h.listItemCount) + ", open " +
                   QByteArray::number(h.openCount) + ", total " +
                   QByteArray::number(h.completedTotal) + ", actions " +
                   QByteArray::number(h.pageActions));
}
}  // namespace QTest

class PageModelUndoTest : public QObject {
    Q_OBJECT

private slots:
    void pageMovesBetweenActionsAreNoStepsAndEndNone_data();
    void pageMovesBetweenActionsAreNoStepsAndEndNone();
};

void PageModelUndoTest::pageMovesBetweenActionsAreNoStepsAndEndNone_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("firstActionLine");

    const QStringList backlog {"b0", "b1", "b2", "b3", "b4", "-----", "a6", "a7"};
    const QStringList noBacklog {"-----", "a1", "a2", "a3", "a4"};
    QTest::newRow("review marking and marker move between")
        << backlog << QStringList {"c1", "review", "c7"} << 1;
    QTest::newRow("pass end, then marker move at the last page between")
        << noBacklog << QStringList {"c2", "last", "last", "c0"} << 1;
    QTest::newRow("pass end after the second action")
        << backlog << QStringList {"c6", "c0", "last"} << 6;
}

// Undoing every action after page moves gives what the page moves alone give,
// the item shown again; doing them again gives what the whole run gave.
void PageModelUndoTest::pageMovesBetweenActionsAreNoStepsAndEndNone()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, codes);
    QFETCH(int, firstActionLine);
    QStringList pageMoves;
    for (const QString &code : codes)
        if (!code.startsWith(QLatin1Char('c')))
            pageMoves << code;
    const int actions = int(codes.size() - pageMoves.size());

    Outcome movesOnly;
    {
        OpenList list(lines);
        run(list.store(), pageMoves);
        movesOnly = outcomeOf(list);
    }
    Outcome once;
    {
        OpenList list(lines);
        run(list.store(), codes);
        once = outcomeOf(list);
    }

    OpenList list(lines);
    Store &store = list.store();
    run(store, codes);
    QCOMPARE(undoStepCount(store), actions);
    for (int i = 0; i < actions; ++i)
        QVERIFY(undoLastStep(store));
    QCOMPARE(withoutCount(heldNow(store)), withoutCount(movesOnly.held));
    QCOMPARE((*store.table.projects)[Project].currentLine, firstActionLine);
    for (int i = 0; i < actions; ++i)
        QVERIFY(redoLastStep(store));
    const Outcome redone = outcomeOf(list);
    QCOMPARE(redone.held, once.held);
    QCOMPARE(redone.file, once.file);
    QVERIFY(redone.file != movesOnly.file);
}

ZORVANE_TEST_MAIN_GUILESS(PageModelUndoTest)
#include "tst_pagemodelundo.moc"
