/*
 * Runs item-list actions as recorded steps, undoes and redoes them, and compares the store and its
 * files with snapshots taken on the way. Actions are written as short codes that act turns into
 * store calls between beginUndoStep and finishUndoStep. A snapshot covers the list text, counters,
 * marker line and archive; the history is checked apart, because undo and redo add to it instead
 * of taking lines back. Further tests cover files that changed or cannot be written, actions that
 * leave no step, and the moments at which recorded steps end.
 */
#include "core/clock.h"
#include "homeproject.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/textfilelines.h"
#include "store/undosteps.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

constexpr int Project = 0;
// The length is given outright; a project's history and its emptied archive consist of just these
// two bytes.
const QByteArray BomBytes("\xFF\xFE", 2);
// History lines are compared with this fixed text in front, so the tests rely on the clock
// standing still at that time.
const QString Stamp = QStringLiteral("05.03,14:07 - ");

// Home, opened on the item list after three page actions.
class UndoProject : public HomeProject {
public:
    explicit UndoProject(const QStringList &lines) : HomeProject(lines)
    {
        // Starting above zero lets a comparison tell a counter brought back to 3 from one merely
        // reset.
        store().page.pageActions = 3;
    }
};

// Runs one action as the item list runs it, recorded as an undo step. The
// codes: "c2" completes line 2, "m2" moves it to the end, "a2" archives it,
// "r2=text" renames and moves it (the entry dialog confirmed with text; "r2="
// cancelled), "+text" adds text.
void act(Store &store, const QString &code)
{
    if (code.startsWith(QLatin1Char('+'))) {
        // An addition has no line yet, hence -1, and unlike the other codes it does not raise
        // pageActions.
        const UndoStepStart start = beginUndoStep(store, UndoAction::Add, Project, -1);
        addStringToEnd(store, Project, code.mid(1));
        finishUndoStep(store, start);
        return;
    }
    const qsizetype equals = code.indexOf(QLatin1Char('='));
    // In "r0=a, reworded" the sign is at 2, so one character is read and the line is 0. Without a
    // sign the length is -1, which takes the rest: "c2" gives 2.
    const int line = code.mid(1, equals < 0 ? -1 : equals - 1).toInt();
    const char kind = code.front().toLatin1();
    const UndoAction action = kind == 'm' ? UndoAction::MoveToEnd
        : kind == 'a'                     ? UndoAction::Archive
        : kind == 'r'                     ? UndoAction::RenameAndMove
                                          : UndoAction::Completed;
    // The start must be taken before the store changes, since finishUndoStep gets it afterwards to
    // record what the action did.
    const UndoStepStart start = beginUndoStep(store, action, Project, line);
    if (kind == 'c' || kind == 'm')
        removeString(store, line, Project, kind == 'm');
    else if (kind == 'a')
        archiveListItem(store, line, Project);
    else {
        removeString(store, line, Project, 0);
        addStringToEnd(store, Project, code.mid(equals + 1));
    }
    // Counted before the step is finished, so that undo takes pageActions back together with the
    // other counters.
    ++store.page.pageActions;
    finishUndoStep(store, start);
}

void actAll(Store &store, const QStringList &codes)
{
    for (const QString &code : codes)
        act(store, code);
}

// What an undo must put back and a redo bring again.
struct Held {
    QString text;
    UndoCounters counters;
    int markerLine;
    QByteArray archive;
    // Compares member by member, the archive bytes included, so one QCOMPARE covers everything an
    // undo must restore.
    bool operator==(const Held &) const = default;
};

Held heldNow(HomeProject &home)
{
    // The text is copied, so later actions leave a snapshot alone; it is also dereferenced, so
    // this may be called only while a list is held.
    const Store &store = home.store();
    const ProjectRecord &record = home.record();
    return {*store.list.listText,
            {record.openCount, record.completedTotal, record.completedToday,
             store.list.listItemCount, store.page.pageActions},
            store.list.markerLine,
            home.archive()};
}

QStringList longLine()
{
    // At 300 units the middle line is longer than what readTextFileLines keeps of a line, so a
    // move working from such a cut copy would lose its end.
    return {QStringLiteral("-----"), QString(300, QLatin1Char('w')), QStringLiteral("b")};
}

}  // namespace

namespace QTest {
template<> char *toString(const Held &held)
{
    // QCOMPARE prints this when two snapshots differ and frees it with delete[], which is why it
    // comes from qstrdup. Archives show only by size, so two of equal length but different bytes
    // print alike.
    const UndoCounters &c = held.counters;
    return qstrdup(
        held.text.toUtf8() + " | open " + QByteArray::number(c.openCount) + ", total " +
        QByteArray::number(c.completedTotal) + ", today " + QByteArray::number(c.completedToday) +
        ", items " + QByteArray::number(c.listItemCount) + ", actions " +
        QByteArray::number(c.pageActions) + ", marker " + QByteArray::number(held.markerLine) +
        " | archive " + QByteArray::number(held.archive.size()) + " bytes");
}
}  // namespace QTest

// Each test function builds its own project, so no step, file or counter carries over from one to
// the next.
class UndoStepsTest : public QObject {
    Q_OBJECT

private slots:
    void undoingAllThenRedoingAllGivesWhatTheActionsGave_data();
    void undoingAllThenRedoingAllGivesWhatTheActionsGave();
    void undoBringsBackTheReviewMarkThatBecameADoneMark();
    void undoWritesItsOwnHistoryLineAndRedoWritesTheActionsLines();
    void undoOfAnArchiveLeavesAnArchiveFileThatChangedSince();
    void redoThatCannotWriteItsHistoryChangesNothing_data();
    void redoThatCannotWriteItsHistoryChangesNothing();
    void actionsThatChangeNothingAreNoSteps_data();
    void actionsThatChangeNothingAreNoSteps();
    void aNewActionEndsTheStepsThatCouldBeRedone();
    void undoAfterAWriteBackThatKeptTheTextBringsTheLineBack();
    void stepsEndWhenTheListIsReleasedOrLoadedAgain();
    void undoWithoutStepsOrTextChangesNothing();
};

void UndoStepsTest::undoingAllThenRedoingAllGivesWhatTheActionsGave_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("actions");

    // The indexes are 0 for a, 1 for the review-marked b, 2 for the marker, 3 for c and 4 for d.
    // Struck lines keep their place in the text, so the first line added gets 5.
    const QStringList list {QStringLiteral("a"), QStringLiteral("\u00B1b"), QStringLiteral("-----"),
                            QStringLiteral("c"), QStringLiteral("d")};
    QTest::newRow("one completion") << list << QStringList {"c0"};
    QTest::newRow("review-marked line completed") << list << QStringList {"c1"};
    QTest::newRow("Move to End") << list << QStringList {"m3"};
    QTest::newRow("archive") << list << QStringList {"a1"};
    QTest::newRow("rename and move") << list << QStringList {"r0=a, reworded"};
    QTest::newRow("rename and move cancelled") << list << QStringList {"r4="};
    QTest::newRow("add") << list << QStringList {"+e"};
    QTest::newRow("every kind, one after another")
        << list << QStringList {"c0", "+e", "m5", "a1", "r3=c2", "+f"};
    // a moves from 0 to 5, that copy to 6, and the second copy is archived, so each undo must find
    // a line that an earlier step made.
    QTest::newRow("the moved copy moved and archived again")
        << list << QStringList {"m0", "m5", "a6", "c4"};
    QTest::newRow("a long line moved whole") << longLine() << QStringList {"m1", "a3"};
    QTest::newRow("list without backlog, adds only")
        << QStringList {"-----"} << QStringList {"+x", "+y", "+z"};
}

void UndoStepsTest::undoingAllThenRedoingAllGivesWhatTheActionsGave()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, actions);

    // A project that runs the same actions without any undo gives the list file that the final
    // save must match.
    QByteArray onceWritten;
    {
        UndoProject once(lines);
        actAll(once.store(), actions);
        QVERIFY(writeListData(once.store(), Project));
        onceWritten = readBytes(once.listPath());
    }

    UndoProject home(lines);
    Store &store = home.store();
    const Held before = heldNow(home);
    actAll(store, actions);
    const Held done = heldNow(home);
    const QByteArray actionHistory = home.history();
    QCOMPARE(undoStepCount(store), actions.size());

    for (int i = 0; i < actions.size(); ++i)
        QVERIFY(undoLastStep(store));
    // With the steps used up, one more undo must fail, and the comparison after it shows that the
    // failure changed nothing.
    QVERIFY(!undoLastStep(store));
    QCOMPARE(heldNow(home), before);
    QCOMPARE(redoStepCount(store), actions.size());

    for (int i = 0; i < actions.size(); ++i)
        QVERIFY(redoLastStep(store));
    QVERIFY(!redoLastStep(store));
    QCOMPARE(heldNow(home), done);

    // The history keeps everything: the actions, one line for each undo, the actions again.
    const QByteArray history = home.history();
    // The byte-order mark stands only at the start of the file, so it is dropped before looking
    // for the same lines at the end.
    const QByteArray actionLines = actionHistory.mid(2);
    QVERIFY(history.startsWith(actionHistory));
    QVERIFY(history.endsWith(actionLines));
    // What lies between the first actions and their repetition was written by the undos. The size
    // is halved because fromUtf16 counts two-byte units.
    const QString undoLines = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(history.constData() + actionHistory.size()),
        (history.size() - actionHistory.size() - actionLines.size()) / 2);
    QCOMPARE(undoLines.count(Stamp + QChar(0x00AB) + QLatin1Char(' ')), actions.size());
    // As many line ends as undo marks: each undo wrote one line and nothing else came between.
    QCOMPARE(undoLines.count(QStringLiteral("\r\n")), actions.size());

    QVERIFY(writeListData(store, Project));
    QCOMPARE(readBytes(home.listPath()), onceWritten);
}

void UndoStepsTest::undoBringsBackTheReviewMarkThatBecameADoneMark()
{
    UndoProject home({QStringLiteral("\u00B1b"), QStringLiteral("-----")});
    Store &store = home.store();
    act(store, QStringLiteral("c0"));
    // The done mark has replaced the review mark, so the text no longer tells that b was marked;
    // the undo has to know it from the step.
    QCOMPARE(getListItem(store, 0), QStringLiteral("^b"));

    QVERIFY(undoLastStep(store));

    QCOMPARE(getListItem(store, 0), QStringLiteral("\u00B1b"));
    QVERIFY(writeListData(store, Project));
    // A saved list file ends with one more UTF-16 unit, U+0000, after its lines.
    QCOMPARE(readBytes(home.listPath()),
             utf16File({QStringLiteral("\u00B1b"), QStringLiteral("-----")}) + QByteArray(2, '\0'));
}

void UndoStepsTest::undoWritesItsOwnHistoryLineAndRedoWritesTheActionsLines()
{
    UndoProject home({QStringLiteral("-----"), QStringLiteral("\u00B1a"), QStringLiteral("b")});
    Store &store = home.store();
    act(store, QStringLiteral("a1"));
    act(store, QStringLiteral("+new"));
    // Archiving writes two history lines, both without the review mark, while adding a text writes
    // none.
    const QByteArray afterActions =
        BomBytes + historyLine(QStringLiteral("a a")) + historyLine(QStringLiteral("x a"));
    QCOMPARE(home.history(), afterActions);

    QVERIFY(undoLastStep(store));
    QVERIFY(undoLastStep(store));
    // The undos run newest first, so new comes before a. Each writes a single line, even for the
    // addition that had written none.
    const QByteArray afterUndos = afterActions + historyLine(QStringLiteral("\u00AB new")) +
        historyLine(QStringLiteral("\u00AB a"));
    QCOMPARE(home.history(), afterUndos);
    QCOMPARE(home.archive(), BomBytes);
    // The project's current line is now that of the item brought back.
    QCOMPARE(home.record().currentLine, 1);

    // Redo begins with the step undone last, which is the archiving, so its two history lines and
    // its archive line are written again.
    QVERIFY(redoLastStep(store));
    QCOMPARE(home.history(),
             afterUndos + historyLine(QStringLiteral("a a")) + historyLine(QStringLiteral("x a")));
    QCOMPARE(home.archive(), BomBytes + utf16(QStringLiteral("a\r\n")));

    // The history viewer reads the undo lines as lines of their own.
    const std::optional<TextFileLines> lines = readTextFileLines(store, Project, ListKindHistory);
    QVERIFY(lines);
    // Two lines from the actions, two from the undos and two from the redone archiving.
    QCOMPARE(lines->lineCount(), 6);
    QCOMPARE(lines->line(2), Stamp + QStringLiteral("\u00AB new"));
    QCOMPARE(lines->line(3), Stamp + QStringLiteral("\u00AB a"));
}

void UndoStepsTest::undoOfAnArchiveLeavesAnArchiveFileThatChangedSince()
{
    UndoProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});
    Store &store = home.store();
    act(store, QStringLiteral("a1"));
    const QByteArray changed = home.archive() + utf16(QStringLiteral("put here by hand\r\n"));
    // The archive no longer ends with the line the action wrote, so cutting off its end would
    // destroy other text.
    writeBytes(home.archivePath(), changed);

    // The undo still succeeds: the item opens again in the list, and only the archive part is left
    // out, with a note in the log.
    QVERIFY(undoLastStep(store));

    QCOMPARE(home.archive(), changed);
    QCOMPARE(getListItem(store, 1), QStringLiteral("a"));
    QVERIFY(
        home.log().contains("* Undo: the archive file changed since, its last line is kept: a"));
    // The line is still in the archive: doing the step again adds no second one.
    QVERIFY(redoLastStep(store));
    QCOMPARE(home.archive(), changed);
}

void UndoStepsTest::redoThatCannotWriteItsHistoryChangesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("completion") << QStringLiteral("c1");
    QTest::newRow("archive") << QStringLiteral("a1");
}

// A completion or an archive done again puts its lines in their files before
// it strikes the item: when the history cannot take them the item stays open
// (its archive line taken out again), and the step waits to be done again.
void UndoStepsTest::redoThatCannotWriteItsHistoryChangesNothing()
{
    QFETCH(QString, action);
    UndoProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});
    Store &store = home.store();
    act(store, action);
    const Held acted = heldNow(home);
    QVERIFY(undoLastStep(store));
    const Held undone = heldNow(home);
    // Kept to put the history back later, since the file is removed to make room for the folder.
    const QByteArray history = home.history();
    // A folder in the history's place: no append can reach it.
    QVERIFY(QFile::remove(home.historyPath()));
    // The inner folder keeps the outer one from being empty, so a plain rmdir cannot clear it away
    // either.
    QVERIFY(QDir().mkpath(home.historyPath() + QStringLiteral("/keep")));

    QVERIFY(!redoLastStep(store));
    // The snapshot includes the archive, so in the archive row this also catches a line left
    // behind there.
    QCOMPARE(heldNow(home), undone);
    QCOMPARE(redoStepCount(store), 1);

    QVERIFY(QDir(home.historyPath()).removeRecursively());
    writeBytes(home.historyPath(), history);
    // With the history back in place the same step goes through, which shows that the failed try
    // did not use it up.
    QVERIFY(redoLastStep(store));
    QCOMPARE(heldNow(home), acted);
}

void UndoStepsTest::actionsThatChangeNothingAreNoSteps_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("completing a done line") << QStringLiteral("c0");
    QTest::newRow("archiving a done line") << QStringLiteral("a0");
    QTest::newRow("completing the marker line") << QStringLiteral("c1");
    QTest::newRow("completing a line past the end") << QStringLiteral("c9");
    QTest::newRow("adding an empty text") << QStringLiteral("+");
}

void UndoStepsTest::actionsThatChangeNothingAreNoSteps()
{
    QFETCH(QString, action);
    UndoProject home({QStringLiteral("^done"), QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    // One real step comes first: an empty step recorded on top of it would make the count 2 and be
    // the one that undo takes.
    act(store, QStringLiteral("c2"));

    act(store, action);

    // In the rows other than the empty addition, act has raised pageActions as well, so a change
    // of that counter alone makes no step.
    QCOMPARE(undoStepCount(store), 1);
    QVERIFY(undoLastStep(store));
    QCOMPARE(getListItem(store, 2), QStringLiteral("a"));
}

void UndoStepsTest::aNewActionEndsTheStepsThatCouldBeRedone()
{
    UndoProject home({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")});
    Store &store = home.store();
    actAll(store, {QStringLiteral("c1"), QStringLiteral("c2")});
    QVERIFY(undoLastStep(store));
    QCOMPARE(nextRedoAction(store), UndoAction::Completed);

    act(store, QStringLiteral("m2"));

    QCOMPARE(redoStepCount(store), 0);
    QVERIFY(!redoLastStep(store));
    QCOMPARE(nextUndoAction(store), UndoAction::MoveToEnd);
    // The completion of a, never undone, and the move of b.
    QCOMPARE(undoStepCount(store), 2);
}

// A page turn that ends a pass writes the list back and keeps holding it
// without its done lines; the steps outlive it.
void UndoStepsTest::undoAfterAWriteBackThatKeptTheTextBringsTheLineBack()
{
    UndoProject home(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("-----"), QStringLiteral("c")});
    Store &store = home.store();
    actAll(store, {QStringLiteral("c0"), QStringLiteral("m1")});
    // The struck a and b are gone from the text; the marker, c and the moved b remain, so the last
    // index is 2.
    QCOMPARE(getListData(store, Project, ListKindList), 2);
    QCOMPARE(*store.list.listText, QStringLiteral("\uFEFF-----\r\nc\r\nb\r\n"));
    QCOMPARE(undoStepCount(store), 2);

    QVERIFY(undoLastStep(store));
    QCOMPARE(*store.list.listText, QStringLiteral("\uFEFFb\r\n-----\r\nc\r\n"));
    QVERIFY(undoLastStep(store));

    QCOMPARE(*store.list.listText, QStringLiteral("\uFEFFa\r\nb\r\n-----\r\nc\r\n"));
    QCOMPARE(store.list.markerLine, 2);
    // The marker line is not counted as an item, so four lines give 3.
    QCOMPARE(store.list.listItemCount, 3);
    QCOMPARE(home.record().openCount, 3);
    QCOMPARE(home.record().currentLine, 0);
    // The write-back saved the list without a and b, so the restored text differs from the file
    // and has to be saved again.
    QCOMPARE(store.list.listDirty, 1);

    // Done again, the struck lines leave the text as the write-back had left them.
    QVERIFY(redoLastStep(store));
    QVERIFY(redoLastStep(store));
    QCOMPARE(*store.list.listText, QStringLiteral("\uFEFF-----\r\nc\r\nb\r\n"));
    QCOMPARE(store.list.markerLine, 0);
    QCOMPARE(store.list.listItemCount, 2);
    QCOMPARE(home.record().openCount, 2);

    // A second round of undo shows that the redone steps can again bring back lines missing from
    // the text, this time through to the file.
    QVERIFY(undoLastStep(store));
    QVERIFY(undoLastStep(store));
    QVERIFY(writeListData(store, Project));
    QCOMPARE(readBytes(home.listPath()),
             utf16File({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("-----"),
                        QStringLiteral("c")}) +
                 QByteArray(2, '\0'));
}

void UndoStepsTest::stepsEndWhenTheListIsReleasedOrLoadedAgain()
{
    UndoProject home({QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    act(store, QStringLiteral("c1"));
    // Unlike the write-back through getListData, a direct writeListData ends the steps.
    QVERIFY(writeListData(store, Project));
    QCOMPARE(undoStepCount(store), 0);
    QVERIFY(!undoLastStep(store));

    getListData(store, Project, ListKindList);
    act(store, QStringLiteral("+b"));
    QCOMPARE(undoStepCount(store), 1);
    // Loading the history puts another text in the place of the list the steps belong to, so none
    // may remain.
    getListData(store, Project, ListKindHistory);
    QCOMPARE(undoStepCount(store), 0);
    QCOMPARE(nextUndoAction(store), std::nullopt);
}

void UndoStepsTest::undoWithoutStepsOrTextChangesNothing()
{
    UndoProject home({QStringLiteral("-----"), QStringLiteral("a")});
    Store &store = home.store();
    const Held before = heldNow(home);
    QVERIFY(!undoLastStep(store));
    QVERIFY(!redoLastStep(store));
    QCOMPARE(heldNow(home), before);
    // An undo that finds no step must not write its history line either.
    QCOMPARE(home.history(), BomBytes);

    // From here no text is held, so heldNow cannot be used; the step count alone shows that the
    // action recorded nothing.
    releaseListText(store);
    act(store, QStringLiteral("c1"));
    QCOMPARE(undoStepCount(store), 0);
    QVERIFY(!undoLastStep(store));
}

ZORVANE_TEST_MAIN_GUILESS(UndoStepsTest)
#include "tst_undosteps.moc"
