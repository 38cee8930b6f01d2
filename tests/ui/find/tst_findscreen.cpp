/*
 * Drives the Find screen with simulated keys and clicks and checks its rows, its painting and
 * where it leads. Each test calls start() to write two small projects to disk and show the project
 * list, then registers its steps with whenOnTop() before it presses the key or triggers the entry
 * that opens Find. A step runs once its kind of screen is on top, and where several screens follow
 * one another a counter named step decides whose turn it is. The steps set a flag or that counter
 * just before they close or leave their screen, and the test body waits for it, so a check that
 * fails inside a step also fails the wait outside. cleanup() undoes the shared state: held
 * reading, frame, data and style.
 */
#include "i18n/findtexts.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/eventloop.h"
#include "support/pixels.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/find/findrows.h"
#include "ui/find/findscreen.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/mnemonics.h"
#include "ui/pagemodel/pagemodel.h"
#include "ui/projectlist/diskfollow.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/viewers/viewerrows.h"
#include "ui/viewers/viewerscreen.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// Line 25 of Home's list, line 33 of its history.
constexpr int GarageLine = 25;
// Counted from 0, as homeHistory() counts its lines. It has to lie beyond the viewer's first page,
// because the history test also checks that the page number is above 0.
constexpr int SpecialHistoryLine = 33;

QStringList homeList()
{
    QStringList lines {QStringLiteral("-----")};
    for (int i = 1; i <= 40; ++i) {
        if (i == GarageLine)
            lines << QStringLiteral("Call the garage about the winter tyres");
        else if (i == 3)
            lines << QStringLiteral("^Buy milk");
        else if (i == 4)
            lines << QStringLiteral("\u00B1Café au lait for Élodie");
        else if (i == 5)
            lines << QStringLiteral("Cafe table for the Straße party");
        else
            lines << QStringLiteral("item %1").arg(i);
    }
    return lines;
}

// Builds lines of a time stamp, a dash and a text. One of the forty is the special delivery, so a
// search for "entry" finds 39.
QStringList homeHistory()
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << (i == SpecialHistoryLine ? QStringLiteral("07.03,10:15 - x special delivery")
                                          : QStringLiteral("05.03,14:07 - x entry %1").arg(i));
    return lines;
}

}  // namespace

// Find as the user works it: opened with its keys and menus from the project
// list and the item list, typed into, and left by going to a line or with
// Escape.
class FindScreenTest : public QObject {
    Q_OBJECT

private:
    // Made afresh in init() for each test. The frame's screens work on the store inside it, so it
    // has to outlive the frame.
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Handed to showProjectListWindow() in start() together with the frame; a test may use it only
    // after start() has run.
    ProjectListScreen *list = nullptr;

    // Goes through data, so it can be called only between init() and cleanup().
    Store &store() { return data->store; }

    // Puts the files in place first and shows the window last, so that the project list comes up
    // with both projects already there. Tests that change the held list or the files do so after
    // this call.
    void start()
    {
        writeProjectFiles(data->dir(), QStringLiteral("Home"), homeList());
        // The quotation marks in the last item are part of its text. The phrase rows search for
        // the words between them, using quotation marks of their own in the query.
        writeProjectFiles(data->dir(), QStringLiteral("Work"),
                          {"-----", "Order milk for the office", "Cafe \"Zur Post\" booking"});
        writeBytes(data->path("Home_History.txt"), utf16File(homeHistory()));
        writeBytes(data->path("Work_Archive.txt"), utf16File({"Old milk bottles"}));
        // The order here gives the project numbers the tests use: Home is record 0 and Work is
        // record 1.
        writeBytes(data->path("proj.dat"), projectTableOf({"Home", "Work"}));
        QVERIFY(showProjectListWindow(frame, list, store(), data->settings));
    }

    // Runs step once a screen of type T is on top (and `also` holds).
    template<class T> void whenOnTop(std::function<void(T *)> step, std::function<bool()> also = {})
    {
        // Both functions are kept as copies, so they outlive this call. What a step captures by
        // reference is a local of the test, which is why the tests wait for their steps before
        // they return.
        runOnceWhen(
            this,
            [this, also] {
                // The extra condition tells apart two waiting steps for the same screen type;
                // without it both would run on the first such screen.
                return qobject_cast<T *>(frame->topScreen()) != nullptr && (!also || also());
            },
            [this, step] {
                step(qobject_cast<T *>(frame->topScreen()));
                // A check that failed left its screen open: every loop ends.
                if (QTest::currentTestFailed())
                    frame->closeProgram();
            });
    }

    // Joins each row's text and place as "text | place", in the order shown, so one comparison
    // covers the wording, the place and the sorting.
    static QStringList shownRows(FindScreen *find)
    {
        QStringList shown;
        for (int row = 0; row < find->finder().count(); ++row) {
            const FindRows::RowTexts texts = find->rows()->rowTexts(row);
            shown << texts.text + QStringLiteral(" | ") + texts.place;
        }
        return shown;
    }

    // Types into the field; the first words wait for the files to be read.
    static void type(FindScreen *find, const QString &text)
    {
        // Cleared first because a test may call this several times on the same field, and
        // keyClicks() would otherwise add to the earlier words.
        find->field()->clear();
        QTest::keyClicks(find->field(), text);
        // Waits on both conditions, so that the rows a caller reads next come from finished
        // reading and not from an index that is still missing.
        QTRY_VERIFY(find->finder().isBuilt() && !find->finder().isReading());
    }

private slots:
    void initTestCase()
    {
        // By default Qt ends the application when its last window closes. The frame is closed
        // after every test, and the following tests still need a running event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        // Fixes the scale, so that ScaleX() and ScaleY() give the pixel checks the same distances
        // whatever display the suite runs on.
        pinDisplayDpi(96, 96);
        makeFonts();
    }

    void init()
    {
        // Settings outlast a test, so what an earlier one stored is removed before the new fixture
        // is made.
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
    }

    void cleanup()
    {
        // Let go first, since a test that failed halfway may have left the reading held, and the
        // next line destroys the frame with its screens.
        holdFindReading(false);
        // Destroyed before data, whose store and settings the window was given in start().
        frame.reset();
        data.reset();
        // The style is global and the black row of the highlight test sets it; left on, it would
        // carry over into the next test.
        setBlackStyle(false);
    }

    // Types "entry" in three parts and compares the counts, then moves through the rows while the
    // focus stays in the field. The navigation keys have to reach the rows without changing the
    // text or taking the focus.
    void typingNarrowsAndTheKeysMoveThroughTheRows()
    {
        start();
        bool checked = false;
        whenOnTop<FindScreen>([&](FindScreen *find) {
            QVERIFY(find->field()->hasFocus());
            // Nothing has been read yet: opening the screen does not build the index, the first
            // key does.
            QVERIFY(!find->finder().isBuilt());
            QTest::keyClick(find->field(), Qt::Key_E);
            QTRY_VERIFY(find->finder().isBuilt());
            const int e = find->finder().count();
            // The index exists by now, so the count is read directly after the key, without a
            // wait.
            QTest::keyClick(find->field(), Qt::Key_N);
            const int en = find->finder().count();
            QTest::keyClicks(find->field(), QStringLiteral("try"));
            // Newest first: the history's last line leads.
            QCOMPARE(shownRows(find).first(),
                     QStringLiteral("x entry 39 | Home \u2013 05.03,14:07"));
            // This is strictly fewer because the many "item" lines contain an e but no "en". The
            // next comparison allows equality, since "entry" may find just as many lines as "en".
            QVERIFY(e > en);
            QVERIFY(en >= find->finder().count());
            // Home's history has forty lines, and the special delivery is the one without "entry".
            QCOMPARE(find->finder().count(), 39);
            QCOMPARE(find->rows()->selection(), 0);
            QTest::keyClick(find->field(), Qt::Key_Down);
            QCOMPARE(find->rows()->selection(), 1);
            QTest::keyClick(find->field(), Qt::Key_PageDown);
            // The page step is added to the row reached with Down: with 8 rows to a page, row 1
            // would become row 9.
            QCOMPARE(find->rows()->selection(), 1 + find->rows()->rowsPerPage());
            QVERIFY(find->rows()->firstShown() > 0);
            QTest::keyClick(find->field(), Qt::Key_PageUp);
            // Page Up goes back from 1 + rowsPerPage to row 1, and this key then reaches row 0,
            // with the list scrolled back to its start.
            QTest::keyClick(find->field(), Qt::Key_Up);
            QCOMPARE(find->rows()->selection(), 0);
            QCOMPARE(find->rows()->firstShown(), 0);
            QVERIFY(find->field()->hasFocus());
            QCOMPARE(find->field()->text(), QStringLiteral("entry"));
            // Set after the last check and before the screen closes. A failed QCOMPARE returns
            // from the step early, so the flag stays false and the wait below fails too.
            checked = true;
            QTest::keyClick(find->field(), Qt::Key_Escape);
        });
        // The step above is already waiting when this key opens Find.
        QTest::keyClick(list->rows(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(checked);
        QTRY_COMPARE(frame->topScreen(), list);
        QVERIFY(list->rows()->hasFocus());
    }

    // The files are read on a thread of their own, held here: the screen
    // takes every key meanwhile, says how far the reading is once it lasts
    // beyond a frame, and shows the rows once read. Left while it reads, Find
    // stops it and goes.
    void screenAnswersWhileTheFilesAreRead()
    {
        start();
        // Held before Find opens, so that the reading which the first letter starts cannot finish
        // before the checks below.
        holdFindReading(true);
        // The order of events: 0 the first Find runs, 1 it has been left, 2 the second may run, 3
        // it is being left.
        int step = 0;
        whenOnTop<FindScreen>(
            [&](FindScreen *find) {
                QTest::keyClicks(find->field(), QStringLiteral("gar"));
                QVERIFY(find->finder().isReading());
                // -1 means that no progress line is shown. Directly after the keys that is still
                // so, and the next line waits until the line appears with a progress of 0.
                QCOMPARE(find->rows()->shownReading(), -1);
                QTRY_COMPARE(find->rows()->shownReading(), 0);
                QTest::keyClicks(find->field(), QStringLiteral("age"));
                QCOMPARE(find->field()->text(), QStringLiteral("garage"));
                // Down is pressed while there are no rows; it must change nothing, and the
                // selection is still expected on row 0 once the rows arrive.
                QTest::keyClick(find->field(), Qt::Key_Down);
                QVERIFY(!find->finder().isBuilt());
                QCOMPARE(find->finder().count(), 0);
                // The line says how far it is where the rows go.
                const QImage image = grabImage(find->rows());
                // Counts pixels in the text colour in the left half of the top 40 units. The mask
                // drops the alpha byte, because the comparison is made on plain RGB.
                QVERIFY(pixelsOf(image, QRect(0, 0, image.width() / 2, ScaleY(40)),
                                 currentPalette().text & 0xFFFFFF) > 20);
                holdFindReading(false);
                // No key is pressed after the release. The one row has to come from "garage", the
                // text as it stood when the reading ended, and not from the "gar" that started it.
                QTRY_COMPARE(find->finder().count(), 1);
                QCOMPARE(find->rows()->shownReading(), -1);
                QCOMPARE(
                    shownRows(find),
                    QStringList({"Call the garage about the winter tyres | Home \u2013 list"}));
                QCOMPARE(find->rows()->selection(), 0);
                step = 1;
                QTest::keyClick(find->field(), Qt::Key_Escape);
            },
            [&] { return step == 0; });
        // Registered together with the first step, yet it waits for step 2. Otherwise it would run
        // on the first Find screen as well.
        whenOnTop<FindScreen>(
            [&](FindScreen *find) {
                holdFindReading(true);
                QTest::keyClicks(find->field(), QStringLiteral("milk"));
                QVERIFY(find->finder().isReading());
                // Set before Escape, while the reading is still held: the screen has to close
                // although the files have not been read.
                step = 3;
                QTest::keyClick(find->field(), Qt::Key_Escape);
            },
            [&] { return step == 2; });
        QTest::keyClick(list->rows(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(step, 1);
        QTRY_COMPARE(frame->topScreen(), list);
        // Raised only after the project list is back on top, so the second step can match only a
        // newly opened Find.
        step = 2;
        QTest::keyClick(list->rows(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(step, 3);
        QTRY_COMPARE(frame->topScreen(), list);
        // Let go only after Find has left the top, which shows that leaving did not wait for the
        // release.
        holdFindReading(false);
        // Accepts either outcome: the screen object may be gone already, or still exist with its
        // finder stopped.
        QVERIFY(frame->findChildren<FindScreen *>().isEmpty() ||
                !frame->findChild<FindScreen *>()->finder().isReading());
    }

    // Each row gives a query and the complete list of expected rows in the format of shownRows().
    // The order matters too: matches in Home come before those in Work, and Work's list before its
    // archive.
    void rowsShowWhatMatchesAndWhere_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        const QString homeList = QStringLiteral(" | Home \u2013 list");
        const QString workList = QStringLiteral(" | Work \u2013 list");
        // The item is stored as "^Buy milk" and expected without its mark. The upper-case query
        // shows that case is ignored.
        QTest::newRow("case, done line by its text, then the archive")
            << "MILK"
            << QStringList {"Buy milk" + homeList, "Order milk for the office" + workList,
                            "Old milk bottles | Work \u2013 archive"};
        QTest::newRow("no accent finds both")
            << "cafe"
            << QStringList {"Café au lait for Élodie" + homeList,
                            "Cafe table for the Straße party" + homeList,
                            "Cafe \"Zur Post\" booking" + workList};
        // An accent in the query narrows the search: "Cafe table" no longer matches, while upper
        // and lower case still count as equal.
        QTest::newRow("accent finds that accent")
            << "CAFÉ" << QStringList {"Café au lait for Élodie" + homeList};
        QTest::newRow("ss for ß, words in any order")
            << "party strasse" << QStringList {"Cafe table for the Straße party" + homeList};
        // The outer quotation marks make the words a phrase, which has to occur in this order. The
        // next row turns the words round and expects no match, although both words are in the
        // item.
        QTest::newRow("phrase") << "\"zur post\""
                                << QStringList {"Cafe \"Zur Post\" booking" + workList};
        QTest::newRow("phrase in the other order") << "\"post zur\"" << QStringList {};
    }

    void rowsShowWhatMatchesAndWhere()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        start();
        bool checked = false;
        whenOnTop<FindScreen>([&](FindScreen *find) {
            type(find, query);
            QCOMPARE(shownRows(find), rows);
            checked = true;
            QTest::keyClick(find->field(), Qt::Key_Escape);
        });
        // Opens Find with F3, where other tests use Ctrl+F, so both keys are covered from the
        // project list.
        QTest::keyClick(list->rows(), Qt::Key_F3);
        QTRY_VERIFY(checked);
        QTRY_COMPARE(frame->topScreen(), list);
    }

    void foundTextIsHighlightedAndRowsFollowTheStyle_data()
    {
        QTest::addColumn<bool>("black");
        QTest::newRow("white style") << false;
        QTest::newRow("black style") << true;
    }

    // Changes the query several times before the picture is taken, so that the highlight has to
    // belong to the current text. Then it samples one unselected row in four places: its
    // background, the found words, the text after them and the place below.
    void foundTextIsHighlightedAndRowsFollowTheStyle()
    {
        QFETCH(bool, black);
        start();
        setBlackStyle(black);
        bool checked = false;
        whenOnTop<FindScreen>([&](FindScreen *find) {
            type(find, QStringLiteral("garage"));
            QCOMPARE(find->finder().count(), 1);
            // One more letter makes the only match go away, and Backspace brings it back. The Down
            // after it then meets a list of a single row.
            QTest::keyClicks(find->field(), QStringLiteral("x"));
            QCOMPARE(find->finder().count(), 0);
            QTest::keyClick(find->field(), Qt::Key_Backspace);
            QTest::keyClick(find->field(), Qt::Key_Down);
            type(find, QStringLiteral("item 1"));
            // Row 1 is not selected: its background is the style's.
            FindRows *rows = find->rows();
            const QImage image = grabImage(rows);
            const QRect second = rows->rowRect(1);
            // Sampled two pixels inside the right edge at mid height, clear of the text that
            // starts at the left.
            QCOMPARE(rgbAt(image, second.right() - 2, second.center().y()),
                     (black ? darkPalette : lightPalette).background & 0xFFFFFF);
            // "item 1" is highlighted in the upper half, the place below is not.
            const QFontMetrics metrics(fonts().itemFont);
            const int left = ScaleX(10);
            // Two pixels are left off at the sides and at the top and bottom, so that the edges of
            // the highlight do not decide the result.
            const QRect found(left, second.y() + 2, metrics.horizontalAdvance("item 1") - 2,
                              metrics.height() - 4);
            // The letters cover part of the highlight, so only a minimum is asked for: more pixels
            // than two full lines of the rectangle hold.
            QVERIFY(pixelsOf(image, found, FixedColour::foundText & 0xFFFFFF) > found.width() * 2);
            // Starts two pixels after the measured words, so a highlight that ran on over the rest
            // of the text would be counted here.
            const QRect rest(left + metrics.horizontalAdvance("item 1") + 2, second.y() + 2,
                             ScaleX(20), metrics.height() - 4);
            QCOMPARE(pixelsOf(image, rest, FixedColour::foundText & 0xFFFFFF), 0);
            // Measured up from the bottom of the row, where the place stands, so it does not touch
            // the line of text above.
            const QRect place(left, second.bottom() - ScaleY(12), ScaleX(60), ScaleY(8));
            QCOMPARE(pixelsOf(image, place, FixedColour::foundText & 0xFFFFFF), 0);
            checked = true;
            QTest::keyClick(find->field(), Qt::Key_Escape);
        });
        QTest::keyClick(list->rows(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(checked);
    }

    void goingToAListLineOpensItsPageWithTheRowSelected_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("Enter") << false;
        QTest::newRow("click") << true;
    }

    void goingToAListLineOpensItsPageWithTheRowSelected()
    {
        QFETCH(bool, click);
        start();
        // A copy, not a reference: going to the line changes the live record, and the pass count
        // is compared with the value from before.
        const ProjectRecord before = *store().projectRecord(0);
        bool shown = false;
        whenOnTop<FindScreen>([&](FindScreen *find) {
            // The words stand the other way round in the item, "garage" before "winter", and still
            // lead to the one line.
            type(find, QStringLiteral("winter garage"));
            QCOMPARE(find->finder().count(), 1);
            if (click)
                QTest::mouseClick(find->rows(), Qt::LeftButton, {},
                                  find->rows()->rowRect(0).center());
            else
                QTest::keyClick(find->field(), Qt::Key_Return);
        });
        whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
            QCOMPARE(items->title(), QStringLiteral("Home"));
            // Translates the selected row back to a line of the list, so the check holds however
            // many rows the page has.
            QCOMPARE(rowToLine(store(), items->rows()->selection()), GarageLine);
            QCOMPARE(store().page.selectedRow, items->rows()->selection());
            QVERIFY(store().page.currentPage > 0);
            QCOMPARE(store().projectRecord(0)->currentLine, GarageLine);
            // Jumping to a page is not turning pages: neither the pass count nor the count of
            // actions on the page may change.
            QCOMPARE(store().projectRecord(0)->backlogPasses, before.backlogPasses);
            QCOMPARE(store().page.pageActions, 0);
            shown = true;
            QTest::keyClick(items->rows(), Qt::Key_Escape);
        });
        QTest::keyClick(list->rows(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(shown);
        // One Escape in the item list leads to the project list; Find is not left in between.
        QTRY_COMPARE(frame->topScreen(), list);
    }

    // From the item list its own project comes first; its page moves to the
    // line and the pass goes on as it was. Another project's line shows that
    // list in its place.
    void fromTheItemListOwnProjectFirstAndThePassUntouched()
    {
        start();
        list->rows()->selectRow(0);
        int step = 0;
        whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
            // A value that the test itself sets, to stand for a pass in progress. Finding 2 again
            // after the jump shows that the page moved without starting the count anew.
            store().page.pageActions = 2;
            step = 1;
            QTest::keyClick(items->rows(), Qt::Key_F3);
        });
        whenOnTop<FindScreen>(
            [&](FindScreen *find) {
                // Find has to know the screen it was opened from, since that item list is to be
                // reused for lines of the same project.
                QCOMPARE(find->opener(),
                         qobject_cast<Screen *>(frame->findChild<ItemListScreen *>()));
                type(find, QStringLiteral("milk"));
                QCOMPARE(find->rows()->rowTexts(0).text, QStringLiteral("Buy milk"));
                // The "^" of the stored line arrives as a flag, separate from the text compared
                // above.
                QVERIFY(find->rows()->rowTexts(0).done);
                type(find, QStringLiteral("garage"));
                step = 2;
                QTest::keyClick(find->field(), Qt::Key_Return);
            },
            [&] { return step == 1; });
        // An item list was already on top at the start, so this step must wait for 2 to meet the
        // screen after the jump and not before it.
        whenOnTop<ItemListScreen>(
            [&](ItemListScreen *items) {
                QCOMPARE(rowToLine(store(), items->rows()->selection()), GarageLine);
                QCOMPARE(store().page.pageActions, 2);
                step = 3;
                QTest::keyClick(items->rows(), Qt::Key_F, Qt::ControlModifier);
            },
            [&] { return step == 2; });
        whenOnTop<FindScreen>(
            [&](FindScreen *find) {
                type(find, QStringLiteral("office"));
                step = 4;
                QTest::keyClick(find->field(), Qt::Key_Return);
            },
            [&] { return step == 3; });
        whenOnTop<ItemListScreen>(
            [&](ItemListScreen *items) {
                QCOMPARE(items->title(), QStringLiteral("Work"));
                QCOMPARE(items->project(), 1);
                QCOMPARE(rowToLine(store(), items->rows()->selection()), 1);
                // The title alone is not enough: the text held in the store has to be Work's as
                // well, or the row would be translated against Home's lines.
                QCOMPARE(store().list.textKey, store().keyOf(1));
                step = 5;
                QTest::keyClick(items->rows(), Qt::Key_Escape);
            },
            [&] { return step == 4; });
        QTest::keyClick(list->rows(), Qt::Key_Return);
        // The Escape in the last step must lead straight to the project list. If Home's item list
        // were still open under Work's, the check after this one would fail.
        QTRY_COMPARE(step, 5);
        QTRY_COMPARE(frame->topScreen(), list);
    }

    void goingToAHistoryLineOpensTheViewerAtItsPage()
    {
        start();
        bool shown = false;
        whenOnTop<FindScreen>([&](FindScreen *find) {
            type(find, QStringLiteral("special"));
            QCOMPARE(shownRows(find),
                     QStringList({"x special delivery | Home \u2013 07.03,10:15"}));
            QTest::keyClick(find->field(), Qt::Key_Enter);
        });
        whenOnTop<ViewerScreen>([&](ViewerScreen *viewer) {
            QCOMPARE(viewer->title(), QStringLiteral("Home - History"));
            const ViewerPage &page = viewer->rows()->page();
            QVERIFY(page.rowsPerPage > 0);
            QVERIFY(page.currentPage > 0);
            // Turns page and row back into a line number, so it holds for any page size: with 10
            // rows to a page, page 3 and row 3 give 33.
            QCOMPARE(page.currentPage * page.rowsPerPage + page.selectedRow, SpecialHistoryLine);
            shown = true;
            QTest::keyClick(viewer->rows(), Qt::Key_Escape);
        });
        QTest::keyClick(list->rows(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(shown);
        QTRY_COMPARE(frame->topScreen(), list);
    }

    // Adds an item to the held list without writing it, and expects Find to show it and to lead to
    // it while the file stays as it was.
    void heldListIsFoundWithItsUnsavedChange()
    {
        start();
        list->rows()->selectRow(1);
        int step = 0;
        // Taken before the change, to be compared byte for byte while Find is open.
        const QByteArray onDisk = readBytes(data->path("Work.txt"));
        whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
            addStringToEnd(store(), items->project(), QStringLiteral("Fresh goat cheese"));
            // Makes sure that the change is still pending; otherwise the search might find the
            // item through the file.
            QVERIFY(store().list.listDirty);
            items->refreshListView(items->project());
            step = 1;
            QTest::keyClick(items->rows(), Qt::Key_F, Qt::ControlModifier);
        });
        whenOnTop<FindScreen>(
            [&](FindScreen *find) {
                type(find, QStringLiteral("goat"));
                QCOMPARE(shownRows(find), QStringList({"Fresh goat cheese | Work \u2013 list"}));
                QCOMPARE(readBytes(data->path("Work.txt")), onDisk);
                step = 2;
                QTest::keyClick(find->field(), Qt::Key_Return);
            },
            [&] { return step == 1; });
        whenOnTop<ItemListScreen>(
            [&](ItemListScreen *items) {
                // The selected row is turned into a line and the text read from the store, so the
                // jump is checked against the held list and not against what is painted.
                QCOMPARE(getListItem(store(), *rowToLine(store(), items->rows()->selection())),
                         QStringLiteral("Fresh goat cheese"));
                step = 3;
                QTest::keyClick(items->rows(), Qt::Key_Escape);
            },
            [&] { return step == 2; });
        QTest::keyClick(list->rows(), Qt::Key_Return);
        QTRY_COMPARE(step, 3);
    }

    void changesOnDiskWhileFindIsOpenShowInTheResults()
    {
        start();
        list->followChangesOnDisk();
        // Waits until the follower has nothing pending, so that the files written in start() are
        // not mistaken for the change made below.
        QTRY_VERIFY(!list->diskFollower()->isWaiting());
        bool checked = false;
        whenOnTop<FindScreen>([&](FindScreen *find) {
            type(find, QStringLiteral("goat"));
            QCOMPARE(find->finder().count(), 0);
            writeBytes(data->path("Work_Archive.txt"), utf16File({"Old milk bottles", "A goat"}));
            // No key is pressed after the file is written. The new row has to appear by itself,
            // for the query that is still in the field.
            QTRY_COMPARE(find->finder().count(), 1);
            QCOMPARE(find->rows()->rowTexts(0).place, QStringLiteral("Work \u2013 archive"));
            QCOMPARE(find->field()->text(), QStringLiteral("goat"));
            checked = true;
            QTest::keyClick(find->field(), Qt::Key_Escape);
        });
        QTest::keyClick(list->rows(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(checked);
    }

    // Opens Find twice: through the last entry of the project list's menu, then through the last
    // entry of the item menu. The steps count from 0 to 4 and are all registered before the first
    // opening.
    void menusOpenFind()
    {
        start();
        int step = 0;
        QAction *entry = list->optionsMenu()->actions().last();
        QCOMPARE(entry->text(), findText(FindText::Find));
        whenOnTop<FindScreen>(
            [&](FindScreen *find) {
                step = 1;
                QTest::keyClick(find->field(), Qt::Key_Escape);
            },
            [&] { return step == 0; });
        // The item menu's last entry, from the item list.
        whenOnTop<ItemListScreen>(
            [&](ItemListScreen *items) {
                step = 2;
                // Registered before the Return below opens the menu, so that it is already waiting
                // when the popup appears.
                runOnceWhen(
                    this, [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
                    [] {
                        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                        QCOMPARE(withoutMnemonic(menu->actions().last()->text()),
                                 findText(FindText::Find));
                        // Makes the entry current and confirms it with Return, the way a user
                        // picks it from the keyboard.
                        menu->setActiveAction(menu->actions().last());
                        QTest::keyClick(menu, Qt::Key_Return);
                    });
                QTest::keyClick(items->rows(), Qt::Key_Return);
            },
            [&] { return step == 1; });
        whenOnTop<FindScreen>(
            [&](FindScreen *find) {
                step = 3;
                QTest::keyClick(find->field(), Qt::Key_Escape);
            },
            [&] { return step == 2; });
        whenOnTop<ItemListScreen>(
            [&](ItemListScreen *items) {
                step = 4;
                QTest::keyClick(items->rows(), Qt::Key_Escape);
            },
            [&] { return step == 3; });
        // Starts the first half; the second half begins only when step is 1, with the Return on
        // the project list.
        entry->trigger();
        QTRY_COMPARE(step, 1);
        QTest::keyClick(list->rows(), Qt::Key_Return);
        QTRY_COMPARE(step, 4);
        QTRY_COMPARE(frame->topScreen(), list);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
ZORVANE_TEST_MAIN_WIDGETS(FindScreenTest)
#include "tst_findscreen.moc"
