/*
 * Drives a viewer screen in a real window with synthetic keys, clicks and wheel turns, then checks
 * its page state, row geometry and painted pixels. Each case puts a history or archive file on
 * disk, builds the screen over that project and sends input straight to the row list. The project
 * has to outlive the screen, so the screen goes first at every teardown. The row last recorded by
 * Up or Down lives in the test object rather than the screen, so it can carry over from one screen
 * to the next.
 */
#include "viewerfixture.h"

#include "support/pixels.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/viewers/viewerrows.h"
#include "ui/viewers/viewerscreen.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <memory>

using namespace testsupport;

namespace {

// At 96 dpi a screen of 240 x 268 has twelve rows under the header band.
constexpr int Rows = 12;
// 242 pixels: twelve rows of 20 take 240 and leave 2 over. One row at double height therefore
// brings twelve rows to 260, which no longer fits.
constexpr int RowsHeight = 268 - 26;

// The path is joined at compile time, so ZORVANE_TEST_DATA has to be a string literal.
QByteArray fixture(const QString &name)
{
    return readBytes(QStringLiteral(ZORVANE_TEST_DATA "/viewers/") + name);
}

// The alpha byte is masked off because the pixels it is compared with are masked the same way.
QRgb highlight()
{
    return selectionBackground().rgb() & 0xFFFFFF;
}

// Pixels of a band of a selected row that are not the highlight: its text.
int selectedInk(const QImage &image, int top, int bottom)
{
    return pixelsWhere(image, QRect(3, top, 220, bottom - top),
                       [](QRgb pixel) { return (pixel & 0xFFFFFF) != highlight(); });
}

}  // namespace

// Qt Test calls init() and cleanup() around every data row, so each row starts without a screen or
// project and with no recorded row.
class ViewerScreenTest : public QObject {
    Q_OBJECT

private:
    // Declared before the viewer so that it is destroyed after it: members go in reverse order,
    // and the viewer is built on this project's store.
    std::unique_ptr<ProjectOnDisk> project;
    std::unique_ptr<ViewerScreen> viewer;
    // The opener's record of the selected row at the last Up or Down release.
    int lastKeyRow = -1;

    // Project "Home" whose history (or archive) file holds `bytes`, its viewer open.
    ViewerScreen *openOn(ViewerKind kind, const QByteArray &bytes, int heightUnits = 268)
    {
        // The old screen must go before the assignment below destroys the project it was built on.
        viewer.reset();
        project = std::make_unique<ProjectOnDisk>(QStringList {QStringLiteral("-----")});
        // The file gets its bytes before show() builds the screen, so the screen opens on the
        // finished content.
        writeBytes(kind == ViewerKind::History ? project->historyPath() : project->archivePath(),
                   bytes);
        return show(kind, 0, heightUnits);
    }

    // Takes text lines where openOn() takes raw bytes; damaged files need the raw form.
    ViewerScreen *open(ViewerKind kind, const QStringList &lines, int heightUnits = 268)
    {
        return openOn(kind, utf16File(lines), heightUnits);
    }

    // Opens a screen on the project already on disk, leaving its files and lastKeyRow alone, so a
    // test can reopen it. Returns null if the window is not exposed or activated in time, which is
    // why callers wrap it in QVERIFY.
    ViewerScreen *show(ViewerKind kind, int projectIndex, int heightUnits = 268)
    {
        viewer = std::make_unique<ViewerScreen>(project->store(), lastKeyRow, kind, projectIndex);
        viewer->resize(ScaleX(240), ScaleY(heightUnits));
        viewer->show();
        if (!QTest::qWaitForWindowExposed(viewer.get()))
            return nullptr;
        // Keyboard focus needs an active window; without this wait the focus check and key
        // handling would depend on the window system's timing.
        viewer->activateWindow();
        if (!QTest::qWaitForWindowActive(viewer.get()))
            return nullptr;
        return viewer.get();
    }

    ViewerRows *rows() const { return viewer->rows(); }
    const ViewerPage &page() const { return rows()->page(); }
    int selectedLine() const { return viewerLine(page(), page().selectedRow); }

    // Plays a script of keys parted by spaces, each with an optional repeat count: "Right Down*11"
    // sends Right once and Down eleven times. Names are those QKeySequence reads, so "Ctrl+End"
    // carries its modifier.
    void press(const QString &keys)
    {
        for (const QString &token : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = token.split(QLatin1Char('*'));
            const QKeySequence sequence(parts.first());
            const QKeyCombination combination = sequence[0];
            const int times = parts.size() > 1 ? parts.at(1).toInt() : 1;
            // A click is a press and a release. Both are needed, as the selected row is recorded
            // at the release.
            for (int i = 0; i < times; ++i)
                QTest::keyClick(rows(), combination.key(), combination.keyboardModifiers());
        }
    }

    void clickRow(int row)
    {
        QTest::mouseClick(rows(), Qt::LeftButton, {}, rows()->rowRect(row).center());
    }

    // The delta is in Qt's eighths of a degree, 120 to a usual wheel notch; negative turns towards
    // later pages. sendEvent() delivers at once, so the page can be checked right after.
    void turnWheel(int delta)
    {
        const QPointF at(rows()->rect().center());
        QWheelEvent event(at, rows()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows(), &event);
    }

private slots:
    void initTestCase()
    {
        // Screens are closed and destroyed throughout the run; the closing of the last one must
        // not ask the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        // With the display pinned, ScaleX() and ScaleY() leave units equal to pixels, so the tests
        // can compare against plain pixel numbers.
        pinDisplayDpi(96, 96);
        makeFonts();
    }

    // -1 matches no row, so the first Up or Down at the edge of a page only records the row.
    void init() { lastKeyRow = -1; }

    // Runs after a failed check too, so neither a window nor the black style leaks into the next
    // case.
    void cleanup()
    {
        viewer.reset();
        project.reset();
        setBlackStyle(false);
    }

    void titleNamesTheProjectAndTheFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("projectIndex");
        QTest::addColumn<QString>("title");
        QTest::newRow("history") << int(ViewerKind::History) << 0 << "Home - History";
        QTest::newRow("archive") << int(ViewerKind::Archive) << 0 << "Home - Archive";
        QTest::newRow("no row selected") << int(ViewerKind::History) << -1 << "none";
        // The project table has one entry, index 0, so 1 is the first index outside it.
        QTest::newRow("an index outside the table") << int(ViewerKind::Archive) << 1 << "none";
        QTest::newRow("NoProject") << int(ViewerKind::History) << int(NoProject) << "none";
    }

    void titleNamesTheProjectAndTheFile()
    {
        QFETCH(int, kind);
        QFETCH(int, projectIndex);
        project = std::make_unique<ProjectOnDisk>(QStringList {QStringLiteral("-----")});
        // Both files get three lines, so a line count of 0 can only come from the missing project,
        // not from an empty file.
        writeBytes(project->historyPath(), utf16File(historyLines(3)));
        writeBytes(project->archivePath(), utf16File(historyLines(3)));
        QVERIFY(show(ViewerKind(kind), projectIndex));

        QTEST(viewer->title(), "title");
        QCOMPARE(viewer->leftSoftKey().text, QStringLiteral("Done"));
        QCOMPARE(viewer->leftSoftKey().command, int(CommandDone));
        QVERIFY(viewer->showsOkButton());
        QCOMPARE(rows()->geometry(), QRect(0, 26, 240, RowsHeight));
        QCOMPARE(page().rowsPerPage, Rows);
        const bool showsProject = projectIndex == 0;
        QCOMPARE(rows()->lineCount(), showsProject ? 3 : 0);
        // Without a project the keys turn nothing and record nothing.
        press("Down Up");
        // Down selects and records row 1, then Up returns to row 0 and records that.
        QCOMPARE(lastKeyRow, showsProject ? 0 : -1);
    }

    void pagesShowTheirLinesAndTheIndicator_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("linesOnLastPage");
        QTest::newRow("12 lines: one page") << 12 << 0 << 12;
        QTest::newRow("13 lines: two pages, one line on the second") << 13 << 1 << 1;
        // 25 lines fill two pages of twelve and leave one line for page 2; pages count from 0.
        QTest::newRow("25 lines: three pages") << 25 << 2 << 1;
    }

    void pagesShowTheirLinesAndTheIndicator()
    {
        QFETCH(int, lines);
        QFETCH(int, lastPage);
        QFETCH(int, linesOnLastPage);
        QVERIFY(open(ViewerKind::History, historyLines(lines)));
        QCOMPARE(page().lastPage, lastPage);
        QCOMPARE(page().selectedRow, 0);
        QVERIFY(rows()->hasFocus());

        press("End");
        QCOMPARE(page().currentPage, lastPage);
        QCOMPARE(page().rowsShown, linesOnLastPage);
        const QImage image = grabImage(rows());
        // A row that shows a line has text or highlight, so fewer than its 200 x 20 = 4000 pixels
        // are plain background. A blank row must have all 4000.
        const QRgb background = lightPalette.background & 0xFFFFFF;
        for (int row = 0; row < Rows; ++row) {
            // Left of the page indicator's box.
            const QRect inside(0, row * 20, 200, 20);
            const int plain = pixelsOf(image, inside, background);
            if (row < linesOnLastPage)
                QVERIFY2(plain < inside.width() * inside.height(),
                         qPrintable(QString::number(row)));
            else
                QCOMPARE(plain, inside.width() * inside.height());
        }
        // The indicator's box is the bottom right corner, x from 200 and y from 224, which
        // overlaps the last row.
        const QRect box(240 - 40, RowsHeight - 18, 40, 18);
        QVERIFY(pixelsWhere(image, box, isReddish) > 10);
    }

    // Up and Down turn a page only when the row at the page's edge was already recorded by an
    // earlier release. Right and Left turn at once and record nothing.
    void keysTurnPagesAsTheRulesSay_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<int>("selectedRow");
        // Eleven releases leave row 11 both selected and recorded, so the twelfth Down in the next
        // case turns the page.
        QTest::newRow("Down to the last row stays on the page") << 25 << "Down*11" << 0 << 11;
        QTest::newRow("one more Down turns the page") << 25 << "Down*12" << 1 << 0;
        QTest::newRow("Up on row 0 first records, then turns back")
            << 25 << "Right Up Up" << 0 << 11;
        QTest::newRow("a single Up after a turn stays") << 25 << "Right Up" << 1 << 0;
        QTest::newRow("Down past the last line wraps to page 0")
            << 25 << "Right Right Down Down" << 0 << 0;
        QTest::newRow("12 lines: Down on the 12th wraps to row 0") << 12 << "Down*12" << 0 << 0;
        QTest::newRow("Left on page 0 and Right on the last page do nothing")
            << 25 << "Left Right Right Right" << 2 << 0;
        QTest::newRow("Left turns back onto the last row") << 25 << "Right Left" << 0 << 11;
        QTest::newRow("Page Down and Page Up turn like Right and Left")
            << 25 << "PgDown PgDown PgUp" << 1 << 11;
        QTest::newRow("End goes to the last page, Home to the first") << 25 << "End" << 2 << 0;
        QTest::newRow("Home goes back to row 0 of page 0") << 25 << "End Down Home" << 0 << 0;
        // 30 lines are 12 + 12 + 6, so the newest is row 5 of page 2, while plain End would select
        // row 0 there.
        QTest::newRow("Ctrl+End selects the newest line") << 30 << "Ctrl+End" << 2 << 5;
        QTest::newRow("an empty file turns nothing") << 0 << "Down Down Right End" << 0 << 0;
    }

    void keysTurnPagesAsTheRulesSay()
    {
        QFETCH(int, lines);
        QFETCH(QString, keys);
        QVERIFY(open(ViewerKind::History, historyLines(lines)));
        press(keys);
        QTEST(page().currentPage, "currentPage");
        QTEST(page().selectedRow, "selectedRow");
    }

    // A key means what it meant when pressed: Ctrl may come up before End.
    void ctrlEndStaysCtrlEndWhenCtrlComesUpFirst()
    {
        QVERIFY(open(ViewerKind::History, historyLines(30)));
        QTest::keyPress(rows(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyRelease(rows(), Qt::Key_End, Qt::NoModifier);
        QCOMPARE(selectedLine(), 29);
    }

    // The second screen is built with the same lastKeyRow, which neither closing nor opening
    // resets. From a fresh -1, "Right Up" would stay on page 1, as the key table shows.
    void lastKeyRowIsKeptFromOneOpeningToTheNext()
    {
        QVERIFY(open(ViewerKind::Archive, historyLines(25)));
        press("Down Up");
        QCOMPARE(lastKeyRow, 0);
        viewer->command(CommandDone);
        QVERIFY(viewer->isFinished());

        QVERIFY(show(ViewerKind::Archive, 0));
        QCOMPARE(lastKeyRow, 0);
        // Row 0 was recorded at the last opening, so one Up turns back at once.
        press("Right Up");
        QCOMPARE(page().currentPage, 0);
        QCOMPARE(page().selectedRow, Rows - 1);
    }

    void clickSelectsARowThatShowsALine()
    {
        QVERIFY(open(ViewerKind::History, historyLines(13)));
        clickRow(4);
        QCOMPARE(page().selectedRow, 4);
        press("Right");
        // Page 1 holds one line, so row 3 is blank and the click leaves the selection on row 0.
        clickRow(3);
        QCOMPARE(page().selectedRow, 0);
    }

    void wheelTurnsPages()
    {
        QVERIFY(open(ViewerKind::History, historyLines(40)));
        turnWheel(-120);
        turnWheel(-120);
        QCOMPARE(page().currentPage, 2);
        // Half a notch turns nothing but is kept: the second 60 completes 120 and turns one page
        // back, onto its last row.
        turnWheel(60);
        QCOMPARE(page().currentPage, 2);
        turnWheel(60);
        QCOMPARE(page().currentPage, 1);
        QCOMPARE(page().selectedRow, Rows - 1);
    }

    // In the history a wide selected line takes 40 pixels and wraps. Eleven rows then fill the
    // list, 10 x 20 + 40 = 240, so the twelfth gets an empty rectangle.
    void wideSelectedLineGrowsWrappedAndTheLastRowGivesWay()
    {
        QVERIFY(open(ViewerKind::History, historyLines(Rows, {3, 5})));
        clickRow(3);
        QCOMPARE(rows()->expandedRow(), 3);
        QCOMPARE(rows()->rowRect(3), QRect(0, 60, 240, 40));
        QCOMPARE(rows()->rowRect(4).top(), 100);
        QVERIFY(rows()->rowRect(Rows - 1).isEmpty());
        QImage image = grabImage(rows());
        QCOMPARE(rgbAt(image, 120, 98), highlight());
        // Wrapped from the top: text on both of its lines.
        QVERIFY(selectedInk(image, 60, 68) > 0);
        QVERIFY(selectedInk(image, 90, 97) > 0);

        // A second wide line takes the double height over; one row stays out.
        press("Down Down");
        QCOMPARE(rows()->expandedRow(), 5);
        QCOMPARE(rows()->rowRect(3).height(), 20);
        QVERIFY(rows()->rowRect(Rows - 1).isEmpty());

        // A narrow line brings every row back.
        press("Up");
        QCOMPARE(rows()->expandedRow(), -1);
        QCOMPARE(rows()->rowRect(Rows - 1), QRect(0, 220, 240, 20));
        image = grabImage(rows());
        // Row 4 is selected and spans 80 to 99 again, so 98 is highlighted, while 78 belongs to
        // row 3 and is not.
        QCOMPARE(rgbAt(image, 120, 98), highlight());
        QVERIFY(rgbAt(image, 120, 78) != highlight());
    }

    // When the selected line is itself the last one, dropping the last row would hide it, so the
    // first row goes instead. Rows 1 to 10 move up to fill 0 to 199 and row 11 takes 200 to 239.
    void wideLineOnTheLastRowStaysInViewAtTheBottom()
    {
        QVERIFY(open(ViewerKind::History, historyLines(Rows, {Rows - 1})));
        press("Down*11");
        QCOMPARE(page().selectedRow, Rows - 1);
        QCOMPARE(rows()->expandedRow(), Rows - 1);
        // The page's first line gives way; the selected last line is the bottom row.
        QVERIFY(rows()->rowRect(0).isEmpty());
        QCOMPARE(rows()->rowRect(1).top(), 0);
        QCOMPARE(rows()->rowRect(Rows - 1), QRect(0, 200, 240, 40));
        QVERIFY(rows()->rowRect(Rows - 1).bottom() < RowsHeight);
        QCOMPARE(rows()->rowAt(QPoint(10, 5)), 1);
        const QImage image = grabImage(rows());
        QCOMPARE(rgbAt(image, 120, 201), highlight());
        QCOMPARE(rgbAt(image, 120, 238), highlight());
        QVERIFY(selectedInk(image, 230, 237) > 0);

        // Leaving it brings the first line back.
        press("Up");
        QCOMPARE(rows()->rowRect(0), QRect(0, 0, 240, 20));
    }

    // The archive also doubles the height of a wide selected row, but keeps every row and scrolls.
    // The last row then starts at 240, with only 2 of its 20 pixels in view.
    void archiveExpandedRowStaysOneLineAndTakesNoneOut()
    {
        QVERIFY(open(ViewerKind::Archive, historyLines(Rows, {3, Rows - 1})));
        clickRow(3);
        QCOMPARE(rows()->expandedRow(), 3);
        QCOMPARE(rows()->rowRect(3), QRect(0, 60, 240, 40));
        QCOMPARE(rows()->rowRect(Rows - 1), QRect(0, 240, 240, 20));
        // One line, centred: nothing at the top or the bottom of the row.
        const QImage image = grabImage(rows());
        QCOMPARE(selectedInk(image, 60, 68), 0);
        QCOMPARE(selectedInk(image, 90, 97), 0);
        QVERIFY(selectedInk(image, 72, 88) > 0);

        // The expanded last row is scrolled into the list.
        press("Down*8");
        QCOMPARE(rows()->expandedRow(), Rows - 1);
        const QRect last = rows()->rowRect(Rows - 1);
        QCOMPARE(last.height(), 40);
        // The rows need 11 x 20 + 40 = 260 pixels, 18 more than the list has, so the last row
        // moves from 220 up to 202 and ends exactly at 242.
        QCOMPARE(last.top() + last.height(), RowsHeight);
    }

    // A history line longer than its double-height row's two lines ends in an
    // ellipsis there, and its whole text is the row's tooltip; a line the two
    // lines hold is shown whole, without one.
    void cutWrappedRowEndsInAnEllipsis()
    {
        // Row 5 is wide but fits on two lines; it is the counterpart that must not count as cut.
        QStringList lines = historyLines(Rows, {5});
        const QString longest = QStringLiteral("05.03,14:07 - x ") +
            QStringLiteral("a very long item ").repeated(6) + QStringLiteral("end");
        lines[3] = longest;
        QVERIFY(open(ViewerKind::History, lines));
        clickRow(3);
        QCOMPARE(rows()->expandedRow(), 3);
        QVERIFY(rows()->shownRowCut(3));
        const QRect row = rows()->rowRect(3);
        // The tooltip event is sent directly, so the test does not have to wait out the hover
        // delay. Tooltips may appear and vanish a little later, hence the retrying checks.
        QHelpEvent hover(QEvent::ToolTip, row.center(), rows()->mapToGlobal(row.center()));
        QApplication::sendEvent(rows(), &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longest);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // Painted on both lines, the second to its end.
        const QImage image = grabImage(rows());
        QVERIFY(selectedInk(image, 60, 68) > 0);
        QVERIFY(selectedInk(image, 90, 97) > 0);

        press("Down Down");
        QCOMPARE(rows()->expandedRow(), 5);
        QVERIFY(!rows()->shownRowCut(5));
    }

    void indicatorHasEachViewersColour_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("style");
        QTest::newRow("history, white style") << int(ViewerKind::History) << 0;
        QTest::newRow("history, black style") << int(ViewerKind::History) << 1;
        QTest::newRow("archive, white style") << int(ViewerKind::Archive) << 0;
        QTest::newRow("archive, black style") << int(ViewerKind::Archive) << 1;
    }

    void indicatorHasEachViewersColour()
    {
        QFETCH(int, kind);
        QFETCH(int, style);
        // Twenty lines make two pages. One-letter lines stay at the left, so any ink in the
        // indicator's box is the indicator's own.
        QVERIFY(open(ViewerKind(kind), QStringList(20, QStringLiteral("x"))));
        // Set after the screen is open, so the case also covers a style change under an open
        // viewer.
        setBlackStyle(style != 0);  // read at every paint
        const QImage image = grabImage(rows());
        const QRect box(240 - 40, RowsHeight - 18, 40, 18);
        const int red = pixelsWhere(image, box, isReddish);
        const QRgb text = (style ? darkPalette : lightPalette).text & 0xFFFFFF;
        const int inText = pixelsOf(image, box, text);
        // Each viewer is checked both ways: its own colour must be there and the other's must be
        // absent.
        if (ViewerKind(kind) == ViewerKind::History) {
            QVERIFY(red > 10);
            QCOMPARE(inText, 0);
        } else {
            QCOMPARE(red, 0);
            QVERIFY(inText > 10);
            // At the top of its box, and from ScaleX(30) left of the edge.
            QCOMPARE(pixelsOf(image, QRect(240 - 40, RowsHeight - 18, 10, 18), text), 0);
            QCOMPARE(pixelsOf(image, QRect(240 - 30, RowsHeight - 4, 30, 4), text), 0);
        }
    }

    void resizeRecomputesTheRowsAndKeepsThePage()
    {
        QVERIFY(open(ViewerKind::History, historyLines(40)));
        press("Right Right Down");
        QCOMPARE(page().lastPage, 3);
        // 168 - 26 = 142 pixels hold seven whole rows, so 40 lines run to page 5. The page number
        // stays 2 and the selection returns to row 0, so the selected line moves from 25 to 14.
        viewer->resize(240, 168);
        QCOMPARE(page().rowsPerPage, 7);
        QCOMPARE(page().lastPage, 5);
        QCOMPARE(page().currentPage, 2);
        QCOMPARE(page().selectedRow, 0);
        QCOMPARE(selectedLine(), 14);
        // Fewer pages than the page number: the last page.
        viewer->resize(240, 468);
        // 442 pixels hold 22 rows, and 40 lines then need only pages 0 and 1, so page 2 becomes 1.
        QCOMPARE(page().rowsPerPage, 22);
        QCOMPARE(page().currentPage, 1);
        QCOMPARE(rows()->rowRect(21).top(), 420);
    }

    void escapeAndEnterClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(CommandCancel);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(CommandOk);
    }

    void escapeAndEnterClose()
    {
        QFETCH(int, key);
        QVERIFY(open(ViewerKind::History, historyLines(3)));
        // The key goes to the row list, which has the focus, yet it has to close the screen around
        // it.
        QTest::keyClick(rows(), Qt::Key(key));
        QVERIFY(viewer->isFinished());
        QTEST(viewer->result(), "result");
    }

    void oddFilesOpenShowWhatTheyCanAndWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lines");
        QTest::newRow("only the byte-order mark") << fixture("bom_only.txt") << 0;
        QTest::newRow("odd size") << fixture("odd_size.txt") << 2;
        QTest::newRow("lone surrogates") << fixture("lone_surrogates.txt") << 3;
        QTest::newRow("damaged line ends") << fixture("damaged_line_ends.txt") << 4;
        // UTF-16 takes two bytes for each of these letters, so 512 * 1024 of them make 1 MB. The
        // short line after it shows that reading goes on past the long one.
        QTest::newRow("a line of 1 MB")
            << utf16File({QString(512 * 1024, QLatin1Char('w')), QStringLiteral("next")}) << 2;
        QTest::newRow("no file") << QByteArray() << 0;
    }

    void oddFilesOpenShowWhatTheyCanAndWriteNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lines);
        // Empty bytes mean no file at all, so the file is removed rather than written empty. The
        // other cases all have at least their byte-order mark.
        const bool noFile = bytes.isEmpty();
        project = std::make_unique<ProjectOnDisk>(QStringList {QStringLiteral("-----")});
        if (noFile)
            QVERIFY(QFile::remove(project->historyPath()));
        else
            writeBytes(project->historyPath(), bytes);
        // Taken before the screen opens and compared after it closes, so a write at either moment
        // would show. New, hidden and nested files count as well.
        const auto before = folderBytes(project->dir());
        QVERIFY(show(ViewerKind::History, 0));
        QCOMPARE(rows()->lineCount(), lines);

        press("Down Down Ctrl+End Right Down Home");
        clickRow(0);
        const QImage image = grabImage(rows());
        // Rows with text and the indicator only where there are lines.
        const QRect box(240 - 40, RowsHeight - 18, 40, 18);
        // Compares two truths: the indicator must be there with lines and absent without them.
        QCOMPARE(pixelsWhere(image, box, isReddish) > 10, lines > 0);
        if (lines == 0)
            QCOMPARE(pixelsOf(image, image.rect(), lightPalette.background & 0xFFFFFF),
                     image.width() * image.height());
        viewer->command(CommandDone);
        QCOMPARE(folderBytes(project->dir()), before);
    }
};

// Supplies main() for this test class. Q_OBJECT in a .cpp file also needs the moc output included
// after the class.
ZORVANE_TEST_MAIN_WIDGETS(ViewerScreenTest)
#include "tst_viewerscreen.moc"
