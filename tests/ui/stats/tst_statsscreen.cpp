/*
 * Checks the statistics screen against a small set of project files whose counts are known: the
 * height of its bars, its keys, what it tells a screen reader and the menus that open it. Before
 * each test the clock is pinned and the files are written and read into the store. The screen
 * counts after it has opened, so steps are registered in advance, run once the count is there and
 * must end by closing it. Clock, style and language are global and are put back after each test.
 */
#include "core/clock.h"
#include "i18n/statstexts.h"
#include "i18n/strings.h"
#include "store/projecttable.h"
#include "support/eventloop.h"
#include "support/pixels.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/kit/barchart.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/mnemonics.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/stats/statsscreen.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The history is dated from this day, and init() pins the clock to it. Yesterday is then Tuesday,
// 3 March, and the day before is Monday, the start of the same week.
const QDate Today(2026, 3, 4);  // a Wednesday

// Builds one history line. at(Today, "x Call") gives "04.03,10:00 - x Call": day and month, a
// fixed time and no year. `rest` is read as UTF-8, which the marks outside ASCII need.
QString at(const QDate &day, const char *rest)
{
    return day.toString(QStringLiteral("dd.MM")) + QStringLiteral(",10:00 - ") +
        QString::fromUtf8(rest);
}

// The height of the run of `colour` that rises from the chart's baseline at x.
int runUpFrom(const QImage &image, int x, int bottom, QRgb colour)
{
    int height = 0;
    // Stops at the first pixel of another colour. If the baseline pixel itself differs the result
    // is 0, so a bar in an unexpected colour counts as no bar.
    for (int y = bottom; y >= 0 && rgbAt(image, x, y) == (colour & 0xFFFFFF); --y)
        ++height;
    return height;
}

}  // namespace

class StatsScreenTest : public QObject {
    Q_OBJECT

private:
    // Declared before the frame so that the store is still there when the frame and its screens
    // are destroyed.
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Set by showProjectListWindow() and used in theMenusOpenIt() alone. The pointer is not
    // cleared in cleanup(), so a test has to open its own window before using it.
    ProjectListScreen *list = nullptr;

    // Home: 6 completions yesterday (one of them undone), 3 today; Work: 1
    // the day before yesterday, and an archive of two.
    void writeProjects()
    {
        writeProjectFiles(data->dir(), QStringLiteral("Home"), {"Open", "-----"});
        writeProjectFiles(data->dir(), QStringLiteral("Work"), {"Open"});
        QStringList home;
        // Seven items are completed and the line after the loop undoes the last of them, which
        // leaves 6 for yesterday. With 3 today and 1 on Monday the total is 10.
        for (int i = 0; i < 7; ++i)
            home << at(Today.addDays(-1), QStringLiteral("x Item %1").arg(i).toUtf8().constData());
        home << at(Today.addDays(-1), "\u00AB Item 6");
        for (int i = 0; i < 3; ++i)
            home << at(Today, "\u00BB Again");
        writeBytes(data->path("Home_History.txt"), utf16File(home));
        writeBytes(data->path("Work_History.txt"), utf16File({at(Today.addDays(-2), "x Call")}));
        writeBytes(data->path("Work_Archive.txt"), utf16File({"Old", "Older"}));
        // The order in the table is the order of the rows: Home is row 0 and Work row 1, which
        // theMenusOpenIt() relies on.
        writeBytes(data->path("proj.dat"), projectTableOf({"Home", "Work"}));
        // Comes last, because it reads into the store what was written above.
        getProjectData(data->store, nullptr);
    }

    void showFrame()
    {
        frame = std::make_unique<Frame>();
        // An empty base screen is enough here, as the statistics screen is opened over it
        // directly.
        frame->setBaseScreen(new Screen);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    }

    // Opens the screen for `key` over the frame, runs `steps` once it has
    // counted, and returns its result once it closed (steps that leave it
    // open end it with 0).
    int runStats(const QString &key, const std::function<void(StatsScreen &)> &steps)
    {
        // An empty key counts all the projects, a project's key that one alone.
        StatsScreen screen(data->store, key);
        // Registered before runModal, which blocks. Waiting for the count alone would not do: the
        // steps also grab the picture and check the focus, for which the screen must be visible.
        runOnceWhen(
            &screen, [&] { return screen.isCounted() && screen.isVisible(); },
            [&] {
                steps(screen);
                // A fallback for steps that stopped at a failed check. When they have closed the
                // screen already, the first result stands, as theKeyboardReachesEverything()
                // expects CommandDone.
                screen.finish(0);
            });
        return runModal(&screen);
    }

    QToolButton *softKey(const char *name) const
    {
        return frame->findChild<QToolButton *>(QLatin1String(name));
    }

private slots:
    // Keeps Qt from asking the application to quit when a test's frame, the last window, closes.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
        pinDisplayDpi(96, 96);
        makeFonts();
        // Noon on the fixed day, set before the projects are written and read, so "today" and
        // "yesterday" mean the same dates whenever the tests run.
        pinClock(QDateTime(Today, QTime(12, 0)));
        writeProjects();
    }

    void cleanup()
    {
        // The frame is closed while the store still exists. The lines after it restore globals
        // that a test may have changed, so that the tests do not depend on their order.
        frame.reset();
        data.reset();
        setBlackStyle(false);
        setInterfaceLanguage(0, QString());
        unpinClock();
    }

    void barsStandAsTheirNumbersInBothStyles_data()
    {
        QTest::addColumn<bool>("black");
        QTest::newRow("white style") << false;
        QTest::newRow("black style") << true;
    }

    // Yesterday's 6 fill the drawing's height, today's 3 (the chosen bar, in
    // the text's colour) half of it, the day before's 1 a sixth; a day
    // without any is no bar.
    void barsStandAsTheirNumbersInBothStyles()
    {
        QFETCH(bool, black);
        // Set before the frame and the screen are made and before the palette is taken, so that
        // the drawing and the expected colours belong to the same style.
        setBlackStyle(black);
        showFrame();
        const Palette &palette = currentPalette();
        runStats(QString(), [&](StatsScreen &screen) {
            BarChart *chart = screen.chart();
            QCOMPARE(chart->barCount(), StatsDays);
            const QImage image = grabImage(chart);
            // Bar 29 is today, 28 yesterday, 27 Monday and 26 Sunday. Bar 28 has the highest
            // value, so its rectangle gives both the baseline and the full height.
            const int baseline = chart->barRect(28).bottom();
            const int full = chart->barRect(28).height();
            // Guards the checks below: in a very low chart a sixth would be a few pixels, and an
            // allowance of one pixel would prove little.
            QVERIFY(full > 60);
            const auto height = [&](int bar, QRgb colour) {
                // The column is used for x and not the bar's rectangle, since a day without
                // completions has a column but no bar to measure.
                return runUpFrom(image, chart->barColumn(bar).center().x(), baseline, colour);
            };
            QCOMPARE(height(28, palette.statsText), full);
            // Half and a sixth seldom come out whole, hence the one pixel either way. For a full
            // height of 92 the bars may be 45 to 47 and 14 to 16 pixels high.
            QVERIFY(qAbs(height(29, palette.text) - full / 2) <= 1);
            QVERIFY(qAbs(height(27, palette.statsText) - full / 6) <= 1);
            QCOMPARE(height(26, palette.statsText), 0);
            // A height of 0 would also come from a bar in some other colour. Seeing the background
            // at the baseline rules that out.
            QCOMPARE(rgbAt(image, chart->barColumn(26).center().x(), baseline),
                     windowBackground().rgb() & 0xFFFFFF);
            // The totals: the lists' open items, the completions less the undone one, the archive.
            QCOMPARE(screen.totalsText(),
                     QStringLiteral("Open 0 \u00B7 Completed 10 \u00B7 "
                                    "Archived 2"));
        });
    }

    // Tab and the right soft key switch between days and weeks, D and W
    // choose, Left, Right, Home and End go from bar to bar; Escape goes back.
    void theKeyboardReachesEverything()
    {
        showFrame();
        // A failed check inside the steps returns from the lambda only. This flag becomes true
        // just before the last key, so the test can tell that the steps got that far.
        bool ran = false;
        const int result = runStats(QString(), [&](StatsScreen &screen) {
            BarChart *chart = screen.chart();
            QVERIFY(chart->hasFocus());
            // Today's bar, the last one, is chosen at the start.
            QCOMPARE(chart->chosen(), StatsDays - 1);
            QTest::keyClick(chart, Qt::Key_Left);
            QCOMPARE(chart->chosen(), StatsDays - 2);
            QCOMPARE(chart->bar(chart->chosen()).value, 6);
            QTest::keyClick(chart, Qt::Key_Home);
            QCOMPARE(chart->chosen(), 0);
            // At the first bar Left stays where it is and does not wrap round to the last.
            QTest::keyClick(chart, Qt::Key_Left);
            QCOMPARE(chart->chosen(), 0);
            QTest::keyClick(chart, Qt::Key_End);
            QCOMPARE(chart->chosen(), StatsDays - 1);

            // The soft key names the view it would switch to, not the one being shown.
            QCOMPARE(softKey("rightSoftKey")->text(), QStringLiteral("Weeks"));
            // With no other control to move to, Tab switches the view and the focus stays in the
            // chart, so the keys after it still arrive there.
            QTest::keyClick(chart, Qt::Key_Tab);
            QCOMPARE(screen.by(), StatsScreen::By::Week);
            QCOMPARE(chart->barCount(), StatsWeeks);
            // The last week runs from Monday and holds 1 + 6 + 3 = 10 completions.
            QCOMPARE(chart->bar(StatsWeeks - 1).value, 10);
            // Waited for, because the frame's soft key may take up its new text only once events
            // have been handled.
            QTRY_COMPARE(softKey("rightSoftKey")->text(), QStringLiteral("Days"));
            QTest::mouseClick(softKey("rightSoftKey"), Qt::LeftButton);
            QTRY_COMPARE(screen.by(), StatsScreen::By::Day);
            QTest::keyClick(chart, Qt::Key_W);
            QCOMPARE(screen.by(), StatsScreen::By::Week);
            QTest::keyClick(chart, Qt::Key_D);
            QCOMPARE(chart->barCount(), StatsDays);
            ran = true;
            QTest::keyClick(chart, Qt::Key_Escape);
        });
        QVERIFY(ran);
        QCOMPARE(result, int(CommandDone));
    }

    // Weekday, date and wording follow the language. A week is named by the Monday it starts on,
    // so `thisWeek` has 2 March although today is the 4th.
    void aScreenReaderHearsEachBarAsANamedValue_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("yesterday");
        QTest::addColumn<QString>("thisWeek");
        QTest::newRow("English") << 0 << "Completions per day"
                                 << "Tuesday, 3 March 2026: 6 completed"
                                 << "Week of Monday, 2 March 2026: 10 completed";
        QTest::newRow("German") << 1 << "Erledigt pro Tag"
                                << "Dienstag, 3. März 2026: 6 erledigt"
                                << "Woche ab Montag, 2. März 2026: 10 erledigt";
        QTest::newRow("Italian") << 2 << "Completati al giorno"
                                 << "martedì 3 marzo 2026: 6 completati"
                                 << "Settimana dal lunedì 2 marzo 2026: 10 completati";
        QTest::newRow("French") << 3 << "Terminés par jour"
                                << "mardi 3 mars 2026 : 6 terminés"
                                << "Semaine du lundi 2 mars 2026 : 10 terminés";
    }

    void aScreenReaderHearsEachBarAsANamedValue()
    {
        QFETCH(int, language);
        QFETCH(QString, chart);
        QFETCH(QString, yesterday);
        QFETCH(QString, thisWeek);
        // Indexed by the language number. The first entry just fills the place of English, which
        // has no file and is skipped by the check below.
        static const char *codes[] = {"", "DE", "IT", "FR"};
        if (language > 0) {
            const QString name = QStringLiteral("lg_%1.txt").arg(QLatin1String(codes[language]));
            QVERIFY(
                QFile::copy(QStringLiteral(ZORVANE_SOURCE_DIR "/data/") + name, data->path(name)));
        }
        // Needs the language file in place, and has to come before the screen is built with its
        // texts.
        setInterfaceLanguage(language, data->dir());
        showFrame();
        runStats(QString(), [&](StatsScreen &screen) {
            // Qt owns the interface and keeps it for the widget, so it is not deleted here.
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(screen.chart());
            QVERIFY(face);
            QCOMPARE(face->role(), QAccessible::Chart);
            QCOMPARE(face->text(QAccessible::Name), chart);
            QCOMPARE(face->childCount(), StatsDays);
            QAccessibleInterface *bar = face->child(StatsDays - 2);
            QCOMPARE(bar->text(QAccessible::Name), yesterday);
            QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("6"));
            QCOMPARE(bar->valueInterface()->currentValue().toInt(), 6);
            // The maximum is that of the highest bar in view, which yesterday's 6 happens to be.
            QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 6);
            // The chosen bar is reported as the focused child, so moving through the bars can be
            // followed by a screen reader.
            QCOMPARE(face->indexOfChild(face->focusChild()), StatsDays - 1);
            const QRect column = screen.chart()->barColumn(StatsDays - 2);
            // childAt() takes screen coordinates, hence the mapping. The very same object must
            // come back as from child(), not an equal one.
            QCOMPARE(face->childAt(screen.chart()->mapToGlobal(column.center()).x(),
                                   screen.chart()->mapToGlobal(column.center()).y()),
                     bar);
            QTest::keyClick(screen.chart(), Qt::Key_W);
            // The chart's interface stays valid over the switch and counts the bars anew. `bar`
            // belongs to the day view and is not used after this point.
            QCOMPARE(face->childCount(), StatsWeeks);
            QCOMPARE(face->child(StatsWeeks - 1)->text(QAccessible::Name), thisWeek);
        });
    }

    // The project list's Options menu counts every project, a row's menu
    // that row's project.
    void theMenusOpenIt()
    {
        QVERIFY(showProjectListWindow(frame, list, data->store, data->settings));
        // No count can be negative, so -1 means that the screen has not been reached yet.
        int projects = -1;
        QString title;
        // Sets up the end of the round in advance: once the screen has counted, its figures are
        // noted and it is closed. It must be called before the menu opens, as the open menu may
        // hold up the test.
        const auto closeWhenCounted = [&] {
            runOnceWhen(
                this,
                [&] {
                    auto *stats = qobject_cast<StatsScreen *>(frame->topScreen());
                    return stats && stats->isCounted();
                },
                [&] {
                    // Looked up again and not handed over from the condition, which returns
                    // nothing but yes or no.
                    auto *stats = qobject_cast<StatsScreen *>(frame->topScreen());
                    projects = stats->figures().projects;
                    title = stats->windowName();
                    QTest::keyClick(stats->chart(), Qt::Key_Escape);
                });
        };
        const auto choose = [this](const QString &entry) {
            runOnceWhen(
                this, [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
                [entry] {
                    // `entry` is captured by value because this runs after choose() has returned.
                    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                    for (QAction *action : menu->actions()) {
                        // Action texts may carry a mnemonic mark, which would keep a plain
                        // comparison from matching.
                        if (withoutMnemonic(action->text()) == entry)
                            menu->setActiveAction(action);
                    }
                    QTest::keyClick(menu, Qt::Key_Return);
                });
        };
        closeWhenCounted();
        choose(QStringLiteral("Statistics"));
        QTest::keyClick(list->rows(), Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(projects, 2);
        // The statistics screen has to be gone before the second round, or the next click would
        // not reach the list.
        QTRY_COMPARE(frame->topScreen(), list);
        QCOMPARE(title, QStringLiteral("Statistics"));

        // Set back so that the wait below can be met by the second count alone.
        projects = -1;
        closeWhenCounted();
        choose(QStringLiteral("Statistics"));
        // The row's rectangle is in viewport coordinates and the click goes to the window, so the
        // point is mapped to the frame.
        const QPoint row =
            list->rows()->viewport()->mapTo(frame.get(), list->rows()->rowRect(1).center());
        // Sent to the window and not to the widget, so that it passes through Qt's window
        // handling, which turns a right click into a context menu request.
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, row);
        QTRY_COMPARE(projects, 1);
        QCOMPARE(title, QStringLiteral("Statistics \u2014 Work"));
        QTRY_COMPARE(frame->topScreen(), list);
    }
};

// Supplies main(). The moc include after it is needed because the class with Q_OBJECT is declared
// in a source file.
ZORVANE_TEST_MAIN_WIDGETS(StatsScreenTest)
#include "tst_statsscreen.moc"
