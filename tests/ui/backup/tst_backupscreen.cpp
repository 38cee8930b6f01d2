/*
 * Drives the Backup screen with key presses and mouse clicks, then checks its labels, colours,
 * messages and settings and the files it leaves on disk. A test that needs the window calls
 * start(), puts the screen on top of the project list and takes it off again at the end. A click
 * on Backup or Restore returns only when the work and its messages are over, so answers to message
 * boxes are queued before the click, and steps that must act meanwhile are handed to whenever()
 * first. The clock is pinned, so the times in labels, settings and folder names are fixed. Failure
 * and cancel cases compare whole folder contents taken before and after.
 */
#include "backup/backupengine.h"
#include "backup/dailybackup.h"
#include "backup/lastbackup.h"
#include "core/clock.h"
#include "core/settings.h"
#include "i18n/strings.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "support/fullvolume.h"
#include "support/pixels.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/backup/backupprogress.h"
#include "ui/backup/backupscreen.h"
#include "ui/backup/picturebutton.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using namespace testsupport;

namespace {

// A closing message: its first line, a blank line and the backup folder.
QString messageWithFolder(const QString &first, const QString &folder)
{
    return first + QStringLiteral("\n\nBackup folder: ") + folder;
}

// What a face looks like at `at` when drawn over white at `size`.
QRgb faceAt(int pictureId, QSize size, QPoint at)
{
    QImage image(size, QImage::Format_RGB32);
    // The ground has to be white: the keyed pixels of a face are not painted, so they show what
    // lies under them.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawKeyedImage(painter, picture(pictureId), 0, 0, size.width(), size.height(), 98, 38);
    // Ends the painting before the pixel is read, so that the image is complete and no painter
    // still works on it.
    painter.end();
    return rgbAt(image, at);
}

}  // namespace

// One object serves all tests, so its members are built anew in init() and dropped in cleanup().
// The helpers work in layers: start() makes the files and the window, openBackupScreen() adds the
// screen, and backUpTo() and restoreFrom() press its buttons with the answers already queued.
class BackupScreenTest : public QObject {
    Q_OBJECT

private:
    // The data folder with the store and settings that belong to it. The window is built on these,
    // so it has to be gone before they are.
    std::unique_ptr<DataDirFixture> data;
    // Holds the documents, home and daily backup folders of a test. QTemporaryDir removes its
    // folder when it is destroyed, so nothing written here outlasts the test.
    std::unique_ptr<QTemporaryDir> places;
    // False plays a system that names no documents folder. A test sets it before it opens the
    // screen, and init() turns it back to true so that one row does not change the next.
    bool systemNamesDocuments = true;
    std::unique_ptr<Frame> frame;
    // Filled in by start(). cleanup() does not clear it, so it may be used only between start()
    // and the end of the same test.
    ProjectListScreen *list = nullptr;

    QString documents() const { return places->path() + QStringLiteral("/Documents"); }
    QString home() const { return places->path() + QStringLiteral("/home"); }
    // Right only while systemNamesDocuments is true; otherwise the documents target leads to
    // Documents/Zorvane_Backup under the home folder.
    QString documentsBackup() const { return documents() + QStringLiteral("/Zorvane_Backup"); }

    // No cards, and the documents and home folders inside the test's own folder.
    BackupPlaces testPlaces() const
    {
        BackupPlaces seam;
        seam.documentsFolder = systemNamesDocuments ? documents() : QString();
        seam.homeFolder = home();
        return seam;
    }

    // A new project "Extra", which a backup made before holds nothing of,
    // shown on the project list; false when it could not be made.
    bool addProjectNotInTheBackup()
    {
        // The store gets the project first and the list is filled from the store afterwards.
        // Without the second call shownProjects() would still read the old rows.
        if (!createNewProject(data->store, QStringLiteral("Extra")))
            return false;
        getProjectData(data->store, list);
        return true;
    }

    // Pins 96 dpi and makes the fonts before any widget exists, because the tests compare
    // positions in pixels. Home is written before Work, which makes Home row 0 and Work row 1.
    // Settings, style or links that the window should find at its start have to be in place before
    // this call.
    void start()
    {
        pinDisplayDpi(96, 96);
        makeFonts();
        writeProjectFiles(data->dir(), QStringLiteral("Home"), {QStringLiteral("Buy milk")});
        writeProjectFiles(data->dir(), QStringLiteral("Work"), {QStringLiteral("Call Anna")});
        QVERIFY(showProjectListWindow(frame, list, data->store, data->settings));
    }

    // The Backup screen on top of the project list, as the Options menu opens
    // it but without a nested loop: the test drives it, then closes it.
    BackupScreen *openBackupScreen()
    {
        // The places go in as a function, so testPlaces() runs when the screen asks for them and
        // reads systemNamesDocuments at that moment.
        auto *screen =
            new BackupScreen(data->store, data->settings, list, [this] { return testPlaces(); });
        frame->openScreen(screen);
        return screen;
    }

    // Takes the screen off the frame before deleting it, so the frame does not keep a pointer to a
    // deleted screen. It is also used on a screen that has already finished through Done, ok,
    // Escape or Return. The caller's pointer is dead afterwards.
    void closeBackupScreen(BackupScreen *screen)
    {
        frame->closeScreen(screen);
        delete screen;
    }

    // Walks to the target with the arrow keys, as a user would. From entry 0 to target 1 it sends
    // one Down, and when the target is already chosen it sends nothing. The target must be an
    // entry of the list: the index stops at the last one, so a larger number would keep the loop
    // running for ever.
    void chooseTarget(BackupScreen *screen, int target)
    {
        QComboBox *targets = screen->targetList();
        while (targets->currentIndex() > target)
            QTest::keyClick(targets, Qt::Key_Up);
        while (targets->currentIndex() < target)
            QTest::keyClick(targets, Qt::Key_Down);
    }

    // Presses Backup with a single Ok queued for the closing message. That fits a backup that
    // succeeds and one that fails, since both end with one message.
    void backUpTo(BackupScreen *screen, int target)
    {
        chooseTarget(screen, target);
        queueMessageAnswer(QMessageBox::Ok);
        QTest::mouseClick(screen->backupButton(), Qt::LeftButton);
    }

    // Queues the two answers in the order the boxes appear: Yes to the question, then Ok to the
    // closing message. It needs a backup in the target, because without one there is no closing
    // message and the Ok would be left over.
    void restoreFrom(BackupScreen *screen, int target)
    {
        chooseTarget(screen, target);
        queueMessageAnswer(QMessageBox::Yes);
        queueMessageAnswer(QMessageBox::Ok);
        QTest::mouseClick(screen->restoreButton(), Qt::LeftButton);
    }

    // Reads the rows in the order shown and looks up the record behind each row's data, so it
    // checks the view and the store together. A row whose record is not found gives "?", which
    // fails the comparison instead of crashing.
    QStringList shownProjects() const
    {
        QStringList names;
        ProjectRowView *rows = list->rows();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const ProjectRecord *record = data->store.projectRecord(rows->itemData(row));
            names.append(record ? record->nameString() : QStringLiteral("?"));
        }
        return names;
    }

    // Runs step at every turn of the event loop until it returns true.
    void whenever(std::function<bool()> step)
    {
        // The timer is a direct child of the test object, which is how cleanup() finds one that is
        // still waiting.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, step] {
            if (step()) {
                // deleteLater() takes effect only when control is back in the event loop, so the
                // timer is stopped first and cannot run a finished step again.
                poll->stop();
                poll->deleteLater();
            }
        });
        // A zero interval fires whenever the event loop has nothing else pending. That includes
        // the nested loops of menus, message boxes and running work, and so a step can act while
        // the click that started them has not returned.
        poll->start(0);
    }

    // Opens the settings store afresh instead of asking the screen, so it proves what was really
    // stored. The result is empty when there is no store or no time in it.
    QString storedBackupLast() const
    {
        const auto settings = openSettingsKey();
        return settings ? settings->value(SettingsKey::BackupLast).toString() : QString();
    }

private slots:
    // Tests close their window and go on. Without this, closing the last one would make the
    // application quit while later tests still need its event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Runs before each test row. The data folder comes first because the settings store names it.
    // No last backup is stored, which is why a new screen shows "....". The pinned moment is what
    // later appears as "07.03.2010 18:05" in the label and as "2010-03-07_180500" in the folder of
    // replaced files.
    void init()
    {
        data = std::make_unique<DataDirFixture>();
        places = std::make_unique<QTemporaryDir>();
        systemNamesDocuments = true;
        writeSettingsStore({{QString(SettingsKey::InstallDir), data->dir()}});
        pinClock(QDateTime(QDate(2010, 3, 7), QTime(18, 5)));
        messageLog().clear();
    }

    // Runs after each test row, failed ones too. The order matters: waiting steps go first, then
    // the window, then the data it was built on, then the folders. The style is global, so it is
    // set back here for the next test.
    void cleanup()
    {
        // A step still waiting (its test failed first) would run on what is gone.
        qDeleteAll(findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly));
        frame.reset();
        data.reset();
        places.reset();
        setBlackStyle(false);
    }

    // Both steps are set up before Alt+O, because the key opens the menu and the menu opens the
    // screen, each inside its own event loop. The first step waits for the screen and the second
    // for the menu, so they act in the reverse of the order they are written. The texts are
    // collected while the screen is up and compared once it is gone.
    void optionsMenuOpensTheScreenAndEscapeGoesBack()
    {
        start();
        QStringList shown;
        whenever([&] {
            auto *screen = qobject_cast<BackupScreen *>(frame->topScreen());
            if (!screen)
                return false;
            shown << screen->findChild<QLabel *>(QStringLiteral("backupToLabel"))->text()
                  << screen->findChild<QLabel *>(QStringLiteral("lastBackupLabel"))->text()
                  << screen->lastBackupValue()->text() << screen->targetList()->itemText(0)
                  << screen->targetList()->itemText(1)
                  << frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey"))->text();
            QTest::keyClick(screen->targetList(), Qt::Key_Escape);
            return true;
        });
        // Choosing opens the screen in a nested loop: the screen's own poll runs there.
        whenever([] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return false;
            // Index 1 is the second entry of the menu; Return then chooses it.
            menu->setActiveAction(menu->actions().at(1));
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        });
        QTest::keyClick(list->rows(), Qt::Key_O, Qt::AltModifier);
        // Waits until the event loop has taken the screen off the frame.
        QTRY_COMPARE(frame->topScreen(), list);
        QCOMPARE(shown,
                 QStringList({"Backup To:", "Last Backup:", "....", "To Storage Card",
                              "To Documents Folder", "Done"}));
        QCOMPARE(list->rows()->selectedRow(), 0);
    }

    // The numbers are pixels at the 96 dpi that start() pins. Backup covers x 24 to 112 and
    // Restore starts at 128, which leaves 15 free pixels between them. For the list only the
    // corner is fixed.
    void controlsStandWhereTheScreenPutsThem()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        QCOMPARE(screen->backupButton()->geometry(), QRect(24, 107, 89, 29));
        QCOMPARE(screen->restoreButton()->geometry(), QRect(128, 107, 89, 29));
        QCOMPARE(screen->targetList()->geometry().topLeft(), QPoint(93, 37));
        QCOMPARE(screen->backupButton()->text(), QStringLiteral("Backup"));
        QCOMPARE(screen->restoreButton()->text(), QStringLiteral("Restore"));
        closeBackupScreen(screen);
    }

    // In every language at 100 %, each label's text and each button's text
    // fits its box whole: the German Restore button and the Last Backup
    // value beside its long label were cut at both ends.
    void everyTextFitsItsBoxInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        // English has no code, so the test copies no language file for it.
        QTest::newRow("English") << 0 << QString();
        QTest::newRow("German") << 1 << "DE";
        QTest::newRow("Italian") << 2 << "IT";
        QTest::newRow("French") << 3 << "FR";
    }

    // The language file has to be in the data folder before setInterfaceLanguage() is pointed
    // there, and the language has to be set before the screen is opened. A stored time is supplied
    // so that the value label holds a full date instead of the short "....".
    void everyTextFitsItsBoxInEveryLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        if (!code.isEmpty()) {
            // The code "DE" gives "lg_DE.txt", taken from the source tree.
            const QString name = QStringLiteral("lg_%1.txt").arg(code);
            QVERIFY(
                QFile::copy(QStringLiteral(ZORVANE_SOURCE_DIR "/data/") + name, data->path(name)));
        }
        writeSettingsStore(
            {{QString(SettingsKey::InstallDir), data->dir()},
             {QString(SettingsKey::BackupLast), QStringLiteral("07.03.2010 18:05")}});
        start();
        setInterfaceLanguage(language, data->dir());
        BackupScreen *screen = openBackupScreen();
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("07.03.2010 18:05"));
        for (const QLabel *label : screen->findChildren<QLabel *>()) {
            // An empty or hidden label has nothing that could be cut or covered.
            if (label->text().isEmpty() || !label->isVisible())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->contentsRect().width(), qPrintable(label->text()));
            // right() is the last column inside the label, so it must be smaller than the width
            // for the label to lie wholly on the screen.
            QVERIFY2(label->geometry().right() < screen->width(), qPrintable(label->text()));
            for (const QLabel *other : screen->findChildren<QLabel *>()) {
                if (other != label && other->isVisible() && !other->text().isEmpty())
                    QVERIFY2(!label->geometry().intersects(other->geometry()),
                             qPrintable(label->text() + " / " + other->text()));
            }
        }
        // Two checks per button: the caption it shows is its whole text, and that text leaves the
        // scaled margin free on both sides.
        for (const PictureButton *button : {screen->backupButton(), screen->restoreButton()}) {
            QCOMPARE(button->shownText(), button->text());
            QVERIFY2(QFontMetrics(button->textFont()).horizontalAdvance(button->text()) <=
                         button->width() - 2 * ScaleX(PictureButtonMarginUnits),
                     qPrintable(button->text()));
        }
        closeBackupScreen(screen);
        // The language is global and cleanup() does not set it back, so the test returns to
        // English itself.
        setInterfaceLanguage(0, data->dir());
    }

    // Both targets are named in the interface language, for the eye and for a
    // screen reader, and each shows whole in the closed list once chosen.
    void targetsAreNamedInTheLanguageAndShownWhole_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << 0 << QString()
                                 << QStringList {"To Storage Card", "To Documents Folder"};
        QTest::newRow("German") << 1 << "DE" << QStringList {"Speicherkarte", "Ordner Dokumente"};
        QTest::newRow("Italian") << 2 << "IT"
                                 << QStringList {"Scheda di memoria", "Cartella Documenti"};
        QTest::newRow("French") << 3 << "FR" << QStringList {"Carte m\u00e9moire", "Documents"};
    }

    // Checks three views of the same name for each target: the list entry, the value a screen
    // reader gets and the text in the closed list. The names stand in the data rows in the order
    // of the target numbers, so a target is also the index of its expected name.
    void targetsAreNamedInTheLanguageAndShownWhole()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        QFETCH(QStringList, names);
        if (!code.isEmpty()) {
            const QString name = QStringLiteral("lg_%1.txt").arg(code);
            QVERIFY(
                QFile::copy(QStringLiteral(ZORVANE_SOURCE_DIR "/data/") + name, data->path(name)));
        }
        start();
        setInterfaceLanguage(language, data->dir());
        BackupScreen *screen = openBackupScreen();
        QComboBox *targets = screen->targetList();
        // Focus may arrive only after some turns of the event loop, so the test waits for it.
        QTRY_VERIFY(targets->hasFocus());
        QCOMPARE(targets->count(), 2);
        for (int target : {TargetStorageCard, TargetDocumentsFolder}) {
            chooseTarget(screen, target);
            QCOMPARE(targets->itemText(target), names.at(target));
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(targets);
            QVERIFY(reader);
            // For a combo box the accessible value is the current entry, so it has to follow the
            // choice just made with the keys.
            QCOMPARE(reader->text(QAccessible::Value), names.at(target));
            QCOMPARE(screen->shownTarget(), names.at(target));
            QVERIFY(targets->geometry().right() < screen->width());
        }
        closeBackupScreen(screen);
        setInterfaceLanguage(0, data->dir());
    }

    // Compares one pixel of the button on the screen with the same pixel of the face drawn alone
    // at the same size: face 142 without focus, face 144 with it.
    void buttonsShowTheirFaceForTheirState()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        // Moves the focus away from the Backup button, so that the first picture shows the face
        // without focus.
        screen->targetList()->setFocus();
        const QRect backup = screen->backupButton()->geometry();
        // A point near the left edge at half height: for a button 29 pixels high it is (4, 14).
        const QPoint edge(4, backup.height() / 2);
        QImage image = grabImage(screen);
        QCOMPARE(rgbAt(image, backup.topLeft() + edge), faceAt(142, backup.size(), edge));
        // The face's keyed corner shows the screen behind it.
        QCOMPARE(rgbAt(image, backup.topLeft()), 0xFFFFFFu);
        // Counts pixels in the text colour inside the button, which shows that the caption is
        // drawn on top of the face.
        QVERIFY(pixelsOf(image, backup, PictureButtonText) > 5);

        QTest::keyClick(screen->targetList(), Qt::Key_Tab);
        QVERIFY(screen->backupButton()->hasFocus());
        image = grabImage(screen);
        QCOMPARE(rgbAt(image, backup.topLeft() + edge), faceAt(144, backup.size(), edge));
        // Guards the test itself. If both faces had the same colour at this point, the two
        // comparisons above would not tell them apart.
        QVERIFY(faceAt(144, backup.size(), edge) != faceAt(142, backup.size(), edge));
        closeBackupScreen(screen);
    }

    void screenIsPaintedInTheStylesColours_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("white style") << 0;
        QTest::newRow("black style") << 1;
    }

    // The style goes into the settings and into the drawing code before start(), so the window is
    // built in it from the beginning.
    void screenIsPaintedInTheStylesColours()
    {
        QFETCH(int, style);
        data->settings.blackStyle = style;
        setBlackStyle(style != 0);
        start();
        BackupScreen *screen = openBackupScreen();
        const Palette &palette = style ? darkPalette : lightPalette;
        const QImage image = grabImage(screen);
        // Compares brightness near the top edge and allows a difference of 4 grey levels, where
        // the background below must match exactly.
        QVERIFY(qAbs(qGray(image.pixel(2, 0)) - qGray(palette.headerTop)) <= 4);
        // The point lies below the buttons, which end at y 135, so it shows bare background. The
        // mask drops the alpha byte of the palette colour, which rgbAt() does not give.
        QCOMPARE(rgbAt(image, 120, 200), palette.background & 0xFFFFFF);
        const QRect label =
            screen->findChild<QLabel *>(QStringLiteral("lastBackupLabel"))->geometry();
        // Asks for more than 10 pixels of the pure text colour and not for an exact count, since
        // the number depends on the font.
        QVERIFY(pixelsOf(image, label, palette.text) > 10);
        closeBackupScreen(screen);
    }

    // The button the keys reach shows a dotted ring just inside its edge, in
    // the style's text colour over its background; the one they left, none.
    void focusedButtonShowsTheRing_data() { screenIsPaintedInTheStylesColours_data(); }
    // Moves the focus from the list to Backup and on to Restore, and counts the dots on both
    // buttons on the way. The ring has to appear with the focus and go away with it.
    void focusedButtonShowsTheRing()
    {
        QFETCH(int, style);
        data->settings.blackStyle = style;
        setBlackStyle(style != 0);
        start();
        BackupScreen *screen = openBackupScreen();
        const Palette &palette = style ? darkPalette : lightPalette;
        // Where the dots of the ring's top side go from text to background.
        const auto dots = [&](const QImage &image, const QRect &button) {
            // Counts the places where a text-coloured pixel is followed by a background one, along
            // the row one pixel below the top edge. The row text, background, text, background
            // gives 2, while a solid line gives at most 1, so a high count means a dotted line.
            // The loop bounds keep both pixels off the button's outer columns.
            int count = 0;
            for (int x = button.left() + 1; x < button.right() - 1; ++x) {
                const QRgb here = rgbAt(image, x, button.top() + 1);
                const QRgb next = rgbAt(image, x + 1, button.top() + 1);
                count +=
                    here == (palette.text & 0xFFFFFF) && next == (palette.background & 0xFFFFFF);
            }
            return count;
        };
        const QRect backup = screen->backupButton()->geometry();
        const QRect restore = screen->restoreButton()->geometry();
        QTRY_VERIFY(screen->targetList()->hasFocus());
        QImage image = grabImage(screen);
        QCOMPARE(dots(image, backup), 0);
        QTest::keyClick(screen->targetList(), Qt::Key_Tab);
        QVERIFY(screen->backupButton()->hasFocus());
        image = grabImage(screen);
        // For a button 89 pixels wide this asks for at least 22 dots.
        QVERIFY2(dots(image, backup) >= backup.width() / 4,
                 qPrintable(QString::number(dots(image, backup))));
        QCOMPARE(dots(image, restore), 0);
        QTest::keyClick(screen->backupButton(), Qt::Key_Tab);
        image = grabImage(screen);
        QCOMPARE(dots(image, backup), 0);
        QVERIFY(dots(image, restore) >= restore.width() / 4);
        closeBackupScreen(screen);
    }

    // The folders are relative to the test's temporary folder. The first row shows where the
    // storage card target leads when there is no card, the last where the documents target leads
    // when the system names no such folder.
    void backupGoesToTheChosenTargetAndNamesTheFolder_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("systemNamesDocuments");
        QTest::addColumn<QString>("folder");
        QTest::newRow("storage card, none mounted: the home folder")
            << TargetStorageCard << true << "/home/Zorvane_Backup";
        QTest::newRow("documents folder")
            << TargetDocumentsFolder << true << "/Documents/Zorvane_Backup";
        QTest::newRow("documents folder the system does not name")
            << TargetDocumentsFolder << false << "/home/Documents/Zorvane_Backup";
    }

    void backupGoesToTheChosenTargetAndNamesTheFolder()
    {
        QFETCH(int, target);
        QFETCH(bool, systemNamesDocuments);
        QFETCH(QString, folder);
        // The fetched value hides the member of the same name, hence this->. It is set before the
        // screen is opened, so the screen finds it when it asks for the places.
        this->systemNamesDocuments = systemNamesDocuments;
        start();
        BackupScreen *screen = openBackupScreen();
        backUpTo(screen, target);
        const QString backupFolder = places->path() + folder;
        QCOMPARE(messageLog(), QStringList({messageWithFolder("Backup finished.", backupFolder)}));
        // Samples the project table, one project's list and the other project's history, and
        // compares them byte for byte with the data folder.
        for (const QString name : {"proj.dat", "Home.txt", "Work_History.txt"})
            QCOMPARE(readBytes(backupFolder + QLatin1Char('/') + name),
                     readBytes(data->path(name)));
        // The backup itself stores the chosen target; the screen has not been left yet.
        QCOMPARE(data->settings.backupTarget, target);
        // The buttons have to be usable again once the work is over.
        QVERIFY(screen->backupButton()->isEnabled());
        closeBackupScreen(screen);
    }

    // Follows the time from the finished backup to the label, to the settings store and to a
    // second screen object. The second screen has nothing from the first, so what it shows must
    // come from what was kept.
    void aSuccessfulBackupStoresItsTimeAndTheNextOpeningShowsIt()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("...."));
        backUpTo(screen, TargetDocumentsFolder);
        // The test main runs in the C locale, whose short date puts the day first.
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("07.03.2010 18:05"));
        QCOMPARE(storedBackupLast(), QStringLiteral("07.03.2010 18:05"));
        // Whole and on the screen, whatever font stands in for Tahoma.
        const QLabel *value = screen->lastBackupValue();
        QVERIFY(value->geometry().right() < screen->width());
        QVERIFY(value->fontMetrics().horizontalAdvance(value->text()) <=
                value->contentsRect().width());
        // The left soft key is Done. It marks the screen as finished, and the test then takes it
        // off the frame and deletes it.
        QTest::mouseClick(frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey")),
                          Qt::LeftButton);
        QVERIFY(screen->isFinished());
        closeBackupScreen(screen);

        screen = openBackupScreen();
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("07.03.2010 18:05"));
        QCOMPARE(screen->targetList()->currentIndex(), TargetDocumentsFolder);
        closeBackupScreen(screen);
    }

    // The locale decides only whether day or month comes first. The rest is the same in all rows:
    // dots between the parts, four digits for the year and two for the other fields. Locales that
    // start with the year, such as Swedish, put the month before the day and so give "03.07.2010".
    void lastBackupFollowsTheLocalesDateOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        // 7 March is a date whose day and month can be swapped and still be valid, so a wrong
        // order shows as 03.07 against 07.03.
        const QDateTime evening(QDate(2010, 3, 7), QTime(18, 5));
        QTest::newRow("German, dd.MM.yy") << "de_DE" << evening << "07.03.2010 18:05";
        QTest::newRow("British, dd/MM/yyyy") << "en_GB" << evening << "07.03.2010 18:05";
        QTest::newRow("French") << "fr_FR" << evening << "07.03.2010 18:05";
        QTest::newRow("C, d MMM yyyy") << "C" << evening << "07.03.2010 18:05";
        QTest::newRow("American, M/d/yy") << "en_US" << evening << "03.07.2010 18:05";
        QTest::newRow("Japanese, yyyy/MM/dd") << "ja_JP" << evening << "03.07.2010 18:05";
        QTest::newRow("Swedish, yyyy-MM-dd") << "sv_SE" << evening << "03.07.2010 18:05";
        QTest::newRow("Bulgarian, quoted letters after the year")
            << "bg_BG" << evening << "07.03.2010 18:05";
        // Day, month, hour and minute are all below ten here, so a missing zero in one of them
        // would show.
        QTest::newRow("midnight, every field padded")
            << "de_DE" << QDateTime(QDate(2009, 1, 2), QTime(0, 9)) << "02.01.2009 00:09";
    }

    // Calls the formatting function directly with a given locale, so neither a window nor the
    // pinned clock is involved.
    void lastBackupFollowsTheLocalesDateOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        QCOMPARE(lastBackupText(moment, QLocale(locale)), text);
    }

    // Makes one good backup while there is room, fills the volume, then tries again with changed
    // data and a later clock. Files, label and stored time must all still be those of the first
    // backup.
    void aBackupThatFailsLeavesTheLastOneAndItsTime()
    {
        // The documents folder on a real volume that fills up.
        const testsupport::FullVolume volume;
        if (!volume.mounted())
            QSKIP(qPrintable(volume.why()));
        // The link has to be made before the first backup, while no Documents folder stands at
        // that path.
        QVERIFY(QFile::link(volume.path(), documents()));
        start();
        BackupScreen *screen = openBackupScreen();
        backUpTo(screen, TargetDocumentsFolder);
        const auto lastGood = folderFiles(documentsBackup());
        QCOMPARE(storedBackupLast(), QStringLiteral("07.03.2010 18:05"));

        // Moves the clock on, so a time taken from the failed backup would read 08.03.2010 09:30
        // and be noticed.
        pinClock(QDateTime(QDate(2010, 3, 8), QTime(9, 30)));
        // Makes Work's files differ from the backed-up ones and need more room than before.
        writeProjectFiles(data->dir(), QStringLiteral("Work"),
                          QStringList(200, QStringLiteral("A long line that fills the volume")));
        QVERIFY(volume.fill());
        messageLog().clear();
        backUpTo(screen, TargetDocumentsFolder);
        QCOMPARE(messageLog().size(), 1);
        // Only the start of the message is fixed here; what follows the first line is left open.
        QVERIFY2(messageLog().first().startsWith(
                     QStringLiteral("The backup could not be made. Nothing was changed in the "
                                    "backup folder.\n")),
                 qPrintable(messageLog().first()));
        QCOMPARE(folderFiles(documentsBackup()), lastGood);
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("07.03.2010 18:05"));
        QCOMPARE(storedBackupLast(), QStringLiteral("07.03.2010 18:05"));
        closeBackupScreen(screen);
    }

    void withoutASettingsStoreTheTimeIsShownButNotStored()
    {
        // Takes away the store that init() wrote, before the window is built.
        removeSettingsStore();
        start();
        BackupScreen *screen = openBackupScreen();
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("...."));
        backUpTo(screen, TargetDocumentsFolder);
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("07.03.2010 18:05"));
        // The backup must not create a settings store where there was none.
        QVERIFY(!openSettingsKey());
        closeBackupScreen(screen);
    }

    // Goes through both buttons by keyboard: Return presses Backup and Space presses Restore.
    // After the closing message the focus has to be on Backup again, since the next Tab starts
    // from there.
    void keysReachAndPressTheButtons()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        chooseTarget(screen, TargetDocumentsFolder);
        QTest::keyClick(screen->targetList(), Qt::Key_Tab);
        queueMessageAnswer(QMessageBox::Ok);
        QTest::keyClick(screen->backupButton(), Qt::Key_Return);
        QCOMPARE(messageLog().size(), 1);
        QVERIFY(messageLog().first().startsWith("Backup finished."));
        QVERIFY(screen->backupButton()->hasFocus());

        QTest::keyClick(screen->backupButton(), Qt::Key_Tab);
        QVERIFY(screen->restoreButton()->hasFocus());
        queueMessageAnswer(QMessageBox::No);
        QTest::keyClick(screen->restoreButton(), Qt::Key_Space);
        // The log holds the backup's closing message and the restore question. After No there is
        // no further message.
        QCOMPARE(messageLog().size(), 2);
        QCOMPARE(messageLog().last(),
                 QStringLiteral("Restore will overwrite current data! Do you want to continue?"));
        closeBackupScreen(screen);
    }

    // Tab goes round the screen's three controls, Shift+Tab round them back.
    void tabAndShiftTabGoRoundTheControls()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        QWidget *const controls[] = {screen->targetList(), screen->backupButton(),
                                     screen->restoreButton()};
        QTRY_VERIFY(controls[0]->hasFocus());
        // Each key goes to whichever widget has the focus, so a wrong stop also shows in the steps
        // after it. Steps 1, 2 and 3 must reach controls 1, 2 and 0.
        for (int step = 1; step <= 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(controls[step % 3]->hasFocus(), qPrintable(QString::number(step)));
        }
        // Backwards from control 0, steps 1, 2 and 3 must reach controls 2, 1 and 0.
        for (int step = 1; step <= 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(controls[(3 - step) % 3]->hasFocus(), qPrintable(QString::number(step)));
        }
        closeBackupScreen(screen);
    }

    void doneOkEscapeAndReturnKeepTheChosenTarget_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Done") << "Done";
        QTest::newRow("ok") << "ok";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Return") << "Return";
    }

    // Covers four ways to leave the screen without a backup. Choosing in the list alone does not
    // change the settings; the target is stored on leaving.
    void doneOkEscapeAndReturnKeepTheChosenTarget()
    {
        QFETCH(QString, how);
        start();
        BackupScreen *screen = openBackupScreen();
        chooseTarget(screen, TargetDocumentsFolder);
        QCOMPARE(data->settings.backupTarget, 0);
        if (how == "Done")
            QTest::mouseClick(frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey")),
                              Qt::LeftButton);
        else if (how == "ok")
            QTest::mouseClick(frame->findChild<QToolButton *>(QStringLiteral("okButton")),
                              Qt::LeftButton);
        else
            QTest::keyClick(screen->targetList(),
                            how == "Escape" ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(screen->isFinished());
        QCOMPARE(data->settings.backupTarget, TargetDocumentsFolder);
        closeBackupScreen(screen);
    }

    // Adds a project after the backup, so a restore that ran by mistake would change both the
    // files and the list. No answer is queued: the step presses Return on the real box, and so the
    // default button decides.
    void restoreAsksFirstAndNoIsTheDefault()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        backUpTo(screen, TargetDocumentsFolder);
        QVERIFY(addProjectNotInTheBackup());
        const auto before = folderFiles(data->dir());
        messageLog().clear();

        QString question;
        bool noIsTheDefault = false;
        whenever([&] {
            QMessageBox *box = shownMessageBox();
            if (!box)
                return false;
            question = box->text();
            // Recorded while the box exists, since it is gone by the time the click returns.
            noIsTheDefault = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
            return true;
        });
        QTest::mouseClick(screen->restoreButton(), Qt::LeftButton);
        QCOMPARE(question,
                 QStringLiteral("Restore will overwrite current data! Do you want to continue?"));
        QVERIFY(noIsTheDefault);
        // The question alone is logged, so after No the screen says nothing more.
        QCOMPARE(messageLog().size(), 1);
        QCOMPARE(folderFiles(data->dir()), before);
        QCOMPARE(shownProjects(), QStringList({"Home", "Work", "Extra"}));
        closeBackupScreen(screen);
    }

    // Backs up two projects, adds a third and restores. The list must show two again, the table
    // must match the backup byte for byte, and the replaced files must lie in a folder of their
    // own.
    void restoreReplacesTheDataAndTheProjectListShowsTheRestoredProjects()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        backUpTo(screen, TargetDocumentsFolder);
        const QByteArray backedUpTable = readBytes(data->path(QStringLiteral("proj.dat")));
        QVERIFY(addProjectNotInTheBackup());
        QCOMPARE(shownProjects(), QStringList({"Home", "Work", "Extra"}));
        // A changed table must not be saved over the restored one.
        data->store.table.projectsDirty = 1;
        messageLog().clear();

        restoreFrom(screen, TargetDocumentsFolder);
        QCOMPARE(shownProjects(), QStringList({"Home", "Work"}));
        QCOMPARE(data->store.table.projectsDirty, 0);
        QCOMPARE(readBytes(data->path(QStringLiteral("proj.dat"))), backedUpTable);
        QCOMPARE(messageLog().size(), 2);
        // The folder is named after the pinned moment: 7 March 2010, 18:05:00 becomes
        // 2010-03-07_180500.
        const QString kept = data->dir() + QStringLiteral("/restore-kept/2010-03-07_180500");
        QCOMPARE(messageLog().last(),
                 messageWithFolder("Restore finished.", documentsBackup()) +
                     QStringLiteral("\nThe replaced files are kept in: ") + kept);
        // The kept table is the one the user had: three projects.
        QCOMPARE(QFileInfo(kept + QStringLiteral("/proj.dat")).size(), 3 * ProjectRecordSize);
        // The restore does not change the last backup's time.
        QCOMPARE(screen->lastBackupValue()->text(), QStringLiteral("07.03.2010 18:05"));
        closeBackupScreen(screen);
    }

    // Queues only the Yes, as the question is the one box that appears when the target holds no
    // backup. The project list and the data folder must stay as they are, with no folder for
    // replaced files.
    void restoreWithoutABackupShowsNothingAndReloadsNothing()
    {
        start();
        QVERIFY(addProjectNotInTheBackup());
        BackupScreen *screen = openBackupScreen();
        queueMessageAnswer(QMessageBox::Yes);
        QTest::mouseClick(screen->restoreButton(), Qt::LeftButton);
        QCOMPARE(messageLog().size(), 1);  // the question only
        QCOMPARE(shownProjects(), QStringList({"Home", "Work", "Extra"}));
        QVERIFY(!QFileInfo::exists(data->path(QStringLiteral("restore-kept"))));
        closeBackupScreen(screen);
    }

    // Makes a single file impossible to put back and expects the whole restore to be given up: the
    // files and the list stay as they were, and the message gives the number of files that failed.
    void restoreThatCannotCopyEveryFileChangesNothingAndSaysSo()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        backUpTo(screen, TargetDocumentsFolder);
        QVERIFY(addProjectNotInTheBackup());
        // The backup holds a file whose place in the data folder is a folder.
        QVERIFY(QFile::remove(data->path(QStringLiteral("Home_Archive.txt"))));
        QVERIFY(QDir().mkpath(data->path(QStringLiteral("Home_Archive.txt"))));
        // Taken after the folder is put in the file's place, so that the comparison is with the
        // state the restore finds.
        const auto before = folderFiles(data->dir());
        messageLog().clear();

        restoreFrom(screen, TargetDocumentsFolder);
        QCOMPARE(messageLog().last(),
                 QStringLiteral("The restore could not copy every file. Nothing was changed.\n"
                                "1 file could not be copied.\n\nBackup folder: ") +
                     documentsBackup());
        QCOMPARE(folderFiles(data->dir()), before);
        QCOMPARE(shownProjects(), QStringList({"Home", "Work", "Extra"}));
        closeBackupScreen(screen);
    }

    void restoreWhileAnotherListWaitsToBeSaved_data()
    {
        QTest::addColumn<bool>("homeWritable");
        QTest::newRow("the waiting list can be written: it is saved, then replaced") << true;
        QTest::newRow("the waiting list still cannot be written: nothing is restored") << false;
    }

    // Home's change waits to be saved while a backup that orders the projects
    // Work, Home is restored: the change is saved first, among the replaced
    // files, and never stands in for the list now in row 0; while it cannot
    // be saved, nothing is restored.
    void restoreWhileAnotherListWaitsToBeSaved()
    {
        // Sets up three things in turn: a backup written by hand in the other project order, a
        // change to Home whose write fails, and the restore. In the writable row the test also
        // opens row 0 afterwards, to see whose lines it shows.
        QFETCH(bool, homeWritable);
        start();
        QVERIFY(QDir().mkpath(documentsBackup()));
        writeProjectFiles(documentsBackup(), QStringLiteral("Work"),
                          {QStringLiteral("-----"), QStringLiteral("restored work")});
        writeProjectFiles(documentsBackup(), QStringLiteral("Home"),
                          {QStringLiteral("-----"), QStringLiteral("restored home")});
        // The table lists Work before Home, so after the restore row 0 belongs to another project
        // than before. A waiting change tied to the row number would end up in the wrong list.
        writeBytes(documentsBackup() + QStringLiteral("/proj.dat"),
                   projectTableOf({QStringLiteral("Work"), QStringLiteral("Home")}));
        BackupScreen *screen = openBackupScreen();

        // Home's closing write failed: a folder stands where Home.txt was.
        Store &store = data->store;
        const int homeRow = store.projectIndexOf(projectKey(QStringLiteral("Home")));
        QCOMPARE(homeRow, 0);
        QVERIFY(openListData(store, homeRow) > 0);
        addStringToEnd(store, homeRow, QStringLiteral("for home"));
        // Home.txt is made unwritable before the list is closed, because closing starts the write
        // that has to fail.
        makeListUnwritable(*data, QStringLiteral("Home"));
        setListWritesInBackground(store, true);
        QVERIFY(closeListText(store, homeRow));
        // The write runs in the background, so it has to be over before the test can ask whether
        // the change is still waiting.
        finishListWrites(store);
        QVERIFY(listWaitsToBeSaved(store, projectKey(QStringLiteral("Home"))));
        // The user is told of it over the Backup screen.
        queueMessageAnswer(QMessageBox::Ok);
        QTRY_COMPARE(messageLog(), QStringList({"The list could not be saved."}));
        // In this row the waiting change can be saved when the restore comes to it; in the other
        // the obstacle stays.
        if (homeWritable)
            makeListWritable(*data, QStringLiteral("Home"));
        const auto before = folderFiles(data->dir());
        messageLog().clear();

        restoreFrom(screen, TargetDocumentsFolder);
        // One question and one closing message, whether or not the restore was carried out.
        QCOMPARE(messageLog().size(), 2);
        if (!homeWritable) {
            QCOMPARE(
                messageLog().last(),
                messageWithFolder("The restore could not copy every file. Nothing was changed.",
                                  documentsBackup()));
            QCOMPARE(folderFiles(data->dir()), before);
            QVERIFY(!QFileInfo::exists(data->path(QStringLiteral("restore-kept"))));
            QCOMPARE(shownProjects(), QStringList({"Home", "Work"}));
            // The change must not be lost when the restore is refused; it goes on waiting.
            QVERIFY(listWaitsToBeSaved(store, projectKey(QStringLiteral("Home"))));
            closeBackupScreen(screen);
            return;
        }
        const QString kept = data->dir() + QStringLiteral("/restore-kept/2010-03-07_180500");
        QCOMPARE(messageLog().last(),
                 messageWithFolder("Restore finished.", documentsBackup()) +
                     QStringLiteral("\nThe replaced files are kept in: ") + kept);
        // The kept Home.txt contains the line that had been waiting, so the change was saved
        // before the file was replaced.
        QCOMPARE(readBytes(kept + QStringLiteral("/Home.txt")),
                 writtenListFile({"Buy milk", "-----", "for home"}));
        QVERIFY(!listWaitsToBeSaved(store, projectKey(QStringLiteral("Home"))));
        QCOMPARE(shownProjects(), QStringList({"Work", "Home"}));
        QTest::mouseClick(frame->findChild<QToolButton *>(QStringLiteral("leftSoftKey")),
                          Qt::LeftButton);
        QVERIFY(screen->isFinished());
        closeBackupScreen(screen);

        QString title;
        QString heldKey;
        QStringList shownLines;
        // Waits for the item list that Return opens below, records its title, the key of the list
        // held in the store and its lines, and leaves with Escape.
        whenever([&] {
            auto *items = qobject_cast<ItemListScreen *>(frame->topScreen());
            if (!items)
                return false;
            title = items->title();
            heldKey = store.list.textKey;
            for (int line = 0; line < listLineCount(store); ++line)
                shownLines.append(*getListItem(store, line));
            QTest::keyClick(items, Qt::Key_Escape);
            return true;
        });
        // The Home key selects the first row, which now belongs to Work.
        QTest::keyClick(list->rows(), Qt::Key_Home);
        QCOMPARE(list->rows()->selectedRow(), 0);
        QTest::keyClick(list->rows(), Qt::Key_Return);  // opens it from a posted command
        // A title means the step has seen the item list; the next line waits until Escape has led
        // back to the project list.
        QTRY_VERIFY(!title.isEmpty());
        QTRY_COMPARE(frame->topScreen(), static_cast<Screen *>(list));
        QCOMPARE(title, QStringLiteral("Work"));
        QCOMPARE(heldKey, projectKey(QStringLiteral("Work")));
        QCOMPARE(shownLines, QStringList({"-----", "restored work", ""}));
        // Waits for any write that leaving the item list may have started. Both files must then
        // still equal the backup, so neither the old change nor the visit to the list has altered
        // them.
        finishListWrites(store);
        for (const QString name : {"Work.txt", "Home.txt"})
            QCOMPARE(readBytes(data->path(name)),
                     readBytes(documentsBackup() + QLatin1Char('/') + name));
    }

    void cancellingTheProgressWindowStopsTheWork_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("backup, Cancel") << false << false;
        QTest::newRow("restore, Cancel") << true << false;
        QTest::newRow("backup, Escape") << false << true;
        QTest::newRow("restore, Escape") << true << true;
    }

    // Cancels a backup or a restore from its progress window, by button or by Escape, and checks
    // that data, backup folder and stored time are as before. Label and button face are recorded
    // during the work, because both change back afterwards.
    void cancellingTheProgressWindowStopsTheWork()
    {
        QFETCH(bool, restoring);
        QFETCH(bool, byEscape);
        start();
        BackupScreen *screen = openBackupScreen();
        // A restore needs a backup to read, and the added project makes the data differ from it.
        if (restoring) {
            backUpTo(screen, TargetDocumentsFolder);
            QVERIFY(addProjectNotInTheBackup());
        }
        const auto dataBefore = folderFiles(data->dir());
        // In the backup rows nothing has been backed up yet, so the later comparison also shows
        // that a cancelled backup leaves no files behind.
        const auto backupBefore = folderFiles(documentsBackup());
        const QString lastBefore = storedBackupLast();
        messageLog().clear();

        // With no delay the first report opens the window; with the normal delay such short work
        // could be over before it appears.
        screen->setProgressDelay(std::chrono::milliseconds(0));
        QString label;
        QRgb faceWhileRunning = 0;
        whenever([&] {
            // There is no running work before the click and no dialog before the first report, so
            // the step tests both pointers before it uses them.
            BackupProgressWindow *work = screen->runningWork();
            if (!work || !work->dialog() || !work->dialog()->isVisible())
                return false;
            label = work->dialog()->labelText();
            const QRect button = screen->backupButton()->geometry();
            faceWhileRunning = rgbAt(grabImage(screen), button.topLeft() + QPoint(4, 14));
            if (byEscape)
                QTest::keyClick(work->dialog(), Qt::Key_Escape);
            else
                QTest::mouseClick(work->dialog()->findChild<QPushButton *>(), Qt::LeftButton);
            return true;
        });
        chooseTarget(screen, TargetDocumentsFolder);
        // The restore asks its question first, so the Yes has to be queued ahead of the Ok for the
        // closing message.
        if (restoring)
            queueMessageAnswer(QMessageBox::Yes);
        queueMessageAnswer(QMessageBox::Ok);
        QTest::mouseClick(restoring ? screen->restoreButton() : screen->backupButton(),
                          Qt::LeftButton);

        QCOMPARE(label,
                 restoring ? QStringLiteral("Restoring your data...")
                           : QStringLiteral("Backing up your data..."));
        // Face 143 is the one the button shows while the work runs.
        QCOMPARE(faceWhileRunning, faceAt(143, screen->backupButton()->size(), QPoint(4, 14)));
        QCOMPARE(messageLog().last(),
                 messageWithFolder(restoring ? "The restore was cancelled. Nothing was changed."
                                             : "The backup was cancelled and is not complete.",
                                   documentsBackup()));
        if (restoring)
            QCOMPARE(folderFiles(data->dir()), dataBefore);
        QCOMPARE(folderFiles(documentsBackup()), backupBefore);
        QCOMPARE(storedBackupLast(), lastBefore);
        QVERIFY(screen->backupButton()->isEnabled());
        // The focus has to come back to the button that started the work, which may take some
        // turns of the event loop.
        QTRY_VERIFY((restoring ? screen->restoreButton() : screen->backupButton())->hasFocus());
        closeBackupScreen(screen);
    }

    // Before its delay the progress window stays shut however often the engine
    // reports, and a cancel still stops the work; once the delay has passed the
    // next report opens it.
    void progressWindowOpensOnlyAfterItsDelay()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        BackupProgress progress;
        progress.filesTotal = 4;
        {
            // A delay of one hour cannot pass during the test. The callback answers true for "go
            // on", and after cancel() it answers false, even though no dialog was ever made. The
            // inner blocks destroy both windows before the screen they were given is deleted.
            BackupProgressWindow waiting(screen, QStringLiteral("Backing up"),
                                         std::chrono::hours(1));
            const BackupProgressCallback report = waiting.callback();
            for (progress.filesDone = 0; progress.filesDone < 4; ++progress.filesDone)
                QVERIFY(report(progress));
            QVERIFY(!waiting.dialog());
            waiting.cancel();
            QVERIFY(!report(progress));
            QVERIFY(!waiting.dialog());
        }
        {
            BackupProgressWindow due(screen, QStringLiteral("Backing up"),
                                     std::chrono::milliseconds(0));
            progress.filesDone = 1;
            QVERIFY(due.callback()(progress));
            QVERIFY(due.dialog());
            QVERIFY(due.dialog()->isVisible());
            QCOMPARE(due.dialog()->labelText(), QStringLiteral("Backing up"));
            // One of four files done gives 250, so the bar counts in thousandths.
            QCOMPARE(due.dialog()->value(), 250);
        }
        QCOMPARE(BackupProgressDelay, std::chrono::milliseconds(500));
        closeBackupScreen(screen);
    }

    // The daily backup copies the data folder on its own thread (held here at
    // its first step): a restore started meanwhile shows its progress and
    // waits, so the day's folder holds the data as it was, whole; Cancel
    // while it waits restores nothing.
    void aRestoreWaitsForTheDailyCopy_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the copy ends, then the restore runs") << false;
        QTest::newRow("cancelled while it waits") << true;
    }

    // Holds the daily copy at its first step, starts a restore and lets it wait. Then either the
    // copy is released and the restore runs, or the restore is cancelled and the copy released
    // afterwards. In both cases the day's folder must hold the added project.
    void aRestoreWaitsForTheDailyCopy()
    {
        QFETCH(bool, cancel);
        start();
        BackupScreen *screen = openBackupScreen();
        backUpTo(screen, TargetDocumentsFolder);
        QVERIFY(addProjectNotInTheBackup());
        messageLog().clear();

        DailyBackupRun daily(data->store);
        // Both flags are shared between the copying thread and the test's thread, hence atomic:
        // held reports that the copy has reached the hook, open lets it go on.
        std::atomic<bool> held {false};
        std::atomic<bool> open {false};
        daily.setStepHook([&] {
            held = true;
            // The loop also ends when the run is told to stop, so the hold does not keep a
            // stopping run from ending.
            while (!open && !daily.stopping())
                QThread::yieldCurrentThread();
        });
        std::optional<DailyBackupResult> made;
        connect(&daily, &DailyBackupRun::finished, this,
                [&made](const DailyBackupResult &result) { made = result; });
        const QString root = places->path() + QStringLiteral("/daily");
        daily.start(root);
        // The restore may start only when the copy is really under way; otherwise there would be
        // nothing to wait for.
        QTRY_VERIFY(held);
        const FolderFiles before = folderFiles(data->dir());

        screen->setProgressDelay(std::chrono::milliseconds(0));
        QString label;
        bool dataAsBefore = false;
        whenever([&] {
            BackupProgressWindow *work = screen->runningWork();
            // Shown, and the restore has not begun on the files.
            if (!work || !work->dialog() || !work->dialog()->isVisible() ||
                backupRunning(data->store))
                return false;
            label = work->dialog()->labelText();
            dataAsBefore = folderFiles(data->dir()) == before;
            // Runs inside the restore's own wait. Cancel ends the restore while the copy is still
            // held; setting open lets the copy finish, and the restore follows.
            if (cancel)
                QTest::mouseClick(work->dialog()->findChild<QPushButton *>(), Qt::LeftButton);
            else
                open = true;
            return true;
        });
        restoreFrom(screen, TargetDocumentsFolder);
        QCOMPARE(label, QStringLiteral("Restoring your data..."));
        QVERIFY(dataAsBefore);
        if (cancel) {
            QCOMPARE(messageLog().last(),
                     messageWithFolder("The restore was cancelled. Nothing was changed.",
                                       documentsBackup()));
            QCOMPARE(folderFiles(data->dir()), before);
            // Cancelling the restore must not stop the daily copy. It is still held here and is
            // released by the next line.
            QVERIFY(daily.isRunning());
            open = true;
        } else {
            // Compares just the first line, as the folders named below it are not the subject
            // here.
            QCOMPARE(messageLog().last().section(u'\n', 0, 0), QStringLiteral("Restore finished."));
            QCOMPARE(shownProjects(), QStringList({"Home", "Work"}));
        }
        QTRY_VERIFY(made);
        QCOMPARE(made->outcome, DailyBackupOutcome::Made);
        const FolderFiles day = folderFiles(made->folder);
        QCOMPARE(day.value(QStringLiteral("proj.dat")), before.value(QStringLiteral("proj.dat")));
        QCOMPARE(day.value(QStringLiteral("Extra.txt")), before.value(QStringLiteral("Extra.txt")));
        // Needed beside the comparison above: if the file were missing on both sides, the two
        // empty values would be equal too.
        QVERIFY(day.contains(QStringLiteral("Extra.txt")));
        closeBackupScreen(screen);
    }

    // Closes the window while a restore runs. The window must first stay open while the work is
    // being cancelled, and close once it has ended. The data must be untouched.
    void closingTheWindowDuringARestoreCancelsItThenCloses()
    {
        start();
        BackupScreen *screen = openBackupScreen();
        backUpTo(screen, TargetDocumentsFolder);
        QVERIFY(addProjectNotInTheBackup());
        const auto before = folderFiles(data->dir());
        messageLog().clear();

        bool stayedOpen = false;
        whenever([&] {
            // Waits for the work itself and not for its dialog, which need not be open yet because
            // the normal delay applies here.
            if (!screen->runningWork())
                return false;
            frame->close();
            stayedOpen = frame->isVisible() && !programIsClosing();
            return true;
        });
        // Only the question is answered; with the program closing, no closing message follows.
        queueMessageAnswer(QMessageBox::Yes);
        QTest::mouseClick(screen->restoreButton(), Qt::LeftButton);
        QVERIFY(stayedOpen);
        QVERIFY(programIsClosing());
        QCOMPARE(messageLog().size(), 1);  // the question; no closing message
        QCOMPARE(folderFiles(data->dir()), before);
    }
};

// Supplies the program's main function for this test class. The moc file has to be included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
ZORVANE_TEST_MAIN_WIDGETS(BackupScreenTest)
#include "tst_backupscreen.moc"
