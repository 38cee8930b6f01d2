/*
 * Opens item list screens on files written by ItemListFixture, drives them with commands, keys and
 * resizes, then compares three things: the paging state in the Store, pixels grabbed from the
 * rows, and the bytes of the list file after closing. The paging tests open at a remembered line
 * and expect a page and row; the closing tests edit the held list text directly and look at what
 * reaches the disk. The last test reruns one item action many times with a different file call
 * failing. Message log, black style and zoom outlive a single test, so they are reset between
 * tests or at the end of the test that changes them.
 */
#include "itemlistfixture.h"
#include "support/faultshim.h"
#include "support/itemplace.h"
#include "support/testmain.h"

#include "core/log.h"
#include "i18n/messagetexts.h"
#include "ui/find/findscreen.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/pagemodel/pagemodel.h"

#include <QDir>
#include <QLineEdit>

using namespace testsupport;

namespace {

// Pixels of the page indicator's corner that show text in red or in a dark colour.
struct IndicatorInk {
    // Both counts are needed: no red alone would also be true of an indicator that was not painted
    // at all, so the text-colour case asks for dark pixels as well.
    int red = 0;
    int dark = 0;
};

// The corner is 30 by 18 units at the bottom right of the rows' image. An indicator wider than
// that spills to the left of it and is not counted here; wideIndicatorIsNotCutOff looks at that
// strip.
IndicatorInk indicatorInk(const QImage &image)
{
    const QRect corner(image.width() - ScaleX(30), image.height() - ScaleY(18), ScaleX(30),
                       ScaleY(18));
    return {pixelsWhere(image, corner, isReddish), pixelsWhere(image, corner, isDark)};
}

}  // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills the table, then its partner runs
// once per table row, with init() and cleanup() around each run. QVERIFY and QCOMPARE return from
// the test function at the first failure, so a reset that must happen regardless belongs in
// cleanup() and not at the end of a test.
class ItemListScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The expected figures below, such as seven rows to a page, are written for one fixed
        // resolution and must not depend on the display the tests run on.
        pinDisplayDpi(96, 96);
        makeFonts();
    }
    // Some tests compare the whole log or its size, so a message left by an earlier test would
    // fail them.
    void init() { messageLog().clear(); }
    // Done here because the review row test switches the style on and may leave early on a failed
    // check; the tests after it expect white backgrounds.
    void cleanup() { setBlackStyle(false); }

    void openingShowsThePageOfTheRememberedLine_data();
    void openingShowsThePageOfTheRememberedLine();
    void workedExamplePaintsMarkerLinesAndIndicator_data();
    void workedExamplePaintsMarkerLinesAndIndicator();
    void doneRowIsStruckThroughInDoneText();
    void reviewRowIsBlackOnTheYellowBoxInBothStyles_data();
    void reviewRowIsBlackOnTheYellowBoxInBothStyles();
    void selectedReviewRowShowsNeitherBoxNorMark();
    void listOfOnlyTheMarkerShowsNoRowsAndNoIndicator();
    void projectThatIsNotARecordShowsNoRows();
    void wideIndicatorIsNotCutOff();
    void refreshListViewLogsItsLine();
    void resizeKeepsTheRowsAndNarrowsTheColumnInLandscape();
    void aNewZoomRepagesTheOpenListAtOnce();
    void closingWritesBackOrDiscards_data();
    void closingWritesBackOrDiscards();
    void doneThatCannotSaveKeepsTheScreenOpen();
    void programClosingWritesTheListBack();
    void closingTheWindowWritesTheOpenListBack();
    void aFailingFileCallLeavesTheItemWhereItWasOrWhereItWent_data();
    void aFailingFileCallLeavesTheItemWhereItWasOrWhereItWent();
};

void ItemListScreenTest::openingShowsThePageOfTheRememberedLine_data()
{
    QTest::addColumn<int>("currentLine");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<int>("storedLine");
    QTest::newRow("line 8: page 1, row 1") << 8 << 1 << 1 << 8;
    QTest::newRow("line 15: page 2, row 4") << 15 << 2 << 4 << 15;
    QTest::newRow("line 20: page 3, row 2") << 20 << 3 << 2 << 20;
    QTest::newRow("line 30 beyond the list: page 0, row 0") << 30 << 0 << 0 << 0;
}

void ItemListScreenTest::openingShowsThePageOfTheRememberedLine()
{
    QFETCH(int, currentLine);
    QFETCH(int, page);
    QFETCH(int, selectedRow);
    QFETCH(int, storedLine);
    ItemListFixture fixture(listLines(10, 23), currentLine);
    Store &store = fixture.store();
    QVERIFY(fixture.open());

    QCOMPARE(store.page.rowsPerPage, 7);
    QCOMPARE(fixture.rows()->rowCount(), 7);
    QCOMPARE(store.page.currentPage, page);
    QCOMPARE(store.page.lastPage, 3);
    QCOMPARE(fixture.rows()->selection(), selectedRow);
    QCOMPARE(store.page.selectedRow, selectedRow);
    // The record is corrected on opening too: a remembered line of 30 is replaced by 0, while a
    // line that exists stays as it was.
    QCOMPARE(fixture.record().currentLine, storedLine);
    QCOMPARE(fixture.screen->project(), 0);
    QVERIFY(fixture.screen->showsProject());
    // Opening at a later page does not count as a page action by the user.
    QCOMPARE(store.page.pageActions, 0);
}

void ItemListScreenTest::workedExamplePaintsMarkerLinesAndIndicator_data()
{
    QTest::addColumn<int>("currentLine");
    QTest::addColumn<int>("rowsShown");
    QTest::addColumn<int>("bottomRedRow");  // -1: none
    QTest::addColumn<int>("topRedRow");
    QTest::addColumn<bool>("redIndicator");
    QTest::newRow("page 0: 1 / 4, text colour") << 0 << 7 << -1 << -1 << false;
    QTest::newRow("page 1: line 9 above the marker, 2 / 4") << 7 << 3 << 2 << -1 << false;
    QTest::newRow("page 2: line 11 below the marker, 3 / 4 red") << 11 << 7 << -1 << 0 << true;
    QTest::newRow("page 3: 4 / 4 red") << 18 << 6 << -1 << -1 << true;
}

void ItemListScreenTest::workedExamplePaintsMarkerLinesAndIndicator()
{
    QFETCH(int, currentLine);
    QFETCH(int, rowsShown);
    QFETCH(int, bottomRedRow);
    QFETCH(int, topRedRow);
    QFETCH(bool, redIndicator);
    ItemListFixture fixture(listLines(10, 23), currentLine);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // The remembered line picks the page, so nothing has to be turned before the grab.
    const QImage image = grabImage(fixture.rows());
    QCOMPARE(store.page.rowsShown, rowsShown);

    const int x = image.width() / 2;
    // Goes over the seven row places and not just the shown ones, so a red line under an empty
    // place is caught as well.
    for (int row = 0; row < 7; ++row) {
        const QRect r = fixture.rows()->rowRect(row);
        // The marker line is two pixels thick. QRect::bottom() is the last pixel row inside the
        // rectangle, so the pair is bottom() and the one above it.
        const bool bottomRed =
            rgbAt(image, x, r.bottom()) == 0xFF0000 && rgbAt(image, x, r.bottom() - 1) == 0xFF0000;
        const bool topRed =
            rgbAt(image, x, r.top()) == 0xFF0000 && rgbAt(image, x, r.top() + 1) == 0xFF0000;
        QCOMPARE(bottomRed, row == bottomRedRow);
        QCOMPARE(topRed, row == topRedRow);
        if (row >= rowsShown) {
            QCOMPARE(rgbAt(image, x, r.center().y()), 0xFFFFFFu);
        }
    }
    const IndicatorInk ink = indicatorInk(image);
    if (redIndicator) {
        QVERIFY(ink.red > 0);
    } else {
        QVERIFY(ink.dark > 0);
        QCOMPARE(ink.red, 0);
    }
}

void ItemListScreenTest::doneRowIsStruckThroughInDoneText()
{
    ItemListFixture fixture(
        {QStringLiteral("-----"), QStringLiteral("open item"), QStringLiteral("^finished item")},
        1);
    QVERIFY(fixture.open());
    const QImage image = grabImage(fixture.rows());
    const QRect doneRow = fixture.rows()->rowRect(1);
    QVERIFY(pixelsOf(image, doneRow, lightPalette.doneText) > 0);
    QCOMPARE(pixelsOf(image, fixture.rows()->rowRect(0), lightPalette.doneText), 0);

    // Selected, it keeps the strike-through but takes the highlight's text colour.
    fixture.rows()->selectRow(1);
    const QImage selected = grabImage(fixture.rows());
    QCOMPARE(pixelsOf(selected, doneRow, lightPalette.doneText), 0);
    // Taken from the widget's own palette, so the check holds whatever highlight colours the
    // platform gives.
    const QRgb highlightText =
        fixture.rows()->palette().color(QPalette::Active, QPalette::HighlightedText).rgb();
    QVERIFY(pixelsOf(selected, doneRow, highlightText) > 0);
}

void ItemListScreenTest::reviewRowIsBlackOnTheYellowBoxInBothStyles_data()
{
    QTest::addColumn<int>("blackStyle");
    QTest::newRow("white style") << 0;
    QTest::newRow("black style") << 1;
}

// The review mark is the plus-minus sign at the start of the line. Another item stands first and
// takes the selection, because a selected review row is painted without its box.
void ItemListScreenTest::reviewRowIsBlackOnTheYellowBoxInBothStyles()
{
    QFETCH(int, blackStyle);
    ItemListFixture fixture({QStringLiteral("selected"), QStringLiteral("\u00B1to review"),
                             QStringLiteral("last"), QStringLiteral("-----")});
    // Set before the screen opens, so that the first painting is already in the wanted style.
    setBlackStyle(blackStyle != 0);
    QVERIFY(fixture.open());
    const QImage image = grabImage(fixture.rows());
    const QRect r = fixture.rows()->rowRect(1);
    const QRgb background = blackStyle ? darkPalette.background : lightPalette.background;
    // The box does not reach the left edge of the row. The mask drops the alpha byte, as rgbAt()
    // values are compared without one.
    QCOMPARE(rgbAt(image, r.left() + ScaleX(1), r.center().y()), background & 0xFFFFFF);
    QCOMPARE(rgbAt(image, r.right() - ScaleX(3), r.top() + ScaleY(2)),
             FixedColour::reviewBox & 0xFFFFFF);
    // With the check before it this pins the top edge: two units down is box, one unit down is
    // still background.
    QCOMPARE(rgbAt(image, r.right() - ScaleX(3), r.top() + ScaleY(1)), background & 0xFFFFFF);
    // The area stays inside the box, since in black style the dark background around it would
    // count as dark text. The two-point QRect includes its second corner, hence the subtracted
    // pixels.
    const QRect box(QPoint(ScaleX(3), r.top() + ScaleY(2)),
                    QPoint(r.width() / 2 - 1, r.bottom() - ScaleY(2) - 1));
    QVERIFY(pixelsWhere(image, box, isDark) > 0);
}

// Two items with the same words, one with the review mark, are grabbed while selected and must
// match pixel for pixel. This also rules out text that is shifted to leave room for a hidden mark.
void ItemListScreenTest::selectedReviewRowShowsNeitherBoxNorMark()
{
    ItemListFixture fixture({QStringLiteral("\u00B1same words"), QStringLiteral("same words"),
                             QStringLiteral("other"), QStringLiteral("-----")},
                            0);
    QVERIFY(fixture.open());
    const QImage marked = grabImage(fixture.rows()).copy(fixture.rows()->rowRect(0));
    fixture.rows()->selectRow(1);
    // Cut out by row, because the two items stand at different heights and only the pictures of
    // the rows themselves can be equal.
    const QImage plain = grabImage(fixture.rows()).copy(fixture.rows()->rowRect(1));
    QCOMPARE(pixelsOf(marked, marked.rect(), FixedColour::reviewBox), 0);
    QCOMPARE(marked, plain);
}

void ItemListScreenTest::listOfOnlyTheMarkerShowsNoRowsAndNoIndicator()
{
    ItemListFixture fixture({QStringLiteral("-----")});
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    const QImage image = grabImage(fixture.rows());
    QCOMPARE(store.page.rowsShown, 0);
    // Counting white pixels against the whole area covers rows, marker lines, selection and
    // indicator in one check: a single pixel of another colour fails it.
    QCOMPARE(pixelsOf(image, image.rect(), 0xFFFFFF), image.width() * image.height());
}

// The screen still opens without a project, but holds no list text, and Done has to finish it
// although there is no list to write.
void ItemListScreenTest::projectThatIsNotARecordShowsNoRows()
{
    ItemListFixture fixture(listLines(2, 5));
    Store &store = fixture.store();
    QVERIFY(fixture.open(NoProject));
    QVERIFY(!fixture.screen->showsProject());
    QCOMPARE(fixture.rows()->rowCount(), 0);
    QVERIFY(!listTextHeld(store));
    fixture.screen->command(CommandDone);
    QVERIFY(fixture.screen->isFinished());
}

void ItemListScreenTest::wideIndicatorIsNotCutOff()
{
    // 700 active items on 7 rows: "1 / 100" is wider than the 30-unit corner.
    ItemListFixture fixture(listLines(0, 700));
    QVERIFY(fixture.open());
    const QImage image = grabImage(fixture.rows());
    const QRect leftOfCorner(image.width() - ScaleX(60), image.height() - ScaleY(18),
                             ScaleX(60) - ScaleX(30), ScaleY(18));
    QVERIFY(pixelsWhere(image, leftOfCorner, isReddish) > 0);
}

void ItemListScreenTest::refreshListViewLogsItsLine()
{
    ItemListFixture fixture(listLines(0, 9), 3);
    setTracing(true);
    QVERIFY(fixture.open());
    fixture.screen->refreshListView(0);
    QVERIFY(readBytes(fixture.logPath()).contains("refreshListView: Proj:0, Page:7, Sel:2\r\n"));
}

// A resize changes the geometry but not the rows per page: at 120 units high, 94 are left below
// the top 26, too few for seven rows of 20, and the page still counts seven. The column leaves 18
// units free when the screen is wider than high and 2 otherwise.
void ItemListScreenTest::resizeKeepsTheRowsAndNarrowsTheColumnInLandscape()
{
    ItemListFixture fixture(listLines(0, 9));
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    QCOMPARE(fixture.rows()->columnWidth(), ScaleX(240) - ScaleX(2));
    fixture.screen->resize(ScaleX(320), ScaleY(120));
    QCOMPARE(store.page.rowsPerPage, 7);
    QCOMPARE(fixture.rows()->rowCount(), 7);
    QCOMPARE(fixture.rows()->columnWidth(), ScaleX(320) - ScaleX(18));
    QCOMPARE(fixture.rows()->geometry(), QRect(0, ScaleY(26), ScaleX(320), ScaleY(120 - 26)));
    fixture.screen->resize(ScaleX(200), ScaleY(300));
    QCOMPARE(fixture.rows()->columnWidth(), ScaleX(200) - ScaleX(2));
}

// The window was made taller by hand, so a zoom step cannot grow it by as
// much: the open list's page holds as many of the larger rows as fit now,
// its selected item still on it and selected, and the pass goes on as it was.
void ItemListScreenTest::aNewZoomRepagesTheOpenListAtOnce()
{
    ItemListFixture fixture(listLines(0, 60), 20);
    Store &store = fixture.store();
    Frame frame;
    frame.setBaseScreen(new Screen);
    frame.resize(ScaleX(240), frame.screen()->availableGeometry().height() - ScaleY(40));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    ItemListScreen screen(store, 0);
    frame.openScreen(&screen);
    QTRY_VERIFY(screen.rows()->rowCount() > 0);
    QTest::keyClick(screen.rows(), Qt::Key_Down);
    const std::optional<int> selected = rowToLine(store, screen.rows()->selection());
    // Asserts a value as well as the line: checkPage dereferences this optional.
    QCOMPARE(selected, 21);
    // Makes the count 1, so that checkPage can tell a count left alone from one reset to 0 or
    // raised by the repaging.
    notePageAction(store);
    const int passes = fixture.record().backlogPasses;
    // Gathers the page size after every zoom change, oldest first: index 0 is the size before
    // zooming, 1 is at 125 percent, 2 at 150. The comparisons further down rely on this order.
    QList<int> rowsPerPage {store.page.rowsPerPage};
    // Run after each zoom change. The page size must be what fits the current height, or one row
    // less, and the selected line, stored line, page actions and passes must be the same as before
    // the zoom.
    const auto checkPage = [&] {
        rowsPerPage << store.page.rowsPerPage;
        const int fit = screen.rows()->height() / ScaleY(20);
        QVERIFY2(
            store.page.rowsPerPage == fit || store.page.rowsPerPage == fit - 1,
            qPrintable(QStringLiteral("%1 rows, %2 fit").arg(store.page.rowsPerPage).arg(fit)));
        QCOMPARE(screen.rows()->rowCount(), store.page.rowsPerPage);
        QCOMPARE(rowToLine(store, screen.rows()->selection()), selected);
        QCOMPARE(store.page.rowsShown, store.page.rowsPerPage);
        QCOMPARE(fixture.record().currentLine, *selected);
        QCOMPARE(store.page.pageActions, 1);
        QCOMPARE(fixture.record().backlogPasses, passes);
    };
    QTest::keyClick(screen.rows(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoomPercent(), 125);
    checkPage();
    // A failed check inside the lambda returns from the lambda alone, so the test has to ask for
    // the failure and stop by itself.
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(screen.rows(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoomPercent(), 150);
    checkPage();
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(screen.rows(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(zoomPercent(), 125);
    checkPage();
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(screen.rows(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(zoomPercent(), ZoomNormal);
    checkPage();
    if (QTest::currentTestFailed())
        return;
    // Larger rows must mean fewer of them at both steps; sizes that merely fitted the height could
    // still be equal if the window had grown along.
    QVERIFY2(rowsPerPage.at(2) < rowsPerPage.at(1) && rowsPerPage.at(1) < rowsPerPage.at(0),
             qPrintable(QStringLiteral("rows per page %1, %2, %3")
                            .arg(rowsPerPage.at(0))
                            .arg(rowsPerPage.at(1))
                            .arg(rowsPerPage.at(2))));
    // Under Find the list takes the zoom too, and the keyboard stays in Find's field.
    FindScreen find(store, &screen);
    frame.openScreen(&find);
    QTRY_VERIFY(find.field()->hasFocus());
    // Three steps up from the normal zoom: 125, 150, 175.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(find.field(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoomPercent(), 175);
    checkPage();
    // Compares 175 percent with the entry before it, taken at the normal zoom.
    QVERIFY(rowsPerPage.last() < rowsPerPage.at(rowsPerPage.size() - 2));
    QVERIFY(find.field()->hasFocus());
    // The screens are local objects declared after the frame and so are destroyed before it; they
    // are closed first, the upper one before the list under it. The zoom goes back to normal in
    // between, while the list can still take the key, for the tests that count on seven rows.
    frame.closeScreen(&find);
    QTest::keyClick(screen.rows(), Qt::Key_0, Qt::ControlModifier);
    frame.closeScreen(&screen);
}

void ItemListScreenTest::closingWritesBackOrDiscards_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("writesBack");
    QTest::newRow("Done (106)") << int(CommandDone) << true;
    QTest::newRow("ok of the top bar (1)") << int(CommandOk) << true;
    QTest::newRow("cancel (2)") << int(CommandCancel) << false;
}

void ItemListScreenTest::closingWritesBackOrDiscards()
{
    QFETCH(int, command);
    QFETCH(bool, writesBack);
    const QStringList lines {QStringLiteral("-----"), QStringLiteral("one"), QStringLiteral("two"),
                             QStringLiteral("three")};
    ItemListFixture fixture(lines, 2);
    Store &store = fixture.store();
    const QByteArray before = readBytes(fixture.listPath());
    QVERIFY(fixture.open());
    store.list.listDirty = 1;
    replaceLineStart(store, 2, DoneMark);

    fixture.screen->command(command);
    QVERIFY(fixture.screen->isFinished());
    QCOMPARE(fixture.screen->result(), command);
    QVERIFY(!listTextHeld(store));
    const QByteArray expected = writesBack
        ? writtenListFile({QStringLiteral("-----"), QStringLiteral("one"), QStringLiteral("three")})
        : before;
    QCOMPARE(readBytes(fixture.listPath()), expected);
}

// A failed save must lose nothing: the screen stays open, the text stays held and the list stays
// dirty, so that a second Done can write it once the way is clear.
void ItemListScreenTest::doneThatCannotSaveKeepsTheScreenOpen()
{
    ItemListFixture fixture({QStringLiteral("-----"), QStringLiteral("one")});
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    store.list.listDirty = 1;
    // The list file's place is taken by a folder: the new file cannot be committed.
    QVERIFY(QFile::remove(fixture.listPath()));
    QVERIFY(QDir().mkdir(fixture.listPath()));

    // Queued before the command, because the message box comes up inside it and nothing after the
    // call would run until the box is answered.
    queueMessageAnswer(QMessageBox::Ok);
    fixture.screen->command(CommandDone);
    QVERIFY(!fixture.screen->isFinished());
    QCOMPARE(messageLog(), QStringList {QStringLiteral("The list could not be saved.")});
    QVERIFY(listTextHeld(store));
    QCOMPARE(store.list.listDirty, 1);

    // Frees the list's path again; rmdir removes only an empty folder, so this also shows that
    // nothing was written into it.
    QVERIFY(QDir().rmdir(fixture.listPath()));
    fixture.screen->command(CommandDone);
    QVERIFY(fixture.screen->isFinished());
    QCOMPARE(readBytes(fixture.listPath()),
             writtenListFile({QStringLiteral("-----"), QStringLiteral("one")}));
}

// The same failure and retry by way of programClosing(): false means the program must not close
// yet, with one message told, and true means the list is written and the screen finished.
void ItemListScreenTest::programClosingWritesTheListBack()
{
    ItemListFixture fixture(
        {QStringLiteral("-----"), QStringLiteral("keep"), QStringLiteral("drop")}, 1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    store.list.listDirty = 1;
    replaceLineStart(store, 2, DoneMark);
    QVERIFY(QFile::remove(fixture.listPath()));
    QVERIFY(QDir().mkdir(fixture.listPath()));
    queueMessageAnswer(QMessageBox::Ok);
    QVERIFY(!fixture.screen->programClosing());
    QCOMPARE(messageLog().size(), 1);

    QVERIFY(QDir().rmdir(fixture.listPath()));
    QVERIFY(fixture.screen->programClosing());
    QVERIFY(fixture.screen->isFinished());
    QVERIFY(!listTextHeld(store));
    QCOMPARE(readBytes(fixture.listPath()),
             writtenListFile({QStringLiteral("-----"), QStringLiteral("keep")}));
}

// The whole path from the window's close button side: frame.close() has to end the open list
// screen and have it write its list.
void ItemListScreenTest::closingTheWindowWritesTheOpenListBack()
{
    ItemListFixture fixture(
        {QStringLiteral("-----"), QStringLiteral("keep"), QStringLiteral("drop")}, 1);
    Store &store = fixture.store();
    Frame frame;
    frame.setBaseScreen(new Screen);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Set up beforehand because openScreen() returns only when the screen is gone. The edit and
    // the close therefore run from the event loop while the list is open.
    QTimer::singleShot(50, [&frame, &store] {
        store.list.listDirty = 1;
        replaceLineStart(store, 2, DoneMark);
        frame.close();
    });
    openScreen<ItemListScreen>(store, 0);
    QVERIFY(frame.isClosing());
    QCOMPARE(readBytes(fixture.listPath()),
             writtenListFile({QStringLiteral("-----"), QStringLiteral("keep")}));
}

// Archive has two possible texts, as the failing call may belong to the archive or to the history;
// the test accepts either one.
void ItemListScreenTest::aFailingFileCallLeavesTheItemWhereItWasOrWhereItWent_data()
{
    QTest::addColumn<int>("command");
    // What a box says when the item stayed: the line that could not be written.
    QTest::addColumn<QStringList>("notChanged");
    const QString history = messageText(MessageText::ItemNotChanged);
    QTest::newRow("Completed") << int(ItemCompleted) << QStringList {history};
    QTest::newRow("Archive") << int(ItemArchive)
                             << QStringList {messageText(MessageText::ItemNotArchived), history};
    QTest::newRow("Rename and move") << int(ItemRenameAndMove) << QStringList {history};
}

// Each file call of an item action and of the write-back as the screen goes
// back made to fail in turn (the fault shim): the item menu is worked with
// keys, every message box is answered with Return, and a list that could not
// be saved is left with Escape once more, as a user would. The item is then in
// the files where it was (and a box said it stayed) or where it went, exactly
// once; a renamed item's new text is at the end of the list exactly when the
// old one went.
void ItemListScreenTest::aFailingFileCallLeavesTheItemWhereItWasOrWhereItWent()
{
    QFETCH(int, command);
    QFETCH(QStringList, notChanged);
    // A renamed and moved item leaves its old text where a completed one goes, so both are looked
    // up as Complete.
    const ItemAction action = command == ItemArchive ? ItemAction::Archive : ItemAction::Complete;
    const QString renamed = QStringLiteral("a renamed");
    struct Outcome {
        // Stays empty when the screen did not open or did not finish; the trial loop treats that
        // as a failure.
        FolderFiles files;
        QStringList told;
        QList<faultshim::Step> steps;
    };
    // One complete user session on a fresh fixture, so trials do not see each other's files. It
    // returns a value, which rules out QVERIFY inside; the results are judged by the caller.
    const auto run = [&](const faultshim::Trial &trial) {
        Outcome outcome;
        ItemListFixture fixture({QStringLiteral("-----"), QStringLiteral("a"), QStringLiteral("b")},
                                1);
        if (!fixture.open())
            return outcome;
        messageLog().clear();
        // Which boxes appear depends on the call that fails, so answers cannot be queued in
        // advance. The timer looks every 10 ms and stops when this run ends.
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [] {
            if (QMessageBox *box = shownMessageBox())
                QTest::keyClick(box, Qt::Key_Return);
        });
        answering.start(10);
        onNextMenu([command](QMenu *menu) { chooseMenuCommand(menu, command); });
        onNextEntryDialog([&renamed](EntryDialog *dialog) {
            dialog->edit()->clear();
            QTest::keyClicks(dialog->edit(), renamed);
            QTest::keyClick(dialog->edit(), Qt::Key_Return);
        });
        // Back is posted: it has run once the screen is finished, or has told
        // that the list could not be saved.
        const auto goBack = [&fixture] {
            // Noted before the key press, so that a message from the item action itself is not
            // mistaken for the answer to Escape.
            const qsizetype told = messageLog().size();
            QTest::keyClick(fixture.rows(), Qt::Key_Escape);
            return QTest::qWaitFor(
                [&] { return fixture.screen->isFinished() || messageLog().size() > told; });
        };
        // Armed after the fixture has written and opened its files, so their calls are not among
        // the steps. Disarmed after the first way back, so that a second Escape meets working file
        // calls.
        faultshim::arm(trial.failAt, trial.error, trial.fault);
        QTest::keyClick(fixture.rows(), Qt::Key_Return);
        const bool back = goBack();
        outcome.steps = faultshim::disarm();
        // Back was answered but the screen is still open: the save failed and was told, so the
        // user leaves once more.
        if (back && !fixture.screen->isFinished())
            goBack();
        // A menu or entry dialog that never came must not leave its helper waiting into the next
        // trial.
        cancelPolls();
        outcome.told = messageLog();
        if (fixture.screen->isFinished())
            outcome.files = folderFiles(fixture.dir());
        return outcome;
    };

    // A failAt of -1 makes no call fail. This run shows that the action works undisturbed and
    // yields the list of file calls from which the trials are built.
    const Outcome reference = run({-1, 0, faultshim::Fault::Error});
    QCOMPARE(reference.told, QStringList());
    QCOMPARE(placeOfItem(reference.files, "Home", action, "a"), WhereItWent);
    QVERIFY(!reference.steps.isEmpty());
    int stayed = 0;
    for (const faultshim::Trial &trial : faultshim::trialsFor(reference.steps)) {
        const Outcome outcome = run(trial);
        const QString place = placeOfItem(outcome.files, "Home", action, "a");
        const QStringList list = utf16Lines(outcome.files.value("Home.txt"));
        const QByteArray where = trial.where() + " (" + reference.steps[trial.failAt].call + " " +
            reference.steps[trial.failAt].target + "): " + place.toUtf8() + ", told " +
            outcome.told.join(" | ").toUtf8();
        QVERIFY2(!outcome.files.isEmpty(), where.constData());
        if (place == WhereItWas) {
            ++stayed;
            // Exactly one message, and it must be one of the texts for an item that stayed:
            // silence or a second box fails.
            QVERIFY2(outcome.told.size() == 1 && notChanged.contains(outcome.told.front()),
                     where.constData());
            QVERIFY2(!list.contains(renamed), where.constData());
        } else {
            QVERIFY2(place == WhereItWent, where.constData());
            // Other messages are allowed here, such as one about the list not being saved, but
            // none may claim that the item stayed.
            for (const QString &text : notChanged)
                QVERIFY2(!outcome.told.contains(text), where.constData());
            if (command == ItemRenameAndMove)
                QVERIFY2(list.count(renamed) == 1 && list.last() == renamed, where.constData());
        }
    }
    qInfo("I/O-error injection: %s from the item menu: %d steps, %d trials, the item stayed in %d",
          QTest::currentDataTag(), int(reference.steps.size()),
          int(faultshim::trialsFor(reference.steps).size()), stayed);
    // Without this the test would also pass if no fault ever hit the moving of the item and the
    // branch for a kept item never ran.
    QVERIFY(stayed > 0);
}

ZORVANE_TEST_MAIN_WIDGETS(ItemListScreenTest)
#include "tst_itemlistscreen.moc"
