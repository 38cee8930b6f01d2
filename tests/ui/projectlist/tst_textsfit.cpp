/*
 * Paints screens, menus and message boxes onto a device that keeps only their texts, and fails
 * when a text reaches past the left or right edge of its box. noTextIsCut_data() pairs four
 * interface languages with the values of Shown; for each pair init() makes a new data directory,
 * start() builds the window in that language, and cutTextsOf() brings up what is to be measured.
 * cutTexts() then renders widget by widget through TextRecorder, whose engine fills its texts, and
 * returns a line for each overrun. Menus hold up the code that opens them, so onceOpen() is armed
 * beforehand and measures from inside their event loop.
 */
#include "core/clock.h"
#include "i18n/strings.h"
#include "store/itemops.h"
#include "store/projecttable.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/about/aboutscreen.h"
#include "ui/backup/backupscreen.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/find/findscreen.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/recurring/periodpicker.h"
#include "ui/recurring/recurringscreen.h"
#include "ui/settings/settingsscreen.h"
#include "ui/stats/statsscreen.h"
#include "ui/viewers/viewerscreen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

// One run of text as the painter handed it to the device: where it lies and
// the box it was held to (the clip in effect: a widget's rectangle, the
// rectangle drawText was given when the text overran it, a screen's own clip).
struct PaintedText {
    QString text;
    // Measured from the font's ascent and descent and the run's width, in the painter's logical
    // coordinates.
    QRectF extent;
    // Null when the painter had no clip; cutTexts() then falls back on the widget's rectangle
    // alone.
    QRectF box;
};

// Keeps the texts painted on it and nothing else: the painting is the
// widgets' own, in their fonts and at their places.
class TextRecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating any itself, so text arrives through
    // drawTextItem() in logical coordinates.
    explicit TextRecordingEngine(std::vector<PaintedText> &texts)
        : QPaintEngine(QPaintEngine::AllFeatures), texts_(texts)
    { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Nothing is kept from the state: drawTextItem() asks the painter for the clip at the moment
    // it needs it.
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override
    { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    // Overridden though empty, because the base class warns when an engine that claims painter
    // paths does not implement this.
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawRects(const QRectF *, int) override { }
    void drawRects(const QRect *, int) override { }
    void drawLines(const QLineF *, int) override { }
    void drawLines(const QLine *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawPoints(const QPointF *, int) override { }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPainter *painter = this->painter();
        // The point is the start of the baseline, so the top lies one ascent above it: baseline
        // 20, ascent 12 and descent 3 give a top of 8 and a height of 15.
        const QRectF extent(p.x(), p.y() - item.ascent(), item.width(),
                            item.ascent() + item.descent());
        texts_.push_back(
            {item.text(), extent, painter->hasClipping() ? painter->clipBoundingRect() : QRectF()});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    // Belongs to the TextRecorder that holds this engine, and so outlives it.
    std::vector<PaintedText> &texts_;
};

// A device of the screen's resolution, so every font comes out as on screen.
class TextRecorder : public QPaintDevice {
public:
    // The engine is bound to texts, which is declared ahead of engine_ and is therefore built
    // before it and destroyed after it.
    explicit TextRecorder(QSize size) : size_(size), engine_(texts) { }
    ~TextRecorder() override = default;
    QPaintEngine *paintEngine() const override { return &engine_; }
    std::vector<PaintedText> texts;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // Millimetres at 96 dots per inch in whole numbers, 25.4 / 96 being 254 / 960: a width
            // of 480 pixels gives 127 mm.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            // Fonts sized in points are turned into pixels by this value, so it has to be the
            // screen's for the widths to match.
            return qRound(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return qRound(screen->logicalDotsPerInchY());
        case PdmDevicePixelRatio:
            // One device pixel to each logical one, whatever the screen has, since the extents are
            // compared with widget rectangles.
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same ratio of 1, in the scaled integer form in which Qt asks for fractional
            // ratios.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size_;
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // engine is changed.
    mutable TextRecordingEngine engine_;
};

// Every text the widget and its shown children paint now that does not lie
// whole in its box: the clip in effect where there is one, and the widget that
// paints it in any case. A text cut by half a pixel of rounding is not counted.
QStringList cutTexts(QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren() goes down through all levels but leaves out the widget it is called on.
    widgets.prepend(window);
    QStringList cut;
    bool anyText = false;
    for (QWidget *widget : widgets) {
        // Besides hidden widgets this passes over children that are windows themselves, such as
        // menus and popups, which have to be given to this function directly. The argument has to
        // be a window for its own texts to count: for a plain child widget the two sides differ
        // and it is skipped.
        if (!widget->isVisible() || widget->isWindow() != (widget == window))
            continue;
        // A new recorder for each widget, so the texts in it can be held against this widget's
        // rectangle. The empty render flags below leave out DrawChildren; the children get their
        // own turn in the loop.
        TextRecorder recorder(widget->size());
        // Each widget alone, so its own rectangle is the box of what it paints.
        widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
        for (const PaintedText &painted : recorder.texts) {
            // Blank runs show nothing, so they neither count as cut nor prove that something was
            // painted.
            if (painted.text.trimmed().isEmpty())
                continue;
            anyText = true;
            // As a QRectF the right edge is left plus width: 100 for a widget 100 pixels wide,
            // where QRect::right() would say 99.
            QRectF box = QRectF(widget->rect());
            if (!painted.box.isNull())
                box = box.intersected(painted.box);
            // Only the sides are compared, not top and bottom. With a box from 0 to 100, a text
            // ending at 100.4 passes and one ending at 100.6 is reported.
            if (painted.extent.left() < box.left() - 0.5 ||
                painted.extent.right() > box.right() + 0.5)
                cut << QStringLiteral("\"%1\" of %2 (%3 px in %4 px)")
                           .arg(painted.text,
                                QString::fromLatin1(widget->metaObject()->className()))
                           .arg(painted.extent.width())
                           .arg(box.width());
        }
    }
    // Nothing painted at all would pass any check.
    if (!anyText)
        cut << QStringLiteral("(no text painted)");
    // Empty means that text was painted and all of it fitted.
    return cut;
}

// What a test row brings up and measures. A new value needs both a case in cutTextsOf() and a line
// in noTextIsCut_data().
enum class Shown {
    ProjectList,
    ProjectListScrolled,
    ItemList,
    History,
    Archive,
    Settings,
    About,
    CreditsBox,
    Backup,
    BackupDocuments,
    BackupTargets,
    Find,
    ItemEntry,
    ProjectEntry,
    MessageBox,
    OptionsMenu,
    ZoomMenu,
    RowMenu,
    ItemMenu,
    RecurringEmpty,
    RecurringItems,
    PeriodPicker,
    Statistics,
};

}  // namespace

// Lets Shown be the type of a test data column. The macro specialises a Qt template, so it has to
// stand outside the namespace above.
Q_DECLARE_METATYPE(Shown)

class TextsFitTest : public QObject {
    Q_OBJECT

private:
    // Holds the store and the settings that the window and its screens work on, so it has to
    // outlive frame.
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    // Set by start() together with frame and not deleted here; after cleanup() it must not be used
    // until the next start().
    ProjectListScreen *list = nullptr;

    void start(int language, const QString &code)
    {
        // Resolution, zoom and fonts are settled before the window is built, so that all of it is
        // laid out with the same measures.
        pinDisplayDpi(96, 96);
        setZoomPercent(ZoomNormal);
        makeFonts();
        // English has no code and needs no file. For "DE" the file lg_DE.txt is copied from the
        // source tree into the data directory, which setInterfaceLanguage() is given below.
        // QFile::copy() does not overwrite, so this counts on the directory being new.
        if (!code.isEmpty()) {
            const QString name = QStringLiteral("lg_%1.txt").arg(code);
            QVERIFY(
                QFile::copy(QStringLiteral(ZORVANE_SOURCE_DIR "/data/") + name, data->path(name)));
        }
        writeSettingsStore(
            {{QString(SettingsKey::InstallDir), data->dir()},
             {QString(SettingsKey::BackupLast), QStringLiteral("07.03.2010 18:05")}});
        // Counters as large as a long-kept list has them, and names as long
        // as a record holds, which the rows cut with an ellipsis.
        writeProjectFiles(data->dir(), QStringLiteral("Home"),
                          {QStringLiteral("Buy milk"), QStringLiteral("-----"),
                           QStringLiteral("Call the plumber about the kitchen sink")});
        writeProjectFiles(data->dir(), QStringLiteral("Work"), {QStringLiteral("Call Anna")});
        writeBytes(data->path(QStringLiteral("Home_History.txt")),
                   utf16File({QStringLiteral("05.03,14:07 - x Buy bread"),
                              QStringLiteral("06.03,09:12 - \u00bb Call the plumber")}));
        writeBytes(data->path(QStringLiteral("Home_Archive.txt")),
                   utf16File({QStringLiteral("Paint the fence")}));
        // Comes after the language file is in place and before the window is built.
        setInterfaceLanguage(language, data->dir());
        QVERIFY(showProjectListWindow(frame, list, data->store, data->settings));
        // Runs over the whole table, so projects that noTextIsCut() added before start() get the
        // large counters too.
        for (int project = 0; project < data->store.table.projectCount; ++project) {
            ProjectRecord *record = data->store.projectRecord(project);
            record->openCount = 1234;
            record->completedTotal = 56789;
            record->completedToday = 171;
        }
        // The records were changed directly in memory, so the rows have to be told to take up the
        // new counters.
        list->rows()->refresh();
    }

    // Runs act on the popup menu or message box once it is open, from inside
    // the loop that waits for it.
    void onceOpen(std::function<QWidget *()> find, std::function<void(QWidget *)> act)
    {
        // A timer gets its turn in whichever event loop is running, also in the one a menu runs
        // while exec() waits.
        auto *poll = new QTimer(this);
        // Captured by value, because onceOpen() returns long before the timer finds anything.
        connect(poll, &QTimer::timeout, this, [poll, find, act] {
            if (QWidget *widget = find()) {
                // Stopped before act runs, so that events handled inside act cannot start it a
                // second time. The timer is deleted later because this code is running from its
                // own signal.
                poll->stop();
                poll->deleteLater();
                act(widget);
            }
        });
        // An interval of zero fires as soon as the loop has no other events waiting.
        poll->start(0);
    }

    // The cut texts of the menu that `open` pops up (and waits on).
    QStringList cutTextsOfMenu(const std::function<void()> &open)
    {
        QStringList cut;
        // Armed before open() is called, which does not return while the menu is up. For the same
        // reason the reference to cut stays valid.
        onceOpen([] { return QApplication::activePopupWidget(); },
                 [&cut](QWidget *menu) {
                     cut = cutTexts(menu);
                     // Closing the menu ends its loop and lets open() return.
                     menu->close();
                 });
        open();
        return cut;
    }

    QStringList cutTextsOfScreen(Screen *screen)
    {
        // Takes over the screen: it is opened, measured, closed and then deleted, in that order.
        frame->openScreen(screen);
        // QTRY_VERIFY leaves its function with a bare return, which would not compile in one that
        // returns a QStringList, hence the lambda. After a failed wait only the lambda is left,
        // and the screen is still closed and deleted.
        [&] { QTRY_VERIFY(screen->isVisible()); }();
        // The whole frame is measured, so what it shows around the screen is checked along with
        // it.
        const QStringList cut = cutTexts(frame.get());
        frame->closeScreen(screen);
        delete screen;
        return cut;
    }

    QStringList cutTextsOf(Shown shown)
    {
        Store &store = data->store;
        int lastKeyRow = -1;
        switch (shown) {
        case Shown::ProjectList:
            return cutTexts(frame.get());
        // noTextIsCut() has added twelve projects for this case before start().
        case Shown::ProjectListScrolled: {
            // Enough projects for the scroll bar, which narrows every row.
            [&] { QTRY_VERIFY(list->rows()->verticalScrollBar()->isVisible()); }();
            return cutTexts(frame.get());
        }
        case Shown::ItemList:
            return cutTextsOfScreen(new ItemListScreen(store, 0));
        case Shown::History:
            return cutTextsOfScreen(new ViewerScreen(store, lastKeyRow, ViewerKind::History, 0));
        case Shown::Archive:
            return cutTextsOfScreen(new ViewerScreen(store, lastKeyRow, ViewerKind::Archive, 0));
        case Shown::Settings:
            return cutTextsOfScreen(new SettingsScreen(store, data->settings));
        case Shown::About:
            return cutTextsOfScreen(new AboutScreen(data->settings));
        case Shown::Backup:
            return cutTextsOfScreen(
                new BackupScreen(store, data->settings, list, [] { return BackupPlaces(); }));
        case Shown::BackupDocuments:
            // Set before the screen is built. The settings belong to the fixture, so the choice is
            // gone with the next row.
            data->settings.backupTarget = TargetDocumentsFolder;
            return cutTextsOfScreen(
                new BackupScreen(store, data->settings, list, [] { return BackupPlaces(); }));
        case Shown::BackupTargets: {
            // The open list, both targets' names in it.
            auto backup = std::make_unique<BackupScreen>(store, data->settings, list,
                                                         [] { return BackupPlaces(); });
            frame->openScreen(backup.get());
            backup->targetList()->showPopup();
            // The list of a combo box opens in a window of its own, which cutTexts() would skip if
            // it were given the frame.
            QWidget *popup = backup->targetList()->view()->window();
            [&] { QTRY_VERIFY(popup->isVisible()); }();
            const QStringList cut = cutTexts(popup);
            backup->targetList()->hidePopup();
            // Closed while the pointer still owns it; the screen is deleted on return.
            frame->closeScreen(backup.get());
            return cut;
        }
        case Shown::Find:
            return cutTextsOfScreen(new FindScreen(store, list, QStringLiteral("a")));
        case Shown::ItemEntry:
            return cutTextsOfScreen(new EntryDialog(store, list, 0));
        case Shown::ProjectEntry:
            return cutTextsOfScreen(new EntryDialog(store, list, -1));
        case Shown::CreditsBox: {
            auto about = std::make_unique<AboutScreen>(data->settings);
            frame->openScreen(about.get());
            [&] { QTRY_VERIFY(about->isVisible()); }();
            // Tells the wait below that the box was measured and answered. Waiting also keeps the
            // locals alive that the callback refers to.
            bool answered = false;
            QStringList cut;
            onceOpen([] { return static_cast<QWidget *>(shownMessageBox()); },
                     [&cut, &answered](QWidget *box) {
                         cut = cutTexts(box);
                         // The finder returns nothing but message boxes, so the cast back is
                         // sound. Clicked only after measuring, as the click closes the box.
                         static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
                         answered = true;
                     });
            // A tap on the Credits link.
            QTest::mouseClick(about.get(), Qt::LeftButton, {}, QPoint(ScaleX(115), ScaleY(112)));
            [&] { QTRY_VERIFY(answered); }();
            frame->closeScreen(about.get());
            return cut;
        }
        // Unlike the credits box, this has no wait at the end: cut is read as soon as keyClick()
        // returns, so the question has to be asked and answered within that call.
        case Shown::MessageBox: {
            QStringList cut;
            onceOpen([] { return static_cast<QWidget *>(shownMessageBox()); },
                     [&cut](QWidget *box) {
                         cut = cutTexts(box);
                         // Answered with No, so the project is not deleted.
                         static_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
                     });
            // The question of Delete, the longest the project list asks: that
            // of a project with recurring items, which has a fourth file.
            saveRecurringItems(store, list->rows()->itemData(list->rows()->selectedRow()),
                               {RecurringItem {{}, QDate(2010, 3, 1), QStringLiteral("Gym"), {}}});
            QTest::keyClick(list->rows(), Qt::Key_Delete);
            return cut;
        }
        case Shown::OptionsMenu:
            return cutTextsOfMenu(
                [this] { list->optionsMenu()->exec(list->mapToGlobal(QPoint(0, 0))); });
        case Shown::ZoomMenu: {
            // Looked up by object name, which has to stay the same as the one given where the menu
            // is made.
            auto *zoom = list->optionsMenu()->findChild<QMenu *>(QStringLiteral("zoomMenu"));
            return cutTextsOfMenu([this, zoom] {
                // Shown once with its parent, so it takes its texts.
                emit list->optionsMenu()->aboutToShow();
                zoom->exec(list->mapToGlobal(QPoint(0, 0)));
            });
        }
        case Shown::RowMenu:
            return cutTextsOfMenu([this] {
                QWidget *viewport = list->rows()->viewport();
                const QPoint at = list->rows()->rowRect(0).center();
                // Carries the same point twice, in the viewport's coordinates and in the screen's.
                // sendEvent() handles it at once, so the menu opens and closes within this call,
                // as cutTextsOfMenu() needs.
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
                QCoreApplication::sendEvent(viewport, &event);
            });
        // Project 0 has no recurring items here, because each row starts from a new data
        // directory.
        case Shown::RecurringEmpty:
            return cutTextsOfScreen(new RecurringScreen(store, 0));
        case Shown::RecurringItems: {
            const RecurringPeriod week {RecurringEvery::Week, 0b0011111};
            // Saved before the screen is built, so that it opens with a filled list.
            saveRecurringItems(
                store, 0, {RecurringItem {week, QDate(2010, 3, 1), QStringLiteral("Gym"), {}}});
            return cutTextsOfScreen(new RecurringScreen(store, 0));
        }
        case Shown::PeriodPicker:
            return cutTextsOfScreen(new ::PeriodPicker(RecurringPeriod {RecurringEvery::Week, 1}));
        case Shown::Statistics:
            return cutTextsOfScreen(new StatsScreen(store, QString()));
        case Shown::ItemMenu: {
            // Kept here and not passed to cutTextsOfScreen(), because the menu is measured, not
            // the screen, which has to stay open under it.
            auto items = std::make_unique<ItemListScreen>(store, 0);
            frame->openScreen(items.get());
            const QStringList cut = cutTextsOfMenu([&] {
                // An item's line: Edit, Copy and Show Whole Text are on it.
                trackItemMenu(store, items.get(), items->mapToGlobal(QPoint(0, 0)), 0);
            });
            frame->closeScreen(items.get());
            return cut;
        }
        }
        // Reached only by a value without a case. An empty list counts as a pass, so each value of
        // Shown needs its own case above.
        return {};
    }

private slots:
    // Each row destroys its window. With Qt's default, closing the last one would ask the
    // application to quit while later rows still need its event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        data = std::make_unique<DataDirFixture>();
        // The same minute as the last backup that start() writes, and shortly after the dates in
        // the history, so the texts do not depend on the day of the run.
        pinClock(QDateTime(QDate(2010, 3, 7), QTime(18, 5)));
    }

    void cleanup()
    {
        // The window goes first, since its screens refer to the store and settings in data.
        frame.reset();
        data.reset();
        // The language is set for the whole program, so it is put back to English, number 0, for
        // whatever runs next.
        setInterfaceLanguage(0, QString());
    }

    // Painted at 100 % in each language, no text of a screen, its bars, its
    // message box or its menus runs past the box it is painted in: each is
    // whole, or ends in an ellipsis where a user's text is too long.
    void noTextIsCut_data()
    {
        // Names and types have to match the QFETCH lines in noTextIsCut().
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<Shown>("shown");
        const std::pair<const char *, Shown> screens[] = {
            {"project list", Shown::ProjectList},
            {"project list with a scroll bar", Shown::ProjectListScrolled},
            {"item list", Shown::ItemList},
            {"history", Shown::History},
            {"archive", Shown::Archive},
            {"settings", Shown::Settings},
            {"about", Shown::About},
            {"credits box", Shown::CreditsBox},
            {"backup", Shown::Backup},
            {"backup, documents folder chosen", Shown::BackupDocuments},
            {"backup, open target list", Shown::BackupTargets},
            {"find", Shown::Find},
            {"item entry", Shown::ItemEntry},
            {"project entry", Shown::ProjectEntry},
            {"message box", Shown::MessageBox},
            {"options menu", Shown::OptionsMenu},
            {"zoom menu", Shown::ZoomMenu},
            {"row menu", Shown::RowMenu},
            {"item menu", Shown::ItemMenu},
            {"recurring list, empty", Shown::RecurringEmpty},
            {"recurring list", Shown::RecurringItems},
            {"period picker", Shown::PeriodPicker},
            {"statistics", Shown::Statistics},
        };
        // The position in this array is the language number given to setInterfaceLanguage(), so
        // the order matters: 0 English, 1 German, 2 Italian, 3 French.
        const std::pair<const char *, QString> languages[] = {
            {"English", QString()}, {"German", "DE"}, {"Italian", "IT"}, {"French", "FR"}};
        // Four languages by 23 entries make 92 rows, named like "German, find"; the bound has to
        // follow the array above.
        for (int language = 0; language < 4; ++language) {
            for (const auto &[name, shown] : screens)
                QTest::addRow("%s, %s", languages[language].first, name)
                    << language << languages[language].second << shown;
        }
    }

    void noTextIsCut()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        QFETCH(Shown, shown);
        // Done before start(), so that the window is built with the added projects and their
        // counters are filled in as well.
        if (shown == Shown::ProjectListScrolled) {
            for (int more = 1; more <= 12; ++more)
                QVERIFY(createNewProject(data->store, QStringLiteral("Project %1").arg(more)) >= 0);
        }
        start(language, code);
        const QStringList cut = cutTextsOf(shown);
        // A failure names each cut text with its widget class, its width and the width of its box.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source and
// not in a header.
ZORVANE_TEST_MAIN_WIDGETS(TextsFitTest)
#include "tst_textsfit.moc"
