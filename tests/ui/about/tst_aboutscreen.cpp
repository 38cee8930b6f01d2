/*
 * Exercises the About screen as a user would, with real clicks and key presses, and checks what
 * follows: message boxes, opened pages, sounds, the logging setting and the painted pixels. Most
 * tests set their global choices (style, language, sound files), call open() to show a fresh
 * screen, act on it, and use settle() where a link's effect arrives through the event queue.
 * Instead of reaching the desktop, boxes are answered from a queue and logged, pages land in a
 * UrlCatcher and sounds in a list of paths. init() and cleanup() surround each data row, so no row
 * depends on another.
 */
#include "core/log.h"
#include "core/settings.h"
#include "core/version.h"
#include "i18n/strings.h"
#include "support/pixels.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "support/urlcatcher.h"
#include "ui/about/aboutscreen.h"
#include "ui/about/donateaddress.h"
#include "ui/about/systemsound.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/projectlist/helppage.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace testsupport;

using Link = AboutScreen::Link;

namespace {

// The two gestures that switch the log. Both run through the same test body, so they have to give
// the same setting, tracing state and sound.
enum class Switch { TapOnPicture, CtrlL };

// Has no alpha bits, like the palette colours that focusedLinkShowsTheRing masks before comparing.
constexpr QRgb LinkColour = 0x3E2DA0;

}  // namespace

class AboutScreenTest : public QObject {
    Q_OBJECT

private:
    // Has to outlive the screen, which is built on its settings. Being declared first, it is also
    // destroyed last if the test object goes away with both still set.
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<AboutScreen> screen;
    // Paths handed to the sound player, in order. The player is installed once for the whole run,
    // so init() empties the list for each row.
    QStringList played;

    // Shows a new screen at the given resolution. The resolution is pinned before the fonts are
    // made and before ScaleX and ScaleY give the size, so all of them belong to the same dpi.
    // Tests that want another style or language set it before calling this.
    void open(int dpi = 96)
    {
        pinDisplayDpi(dpi, dpi);
        makeFonts();
        screen = std::make_unique<AboutScreen>(data->settings);
        screen->resize(ScaleX(240), ScaleY(268));
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    }

    // What a link opened, once the queued opening has run: the credits box
    // (answered at once) and the pages handed to the desktop.
    void settle() const
    {
        // Two passes, so that work posted while the first one runs is delivered as well before the
        // test looks at the outcome.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Flips the log from whatever state it is in, so calling it twice switches on and then off
    // again. It needs open() first: the events go to the current screen, and the picture's place
    // follows the pinned resolution.
    void switchLog(Switch how) const
    {
        if (how == Switch::TapOnPicture)
            QTest::mouseClick(screen.get(), Qt::LeftButton, {},
                              AboutScreen::pictureRect().center());
        else
            QTest::keyClick(screen.get(), Qt::Key_L, Qt::ControlModifier);
    }

private slots:
    void initTestCase()
    {
        // Each row closes its own window. With Qt's default, the last window closing would ask the
        // application to quit while later rows still need its event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        // Records the path instead of playing it, so the tests can compare exactly which file was
        // chosen and how often.
        setSoundPlayer([this](const QString &file) { played.append(file); });
    }

    void init()
    {
        // The store goes before the new fixture and its settings are made, so that a value saved
        // by an earlier row can't decide where this one starts. Several tests count on logging
        // being off at first.
        removeSettingsStore();
        data = std::make_unique<DataDirFixture>();
        messageLog().clear();
        played.clear();
    }

    void cleanup()
    {
        // The screen goes first because it was built on the settings that data owns.
        screen.reset();
        data.reset();
        // These three are global and outlive the screen. Qt Test runs cleanup() after a failed row
        // too, so resetting them here rather than at the end of a test keeps a failure from
        // spreading to the next row.
        pinConfirmationSoundFiles({});
        setBlackStyle(false);
        setInterfaceLanguage(0, QString());
    }

    // A point is given as design units plus device pixels. The pixels are added after scaling, so
    // "one past the bound" is exactly one pixel at either resolution and not a scaled distance.
    void tapsLandOnlyInsideTheStrictBounds_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("xUnits");
        QTest::addColumn<int>("xPixels");
        QTest::addColumn<int>("yUnits");
        QTest::addColumn<int>("yPixels");
        QTest::addColumn<Link>("link");
        struct Case {
            const char *name;
            int xUnits, xPixels, yUnits, yPixels;
            Link link;
        };
        // Both bounds of a link are exclusive: Credits answers for 104 < y < 120 and Donate for
        // 124 < y < 144, each only right of x = 108. So y = 120 less one pixel hits Credits, while
        // 120 itself hits nothing. To the right the strip goes on past the word, as the row at x =
        // 238 shows.
        const Case cases[] = {
            {"just inside Credits' corner", 108, 1, 104, 1, Link::Credits},
            {"on the left bound", 108, 0, 112, 0, Link::None},
            {"on Credits' top bound", 140, 0, 104, 0, Link::None},
            {"just above Credits' bottom bound", 140, 0, 120, -1, Link::Credits},
            {"on Credits' bottom bound", 140, 0, 120, 0, Link::None},
            {"between the links", 140, 0, 122, 0, Link::None},
            {"on Donate's top bound", 140, 0, 124, 0, Link::None},
            {"just inside Donate's top bound", 108, 1, 124, 1, Link::Donate},
            {"just above Donate's bottom bound", 140, 0, 144, -1, Link::Donate},
            {"on Donate's bottom bound", 140, 0, 144, 0, Link::None},
            {"far right of the word Credits", 238, 0, 112, 0, Link::Credits},
            {"left of the word Donate", 60, 0, 134, 0, Link::None},
        };
        // Twelve cases at two resolutions make 24 rows; the dpi in the name keeps the rows apart
        // in the output.
        for (const int dpi : {96, 192}) {
            for (const Case &c : cases) {
                QTest::addRow("%s, %d dpi", c.name, dpi)
                    << dpi << c.xUnits << c.xPixels << c.yUnits << c.yPixels << c.link;
            }
        }
    }

    void tapsLandOnlyInsideTheStrictBounds()
    {
        QFETCH(int, dpi);
        QFETCH(int, xUnits);
        QFETCH(int, xPixels);
        QFETCH(int, yUnits);
        QFETCH(int, yPixels);
        QFETCH(Link, link);
        open(dpi);
        const UrlCatcher catcher;
        // Queued for every row, also where no box is expected: one that opens by mistake is then
        // answered and shows up in the count below.
        queueMessageAnswer(QMessageBox::Ok);
        const QPoint point(ScaleX(xUnits) + xPixels, ScaleY(yUnits) + yPixels);
        // The hit test is checked by itself before the real click, so a failure tells wrong bounds
        // from a wrong reaction to the right link.
        QCOMPARE(AboutScreen::linkAt(point), link);
        QTest::mouseClick(screen.get(), Qt::LeftButton, {}, point);
        settle();
        // Exact counts on both sides: Credits gives one box and no page, Donate one page and no
        // box, a miss neither.
        QCOMPARE(messageLog().size(), link == Link::Credits ? 1 : 0);
        QCOMPARE(catcher.urls.size(), link == Link::Donate ? 1 : 0);
        // Hit or miss, a tap down here must not act like one on the picture, and must not close
        // the screen.
        QCOMPARE(data->settings.loggingOption, 0);
        QVERIFY(!tracing());
        QVERIFY(!screen->isFinished());
    }

    // The credits box is in the interface language: English word for word, the
    // others their own text; in each two paragraphs and no address.
    void creditsAreTwoParagraphsWithoutAnAddress_data()
    {
        // The check is startsWith, so a row may hold any length of the beginning: English has both
        // paragraphs, the others just enough words to tell the language.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("opening");
        QTest::newRow("English")
            << 0
            << "Many thanks to the originator of the long-list way of working on which Zorvane is "
               "built: one long list, read a page at a time, acting on whatever stands out.\n\n"
               "Its author explains the method, and how it grew, in their own books and "
               "writings; look for long-list time management to read more about it.";
        QTest::newRow("German") << 1 << "Herzlichen Dank an die Person";
        QTest::newRow("Italian") << 2 << "Un grande grazie a chi ha ideato";
        QTest::newRow("French") << 3 << "Un grand merci à qui a conçu";
    }

    void creditsAreTwoParagraphsWithoutAnAddress()
    {
        QFETCH(int, language);
        QFETCH(QString, opening);
        // Unlike textsAreInTheInterfaceLanguage, this test copies no language file into the
        // directory, so the translated credits must not depend on that step.
        setInterfaceLanguage(language, data->dir());
        open();
        queueMessageAnswer(QMessageBox::Ok);
        // Well inside the Credits strip: 115 is right of 108, and 112 lies between 104 and 120.
        QTest::mouseClick(screen.get(), Qt::LeftButton, {}, QPoint(ScaleX(115), ScaleY(112)));
        settle();
        QCOMPARE(messageLog().size(), 1);
        const QString credits = messageLog().first();
        // Ties the text the box really showed to creditsText(), so the checks below hold for both.
        QCOMPARE(credits, AboutScreen::creditsText());
        QVERIFY2(credits.startsWith(opening), qPrintable(credits));
        const QStringList paragraphs = credits.split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.size(), 2);
        // Also catches a wrong number of breaks: "a", three newlines and "b" would split into "a"
        // and a second part that starts with a newline, and fail here.
        for (const QString &paragraph : paragraphs)
            QVERIFY(!paragraph.trimmed().isEmpty() && !paragraph.contains(QLatin1Char('\n')));
        QVERIFY(!credits.contains(QStringLiteral("://")));
        QVERIFY(!credits.contains(QStringLiteral("www.")));
    }

    // A build without its own support page sends Donate to the help page's section on it.
    void donateOpensTheSupportPage()
    {
        open();
        const UrlCatcher catcher;
        QTest::mouseClick(screen.get(), Qt::LeftButton, {}, QPoint(ScaleX(115), ScaleY(134)));
        settle();
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls.first();
        // Decided by the build, so any one build runs only one of the two expectations.
        if (DonateAddress[0] != '\0') {
            QCOMPARE(url, QUrl(QString::fromUtf8(DonateAddress)));
            return;
        }
        // toLocalFile() leaves the fragment out, so the path and the section are compared
        // separately.
        QCOMPARE(url.toLocalFile(), helpPagePath());
        QCOMPARE(url.fragment(), QStringLiteral("support"));
        // A link to a missing anchor would still open the page, only not at the section, so the
        // page itself has to contain the id.
        QVERIFY(readBytes(helpPagePath()).contains("id=\"support\""));
    }

    // Each row names the files that exist and the one expected to sound; an empty name stands for
    // silence.
    void logSwitchesOnWithTheFirstExistingSoundAndOffSilently_data()
    {
        QTest::addColumn<Switch>("how");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("sound");
        const QStringList all {"bell.oga", "complete.oga", "message.oga"};
        QTest::newRow("tap, all there") << Switch::TapOnPicture << all << "bell.oga";
        QTest::newRow("tap, the first missing, the second there")
            << Switch::TapOnPicture << QStringList {"complete.oga", "message.oga"}
            << "complete.oga";
        QTest::newRow("tap, only the last there")
            << Switch::TapOnPicture << QStringList {"message.oga"} << "message.oga";
        QTest::newRow("tap, none there: silence") << Switch::TapOnPicture << QStringList() << "";
        QTest::newRow("Ctrl+L, the first missing")
            << Switch::CtrlL << QStringList {"complete.oga"} << "complete.oga";
    }

    void logSwitchesOnWithTheFirstExistingSoundAndOffSilently()
    {
        QFETCH(Switch, how);
        QFETCH(QStringList, existing);
        QFETCH(QString, sound);
        QStringList files;
        // All three paths go into the list, in order, but only those named in the row are created.
        // With complete.oga and message.oga there, the list still starts with the missing
        // bell.oga, and complete.oga is the one to be chosen. The content is a mere stub, as the
        // recording player only notes the path.
        for (const QString name : {"bell.oga", "complete.oga", "message.oga"}) {
            files.append(data->path(name));
            if (existing.contains(name))
                writeBytes(data->path(name), "OggS");
        }
        pinConfirmationSoundFiles(files);
        open();

        switchLog(how);
        QCOMPARE(data->settings.loggingOption, 1);
        QVERIFY(tracing());
        // Compares the whole list, so a second sound or a later file in the order fails as well.
        QCOMPARE(played, sound.isEmpty() ? QStringList() : QStringList {data->path(sound)});

        // The same gesture again switches off. The list isn't emptied in between, so an unchanged
        // size shows that this step was silent.
        switchLog(how);
        QCOMPARE(data->settings.loggingOption, 0);
        QVERIFY(!tracing());
        QCOMPARE(played.size(), sound.isEmpty() ? 0 : 1);
        QVERIFY(!screen->isFinished());
    }

    // Starts with the log already on, so the first tap is the one that switches off. The sound
    // file exists, so the silence can't come from a missing file.
    void logOnAtTheStartGoesOffSilently()
    {
        pinConfirmationSoundFiles({data->path("bell.oga")});
        writeBytes(data->path("bell.oga"), "OggS");
        // The saved option and the running trace are separate states; both are set here and both
        // are checked after the tap.
        data->settings.loggingOption = 1;
        setTracing(true);
        open();
        switchLog(Switch::TapOnPicture);
        QCOMPARE(data->settings.loggingOption, 0);
        QVERIFY(!tracing());
        QVERIFY(played.isEmpty());
    }

    void theDesktopsSoundsAreTriedInOrder()
    {
        // Nothing is pinned in this test, so this is the desktop's own list.
        const QStringList files = confirmationSoundFiles();
        QCOMPARE(files.size(), 3);
        QVERIFY(files.first().endsWith(QStringLiteral("/freedesktop/stereo/bell.oga")));
        // The middle candidate exists but is a directory, which must not count as a file. With the
        // other two missing, the answer is an empty string.
        QCOMPARE(firstExistingFile({data->path("none.oga"), data->dir(), data->path("a.oga")}),
                 QString());
    }

    // Walks from no link to Credits, on to Donate and back, opening a link with Return and with
    // the keypad's Enter. The second Tab also shows that the focus was still on Credits after its
    // box had closed.
    void keyboardFollowsTheFocusedLink()
    {
        open();
        const UrlCatcher catcher;
        QCOMPARE(screen->focusedLink(), Link::None);
        QTest::keyClick(screen.get(), Qt::Key_Tab);
        QCOMPARE(screen->focusedLink(), Link::Credits);
        queueMessageAnswer(QMessageBox::Ok);
        QTest::keyClick(screen.get(), Qt::Key_Return);
        settle();
        QCOMPARE(messageLog().size(), 1);
        QTest::keyClick(screen.get(), Qt::Key_Tab);
        QCOMPARE(screen->focusedLink(), Link::Donate);
        QTest::keyClick(screen.get(), Qt::Key_Enter);
        settle();
        QCOMPARE(catcher.urls.size(), 1);
        QTest::keyClick(screen.get(), Qt::Key_Backtab);
        QCOMPARE(screen->focusedLink(), Link::Credits);
        // With a link focused, Enter opens it; only without one does it close the screen, as
        // enterWithNoLinkFocusedAndEscapeCloseTheScreen checks.
        QVERIFY(!screen->isFinished());
    }

    // The link the keys reach shows the focus ring in either style: what Tab
    // changes on the (always white) screen is the ring's, the style's text
    // colour dotted over its background.
    void focusedLinkShowsTheRing_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("white style") << 0;
        QTest::newRow("black style") << 1;
    }
    void focusedLinkShowsTheRing()
    {
        QFETCH(int, style);
        setBlackStyle(style != 0);
        open();
        const Palette &palette = style ? darkPalette : lightPalette;
        // The palette's alpha bits are masked off so that the colours can equal what rgbAt
        // returns.
        const QRgb text = palette.text & 0xFFFFFF;
        const QRgb background = palette.background & 0xFFFFFF;
        // Taken before Tab, so that comparing the two grabs leaves only what the focus changed.
        const QImage before = screen->grab().toImage();
        QTest::keyClick(screen.get(), Qt::Key_Tab);
        QCOMPARE(screen->focusedLink(), AboutScreen::Link::Credits);
        const QImage after = screen->grab().toImage();
        int changed = 0;
        int ring = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (rgbAt(before, x, y) == rgbAt(after, x, y))
                    continue;
                ++changed;
                // The comparison adds 1 for a pixel in either ring colour and 0 otherwise.
                ring += rgbAt(after, x, y) == text || rgbAt(after, x, y) == background;
            }
        }
        // Of 100 changed pixels at least 75 must be in the ring's colours, which leaves some room
        // for others. The lower limit on changed matters: with no ring at all, 0 >= 0 would pass.
        QVERIFY2(changed > 20 && ring >= changed * 3 / 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(ring).arg(changed)));
    }

    void enterWithNoLinkFocusedAndEscapeCloseTheScreen_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(CommandOk);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(CommandCancel);
    }

    // Relies on a new screen having no link focused, which keyboardFollowsTheFocusedLink checks.
    // The empty message log shows that Enter closed the screen without opening the credits.
    void enterWithNoLinkFocusedAndEscapeCloseTheScreen()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        open();
        QTest::keyClick(screen.get(), Qt::Key(key));
        QVERIFY(screen->isFinished());
        QCOMPARE(screen->result(), result);
        QVERIFY(messageLog().isEmpty());
    }

    // White whatever the style; the links in their colour from their corners,
    // underlined; the picture and the three lines above them.
    void screenIsPaintedAtItsPlaces_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("style");
        QTest::newRow("96 dpi, white style") << 96 << 0;
        QTest::newRow("96 dpi, black style") << 96 << 1;
        QTest::newRow("192 dpi, black style") << 192 << 1;
    }

    void screenIsPaintedAtItsPlaces()
    {
        QFETCH(int, dpi);
        QFETCH(int, style);
        // The saved setting and the style in force are separate, so both are set, and before the
        // screen is shown.
        data->settings.blackStyle = style;
        setBlackStyle(style != 0);
        open(dpi);
        const QImage image = grabImage(screen.get());
        // A spot near the bottom right corner, away from the texts, shows the bare background.
        QCOMPARE(rgbAt(image, image.width() - 2, image.height() - 2), QRgb(0xFFFFFF));

        // The tops of the two words, Credits and Donate. For each, the link colour must appear in
        // the word's band but neither left of x = 109 nor in the 8 units above, which together pin
        // the word's corner.
        for (const int top : {105, 128}) {
            const QRect word =
                rectFromEdges(ScaleX(109), ScaleY(top), image.width(), ScaleY(top + 16));
            QVERIFY(pixelsOf(image, word, LinkColour) > 0);
            const QRect leftOfIt =
                rectFromEdges(ScaleX(40), ScaleY(top), ScaleX(109), ScaleY(top + 16));
            QCOMPARE(pixelsOf(image, leftOfIt, LinkColour), 0);
            const QRect aboveIt =
                rectFromEdges(ScaleX(40), ScaleY(top - 8), image.width(), ScaleY(top));
            QCOMPARE(pixelsOf(image, aboveIt, LinkColour), 0);
            // Letters leave gaps in a row of pixels while an underline fills it, so the row with
            // the most link-coloured pixels stands for the underline.
            int longestRow = 0;
            for (int y = word.top(); y <= word.bottom(); ++y)
                longestRow =
                    std::max(longestRow,
                             pixelsOf(image, QRect(word.left(), y, word.width(), 1), LinkColour));
            QVERIFY2(longestRow >= ScaleX(30), "the word is underlined");
        }

        const QRect picture = AboutScreen::pictureRect();
        QCOMPARE(picture, QRect(ScaleX(95), ScaleY(3), ScaleX(48), ScaleY(48)));
        // Looks for clearly green pixels in the picture. Red 40, green 160, blue 60 counts, since
        // 160 is above both 100 and 120; a grey never does.
        QVERIFY(pixelsWhere(image, picture, [](QRgb pixel) {
                    return qGreen(pixel) > qRed(pixel) + 60 && qGreen(pixel) > qBlue(pixel) + 60;
                }) > 0);
        // The three text lines follow each other without a gap, each 13 units high, from 50 down
        // to 89.
        for (const int top : {50, 63, 76}) {
            const QRect line(ScaleX(38), ScaleY(top), ScaleX(153), ScaleY(13));
            QVERIFY(pixelsWhere(image, line, isDark) > 0);
        }
    }

    void versionLineShowsTheBuildsVersion()
    {
        // No language is set here, so this is the English wording.
        QCOMPARE(AboutScreen::versionLine(),
                 QStringLiteral("Version: %1 (Build %2)")
                     .arg(QLatin1String(ZorvaneVersion))
                     .arg(ZorvaneBuildNumber));
    }

    // The tagline, the word before the version and the links are in the
    // interface language, as painted and as a screen reader reads them; each
    // painted as wide as its text, so none is cut.
    void textsAreInTheInterfaceLanguage_data()
    {
        // An empty code means that no language file is needed. The version word keeps its trailing
        // space because the version is appended to it directly, and French has a space before the
        // colon too.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tagline");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("credits");
        QTest::addColumn<QString>("donate");
        QTest::newRow("English") << 0 << QString() << "Long lists, a page at a time"
                                 << "Version: "
                                 << "Credits"
                                 << "Donate";
        QTest::newRow("German") << 1 << "DE"
                                << "Lange Listen, seitenweise"
                                << "Version: "
                                << "Danksagung"
                                << "Spenden";
        QTest::newRow("Italian") << 2 << "IT"
                                 << "Liste lunghe, a pagine"
                                 << "Versione: "
                                 << "Ringraziamenti"
                                 << "Donazioni";
        QTest::newRow("French") << 3 << "FR"
                                << "Longues listes, par page"
                                << "Version : "
                                << "Remerciements"
                                << "Faire un don";
    }

    void textsAreInTheInterfaceLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        QFETCH(QString, tagline);
        QFETCH(QString, version);
        QFETCH(QString, credits);
        QFETCH(QString, donate);
        // For German this is lg_DE.txt, taken from the source tree. It has to be in place before
        // setInterfaceLanguage is given the directory. QFile::copy doesn't overwrite, so a file
        // already there would fail the test.
        if (!code.isEmpty()) {
            const QString name = QStringLiteral("lg_%1.txt").arg(code);
            QVERIFY(
                QFile::copy(QStringLiteral(ZORVANE_SOURCE_DIR "/data/") + name, data->path(name)));
        }
        setInterfaceLanguage(language, data->dir());
        open();
        const QString versionLine = version + QString::fromLatin1(ZorvaneVersionText);
        QCOMPARE(AboutScreen::versionLine(), versionLine);
        // A screen reader gets the five texts in this order, one to a line.
        QCOMPARE(screen->accessibleDescription(),
                 QStringList({"Zorvane", versionLine, tagline, credits, donate}).join(u'\n'));

        const QImage image = grabImage(screen.get());
        // The underline runs under the whole word, from the link's corner.
        QFont linkFont = tahomaFont(9.5, QFont::DemiBold);
        linkFont.setUnderline(true);
        const QFontMetrics linkMetrics(linkFont);
        for (const auto &[top, word] : {std::pair {105, credits}, std::pair {128, donate}}) {
            const QRect band =
                rectFromEdges(ScaleX(109), ScaleY(top), image.width(), ScaleY(top + 16));
            int longestRow = 0;
            for (int y = band.top(); y <= band.bottom(); ++y)
                longestRow =
                    std::max(longestRow,
                             pixelsOf(image, QRect(band.left(), y, band.width(), 1), LinkColour));
            // A word that is cut or in another language gives an underline of another length. For
            // an advance of 50 pixels, 48 to 52 pass.
            QVERIFY2(std::abs(longestRow - linkMetrics.horizontalAdvance(word)) <= 2,
                     qPrintable(QStringLiteral("%1: %2 px").arg(word).arg(longestRow)));
        }
        // The tagline's dark pixels span its text's width, inside its line.
        const QRect line(ScaleX(38), ScaleY(76), ScaleX(153), ScaleY(13));
        // Starting values that fail by themselves: if no dark pixel is found, right - left + 1 is
        // minus the image's width, far from any text width.
        int left = image.width();
        int right = -1;
        // Scans the full width of the image, not just the line's own rectangle, so that text
        // running out of it is noticed by the last check.
        for (int x = 0; x < image.width(); ++x) {
            if (pixelsWhere(image, QRect(x, line.top(), 1, line.height()), isDark) > 0) {
                left = std::min(left, x);
                right = x;
            }
        }
        const int width = QFontMetrics(tahomaFont(8.5)).horizontalAdvance(tagline);
        // Both ends are inclusive, hence the 1: columns 40 to 139 are 100 pixels. The tolerance is
        // there because a text's ink needn't begin and end exactly at its advance.
        QVERIFY2(std::abs(right - left + 1 - width) <= 3,
                 qPrintable(QStringLiteral("%1 px for %2 px").arg(right - left + 1).arg(width)));
        QVERIFY(left >= line.left() && right <= line.right());
    }

    // Goes through the whole path in a real frame: Alt+O, the menu entry, the About screen, the
    // left soft key. The title is read straight after the key press, without waiting, so whatever
    // acts on the menu and the screen has to be armed before that press.
    void optionsMenuOpensTheScreenAndDoneClosesIt()
    {
        // open() isn't used here, so the resolution and fonts are set up by hand, before the first
        // widget is made.
        pinDisplayDpi(96, 96);
        makeFonts();
        Frame frame;
        auto *list = new ProjectListScreen(data->store, data->settings);
        frame.setBaseScreen(list);
        list->initialise();
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QString title;
        auto *poll = new QTimer(this);
        // Each tick looks whether the About screen is on top yet. Once it is, the timer stops
        // before the click, so that no further tick can click again, and the title is taken while
        // the screen is still there.
        connect(poll, &QTimer::timeout, this, [&frame, &title, poll] {
            auto *about = qobject_cast<AboutScreen *>(frame.topScreen());
            if (!about)
                return;
            poll->stop();
            poll->deleteLater();
            title = about->topBarTitle();
            QTest::mouseClick(frame.findChild<QToolButton *>(QStringLiteral("leftSoftKey")),
                              Qt::LeftButton);
        });
        poll->start(10);
        // Options, then its entry "About" (Find follows it).
        QTimer::singleShot(100, qApp, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // About is found by position, the fourth entry; adding or removing an entry above it
            // means changing this index.
            menu->setActiveAction(menu->actions().at(3));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(list->rows(), Qt::Key_O, Qt::AltModifier);
        QCOMPARE(title, QStringLiteral("About Zorvane"));
        // The list being on top again shows that the soft key really closed the About screen.
        QCOMPARE(frame.topScreen(), list);
    }
};

ZORVANE_TEST_MAIN_WIDGETS(AboutScreenTest)
#include "tst_aboutscreen.moc"
