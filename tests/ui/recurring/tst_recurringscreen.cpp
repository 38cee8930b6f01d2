/*
 * Runs the recurring items screen end to end against a temporary data directory, a pinned clock
 * and a real window, and checks the bytes of the files it leaves as well as what is shown. Most of
 * the tests hand a list of steps to throughTheRowMenu, which opens the screen by its menu and
 * feeds keys to whichever screen is on top, and compare the collected values only after everything
 * has closed. The fixture is built anew for each test, and start() has to come after any recurring
 * file or style the test needs. The last test shows no window and drives the day watch directly.
 */
#include "core/clock.h"
#include "i18n/strings.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "store/recurring.h"
#include "support/eventloop.h"
#include "support/pixels.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/mnemonics.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/recurring/periodpicker.h"
#include "ui/recurring/recurringdue.h"
#include "ui/recurring/recurringrows.h"
#include "ui/recurring/recurringscreen.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

// The pinned today of the tests. It really is a Monday, so a weekly period with day 1 falls due on
// it.
const QDate Monday(2027, 1, 4);

// Builds an item from the period code used in the file: "d" is every day, "w13" every week on
// Monday and Wednesday, "m31" every month on its last day. An item whose lastAdded is today is not
// due again today, which keeps a test's list file free of additions.
RecurringItem item(QStringView code, QDate lastAdded, const QString &text)
{
    RecurringItem made;
    made.period = recurringPeriodFromCode(code).value();
    made.lastAdded = lastAdded;
    made.text = text;
    return made;
}

}  // namespace

// Holds one test's data directory and window and the helpers that play the user. The frame shows
// screens that work on the store inside data, so data has to outlive frame, both in cleanup() and
// in the order of the members.
class RecurringScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Set by start(). It is compared with the frame's top screen to tell whether every screen
    // opened above the project list has closed.
    ProjectListScreen *list = nullptr;

    Store &store() const { return data->store; }

    // The display's resolution is pinned before the fonts and the window are made, so sizes and
    // pixel checks do not depend on the machine.
    void start()
    {
        pinDisplayDpi(96, 96);
        makeFonts();
        QVERIFY(showProjectListWindow(frame, list, store(), data->settings));
    }

    // Null when the top screen is of another type, so a step should use it only after its
    // condition has confirmed the type.
    template<class S> S *top() const { return qobject_cast<S *>(frame->topScreen()); }

    // The user's steps, each run once its condition holds, one after the
    // other, inside the loops of the screens they open; `done` once the last
    // one ran. The next step waits already while one runs: a key that opens
    // a screen returns only when that screen closes.
    struct Step {
        std::function<bool()> when;
        std::function<void()> act;
    };
    // Becomes true as the last step fires, just before its action runs. It therefore says that no
    // step is waiting any more, not that the last action has finished.
    bool done = false;

    // Arms step number `at` and returns at once. When that step fires it arms its successor first
    // and acts second, because the action may block in the loop of a screen that only the
    // successor can close. With two steps, firing step 1 calls runSteps(steps, 2), which sets
    // done, and then runs the last action. The list is captured by value, since the caller's copy
    // is gone by then.
    void runSteps(std::vector<Step> steps, size_t at = 0)
    {
        if (at >= steps.size()) {
            done = true;
            return;
        }
        const Step step = steps[at];
        runOnceWhen(this, step.when, [this, steps, at, act = step.act] {
            runSteps(steps, at + 1);
            act();
        });
    }

    // Runs the steps after opening Home's recurring list from the project
    // list's row menu, as the user does: a secondary click on its row, then
    // "Recurring List"; true once every step ran and the project list is on
    // top again.
    bool throughTheRowMenu(std::vector<Step> steps)
    {
        // The menu is handled as a step of its own, put in front of the caller's, because the
        // click that opens it may not return until the menu closes. The entry is found by its data
        // value, not by its text, so the wording of the menu can change.
        steps.insert(steps.begin(),
                     Step {[] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
                           [] {
                               auto *menu =
                                   qobject_cast<QMenu *>(QApplication::activePopupWidget());
                               for (QAction *action : menu->actions()) {
                                   if (action->data().toInt() == RowRecurringList)
                                       menu->setActiveAction(action);
                               }
                               QTest::keyClick(menu, Qt::Key_Return);
                           }});
        done = false;
        // The steps have to be armed before the click, as they are what moves the menu and the
        // screens along.
        runSteps(std::move(steps));
        // Row 0 is Home, the first name that init() writes to the project table.
        const QRect row = list->rows()->rowRect(0);
        const QPoint at = list->rows()->viewport()->mapTo(frame.get(), row.center());
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, at);
        // Both conditions are needed: the project list is also on top before anything has opened,
        // and done is already true while the last action is still closing its screen. After 20
        // seconds the wait gives up and the test fails instead of hanging.
        if (!QTest::qWaitFor([this] { return done && frame->topScreen() == list; }, 20000))
            return false;
        return done && frame->topScreen() == list;
    }

    // Gives a condition for a step. A screen that is already finished does not count even if it is
    // still on top, so keys do not go to one that is closing. The name is matched through the meta
    // object, so subclasses match too, and the pointer is kept as it is, which suits string
    // literals.
    std::function<bool()> onTop(const char *className) const
    {
        return [this, className] {
            Screen *screen = frame->topScreen();
            return screen && screen->isVisible() && !screen->isFinished() &&
                screen->inherits(className);
        };
    }

    // Home's recurring file, as a save writes it.
    void writeRecurring(const std::vector<RecurringItem> &items) const
    {
        writeBytes(data->path(QStringLiteral("Home_Recurring.txt")), recurringFileBytes(items));
    }

    RecurringScreen *recurring() const { return top<RecurringScreen>(); }

    // Reads the rows through accessibility, so a test sees the names a screen reader would get. An
    // empty recurring list still yields one row, its "No recurring items" text, while a missing
    // interface yields no rows at all.
    QStringList shownRows() const
    {
        QStringList shown;
        QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(recurring()->rows());
        for (int i = 0; rows && i < rows->childCount(); ++i)
            shown.append(rows->child(i)->text(QAccessible::Name));
        return shown;
    }

    void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(widget, key, modifiers);
    }

private slots:
    // Runs before each test function and each data row. Home comes first in the table, which makes
    // it row 0 and record 0, and each list starts with a lone "-----" line, which is not counted
    // as an open item.
    void init()
    {
        data = std::make_unique<DataDirFixture>();
        writeBytes(data->path(QStringLiteral("proj.dat")), projectTableOf({"Home", "Work"}));
        writeProjectFiles(data->dir(), QStringLiteral("Home"), {QStringLiteral("-----")});
        writeProjectFiles(data->dir(), QStringLiteral("Work"), {QStringLiteral("-----")});
        pinClock(QDateTime(Monday, QTime(10, 0)));
    }

    void cleanup()
    {
        // A step that did not come leaves its screen open: closed, so the
        // failing test ends.
        while (frame && frame->topScreen() && frame->topScreen() != list) {
            frame->topScreen()->finish(CommandCancel);
            QCoreApplication::processEvents();
        }
        // Waiting timers that are children of this object go too. A step left over from a failed
        // test holds references to that test's local variables and must not fire in the next one.
        qDeleteAll(findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
        // The window goes before the data it shows. The style and the clock are global, so they
        // are put back for the next test.
        frame.reset();
        data.reset();
        setBlackStyle(false);
        unpinClock();
    }

    // Insert, the text, Return, the period by its keys, Return: the item is
    // in the file and on screen; falling due today, it is in the list once
    // the screen closes.
    void anItemIsAddedByKeyboardAndFallsDueOnClosing()
    {
        start();
        QString title;
        QStringList before, after;
        QByteArray file, listWhileOpen;
        bool weekdaysShown = false;
        bool tabReachesMonday = false;
        QVERIFY(throughTheRowMenu({
            {onTop("RecurringScreen"),
             [&] {
                 title = recurring()->title();
                 before = shownRows();
                 key(recurring()->rows(), Qt::Key_Insert);
             }},
            {onTop("EntryDialog"),
             [&] {
                 QTest::keyClicks(top<EntryDialog>()->edit(), QStringLiteral("Water the plants"));
                 key(top<EntryDialog>()->edit(), Qt::Key_Return);
             }},
            {onTop("PeriodPicker"),
             [&] {
                 PeriodPicker *picker = top<PeriodPicker>();
                 // One key down from the first choice, every day.
                 key(picker->kindBox(), Qt::Key_Down);  // every week
                 weekdaysShown = picker->weekdayBox(1)->isVisible();
                 key(picker->kindBox(), Qt::Key_Tab);
                 tabReachesMonday = picker->weekdayBox(1)->hasFocus();
                 // Monday is ticked, Tuesday is passed over with Tab and Wednesday is ticked,
                 // which gives the code w13 expected in the file.
                 key(picker->weekdayBox(1), Qt::Key_Space);
                 key(picker->weekdayBox(1), Qt::Key_Tab);
                 key(picker->weekdayBox(2), Qt::Key_Tab);
                 key(picker->weekdayBox(3), Qt::Key_Space);
                 key(picker->weekdayBox(3), Qt::Key_Return);
             }},
            {onTop("RecurringScreen"),
             [&] {
                 after = shownRows();
                 file = readBytes(data->path(QStringLiteral("Home_Recurring.txt")));
                 // Read while the screen is still open, to show that saving an item does not yet
                 // add it to the list.
                 listWhileOpen = readBytes(data->path(QStringLiteral("Home.txt")));
                 key(recurring()->rows(), Qt::Key_Escape);
             }},
        }));
        QCOMPARE(title, QStringLiteral("Home - Recurring"));
        QCOMPARE(before, QStringList {QStringLiteral("No recurring items")});
        QVERIFY(weekdaysShown);
        QVERIFY(tabReachesMonday);
        QCOMPARE(after, QStringList {QStringLiteral("Water the plants, Every week on Mon, Wed")});
        // A new item is saved with yesterday, 2027-01-03, as its last date, so that today still
        // counts as a day on which it can fall due. Closing adds it and moves the date on to
        // 2027-01-04.
        QCOMPARE(file, utf16File({QStringLiteral("w13\t2027-01-03\tWater the plants")}));
        QCOMPARE(listWhileOpen, utf16File({"-----"}));
        // Monday is one of its days: it is added as the screen closes, and counted.
        QCOMPARE(readBytes(data->path(QStringLiteral("Home.txt"))),
                 utf16File({QStringLiteral("-----"), QStringLiteral("Water the plants")}));
        QCOMPARE(store().projectRecord(0)->openCount, 1);
        QCOMPARE(readBytes(data->path(QStringLiteral("Home_Recurring.txt"))),
                 utf16File({QStringLiteral("w13\t2027-01-04\tWater the plants")}));
    }

    // A week without a day ticked is not taken: the picker stays, Monday focused.
    void aWeekWithoutADayIsNotTaken()
    {
        start();
        bool stayed = false;
        QVERIFY(throughTheRowMenu({
            {onTop("RecurringScreen"),
             [&] { key(recurring()->rows(), Qt::Key_N, Qt::ControlModifier); }},
            {onTop("EntryDialog"),
             [&] {
                 QTest::keyClicks(top<EntryDialog>()->edit(), QStringLiteral("x"));
                 key(top<EntryDialog>()->edit(), Qt::Key_Return);
             }},
            {onTop("PeriodPicker"),
             [&] {
                 key(top<PeriodPicker>()->kindBox(), Qt::Key_Down);
                 key(top<PeriodPicker>()->kindBox(), Qt::Key_Return);
                 // Return was sent to the kind box, so focus on Monday's box shows that the picker
                 // itself moved it there after refusing.
                 stayed = top<PeriodPicker>() && top<PeriodPicker>()->weekdayBox(1)->hasFocus();
                 key(top<PeriodPicker>()->weekdayBox(1), Qt::Key_Escape);
             }},
            {onTop("RecurringScreen"), [&] { key(recurring()->rows(), Qt::Key_Escape); }},
        }));
        QVERIFY(stayed);
        // Cancelling the picker drops the typed text as well: no recurring file is created.
        QVERIFY(!QFileInfo::exists(data->path(QStringLiteral("Home_Recurring.txt"))));
    }

    // Return changes the selected item (its date kept while its period
    // stays), Delete removes it once the question is answered Yes, No keeps it.
    void anItemIsChangedAndRemovedByKeyboard()
    {
        // Neither item is due on the pinned Monday: the daily one was already added that day, and
        // the monthly one next falls on 31 January.
        writeRecurring({item(u"d", Monday, QStringLiteral("daily")),
                        item(u"m31", QDate(2026, 12, 31), QStringLiteral("rent"))});
        start();
        QStringList shown, afterRemove, afterNo;
        QString prefill, question;
        int day = 0;
        QByteArray changed;
        QVERIFY(throughTheRowMenu({
            {onTop("RecurringScreen"),
             [&] {
                 shown = shownRows();
                 // The first row starts out selected, so one key down reaches "rent".
                 key(recurring()->rows(), Qt::Key_Down);
                 key(recurring()->rows(), Qt::Key_Return);
             }},
            {onTop("EntryDialog"),
             [&] {
                 prefill = top<EntryDialog>()->edit()->text();
                 // End drops any selection and puts the cursor after the old text, so the typing
                 // appends to it and does not replace it.
                 key(top<EntryDialog>()->edit(), Qt::Key_End);
                 QTest::keyClicks(top<EntryDialog>()->edit(), QStringLiteral(" and bills"));
                 key(top<EntryDialog>()->edit(), Qt::Key_Return);
             }},
            {onTop("PeriodPicker"),
             [&] {
                 day = top<PeriodPicker>()->numberBox()->value();
                 // The period is accepted unchanged, which is why the file below still has
                 // 2026-12-31 beside the new text.
                 key(top<PeriodPicker>()->kindBox(), Qt::Key_Return);
             }},
            {onTop("RecurringScreen"),
             [&] {
                 changed = readBytes(data->path(QStringLiteral("Home_Recurring.txt")));
                 // The answer is queued before the key, because the question is asked and answered
                 // while Delete is being handled.
                 queueMessageAnswer(QMessageBox::Yes);
                 key(recurring()->rows(), Qt::Key_Up);
                 key(recurring()->rows(), Qt::Key_Delete);
                 // Taken before the second Delete, which asks again. With an empty log the index
                 // is -1 and value() gives an empty string, so the comparison fails without
                 // reading out of range.
                 question = messageLog().value(messageLog().size() - 1);
                 afterRemove = shownRows();
                 queueMessageAnswer(QMessageBox::No);
                 key(recurring()->rows(), Qt::Key_Delete);
                 afterNo = shownRows();
                 key(recurring()->rows(), Qt::Key_Escape);
             }},
        }));
        QCOMPARE(shown,
                 (QStringList {QStringLiteral("daily, Every day"),
                               QStringLiteral("rent, Every month on its last day")}));
        QCOMPARE(prefill, QStringLiteral("rent"));
        QCOMPARE(day, 31);
        QCOMPARE(changed,
                 utf16File({QStringLiteral("d\t2027-01-04\tdaily"),
                            QStringLiteral("m31\t2026-12-31\trent and bills")}));
        QCOMPARE(question, QStringLiteral("Remove the recurring item \u201Cdaily\u201D?"));
        QCOMPARE(afterRemove,
                 QStringList {QStringLiteral("rent and bills, Every month on its last day")});
        QCOMPARE(afterNo, afterRemove);
        QCOMPARE(readBytes(data->path(QStringLiteral("Home_Recurring.txt"))),
                 utf16File({QStringLiteral("m31\t2026-12-31\trent and bills")}));
    }

    // The rows in the program's colours, the selected one in the selection's,
    // in both styles.
    void theRowsAreDrawnInBothStyles_data()
    {
        QTest::addColumn<bool>("black");
        QTest::newRow("white") << false;
        QTest::newRow("black") << true;
    }

    void theRowsAreDrawnInBothStyles()
    {
        QFETCH(bool, black);
        // Set before start(), so the window is created in the style under test.
        setBlackStyle(black);
        writeRecurring({item(u"d", Monday, QStringLiteral("daily")),
                        item(u"w135", Monday, QStringLiteral("gym"))});
        start();
        QImage image;
        QRect first;
        QVERIFY(throughTheRowMenu({
            {onTop("RecurringScreen"),
             [&] {
                 // Moves the selection to the second row, which leaves the first to show the plain
                 // background.
                 key(recurring()->rows(), Qt::Key_Down);
                 image = grabImage(recurring());
                 const QPoint rows = recurring()->rows()->mapTo(recurring(), QPoint(0, 0));
                 // The first row in the coordinates of the grabbed image, drawn in by 2 pixels at
                 // the left, top and bottom and by more at the right, so that edges do not enter
                 // the counts.
                 first = QRect(rows.x() + 2, rows.y() + 2, recurring()->width() - 20,
                               RecurringRows::rowHeight() - 4);
                 // Only when this variable names a folder is the whole window saved there as a
                 // picture. The checks below do not depend on it.
                 if (const QByteArray folder = qgetenv("ZORVANE_SCREENSHOTS"); !folder.isEmpty())
                     grabImage(frame.get())
                         .save(QString::fromLocal8Bit(folder) +
                               (black ? "/recurring-black.png" : "/recurring-white.png"));
                 key(recurring()->rows(), Qt::Key_Escape);
             }},
        }));
        const QRect second = first.translated(0, RecurringRows::rowHeight());
        // Three rows down from the first is past both items, so only the empty background is
        // there.
        const QRect below = first.translated(0, 3 * RecurringRows::rowHeight());
        // The mask drops the alpha byte, leaving red, green and blue to compare.
        const QRgb background = windowBackground().rgb() & 0xFFFFFF;
        const QRgb selection = selectionBackground().rgb() & 0xFFFFFF;
        QCOMPARE(rgbAt(image, below.topLeft()), background);
        // More than half, not all, because the text covers part of the row.
        QVERIFY(pixelsOf(image, first, background) > first.width() * first.height() / 2);
        QVERIFY(pixelsOf(image, second, selection) > second.width() * second.height() / 2);
        // Text on each row: the item and its period.
        QVERIFY(pixelsWhere(image, first, [&](QRgb p) { return (p & 0xFFFFFF) != background; }) >
                20);
        QVERIFY(pixelsWhere(image, second, [&](QRgb p) { return (p & 0xFFFFFF) != selection; }) >
                20);
    }

    // When the day changes while the program runs, what fell due is added
    // once, and the same day adds nothing again.
    void aChangeOfDayAddsWhatFellDueOnce()
    {
        writeRecurring({item(u"d", Monday, QStringLiteral("daily"))});
        getProjectData(store(), nullptr);
        // 200 ms before midnight, so a watch timed to the end of the day comes round well within
        // the five seconds that QTRY_COMPARE waits by default.
        pinClock(QDateTime(Monday, QTime(23, 59, 59, 800)));
        int added = 0;
        RecurringDueWatch watch(store(), [&] { ++added; });
        watch.start();
        // The daily item already has Monday as its last date, so starting the watch adds nothing.
        QCOMPARE(added, 0);
        pinClock(QDateTime(Monday.addDays(1), QTime(0, 0, 1)));
        // Nothing calls the watch here. It has to notice the new day by itself while QTRY_COMPARE
        // runs the event loop.
        QTRY_COMPARE(added, 1);
        QCOMPARE(readBytes(data->path(QStringLiteral("Home.txt"))),
                 utf16File({QStringLiteral("-----"), QStringLiteral("daily")}));
        // Neither a further look nor a second start on the same Tuesday may report an addition, so
        // the count stays at 1.
        watch.look();
        watch.start();  // as a second start the same day
        QCOMPARE(added, 1);
    }
};

// The moc include after it is needed because the Q_OBJECT class is defined in a source file and
// not in a header.
ZORVANE_TEST_MAIN_WIDGETS(RecurringScreenTest)
#include "tst_recurringscreen.moc"
