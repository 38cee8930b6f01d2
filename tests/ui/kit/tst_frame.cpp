/*
 * Drives a Frame and the screens opened in it with real Qt events and checks layout, input, focus,
 * titles, zoom, message boxes and closing. Each test starts with an empty settings store, a fresh
 * data directory and a new frame holding a recording base screen. runModal blocks in a nested
 * event loop, so a test first queues a step with whileOpen; the step acts and takes readings while
 * the screen is open, then ends it, mostly with finish. The checks largely follow once runModal
 * has returned. Zoom, fonts and the message log outlive a single frame, so they are reset between
 * tests.
 */
#include "app/application.h"
#include "core/log.h"
#include "core/settings.h"
#include "support/eventloop.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/framebars.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/kit/popupmenu.h"
#include "ui/kit/screen.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <memory>
#include <utility>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace {

// A screen that records what reaches it.
class ProbeScreen : public Screen {
public:
    // The title does double duty: besides being shown in the top bar, it is the tag that
    // programClosing writes into the shared order list. Title and floating are fixed here, while
    // the other answers can be changed by a test at any time.
    explicit ProbeScreen(QString title = QStringLiteral("Probe"), bool floating = false)
        : title_(std::move(title)), floating_(floating)
    { }

    QString topBarTitle() const override { return title_; }
    bool showsOkButton() const override { return okButton; }
    SoftKey leftSoftKey() const override { return left; }
    SoftKey rightSoftKey() const override { return right; }
    bool isFloating() const override { return floating_; }
    QString windowName() const override { return name; }
    // Records the id and does not call Screen::command, so the shared commands do not end this
    // screen as they do a PlainScreen. A test that sends CommandOk or CommandDone here still has
    // to call finish itself.
    void command(int id) override
    {
        commands.append(id);
        if (onCommand)
            onCommand(id);
    }
    // Being asked is recorded even when the answer is no. The return value decides whether the
    // close may go on.
    bool programClosing() override
    {
        closingOrder->append(title_);
        return allowsClosing;
    }

    QList<int> commands;
    int keys = 0;
    // Single presses and double clicks are counted apart because Qt delivers the second press of a
    // double click as a double-click event and not as another press.
    int presses = 0;
    int doubleClicks = 0;
    int paints = 0;
    bool okButton = false;
    bool allowsClosing = true;
    QString name;
    SoftKey left;
    SoftKey right;
    std::function<void(int)> onCommand;
    // Lets a test open a screen as the result of a click, which is how a second click can arrive
    // while the new screen is already there.
    std::function<void()> onRelease;
    // Points at the screen's own list until a test sets a shared one, so programClosing needs no
    // null check. Taking the address before ignoredOrder is constructed is fine, as nothing is
    // written through it until later. Several screens given the same list show the order in which
    // they were asked.
    QStringList *closingOrder = &ignoredOrder;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        Screen::paintEvent(event);
    }
    // The input handlers count and stop. QWidget's own would ignore the event and let it travel on
    // to the parent, whereas here it stays accepted.
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubleClicks; }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (onRelease)
            onRelease();
    }

private:
    QString title_;
    bool floating_;
    QStringList ignoredOrder;
};

// A screen that keeps the kit's defaults for Escape and the shared commands,
// with the shared "Done" key and an edit that has the focus.
class PlainScreen : public Screen {
public:
    // With the focus proxy, giving the focus to the screen puts it into the edit, so keys pass
    // through the edit before the screen can see them.
    PlainScreen() : edit(new QLineEdit(this)) { setFocusProxy(edit); }
    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override { return doneSoftKey(QStringLiteral("Ctrl+D")); }

    QLineEdit *edit;
};

// Runs `step` inside the nested loop of the next runModal.
void whileOpen(std::function<void()> step)
{
    // The timer fires as soon as any event loop runs. Call this directly before runModal: a wait
    // or processEvents in between would run the step before the screen is open. Calls may be
    // nested, a step queuing another one and then running a further screen. The step has to bring
    // the screen to an end, or runModal goes on waiting.
    QTimer::singleShot(0, qApp, std::move(step));
}

// Finds a bar's button by its object name. The result is null if there is none by that name, and
// callers use it unchecked.
QToolButton *button(Frame &frame, const char *name)
{
    return frame.findChild<QToolButton *>(QLatin1String(name));
}

}  // namespace

// Qt Test calls init and cleanup around every test function and also around every data row, so no
// row sees the frame, the store or the zoom of the one before.
class FrameTest : public QObject {
    Q_OBJECT

private:
    // The frame's shutdown sequence reads this fixture, so it has to outlive the frame. The order
    // of the two members gives that on destruction, and cleanup keeps to it by hand.
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Handed to the frame in init and not deleted here. The pointer is of use only while that
    // frame lives.
    ProbeScreen *base = nullptr;

    // Runs the application's own shutdown on the fixture. Tests recognise it by two traces:
    // store.dataDir is empty afterwards, and with the log switched on there is a "Shutting
    // down..." line.
    void shutDown() { runShutdownSequence(data->store, data->settings); }

    // The log switched on, as the About screen does.
    void traceOn()
    {
        data->settings.loggingOption = 1;
        setTracing(true);
    }

    // Waiting for exposure makes paints and clicks on the window handle count; waiting for
    // activation is needed for focus and shortcuts. A failed QVERIFY leaves this helper and marks
    // the test as failed, but the caller carries on.
    void showFrame()
    {
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    }

    // What `menu` and a tooltip shown over the frame now measure: the menu's
    // first row's height and its font's pixel size, the tooltip's font's
    // pixel size and its height.
    struct PopupSizes {
        int menuRow = 0;
        int menuFont = 0;
        int tipFont = 0;
        int tipHeight = 0;
    };
    // The menu must have at least one action. It is really shown before it is measured, so that
    // its font and row layout are those the user gets. If a wait fails, the sizes not yet read
    // stay 0, which callers can test for.
    void measurePopups(QMenu &menu, PopupSizes &sizes)
    {
        QAction *entry = menu.actions().constFirst();
        menu.popup(frame->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        sizes.menuRow = menu.actionGeometry(entry).height();
        // QFontInfo gives the pixel size actually used. QFont::pixelSize would be -1 for a font
        // set in points.
        sizes.menuFont = QFontInfo(menu.font()).pixelSize();
        menu.close();
        QToolTip::showText(frame->mapToGlobal(QPoint(20, 20)), QStringLiteral("Tip"), frame.get());
        // Qt shows a tooltip in a top-level label of its own, with no accessor for it, so it is
        // looked up by its object name. The search is repeated at each use because Qt may hide,
        // replace or delete the label in between.
        const auto shownTip = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QStringLiteral("qtooltip_label") && widget->isVisible())
                    return widget;
            }
            // The cast gives both returns the type QWidget *, without which the lambda's return
            // type could not be deduced.
            return static_cast<QWidget *>(nullptr);
        };
        QTRY_VERIFY(shownTip());
        sizes.tipFont = QFontInfo(shownTip()->font()).pixelSize();
        sizes.tipHeight = shownTip()->height();
        QToolTip::hideText();
        // Qt hides a tip after a short delay. Without this wait the next measurement could find
        // the old tip, still at the old zoom.
        QTRY_VERIFY(!shownTip());
    }

private slots:
    void initTestCase()
    {
        // With the display pinned to 96 dpi, the lengths below hold to the pixel on any machine.
        // The fonts are built from the dpi, so they have to come second.
        pinDisplayDpi(96, 96);
        makeFonts();
    }

    void init()
    {
        // The store goes before the frame is made, so that each frame starts as on a first start,
        // without a remembered geometry.
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
        messageLog().clear();
        frame = std::make_unique<Frame>();
        frame->setShutdownSequence([this] { shutDown(); });
        base = new ProbeScreen(QStringLiteral("Base"));
        frame->setBaseScreen(base);
    }

    void cleanup()
    {
        // The zoom belongs to the process and not to the frame, so a test that stopped half-way
        // would hand it to the next one. Setting the percentage alone leaves the fonts as they
        // were, hence makeFonts.
        if (zoomPercent() != ZoomNormal) {
            setZoomPercent(ZoomNormal);
            makeFonts();
        }
        // The frame first: its shutdown sequence uses the data directory fixture.
        frame.reset();
        data.reset();
    }

    void firstStartIs240By320WithBarsAroundTheScreenArea()
    {
        QCOMPARE(frame->size(), QSize(240, 320));
        QCOMPARE(frame->windowTitle(), QStringLiteral("Zorvane"));
        // Two bars of 26 leave 320 - 52 = 268 pixels for the screen, starting at 26. The lower bar
        // starts at 320 - 26 = 294.
        QCOMPARE(frame->screenArea(), QRect(0, 26, 240, 268));
        QCOMPARE(base->geometry(), QRect(0, 26, 240, 268));
        QCOMPARE(frame->findChild<QWidget *>(QStringLiteral("topBar"))->geometry(),
                 QRect(0, 0, 240, 26));
        QCOMPARE(frame->findChild<QWidget *>(QStringLiteral("softKeyBar"))->geometry(),
                 QRect(0, 294, 240, 26));
        // The kit's screen size is the size of the frame, not of the display it stands on.
        QCOMPARE(screenWidth(), 240);
        QCOMPARE(screenHeight(), 320);
    }

    void firstPaintIsToldOnceWhenItIsOver()
    {
        QSignalSpy painted(frame.get(), &Frame::firstPainted);
        int paintsOfTheScreen = 0;
        // Reads the paint count at the very moment the signal comes. A count taken after the wait
        // could not tell whether the screen was painted before or after it.
        const auto counter = QObject::connect(frame.get(), &Frame::firstPainted,
                                              [&] { paintsOfTheScreen = base->paints; });
        QCOMPARE(painted.count(), 0);
        showFrame();
        QTRY_COMPARE(painted.count(), 1);
        // Told after the screen inside was painted, not before.
        QVERIFY(paintsOfTheScreen >= 1);
        // Both the new size and the repaint make the screen paint again, yet the signal must not
        // come a second time.
        frame->resize(300, 300);
        base->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(painted.count(), 1);
        // The lambda refers to a local variable while the frame lives on until cleanup, so the
        // connection has to go before this function returns.
        QObject::disconnect(counter);
    }

    void resizingThePlacesScreensAnew()
    {
        showFrame();
        frame->resize(320, 240);
        // The width is taken over whole, and the height is 240 - 2 * 26 = 188.
        QCOMPARE(base->geometry(), QRect(0, 26, 320, 188));
        QCOMPARE(screenWidth(), 320);
    }

    void modalScreenCoversTheScreenAreaAndReturnsItsResult_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QRect>("area");
        // An ordinary screen gets the area between the bars; a floating one gets the whole frame
        // and so lies under the bars as well.
        QTest::newRow("full screen") << false << QRect(0, 26, 240, 268);
        QTest::newRow("floating screen") << true << QRect(0, 0, 240, 320);
    }

    void modalScreenCoversTheScreenAreaAndReturnsItsResult()
    {
        QFETCH(bool, floating);
        QFETCH(QRect, area);
        showFrame();
        ProbeScreen modal(QStringLiteral("Modal"), floating);
        QRect seen;
        QWidget *atTopBar = nullptr;
        QWidget *atSoftKeys = nullptr;
        whileOpen([&] {
            // The readings are taken while the screen is open, as runModal hides it before
            // returning. The point (120, 5) lies in the top bar and (5, 310) in the soft key bar,
            // which starts at 294. Were a floating screen above the bars, childAt would find the
            // screen or a child of it there.
            seen = modal.geometry();
            atTopBar = frame->childAt(120, 5);
            atSoftKeys = frame->childAt(5, 310);
            QCOMPARE(frame->topScreen(), &modal);
            modal.finish(7);
        });
        QCOMPARE(runModal(&modal), 7);
        QCOMPARE(seen, area);
        // The bars stay above every screen, floating ones too.
        QVERIFY(atTopBar && !modal.isAncestorOf(atTopBar) && atTopBar != &modal);
        QVERIFY(atSoftKeys && !modal.isAncestorOf(atSoftKeys) && atSoftKeys != &modal);
        QCOMPARE(frame->topScreen(), base);
        QVERIFY(modal.isHidden());
    }

    void finishedScreenIsNotShown()
    {
        ProbeScreen modal;
        // The result is set before the screen is opened. No step is queued that could end it, so
        // runModal has to return 3 at once, without entering a loop. The one screen counted
        // afterwards is the base.
        modal.finish(3);
        QCOMPARE(runModal(&modal), 3);
        QVERIFY(modal.isHidden());
        QCOMPARE(frame->openScreenCount(), 1);
    }

    void screensBelowTheTopOneGetNoInput()
    {
        showFrame();
        ProbeScreen modal(QStringLiteral("Modal"), true);
        // The starting value -1 tells "nothing arrived" from "the step did not run".
        int baseKeys = -1;
        int basePresses = -1;
        whileOpen([&] {
            // The first two events are aimed straight at the covered screen, past the usual choice
            // of receiver. The click on the window handle takes the usual way instead: (10, 60)
            // lies in both screens and must reach the one on top.
            QTest::keyClick(base, Qt::Key_A);
            QTest::mouseClick(base, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, QPoint(10, 60));
            QTest::keyClick(&modal, Qt::Key_B);
            baseKeys = base->keys;
            basePresses = base->presses;
            modal.finish(0);
        });
        runModal(&modal);
        QCOMPARE(baseKeys, 0);
        QCOMPARE(basePresses, 0);
        QCOMPARE(modal.keys, 1);
        QCOMPARE(modal.presses, 1);
        // The base takes keys again once the modal is gone, so the block lasts just as long as the
        // screen above it.
        QTest::keyClick(base, Qt::Key_A);
        QCOMPARE(base->keys, 1);
    }

    void focusMovesToTheOpenedScreenAndBack()
    {
        showFrame();
        base->setFocus();
        QCOMPARE(QApplication::focusWidget(), base);
        ProbeScreen modal;
        QWidget *focused = nullptr;
        whileOpen([&] {
            focused = QApplication::focusWidget();
            modal.finish(0);
        });
        runModal(&modal);
        QCOMPARE(focused, &modal);
        QCOMPARE(QApplication::focusWidget(), base);
    }

    // Told once for every other screen on top: one opened over it, the top one
    // finished, or deleted while it was open; never for a mere new layout.
    void topScreenChangeIsToldOnceForEachChange()
    {
        showFrame();
        QSignalSpy changed(frame.get(), &Frame::topScreenChanged);
        ProbeScreen modal;
        ProbeScreen over(QStringLiteral("Over"));
        QList<int> counts;
        whileOpen([&] {
            counts.append(changed.count());
            frame->resize(300, 300);
            counts.append(changed.count());
            whileOpen([&] {
                counts.append(changed.count());
                over.finish(0);
            });
            runModal(&over);
            counts.append(changed.count());
            modal.finish(0);
        });
        runModal(&modal);
        // Opening the modal makes 1, the resize leaves it at 1, opening the second screen makes 2,
        // and its end brings the modal back on top for 3. The fourth comes as the modal itself
        // finishes.
        QCOMPARE(counts, QList<int>({1, 1, 2, 3}));
        QCOMPARE(changed.count(), 4);
        QCOMPARE(frame->topScreen(), base);

        // On the heap because the step deletes it while its own runModal is still running. That
        // call must return CommandCancel without touching the screen again.
        auto *doomed = new ProbeScreen(QStringLiteral("Doomed"));
        whileOpen([&] { delete doomed; });
        QCOMPARE(runModal(doomed), int(CommandCancel));
        // Opening and deletion add two to the four before. The second may arrive through the event
        // loop, hence the retrying check.
        QTRY_COMPARE(changed.count(), 6);
        QCOMPARE(frame->topScreen(), base);
    }

    void topBarShowsTitleAndOkButtonWhereAsked()
    {
        showFrame();
        QToolButton *ok = button(*frame, "okButton");
        QVERIFY(ok->isHidden());
        ProbeScreen modal(QStringLiteral("List"));
        modal.okButton = true;
        bool okShown = false;
        whileOpen([&] {
            // Read before the screen finishes, since the same button serves all screens and is
            // hidden again for the base, which does not ask for it.
            okShown = ok->isVisible();
            QTest::mouseClick(ok, Qt::LeftButton);
            modal.finish(0);
        });
        runModal(&modal);
        QVERIFY(okShown);
        QCOMPARE(modal.commands, QList<int>({CommandOk}));
        QVERIFY(ok->isHidden());
    }

    // The task switcher's name for the window follows the screen on top; a
    // floating one without a name of its own (the entry dialog) keeps the
    // name of the screen under it.
    void windowTitleNamesTheScreenOnTop()
    {
        showFrame();
        ProbeScreen list(QStringLiteral("List"));
        list.name = QStringLiteral("Work");
        ProbeScreen entry(QStringLiteral("Entry"), true);
        ProbeScreen viewer(QStringLiteral("Viewer"));
        viewer.name = QStringLiteral("Work - History");
        QStringList titles;
        whileOpen([&] {
            titles << frame->windowTitle();
            whileOpen([&] {
                titles << frame->windowTitle();
                // The entry is finished here, but its runModal cannot return before this step
                // does. The viewer therefore runs nested inside it and lies directly over the
                // list.
                entry.finish(0);
                whileOpen([&] {
                    titles << frame->windowTitle();
                    // The list gets a new name while it is covered. The title must stay the
                    // viewer's, which is the fourth entry, and show "Home" only after the viewer
                    // has gone. The last entry is the bare program name, because the base has no
                    // name.
                    list.name = QStringLiteral("Home");
                    emit list.softKeysChanged();
                    titles << frame->windowTitle();
                    viewer.finish(0);
                });
                runModal(&viewer);
                titles << frame->windowTitle();
                list.finish(0);
            });
            runModal(&entry);
        });
        runModal(&list);
        titles << frame->windowTitle();
        QCOMPARE(
            titles,
            QStringList({u"Work \u2014 Zorvane"_s, u"Work \u2014 Zorvane"_s,
                         u"Work - History \u2014 Zorvane"_s, u"Work - History \u2014 Zorvane"_s,
                         u"Home \u2014 Zorvane"_s, u"Zorvane"_s}));
    }

    // Each step draws everything as the display's dpi times the step would:
    // the bars, the screen area, the fonts and the window itself, which
    // grows with the zoom as far as the screen has room. Ctrl+= and Ctrl+-
    // go a step, Ctrl+0 back to 100 %, where every length is as before.
    void zoomStepsScaleTheWindowAndEverythingInIt_data()
    {
        QTest::addColumn<int>("zoom");
        // Both ends are included, so the row for ZoomNormal checks that no key press means no
        // change and no signal.
        for (int zoom = ZoomNormal; zoom <= ZoomLargest; zoom += ZoomStep)
            QTest::addRow("%d %%", zoom) << zoom;
    }

    void zoomStepsScaleTheWindowAndEverythingInIt()
    {
        QFETCH(int, zoom);
        showFrame();
        QSignalSpy changed(frame.get(), &Frame::zoomChanged);
        for (int step = ZoomNormal; step < zoom; step += ZoomStep)
            QTest::keyClick(frame.get(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(zoomPercent(), zoom);
        // One signal for each step: 200 % is (200 - 100) / 25 = 4 steps.
        QCOMPARE(changed.count(), (zoom - ZoomNormal) / ZoomStep);

        // At 175 % the dpi is 168 and the window wants 420 x 560. Width and height are limited
        // separately by the room on the desktop, so the expected size holds on a small test
        // display too.
        const int dpi = 96 * zoom / 100;
        const QSize room = frame->screen()->availableGeometry().size();
        QCOMPARE(frame->size(),
                 QSize(std::min(240 * zoom / 100, room.width()),
                       std::min(320 * zoom / 100, room.height())));
        const int bar = scaleByDpi(26, dpi);
        QCOMPARE(Frame::barHeight(), bar);
        QCOMPARE(frame->findChild<QWidget *>(QStringLiteral("topBar"))->geometry(),
                 QRect(0, 0, frame->width(), bar));
        QCOMPARE(frame->findChild<QWidget *>(QStringLiteral("softKeyBar"))->geometry(),
                 QRect(0, frame->height() - bar, frame->width(), bar));
        QCOMPARE(base->geometry(), QRect(0, bar, frame->width(), frame->height() - 2 * bar));
        QCOMPARE(ScaleX(35), scaleByDpi(35, dpi));
        // fontHeight gives a negative height, so the sign is turned to compare it with the font's
        // pixel size.
        QCOMPARE(fonts().itemFont.pixelSize(), -fontHeight(12, dpi));
        QCOMPARE(fonts().statsFont.pixelSize(), -fontHeight(9, dpi));
        // The desktop's font of the bars' buttons grows by as much.
        const qreal desktopPoints = QApplication::font().pointSizeF();
        QCOMPARE(button(*frame, "leftSoftKey")->font().pointSizeF(), desktopPoints * zoom / 100);

        QTest::keyClick(frame.get(), Qt::Key_Minus, Qt::ControlModifier);
        // In the row for 100 % there is no step down left, and the zoom stays where it is.
        QCOMPARE(zoomPercent(), std::max(ZoomNormal, zoom - ZoomStep));
        QTest::keyClick(frame.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(zoomPercent(), ZoomNormal);
        QCOMPARE(Frame::barHeight(), 26);
        QCOMPARE(fonts().itemFont.pixelSize(), -fontHeight(12, 96));
        QCOMPARE(button(*frame, "leftSoftKey")->font(), QApplication::font());
        // No step past the largest.
        frame->setZoom(ZoomLargest);
        frame->zoomBy(1);
        QCOMPARE(zoomPercent(), ZoomLargest);
        frame->setZoom(ZoomNormal);
        QCOMPARE(Frame::barHeight(), 26);
    }

    // Menus and tooltips are windows of their own, which take their class's
    // font and not the frame's: they grow with the zoom all the same, a
    // menu's rows as the list's rows do (a menu made before the zoom
    // changed, as the Options menu is, and one made after), and are back as
    // before at 100 %.
    void menusAndTooltipsFollowTheZoom()
    {
        showFrame();
        QMenu kept(frame.get());
        kept.addAction(QStringLiteral("Entry"));
        PopupSizes normal;
        measurePopups(kept, normal);
        // Zeros would mean that measuring broke off, and the comparisons below would then pass
        // with nothing measured.
        QVERIFY(normal.menuRow > 0 && normal.menuFont > 0 && normal.tipFont > 0);
        // Four steps of 25 lead to 200 %, so every expected size is simply twice the normal one.
        QTest::keyClick(frame.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(frame.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(frame.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(frame.get(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(zoomPercent(), 200);
        PopupSizes zoomed;
        measurePopups(kept, zoomed);
        QMenu made(frame.get());
        made.addAction(QStringLiteral("Entry"));
        PopupSizes madeZoomed;
        measurePopups(made, madeZoomed);
        QCOMPARE(madeZoomed.menuFont, zoomed.menuFont);
        QCOMPARE(madeZoomed.menuRow, zoomed.menuRow);
        // One pixel of play for rounding the font size: 12 pixels may become 23, 24 or 25.
        QVERIFY2(std::abs(zoomed.menuFont - 2 * normal.menuFont) <= 1,
                 qPrintable(QStringLiteral("%1 / %2").arg(zoomed.menuFont).arg(normal.menuFont)));
        QVERIFY2(std::abs(zoomed.tipFont - 2 * normal.tipFont) <= 1,
                 qPrintable(QStringLiteral("%1 / %2").arg(zoomed.tipFont).arg(normal.tipFont)));
        // The style's few pixels of margin stay as they are.
        QVERIFY2(zoomed.menuRow >= 2 * normal.menuRow - 6 && zoomed.menuRow <= 2 * normal.menuRow,
                 qPrintable(QStringLiteral("%1 / %2").arg(zoomed.menuRow).arg(normal.menuRow)));
        QVERIFY2(zoomed.tipHeight >= 2 * normal.tipHeight - 6 &&
                     zoomed.tipHeight <= 2 * normal.tipHeight,
                 qPrintable(QStringLiteral("%1 / %2").arg(zoomed.tipHeight).arg(normal.tipHeight)));
        QTest::keyClick(frame.get(), Qt::Key_0, Qt::ControlModifier);
        PopupSizes again;
        measurePopups(kept, again);
        QCOMPARE(again.menuRow, normal.menuRow);
        QCOMPARE(again.tipFont, normal.tipFont);
    }

    // The menu's Zoom entries, taken with the keys: Larger, Smaller, Normal Size.
    void zoomMenuGoesAStepAndBack()
    {
        showFrame();
        QMenu menu(frame.get());
        menu.addAction(QStringLiteral("Find"));
        addZoomMenu(menu);
        // The argument is the entry's place in the submenu: 0 for Larger, 1 for Smaller, 2 for
        // Normal Size. addZoomMenu appends its entry, so it is the last action, and the Right key
        // opens it.
        const auto choose = [&](int downs) {
            menu.popup(frame->mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            menu.setActiveAction(menu.actions().last());
            QTest::keyClick(&menu, Qt::Key_Right);
            auto *zoom = menu.findChild<QMenu *>(QStringLiteral("zoomMenu"));
            QTRY_VERIFY(zoom->isVisible());
            zoom->setActiveAction(zoom->actions().value(downs));
            QTest::keyClick(zoom, Qt::Key_Return);
            // Return in the submenu closes the whole chain. The next call needs the menu closed
            // before it pops it up again.
            QTRY_VERIFY(!menu.isVisible());
        };
        choose(0);
        QCOMPARE(zoomPercent(), 125);
        // Up to 150 first, so that Smaller gives 125 and can be told from Normal Size, which would
        // lead to 100.
        choose(0);
        choose(1);
        QCOMPARE(zoomPercent(), 125);
        choose(2);
        QCOMPARE(zoomPercent(), ZoomNormal);
    }

    // A first start on a 1280 x 1024 desktop (a panel taking 40 pixels)
    // draws at 175 %: 560 of the 984 pixels, where 200 % would take 640.
    void firstStartPicksTheLargestZoomThatLeavesRoom_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("zoom");
        // The limit is 60 % of the available height: 0.6 * 984 = 590, which 560 keeps to and 640
        // does not.
        QTest::newRow("1280 x 1024") << 320 << 984 << 175;
        // 320 * 1.5 = 480 is exactly 0.6 * 800, so a height equal to the limit still counts as
        // fitting.
        QTest::newRow("exactly 60 % at 150 %") << 320 << 800 << 150;
        // Even 100 % takes more than 60 % here, but the zoom does not go below it. The same floor
        // holds with no height available.
        QTest::newRow("a handheld's screen") << 320 << 320 << 100;
        QTest::newRow("no room at all") << 320 << 0 << 100;
        // The limit is 1260 pixels: 375 % takes 1200, while 400 % would take 1280.
        QTest::newRow("a 4K screen, not past 400 %") << 320 << 2100 << 375;
        QTest::newRow("a very tall one") << 320 << 8000 << 400;
    }

    void firstStartPicksTheLargestZoomThatLeavesRoom()
    {
        QFETCH(int, height);
        QFETCH(int, available);
        QFETCH(int, zoom);
        QCOMPARE(firstStartZoom(height, available), zoom);
    }

    void softKeysSendTheirCommandsByClickAndShortcut()
    {
        showFrame();
        ProbeScreen modal;
        // A soft key may have several shortcuts, parted by semicolons. Each one works by itself,
        // and the tooltip lists them with commas.
        modal.left = {QStringLiteral("Done"), CommandDone, nullptr, QStringLiteral("Ctrl+K; F9")};
        modal.right = {QStringLiteral("Add"), 124, nullptr, {}};
        QString leftText, leftTip;
        bool rightShown = false;
        whileOpen([&] {
            QToolButton *left = button(*frame, "leftSoftKey");
            leftText = left->text();
            leftTip = left->toolTip();
            rightShown = button(*frame, "rightSoftKey")->isVisible();
            QTest::mouseClick(left, Qt::LeftButton);
            QTest::mouseClick(button(*frame, "rightSoftKey"), Qt::LeftButton);
            QTest::keyClick(&modal, Qt::Key_K, Qt::ControlModifier);
            QTest::keyClick(&modal, Qt::Key_F9);
            modal.finish(0);
        });
        runModal(&modal);
        QCOMPARE(leftText, QStringLiteral("Done"));
        QCOMPARE(leftTip, QStringLiteral("Done (Ctrl+K, F9)"));
        QVERIFY(rightShown);
        // In the order sent: click on the left key, click on the right key, Ctrl+K, F9.
        QCOMPARE(modal.commands, QList<int>({CommandDone, 124, CommandDone, CommandDone}));
        // The modal's shortcuts left with it.
        QTest::keyClick(base, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(modal.commands.size(), 4);
        QVERIFY(button(*frame, "leftSoftKey")->isHidden());
    }

    void sharedCommandsFinishAScreenByDefault_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("result");
        QTest::newRow("ok button") << "ok" << int(CommandOk);
        QTest::newRow("Escape in the edit") << "escape" << int(CommandCancel);
        QTest::newRow("Shift+Escape") << "shift escape" << int(CommandCancel);
        QTest::newRow("Done soft key") << "done" << int(CommandDone);
        QTest::newRow("Done shortcut") << "done shortcut" << int(CommandDone);
        // A command that is not shared must leave the screen open. The -1 is then supplied by the
        // test and not by the screen.
        QTest::newRow("another command") << "other" << -1;
    }

    void sharedCommandsFinishAScreenByDefault()
    {
        QFETCH(QString, way);
        QFETCH(int, result);
        showFrame();
        PlainScreen modal;
        QString doneText;
        QString doneTip;
        QWidget *focused = nullptr;
        whileOpen([&] {
            doneText = button(*frame, "leftSoftKey")->text();
            doneTip = button(*frame, "leftSoftKey")->toolTip();
            focused = QApplication::focusWidget();
            // The keys go to the edit, which has the focus in real use, so this also checks that
            // the edit lets Escape and Ctrl+D through.
            if (way == "ok")
                QTest::mouseClick(button(*frame, "okButton"), Qt::LeftButton);
            else if (way == "escape")
                QTest::keyClick(modal.edit, Qt::Key_Escape);
            else if (way == "shift escape")
                QTest::keyClick(modal.edit, Qt::Key_Escape, Qt::ShiftModifier);
            else if (way == "done")
                QTest::mouseClick(button(*frame, "leftSoftKey"), Qt::LeftButton);
            else if (way == "done shortcut")
                QTest::keyClick(modal.edit, Qt::Key_D, Qt::ControlModifier);
            else
                modal.command(124);
            // Ends the loop if the chosen way did not. A way that should have finished the screen
            // then shows up as a wrong result of -1 and not as a test that hangs.
            if (!modal.isFinished())
                modal.finish(-1);
        });
        QCOMPARE(runModal(&modal), result);
        QCOMPARE(focused, modal.edit);
        QCOMPARE(doneText, QStringLiteral("Done"));
        QCOMPARE(doneTip, QStringLiteral("Done (Ctrl+D)"));
    }

    void softKeyWithMenuOpensTheMenuAboveTheKey()
    {
        showFrame();
        QMenu menu;
        QAction *about = menu.addAction(QStringLiteral("About"));
        bool triggered = false;
        connect(about, &QAction::triggered, this, [&] { triggered = true; });
        base->right = {QStringLiteral("Options"), 0, &menu, QStringLiteral("F10")};
        // The base is already on top, so the frame has to be told that its keys changed. A screen
        // that sets its keys before it is opened needs no signal.
        emit base->softKeysChanged();
        QRect menuArea;
        // Has to be queued before the key is sent, because the click on F10 does not return until
        // the menu has closed. The checks right after it rely on that.
        QTimer::singleShot(50, this, [&] {
            menuArea = menu.geometry();
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        QTest::keyClick(base, Qt::Key_F10);
        QVERIFY(triggered);
        // A key with a menu opens the menu and sends no command of its own.
        QVERIFY(base->commands.isEmpty());
        const QRect key(button(*frame, "rightSoftKey")->mapToGlobal(QPoint(0, 0)),
                        button(*frame, "rightSoftKey")->size());
        // QRect::bottom() is the last row inside the rectangle, so one is added to get the first
        // row below the menu, which is where the key begins.
        QCOMPARE(menuArea.bottom() + 1, key.top());
    }

    void secondClickOfTheOpeningDoubleClickDoesNotReachTheNewScreen()
    {
        showFrame();
        ProbeScreen modal;
        int modalPresses = -1;
        int modalDoubleClicks = -1;
        bool opened = false;
        base->onRelease = [&] {
            // Only the first release opens the screen. A later one reaching the base must not open
            // it again.
            if (std::exchange(opened, true))
                return;
            // Put off to the event loop, so that the first click is completely delivered before
            // the new screen opens.
            QTimer::singleShot(0, this, [&] {
                whileOpen([&] {
                    // The second press follows the first click at once: a double click.
                    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
                    // Same spot as the first click, which a double click requires. QTest moves its
                    // clock on after each release to keep clicks apart, which is why it was set
                    // back just before.
                    QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, QPoint(50, 100));
                    QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, QPoint(50, 100));
                    modalPresses = modal.presses;
                    modalDoubleClicks = modal.doubleClicks;
                    modal.finish(0);
                });
                runModal(&modal);
            });
        };
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, QPoint(50, 100));
        // Waits for the change from -1 to 0, so a pass also proves that the second click was sent.
        QTRY_COMPARE(modalPresses, 0);
        QCOMPARE(modalDoubleClicks, 0);
    }

    void closingTheWindowTellsEveryOpenScreenTopFirstAndShutsDownOnce()
    {
        showFrame();
        traceOn();
        QStringList order;
        base->closingOrder = &order;
        ProbeScreen middle(QStringLiteral("Middle"));
        ProbeScreen top(QStringLiteral("Top"));
        middle.closingOrder = &order;
        top.closingOrder = &order;
        int middleResult = -1;
        int topResult = -1;
        whileOpen([&] {
            whileOpen([&] {
                // Neither screen is finished by the test: the close itself must end both nested
                // loops, with the result 0. The second call must not ask the screens again or shut
                // down twice.
                frame->close();
                frame->close();
            });
            topResult = runModal(&top);
            // The inner runModal returns first, and the program has to count as closing by then,
            // so that code after a modal call can tell.
            QVERIFY(programIsClosing());
        });
        middleResult = runModal(&middle);
        QCOMPARE(order, QStringList({"Top", "Middle", "Base"}));
        QVERIFY(programIsClosing());
        QVERIFY(frame->isHidden());
        QCOMPARE(topResult, 0);
        QCOMPARE(middleResult, 0);
        const QByteArray log = readBytes(data->path(QStringLiteral("Zorvane.log")));
        QCOMPARE(log.count("Shutting down..."), 1);
        QVERIFY(data->store.dataDir.isEmpty());
        // Nothing opens once the program is closing.
        ProbeScreen late;
        // No step is queued, so this would wait without end if the screen were really opened.
        QCOMPARE(runModal(&late), 0);
        QVERIFY(late.isHidden());
    }

    void screenThatCannotSaveKeepsTheProgramOpen()
    {
        showFrame();
        ProbeScreen modal;
        modal.allowsClosing = false;
        bool stillOpen = false;
        whileOpen([&] {
            frame->close();
            stillOpen = frame->isVisible() && !programIsClosing();
            modal.finish(0);
        });
        runModal(&modal);
        QVERIFY(stillOpen);
        // The data directory is still set, so the shutdown sequence has not run.
        QVERIFY(!data->store.dataDir.isEmpty());
    }

    void geometryIsRememberedInAnExistingStoreOnly()
    {
        showFrame();
        frame->setGeometry(100, 120, 300, 400);
        frame->rememberGeometry(data->settings);
        // Without a store there is nothing to write to, and remembering the geometry must not
        // create one.
        QVERIFY(!openSettingsKey());

        writeSettingsStore({{SettingsKey::InstallDir, data->dir()}});
        frame->rememberGeometry(data->settings);
        QVERIFY(!openSettingsKey()->value(SettingsKey::Geometry).toByteArray().isEmpty());

        // A second frame stands for the next start of the program and takes its size from the
        // store alone.
        Frame again;
        again.restoreRememberedGeometry();
        QCOMPARE(again.size(), QSize(300, 400));
    }

    void messageBoxTakesTheQueuedAnswerWithoutShowing()
    {
        // With an answer queued, showMessage returns it at once and runs no loop. The text still
        // goes into the message log, which init has emptied.
        queueMessageAnswer(QMessageBox::No);
        const auto answer = showMessage(nullptr, QStringLiteral("Zorvane"), QStringLiteral("Sure?"),
                                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(answer, QMessageBox::No);
        QCOMPARE(messageLog(), QStringList({"Sure?"}));
    }

    void messageBoxWithoutAnswerIsShownOverTheFrame()
    {
        showFrame();
        QWidget *parentSeen = nullptr;
        // Queued before showMessage, which blocks: the timer fires in the box's own loop. No
        // parent is passed, so the frame must be chosen by the kit itself.
        QTimer::singleShot(50, this, [&] {
            QWidget *box = shownMessageBox();
            parentSeen = box ? box->parentWidget() : nullptr;
            if (box)
                QTest::keyClick(box, Qt::Key_Escape);
        });
        showMessage(nullptr, QStringLiteral("Zorvane"), QStringLiteral("Notice"),
                    QMessageBox::Information);
        QCOMPARE(parentSeen, frame.get());
    }

    void closingWhileAMessageBoxIsUpWaitsForTheAnswerAndItsEffect()
    {
        showFrame();
        traceOn();
        QStringList order;
        base->closingOrder = &order;
        // Gives the base a key that would record 7 if a click on it got through while the box is
        // up.
        base->left = Screen::SoftKey {QStringLiteral("Go"), 7, nullptr, QString()};
        emit base->softKeysChanged();
        bool answerApplied = false;
        bool appliedBeforeShutdown = false;
        // Replaces the sequence set in init with one that first notes whether the caller had
        // already acted on the answer.
        frame->setShutdownSequence([&] {
            appliedBeforeShutdown = answerApplied;
            shutDown();
        });
        bool stillOpenWithTheBox = false;
        QTimer::singleShot(50, this, [&] {
            QMessageBox *box = shownMessageBox();
            QVERIFY(box);
            // Since the box is not modal to Qt, Qt would not hold back clicks on the frame. The
            // checks below therefore test the kit's own blocking.
            QVERIFY(!box->isModal());
            frame->close();
            frame->close();
            // The frame takes no input while the box is up, its soft keys included.
            QTest::mouseClick(button(*frame, "leftSoftKey"), Qt::LeftButton);
            stillOpenWithTheBox = frame->isVisible() && !programIsClosing() && box->isVisible();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        const auto answer = showMessage(nullptr, QStringLiteral("Zorvane"), QStringLiteral("Sure?"),
                                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(answer, QMessageBox::Yes);
        QVERIFY(stillOpenWithTheBox);
        QVERIFY(base->commands.isEmpty());
        // The close that was held back must not take effect before showMessage has returned. The
        // caller acts on the answer first, which setting answerApplied stands for, and the close
        // follows from the event loop.
        QVERIFY(!programIsClosing());
        answerApplied = true;

        QTRY_VERIFY(programIsClosing());
        QVERIFY(appliedBeforeShutdown);
        // The two closes during the box lead to one round of asking and one shutdown.
        QCOMPARE(order, QStringList({"Base"}));
        QVERIFY(frame->isHidden());
        const QByteArray log = readBytes(data->path(QStringLiteral("Zorvane.log")));
        QCOMPARE(log.count("Shutting down..."), 1);
    }

    // A termination signal finds nobody to answer: the box takes its Escape
    // answer and the close follows.
    void dismissedBoxTakesItsEscapeAnswerAndTheCloseFollows()
    {
        showFrame();
        QTimer::singleShot(50, this, [this] {
            // Both calls run within the box's loop, so the close comes before showMessage has
            // returned. With Yes and No as buttons, the Escape answer is No.
            dismissShownMessageBoxes();
            frame->close();
        });
        const auto answer = showMessage(nullptr, QStringLiteral("Zorvane"), QStringLiteral("Sure?"),
                                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(answer, QMessageBox::No);
        QTRY_VERIFY(programIsClosing());
    }

    void boxAnsweredWithoutACloseLeavesTheProgramOpen()
    {
        showFrame();
        QTimer::singleShot(50, this, [] {
            if (QMessageBox *box = shownMessageBox())
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const auto answer = showMessage(nullptr, QStringLiteral("Zorvane"), QStringLiteral("Sure?"),
                                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(answer, QMessageBox::No);
        // A close the box held back would be posted as the box goes.
        letPostedEventsRun();
        QVERIFY(!programIsClosing());
        QVERIFY(frame->isVisible());
        // The box is gone too, so a later close would find nothing to wait for.
        QCOMPARE(shownMessageBox(), nullptr);
    }

    // Without a window manager nobody hands the activation back when the box
    // goes, and the frame's shortcuts would stop working.
    void frameIsActiveAgainAfterAMessageBox()
    {
        showFrame();
        QTimer::singleShot(50, this, [] {
            if (QWidget *box = shownMessageBox())
                QTest::keyClick(box, Qt::Key_Escape);
        });
        showMessage(nullptr, QStringLiteral("Zorvane"), QStringLiteral("Notice"),
                    QMessageBox::Information);
        QTRY_COMPARE(QApplication::activeWindow(), frame.get());
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it;
// otherwise the test slots would have no meta-object to be found through.
ZORVANE_TEST_MAIN_WIDGETS(FrameTest)
#include "tst_frame.moc"
