#include "app/application.h"

#include "app/fontwarmup.h"
#include "app/remotecommands.h"
#include "app/singleinstance.h"
#include "backup/backupmessages.h"
#include "backup/dailybackup.h"
#include "backup/restoresettle.h"
#include "backup/setremoval.h"
#include "cli/protocol.h"
#include "core/log.h"
#include "core/runtimefolder.h"
#include "core/settings.h"
#include "core/shippeddata.h"
#include "core/version.h"
#include "i18n/startertexts.h"
#include "i18n/strings.h"
#include "store/datadir.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/storetrouble.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// The daily backup waits for the first paint, but no longer than this.
constexpr int DailyBackupLatestMs = 2000;

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP close the window as the user would, so an open
// list is written back and the settings and table are stored. A message box
// up at that moment is answered as Escape would (nobody is there to answer
// it), and the close follows once that answer is acted on. A signal that
// arrives while the program starts is handled once its event loop runs.
void closeOnTerminationSignals(QObject *owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        dismissShownMessageBoxes();
        if (Frame *frame = Frame::instance())
            frame->close();
    });
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// The data directory a start from the desktop menu sets up: $XDG_DATA_HOME/Zorvane,
// that is ~/.local/share/Zorvane unless XDG_DATA_HOME says otherwise.
QString defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Zorvane");
}

// Whether the settings store names a data directory, read as the start reads it.
bool dataDirIsSet()
{
    Settings settings;
    readSettings(settings);
    return settings.hasDataDir();
}

// The options Zorvane understands, with Qt's --help and --version.
struct CommandLine {
    QCommandLineParser parser;
    const QCommandLineOption dataDir {
        QStringLiteral("data-dir"),
        QStringLiteral("Use DIR as the data directory from now on (created with two starter "
                       "lists when new)."),
        QStringLiteral("DIR")};
    const QCommandLineOption firstStart {
        QStringLiteral("first-start"),
        QStringLiteral("When no data directory is set yet, set up the default one (%1) as "
                       "--data-dir would; otherwise start as usual. The desktop menu starts "
                       "Zorvane this way.")
            .arg(defaultDataDir())};
    const QCommandLineOption zoom {
        QStringLiteral("zoom"),
        QStringLiteral("Draw everything at PERCENT of its normal size (100 to 400, in steps of "
                       "25; Ctrl+= and Ctrl+- change it as Zorvane runs)."),
        QStringLiteral("PERCENT")};

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral("Zorvane, a task-list manager."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(dataDir);
        parser.addOption(firstStart);
        parser.addOption(zoom);
    }

    // The --zoom given (0: none); false when its value is no percent it takes.
    bool readZoom(int *percent) const
    {
        *percent = 0;
        if (!parser.isSet(zoom))
            return true;
        *percent = zoomOptionValue(parser.value(zoom));
        return *percent != 0;
    }

    bool asksForHelp() const
    {
        return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
    }
    bool asksForVersion() const { return parser.isSet(QStringLiteral("version")); }

    // The folder to set up before the start: the one --data-dir names, or with
    // --first-start the default one while no data directory is set; none otherwise.
    std::optional<QString> folderToSetUp() const
    {
        if (parser.isSet(dataDir))
            return parser.value(dataDir);
        if (parser.isSet(firstStart) && !dataDirIsSet())
            return defaultDataDir();
        return std::nullopt;
    }
};

// Qt's own options, which the application object takes off the command line
// (-platform xcb, -style fusion...): before it exists they are no fault.
bool isQtOption(const QString &name)
{
    static const QStringList names {QStringLiteral("platform"),
                                    QStringLiteral("platformpluginpath"),
                                    QStringLiteral("platformtheme"),
                                    QStringLiteral("plugin"),
                                    QStringLiteral("qwindowgeometry"),
                                    QStringLiteral("qwindowicon"),
                                    QStringLiteral("qwindowtitle"),
                                    QStringLiteral("reverse"),
                                    QStringLiteral("session"),
                                    QStringLiteral("display"),
                                    QStringLiteral("geometry"),
                                    QStringLiteral("title"),
                                    QStringLiteral("name"),
                                    QStringLiteral("style"),
                                    QStringLiteral("stylesheet"),
                                    QStringLiteral("widgetcount"),
                                    QStringLiteral("qmljsdebugger"),
                                    QStringLiteral("nograb"),
                                    QStringLiteral("dograb"),
                                    QStringLiteral("visual"),
                                    QStringLiteral("ncols"),
                                    QStringLiteral("cmap"),
                                    QStringLiteral("sync"),
                                    QStringLiteral("testability")};
    return names.contains(name);
}

// What a start can answer in a terminal without a display: --help, --version
// and a command line it cannot use. They are read before the GUI application
// exists, where a single-dash word is taken as one option (-platform, not
// -p -l -a ...) so Qt's own options can be told apart and left for later.
enum class TextAnswer { None, HelpOrVersion, Usage };

TextAnswer answerWithoutDisplay(int argc, char **argv, QString *error)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLine line;
    line.parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The parse goes on past what it does not know, so --help is seen beside
    // anything else.
    const bool parsed = line.parser.parse(arguments);
    if (line.asksForHelp() || line.asksForVersion())
        return TextAnswer::HelpOrVersion;
    int zoom = 0;
    if (!line.readZoom(&zoom)) {
        *error = QStringLiteral("--zoom takes a percent from 100 to 400");
        return TextAnswer::Usage;
    }
    if (parsed)
        return TextAnswer::None;
    const QStringList unknown = line.parser.unknownOptionNames();
    if (!unknown.isEmpty() && std::all_of(unknown.begin(), unknown.end(), isQtOption))
        return TextAnswer::None;
    *error = line.parser.errorText();
    return TextAnswer::Usage;
}

int printHelpOrVersion(int argc, char **argv)
{
    const QCoreApplication core(argc, argv);
    CommandLine line;
    line.parser.parse(QCoreApplication::arguments());
    if (line.asksForHelp())
        line.parser.showHelp(0);
    line.parser.showVersion();
}

// A command line the program cannot use: what is wrong and the usage, exit 2.
int printUsage(const QString &error)
{
    printLine(QStringLiteral("zorvane: ") + error);
    printLine(QStringLiteral("usage: zorvane [--data-dir DIR | --first-start] [--zoom PERCENT]"));
    return 2;
}

// The language of a first start (no language stored yet): the system's
// (LC_ALL, LC_MESSAGES, LANG, LANGUAGE, as QLocale reads them) when there is
// a language file for it, else English; none once a language is stored. The
// first start stores it at the end like a choice made on the Settings screen.
std::optional<int> firstStartLanguage(const QString &dataDir)
{
    const auto stored = openSettingsKey();
    if (stored && stored->contains(SettingsKey::Lang))
        return std::nullopt;
    const int system = languageOfLocale(QLocale::system());
    if (system > 0 && !languageFileInUse(dataDir, system).isEmpty())
        return system;
    return 0;
}

void chooseFirstStartLanguage(Settings &settings, const Store &store)
{
    if (const std::optional<int> language = firstStartLanguage(store.dataDir); language > 0)
        settings.language = *language;
}

// A new data folder's starter items are in the language the program will
// speak on it: the stored one, or the one a first start chooses.
StarterItems starterItemsFor(const QString &dataDir)
{
    Settings stored;
    readSettings(stored);
    const int language = firstStartLanguage(dataDir).value_or(stored.language);
    return [language](const QString &project) {
        const QStringList translated = translatedStarterItems(language, project);
        return translated.isEmpty() ? starterItems(project) : translated;
    };
}

// Activates the window for a second start. On Wayland the compositor lets a
// window take the focus only with the token the launcher gave that start:
// Qt 6.4's requestActivate() reads it from XDG_ACTIVATION_TOKEN (and takes it
// off the environment), so it is put there just before and removed after, so
// no program the window starts inherits it. On X11 Qt 6 has no public way to
// hand a startup id to a running window (QX11Info is gone); the activation
// goes out with the last user time, and the window manager decides.
void activateForSecondStart(Frame &frame, const QString &token)
{
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (wayland && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
    frame.raiseWindow();
    if (QWindow *window = frame.windowHandle())
        window->requestActivate();
    if (wayland)
        qunsetenv("XDG_ACTIVATION_TOKEN");
    if (tracing())
        writeLog(QStringLiteral("Raised for a second start (activation token: %1)")
                     .arg(token.isEmpty() ? QStringLiteral("none") : token)
                     .toUtf8());
}

// Told once the window is painted, in a box of its own after what the first
// paint set going: the restore was cut off at an earlier run.
void tellSettledRestore(Frame &frame, const RestoreSettlement &settlement)
{
    const QStringList lines = settledRestoreLines(settlement);
    if (lines.isEmpty())
        return;
    QObject::connect(&frame, &Frame::firstPainted, &frame, [&frame, lines] {
        QMetaObject::invokeMethod(
            &frame,
            [&frame, lines] {
                if (!frame.isClosing())
                    showMessage(&frame, QStringLiteral("Zorvane"), lines.join(QLatin1Char('\n')),
                                QMessageBox::Information);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

int zoomOptionValue(const QString &value)
{
    bool number = false;
    const int percent = value.trimmed().toInt(&number);
    if (!number || percent < ZoomNormal || percent > ZoomLargest)
        return 0;
    return zoomStepOf(percent);
}

std::unique_ptr<Frame> startProgram(Store &store, Settings &settings, bool holdsInstanceLock,
                                    FontWarmUp *fontWarmUp, int zoomForRun)
{
    // Before anything reads the data folder, and only under the lock: a
    // restore still at work in another process is not cut off, and one that
    // was cut off is finished or undone, so the table read next is one set.
    RestoreSettlement settlement;
    if (holdsInstanceLock && store.hasDataDir())
        settlement = settleInterruptedRestore(store.dataDir);
    // Chosen once, at 100 %, and stored at the end like the language.
    setZoomPercent(ZoomNormal);
    if (settings.zoom <= 0)
        settings.zoom = Frame::firstStartZoom();
    setZoomPercent(zoomForRun > 0 ? zoomForRun : settings.zoom);
    makeFonts();
    // The log, the interface language and the style are the program's own,
    // taken from the settings and the data folder they name.
    setLogFolder(store.dataDir);
    setTracing(settings.loggingOption != 0);
    setInterfaceLanguage(settings.language, store.dataDir);
    setBlackStyle(settings.blackStyle != 0);
    // A write-back of a list that stays held (the end of a pass, the marker
    // moved) does not hold up the screen: the writer thread stores it, in order,
    // and every later write-back or release of the list waits for it first.
    setListWritesInBackground(store, true);
    auto frame = std::make_unique<Frame>();
    frame->setShutdownSequence([&store, &settings] { runShutdownSequence(store, settings); });
    frame->restoreRememberedGeometry();
    QObject::connect(frame.get(), &Frame::zoomChanged, frame.get(),
                     [&settings](int percent) { settings.zoom = percent; });
    tellSettledRestore(*frame, settlement);
    auto *projectList = new ProjectListScreen(store, settings, frame.get());
    // Nothing so far has measured or drawn text; showing the screen does, and
    // a fontconfig not yet up then would read its whole configuration a second
    // time beside the warm-up's.
    if (fontWarmUp)
        fontWarmUp->finish();
    frame->setBaseScreen(projectList);
    projectList->initialise();
    // What a sync engine brings from another machine is shown as it arrives.
    // The watch on the folder (every file of it watched) is not needed for
    // the first frame, so it starts once that is painted, and takes in first
    // what changed since the table was read.
    QObject::connect(
        frame.get(), &Frame::firstPainted, projectList,
        [projectList] { projectList->followChangesOnDisk(); }, Qt::SingleShotConnection);
    // Only under the lock: another Zorvane or zorvane-cli at work would have
    // its save's temporary file taken away. The first frame does not need it,
    // so it waits until that is painted; a write this program queued by then
    // ends first, so none of its own saves loses its temporary file.
    if (holdsInstanceLock) {
        QObject::connect(
            frame.get(), &Frame::firstPainted, frame.get(),
            [&store] {
                finishListWrites(store);
                removeStraySaveFiles(store);
            },
            Qt::SingleShotConnection);
    }
    return frame;
}

void runShutdownSequence(Store &store, Settings &settings)
{
    if (tracing())
        writeLog("Shutting down...");
    writeSettings(settings);
    if (Frame *frame = Frame::instance())
        frame->rememberGeometry(settings);
    if (store.table.projectsDirty)
        saveProjectData(store);
    // The program ends only once every queued list write is on disk, and a
    // list that could not be saved as its screen closed is tried once more.
    if (!writeBackUnsavedLists(store) && tracing())
        writeLog("A changed list could not be saved at exit");
    // The last chance to tell that the table or the settings were not kept.
    tellStoreTrouble(nullptr, store, settings);
    // The set a backup of this run replaced is gone before the program is.
    finishBackgroundRemovals();
    // The data folder is let go, and with it its log and its language files.
    store.dataDir.clear();
    store.table.projects.reset();
    setLogFolder({});
    setInterfaceLanguage(settings.language, {});
}

int zorvaneMain(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Zorvane"));
    QCoreApplication::setApplicationVersion(QLatin1String(ZorvaneVersion));
    // First, as it may change the environment, which fontconfig reads.
    settleRuntimeFolder();
    // Runs beside everything up to the first screen: the command line, the
    // making of the application object, the lock, the settings, the frame.
    FontWarmUp fontWarmUp;
    QString commandLineError;
    switch (answerWithoutDisplay(argc, argv, &commandLineError)) {
    case TextAnswer::HelpOrVersion:
        fontWarmUp.finish();
        return printHelpOrVersion(argc, argv);
    case TextAnswer::Usage:
        fontWarmUp.finish();
        return printUsage(commandLineError);
    case TextAnswer::None:
        break;
    }
    QApplication application(argc, argv);
    fontWarmUp.applicationMade();
    // Over before the application object goes, however the start ends.
    const auto warmUpOver = qScopeGuard([&fontWarmUp] { fontWarmUp.finish(); });
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVANE_APP_ID));
    // The frame decides when the program ends: closing it runs the shutdown first.
    QApplication::setQuitOnLastWindowClosed(false);
    closeOnTerminationSignals(&application);

    CommandLine line;
    if (!line.parser.parse(QApplication::arguments()))
        return printUsage(line.parser.errorText());

    SingleInstance instance;
    if (!instance.claim()) {
        if (instance.busy()) {
            printLine(QStringLiteral("zorvane: zorvane-cli is at work on the data (%1 is held); "
                                     "try again in a moment")
                          .arg(SingleInstance::lockPath()));
            return 1;
        }
        if (line.parser.isSet(line.dataDir))
            printLine(QStringLiteral(
                "zorvane: already running, --data-dir was not applied; close Zorvane first"));
        return 0;
    }
    setShippedLanguageFolder(shippedDataDir());
    if (const auto folder = line.folderToSetUp()) {
        const DataDirSetup setup = setUpDataDir(*folder, starterItemsFor(*folder));
        if (!setup.ok) {
            printLine(setup.error);
            return 1;
        }
        if (shippedDataDir().isEmpty())
            printLine(QStringLiteral("zorvane: the language files and help page were not found "
                                     "in ../share/zorvane beside the program; it shows English"));
    }

    // What the program holds of its data folder, from here to the end. The
    // commands of zorvane-cli are answered on it from the first event let
    // through (none has been since the lock was taken).
    Settings settings;
    readSettings(settings);
    Store store(settings.dataDir);
    chooseFirstStartLanguage(settings, store);
    // Made at the first start of a day on a thread of its own; a command of
    // zorvane-cli waits for it, as for a backup of the Backup screen.
    DailyBackupRun dailyBackup(store);
    instance.setCommandHandler([&store, &settings, &dailyBackup](const QByteArray &request) {
        if (dailyBackup.isRunning())
            return replyMessage({ReplyStatus::Retry, {}});
        return answerCommandRequest(store, settings, request);
    });
    // The handler works on the store, which goes before the instance: it is
    // taken off first.
    const auto commandsOver = qScopeGuard([&instance] { instance.setCommandHandler({}); });
    int zoomForRun = 0;
    line.readZoom(&zoomForRun);
    const std::unique_ptr<Frame> frame =
        startProgram(store, settings, instance.holdsLock(), &fontWarmUp, zoomForRun);
    frame->setEndsApplication(true);
    QObject::connect(&instance, &SingleInstance::raiseRequested, frame.get(),
                     [&frame](const QString &token) { activateForSecondStart(*frame, token); });
    // The icon is not needed for the project list to show, and reading it
    // brings up the image plugins.
    QObject::connect(frame.get(), &Frame::firstPainted, frame.get(),
                     [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png"))); });
    if (store.hasDataDir()) {
        frame->show();
        // Once the window is painted, so the project list is up first (and
        // after a while in any case, should the window not be shown at once);
        // it copies only at the first start of a day (and nothing once the
        // shutdown has run). The program's end stops a copy still at work,
        // which leaves no dated folder.
        const auto dailyBackupOnce = [&store, &dailyBackup] {
            dailyBackup.start(dailyBackupRoot(store));
        };
        QObject::connect(frame.get(), &Frame::firstPainted, frame.get(), dailyBackupOnce);
        QTimer::singleShot(DailyBackupLatestMs, frame.get(), dailyBackupOnce);
        QObject::connect(frame.get(), &Frame::programClosing, &dailyBackup, &DailyBackupRun::stop);
    } else {
        printLine(QString::fromLatin1(NoDataDirNotice));
        QMetaObject::invokeMethod(
            frame.get(), [&frame] { frame->closeProgram(); }, Qt::QueuedConnection);
    }
    QApplication::exec();
    return 0;
}
