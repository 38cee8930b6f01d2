/*
 * Tests the item list screen by its strokes, keys, menus, header buttons and shortcuts, and checks
 * the store, the project record and the files afterwards. Most tests build an ItemListFixture
 * whose listLines(m, n) puts the marker on line m and the last item on line n, and open it at a
 * height of seven rows. Menus and dialogs are handled by callbacks that have to be registered
 * before the key or click that opens them, as they poll from within the running event loop.
 * cleanup() cancels callbacks that did not fire, since they refer to locals of the finished test.
 */
#include "itemlistfixture.h"
#include "support/eventloop.h"
#include "support/testmain.h"

#include "core/clock.h"
#include "core/log.h"
#include "i18n/strings.h"
#include "store/recurring.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/itemlist/itemlistgestures.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/mnemonics.h"
#include "ui/kit/modal.h"
#include "ui/recurring/recurringscreen.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>

#include <memory>

using namespace testsupport;

namespace {

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    // Begins counting when it is made, so a test creates it after the screen has opened to leave
    // out the first paints.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on; the widget still paints and is only observed.
        return false;
    }
    int count = 0;
};

// A right click as the window system delivers it: the press, then the context menu request.
void rightClick(QWidget *widget, QPoint point)
{
    QTest::mousePress(widget, Qt::RightButton, {}, point);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    // sendEvent() delivers at once and does not take ownership, so the event may live on the
    // stack.
    QApplication::sendEvent(widget, &request);
    QTest::mouseRelease(widget, Qt::RightButton, {}, point);
}

// Replaces whatever the dialog was prefilled with, so the outcome does not depend on the old text,
// and confirms with Return.
void typeAndConfirm(EntryDialog *dialog, const QString &text)
{
    dialog->edit()->clear();
    QTest::keyClicks(dialog->edit(), text);
    QTest::keyClick(dialog->edit(), Qt::Key_Return);
}

// Presses, moves once to the halfway point and releases at the full distance. The travel is in
// widget pixels, not in screen pixels or design units.
void swipe(ItemRows *rows, QPoint from, QPoint travel)
{
    QTest::mousePress(rows, Qt::LeftButton, {}, from);
    QTest::mouseMove(rows, from + travel / 2);
    QTest::mouseRelease(rows, Qt::LeftButton, {}, from + travel);
}

// Gives an empty string for a line that does not exist, so a comparison fails with a readable
// message instead of reading an empty optional.
QString line(Store &store, int index)
{
    return getListItem(store, index).value_or(QString());
}

}  // namespace

// Every test builds its own fixture, so the store and files are new each time. Shared between the
// tests are the message log, the pending polls and the pinned display scale, which init() and
// cleanup() put back.
class ItemListGesturesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        pinDisplayDpi(96, 96);
        makeFonts();
    }
    // The log of shown messages is global; the review tests compare it as a whole, so it must
    // start empty.
    void init() { messageLog().clear(); }
    void cleanup()
    {
        // A poll that found nothing, such as one for a dialog that must not open, would otherwise
        // go on into the next test and call back with references to locals that are gone.
        cancelPolls();
        // The threshold test pins 192 dpi for some rows; the other tests compute their distances
        // for 96.
        pinDisplayDpi(96, 96);
    }

    void strokesActOnlyPastTheirThresholds_data();
    void strokesActOnlyPastTheirThresholds();
    void pageTurnsEndWithRowZeroSelected_data();
    void pageTurnsEndWithRowZeroSelected();
    void repeatedKeyOnTheLastRowOfAFullPageTurnsThePage();
    void repeatedMenuOrModifierKeyDoesNotTurnThePage_data();
    void repeatedMenuOrModifierKeyDoesNotTurnThePage();
    void repeatedKeyNeverTurnsAPageThatIsNotFull();
    void tapOnAnEmptyRowBelowTheItemsTurnsThePage();
    void tapOnARowOfAPageWithoutItemsDoesNotTurn();
    void swipeStartingOnAnEmptyRowTurnsOnePage();
    void reviewQuestionIsAskedThroughTheMessageBox_data();
    void reviewQuestionIsAskedThroughTheMessageBox();
    void repaintUnderTheReviewQuestionDoesNotMoveThePage();
    void backGesturesWriteTheListBack_data();
    void backGesturesWriteTheListBack();
    void dismissedItemMenuCountsNothing();
    void theItemMenuOpensTheRecurringListAndShowsWhatFellDue();
    void chosenItemActionActsOnTheSelectedLineAndCounts_data();
    void chosenItemActionActsOnTheSelectedLineAndCounts();
    void actionKeyOpensTheMenuAtTheLowerLeftOfTheSelectedRow_data();
    void actionKeyOpensTheMenuAtTheLowerLeftOfTheSelectedRow();
    void rightClickOpensTheMenuForTheRowClicked();
    void longPressOpensTheMenuAndIsNoGesture();
    void renameAndMoveCountsByTheDialogsOutcome_data();
    void renameAndMoveCountsByTheDialogsOutcome();
    void renameAndMoveKeepsTheReviewMarkAndCutsLongLines();
    void renameAndMoveOnTheMarkerLineDoesNothing();
    void prefillIsNeverCutInsideASurrogatePair();
    void addAppendsWithoutCountingAnAction_data();
    void addAppendsWithoutCountingAnAction();
    void headerButtonLooksPressedFor250ms();
    void shortcutsOfTheFrameReachTheScreen_data();
    void shortcutsOfTheFrameReachTheScreen();
};

// The strokes' thresholds count screen pixels. A 192 dpi display comes either
// as 192 logical dpi (widget pixels are screen pixels) or, where the desktop
// scales by two, as 96 logical dpi with two screen pixels to a widget pixel:
// this suite runs a second time at that scale (QT_SCALE_FACTOR=2) for the rows of ratio 2.
void ItemListGesturesTest::strokesActOnlyPastTheirThresholds_data()
{
    // Two limits are probed from both sides. A stroke is logged when |dx| + |dy| is above 40, at
    // either density: 20 + 20 is a tap, 21 + 20 is logged. It acts when it is mainly horizontal
    // and |dx| is above 35 at 96 dpi or above 70 at 192 dpi: -35 is only logged, -36 turns the
    // page.
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("dx");  // screen pixels
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<int>("effect");  // 0 nothing, 1 page forward, 2 back
    // At a ratio of 2 a widget pixel is two screen pixels, so just even distances can be produced.
    // That is why the limit is probed here with 70 and 72 and not with 71.
    if (qRound(qApp->devicePixelRatio()) == 2) {
        QTest::newRow("192 dpi by 2: -76,0 turns the page") << 96 << -76 << 0 << true << 1;
        QTest::newRow("192 dpi by 2: -40,0 is a tap") << 96 << -40 << 0 << false << 0;
        // In widget pixels this is -11,10, a sum of 21. Only the sum in screen pixels, 22 + 20 =
        // 42, passes the limit of 40.
        QTest::newRow("192 dpi by 2: -22,20 (42) is logged only") << 96 << -22 << 20 << true << 0;
        QTest::newRow("192 dpi by 2: -70,0 is logged only") << 96 << -70 << 0 << true << 0;
        QTest::newRow("192 dpi by 2: -72,0 turns the page") << 96 << -72 << 0 << true << 1;
        QTest::newRow("192 dpi by 2: 70,6 is logged only") << 96 << 70 << 6 << true << 0;
        QTest::newRow("192 dpi by 2: 72,0 goes back") << 96 << 72 << 0 << true << 2;
        QTest::newRow("192 dpi by 2: -100,-120 is vertical") << 96 << -100 << -120 << true << 0;
        // Leaves out the rows below, since they are written for a display where one widget pixel
        // is one screen pixel.
        return;
    }
    QTest::newRow("96 dpi: -36,5 turns the page") << 96 << -36 << 5 << true << 1;
    QTest::newRow("96 dpi: -35,6 is logged only") << 96 << -35 << 6 << true << 0;
    // Long enough in both directions, but |dy| is larger than |dx|, so the page must stay.
    QTest::newRow("96 dpi: -50,-60 is vertical") << 96 << -50 << -60 << true << 0;
    QTest::newRow("96 dpi: -20,-20 (40) is a tap") << 96 << -20 << -20 << false << 0;
    QTest::newRow("96 dpi: 21,20 (41) is logged only") << 96 << 21 << 20 << true << 0;
    QTest::newRow("96 dpi: 36,5 goes back") << 96 << 36 << 5 << true << 2;
    QTest::newRow("96 dpi: 0,41 is vertical") << 96 << 0 << 41 << true << 0;
    QTest::newRow("192 dpi: -40,0 is a tap") << 192 << -40 << 0 << false << 0;
    QTest::newRow("192 dpi: -41,0 is logged only") << 192 << -41 << 0 << true << 0;
    QTest::newRow("192 dpi: -70,0 is logged only") << 192 << -70 << 0 << true << 0;
    QTest::newRow("192 dpi: -71,0 turns the page") << 192 << -71 << 0 << true << 1;
    QTest::newRow("192 dpi: -76,0 turns the page") << 192 << -76 << 0 << true << 1;
    QTest::newRow("192 dpi: 70,3 is logged only") << 192 << 70 << 3 << true << 0;
    QTest::newRow("192 dpi: 71,0 goes back") << 192 << 71 << 0 << true << 2;
}

void ItemListGesturesTest::strokesActOnlyPastTheirThresholds()
{
    QFETCH(int, dpi);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, logged);
    QFETCH(int, effect);
    // Pinned before the fixture is opened, as the size of the screen and the starting point are
    // scaled with it.
    pinDisplayDpi(dpi, dpi);
    ItemListFixture fixture(listLines(0, 30));
    Store &store = fixture.store();
    // The expected "Move" line is read from the log file, so tracing is switched on before the
    // stroke.
    setTracing(true);
    QVERIFY(fixture.open());
    const int ratio = qRound(fixture.rows()->devicePixelRatioF());
    const QPoint from(ScaleX(150), ScaleY(70));

    // The table counts screen pixels and the mouse functions take widget pixels, hence the
    // division. -76 becomes -38 at a ratio of 2.
    swipe(fixture.rows(), from, QPoint(dx, dy) / ratio);
    // Going back is waited for. For the other rows nothing is to be waited for, so posted events
    // are run first and the checks then show that nothing more happened.
    if (effect == 2)
        QTRY_VERIFY(fixture.screen->isFinished());
    else
        letPostedEventsRun();

    // The log is expected to hold screen pixels for both the travel and the starting point, so the
    // latter is multiplied by the ratio again.
    const QByteArray logLine = QStringLiteral("ListViewWndProc: Move %1,%2, (from %3,%4)\r\n")
                                   .arg(dx)
                                   .arg(dy)
                                   .arg(from.x() * ratio)
                                   .arg(from.y() * ratio)
                                   .toLatin1();
    QCOMPARE(readBytes(fixture.logPath()).contains(logLine), logged);
    // The second search leaves out the numbers: a tap must not write a line for this handler at
    // all, not even one with other coordinates.
    QCOMPARE(readBytes(fixture.logPath()).contains("ListViewWndProc"), logged);
    QCOMPARE(store.page.currentPage, effect == 1 ? 1 : 0);
    QCOMPARE(fixture.screen->isFinished(), effect == 2);
    // The result has a meaning only once the screen has finished.
    if (effect == 2)
        QCOMPARE(fixture.screen->result(), int(CommandOk));
}

// The number of paints is part of the expectation: a swipe costs one more than a key, as its press
// already changes the selection on the old page.
void ItemListGesturesTest::pageTurnsEndWithRowZeroSelected_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("paints");
    // The finger of a swipe first selects the row it lands on.
    QTest::newRow("swipe to the left") << "swipe" << 2;
    QTest::newRow("right arrow") << "right" << 1;
    QTest::newRow("page down") << "pagedown" << 1;
}

void ItemListGesturesTest::pageTurnsEndWithRowZeroSelected()
{
    QFETCH(QString, trigger);
    QFETCH(int, paints);
    // 30 active lines, line 3 selected on page 0 (lines 1 to 7).
    ItemListFixture fixture(listLines(0, 30), 3);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QCOMPARE(fixture.rows()->selection(), 2);
    PaintCounter painted(fixture.rows());

    if (trigger == "swipe")
        swipe(fixture.rows(), fixture.rowCentre(4), QPoint(-100, 4));
    else if (trigger == "right")
        QTest::keyClick(fixture.rows(), Qt::Key_Right);
    else
        QTest::keyClick(fixture.rows(), Qt::Key_PageDown);

    QCOMPARE(store.page.currentPage, 1);
    QCOMPARE(fixture.rows()->selection(), 0);
    QCOMPARE(fixture.record().currentLine, 8);
    // The first-row timer selects row 0 once more, which records its line
    // again: wiped here, the record shows when the timer has run.
    fixture.record().currentLine = -1;
    QTRY_COMPARE(fixture.record().currentLine, 8);
    QCOMPARE(store.page.currentPage, 1);
    QCOMPARE(fixture.rows()->selection(), 0);
    QCOMPARE(store.page.selectedRow, 0);
    // The record changed with the selection, so the project table has to be marked for writing.
    QCOMPARE(store.table.projectsDirty, 1);
    QVERIFY(fixture.rows()->hasFocus());
    // The new page is painted once: selecting row 0 again at the end of the
    // turn and on the timer only records the line.
    QCOMPARE(painted.count, paints);
}

// Moves to the last of seven rows, then checks that Down turns the page only when the key before
// it was Down as well.
void ItemListGesturesTest::repeatedKeyOnTheLastRowOfAFullPageTurnsThePage()
{
    ItemListFixture fixture(listLines(0, 30));
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // Six steps lead from row 0 to row 6, the last one of the page.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(fixture.rows(), Qt::Key_Down);
    QCOMPARE(store.page.selectedRow, 6);
    QCOMPARE(store.page.currentPage, 0);

    // The first press after another key only arms the rule; the next one turns.
    QTest::keyClick(fixture.rows(), Qt::Key_Shift);
    // Shift has replaced Down as the last key. Without it this press would already follow a Down
    // and turn the page.
    QTest::keyClick(fixture.rows(), Qt::Key_Down);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(ItemListGestures::lastListKey(), int(Qt::Key_Down));
    QTest::keyClick(fixture.rows(), Qt::Key_Down);
    QCOMPARE(store.page.currentPage, 1);
    QCOMPARE(fixture.rows()->selection(), 0);
}

// Keys with a meaning of their own (the item menu) and modifiers (the Ctrl
// of Ctrl+N) keep that meaning on the last row.
void ItemListGesturesTest::repeatedMenuOrModifierKeyDoesNotTurnThePage_data()
{
    // The last column is the number of menus that two presses must open: two for the menu keys,
    // none for Control.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("menus");
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 2;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 2;
    QTest::newRow("Control") << int(Qt::Key_Control) << int(Qt::ControlModifier) << 0;
}

void ItemListGesturesTest::repeatedMenuOrModifierKeyDoesNotTurnThePage()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, menus);
    ItemListFixture fixture(listLines(0, 30), 7);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QCOMPARE(store.page.selectedRow, 6);
    int menusShown = 0;
    for (int press = 0; press < 2; ++press) {
        // Registered anew for each press, because a poll runs its callback once. The menu is
        // closed again, so that the second press reaches the list.
        onNextMenu([&](QMenu *menu) {
            ++menusShown;
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::keyClick(fixture.rows(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // For Control no menu comes, and the poll must not stay behind to catch a later one.
        cancelPolls();
    }
    QCOMPARE(menusShown, menus);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.selectedRow, 6);
}

void ItemListGesturesTest::repeatedKeyNeverTurnsAPageThatIsNotFull()
{
    // One active item: page 0 holds one row, which is also its last.
    ItemListFixture fixture(listLines(0, 1), 1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // Repeats a key on a row that is first and last at once. The rule for the last row must not
    // apply, because the page is not full.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(fixture.rows(), Qt::Key_Up);
    letPostedEventsRun();
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.list.markerLine, 0);
    QCOMPARE(fixture.rows()->selection(), 0);
}

void ItemListGesturesTest::tapOnAnEmptyRowBelowTheItemsTurnsThePage()
{
    // Worked example, page 1: lines 7 to 9 in rows 0 to 2.
    ItemListFixture fixture(listLines(10, 23), 7);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QCOMPARE(store.page.rowsShown, 3);
    QTest::mouseClick(fixture.rows(), Qt::LeftButton, {}, fixture.rowCentre(3));
    QCOMPARE(store.page.currentPage, 2);
    QTRY_COMPARE(fixture.rows()->selection(), 0);
    QCOMPARE(fixture.record().currentLine, 11);
    // One page turn adds one to the count.
    QCOMPARE(fixture.record().backlogPasses, 1);
}

// With nothing but the marker there is no item on the page. The tap selects the row touched, but
// neither turns the page nor counts a pass.
void ItemListGesturesTest::tapOnARowOfAPageWithoutItemsDoesNotTurn()
{
    ItemListFixture fixture({QStringLiteral("-----")});
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QTest::mouseClick(fixture.rows(), Qt::LeftButton, {}, fixture.rowCentre(3));
    letPostedEventsRun();
    QCOMPARE(fixture.rows()->selection(), 3);
    QCOMPARE(fixture.record().backlogPasses, 0);
    QCOMPARE(store.page.currentPage, 0);
}

void ItemListGesturesTest::swipeStartingOnAnEmptyRowTurnsOnePage()
{
    ItemListFixture fixture(listLines(10, 23), 7);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    swipe(fixture.rows(), fixture.rowCentre(5), QPoint(-80, 0));
    letPostedEventsRun();
    QCOMPARE(store.page.currentPage, 2);
    QCOMPARE(fixture.rows()->selection(), 0);
}

void ItemListGesturesTest::reviewQuestionIsAskedThroughTheMessageBox_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes marks the backlog") << true;
    QTest::newRow("No leaves it") << false;
}

// Turns two pages through the backlog. The first turn asks nothing, the second brings the review
// question, and the answer decides whether the backlog lines are marked and the marker moves.
void ItemListGesturesTest::reviewQuestionIsAskedThroughTheMessageBox()
{
    QFETCH(bool, yes);
    ItemListFixture fixture(listLines(10, 23));
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QTest::keyClick(fixture.rows(), Qt::Key_PageDown);
    QCOMPARE(store.page.currentPage, 1);
    QVERIFY(messageLog().isEmpty());

    // Queued before the key, so that the answer is ready when the question comes up during the key
    // press.
    queueMessageAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    QTest::keyClick(fixture.rows(), Qt::Key_PageDown);
    QCOMPARE(messageLog(), QStringList {getString(Text::ReviewQuestion)});
    // Both turns are counted, whatever the answer is.
    QCOMPARE(fixture.record().backlogPasses, 2);
    QCOMPARE(line(store, 0), yes ? QStringLiteral("\u00B1b0") : QStringLiteral("b0"));
    QCOMPARE(store.list.markerLine, yes ? 24 : 10);
}

// Forces a paint while the question is open and the page turn is only half done. The page to go to
// must come from the turn, not from what the paint sees in between.
void ItemListGesturesTest::repaintUnderTheReviewQuestionDoesNotMoveThePage()
{
    // The question comes on the turn from page 2 (lines 11 to 17), the next page to start at 18.
    ItemListFixture fixture(listLines(10, 40), 11);
    Store &store = fixture.store();
    // Set to 1 by hand, so that the single turn below is the one that brings the question.
    fixture.record().backlogPasses = 1;
    QVERIFY(fixture.open());
    bool asked = false;
    // No answer is queued here: the box has to be on the screen, so that the rows can be repainted
    // under it before Yes is clicked.
    pollFor([]() -> QWidget * { return shownMessageBox(); },
            [&](QWidget *box) {
                asked = true;
                fixture.rows()->repaint();
                QTest::mouseClick(static_cast<QMessageBox *>(box)->button(QMessageBox::Yes),
                                  Qt::LeftButton);
            });
    QTest::keyClick(fixture.rows(), Qt::Key_PageDown);
    QVERIFY(asked);
    QCOMPARE(line(store, 0), QStringLiteral("\u00B1b0"));
    QCOMPARE(store.page.currentPage, 2);  // line 18 is now on backlog page 2
    QCOMPARE(fixture.record().currentLine, 14);
}

void ItemListGesturesTest::backGesturesWriteTheListBack_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("left arrow") << "left";
    QTest::newRow("escape") << "escape";
    QTest::newRow("swipe to the right") << "swipe";
    QTest::newRow("tap on <") << "back button";
}

// Strikes one item, leaves by each of the four ways and compares the file. All four must end with
// the same result and the same written list.
void ItemListGesturesTest::backGesturesWriteTheListBack()
{
    QFETCH(QString, gesture);
    ItemListFixture fixture({QStringLiteral("-----"), QStringLiteral("one"), QStringLiteral("two")},
                            1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // Marks the held text as changed, so that leaving has something to write.
    store.list.listDirty = 1;
    replaceLineStart(store, 1, DoneMark);

    if (gesture == "left")
        QTest::keyClick(fixture.rows(), Qt::Key_Left);
    else if (gesture == "escape")
        QTest::keyClick(fixture.rows(), Qt::Key_Escape);
    else if (gesture == "swipe")
        swipe(fixture.rows(), fixture.rowCentre(0), QPoint(90, 10));
    else
        QTest::mouseClick(fixture.screen.get(), Qt::LeftButton, {}, QPoint(ScaleX(12), ScaleY(13)));

    QTRY_VERIFY(fixture.screen->isFinished());
    QCOMPARE(fixture.screen->result(), int(CommandOk));
    // The struck "one" is not written back: a line that begins with the done mark is dropped when
    // the list is saved.
    QCOMPARE(readBytes(fixture.listPath()),
             writtenListFile({QStringLiteral("-----"), QStringLiteral("two")}));
}

// Opens the menu, reads its entries and dismisses it. Neither the count of actions nor the list
// may change.
void ItemListGesturesTest::dismissedItemMenuCountsNothing()
{
    ItemListFixture fixture(listLines(0, 5), 2);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    bool menuShown = false;
    onNextMenu([&](QMenu *menu) {
        menuShown = true;
        // Escape first: a failed comparison must not leave the menu open.
        QStringList texts;
        // The entries are copied while the menu is open; after Escape only the copied texts are
        // used.
        for (const QAction *action : menu->actions())
            texts << withoutMnemonic(action->text());
        QTest::keyClick(menu, Qt::Key_Escape);
        // The four actions, Edit and Copy and what else acts on the item,
        // then "Recurring List" and "Find" behind a separator.
        QCOMPARE(texts.value(0), getString(Text::Completed));
        // value() gives an empty string for an index outside the list, so a shorter menu fails the
        // comparison instead of stopping the test.
        QCOMPARE(texts.value(3), getString(Text::RenameAndMove));
        QCOMPARE(texts.value(4), QStringLiteral("Edit"));
        QCOMPARE(texts.value(5), QStringLiteral("Copy"));
        // The separator is an action without text, which is why an empty string is expected here.
        QCOMPARE(texts.value(texts.size() - 3), QString());
        QCOMPARE(texts.value(texts.size() - 2), QStringLiteral("Recurring List"));
        QCOMPARE(texts.value(texts.size() - 1), QStringLiteral("Find"));
    });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);
    QVERIFY(menuShown);
    QCOMPARE(store.page.pageActions, 0);
    QCOMPARE(store.list.listDirty, 0);
    QCOMPARE(line(store, 2), QStringLiteral("a2"));
}

// The menu's Recurring List opens the project's; an item added there whose
// day is today is in the held list, shown, once it closes.
void ItemListGesturesTest::theItemMenuOpensTheRecurringListAndShowsWhatFellDue()
{
    ItemListFixture fixture(listLines(0, 3), 2);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    bool opened = false;
    onNextMenu([](QMenu *menu) { chooseMenuCommand(menu, ItemRecurringList); });
    // Waits for the active window by class name, since the screen is opened by the menu command
    // and the test holds no pointer to it.
    testsupport::runOnceWhen(
        this,
        [] {
            return QApplication::activeWindow() &&
                QApplication::activeWindow()->inherits("RecurringScreen");
        },
        [&] {
            opened = true;
            auto *screen = static_cast<RecurringScreen *>(QApplication::activeWindow());
            // The item is daily and its date is yesterday, so its next day is today. It has to be
            // added to the held list when the screen closes.
            QVERIFY(saveRecurringItems(
                store, 0,
                {{recurringPeriodFromCode(u"d").value(), localNow().date().addDays(-1),
                  QStringLiteral("daily"), QString()}}));
            screen->finish(CommandDone);
        });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);
    QTRY_VERIFY(opened);
    QTRY_COMPARE(lastItem(store), QStringLiteral("daily"));
    // The list began with three items; exactly one may have been added.
    QCOMPARE(store.list.listItemCount, 4);
    QStringList shown;
    for (int row = 0; row < fixture.rows()->shownRowCount(); ++row)
        shown << fixture.rows()->shownRowInfo(row).text;
    // Passes the shown rows as the message, so a failure tells what was there instead.
    QVERIFY2(shown.contains(QStringLiteral("daily")), qPrintable(shown.join(u'|')));
}

// Each command strikes the item in place; the rows differ in what else happens. Move to End
// appends a copy, so the last item is a3, while Archive leaves a5 last and puts a3 into the
// archive file.
void ItemListGesturesTest::chosenItemActionActsOnTheSelectedLineAndCounts_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("archiveHolds");
    QTest::newRow("Completed") << int(ItemCompleted) << "a5"
                               << "";
    QTest::newRow("Move to End") << int(ItemMoveToEnd) << "a3"
                                 << "";
    QTest::newRow("Archive") << int(ItemArchive) << "a5"
                             << "a3";
}

void ItemListGesturesTest::chosenItemActionActsOnTheSelectedLineAndCounts()
{
    QFETCH(int, command);
    QFETCH(QString, lastLine);
    QFETCH(QString, archiveHolds);
    ItemListFixture fixture(listLines(0, 5), 1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QTest::keyClick(fixture.rows(), Qt::Key_Down);
    QTest::keyClick(fixture.rows(), Qt::Key_Down);
    QCOMPARE(fixture.record().currentLine, 3);

    onNextMenu([command](QMenu *menu) { chooseMenuCommand(menu, command); });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);

    QCOMPARE(store.page.pageActions, 1);
    QCOMPARE(line(store, 3), QStringLiteral("^a3"));  // struck in place
    QCOMPARE(lastItem(store), lastLine);
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(fixture.rows()->selection(), 2);
    // A history without entries is two bytes long, the UTF-16 byte order mark; anything longer
    // means that an entry was written.
    QVERIFY(readBytes(fixture.historyPath()).size() > 2);
    const QByteArray archive = readBytes(fixture.archivePath());
    QCOMPARE(archive.contains(utf16(QStringLiteral("a3"))), !archiveHolds.isEmpty());
}

void ItemListGesturesTest::actionKeyOpensTheMenuAtTheLowerLeftOfTheSelectedRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << 0;
    // Enter on the number pad comes with the keypad modifier, so a handler that compares modifiers
    // strictly would miss it.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void ItemListGesturesTest::actionKeyOpensTheMenuAtTheLowerLeftOfTheSelectedRow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ItemListFixture fixture(listLines(0, 5), 3);
    QVERIFY(fixture.open());
    const QRect row = fixture.rows()->rowRect(2);
    // The menu is expected 20 units in from the left and 2 units above the lower edge of the row,
    // in global coordinates, as menu positions are global.
    const QPoint expected =
        fixture.rows()->mapToGlobal(QPoint(ScaleX(20), row.y() + row.height() - ScaleY(2)));
    QPoint shownAt;
    onNextMenu([&](QMenu *menu) {
        // Read while the menu is open, before Escape closes it.
        shownAt = menu->pos();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::keyClick(fixture.rows(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shownAt, expected);
}

void ItemListGesturesTest::rightClickOpensTheMenuForTheRowClicked()
{
    ItemListFixture fixture(listLines(0, 5), 1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    onNextMenu([](QMenu *menu) { chooseMenuCommand(menu, ItemCompleted); });
    rightClick(fixture.rows(), fixture.rowCentre(3));
    QTRY_COMPARE(store.page.pageActions, 1);
    QCOMPARE(line(store, 4), QStringLiteral("^a4"));
    QCOMPARE(line(store, 1), QStringLiteral("a1"));
}

// Holds the button until the menu has come and gone, then releases it far to the left. The menu
// has used up the press, so the release must not count as a swipe as well.
void ItemListGesturesTest::longPressOpensTheMenuAndIsNoGesture()
{
    ItemListFixture fixture(listLines(0, 30), 1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    bool menuShown = false;
    onNextMenu([&](QMenu *menu) {
        menuShown = true;
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    const QPoint from = fixture.rowCentre(2);
    QTest::mousePress(fixture.rows(), Qt::LeftButton, {}, from);
    QTRY_VERIFY(menuShown);
    // -80 is well past the 35 pixels that turn a page at 96 dpi, so only the long press can be
    // what prevents the turn.
    QTest::mouseRelease(fixture.rows(), Qt::LeftButton, {}, from + QPoint(-80, 0));
    letPostedEventsRun();
    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(store.page.pageActions, 0);
    QCOMPARE(fixture.rows()->selection(), 2);
}

void ItemListGesturesTest::renameAndMoveCountsByTheDialogsOutcome_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("openChange");
    QTest::newRow("confirmed") << true << 0;
    QTest::newRow("cancelled") << false << -1;
}

// Checks the counters for both outcomes. The old item is struck and counted as completed either
// way; the dialog only decides whether a new item takes its place.
void ItemListGesturesTest::renameAndMoveCountsByTheDialogsOutcome()
{
    QFETCH(bool, confirm);
    QFETCH(int, openChange);
    ItemListFixture fixture(listLines(0, 5), 2);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // A copy of the record, so the counters can be compared with their values from before the
    // command.
    const ProjectRecord before = fixture.record();

    QString prefilled;
    // Both callbacks wait at the same time: the first picks the command, which opens the dialog
    // for the second.
    onNextMenu([](QMenu *menu) { chooseMenuCommand(menu, ItemRenameAndMove); });
    onNextEntryDialog([&](EntryDialog *dialog) {
        prefilled = dialog->edit()->text();
        if (confirm)
            typeAndConfirm(dialog, QStringLiteral("a2 reworded"));
        else
            QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);

    QCOMPARE(prefilled, QStringLiteral("a2"));
    QCOMPARE(line(store, 2), QStringLiteral("^a2"));
    QCOMPARE(lastItem(store), confirm ? QStringLiteral("a2 reworded") : QStringLiteral("a5"));
    // Confirmed, one item is closed and one added, a change of 0. Cancelled, nothing is added, so
    // the count drops by 1.
    QCOMPARE(fixture.record().openCount, before.openCount + openChange);
    QCOMPARE(fixture.record().completedTotal, before.completedTotal + 1);
    QCOMPARE(fixture.record().completedToday, before.completedToday + 1);
    QCOMPARE(store.page.pageActions, 1);
    QCOMPARE(store.list.listDirty, 1);
}

void ItemListGesturesTest::renameAndMoveKeepsTheReviewMarkAndCutsLongLines()
{
    // Longer than the 99 units handed to the dialog, so this item is certain to be cut.
    const QString longItem = QString(150, u'x');
    ItemListFixture fixture({QStringLiteral("\u00B1marked"), longItem, QStringLiteral("-----")});
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QStringList prefilled;
    // Renames both backlog items in turn without changing the text, so whatever differs afterwards
    // was caused by the prefilled text alone.
    for (int row = 0; row < 2; ++row) {
        fixture.rows()->selectRow(row);
        onNextMenu([](QMenu *menu) { chooseMenuCommand(menu, ItemRenameAndMove); });
        onNextEntryDialog([&](EntryDialog *dialog) {
            prefilled << dialog->edit()->text();
            QTest::keyClick(dialog->edit(), Qt::Key_Return);
        });
        QTest::keyClick(fixture.rows(), Qt::Key_Return);
    }
    QCOMPARE(prefilled.value(0), QStringLiteral("\u00B1marked"));
    // The dialog shows what it can take of the 99 units handed to it.
    QVERIFY(prefilled.value(1).size() >= EntryTextLimit);
    // The text may be shorter than 99 units, but it has to be the beginning of the item.
    QVERIFY(QString(99, u'x').startsWith(prefilled.value(1)));
    QCOMPARE(line(store, listLineCount(store) - 3), QStringLiteral("\u00B1marked"));
    // What is stored is limited once more by EntryTextLimit, so the comparison cuts the shown text
    // to that length.
    QCOMPARE(lastItem(store), prefilled.value(1).left(EntryTextLimit));
}

void ItemListGesturesTest::renameAndMoveOnTheMarkerLineDoesNothing()
{
    // currentLine on the marker: the selected row shows nothing, yet Return opens the menu.
    ItemListFixture fixture({QStringLiteral("a0"), QStringLiteral("-----"), QStringLiteral("b0")},
                            1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    const int lines = listLineCount(store);
    bool dialogShown = false;
    onNextMenu([](QMenu *menu) { chooseMenuCommand(menu, ItemRenameAndMove); });
    // The dialog must not open; should it do so, this callback closes it, so that the test fails
    // instead of hanging.
    onNextEntryDialog([&](EntryDialog *dialog) {
        dialogShown = true;
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
    });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);
    letPostedEventsRun();

    QVERIFY(!dialogShown);
    QCOMPARE(listLineCount(store), lines);
    QCOMPARE(line(store, 1), QStringLiteral("-----"));
    // The two bytes are the UTF-16 byte order mark alone: no entry was added to the history.
    QCOMPARE(readBytes(fixture.historyPath()), QByteArray("\xFF\xFE", 2));
}

void ItemListGesturesTest::prefillIsNeverCutInsideASurrogatePair()
{
    // One character beyond U+FFFF, which takes two UTF-16 units in a QString.
    const QString pair = QStringLiteral("\U0001F600");
    QCOMPARE(prefillFor(QStringLiteral("short")), QStringLiteral("short"));
    QCOMPARE(prefillFor(QString(99, u'y')), QString(99, u'y'));
    // 98 letters and the pair make 100 units, so a cut at 99 would fall between its halves. The
    // whole pair is left out, which leaves 98.
    QCOMPARE(prefillFor(QString(98, u'y') + pair + u'z'), QString(98, u'y'));
    // 97 letters and the pair make exactly 99 units, so the pair stays and only the z is cut.
    QCOMPARE(prefillFor(QString(97, u'y') + pair + u'z'), QString(97, u'y') + pair);
}

void ItemListGesturesTest::addAppendsWithoutCountingAnAction_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Add soft key (124)") << "soft key";
    QTest::newRow("+ of the header") << "header";
}

void ItemListGesturesTest::addAppendsWithoutCountingAnAction()
{
    QFETCH(QString, way);
    ItemListFixture fixture(listLines(0, 3), 1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // Starts with a text, so that an empty value later proves both that the dialog opened and that
    // its field was empty.
    QString prefilled = QStringLiteral("unset");
    onNextEntryDialog([&](EntryDialog *dialog) {
        prefilled = dialog->edit()->text();
        typeAndConfirm(dialog, QStringLiteral("new item"));
    });
    if (way == "soft key") {
        fixture.screen->command(CommandAddItem);
    } else {
        // The + stands 12 units in from the right edge, so its position follows the width of the
        // screen.
        const int x = fixture.screen->width() - ScaleX(12);
        QTest::mouseClick(fixture.screen.get(), Qt::LeftButton, {}, QPoint(x, ScaleY(13)));
    }
    QTRY_COMPARE(lastItem(store), QStringLiteral("new item"));
    QVERIFY(prefilled.isEmpty());
    QCOMPARE(store.page.pageActions, 0);
    QVERIFY(!fixture.screen->isFinished());
}

// Presses each header button without releasing it. The pressed look has to go by time alone, and
// the press by itself must not leave the screen.
void ItemListGesturesTest::headerButtonLooksPressedFor250ms()
{
    ItemListFixture fixture(listLines(0, 3));
    QVERIFY(fixture.open());
    ItemListScreen *screen = fixture.screen.get();
    const QPoint face(ScaleX(5), ScaleY(13));
    // Takes a new picture at each call, so the same point can be compared before, during and after
    // the press.
    auto faceColour = [&] { return rgbAt(grabImage(screen), face); };
    QCOMPARE(faceColour(), FixedColour::buttonFace & 0xFFFFFF);

    QTest::mousePress(screen, Qt::LeftButton, {}, face);
    QCOMPARE(screen->backButtonState(), int(HeaderButtonPressed));
    QCOMPARE(screen->addButtonState(), int(HeaderButtonShown));
    QCOMPARE(faceColour(), FixedColour::buttonFacePressed & 0xFFFFFF);
    // The look ends 250 ms after the press, although the button is still held.
    QTRY_COMPARE(screen->backButtonState(), int(HeaderButtonShown));
    QCOMPARE(faceColour(), FixedColour::buttonFace & 0xFFFFFF);
    QVERIFY(!screen->isFinished());

    const QPoint plus(screen->width() - ScaleX(12), ScaleY(13));
    // The last argument makes the test wait 400 ms before it presses, which keeps this press apart
    // from the earlier one.
    QTest::mousePress(screen, Qt::LeftButton, {}, plus, 400);
    QCOMPARE(screen->addButtonState(), int(HeaderButtonPressed));
    QTRY_COMPARE(screen->addButtonState(), int(HeaderButtonShown));
}

void ItemListGesturesTest::shortcutsOfTheFrameReachTheScreen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");  // 0: the entry dialog opened
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << int(CommandDone);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << int(CommandDone);
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 0;
}

// Opens the item list inside a real frame and sends the key to whatever has the focus, so the
// shortcut has to find its own way to the screen.
void ItemListGesturesTest::shortcutsOfTheFrameReachTheScreen()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    ItemListFixture fixture(listLines(0, 3), 1);
    Frame frame;
    frame.setBaseScreen(new Screen);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    bool dialogOpened = false;
    onNextEntryDialog([&](EntryDialog *dialog) {
        dialogOpened = true;
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
        // Delayed until the event loop runs again, so that it arrives after the dialog's own
        // Escape. It then closes the item list, without which openScreen() below would not return.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    });
    // Scheduled ahead of time, because openScreen() returns only when the screen has closed and no
    // later line could send the key.
    QTimer::singleShot(50, [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
    });
    const int closedWith = openScreen<ItemListScreen>(fixture.store(), 0);
    QCOMPARE(dialogOpened, result == 0);
    // For Ctrl+N the table holds 0, and the screen is closed by the second Escape; so CommandDone
    // is expected there too.
    QCOMPARE(closedWith, result == 0 ? int(CommandDone) : result);
}

ZORVANE_TEST_MAIN_WIDGETS(ItemListGesturesTest)
#include "tst_itemlistgestures.moc"
