#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

#include <unistd.h>

using namespace testsupport;

namespace {

const QString Prefix = QStringLiteral(ZORVANE_TEST_PREFIX);
const QString AppId = QStringLiteral(ZORVANE_APP_ID);

QString installed(const QString &path)
{
    return Prefix + QLatin1Char('/') + path;
}

// The value of key in the desktop entry's main group, as a launcher reads it.
QString desktopEntryValue(const QString &key)
{
    const QString entry = QString::fromUtf8(
        readBytes(installed(QStringLiteral("share/applications/%1.desktop").arg(AppId))));
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

// Width and height from a PNG file's header chunk.
QSize pngSize(const QByteArray &png)
{
    if (png.size() < 24 || !png.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    const auto *header = reinterpret_cast<const uchar *>(png.constData());
    return QSize(int(qFromBigEndian<quint32>(header + 16)),
                 int(qFromBigEndian<quint32>(header + 20)));
}

// A user who has never run Zorvane: a new HOME, no XDG_CONFIG_HOME or
// XDG_DATA_HOME (so ~/.config and ~/.local/share are used), and a runtime
// folder of its own for the lock and the socket.
class FreshUser {
public:
    FreshUser()
    {
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString home() const { return folder.path() + QStringLiteral("/home"); }
    QString runtime() const { return folder.path() + QStringLiteral("/run"); }
    QString dataDir() const { return home() + QStringLiteral("/.local/share/Zorvane"); }
    QString storeFile() const { return home() + QStringLiteral("/.config/Wendrix/Zorvane.conf"); }
    QString socket() const
    {
        return runtime() + QStringLiteral("/wx_zorvaneCls-%1.socket").arg(::getuid());
    }

    // Starts the desktop entry's Exec line as a launcher would with the
    // prefix's bin folder in PATH. The entry has no field codes.
    std::unique_ptr<QProcess> startFromMenu() const
    {
        QStringList arguments = QProcess::splitCommand(desktopEntryValue(QStringLiteral("Exec")));
        if (arguments.isEmpty())
            return nullptr;
        const QString bin = installed(QStringLiteral("bin"));
        const QString program = QStandardPaths::findExecutable(arguments.takeFirst(), {bin});
        if (program.isEmpty())
            return nullptr;

        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(program, arguments);
        return process;
    }

    // Runs the installed zorvane-cli as this user from a shell, to its end.
    std::unique_ptr<QProcess> runCli(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(installed(QStringLiteral("bin/zorvane-cli")), arguments);
        if (!process->waitForFinished(60000))
            return nullptr;
        return process;
    }

    // Waits until the program listens for a second start, which it does once
    // its data directory is set up.
    bool waitUntilRunning(QProcess &process) const
    {
        if (!process.waitForStarted(30000))
            return false;
        for (int i = 0; i < 600 && process.state() == QProcess::Running; ++i) {
            if (QFileInfo::exists(socket()) && QFileInfo::exists(dataDir() + "/Work.txt"))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("PATH"),
                           installed(QStringLiteral("bin")) + QLatin1Char(':') +
                               environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    QTemporaryDir folder;
};

// The shared libraries a program loads, as the dynamic loader resolves them.
QString loadedLibraries(const QString &program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(60000) || ldd.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

}  // namespace

class InstalledProgramTest : public QObject {
    Q_OBJECT

private slots:
    void desktopEntryIconAndMetainfoShareOneId()
    {
        const QString icon = desktopEntryValue(QStringLiteral("Icon"));
        QCOMPARE(icon, AppId);
        for (const int size : {16, 32, 48, 64, 128, 256}) {
            const QString path = installed(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon));
            QCOMPARE(pngSize(readBytes(path)), QSize(size, size));
        }
        QVERIFY(readBytes(installed("share/icons/hicolor/scalable/apps/" + icon + ".svg"))
                    .contains("<svg"));

        const QByteArray metainfo =
            readBytes(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId)));
        QVERIFY(metainfo.contains("<id>" + AppId.toUtf8() + "</id>"));
        QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">" + AppId.toUtf8() +
                                  ".desktop</launchable>"));
        for (const char *binary : {"zorvane", "zorvane-cli"})
            QVERIFY2(metainfo.contains("<binary>" + QByteArray(binary) + "</binary>"), binary);
    }

    void startFromTheMenuSetsUpTheDefaultDataDirFromTheInstalledFiles()
    {
        const FreshUser user;
        const auto program = user.startFromMenu();
        QVERIFY(program);
        QVERIFY(user.waitUntilRunning(*program));

        // The program carries no copy of its own, so these came from the prefix.
        QVERIFY(!readBytes(installed("bin/zorvane")).contains("<h1 id=\"main\">"));
        // Nothing of Qt Network is loaded: its libraries (Kerberos, libproxy...)
        // would only lengthen the start.
        const QString libraries = loadedLibraries(installed(QStringLiteral("bin/zorvane")));
        QVERIFY2(libraries.contains(QLatin1String("libQt6Widgets")), qPrintable(libraries));
        QVERIFY2(!libraries.contains(QLatin1String("libQt6Network")), qPrintable(libraries));
        const QDir shipped(installed(QStringLiteral("share/zorvane")));
        const QStringList languages = shipped.entryList({QStringLiteral("lg_*.txt")});
        QCOMPARE(languages.size(), 3);
        // Read from there, never copied, so an update's translations reach every user.
        QCOMPARE(QDir(user.dataDir()).entryList({QStringLiteral("lg_*.txt")}), QStringList());
        QVERIFY(QFileInfo::exists(user.dataDir() + "/Home.txt"));
        const QSettings store(user.storeFile(), QSettings::IniFormat);
        QCOMPARE(store.value("InstallDir").toString(), user.dataDir());

        program->terminate();
        QVERIFY(program->waitForFinished(60000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        // No "zorvane:" line: the help page was found beside the language files.
        QVERIFY2(!program->readAllStandardError().contains("zorvane:"), "a line on stderr");
        QVERIFY(QFileInfo::exists(user.dataDir() + "/proj.dat"));
    }

    // The companion beside it finds the data folder the window set up, and
    // works through the running window as well as on the files alone.
    void installedCliWorksWithAndWithoutTheWindow()
    {
        const QString libraries = loadedLibraries(installed(QStringLiteral("bin/zorvane-cli")));
        QVERIFY2(libraries.contains(QLatin1String("libQt6Core")), qPrintable(libraries));
        for (const char *module : {"libQt6Gui", "libQt6Widgets", "libQt6Network"})
            QVERIFY2(!libraries.contains(QLatin1String(module)), module);

        const FreshUser user;
        const auto program = user.startFromMenu();
        QVERIFY(program);
        QVERIFY(user.waitUntilRunning(*program));
        auto add = user.runCli({QStringLiteral("add"), QStringLiteral("Work"),
                                QStringLiteral("while"), QStringLiteral("it runs")});
        QVERIFY(add);
        QCOMPARE(add->exitCode(), 0);
        program->terminate();
        QVERIFY(program->waitForFinished(60000));

        add = user.runCli(
            {QStringLiteral("add"), QStringLiteral("Work"), QStringLiteral("after it closed")});
        QVERIFY(add);
        QCOMPARE(add->exitCode(), 0);
        const auto list = user.runCli({QStringLiteral("export"), QStringLiteral("Work")});
        QVERIFY(list);
        QCOMPARE(list->exitCode(), 0);
        const QByteArray items = list->readAllStandardOutput();
        QVERIFY2(items.endsWith("\nwhile it runs\nafter it closed\n"), items.constData());
        const auto version = user.runCli({QStringLiteral("--version")});
        QVERIFY(version);
        QVERIFY(version->readAllStandardOutput().startsWith("zorvane-cli "));
    }

    // The shells find zorvane-cli's completions where they look under the
    // prefix, and the installed bash completion names the projects of a data
    // folder through the installed zorvane-cli.
    void shellCompletionsAreInstalled()
    {
        for (const char *path : {"share/bash-completion/completions/zorvane-cli",
                                 "share/zsh/vendor-completions/_zorvane-cli",
                                 "share/fish/vendor_completions.d/zorvane-cli.fish"})
            QVERIFY2(
                readBytes(installed(QString::fromLatin1(path))).contains("--complete-projects"),
                path);

        const QTemporaryDir data;
        for (const char *project : {"Home", "Work"})
            writeBytes(data.filePath(QString::fromLatin1(project) + ".txt"), utf16File({"-----"}));
        QProcess bash;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           installed(QStringLiteral("bin")) + QLatin1Char(':') +
                               environment.value(QStringLiteral("PATH")));
        bash.setProcessEnvironment(environment);
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("source \"$1\"; COMP_WORDS=(zorvane-cli --data-dir \"$2\" "
                                   "list ''); COMP_CWORD=4; _zorvane_cli; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\""),
                    QStringLiteral("bash"),
                    installed(QStringLiteral("share/bash-completion/completions/zorvane-cli")),
                    data.path()});
        QVERIFY(bash.waitForFinished(60000));
        QCOMPARE(bash.exitCode(), 0);
        QCOMPARE(bash.readAllStandardOutput(), QByteArray("Home\nWork\n"));
    }
};

ZORVANE_TEST_MAIN_GUILESS(InstalledProgramTest)
#include "tst_installedprogram.moc"
