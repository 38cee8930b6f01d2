/*
 * Drives the settings screen as a user would, with clicks and keys, and checks the language and
 * style that the settings hold against those the interface shows. A fresh data directory is set up
 * before each test and then given the language files the case needs; these must be there before a
 * screen is built, since its language list is filled on construction. Tests that open the screen
 * modally queue their steps on a timer first, because the modal call returns only after the screen
 * has closed. Language, style, display dpi and fonts are shared by the whole process, so a test
 * that needs other values sets them before it builds a screen.
 */
#include "core/settings.h"
#include "i18n/strings.h"
#include "support/pixels.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/settings/settingsscreen.h"
#include "ui/settings/styletoggle.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The ways a test can close the screen. Used as a data column, so that one test body covers
// confirming and cancelling; leave() turns a value into the click or key.
enum class Leave { DoneSoftKey, OkButton, Enter, Escape };

// Finds a button of the frame's bar by its object name. findChild gives null when no child has
// that name, and the callers use the result unchecked, so a renamed button shows up as a crash
// here and not as a failed comparison.
QToolButton *barButton(Frame &frame, const char *name)
{
    return frame.findChild<QToolButton *>(QLatin1String(name));
}

// Keeps the order of the list, so comparing the result checks the order as well as the texts.
QStringList entriesOf(const QComboBox *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    return entries;
}

// The language number is stored as the entry's item data, apart from its index. An entry without
// data would read as 0, the number of English, because toInt() on an empty variant gives 0.
QList<int> numbersOf(const QComboBox *list)
{
    QList<int> numbers;
    for (int i = 0; i < list->count(); ++i)
        numbers.append(list->itemData(i).toInt());
    return numbers;
}

// Tests for a clearly green pixel and not for one exact shade, so shading in the lamp's picture
// does not matter. (20, 180, 30) passes; the grey (150, 150, 150) is bright enough but fails,
// since green must lead both other channels by more than 40.
bool isGreenLamp(QRgb pixel)
{
    return qGreen(pixel) > 120 && qGreen(pixel) > qRed(pixel) + 40 &&
        qGreen(pixel) > qBlue(pixel) + 40;
}

// The same test with red leading. No pixel can pass both, as each asks its own channel to exceed
// the other by more than 40.
bool isRedLamp(QRgb pixel)
{
    return qRed(pixel) > 120 && qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40;
}

}  // namespace

class SettingsScreenTest : public QObject {
    Q_OBJECT

private:
    // Declared before the frame so that it outlives it: members are destroyed in reverse order,
    // and screens in the frame are built on this store and these settings.
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;

    // The shipped language file of `code` ("DE", "IT", "FR") put into the data directory.
    void addLanguageFile(const QString &code)
    {
        const QString name = QStringLiteral("lg_%1.txt").arg(code);
        // QFile::copy does not overwrite, so adding the same language twice in one test fails
        // here. A failed QVERIFY returns from this helper alone; the test is marked as failed but
        // runs on.
        QVERIFY(QFile::copy(QStringLiteral(ZORVANE_SOURCE_DIR "/data/") + name, data->path(name)));
    }

    // Shows the frame with `base` as its lowest screen and makes it the active window. Both waits
    // are needed: hasFocus() is true only in an active window, and several tests check the focus
    // or send keys that depend on it.
    void showFrame(Screen *base)
    {
        frame = std::make_unique<Frame>();
        frame->setBaseScreen(base);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    }

    // Opens the settings screen over the frame, runs `steps` while it is open
    // and returns its result once it has closed. Steps that leave it open
    // (a failed check) end it with 0.
    int runSettings(const std::function<void(SettingsScreen &)> &steps)
    {
        SettingsScreen screen(data->store, data->settings);
        // Queued before runModal, which blocks; the timer then fires inside the modal event loop
        // with the screen already open. Capturing by reference works because `screen` and `steps`
        // live until runModal has returned.
        QTimer::singleShot(0, qApp, [&] {
            steps(screen);
            // Also runs when the steps have closed the screen themselves. The first result has to
            // stand then: the tests expect CommandDone or CommandCancel from runSettings, not this
            // 0.
            screen.finish(0);
        });
        return runModal(&screen);
    }

    // The language the settings hold and the interface shows, as at start.
    void useLanguage(int language)
    {
        // Set in both places because the screen reads the settings while the texts come from the
        // interface language. A test that set just one would start from a state in which
        // compareLanguage() fails.
        data->settings.language = language;
        setInterfaceLanguage(language, data->dir());
    }

    void useStyle(int style)
    {
        // The settings hold the style as a number and the drawing kit as a bool; any number but 0
        // means black.
        data->settings.blackStyle = style;
        setBlackStyle(style != 0);
    }

    // The language in the settings, which the interface shows too.
    void compareLanguage(int language)
    {
        // No number is mapped to another here: after Done with nothing selected both sides are
        // expected to be -1, not 0 for English. A failed comparison ends this helper, not its
        // caller.
        QCOMPARE(data->settings.language, language);
        QCOMPARE(interfaceLanguage(), language);
    }

    void compareStyle(int style)
    {
        // Checks the stored number and the style being drawn together, so a change that reached
        // just one of them is noticed.
        QCOMPARE(data->settings.blackStyle, style);
        QCOMPARE(blackStyle(), style != 0);
    }

    static void leave(Frame &frame, SettingsScreen &screen, Leave how)
    {
        // The soft key and ok belong to the frame around the screen, so they are clicked there.
        // Enter and Escape go to the language list, which has the focus when the screen opens, and
        // so also show that the list lets these keys through to the screen.
        switch (how) {
        case Leave::DoneSoftKey:
            QTest::mouseClick(barButton(frame, "leftSoftKey"), Qt::LeftButton);
            break;
        case Leave::OkButton:
            QTest::mouseClick(barButton(frame, "okButton"), Qt::LeftButton);
            break;
        case Leave::Enter:
            QTest::keyClick(screen.languageList(), Qt::Key_Return);
            break;
        case Leave::Escape:
            QTest::keyClick(screen.languageList(), Qt::Key_Escape);
            break;
        }
    }

private slots:
    // The frame is closed after a test, often as the last window. With Qt's default that would ask
    // the application to quit while further tests still need its event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        // Settings kept from an earlier run or test go first, so the fixture starts from a known
        // state. The dpi is pinned before the fonts are made, the order that
        // screenIsPaintedInTheCurrentStyle() repeats for its own dpi.
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
        pinDisplayDpi(96, 96);
        makeFonts();
    }

    void cleanup()
    {
        // The frame goes first because its screens refer to the store and settings in `data`. The
        // black style is global and would otherwise colour the next test.
        frame.reset();
        data.reset();
        setBlackStyle(false);
    }

    // `entries` and `numbers` run in parallel, while `selected` is an index into them and not a
    // language number; -1 means that nothing is selected.
    void languageListOffersTheLanguagesOnDisk_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("selected");
        QTest::newRow("no language files")
            << QStringList() << 0 << QStringList {"English"} << QList<int> {0} << 0;
        // The files are added in the reverse of the expected order, so a list that followed the
        // order of adding would fail. With all languages there, number and index agree: Italian is
        // 2 in both.
        QTest::newRow("all three, in their fixed order, Italian chosen")
            << QStringList {"FR", "IT", "DE"} << 2
            << QStringList {"English", "Deutsch", "Italiano", "Fran\u00e7ais"}
            << QList<int> {0, 1, 2, 3} << 2;
        // With gaps in the list, number and index part: Italian stands at index 1 but carries the
        // number 2. Storing the index would pick German.
        QTest::newRow("only lg_IT, English in use")
            << QStringList {"IT"} << 0 << QStringList {"English", "Italiano"} << QList<int> {0, 2}
            << 0;
        // French has number 3 and is found at index 1, so the selection must be looked up by
        // number.
        QTest::newRow("only lg_FR, French in use")
            << QStringList {"FR"} << 3 << QStringList {"English", "Fran\u00e7ais"}
            << QList<int> {0, 3} << 1;
        // Number 1 is in use but no longer offered. The list then selects nothing and does not
        // fall back to English, which would look like a choice the user made.
        QTest::newRow("German in use, lg_DE deleted")
            << QStringList {"IT", "FR"} << 1 << QStringList {"English", "Italiano", "Fran\u00e7ais"}
            << QList<int> {0, 2, 3} << -1;
        QTest::newRow("language -1")
            << QStringList {"DE"} << -1 << QStringList {"English", "Deutsch"} << QList<int> {0, 1}
            << -1;
        // 7 matches no entry, so it is handled like a deleted language and nothing is selected.
        QTest::newRow("a number beyond the languages")
            << QStringList {"DE"} << 7 << QStringList {"English", "Deutsch"} << QList<int> {0, 1}
            << -1;
    }

    void languageListOffersTheLanguagesOnDisk()
    {
        QFETCH(QStringList, files);
        QFETCH(int, language);
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, numbers);
        QFETCH(int, selected);
        for (const QString &code : files)
            addLanguageFile(code);
        // Comes after the files are in place, as the interface language is loaded from the data
        // directory.
        useLanguage(language);
        // Never shown: the list must be filled and its selection made by the constructor alone.
        const SettingsScreen screen(data->store, data->settings);
        QCOMPARE(entriesOf(screen.languageList()), entries);
        QCOMPARE(numbersOf(screen.languageList()), numbers);
        QCOMPARE(screen.languageList()->currentIndex(), selected);
    }

    void withoutADataDirectoryOnlyEnglishIsOffered()
    {
        addLanguageFile(QStringLiteral("DE"));
        // Both copies of the path are cleared, so neither the store nor the settings can lead to
        // the German file, which does exist on disk.
        data->store.dataDir.clear();
        data->settings.dataDir.clear();
        const SettingsScreen screen(data->store, data->settings);
        QCOMPARE(entriesOf(screen.languageList()), QStringList {"English"});
    }

    // `downKeys` counts key presses in the list, negative for Up. `result` is what the modal call
    // returns and `stored` the language number afterwards, which is not the index of the entry
    // picked.
    void leavingTheScreenAppliesTheChoiceOnlyWhenConfirmed_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("downKeys");
        QTest::addColumn<Leave>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("stored");
        // One Down goes from index 0 to index 1, where Italian stands when it is the sole file;
        // its number, 2, is stored.
        QTest::newRow("only lg_IT, Italiano, Done")
            << QStringList {"IT"} << 0 << 1 << Leave::DoneSoftKey << int(CommandDone) << 2;
        QTest::newRow("Italiano, ok")
            << QStringList {"IT"} << 0 << 1 << Leave::OkButton << int(CommandOk) << 2;
        QTest::newRow("Italiano, Enter")
            << QStringList {"IT"} << 0 << 1 << Leave::Enter << int(CommandDone) << 2;
        QTest::newRow("Italiano picked, then Escape")
            << QStringList {"IT"} << 0 << 1 << Leave::Escape << int(CommandCancel) << 0;
        // Done with no entry selected gives up the missing language: 1 becomes -1.
        QTest::newRow("lg_DE deleted, nothing chosen, Done")
            << QStringList {"IT"} << 1 << 0 << Leave::DoneSoftKey << int(CommandDone) << -1;
        // The same start as the row above, but Escape keeps the 1, although its file is gone.
        QTest::newRow("lg_DE deleted, nothing chosen, Escape")
            << QStringList {"IT"} << 1 << 0 << Leave::Escape << int(CommandCancel) << 1;
        QTest::newRow("French back to English")
            << QStringList {"DE", "FR"} << 3 << -2 << Leave::DoneSoftKey << int(CommandDone) << 0;
    }

    void leavingTheScreenAppliesTheChoiceOnlyWhenConfirmed()
    {
        QFETCH(QStringList, files);
        QFETCH(int, language);
        QFETCH(int, downKeys);
        QFETCH(Leave, how);
        QFETCH(int, result);
        QFETCH(int, stored);
        for (const QString &code : files)
            addLanguageFile(code);
        useLanguage(language);
        showFrame(new Screen);
        const int got = runSettings([&](SettingsScreen &screen) {
            // The keys below are sent straight to the list and would arrive without focus too, so
            // the focus the user relies on is checked separately.
            QVERIFY(screen.languageList()->hasFocus());
            for (int i = 0; i < std::abs(downKeys); ++i)
                QTest::keyClick(screen.languageList(), downKeys > 0 ? Qt::Key_Down : Qt::Key_Up);
            // Picking an entry alone changes nothing.
            compareLanguage(language);
            // Must be the last step, as it closes the screen.
            leave(*frame, screen, how);
        });
        QCOMPARE(got, result);
        // Settings and interface are compared on their own here, so that a failure tells which of
        // the two went wrong.
        QCOMPARE(data->settings.language, stored);
        // Escape leaves the language shown as it was.
        QCOMPARE(interfaceLanguage(), how == Leave::Escape ? language : stored);
    }

    void doneWithNothingSelectedGivesEnglishTexts()
    {
        addLanguageFile(QStringLiteral("IT"));
        // German is set although only the Italian file was added, so the screen opens with nothing
        // selected.
        useLanguage(1);
        showFrame(new Screen);
        runSettings([&](SettingsScreen &screen) { leave(*frame, screen, Leave::DoneSoftKey); });
        // The number -1 has no language file; the texts below show that it reads as English.
        compareLanguage(-1);
        QCOMPARE(getString(Text::Done), QStringLiteral("Done"));
        QCOMPARE(getString(Text::Settings), QStringLiteral("Settings"));
    }

    // The style switches with the tap itself, so leaving by Escape does not undo it. `stored`
    // follows from the taps alone: an even number gives the first style back, an odd number the
    // other one.
    void toggleSwitchesTheStyleAtOnceAndKeepsIt_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("taps");
        QTest::addColumn<Leave>("how");
        QTest::addColumn<int>("stored");
        QTest::newRow("white, twice, Escape") << 0 << 2 << Leave::Escape << 0;
        QTest::newRow("white, once, Escape") << 0 << 1 << Leave::Escape << 1;
        QTest::newRow("white, once, Done") << 0 << 1 << Leave::DoneSoftKey << 1;
        QTest::newRow("black, once, Escape") << 1 << 1 << Leave::Escape << 0;
        QTest::newRow("black, twice, ok") << 1 << 2 << Leave::OkButton << 1;
    }

    void toggleSwitchesTheStyleAtOnceAndKeepsIt()
    {
        QFETCH(int, style);
        QFETCH(int, taps);
        QFETCH(Leave, how);
        QFETCH(int, stored);
        useStyle(style);
        showFrame(new Screen);
        runSettings([&](SettingsScreen &screen) {
            int expected = style;
            for (int i = 0; i < taps; ++i) {
                QTest::mouseClick(screen.styleToggle(), Qt::LeftButton);
                expected = expected ? 0 : 1;
                // Compared after each tap while the screen is still open, which shows that the
                // change does not wait for Done.
                compareStyle(expected);
            }
            // A tap leaves the focus in the language list.
            QVERIFY(screen.languageList()->hasFocus());
            leave(*frame, screen, how);
        });
        compareStyle(stored);
        // Leaving by Done or ok also applies the language list, whose selection was not touched,
        // so English must come out unchanged.
        compareLanguage(0);
    }

    void keyboardReachesTheToggleAndSpaceSwitchesIt()
    {
        showFrame(new Screen);
        const int got = runSettings([&](SettingsScreen &screen) {
            QVERIFY(screen.languageList()->hasFocus());
            // Tab goes from the list to the toggle and, two steps on, back to the list, so these
            // two are the whole focus chain. Backtab then checks the other direction.
            QTest::keyClick(screen.languageList(), Qt::Key_Tab);
            QVERIFY(screen.styleToggle()->hasFocus());
            QTest::keyClick(screen.styleToggle(), Qt::Key_Space);
            compareStyle(1);
            QTest::keyClick(screen.styleToggle(), Qt::Key_Tab);
            QVERIFY(screen.languageList()->hasFocus());
            QTest::keyClick(screen.languageList(), Qt::Key_Backtab);
            QVERIFY(screen.styleToggle()->hasFocus());
            // Enter on the toggle confirms the screen and must not count as a tap: the style is
            // still 1 afterwards, and the result is CommandDone.
            QTest::keyClick(screen.styleToggle(), Qt::Key_Enter);
        });
        QCOMPARE(got, int(CommandDone));
        compareStyle(1);
    }

    // The lamp is green on black with "On" exactly when the black style is
    // on; the whole screen and its labels follow the style.
    void screenIsPaintedInTheCurrentStyle_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("style");
        QTest::newRow("white style, 96 dpi") << 96 << 0;
        QTest::newRow("black style, 96 dpi") << 96 << 1;
        QTest::newRow("white style, 192 dpi") << 192 << 0;
        QTest::newRow("black style, 192 dpi") << 192 << 1;
    }

    void screenIsPaintedInTheCurrentStyle()
    {
        QFETCH(int, dpi);
        QFETCH(int, style);
        // Replaces the 96 dpi set in init(). The fonts have to be made again after it, and both
        // must come before the screen is built.
        pinDisplayDpi(dpi, dpi);
        makeFonts();
        useStyle(style);
        SettingsScreen screen(data->store, data->settings);
        // Positions and sizes go through ScaleX and ScaleY, so the same rectangles serve at both
        // resolutions.
        screen.resize(ScaleX(240), ScaleY(268));
        const QImage image = grabImage(&screen);
        const Palette &palette = style ? darkPalette : lightPalette;
        // The masks drop the alpha byte, because rgbAt() is compared by its red, green and blue
        // alone.
        const QRgb background = palette.background & 0xFFFFFF;
        const QRgb ink = palette.text & 0xFFFFFF;

        // A point just inside the bottom right corner, away from the labels and the toggle, so it
        // shows the plain background.
        QCOMPARE(rgbAt(image, image.width() - 2, image.height() - 2), background);
        // The header band lies over the background.
        QVERIFY(rgbAt(image, 1, 1) != background);
        const QRect languageLabel(ScaleX(3), ScaleY(37), ScaleX(84), ScaleY(18));
        // One pixel in the text colour is enough: it proves that the label is drawn in this
        // style's colour without depending on the shapes of the letters.
        QVERIFY(pixelsOf(image, languageLabel, ink) > 0);
        const QRect blackStyleLabel(ScaleX(3), ScaleY(70), ScaleX(84), ScaleY(18));
        QVERIFY(pixelsOf(image, blackStyleLabel, ink) > 0);

        const StyleToggle *toggle = screen.styleToggle();
        QCOMPARE(toggle->geometry().topLeft(), QPoint(ScaleX(92), ScaleY(65)));
        // Both sides use the horizontal scale, which keeps the lamp round even if the two
        // resolutions differ.
        QCOMPARE(toggle->lampRect().size(), QSize(ScaleX(26), ScaleX(26)));
        // lampRect() is in the toggle's own coordinates but the image is of the screen.
        // mapToParent() climbs a single level, so this holds as long as the toggle is a direct
        // child of the screen.
        const QPoint lampCentre = toggle->mapToParent(toggle->lampRect().center());
        QVERIFY(style ? isGreenLamp(rgbAt(image, lampCentre))
                      : isRedLamp(rgbAt(image, lampCentre)));
        // The lamp's corners are its picture's key colour: the background shows there.
        QCOMPARE(rgbAt(image, toggle->mapToParent(QPoint(0, 0))), background);
        // The toggle without the lamp's width at its left, so that the lamp cannot supply the
        // pixels counted for the text.
        const QRect text = toggle->geometry().adjusted(toggle->lampRect().width(), 0, 0, 0);
        QVERIFY(pixelsOf(image, text, ink) > 0);
    }

    void toggleIsWideEnoughForItsTextInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("language");
        // English is built in and needs no file, hence the empty code.
        QTest::newRow("English") << QString() << 0;
        QTest::newRow("German") << "DE" << 1;
        QTest::newRow("Italian") << "IT" << 2;
        QTest::newRow("French") << "FR" << 3;
    }

    void toggleIsWideEnoughForItsTextInEveryLanguage()
    {
        QFETCH(QString, code);
        QFETCH(int, language);
        if (!code.isEmpty())
            addLanguageFile(code);
        useLanguage(language);
        // Both styles are tried because the text differs, On for black and Off for white, and
        // either may be the longer one in a given language.
        for (const int style : {0, 1}) {
            useStyle(style);
            const SettingsScreen screen(data->store, data->settings);
            const StyleToggle *toggle = screen.styleToggle();
            // The text is measured separately from the toggle, so this font has to match the one
            // the toggle draws with; otherwise the check below compares the wrong width.
            const QFontMetrics metrics(tahomaFont(10.5, QFont::DemiBold));
            const int text = metrics.horizontalAdvance(getString(style ? Text::On : Text::Off));
            QVERIFY(toggle->width() >= ScaleX(60));
            // What is left beside the text must hold the lamp. With a text of 40 pixels and a lamp
            // of 26 the toggle needs at least 66.
            QVERIFY(toggle->width() - text >= toggle->lampRect().width());
        }
    }

    // Texts built before the change (soft keys, the Options menu) show the
    // new language as soon as the screen has closed.
    void chosenLanguageShowsOnTheProjectListAtOnce()
    {
        addLanguageFile(QStringLiteral("DE"));
        auto *list = new ProjectListScreen(data->store, data->settings);
        showFrame(list);
        // Follows showFrame(), so the list is set up as the frame's visible base screen.
        list->initialise();
        QCOMPARE(barButton(*frame, "rightSoftKey")->text(), QStringLiteral("Options \u25B4"));
        // Started before the key that opens the menu, since that key click does not return until
        // the menu and the settings screen have closed. From then on only timers can act.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            auto *settings = qobject_cast<SettingsScreen *>(frame->topScreen());
            if (!settings)
                return;
            // Stopped before the steps, so that it cannot fire a second time while they are
            // closing the screen.
            poll->stop();
            poll->deleteLater();
            // The list holds English and Deutsch, so one Down picks German.
            QTest::keyClick(settings->languageList(), Qt::Key_Down);
            QTest::mouseClick(barButton(*frame, "leftSoftKey"), Qt::LeftButton);
        });
        poll->start(10);
        // Options, then its first entry, "Settings".
        QTimer::singleShot(100, qApp, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            menu->setActiveAction(menu->actions().at(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(list->rows(), Qt::Key_O, Qt::AltModifier);
        // No waiting is needed: the click above has returned, so the settings screen must be gone
        // already.
        QCOMPARE(frame->topScreen(), list);
        compareLanguage(1);
        // The button's text was built in English before the change; German here means that it was
        // renewed.
        QCOMPARE(barButton(*frame, "leftSoftKey")->text(), QStringLiteral("Fertig"));
        QCOMPARE(barButton(*frame, "rightSoftKey")->text(), QStringLiteral("Optionen \u25B4"));
        // Separators are written as "-", so the comparison covers the grouping and order of the
        // menu as well as its texts.
        QStringList entries;
        for (const QAction *action : list->optionsMenu()->actions())
            entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(entries,
                 QStringList({"Einstellungen", "Sicherung", "-", "Info", "Zoom", "-", "Statistik",
                              "Suchen"}));
    }
};

// Provides main() for the test. The class is declared in a source file, so its moc output has to
// be included after it, or its meta-object would be missing.
ZORVANE_TEST_MAIN_WIDGETS(SettingsScreenTest)
#include "tst_settingsscreen.moc"
