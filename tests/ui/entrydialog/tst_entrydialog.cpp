/*
 * Drives the one-field entry dialog with simulated key presses, mouse clicks and clipboard pastes,
 * then checks the store, the data directory and the pixels on screen. Every test starts from a new
 * data fixture and a new Frame, with project 0's list loaded. runDialog blocks while the dialog is
 * open, and the test's own steps run as a callback inside that wait. Parameter 0 adds items to
 * project 0's list, and -1 creates a project. A check that fails inside the callback leaves only
 * the callback, so many results are saved in locals and compared once the dialog has closed.
 */
#include "i18n/strings.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/pixels.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/modal.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using testsupport::grabImage;
using testsupport::rgbAt;

namespace {

// A screen under the dialog: white, with one black square at (10, 150) to (60, 200).
class WhiteScreen : public Screen {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The whole rect is filled, whatever the size, while the square uses fixed pixels that are
        // not scaled with the dpi. Tests pick their sample points from these raw numbers.
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(10, 150, 50, 50), Qt::black);
    }
};

// The held list's lines, without the empty line after the last line break.
QStringList listLines(Store &store)
{
    QStringList lines;
    // A line that cannot be read is kept as an empty string, so it shows up as a difference when
    // lists are compared. Only one empty line is dropped at the end; a second one stays visible to
    // the tests.
    for (int line = 0; line < listLineCount(store); ++line)
        lines.append(getListItem(store, line).value_or(QString()));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList projectNames(const Store &store)
{
    QStringList names;
    // projectCount sets the bound here, not the size of the projects container.
    for (int i = 0; i < store.table.projectCount; ++i)
        names.append((*store.table.projects)[i].nameString());
    return names;
}

}  // namespace

// Qt Test runs the private slots as tests. The exceptions are init and cleanup, which run around
// each test and each data row, and the _data slots, which fill the table for the test of the same
// name. Helpers belong in the plain private section, or they would be run as tests too.
class EntryDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void confirmingAddsTheItemExactlyOnce_data();
    void confirmingAddsTheItemExactlyOnce();
    void escapeClosesWithNothingStored_data();
    void escapeClosesWithNothingStored();
    void prefillIsShownForItsOwnOpeningOnly();
    void atMost98UnitsOfTheTextAreTaken();
    void pastedLinesAreCountedAsManyItems_data();
    void pastedLinesAreCountedAsManyItems();
    void dialogSitsBelowTheHeaderBand_data();
    void dialogSitsBelowTheHeaderBand();
    void backgroundShowsTheScreenBehindDimmed();
    void windowGrownBehindTheDialogShowsTheDimmedBackground();
    void newProjectIsCreatedFromTheName();
    void refusedNameKeepsTheDialogOpenWithItsReason_data();
    void refusedNameKeepsTheDialogOpenWithItsReason();
    void emptyNameClosesWithNothingCreated();
    void projectThatCannotBeCreatedKeepsTheDialogOpen();
    void fieldShowsTheFocusRing_data();
    void fieldShowsTheFocusRing();

private:
    // Opens the dialog (showing prefill) and runs act on it once it is shown;
    // a dialog still open after act is cancelled, so a failing test cannot hang.
    int runDialog(int parameter, const std::function<void(EntryDialog *)> &act,
                  const QString &prefill = {});
    void makeFrame(int dpi);
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // store.
    QStringList listLines() { return ::listLines(data->store); }
    QStringList projectNames() const { return ::projectNames(data->store); }

    // Declared before frame so that it outlives it: members are destroyed in reverse order, and
    // the dialog is opened on this fixture's store.
    std::unique_ptr<testsupport::DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Replaced by every makeFrame call, so a pointer kept from before such a call must not be used
    // after it.
    WhiteScreen *base = nullptr;
    // Set once the callback has found an EntryDialog on top. Tests check it afterwards, because
    // unchanged lists alone would also be seen if the dialog had never opened.
    bool actRan = false;
};

void EntryDialogTest::init()
{
    data = std::make_unique<testsupport::DataDirFixture>();
    makeFrame(96);
    getProjectData(data->store, nullptr);
    // The project table is read first, then the list of project 0. A negative result fails init,
    // and Qt Test then skips the test function.
    QVERIFY(getListData(data->store, 0, ListKindList) >= 0);
}

void EntryDialogTest::cleanup()
{
    // The frame goes first, so no window is left when the store is destroyed.
    frame.reset();
    data.reset();
}

void EntryDialogTest::makeFrame(int dpi)
{
    // The old frame is dropped before the display settings change. The dpi must be pinned before
    // makeFonts and the ScaleX and ScaleY calls, as font and window sizes follow from it.
    frame.reset();
    pinDisplayDpi(dpi, dpi);
    makeFonts();
    frame = std::make_unique<Frame>();
    frame->resize(ScaleX(240), ScaleY(320));
    base = new WhiteScreen;
    frame->setBaseScreen(base);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
}

int EntryDialogTest::runDialog(int parameter, const std::function<void(EntryDialog *)> &act,
                               const QString &prefill)
{
    actRan = false;
    // The timer is queued before openScreen blocks, so it fires in the event loop that runs while
    // the dialog is open. Passing the frame as context cancels the call if the frame is destroyed
    // first.
    QTimer::singleShot(0, frame.get(), [this, act] {
        auto *dialog = qobject_cast<EntryDialog *>(frame->topScreen());
        if (!dialog)
            return;
        actRan = true;
        act(dialog);
        // A failed check in act returns to this point. A dialog that act has already closed is not
        // finished again, so its own result is the one returned.
        if (!dialog->isFinished())
            dialog->finish(-100);
    });
    return openScreen<EntryDialog>(data->store, base, parameter, prefill);
}

void EntryDialogTest::confirmingAddsTheItemExactlyOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter in the edit") << "enter" << int(CommandOk);
    QTest::newRow("keypad Enter") << "keypad" << int(CommandOk);
    QTest::newRow("the top bar's ok") << "ok" << int(CommandOk);
    // The soft key reports its own code, unlike the other three ways, so the expected result is
    // part of the row.
    QTest::newRow("the Done soft key") << "done" << int(CommandDone);
}

void EntryDialogTest::confirmingAddsTheItemExactlyOnce()
{
    QFETCH(QString, way);
    QFETCH(int, result);
    const QStringList before = listLines();
    const int openBefore = data->store.projectRecord(0)->openCount;

    const int shown = runDialog(0, [&](EntryDialog *dialog) {
        // The typing goes to whichever widget has the focus, so the edit must have received it on
        // opening, without a click.
        QCOMPARE(QApplication::focusWidget(), dialog->edit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Call the plumber"));
        if (way == "enter") {
            QTest::keyClick(dialog->edit(), Qt::Key_Return);
            // The first Return has already finished the dialog, but act is still running and the
            // dialog still exists. The second Return must not store the item again.
            QTest::keyClick(dialog->edit(), Qt::Key_Return);
        } else if (way == "keypad") {
            QTest::keyClick(dialog->edit(), Qt::Key_Enter, Qt::KeypadModifier);
        } else if (way == "ok") {
            auto *ok = frame->findChild<QToolButton *>(QStringLiteral("okButton"));
            QVERIFY(ok->isVisible());
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::keyClick(dialog->edit(), Qt::Key_Return);
        } else {
            auto *done = frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey"));
            QCOMPARE(done->text(), QStringLiteral("Done"));
            QTest::mouseClick(done, Qt::LeftButton);
        }
    });

    QVERIFY(actRan);
    QCOMPARE(shown, result);
    QCOMPARE(listLines(), before + QStringList {QStringLiteral("Call the plumber")});
    QCOMPARE(data->store.projectRecord(0)->openCount, openBefore + 1);
}

void EntryDialogTest::escapeClosesWithNothingStored_data()
{
    QTest::addColumn<int>("parameter");
    QTest::newRow("new item") << 0;
    QTest::newRow("new project") << -1;
}

void EntryDialogTest::escapeClosesWithNothingStored()
{
    QFETCH(int, parameter);
    const QStringList lines = listLines();
    const QStringList names = projectNames();

    const int shown = runDialog(
        parameter,
        [&](EntryDialog *dialog) {
            // With the prefill the edit now holds "Renamed item Garden", so Escape has real text
            // to discard. In the new project row, that text is the file name checked for below.
            QTest::keyClicks(dialog->edit(), QStringLiteral(" Garden"));
            QTest::keyClick(dialog->edit(), Qt::Key_Escape);
        },
        QStringLiteral("Renamed item"));

    QVERIFY(actRan);
    QCOMPARE(shown, int(CommandCancel));
    QCOMPARE(listLines(), lines);
    QCOMPARE(projectNames(), names);
    QVERIFY(!QFile::exists(data->path(QStringLiteral("Renamed item Garden.txt"))));
}

void EntryDialogTest::prefillIsShownForItsOwnOpeningOnly()
{
    runDialog(
        0,
        [&](EntryDialog *dialog) {
            QCOMPARE(dialog->edit()->text(), QStringLiteral("Water the plants"));
            // End puts the cursor behind the prefill, so the typed text is appended wherever the
            // cursor or a selection was.
            QTest::keyClick(dialog->edit(), Qt::Key_End);
            QTest::keyClicks(dialog->edit(), QStringLiteral(" today"));
            QTest::keyClick(dialog->edit(), Qt::Key_Return);
        },
        QStringLiteral("Water the plants"));
    QCOMPARE(listLines().last(), QStringLiteral("Water the plants today"));

    // The next opening starts empty.
    QString shownText = QStringLiteral("unset");
    runDialog(0, [&](EntryDialog *dialog) {
        shownText = dialog->edit()->text();
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QCOMPARE(shownText, QString());
}

void EntryDialogTest::atMost98UnitsOfTheTextAreTaken()
{
    QString typed;
    for (int i = 0; i < 120; ++i)
        typed.append(QChar(u'a' + i % 26));
    runDialog(0, [&](EntryDialog *dialog) {
        QTest::keyClicks(dialog->edit(), typed);
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
    });
    // The letters repeat from a to z, so the 98 units kept end with the one at index 97, a "t" (97
    // = 3 * 26 + 19). A cut one unit off would change the end of the item.
    QCOMPARE(listLines().last(), typed.left(98));

    // A surrogate pair across the limit is not split.
    const QString prefill = QString(97, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600");
    runDialog(
        0, [&](EntryDialog *dialog) { QTest::keyClick(dialog->edit(), Qt::Key_Return); }, prefill);
    QCOMPARE(listLines().last(), QString(97, QLatin1Char('x')));
}

void EntryDialogTest::pastedLinesAreCountedAsManyItems_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("three lines") << "Milk\nBread\nEggs" << QStringList {"Milk", "Bread", "Eggs"};
    QTest::newRow("CR LF, blank lines and a last line end") << "Milk\r\n\r\nBread\r\n"
                                                            << QStringList {"Milk", "Bread"};
    // The mark is stored behind a blank, which keeps the line an open item: both pasted lines must
    // raise the open count.
    QTest::newRow("a line that begins with the done mark")
        << "^Up\nDown" << QStringList {" ^Up", "Down"};
}

void EntryDialogTest::pastedLinesAreCountedAsManyItems()
{
    QFETCH(QString, clip);
    QFETCH(QStringList, items);
    const QStringList before = listLines();
    const int openBefore = data->store.projectRecord(0)->openCount;
    QGuiApplication::clipboard()->setText(clip);

    runDialog(0, [&](EntryDialog *dialog) {
        QTest::keyClick(dialog->edit(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
    });

    QCOMPARE(listLines(), before + items);
    QCOMPARE(data->store.projectRecord(0)->openCount, openBefore + items.size());
    // The count held with the loaded list has to move together with the open count in the project
    // record.
    QCOMPARE(data->store.list.listItemCount, openBefore + items.size());
}

void EntryDialogTest::dialogSitsBelowTheHeaderBand_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("top");
    QTest::newRow("96 dpi") << 96 << 57;
    QTest::newRow("192 dpi") << 192 << 114;
}

void EntryDialogTest::dialogSitsBelowTheHeaderBand()
{
    QFETCH(int, dpi);
    QFETCH(int, top);
    // Replaces the 96 dpi frame from init, since the dpi has to be pinned before the frame is
    // built.
    makeFrame(dpi);
    runDialog(0, [&](EntryDialog *dialog) {
        // dialogRect is in the dialog's own coordinates; adding the dialog's origin within the
        // frame makes it comparable with the expected top.
        const QRect inFrame = dialog->dialogRect().translated(dialog->mapTo(frame.get(), QPoint()));
        QCOMPARE(inFrame.top(), top);
        QCOMPARE(inFrame.size(), QSize(ScaleX(201), ScaleY(57)));
        // Whole pixels cannot always centre exactly. A width of 201 in 240 leaves 39, so the left
        // edge is 19 or 20 and the centre 119 or 120, against 120.
        QVERIFY(std::abs(inFrame.center().x() - frame->width() / 2) <= 1);
        const QRect edit(dialog->edit()->mapTo(frame.get(), QPoint()), dialog->edit()->size());
        QVERIFY(inFrame.contains(edit));
        QCOMPARE(edit.top(), top + ScaleY(15));
        // The font size does not exactly double with the dpi, so both values are written out
        // instead of being scaled.
        QCOMPARE(dialog->edit()->font().pixelSize(), dpi == 96 ? 16 : 33);
        QCOMPARE(int(dialog->edit()->font().weight()), 600);
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QVERIFY(actRan);
}

void EntryDialogTest::backgroundShowsTheScreenBehindDimmed()
{
    // The first point lies outside the black square and the second inside it. Both are checked
    // undimmed first, so the later colours can be traced to a known white and black.
    const QPoint whiteSpot = base->mapTo(frame.get(), QPoint(200, 220));
    const QPoint blackSpot = base->mapTo(frame.get(), QPoint(30, 170));
    const QImage before = grabImage(frame.get());
    QCOMPARE(rgbAt(before, whiteSpot), QRgb(0xFFFFFF));
    QCOMPARE(rgbAt(before, blackSpot), QRgb(0x000000));

    QImage during;
    runDialog(0, [&](EntryDialog *dialog) {
        during = grabImage(frame.get());
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QVERIFY(actRan);
    // Both values fit one fifth of the screen's colour plus a fixed 144: black gives 0 + 144 =
    // 0x90, and white gives 51 + 144 = 0xC3.
    QCOMPARE(rgbAt(during, whiteSpot), QRgb(0xC3C3C3));
    QCOMPARE(rgbAt(during, blackSpot), QRgb(0x909090));
}

void EntryDialogTest::windowGrownBehindTheDialogShowsTheDimmedBackground()
{
    QImage grown;
    runDialog(0, [&](EntryDialog *dialog) {
        frame->resize(frame->width() + 100, frame->height() + 100);
        grown = grabImage(frame.get());
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QVERIFY(actRan);
    // The frame keeps its new size after the dialog closes, so 20 pixels from the right edge lies
    // within the 100 pixels that were added.
    QCOMPARE(rgbAt(grown, QPoint(frame->width() - 20, frame->height() / 2)), QRgb(0xC3C3C3));
    QCOMPARE(rgbAt(grown, QPoint(20, 180)), QRgb(0x909090));  // the old picture stays
}

void EntryDialogTest::newProjectIsCreatedFromTheName()
{
    const QStringList names = projectNames();
    const int shown = runDialog(-1, [&](EntryDialog *dialog) {
        QTest::keyClicks(dialog->edit(), QStringLiteral("Garden"));
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
        // A second Return on the finished dialog must neither create the project twice nor change
        // the result.
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
    });
    QCOMPARE(shown, int(CommandOk));
    QCOMPARE(projectNames(), names + QStringList {QStringLiteral("Garden")});
    QVERIFY(QFile::exists(data->path(QStringLiteral("Garden.txt"))));
}

void EntryDialogTest::refusedNameKeepsTheDialogOpenWithItsReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("reason");
    // The name differs from the existing "Home" only in case and still counts as taken.
    QTest::newRow("existing project, other case") << "home" << 0 << "This project already exists.";
    QTest::newRow("colon") << "a:b" << 0 << "Not allowed: < > : \" / \\ | ? *";
    QTest::newRow("device name") << "CON" << 0 << "This name is reserved.";
    QTest::newRow("trailing dot") << "Trip." << 0 << "No dot or blank at the end.";
    QTest::newRow("German") << "Trip " << 1 << "Endet auf Punkt oder Leerzeichen.";
    QTest::newRow("Italian") << "Work" << 2 << "Questo progetto esiste già.";
    QTest::newRow("French") << "lg_DE" << 3 << "Ce nom est réservé.";
    // A language number without texts of its own falls back to the English reason.
    QTest::newRow("unknown language") << "Work" << 7 << "This project already exists.";
    QTest::newRow("leading blank, German") << " Trip" << 1 << "Kein Leerzeichen am Anfang.";
}

void EntryDialogTest::refusedNameKeepsTheDialogOpenWithItsReason()
{
    QFETCH(QString, name);
    QFETCH(int, language);
    QFETCH(QString, reason);
    setInterfaceLanguage(language, data->dir());
    const QStringList names = projectNames();

    QString shownReason;
    bool stayedOpen = false;
    bool reasonUnderEdit = false;
    bool reasonGoneWhenEditing = false;
    const int shown = runDialog(-1, [&](EntryDialog *dialog) {
        QTest::keyClicks(dialog->edit(), name);
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
        stayedOpen = !dialog->isFinished();
        shownReason = dialog->refusal();
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("entryRefusal"));
        // The reason must sit below the edit and fit on one line. With a font height of 14 and a
        // margin of 2, for instance, the limit is 32: one line takes 18 and passes, two lines take
        // 32 and fail.
        reasonUnderEdit = label && label->isVisible() &&
            label->geometry().top() > dialog->edit()->geometry().bottom() &&
            label->geometry().right() < frame->width() &&
            label->height() < 2 * label->fontMetrics().height() + 2 * label->margin();
        // The result of save is not checked, so the test does not depend on this picture being
        // written.
        if (language == 0)
            frame->grab().save(QStringLiteral("/tmp/h4a-entry-refused.png"));
        // Corrected, the name is taken.
        QTest::keyClick(dialog->edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->edit(), QStringLiteral("Garden"));
        // Read before the next Return, so it is the editing that must clear the reason, not the
        // accepted name.
        reasonGoneWhenEditing = dialog->refusal().isEmpty();
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
    });

    QVERIFY(stayedOpen);
    QCOMPARE(shownReason, reason);
    QVERIFY(reasonUnderEdit);
    QVERIFY(reasonGoneWhenEditing);
    QCOMPARE(shown, int(CommandOk));
    QCOMPARE(projectNames(), names + QStringList {QStringLiteral("Garden")});
}

void EntryDialogTest::emptyNameClosesWithNothingCreated()
{
    const QStringList names = projectNames();
    const QStringList files = QDir(data->dir()).entryList(QDir::Files);
    const int shown = runDialog(
        -1, [&](EntryDialog *dialog) { QTest::keyClick(dialog->edit(), Qt::Key_Return); });
    // An empty name still reports CommandOk, so the result alone does not tell a caller that a
    // project was made. The file list is compared as well, to catch a file left without a table
    // entry.
    QCOMPARE(shown, int(CommandOk));
    QCOMPARE(projectNames(), names);
    QCOMPARE(QDir(data->dir()).entryList(QDir::Files), files);

    // A refused name, then Escape: nothing is created.
    runDialog(-1, [&](EntryDialog *dialog) {
        QTest::keyClicks(dialog->edit(), QStringLiteral("Home"));
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
        QVERIFY(!dialog->isFinished());
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
        QVERIFY(dialog->isFinished());
    });
    QCOMPARE(projectNames(), names);
}

void EntryDialogTest::projectThatCannotBeCreatedKeepsTheDialogOpen()
{
    // A data directory that has gone away: the name is fine, its files cannot be made.
    data->store.dataDir = data->path(QStringLiteral("gone"));
    const QStringList names = projectNames();
    QString shownReason;
    const int shown = runDialog(-1, [&](EntryDialog *dialog) {
        QTest::keyClicks(dialog->edit(), QStringLiteral("Garden"));
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
        QVERIFY(!dialog->isFinished());
        shownReason = dialog->refusal();
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QCOMPARE(shown, int(CommandCancel));
    QCOMPARE(shownReason, QStringLiteral("The project could not be created."));
    // A failed creation must leave no entry in the table, and the missing directory must not be
    // created on the way.
    QCOMPARE(projectNames(), names);
    QVERIFY(!QFile::exists(data->path(QStringLiteral("gone"))));
}

void EntryDialogTest::fieldShowsTheFocusRing_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("white style") << 0;
    QTest::newRow("black style") << 1;
}

// The field has the focus: a dotted ring just inside its edge, the style's
// text colour over its background.
void EntryDialogTest::fieldShowsTheFocusRing()
{
    QFETCH(int, style);
    setBlackStyle(style != 0);
    const Palette &palette = style ? darkPalette : lightPalette;
    // If the callback never gets as far as counting, -1 stays below any quarter of the width and
    // the test fails.
    int dots = -1;
    int width = 0;
    runDialog(0, [&](EntryDialog *dialog) {
        QLineEdit *field = dialog->edit();
        // Waits with the event loop running, as the ring is only expected once the focus has
        // arrived.
        QTRY_VERIFY(field->hasFocus());
        const QImage image = field->grab().toImage();
        width = field->width();
        dots = 0;
        // Walks along the second pixel row and counts each text-coloured pixel with a background
        // pixel to its right, which is where a dot ends. A solid line has hardly any such places.
        // The palette values are masked because rgbAt gives colours without the alpha byte.
        for (int x = 1; x < field->width() - 3; ++x) {
            dots += rgbAt(image, x, 1) == (palette.text & 0xFFFFFF) &&
                rgbAt(image, x + 1, 1) == (palette.background & 0xFFFFFF);
        }
        QTest::keyClick(field, Qt::Key_Escape);
    });
    // Restored before the check, because a failing QVERIFY2 returns at once and would leave the
    // black style on for later tests.
    setBlackStyle(false);
    // Dots on every other pixel would give about half the width, so a quarter leaves room: a field
    // 160 wide would have about 78 and needs 40.
    QVERIFY2(dots >= width / 4, qPrintable(QStringLiteral("%1 of %2").arg(dots).arg(width)));
}

// The moc include has to stay below the class, because a Q_OBJECT class declared in a source file
// needs its generated code in the same file.
ZORVANE_TEST_MAIN_WIDGETS(EntryDialogTest)
#include "tst_entrydialog.moc"
