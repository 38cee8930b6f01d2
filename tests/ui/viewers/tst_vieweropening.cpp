/*
 * Opens the archive and history viewers through the project list's row menu and checks what they
 * leave behind: the files unchanged, the list's own position intact and the selected row carried
 * on to the next viewer. A test writes its project files first, then calls start(), then chooses
 * from the menu. The menu and the screens run their own event loops, so timers are set before the
 * click and pick up the work from inside. The test then waits for values that those steps record.
 */
#include "viewerfixture.h"

#include "app/application.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/viewers/viewerrows.h"
#include "ui/viewers/viewerscreen.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace testsupport;

// The viewers as the user reaches them: from the project list's row menu.
class ViewerOpeningTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Set by start() and valid while that window lives; a test must call start() before it uses
    // rowCentre() or chooseInRowMenu().
    ProjectListScreen *list = nullptr;

    void start()
    {
        // The project files must be written before this, as the list is built from them. The
        // callback gives the window the shutdown sequence of the real application.
        QVERIFY(showProjectListWindow(frame, list, data->store, data->settings, [this] {
            runShutdownSequence(data->store, data->settings);
        }));
    }

    QPoint rowCentre(int row) const
    {
        ProjectRowView *rows = list->rows();
        // rowRect() is relative to the viewport, while clicks are sent to the window, so the
        // centre is mapped to the frame.
        return rows->viewport()->mapTo(frame.get(), rows->rowRect(row).center());
    }

    // Chooses entry `index` of the row menu of row `row`, then runs `step` once
    // a screen of type T is on top.
    template<typename T> void chooseInRowMenu(int row, int index, std::function<void(T *)> step)
    {
        // Both timers are set up before the click at the end, which may not return while the menu
        // is open. After 100 ms the popup is expected to be there. `index` is an action's position
        // in the menu, where separators count too.
        QTimer::singleShot(100, qApp, [index] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            menu->setActiveAction(menu->actions().at(index));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        auto *poll = new QTimer(this);
        // `step` is copied because it can run after this function has returned. The steps
        // themselves refer to locals of the test, so a caller has to wait for their outcome before
        // it returns.
        connect(poll, &QTimer::timeout, this, [this, poll, step] {
            if (auto *screen = qobject_cast<T *>(frame->topScreen())) {
                // Stopped before the step, which handles events and closes the screen; a further
                // tick could otherwise run it twice.
                poll->stop();
                poll->deleteLater();
                step(screen);
            }
        });
        poll->start(10);
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, rowCentre(row));
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // Done once for all the tests, since none of them changes the dpi. The dpi comes before
        // the fonts, which are made for it.
        pinDisplayDpi(96, 96);
        makeFonts();
    }

    void init()
    {
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
    }

    void cleanup()
    {
        // The frame's screens use the store in `data`, so the frame goes first.
        frame.reset();
        data.reset();
    }

    // `entry` is the position in the row menu: 1 opens the archive, 2 the history. Both ways of
    // confirming and the cancelling one must leave the same state.
    void rowMenuOpensTheViewerOfItsRowAndChangesNothing_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("closeWith");
        QTest::newRow("View Archive, Done") << 1 << "Work - Archive"
                                            << "Done";
        QTest::newRow("View History, ok") << 2 << "Work - History"
                                          << "ok";
        QTest::newRow("View History, Escape") << 2 << "Work - History"
                                              << "Escape";
    }

    void rowMenuOpensTheViewerOfItsRowAndChangesNothing()
    {
        QFETCH(int, entry);
        QFETCH(QString, title);
        QFETCH(QString, closeWith);
        writeProjectFiles(data->dir(), QStringLiteral("Home"), {"-----", "h"});
        writeProjectFiles(data->dir(), QStringLiteral("Work"), {"a", "b", "c", "d", "-----", "e"});
        writeBytes(data->path("Work_History.txt"), utf16File(historyLines(30, {4})));
        writeBytes(data->path("Work_Archive.txt"), utf16File(historyLines(30, {4})));
        start();
        Store &store = data->store;
        // Saved before the folder is recorded, so that whatever opening the window changed is on
        // disk already and is not blamed on the viewer.
        saveProjectData(store);
        list->rows()->selectRow(1);
        // Set in memory after the save. The last part of the test checks that the viewer leaves
        // this position alone.
        store.projectRecord(1)->currentLine = 3;
        const auto before = folderBytes(data->dir());

        QString shownTitle;
        chooseInRowMenu<ViewerScreen>(1, entry, [&](ViewerScreen *viewer) {
            shownTitle = viewer->title();
            ViewerRows *rows = viewer->rows();
            QVERIFY(rows->hasFocus());
            // Moves by row, by page, to the end and back to the first row by mouse, so that the
            // viewer's position really changes before it is closed.
            QTest::keyClick(rows, Qt::Key_Down);
            QTest::keyClick(rows, Qt::Key_Right);
            QTest::keyClick(rows, Qt::Key_End, Qt::ControlModifier);
            QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(0).center());
            if (closeWith == "Done")
                QTest::mouseClick(frame->findChild<QToolButton *>("leftSoftKey"), Qt::LeftButton);
            else if (closeWith == "ok")
                QTest::mouseClick(frame->findChild<QToolButton *>("okButton"), Qt::LeftButton);
            else
                QTest::keyClick(rows, Qt::Key_Escape);
        });
        QTRY_COMPARE(shownTitle, title);
        QTRY_COMPARE(frame->topScreen(), list);
        // Compares the contents of the folder, so a file rewritten with other bytes, added or
        // removed would be noticed.
        QCOMPARE(folderBytes(data->dir()), before);
        // A viewer must not leave a list's text behind in the store.
        QVERIFY(!listTextHeld(store));

        // The list opens on the item it showed before.
        int lineShown = -1;
        QTimer closer;
        // Keeps running until the test ends and closes the item list as soon as it is on top.
        // Started before the key below, which may block while that screen is open.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *items = qobject_cast<ItemListScreen *>(frame->topScreen())) {
                const PageState &page = store.page;
                lineShown = page.currentPage * page.rowsPerPage + page.selectedRow;
                items->command(CommandCancel);
            }
        });
        closer.start(10);
        QTest::keyClick(list->rows(), Qt::Key_Return);
        QTRY_COMPARE(lineShown, 3);
    }

    // The row the last Up or Down left selected is the project list's, kept
    // from one viewer to the next: on row 0 already, one Up turns back a page.
    void theLastKeyRowIsKeptFromOneViewerToTheNext()
    {
        writeProjectFiles(data->dir(), QStringLiteral("Home"), {"-----", "h"});
        // Thirty lines are meant to fill more than one page; without a second page, Right would
        // have nowhere to go in the archive below.
        writeBytes(data->path("Home_History.txt"), utf16File(historyLines(30)));
        writeBytes(data->path("Home_Archive.txt"), utf16File(historyLines(30)));
        start();

        bool recorded = false;
        chooseInRowMenu<ViewerScreen>(0, 2, [&](ViewerScreen *viewer) {
            // Down and then Up end on row 0, so the last row a key selected is 0. That is the
            // value the next viewer has to take over.
            QTest::keyClick(viewer->rows(), Qt::Key_Down);
            QTest::keyClick(viewer->rows(), Qt::Key_Up);
            recorded = viewer->rows()->page().selectedRow == 0;
            QTest::keyClick(viewer->rows(), Qt::Key_Escape);
        });
        QTRY_VERIFY(recorded);
        QTRY_COMPARE(frame->topScreen(), list);

        int page = -1;
        int row = -1;
        // Starts at -2 and not at -1, so that it cannot equal the unset `row` if the step never
        // runs.
        int lastRow = -2;
        chooseInRowMenu<ViewerScreen>(0, 1, [&](ViewerScreen *viewer) {
            // Right leads to page 1. With row 0 kept from the history viewer, Up then leaves the
            // page and lands on the last row of page 0; with 10 rows to a page that is row 9.
            QTest::keyClick(viewer->rows(), Qt::Key_Right);
            QTest::keyClick(viewer->rows(), Qt::Key_Up);
            page = viewer->rows()->page().currentPage;
            row = viewer->rows()->page().selectedRow;
            lastRow = viewer->rows()->page().rowsPerPage - 1;
            QTest::keyClick(viewer->rows(), Qt::Key_Escape);
        });
        // Waiting for `page` is enough: the other two are set straight after it in the same step,
        // so they are ready when the wait ends.
        QTRY_COMPARE(page, 0);
        QCOMPARE(row, lastRow);
        QTRY_COMPARE(frame->topScreen(), list);
    }
};

// Generates main() for this test; the moc include has to follow the class, which is declared in
// this source.
ZORVANE_TEST_MAIN_WIDGETS(ViewerOpeningTest)
#include "tst_vieweropening.moc"
