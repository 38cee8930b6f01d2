/*
 * Drives the project list window with simulated mouse and key input and checks the outcome in
 * grabbed pixels, in the in-memory store and in the files on disk. init() makes a fresh data
 * folder and settings, a test writes the table it needs there, and start() then opens the window,
 * which reads that table. Screens, menus and message boxes can run an event loop inside the very
 * input call that opens them, so a test first registers a poll holding its next step (when,
 * whenOnTop, whenMenuOpen) or queues a message answer, and sends the input after that. cleanup()
 * removes leftover polls before it tears down the window and then the data.
 */
#include "app/application.h"
#include "core/clock.h"
#include "core/log.h"
#include "i18n/strings.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "support/eventloop.h"
#include "support/pixels.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "support/urlcatcher.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/mnemonics.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/helppage.h"
#include "ui/projectlist/helpscreen.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/recurring/recurringscreen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>

using namespace testsupport;

Q_DECLARE_METATYPE(NotAFile)

namespace {

// One project as a test writes it. The counters default to zero, so a test may give just the name,
// as in {"Home"}. They are stored in the order open, completed, today.
struct Record {
    QString name;
    int open = 0;
    int completed = 0;
    int today = 0;
};

// "proj.dat" bytes: 100 bytes a record, a name of 40 UTF-16 units, five int32.
QByteArray projDat(const QList<Record> &records)
{
    // An empty list of records gives an empty array, hence a zero-byte file. That is a different
    // start from having no file at all: the first shows the "no projects" row, the second the two
    // default projects.
    QByteArray bytes;
    for (const Record &record : records) {
        // Starting from zero bytes fills the rest of the name field and the two last integers, at
        // offsets 92 and 96, which no test sets through Record.
        QByteArray one(ProjectRecordSize, '\0');
        const QByteArray name = utf16(record.name);
        // Replaces as many bytes as it inserts, so the record keeps its size. The name must fit in
        // 40 UTF-16 units (80 bytes): a longer one would reach into the counters that follow.
        one.replace(0, name.size(), name);
        const int32_t counters[] = {record.open, record.completed, record.today};
        // Writes the integers byte by byte, lowest byte first, whatever the byte order of the
        // machine running the test. Counter i starts at 80 + 4 * i, so "today" is at 88. An open
        // count of 300 (0x12C) becomes 2C 01 00 00 at offsets 80 to 83. The cast to unsigned keeps
        // the shift well defined for negative values.
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 4; ++b)
                one[80 + 4 * i + b] = char((uint32_t(counters[i]) >> (8 * b)) & 0xFF);
        bytes += one;
    }
    return bytes;
}

int darkPixels(const QImage &image, const QRect &region)
{
    // The limit is on grey level, not on an exact colour, so the softened edges of anti-aliased
    // text count as well once they are dark enough.
    return pixelsWhere(image, region, [](QRgb pixel) { return qGray(pixel) < 100; });
}

QRgb highlight()
{
    // The mask drops the alpha byte, because the colours compared with this one are plain 0xRRGGBB
    // values. The colour is read from the application palette at each call, so the tests do not
    // depend on one desktop theme.
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
}

QRgb highlightedText()
{
    return QApplication::palette().color(QPalette::Active, QPalette::HighlightedText).rgb() &
        0xFFFFFF;
}

// What the message log holds once the user was told a list could not be saved.
QStringList listNotSaved()
{
    // Tests compare the whole message log with this one-entry list, so a second notice, or another
    // message beside it, fails them as much as a missing one.
    return {QStringLiteral("The list could not be saved.")};
}

}  // namespace

class ProjectListTest : public QObject {
    Q_OBJECT

private:
    // Declared before the frame, so that even without cleanup() the members would be destroyed in
    // the right order: the window first, then the store and settings its screens work on.
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Not owned here. start() has it filled in together with the frame, and it is valid until
    // cleanup() resets the frame.
    ProjectListScreen *list = nullptr;
    // Stays 0 in a test that does not call closeEveryScreenThatOpens(), so the check for it in
    // settlesOnTheProjectList() says something only after that call.
    int screensClosed = 0;  // by closeEveryScreenThatOpens

    // Call it after writing the project table and setting the style, since the window loads and
    // paints them as it comes up. The display resolution is pinned first, then the fonts are made,
    // then the window is built, so that sizes are settled before anything is laid out.
    void start(int dpi = 96)
    {
        pinDisplayDpi(dpi, dpi);
        makeFonts();
        // The last argument is what the window runs to shut the program down. Tests see its effect
        // through programIsClosing() and through the files written by then.
        QVERIFY(showProjectListWindow(frame, list, store(), settings(),
                                      [this] { runShutdownSequence(store(), settings()); }));
    }

    Store &store() const { return data->store; }
    Settings &settings() const { return data->settings; }

    void writeTable(const QList<Record> &records)
    {
        writeBytes(data->path(QStringLiteral("proj.dat")), projDat(records));
    }

    QImage screenImage() const { return grabImage(list); }

    // The colour at the top left of the rows, right under the header band.
    QRgb rowImageTop() const { return rgbAt(screenImage(), ScaleX(3), rows()->y()); }

    ProjectRowView *rows() const { return list->rows(); }

    // Gives the centre in the frame's coordinates, not the list's, because the tests click on the
    // frame's window handle. Qt then finds the widget under the point itself, as it does for a
    // real click.
    QPoint rowCentre(int row) const
    {
        return rows()->viewport()->mapTo(frame.get(), rows()->rowRect(row).center());
    }

    // Runs step once, as soon as condition holds; a poll that never ran its
    // step goes with the test (cleanup).
    void when(std::function<bool()> condition, std::function<void()> step)
    {
        // The poll is made a child of this object, which is how cleanup() finds those still
        // waiting. Both functions are kept until the step has run, so whatever they capture by
        // reference must live until then or until cleanup().
        runOnceWhen(this, std::move(condition), std::move(step));
    }

    // Runs step once, as soon as a screen of type T is on top of the frame
    // and still open.
    template<typename T> void whenOnTop(std::function<void(T *)> step)
    {
        // The condition leaves out a screen that has finished but is still on top. A step can
        // therefore close one screen and at once wait for the next of the same type without being
        // handed the old one again.
        when(
            [this] {
                auto *screen = qobject_cast<T *>(frame->topScreen());
                return screen && !screen->isFinished();
            },
            [this, step] { step(qobject_cast<T *>(frame->topScreen())); });
    }

    // Null when no popup is open and also when the open popup is something other than a menu,
    // since qobject_cast accepts both cases.
    static QMenu *openPopup() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    // Runs step once, as soon as a menu is open.
    void whenMenuOpen(std::function<void(QMenu *)> step)
    {
        when([] { return openPopup() != nullptr; }, [step] { step(openPopup()); });
    }

    // Chooses entry `index` (0 first) of the next menu that opens; -1 closes it.
    void chooseInNextMenu(int index, QString *texts = nullptr)
    {
        // The index counts separators too, as it goes into the menu's full list of actions. With
        // "Settings|Backup|-|About", About is 3. The lambda copies the pointer, so the string
        // behind texts must outlive the wait for the menu.
        whenMenuOpen([index, texts](QMenu *menu) {
            if (texts) {
                QStringList shown;
                for (QAction *action : menu->actions())
                    shown.append(action->isSeparator() ? QStringLiteral("-")
                                                       : withoutMnemonic(action->text()));
                *texts = shown.join(QLatin1Char('|'));
            }
            // The texts are recorded before this, so -1 serves to read a menu without choosing
            // from it. The menu must be closed here, or the call that opened it would go on
            // waiting for a choice.
            if (index < 0) {
                menu->close();
                return;
            }
            // Marks the entry and presses Return, so the choice takes the same way through the
            // menu as a user's, including closing it, instead of triggering the action directly.
            menu->setActiveAction(menu->actions().at(index));
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }

    // From now on, every screen that comes up over the project list is closed
    // again and counted (settlesOnTheProjectList checks for none), so a test
    // that expects none fails rather than waiting on it: a screen may open
    // inside the input functions themselves, which run the event loop.
    void closeEveryScreenThatOpens()
    {
        // A child of this object, so cleanup() deletes it with the other polls. It must not
        // outlive the test, as it looks at the frame on each tick.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            Screen *top = frame->topScreen();
            // A finished screen may still be on top when the next tick comes 10 ms later. Skipping
            // it keeps one screen from being counted twice.
            if (!top || top == list || top->isFinished())
                return;
            ++screensClosed;
            top->finish(CommandCancel);
        });
        poll->start(10);
    }

    // Waits until everything posted so far has run (the command a click or a
    // key posted, what it led to), and checks that the project list is then
    // on top and no other screen came up. A screen that is open then is
    // closed again, so the test fails rather than waiting on it.
    void settlesOnTheProjectList()
    {
        struct Seen {
            bool ran = false;
            QByteArray top;  // the class of the screen on top
        };
        // Shared with the queued call below, because QTRY_VERIFY returns from this function when
        // it times out while that call may still be pending. A local variable would then be
        // written after its end.
        const auto seen = std::make_shared<Seen>();
        // Qt delivers posted events of equal priority in the order they were posted, so this call
        // runs behind the command that an earlier click or key posted. If that command opened a
        // screen with its own event loop, the call runs inside that loop, sees the screen on top
        // and finishes it.
        QMetaObject::invokeMethod(
            this,
            [this, seen] {
                seen->ran = true;
                Screen *top = frame->topScreen();
                seen->top = top ? top->metaObject()->className() : "no screen";
                if (top && top != list)
                    top->finish(CommandCancel);
            },
            Qt::QueuedConnection);
        QTRY_VERIFY(seen->ran);
        // Compares class names and not pointers, so a failure prints which screen was on top.
        QCOMPARE(seen->top, QByteArray(list->metaObject()->className()));
        QCOMPARE(screensClosed, 0);
    }

    // The files in the desktop trash (this run's), by their names before: what
    // QFile::moveToTrash puts there is named "<name>-<number>".
    static QMap<QString, QString> trashed()
    {
        // A missing trash folder gives an empty map, which is what the tests without a trash rely
        // on. The part after the last dash is cut off: "Home.txt-17" is entered as "Home.txt". Of
        // two files with the same earlier name the map keeps one.
        QMap<QString, QString> files;
        const QDir trash(runFolder() + QStringLiteral("/share/Trash/files"));
        for (const QString &name : trash.entryList(QDir::Files))
            files.insert(name.left(name.lastIndexOf(QLatin1Char('-'))), trash.filePath(name));
        return files;
    }

    // Reads the names from the store's table and not from the rows shown, so tests check the rows
    // separately where the display matters.
    QStringList projectNames() const
    {
        QStringList names;
        for (int i = 0; i < store().table.projectCount; ++i)
            names.append(store().projectRecord(i)->nameString());
        return names;
    }

private slots:
    void initTestCase()
    {
        // Several tests close the frame. By default Qt would ask the application to quit once its
        // last window closes, with the remaining tests still to run.
        QApplication::setQuitOnLastWindowClosed(false);
        pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    }

    void init()
    {
        // Clears what an earlier test stored before the new fixture is made, so that each test
        // begins with the same settings.
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
        screensClosed = 0;
        // Pinned again for each test, so one that moved the clock could not affect the next.
        // Stored dates such as the 2026-03-05 of the recurring item are meant relative to this
        // day.
        pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
        // The log is shared by all tests, and many compare it as a whole or count its entries.
        messageLog().clear();
        // The desktop's data folder is there, as on any desktop; its trash is not yet.
        QDir(runFolder() + QStringLiteral("/share/Trash")).removeRecursively();
        QDir().mkpath(runFolder() + QStringLiteral("/share"));
        // Sends moveToTrash to a folder of this run instead of the user's own trash. Setting it
        // here also undoes the tests that point the variable at a place where no trash can be
        // made.
        qputenv("XDG_DATA_HOME", QFile::encodeName(runFolder() + QStringLiteral("/share")));
    }

    void cleanup()
    {
        // Must come first: steps and conditions still waiting hold references to the finished
        // test's local variables and read the frame. One that fired later would use variables that
        // no longer exist.
        qDeleteAll(findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
        // The window goes before the data because its screens work on the store and settings the
        // fixture holds.
        frame.reset();
        data.reset();
        // The style is global and not part of the fixture, so a black style row would otherwise
        // colour the tests after it.
        setBlackStyle(false);
    }

    void firstStartShowsHomeAndWorkWithRowZeroSelected()
    {
        // No table was written, so the store supplies its two default projects. The sizes checked
        // below are those of a 240 pixel wide window at 96 dpi: the column takes 240 - 2 = 238,
        // and the rows begin under a 26 pixel header.
        start();
        QCOMPARE(rows()->rowCount(), 2);
        QCOMPARE(projectNames(), QStringList({"Home", "Work"}));
        QCOMPARE(rows()->itemData(0), 0);
        QCOMPARE(rows()->itemData(1), 1);
        QCOMPARE(rows()->selectedRow(), 0);
        QCOMPARE(rows()->columnWidth(), 238);
        QCOMPARE(rows()->geometry(), QRect(0, 26, 240, 242));
        QVERIFY(rows()->hasFocus());
    }

    void headerBandShowsTitleWithShadowAndThePlusButton()
    {
        start();
        const QImage image = screenImage();
        const Palette &palette = lightPalette;
        // The two ends of the header's gradient are compared by grey level with a little room,
        // since the exact value of a blended pixel depends on rounding.
        QVERIFY(qAbs(qGray(image.pixel(2, 0)) - qGray(palette.headerTop)) <= 4);
        QVERIFY(qAbs(qGray(image.pixel(2, 25)) - qGray(palette.headerBottom)) <= 4);
        // The white title has its dark copy one pixel above it.
        const QRect title(60, 0, 120, 26);
        // Counts white pixels that have the shadow colour directly above them. y starts at 1
        // because the pixel at y - 1 is read as well. More than ten such pairs are asked for, not
        // an exact number, as the glyph shapes depend on the font.
        int shadowed = 0;
        for (int y = 1; y < 26; ++y)
            for (int x = title.left(); x < title.right(); ++x)
                shadowed += rgbAt(image, x, y) == 0xFFFFFF &&
                    rgbAt(image, x, y - 1) == (palette.headerBottom & 0xFFFFFF);
        QVERIFY2(shadowed > 10, qPrintable(QString::number(shadowed)));
        // The "+" face from S - 31 to S - 3, no "<" on the left.
        QCOMPARE(rgbAt(image, 240 - 26, 6), FixedColour::buttonFace & 0xFFFFFF);
        // The mirrored place on the left must not have the button's colour. The "+" itself is then
        // looked for as white pixels within x 209 to 236, the area of the face.
        QVERIFY(rgbAt(image, 16, 6) != (FixedColour::buttonFace & 0xFFFFFF));
        QVERIFY(pixelsOf(image, QRect(209, 1, 28, 24), 0xFFFFFF) > 3);
        // The rows begin right under the band.
        QCOMPARE(rgbAt(image, 3, 26), highlight());
    }

    void headerDividingLineShowsBelowTheBandAt192Dpi()
    {
        // At twice the base resolution the header is 52 pixels high. Its last line, 51, is the
        // black dividing line, and the rows start at 52 without covering it.
        start(192);
        const QImage image = screenImage();
        QCOMPARE(list->width(), 480);
        QCOMPARE(rgbAt(image, 100, 51), 0x000000u);
        QCOMPARE(rows()->geometry().top(), 52);
    }

    void rowsArePaintedInTheirColours_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("white style") << 0;
        QTest::newRow("black style") << 1;
    }

    void rowsArePaintedInTheirColours()
    {
        QFETCH(int, style);
        writeTable({{"Home", 4, 2, 1}, {"Work", 5, 0, 0}});
        // The setting and the drawing style are both set before start(), so the window's first
        // paint already uses the palette the checks below compare with.
        settings().blackStyle = style;
        setBlackStyle(style != 0);
        start();
        const Palette &palette = style ? darkPalette : lightPalette;
        const QImage image = screenImage();
        const int row0 = 26;
        const int row1 = 26 + 40;

        // Row 0 is selected: highlight colours, its counters line too, no separator.
        QCOMPARE(rgbAt(image, 3, row0 + 20), highlight());
        QCOMPARE(rgbAt(image, 100, row0 + 39), highlight());
        QVERIFY(pixelsOf(image, QRect(10, row0 + 1, 200, 36), highlightedText()) > 20);
        // A selected row must draw its counters in the highlighted text colour too. A single pixel
        // in the normal counters colour would mean that the selection was not applied to the
        // second line.
        QCOMPARE(pixelsOf(image, QRect(10, row0 + 1, 200, 36), palette.statsText), 0);

        // Row 1: background, name in the text colour, counters in statsText, separator.
        QCOMPARE(rgbAt(image, 3, row1 + 20), palette.background & 0xFFFFFF);
        QVERIFY(pixelsOf(image, QRect(10, row1 + 1, 200, 18), palette.text) > 20);
        QVERIFY(pixelsOf(image, QRect(10, row1 + 22, 200, 15), palette.statsText) > 20);
        QCOMPARE(pixelsOf(image, QRect(10, row1 + 1, 200, 18), palette.statsText), 0);
        // The separator is one pixel high, on the row's last line, and runs from x 5 to 234. The
        // pixels just outside it (x 4 and 235, and the line above) must still show the background,
        // which pins down both its ends and its thickness.
        QCOMPARE(rgbAt(image, 100, row1 + 39), palette.separator & 0xFFFFFF);
        QCOMPARE(rgbAt(image, 5, row1 + 39), palette.separator & 0xFFFFFF);
        QCOMPARE(rgbAt(image, 234, row1 + 39), palette.separator & 0xFFFFFF);
        QCOMPARE(rgbAt(image, 4, row1 + 39), palette.background & 0xFFFFFF);
        QCOMPARE(rgbAt(image, 235, row1 + 39), palette.background & 0xFFFFFF);
        QCOMPARE(rgbAt(image, 100, row1 + 38), palette.background & 0xFFFFFF);
    }

    void rowGeometryScalesWithTheDisplay()
    {
        writeTable({{"Home", 4, 0, 0}, {"Work", 5, 0, 0}});
        start(192);
        QCOMPARE(ProjectRowView::rowHeight(), 80);
        QCOMPARE(rows()->columnWidth(), 480 - 4);
        const QImage image = screenImage();
        // Row 1 starts at 52 + 80 = 132. The separator's offset of 39 doubles to 78, and the line,
        // now two pixels thick, covers offsets 77 and 78. Offset 79 is therefore background again,
        // unlike at 96 dpi, where the line lies on the row's last pixel.
        const int row1 = 52 + 80;
        const QRgb separator = lightPalette.separator & 0xFFFFFF;
        QCOMPARE(rgbAt(image, 100, row1 + 77), separator);
        QCOMPARE(rgbAt(image, 100, row1 + 78), separator);
        QCOMPARE(rgbAt(image, 100, row1 + 79), lightPalette.background & 0xFFFFFF);
        QCOMPARE(rgbAt(image, 100, row1 + 76), lightPalette.background & 0xFFFFFF);
    }

    void emptyTableShowsTheNoProjectsRowThatOpensNothing()
    {
        // A table file with no records, which the store takes as "no projects". Leaving the file
        // out would bring up the default Home and Work instead.
        writeTable({});
        start();
        QCOMPARE(rows()->rowCount(), 1);
        QCOMPARE(rows()->itemData(0), NoProject);
        const QImage image = screenImage();
        // Drawn in the text colour, not filled although selected, no counters line.
        QCOMPARE(rgbAt(image, 3, 26 + 20), 0xFFFFFFu);
        QVERIFY(darkPixels(image, QRect(10, 26, 200, 40)) > 10);
        QCOMPARE(pixelsOf(image, QRect(0, 26, 240, 40), highlight()), 0);

        // Started before the input, because a screen opened by mistake could run its event loop
        // inside the click itself and the test would not get any further.
        closeEveryScreenThatOpens();
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, rowCentre(0));
        QTest::keyClick(rows(), Qt::Key_Return);
        QTest::mouseDClick(frame->windowHandle(), Qt::LeftButton, {}, rowCentre(0));
        settlesOnTheProjectList();
    }

    void openingAProjectShowsItsListAndSavesTheCountersAfterwards_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("Return") << "Return";
        QTest::newRow("double click") << "double click";
        QTest::newRow("Return pressed twice") << "Return twice";
    }

    void openingAProjectShowsItsListAndSavesTheCountersAfterwards()
    {
        QFETCH(QString, how);
        // Both counters are stored as 9 on purpose. Work's file has two items after its "-----"
        // line, so a 2 later on proves that opening the list counted the items anew.
        writeTable({{"Home", 9, 0, 0}, {"Work", 9, 0, 0}});
        writeProjectFiles(data->dir(), "Work", {"-----", "one", "two"});
        start();
        // Puts the table on disk in the form the program itself writes, so that the difference
        // found at the end comes from opening the project and not from a first save.
        saveProjectData(store());
        const QByteArray before = readBytes(data->path("proj.dat"));

        int shownProject = -1;
        int openCount = 0;
        int openings = 0;
        QTimer closer;
        // Closes the list with "Done" as soon as it shows and counts how often that happened. It
        // keeps running until the test ends, so a second opening, as from a Return pressed twice,
        // would be counted as well.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *items = qobject_cast<ItemListScreen *>(frame->topScreen())) {
                ++openings;
                shownProject = items->project();
                items->command(CommandDone);
            }
        });
        closer.start(10);
        if (how == "click") {
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, rowCentre(1));
        } else if (how.startsWith("Return")) {
            rows()->selectRow(1);
            QTest::keyClick(rows(), Qt::Key_Return);
            if (how == "Return twice")
                QTest::keyClick(rows(), Qt::Key_Return);
        } else {
            QTest::mouseDClick(frame->windowHandle(), Qt::LeftButton, {}, rowCentre(1));
        }
        QTRY_COMPARE(shownProject, 1);
        QTRY_COMPARE(frame->topScreen(), list);
        // Lets everything the input posted run out before the openings are counted; a second
        // opening still waiting in the queue would be missed otherwise.
        settlesOnTheProjectList();
        QCOMPARE(openings, 1);
        openCount = store().projectRecord(1)->openCount;
        QCOMPARE(openCount, 2);
        QVERIFY(!store().table.projectsDirty);
        const QByteArray after = readBytes(data->path("proj.dat"));
        QCOMPARE(after.size(), 200);
        // Record 1 starts at byte 100 and its open count at 80 within the record. The four bytes
        // are the number 2, lowest byte first.
        QCOMPARE(after.mid(100 + 80, 4), QByteArray("\x02\0\0\0", 4));
        QVERIFY(after != before);
    }

    void closingTheWindowWithAListOpenWritesTheListBackFirst()
    {
        writeTable({{"Home", 0}});
        writeProjectFiles(data->dir(), "Home", {"-----", "old"});
        start();
        // Turns the log on, since its lines are read at the end to compare the order of the list's
        // write and the shutdown.
        settings().loggingOption = 1;
        setTracing(true);
        bool stillOpen = false;
        // Adds an item in memory and closes the window straight away, without "Done", so the only
        // chance for the item to reach the file is the write that closing the window causes.
        whenOnTop<ItemListScreen>([&](ItemListScreen *) {
            addStringToEnd(store(), 0, QStringLiteral("added"));
            frame->close();
            stillOpen = frame->isVisible();
        });
        QTest::keyClick(rows(), Qt::Key_Return);
        QTRY_VERIFY(programIsClosing());
        QVERIFY(!stillOpen);
        // A written list ends with the text's terminator.
        QCOMPARE(readBytes(data->path("Home.txt")), writtenListFile({"-----", "old", "added"}));
        // The counters reached "proj.dat" too: the list was written before the shutdown.
        QCOMPARE(readBytes(data->path("proj.dat")).mid(80, 4), QByteArray("\x02\0\0\0", 4));
        const QByteArray log = readBytes(data->path("Zorvane.log"));
        QVERIFY(log.indexOf("writeListData") < log.indexOf("Shutting down..."));
    }

    // Runs step once, as soon as an item list is on top and the reason its
    // list could not be saved has been shown, once.
    void whenShownWithTheReason(std::function<void(ItemListScreen *)> step)
    {
        // All three conditions are needed: a list on top that has not finished, and a log holding
        // exactly the one notice. While the list is open for the first time the log is still
        // empty, so this poll does not mistake that screen for the one that comes back.
        when(
            [this] {
                auto *items = qobject_cast<ItemListScreen *>(frame->topScreen());
                return items && !items->isFinished() && messageLog() == listNotSaved();
            },
            [this, step] { step(qobject_cast<ItemListScreen *>(frame->topScreen())); });
    }

    // "Done" lets the list go at once and the writer thread stores it; when
    // that fails the list waits to be saved, and the project list, on top by
    // then, shows it again with the reason, as if it had stayed open.
    void doneThatCannotSaveBringsTheListBackWithTheReason()
    {
        writeTable({{"Home", 1}});
        writeProjectFiles(data->dir(), "Home", {"-----", "one"});
        const QString home = projectKey(QStringLiteral("Home"));
        // Both connected before the screen is, so they see each end of a write
        // before the screen acts on it.
        QSignalSpy ended(&store(), &Store::closingWriteEnded);
        // Starts with values that differ from the expected ones, so the checks fail if the failed
        // write is never reported. The slot records the state at the moment of the signal, before
        // the screen brings the list back and changes it.
        ListState stateWhenTold = ListState::Closed;
        bool heldWhenTold = true;
        const QObject watcher;
        connect(&store(), &Store::closingWriteEnded, &watcher, [&](const QString &key, bool saved) {
            if (saved)
                return;
            stateWhenTold = store().listState(key);
            heldWhenTold = listTextHeld(store());
        });
        start();
        // From here a closed list is stored by the writer thread, so a failure becomes known after
        // its screen has gone. The guard on the next line switches this off again even when a
        // failed check returns from the test early.
        setListWritesInBackground(store(), true);
        const auto foreground = qScopeGuard([this] { setListWritesInBackground(store(), false); });
        // Answers the notice about the failed save. Without it the box would stay open and wait
        // for a user.
        queueMessageAnswer(QMessageBox::Ok);
        // The first visit: one item is added, the file is made unwritable and Escape closes the
        // list. The failure then happens in the background while the project list is on top again.
        whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
            addStringToEnd(store(), 0, QStringLiteral("added"));
            makeListUnwritable(*data, "Home");
            QTest::keyClick(items, Qt::Key_Escape);
        });
        bool heldAgain = false;
        bool showsIt = false;
        bool shownOnceMore = false;
        whenShownWithTheReason([&](ItemListScreen *again) {
            // Taken back from the waiting lists as the write would have stored it.
            heldAgain = store().listState(home) == ListState::Changed &&
                getListItem(store(), 2) == QStringLiteral("added");
            // Index 2 is the added item, after "-----" and "one". Besides being held in the store,
            // the list must be visible at the right place, which this row check tells.
            showsIt = again->rows()->rowShowsItem(1);
            makeListWritable(*data, "Home");
            QTest::keyClick(again, Qt::Key_Escape);
            // Stored this time: a list that came back even so is closed again,
            // with any box it put up.
            whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
                shownOnceMore = true;
                dismissShownMessageBoxes();
                items->finish(CommandCancel);
            });
        });
        // The polls above are all in place by now. This key sets off the chain: the list opens,
        // its write fails, it comes back with the notice, and the second Escape stores it.
        QTest::keyClick(rows(), Qt::Key_Return);

        QTRY_VERIFY(heldAgain);
        QVERIFY(showsIt);
        // Two ends of writes are expected, the first failed and the second good. Between them the
        // list was waiting and its text was no longer held as the open list, so another list could
        // have been opened meanwhile.
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(ended.at(0), QVariantList({home, false}));
        QCOMPARE(stateWhenTold, ListState::WaitingToBeSaved);
        QVERIFY(!heldWhenTold);
        QCOMPARE(ended.at(1), QVariantList({home, true}));
        settlesOnTheProjectList();
        // Checked after the project list has settled, so that a list wrongly coming back once more
        // has had the time to do so.
        QVERIFY(!shownOnceMore);
        QCOMPARE(messageLog(), listNotSaved());
        QCOMPARE(store().listState(home), ListState::Closed);
        QCOMPARE(readBytes(data->path("Home.txt")), writtenListFile({"-----", "one", "added"}));
    }

    // The write fails while another screen is on top (the entry, opened at
    // once after "Done"): the reason is told over that screen, and the list
    // comes back, the reason not told twice, once the project list is on top.
    void listThatCouldNotBeSavedUnderAnotherScreenComesBackAfterIt()
    {
        writeTable({{"Home", 1}});
        writeProjectFiles(data->dir(), "Home", {"-----", "one"});
        const QString home = projectKey(QStringLiteral("Home"));
        start();
        setListWritesInBackground(store(), true);
        const auto foreground = qScopeGuard([this] { setListWritesInBackground(store(), false); });
        queueMessageAnswer(QMessageBox::Ok);
        bool toldOverTheEntry = false;
        bool entryClosed = false;
        // Stands in for a list closed just before: the text is loaded, changed and handed over for
        // writing while the entry is already on top. The write can then fail only under the entry.
        whenOnTop<EntryDialog>([&](EntryDialog *entry) {
            // Home's list closes with "Done" as the entry comes up.
            getListData(store(), 0, ListKindList);
            addStringToEnd(store(), 0, QStringLiteral("added"));
            makeListUnwritable(*data, "Home");
            QVERIFY(closeListText(store(), 0));
            // Waits for the notice, then notes whether the entry was still the open screen on top.
            // Escape closes the entry without creating a project, which lets the project list come
            // up and bring back the list.
            when([] { return !messageLog().isEmpty(); },
                 [&, entry] {
                     toldOverTheEntry = messageLog() == listNotSaved() &&
                         frame->topScreen() == entry && !entry->isFinished();
                     QTest::keyClick(entry->edit(), Qt::Key_Escape);
                     entryClosed = entry->isFinished();
                 });
        });
        bool cameBackAfterTheEntry = false;
        bool heldAgain = false;
        whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
            // Takes over the flag set after the entry's Escape. It is true only if the list came
            // back later than that, so the order of the two screens is checked and not just that
            // both appeared.
            cameBackAfterTheEntry = entryClosed;
            heldAgain = store().listState(home) == ListState::Changed &&
                getListItem(store(), 2) == QStringLiteral("added");
            makeListWritable(*data, "Home");
            QTest::keyClick(items, Qt::Key_Escape);
        });
        QTest::keyClick(rows(), Qt::Key_N, Qt::ControlModifier);

        QTRY_VERIFY(heldAgain);
        QVERIFY(toldOverTheEntry);
        QVERIFY(cameBackAfterTheEntry);
        QTRY_COMPARE(frame->topScreen(), list);
        // Waits for the writer thread to be done, as the second Escape handed the list over in the
        // background and the file is read below.
        finishListWrites(store());
        QCOMPARE(messageLog(), listNotSaved());
        QCOMPARE(projectNames(), QStringList({"Home"}));
        QCOMPARE(readBytes(data->path("Home.txt")), writtenListFile({"-----", "one", "added"}));
    }

    // A list whose write failed as its screen closed waits to be saved;
    // closing the window tries it again, and when that fails too the window
    // stays open with the list shown and the reason.
    void closingTheWindowWithAListThatCouldNotBeSavedKeepsItOpenWithTheList()
    {
        writeTable({{"Home", 1}});
        writeProjectFiles(data->dir(), "Home", {"-----", "one"});
        const QString home = projectKey(QStringLiteral("Home"));
        start();
        setListWritesInBackground(store(), true);
        const auto foreground = qScopeGuard([this] { setListWritesInBackground(store(), false); });
        // "Done" on the list, and the window closed before the write ended.
        getListData(store(), 0, ListKindList);
        addStringToEnd(store(), 0, QStringLiteral("added"));
        makeListUnwritable(*data, "Home");
        // Closing succeeds although the file cannot be written: in the background mode the text is
        // handed over, and the failure comes to light later.
        QVERIFY(closeListText(store(), 0));
        queueMessageAnswer(QMessageBox::Ok);
        bool shown = false;
        // Runs during the wait for programIsClosing() below. It makes the file writable before
        // closing the window a second time, so this attempt stores the list and the program can
        // end.
        whenShownWithTheReason([&](ItemListScreen *) {
            shown = store().listState(home) == ListState::Changed &&
                getListItem(store(), 2) == QStringLiteral("added");
            makeListWritable(*data, "Home");
            frame->close();
        });

        // The first attempt. It must neither shut down nor hide the window, and the unsaved list
        // stays with the waiting ones until the project list shows it again.
        frame->close();
        QVERIFY(!programIsClosing());
        QVERIFY(frame->isVisible());
        QCOMPARE(store().listState(home), ListState::WaitingToBeSaved);
        QTRY_VERIFY(programIsClosing());
        QVERIFY(shown);
        QCOMPARE(messageLog(), listNotSaved());
        QCOMPARE(readBytes(data->path("Home.txt")), writtenListFile({"-----", "one", "added"}));
    }

    // Closes the window as soon as a message box is up, then answers it:
    // the program must still be open with the box, and close after the answer.
    void closeWhileTheNextBoxIsUpThenAnswer(QMessageBox::StandardButton answer,
                                            bool *stillOpenWithTheBox)
    {
        // Registered before the input that brings up the box. The result is written through the
        // pointer, so the caller's variable must live until the box has been answered; it starts
        // as false, which lets the test fail if no box appears.
        when([] { return shownMessageBox() != nullptr; },
             [this, answer, stillOpenWithTheBox] {
                 QMessageBox *box = shownMessageBox();
                 frame->close();
                 *stillOpenWithTheBox =
                     frame->isVisible() && !programIsClosing() && box->isVisible();
                 // Presses the box's real button. No answer may be queued in tests using this,
                 // since the box has to be on the screen while the window is being closed.
                 QTest::mouseClick(box->button(answer), Qt::LeftButton);
             });
    }

    void closingTheWindowDuringTheReviewQuestionClosesAfterTheAnswer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void closingTheWindowDuringTheReviewQuestionClosesAfterTheAnswer()
    {
        QFETCH(bool, yes);
        // Ten backlog lines fill page 0; turning it is the second counted turn.
        QStringList lines;
        for (int i = 0; i < 10; ++i)
            lines << QStringLiteral("b%1").arg(i);
        lines << QStringLiteral("-----") << QStringLiteral("a11") << QStringLiteral("a12");
        writeTable({{"Home", 12}});
        writeProjectFiles(data->dir(), "Home", lines);
        const QByteArray listBefore = readBytes(data->path("Home.txt"));
        start();
        // One turn is already on record, so the Page Down below makes it two and brings up the
        // question. The saved table must then hold 2 at byte 96 of the record.
        store().projectRecord(0)->backlogPasses = 1;
        bool stillOpenWithTheBox = false;
        closeWhileTheNextBoxIsUpThenAnswer(yes ? QMessageBox::Yes : QMessageBox::No,
                                           &stillOpenWithTheBox);
        whenOnTop<ItemListScreen>(
            [](ItemListScreen *items) { QTest::keyClick(items->rows(), Qt::Key_PageDown); });
        QTest::keyClick(rows(), Qt::Key_Return);

        QTRY_VERIFY(programIsClosing());
        QVERIFY(stillOpenWithTheBox);
        QCOMPARE(messageLog(), QStringList {getString(Text::ReviewQuestion)});
        // After "yes" each of the ten lines before the "-----" has a leading ± sign, and the
        // "-----" line itself has moved behind the two items that followed it. After "no" the file
        // must equal the bytes read before the start.
        QStringList expected;
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("\u00B1b%1").arg(i);
        expected << QStringLiteral("a11") << QStringLiteral("a12") << QStringLiteral("-----");
        QCOMPARE(readBytes(data->path("Home.txt")), yes ? writtenListFile(expected) : listBefore);
        // The table was saved with the counted turn.
        QCOMPARE(readBytes(data->path("proj.dat")).mid(96, 4), QByteArray("\x02\0\0\0", 4));
    }

    void closingTheWindowDuringTheDeleteQuestionClosesAfterTheAnswer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void closingTheWindowDuringTheDeleteQuestionClosesAfterTheAnswer()
    {
        QFETCH(bool, yes);
        writeTable({{"Home"}, {"Work"}});
        writeProjectFiles(data->dir(), "Work", {"-----"});
        start();
        rows()->selectRow(1);
        bool stillOpenWithTheBox = false;
        // "Yes" must still carry out the deletion although the window was asked to close in the
        // meantime: one record of 100 bytes remains and Work.txt is gone. With "no" both records,
        // 200 bytes, and the file stay.
        closeWhileTheNextBoxIsUpThenAnswer(yes ? QMessageBox::Yes : QMessageBox::No,
                                           &stillOpenWithTheBox);
        QTest::keyClick(rows(), Qt::Key_Delete);

        QTRY_VERIFY(programIsClosing());
        QVERIFY(stillOpenWithTheBox);
        QCOMPARE(readBytes(data->path("proj.dat")).size(), yes ? 100 : 200);
        QCOMPARE(QFileInfo::exists(data->path("Work.txt")), !yes);
    }

    void plusZoneOfTheHeaderCreatesAProjectAndReloads_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right edge") << 239 << true;
        // The zone that reacts, x 200 and up, is wider than the button drawn, whose face begins at
        // 209. The rows at 199 and 200 hold the border in place.
        QTest::newRow("left end of the zone") << 200 << true;
        QTest::newRow("left of the zone") << 199 << false;
        QTest::newRow("middle of the band") << 120 << false;
    }

    void plusZoneOfTheHeaderCreatesAProjectAndReloads()
    {
        QFETCH(int, x);
        QFETCH(bool, opens);
        start();
        bool opened = false;
        whenOnTop<EntryDialog>([&](EntryDialog *entry) {
            opened = true;
            QTest::keyClicks(entry->edit(), QStringLiteral("Shopping"));
            QTest::keyClick(entry->edit(), Qt::Key_Return);
        });
        // The point is in the frame's coordinates. The list screen starts 26 pixels down in the
        // frame, and 13 more is the middle of its header band.
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, QPoint(x, 26 + 13));
        if (opens)
            QTRY_VERIFY(opened);
        // For a click outside the zone the poll for the entry keeps waiting and finds nothing;
        // cleanup() removes it. The checks below then expect an unchanged list.
        QTRY_COMPARE(frame->topScreen(), list);
        settlesOnTheProjectList();
        QCOMPARE(opened, opens);
        QCOMPARE(rows()->rowCount(), opens ? 3 : 2);
        if (opens) {
            QCOMPARE(projectNames().last(), QStringLiteral("Shopping"));
            // Three records of 100 bytes: the new project was saved at once. The reload that shows
            // it leaves no row selected.
            QCOMPARE(QFileInfo(data->path("proj.dat")).size(), 300);
            QCOMPARE(rows()->selectedRow(), -1);
        }
    }

    void ctrlNOpensTheEntryAndEscapeCreatesNothing()
    {
        start();
        bool opened = false;
        whenOnTop<EntryDialog>([&](EntryDialog *entry) {
            opened = true;
            QTest::keyClicks(entry->edit(), QStringLiteral("Never"));
            QTest::keyClick(entry->edit(), Qt::Key_Escape);
        });
        QTest::keyClick(rows(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(opened);
        QTRY_COMPARE(frame->topScreen(), list);
        QCOMPARE(projectNames(), QStringList({"Home", "Work"}));
        // Checks the disk as well as the table, since a project's file could be made even if its
        // record was dropped.
        QVERIFY(!QFileInfo::exists(data->path("Never.txt")));
    }

    void rowMenuDeleteAsksThenMovesTheProjectsFilesToTheTrash()
    {
        writeTable({{"Home", 1}, {"Work", 2}, {"Garden", 3}});
        for (const char *name : {"Home", "Work", "Garden"})
            writeProjectFiles(data->dir(), QString::fromLatin1(name), {"-----", name});
        start();
        QString texts;
        // Entry 0 is "Delete". Its answer is queued before the click, because menu and question
        // both come up while the click is being handled.
        chooseInNextMenu(0, &texts);
        queueMessageAnswer(QMessageBox::Yes);
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, rowCentre(0));
        QTRY_COMPARE(projectNames(), QStringList({"Work", "Garden"}));
        QCOMPARE(texts,
                 QStringLiteral("Delete|View Archive|View History|Recurring List|Statistics"));
        QCOMPARE(messageLog(),
                 QStringList({"Delete the project \"Home\" with its list, archive and history?\n\n"
                              "The three files are moved to the trash."}));
        // The list's file has no suffix; the archive and the history have one. A file must be gone
        // from the data folder and be found in the trash, so plain deletion would not pass. The
        // content is compared once more below.
        for (const char *suffix : {"", "_Archive", "_History"}) {
            const QString name = QStringLiteral("Home%1.txt").arg(suffix);
            QVERIFY(!QFileInfo::exists(data->path(name)));
            QVERIFY2(trashed().contains(name), qPrintable(name));
        }
        QCOMPARE(readBytes(trashed().value("Home.txt")), utf16File({"-----", "Home"}));
        QVERIFY(QFileInfo::exists(data->path("Work.txt")));
        QCOMPARE(QFileInfo(data->path("proj.dat")).size(), 200);
        QCOMPARE(rows()->rowCount(), 2);
    }

    // A secondary click and Return choose the menu's first entry: the
    // question's own Return then keeps the project.
    void returnOnTheDeleteQuestionKeepsTheProject()
    {
        start();
        bool defaultIsNo = false;
        chooseInNextMenu(0);
        // Polled for, however long the menu and the box take to come up; the
        // timer goes with the test.
        QTimer poll;
        // No answer is queued in this test, so the box really appears and Return reaches it as a
        // key press would.
        connect(&poll, &QTimer::timeout, this, [&poll, &defaultIsNo] {
            QMessageBox *box = shownMessageBox();
            if (!box)
                return;
            // Stopped before the key is sent, since handling the key can run the event loop and
            // another tick would act on the same box. The default button is also read first, while
            // the box still exists.
            poll.stop();
            defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(10);
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, rowCentre(1));
        QTRY_VERIFY(!poll.isActive());
        QTRY_VERIFY(!shownMessageBox());
        QCOMPARE(messageLog().size(), 1);
        QVERIFY(defaultIsNo);
        QCOMPARE(projectNames(), QStringList({"Home", "Work"}));
    }

    // QFile::moveToTrash makes the home trash folder but not the folders
    // above it; the question is in the language shown.
    void withoutATrashTheQuestionSaysTheFilesGoForGood_data()
    {
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("ending");
        // In the first case "blocker" is a plain file, so no folder can exist below it. In the
        // second the parent folder is simply not there. Both make the trash impossible, for
        // different reasons.
        QTest::newRow("below a file")
            << "blocker/share" << 0
            << "There is no trash here: the three files are deleted for good.";
        QTest::newRow("data folder not made, German")
            << "missing/share" << 1
            << "Hier gibt es keinen Papierkorb: Die drei Dateien werden endgültig gelöscht.";
    }

    void withoutATrashTheQuestionSaysTheFilesGoForGood()
    {
        QFETCH(QString, dataHome);
        QFETCH(int, language);
        QFETCH(QString, ending);
        writeTable({{"Home", 1}, {"Work", 2}});
        for (const char *name : {"Home", "Work"})
            writeProjectFiles(data->dir(), QString::fromLatin1(name), {"-----"});
        writeBytes(data->path("blocker"), "x");
        // Set after init() has pointed the variable at the working trash, and before the window
        // starts. The next init() puts it back.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data->path(dataHome)));
        start();
        settings().language = language;
        setInterfaceLanguage(language, data->dir());
        rows()->selectRow(1);
        queueMessageAnswer(QMessageBox::Yes);
        QTest::keyClick(rows(), Qt::Key_Delete);
        QCOMPARE(messageLog().size(), 1);
        QVERIFY2(messageLog().first().endsWith(ending), qPrintable(messageLog().first()));
        QCOMPARE(projectNames(), QStringList({"Home"}));
        QVERIFY(!QFileInfo::exists(data->path("Work.txt")));
        // Asking for the trash must not create the missing folder as a side effect. The run's
        // usual trash must be empty too, which shows that the files were deleted and not moved
        // elsewhere.
        QVERIFY(!QFileInfo::exists(data->path("missing")));
        QVERIFY(trashed().isEmpty());
    }

    // A project with recurring items has a fourth file, which goes with the
    // others: the question names it and counts four, in the language shown;
    // the question of a project without one (Work, beside Home's) stays.
    void deleteQuestionCountsTheRecurringFile_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("question");
        QTest::newRow("English, trash")
            << 0 << true << "Home"
            << "Delete the project \"Home\" with its list, archive, history and recurring "
               "items?\n\nThe four files are moved to the trash.";
        QTest::newRow("English, no trash")
            << 0 << false << "Home"
            << "Delete the project \"Home\" with its list, archive, history and recurring "
               "items?\n\nThere is no trash here: the four files are deleted for good.";
        QTest::newRow("German, trash")
            << 1 << true << "Home"
            << "Das Projekt \"Home\" mit Liste, Archiv, Verlauf und wiederkehrenden Einträgen "
               "löschen?\n\nDie vier Dateien werden in den Papierkorb verschoben.";
        QTest::newRow("Italian, no trash")
            << 2 << false << "Home"
            << "Eliminare il progetto \"Home\" con la sua lista, l'archivio, la cronologia e le "
               "voci ricorrenti?\n\nQui non c'è un cestino: i quattro file vengono eliminati "
               "definitivamente.";
        QTest::newRow("French, trash")
            << 3 << true << "Home"
            << "Supprimer le projet « Home » avec sa liste, son archive, son historique et ses "
               "éléments récurrents ?\n\nLes quatre fichiers sont placés dans la corbeille.";
        QTest::newRow("without one, beside one")
            << 0 << true << "Work"
            << "Delete the project \"Work\" with its list, archive and history?\n\n"
               "The three files are moved to the trash.";
    }

    void deleteQuestionCountsTheRecurringFile()
    {
        QFETCH(int, language);
        QFETCH(bool, trash);
        QFETCH(QString, project);
        QFETCH(QString, question);
        writeTable({{"Home", 1}, {"Work", 2}});
        for (const char *name : {"Home", "Work"})
            writeProjectFiles(data->dir(), QString::fromLatin1(name), {"-----"});
        // Written for Home alone. This lets the same table test both wordings: deleting Home
        // counts four files, deleting Work beside it counts three.
        writeBytes(data->path("Home_Recurring.txt"), utf16File({"d\t2026-03-05\tWater plants"}));
        if (!trash) {
            writeBytes(data->path("blocker"), "x");
            qputenv("XDG_DATA_HOME", QFile::encodeName(data->path("blocker/share")));
        }
        start();
        settings().language = language;
        setInterfaceLanguage(language, data->dir());
        rows()->selectRow(projectNames().indexOf(project));
        queueMessageAnswer(QMessageBox::Yes);
        QTest::keyClick(rows(), Qt::Key_Delete);
        // The questions are in the log by now, so the language can go back to English. It is done
        // before the checks because a failed check returns from the test and would skip it.
        setInterfaceLanguage(0, QString());
        QCOMPARE(messageLog(), QStringList({question}));
        QCOMPARE(projectNames().contains(project), false);
        QStringList gone;
        for (const char *suffix : {"", "_Archive", "_History", "_Recurring"}) {
            const QString name = project + QString::fromLatin1(suffix) + QStringLiteral(".txt");
            // Work has no recurring file, so that name is left out for it. For Home all four names
            // must have gone.
            if (project == QStringLiteral("Home") || qstrcmp(suffix, "_Recurring") != 0)
                gone.append(name);
        }
        for (const QString &name : gone) {
            QVERIFY2(!QFileInfo::exists(data->path(name)), qPrintable(name));
            // With a trash each file must be in it, without one none may be; the one comparison
            // covers both cases.
            QVERIFY2(trashed().contains(name) == trash, qPrintable(name));
        }
        QCOMPARE(QFileInfo::exists(data->path("Home_Recurring.txt")), project != "Home");
    }

    void deletingTheLastProjectLeavesTheNoProjectsRow()
    {
        writeTable({{"Home", 1}});
        writeProjectFiles(data->dir(), "Home", {"-----"});
        start();
        chooseInNextMenu(0);
        queueMessageAnswer(QMessageBox::Yes);
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, rowCentre(0));
        QTRY_COMPARE(rows()->rowCount(), 1);
        QCOMPARE(rows()->itemData(0), NoProject);
        // The remaining row stands for no project, so deletion must leave it unselected and no
        // highlight may be painted.
        QCOMPARE(rows()->selectedRow(), -1);
        const QImage image = screenImage();
        QCOMPARE(pixelsOf(image, QRect(0, 26, 240, 40), highlight()), 0);
        QCOMPARE(QFileInfo(data->path("proj.dat")).size(), 0);
    }

    void rowMenuOnTheNoProjectsRowChangesNothing()
    {
        writeTable({});
        start();
        QString texts;
        chooseInNextMenu(0, &texts);
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, rowCentre(0));
        // The menu opens even on this row. The texts show that it did and that its first entry was
        // chosen, so the unchanged list and empty log below are the result of the choice and not
        // of a menu that failed to appear.
        QTRY_VERIFY(!texts.isEmpty());
        settlesOnTheProjectList();
        QCOMPARE(rows()->rowCount(), 1);
        QVERIFY(messageLog().isEmpty());
    }

    // The entry opens the row's project's recurring list (no notice); closed
    // with nothing added, it changes nothing.
    void recurringListOpensTheProjectsRecurringList()
    {
        start();
        // Saved first, so that the bytes compared at the end can differ only through what opening
        // the recurring list did.
        saveProjectData(store());
        const QByteArray before = readBytes(data->path("proj.dat"));
        QString title;
        when([this] { return qobject_cast<RecurringScreen *>(frame->topScreen()) != nullptr; },
             [&] {
                 auto *screen = qobject_cast<RecurringScreen *>(frame->topScreen());
                 title = screen->title();
                 screen->finish(CommandDone);
             });
        // Entry 3 is "Recurring List", after "Delete", "View Archive" and "View History".
        chooseInNextMenu(3);
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, rowCentre(1));
        QTRY_COMPARE(title, QStringLiteral("Work - Recurring"));
        settlesOnTheProjectList();
        QVERIFY(messageLog().isEmpty());
        QCOMPARE(readBytes(data->path("proj.dat")), before);
        QVERIFY(!QFileInfo::exists(data->path("Work_Recurring.txt")));
    }

    void longPressOpensTheRowMenuAndOpensNoProject()
    {
        start();
        bool menuShown = false;
        // The press must be held for as long as the platform asks, so the wait for the menu is
        // this interval plus two seconds.
        const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval();
        whenMenuOpen([&](QMenu *menu) {
            menuShown = true;
            menu->close();
        });
        QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, rowCentre(1));
        QTRY_VERIFY_WITH_TIMEOUT(menuShown, hold + 2000);
        // Started between menu and release, because the release is the moment at which the press
        // could still be taken for a click and open the project.
        closeEveryScreenThatOpens();
        QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, rowCentre(1));
        settlesOnTheProjectList();
        QCOMPARE(rows()->selectedRow(), 1);
    }

    void keyboardReachesTheRowMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void keyboardReachesTheRowMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        start();
        int menus = 0;
        // Runs on after the first menu, so a key that opens the menu twice gives a count of 2.
        // That is why the count is checked again once the list has settled.
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, this, [&] {
            if (QMenu *menu = openPopup()) {
                ++menus;
                menu->close();
            }
        });
        watchdog.start(20);
        if (key == Qt::Key_Menu) {
            // The platform turns the Menu key into a context menu event.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                    rows()->viewport()->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(rows()->viewport(), &event);
        } else {
            QTest::keyClick(rows(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QTRY_COMPARE(menus, 1);
        settlesOnTheProjectList();
        QCOMPARE(menus, 1);
    }

    void deleteKeyAsksBeforeDeleting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList({"Home"});
        QTest::newRow("no") << int(QMessageBox::No) << QStringList({"Home", "Work"});
    }

    void deleteKeyAsksBeforeDeleting()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        start();
        rows()->selectRow(1);
        queueMessageAnswer(QMessageBox::StandardButton(answer));
        QTest::keyClick(rows(), Qt::Key_Delete);
        QCOMPARE(projectNames(), left);
        QCOMPARE(messageLog().size(), 1);
        QVERIFY(messageLog().first().contains("\"Work\""));
    }

    void unreadableProjectTableIsToldAtTheStartAndNeverReplaced()
    {
        makeNotAFile(data->path("proj.dat"), NotAFile::Folder);
        // The notice appears while the window is being opened, so its answer has to be queued
        // before start().
        queueMessageAnswer(QMessageBox::Ok);
        start();
        QCOMPARE(messageLog().size(), 1);
        QVERIFY(messageLog().first().startsWith(
            "The project table could not be read (it is a folder):\n" + data->path("proj.dat")));
        QVERIFY(messageLog().first().contains("It will not be overwritten."));
        QCOMPARE(projectNames(), QStringList({"Home", "Work"}));

        // Saves that cannot replace the file tell nothing more; a deletion, whose
        // record the table on disk would keep, does not happen.
        queueMessageAnswer(QMessageBox::Yes);
        QTest::keyClick(rows(), Qt::Key_Delete);
        QCOMPARE(projectNames(), QStringList({"Home", "Work"}));
        // One notice at the start and one question for the deletion. The failed save adds no third
        // message, since the user already knows that the table will not be replaced.
        QCOMPARE(messageLog().size(), 2);
        QVERIFY(QFileInfo(data->path("proj.dat")).isDir());
    }

    void failedSaveOfTheTableIsToldOnceForEachRunOfFailures()
    {
        writeTable({{"A"}, {"B"}, {"C"}, {"D"}});
        start();
        const QString dataDir = store().dataDir;
        // Points the store at a folder that does not exist, so saving the table fails while the
        // fixture's own files remain untouched.
        store().dataDir = data->path("gone");  // the folder went away
        const QString notSaved = "The project table could not be saved.";
        for (int attempt = 0; attempt < 2; ++attempt) {
            rows()->selectRow(0);
            queueMessageAnswer(QMessageBox::Yes);
            // An answer for the notice is queued in the first round alone, as the second failure
            // in a row must not be announced.
            if (attempt == 0)
                queueMessageAnswer(QMessageBox::Ok);  // for the notice
            QTest::keyClick(rows(), Qt::Key_Delete);
        }
        // Deletions whose table is not saved do not happen.
        QCOMPARE(projectNames(), QStringList({"A", "B", "C", "D"}));
        QCOMPARE(messageLog().count(notSaved), 1);
        // The log is then question, notice, question. Its last entry is therefore number 2, and a
        // repeated notice would have made a fourth.
        QCOMPARE(messageLog().last(), messageLog().at(2));  // the second question, no notice

        // With the folder back, the deletion is saved and ends the run of failures. The next
        // failure is thus news again and must bring a second notice.
        store().dataDir = dataDir;
        rows()->selectRow(0);
        queueMessageAnswer(QMessageBox::Yes);
        QTest::keyClick(rows(), Qt::Key_Delete);
        QCOMPARE(projectNames(), QStringList({"B", "C", "D"}));
        QCOMPARE(QFileInfo(data->path("proj.dat")).size(), 300);
        store().dataDir = data->path("gone");
        rows()->selectRow(0);
        queueMessageAnswer(QMessageBox::Yes);
        queueMessageAnswer(QMessageBox::Ok);
        QTest::keyClick(rows(), Qt::Key_Delete);
        QCOMPARE(messageLog().count(notSaved), 2);
        // Restored so that the fixture is torn down with the folder it was made for.
        store().dataDir = dataDir;
    }

    void keysMoveTheSelection()
    {
        writeTable({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}, {"H"}});
        start();
        QTest::keyClick(rows(), Qt::Key_Down);
        QCOMPARE(rows()->selectedRow(), 1);
        QTest::keyClick(rows(), Qt::Key_End);
        QCOMPARE(rows()->selectedRow(), 7);
        // Eight rows of 40 pixels need 320, more than the 242 there are. End must therefore scroll
        // until the last row is fully visible, not just select it.
        QVERIFY(rows()->rowRect(7).bottom() < rows()->viewport()->height());
        QTest::keyClick(rows(), Qt::Key_Up);
        QCOMPARE(rows()->selectedRow(), 6);
        QTest::keyClick(rows(), Qt::Key_Home);
        QCOMPARE(rows()->selectedRow(), 0);
        QCOMPARE(rows()->rowRect(0).top(), 0);
    }

    void longListStartsWithTheFirstRowRightUnderTheHeader_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("96 dpi") << 96;
        QTest::newRow("192 dpi") << 192;
    }

    void longListStartsWithTheFirstRowRightUnderTheHeader()
    {
        QFETCH(int, dpi);
        QList<Record> records;
        for (int i = 0; i < 100; ++i)
            records.append({QStringLiteral("P%1").arg(i)});
        writeTable(records);
        start(dpi);
        QVERIFY(store().table.projectListScrolls);
        QCOMPARE(rows()->rowRect(0).top(), 0);
        QCOMPARE(rowImageTop(), highlight());

        // Moving down scrolls only as far as the selected row needs.
        const int visibleRows = rows()->viewport()->height() / ProjectRowView::rowHeight();
        for (int row = 0; row < visibleRows; ++row)
            QTest::keyClick(rows(), Qt::Key_Down);
        QCOMPARE(rows()->selectedRow(), visibleRows);
        QCOMPARE(rows()->rowRect(visibleRows).bottom(), rows()->viewport()->height() - 1);
        QTest::keyClick(rows(), Qt::Key_Home);
        QCOMPARE(rows()->rowRect(0).top(), 0);
    }

    void columnFollowsTheScrollEstimateAndLandscape_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("column");
        QTest::newRow("5 projects, portrait") << 5 << QSize(240, 320) << 238;
        // Six rows take 240 pixels and would still fit into 242, yet the column is already 16
        // narrower (238 - 16 = 222): the width follows an estimate and not the real overflow. In
        // landscape the same 16 go off even for two projects: 320 - 2 - 16 = 302.
        QTest::newRow("6 projects, portrait") << 6 << QSize(240, 320) << 222;
        QTest::newRow("2 projects, landscape") << 2 << QSize(320, 240) << 302;
    }

    void columnFollowsTheScrollEstimateAndLandscape()
    {
        QFETCH(int, projects);
        QFETCH(QSize, size);
        QFETCH(int, column);
        QList<Record> records;
        for (int i = 0; i < projects; ++i)
            records.append({QStringLiteral("P%1").arg(i)});
        writeTable(records);
        start();
        // Resized after the start, so the column has to be worked out anew and not just once when
        // the window opens.
        frame->resize(size);
        QCOMPARE(rows()->columnWidth(), column);
    }

    // The rows of a scroll bar painted in `colour`, in its column x.
    static QList<int> barRowsOf(const QImage &bar, int x, QRgb colour)
    {
        // Looks at one column of the image and returns the matching lines from top to bottom.
        // Callers rely on that order when they take the first and last entry as the ends of the
        // handle.
        QList<int> found;
        for (int y = 0; y < bar.height(); ++y)
            if (rgbAt(bar, x, y) == (colour & 0xFFFFFF))
                found.append(y);
        return found;
    }

    void scrollBarHandleIsDrawnWhereTheValueSays_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("dpi");
        QTest::newRow("white style") << 0 << 96;
        QTest::newRow("black style") << 1 << 96;
        QTest::newRow("black style, 192 dpi") << 1 << 192;
    }

    void scrollBarHandleIsDrawnWhereTheValueSays()
    {
        QFETCH(int, style);
        QFETCH(int, dpi);
        // Few enough rows that the handle is longer than the style's least.
        QList<Record> records;
        for (int i = 0; i < 12; ++i)
            records.append({QStringLiteral("P%1").arg(i)});
        writeTable(records);
        settings().blackStyle = style;
        setBlackStyle(style != 0);
        start(dpi);
        const Palette &palette = style ? darkPalette : lightPalette;
        QScrollBar *bar = rows()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->width(), ScaleX(14));
        // Left of the arrows, so the step buttons show the groove's colour there and do not break
        // up the column being measured.
        const int x = ScaleX(1);  // beside the step buttons' arrows

        // The handle is one unbroken run of the grey on the separator's
        // groove; at the top it starts where the groove does, at the end it
        // ends where the groove does, and halfway its middle is the groove's.
        const auto handleAt = [&](int value) {
            bar->setValue(value);
            const QImage image = grabImage(bar);
            const QList<int> handle = barRowsOf(image, x, palette.doneText);
            const int grooveRows = int(barRowsOf(image, x, palette.separator).size());
            // A lambda of its own because the check macros use a bare return, which does not
            // compile in one that returns a list. A failure leaves just this inner lambda, and
            // handleAt still returns what it found.
            [&] {
                QVERIFY(!handle.isEmpty());
                // First and last line are as far apart as the number of lines found, so there is
                // no gap. Together with the groove's lines they must make up the full height, so
                // no third colour appears in the column.
                QCOMPARE(handle.last() - handle.first() + 1, handle.size());
                QCOMPARE(grooveRows + handle.size(), image.height());
            }();
            return handle;
        };
        const QList<int> top = handleAt(0);
        const QList<int> bottom = handleAt(bar->maximum());
        const QList<int> middle = handleAt(bar->maximum() / 2);
        // The checks inside handleAt do not end the test by themselves. Stopping here keeps
        // first() and last() from being called on an empty list.
        if (QTest::currentTestFailed())
            return;
        // The handle must leave room for the step button at both ends, even in its outermost
        // positions.
        QVERIFY(top.first() > 0);
        QVERIFY(bottom.last() < bar->height() - 1);
        QVERIFY(top.first() < middle.first() && middle.last() < bottom.last());
        // Compares sums of both ends, that is twice the centre, to stay in whole numbers. The 2
        // allowed is thus one pixel of the centre.
        QVERIFY(qAbs((middle.first() + middle.last()) - (top.first() + bottom.last())) <= 2);

        // Its length is the page's share of the rows, between the buttons.
        const int groove = bottom.last() - top.first() + 1;
        // Maximum plus page is the height of all rows in pixels. At 96 dpi with a page of 242, the
        // 12 rows make 480 and the maximum 238, so the handle should take about half of the
        // groove, give or take a pixel.
        const int rowsHeight = bar->maximum() + bar->pageStep();
        QVERIFY(qAbs(top.size() - groove * bar->pageStep() / rowsHeight) <= 1);
    }

    void draggingTheScrollBarHandleScrollsTheRows()
    {
        QList<Record> records;
        for (int i = 0; i < 100; ++i)
            records.append({QStringLiteral("P%1").arg(i)});
        writeTable(records);
        start();
        QScrollBar *bar = rows()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        const QList<int> handle = barRowsOf(grabImage(bar), ScaleX(1), lightPalette.doneText);
        QVERIFY(!handle.isEmpty());
        // The middle of the handle, so the press takes hold of it. A press on the groove would
        // page the list instead of starting a drag.
        const QPoint grip(bar->width() / 2, (handle.first() + handle.last()) / 2);

        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
        // Built by hand so that it carries the left button as held down; a scroll bar ignores
        // moves without it. The event's own button is NoButton, since a move is not caused by one.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(0, 60)),
                         bar->mapToGlobal(QPointF(grip + QPoint(0, 60))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 60));
        QVERIFY(bar->value() > 0);
        // The bar's value is in pixels, so the first row lies exactly that far above the top of
        // the viewport.
        QCOMPARE(rows()->rowRect(0).top(), -bar->value());
        QTRY_VERIFY(barRowsOf(grabImage(bar), ScaleX(1), lightPalette.doneText).first() >
                    handle.first() + 50);
    }

    void escapeDoesNothingOnTheProjectList_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::NoModifier);
        QTest::newRow("Shift+Escape") << int(Qt::ShiftModifier);
    }

    void escapeDoesNothingOnTheProjectList()
    {
        QFETCH(int, modifiers);
        start();
        // Sent to the rows and to the screen around them, as a key that one leaves unhandled may
        // be handled by the other.
        QTest::keyClick(rows(), Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(list, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        settlesOnTheProjectList();
        QVERIFY(!programIsClosing());
        QVERIFY(frame->isVisible());
        QCOMPARE(rows()->selectedRow(), 0);
    }

    // The first Escape goes back from a list, a second one stays on the project list.
    void twoEscapesFromAListLeaveTheProjectListOpen()
    {
        start();
        bool wentBack = false;
        whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
            QTest::keyClick(items->rows(), Qt::Key_Escape);
            // Read right after the key, which shows that the first Escape did reach the list and
            // finish it before the second is tried on the project list.
            wentBack = items->isFinished();
        });
        QTest::keyClick(rows(), Qt::Key_Return);
        QTRY_VERIFY(wentBack);
        QTRY_COMPARE(frame->topScreen(), list);
        QTest::keyClick(rows(), Qt::Key_Escape);
        settlesOnTheProjectList();
        QVERIFY(!programIsClosing());
    }

    void doneSoftKeyEndsTheProgram()
    {
        start();
        // The soft key belongs to the frame and not to one screen, so it is looked up by object
        // name. Its text is that of the screen on top.
        auto *done = frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey"));
        QCOMPARE(done->text(), QStringLiteral("Done"));
        QVERIFY(done->toolTip().contains("Ctrl+Q"));
        QTest::mouseClick(done, Qt::LeftButton);
        QVERIFY(programIsClosing());
    }

    // The entries of every menu the keyboard opens: the Options menu, the
    // row menu and an item's menu, in each language. Each entry has its
    // mnemonic, no two of one menu the same; a mnemonic chooses its entry.
    void everyMenuEntryHasAMnemonicOfItsOwn_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Deutsch") << 1;
        QTest::newRow("Italiano") << 2;
        QTest::newRow("Fran\u00e7ais") << 3;
    }
    void everyMenuEntryHasAMnemonicOfItsOwn()
    {
        QFETCH(int, language);
        writeTable({{"Home", 1}});
        writeProjectFiles(data->dir(), "Home", {"bread", "-----"});
        start();
        settings().language = language;
        setInterfaceLanguage(language, data->dir());
        QStringList menus;
        // Reads one open menu into a line of letters. A failed check returns from this lambda
        // alone, so the caller still closes the menu and the program does not stay in it. An entry
        // without a letter is noted as "none: " and its text, which the failure then prints.
        const auto readMenu = [&menus](QMenu *menu) {
            QStringList letters;
            for (const QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
                letters.append(mnemonic.isEmpty() ? QStringLiteral("none: ") + action->text()
                                                  : mnemonic.toString());
            }
            menus.append(menu->objectName() + QLatin1Char(' ') + letters.join(u' '));
            QVERIFY2(!letters.join(u' ').contains(QStringLiteral("none")),
                     qPrintable(menus.last()));
            // A set drops repeated letters, so equal sizes mean that no two entries share one.
            QVERIFY2(QSet<QString>(letters.begin(), letters.end()).size() == letters.size(),
                     qPrintable(menus.last()));
        };
        whenMenuOpen([&](QMenu *menu) {
            readMenu(menu);
            menu->close();
        });
        QTest::keyClick(rows(), Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(menus.size(), 1);
        whenMenuOpen([&](QMenu *menu) {
            readMenu(menu);
            menu->close();
        });
        QTest::keyClick(rows(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_COMPARE(menus.size(), 2);

        // In the item list, the item's menu; its first entry's letter
        // completes the item.
        bool completed = false;
        // The polls are nested: the one for the item's menu is set up once the list is open,
        // because the two menus read before would have triggered it too early.
        whenOnTop<ItemListScreen>([&](ItemListScreen *items) {
            whenMenuOpen([&](QMenu *menu) {
                readMenu(menu);
                // QKeySequence::mnemonic gives Alt and the letter. An open menu takes the letter
                // alone, so just the key part is sent. With no letter the menu is closed, so the
                // test fails on its checks and does not hang.
                const QKeySequence letter = QKeySequence::mnemonic(menu->actions()[0]->text());
                if (letter.isEmpty())
                    menu->close();
                else
                    QTest::keyClick(menu, letter[0].key());
            });
            QTest::keyClick(items->rows(), Qt::Key_Return);
            // The menu is opened, read and answered within the key click above, so the row already
            // shows the result here: "bread", taken from the lines before the "-----", marked as
            // done.
            const RowInfo first = items->rows()->shownRowInfo(0);
            completed = first.done && first.text == QStringLiteral("bread");
            items->command(CommandDone);
        });
        QTest::keyClick(rows(), Qt::Key_Return);
        QTRY_COMPARE(menus.size(), 3);
        QTRY_VERIFY(completed);
    }

    void optionsSoftKeyOpensItsMenu()
    {
        start();
        QString texts;
        chooseInNextMenu(-1, &texts);
        QTest::keyClick(rows(), Qt::Key_O, Qt::AltModifier);
        // Compared without waiting, since the menu has been opened, read and closed by the time
        // the key click returns.
        QCOMPARE(texts, QStringLiteral("Settings|Backup|-|About|Zoom|-|Statistics|Find"));
        QCOMPARE(frame->topScreen(), list);
    }

    void helpOpensThePageAtMain()
    {
        start();
        // Takes the page's address in place of a browser, so the test can look at its file and
        // section. It must stay alive until the address has arrived.
        const UrlCatcher catcher;
        QTest::keyClick(rows(), Qt::Key_F1);
        QTRY_COMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls.first();
        QCOMPARE(url.fragment(), QStringLiteral("main"));
        QCOMPARE(url.toLocalFile(), helpPagePath());
        QVERIFY(readBytes(url.toLocalFile()).contains("id=\"main\""));
    }

    // F1 opens #main; About's Donate, in a build without its own support page,
    // opens #support the same way.
    void helpWithoutABrowserShowsThePageInsideTheProgram_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("text");
        QTest::newRow("F1, Done") << "main"
                                  << "done"
                                  << "The projects screen";
        QTest::newRow("F1, Escape") << "main"
                                    << "escape"
                                    << "The projects screen";
        QTest::newRow("the support section, Done") << "support"
                                                   << "done"
                                                   << "Supporting Zorvane";
    }

    void helpWithoutABrowserShowsThePageInsideTheProgram()
    {
        QFETCH(QString, section);
        QFETCH(QString, close);
        QFETCH(QString, text);
        start();
        // Refuses to open files, which makes the program fall back to its own help screen.
        const UrlCatcher refusing({"file"}, UrlCatcher::Refuses);
        // Tells the test library to expect the warning Qt gives for the refused address. If the
        // warning did not come, the test would fail, so this also shows that the browser was tried
        // first.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method"));
        bool shown = false;
        whenOnTop<HelpScreen>([&](HelpScreen *help) {
            QTextBrowser *page = help->browser();
            // The section is scrolled to: #support lies far down the page.
            const bool atSection = section == "main" || page->verticalScrollBar()->value() > 0;
            // Noted as one result before the screen is closed, since the browser widget may be
            // gone afterwards. It covers file, section, text and focus, so the keyboard works on
            // the page at once.
            shown = page->isVisible() && page->isReadOnly() &&
                page->source().fileName() == QStringLiteral("zorvane.htm") &&
                page->source().fragment() == section && atSection &&
                page->toPlainText().contains(text) && page->hasFocus();
            auto *done = frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey"));
            QCOMPARE(done->text(), QStringLiteral("Done"));
            if (close == "done")
                QTest::mouseClick(done, Qt::LeftButton);
            else
                QTest::keyClick(page, Qt::Key_Escape);
        });
        if (section == "main")
            QTest::keyClick(rows(), Qt::Key_F1);
        else
            QVERIFY(openHelpPage(section));
        QTRY_VERIFY(shown);
        QTRY_COMPARE(frame->topScreen(), list);
        QVERIFY(!programIsClosing());
    }
};

// Provides the program's main function for this class. The generated file included after it is
// needed because a class with Q_OBJECT is defined in a .cpp file here and not in a header.
ZORVANE_TEST_MAIN_WIDGETS(ProjectListTest)
#include "tst_projectlist.moc"
