/*
 * Builds two throwaway machines under one temporary folder, runs a syncthing process for each and
 * drives them over their REST interface on the loopback address. Setup goes in stages, since each
 * configuration names the peer's device ID and port: both sides get keys and ports first, then
 * both configurations are written, then both processes start. After that state is read by polling:
 * get() fetches JSON, syncProblem() turns two sides' answers into one reason, and waitInSync()
 * repeats that until the answer is stable. The requests are asynchronous underneath but wait in a
 * nested event loop, so other events of the calling thread are still handled meanwhile. Failures
 * of the setup and of waitInSync() leave their text in why_.
 */
#include "syncpair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QXmlStreamWriter>

#include <optional>

#include <csignal>
#include <sys/prctl.h>

namespace synctest {

namespace {

// Goes into the configuration, onto the command line and into the header of each REST request; the
// three must match or syncthing turns the requests away.
const QString ApiKey = QStringLiteral("zorvane-sync-test");
// Syncthing pairs shared folders by this ID, not by path, so both configurations have to carry the
// same one. The REST paths use it too.
const QString FolderId = QStringLiteral("zvdata");
// The configuration format syncthing 1.19 reads; newer ones take it as well.
const QString ConfigVersion = QStringLiteral("36");
// Limit in milliseconds for a stalled REST request. It also ends the nested event loops in get()
// and send(): a timed-out reply still emits finished, with an error set.
constexpr int RequestMs = 10000;

// Listening on port 0 lets the system choose an unused port. The server closes when it goes out of
// scope, which leaves the number free for syncthing to bind. Returns 0 when listening fails.
int freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

}  // namespace

SyncPair::SyncPair() = default;

// The processes have to end before the members go: stop() still needs network_ and the ports, and
// base_, which deletes the folder the processes work in, is destroyed after them. Calling it after
// an earlier stop() or a failed start() does nothing for a side that is not running.
SyncPair::~SyncPair()
{
    stop();
}

QString SyncPair::dataDir(Side side) const
{
    return base_.filePath(side == A ? QStringLiteral("A/data") : QStringLiteral("B/data"));
}

// Starts from the environment of the test run, so PATH and the like stay, and replaces what would
// lead a program to the real user's files. The folders named here are made by start().
QProcessEnvironment SyncPair::machineEnvironment(Side side) const
{
    const QString machine = base_.filePath(side == A ? QStringLiteral("A") : QStringLiteral("B"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), machine + QStringLiteral("/user"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), machine + QStringLiteral("/user/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), machine + QStringLiteral("/user/share"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), machine + QStringLiteral("/user/run"));
    // Lets the program's windows open without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Needs instance.home to be set. Syncthing writes its key and certificate there and prints the
// device ID that follows from them; the ID is read from that output.
bool SyncPair::generate(Instance &instance)
{
    QProcess generate;
    // One stream for both channels, so the ID is found whichever one it is printed on, and a
    // failure's text ends up in why_.
    generate.setProcessChannelMode(QProcess::MergedChannels);
    generate.start(QStringLiteral("syncthing"),
                   {QStringLiteral("generate"), QStringLiteral("--home=") + instance.home,
                    QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")});
    if (!generate.waitForFinished(30000) || generate.exitCode() != 0) {
        why_ = QStringLiteral("syncthing generate failed: ") +
            QString::fromLocal8Bit(generate.readAll());
        return false;
    }
    const QString output = QString::fromLocal8Bit(generate.readAll());
    // An ID is eight groups of seven characters, one and then seven more with a hyphen before
    // each, 63 characters in total. captured(1) is the whole ID; the inner group would give just
    // the last repetition.
    const QRegularExpressionMatch id =
        QRegularExpression(QStringLiteral("Device ID: ([A-Z0-9]{7}(-[A-Z0-9]{7}){7})"))
            .match(output);
    if (!id.hasMatch()) {
        why_ = QStringLiteral("no device ID from syncthing generate: ") + output;
        return false;
    }
    instance.deviceId = id.captured(1);
    return true;
}

// The whole configuration, written anew: the folder, both devices, the GUI
// and every option that would reach beyond this machine turned off.
void SyncPair::writeConfig(Side side)
{
    // Both instances must have their device ID and ports by now, because this side's file refers
    // to the peer's as well.
    const Instance &me = instances_[side];
    // Side is 0 or 1, so 1 - side is the other one.
    const Instance &peer = instances_[1 - side];
    // Replaces the config.xml in the home but leaves the key and certificate beside it, so the
    // device ID read by generate() stays valid.
    QFile file(me.home + QStringLiteral("/config.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("configuration"));
    xml.writeAttribute(QStringLiteral("version"), ConfigVersion);

    xml.writeStartElement(QStringLiteral("folder"));
    xml.writeAttribute(QStringLiteral("id"), FolderId);
    xml.writeAttribute(QStringLiteral("label"), FolderId);
    xml.writeAttribute(QStringLiteral("path"), dataDir(side));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("sendreceive"));
    xml.writeAttribute(QStringLiteral("rescanIntervalS"), QStringLiteral("10"));
    // The watcher reports a change after about a second; the 10 second rescan above picks up what
    // it misses.
    xml.writeAttribute(QStringLiteral("fsWatcherEnabled"), QStringLiteral("true"));
    xml.writeAttribute(QStringLiteral("fsWatcherDelayS"), QStringLiteral("1"));
    // A folder read from the configuration gets none of the defaults a folder
    // added through the interface gets: without this, a conflict's losing
    // version would be thrown away instead of kept as a conflict copy.
    xml.writeTextElement(QStringLiteral("maxConflicts"), QStringLiteral("10"));
    // The devices that share this folder. They are named by ID alone here; their addresses come in
    // the device elements after the folder.
    for (const Instance *device : {&me, &peer}) {
        xml.writeStartElement(QStringLiteral("device"));
        xml.writeAttribute(QStringLiteral("id"), device->deviceId);
        xml.writeAttribute(QStringLiteral("introducedBy"), QString());
        xml.writeEndElement();
    }
    xml.writeEndElement();

    for (const Instance *device : {&me, &peer}) {
        xml.writeStartElement(QStringLiteral("device"));
        xml.writeAttribute(QStringLiteral("id"), device->deviceId);
        xml.writeAttribute(QStringLiteral("name"),
                           device == &me ? QStringLiteral("self") : QStringLiteral("peer"));
        xml.writeAttribute(QStringLiteral("compression"), QStringLiteral("metadata"));
        xml.writeAttribute(QStringLiteral("introducer"), QStringLiteral("false"));
        // The peer gets a fixed loopback address, so the two find each other with discovery off.
        // The entry for the side itself is not dialled and needs none.
        xml.writeTextElement(QStringLiteral("address"),
                             device == &me
                                 ? QStringLiteral("dynamic")
                                 : QStringLiteral("tcp://127.0.0.1:%1").arg(peer.syncPort));
        xml.writeTextElement(QStringLiteral("autoAcceptFolders"), QStringLiteral("false"));
        xml.writeEndElement();
    }

    xml.writeStartElement(QStringLiteral("gui"));
    xml.writeAttribute(QStringLiteral("enabled"), QStringLiteral("true"));
    xml.writeAttribute(QStringLiteral("tls"), QStringLiteral("false"));
    xml.writeTextElement(QStringLiteral("address"), QStringLiteral("127.0.0.1:%1").arg(me.guiPort));
    xml.writeTextElement(QStringLiteral("apikey"), ApiKey);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("options"));
    // Side A is launched before B, so its first attempt to connect can find nobody;
    // reconnectionIntervalS makes it try again after 5 seconds instead of the default minute, well
    // inside the time start() waits. A urAccepted of -1 means usage reporting is declined, where 0
    // would mean undecided.
    const std::pair<const char *, QString> options[] = {
        {"listenAddress", QStringLiteral("tcp://127.0.0.1:%1").arg(me.syncPort)},
        {"globalAnnounceServer", QString()},
        {"globalAnnounceEnabled", QStringLiteral("false")},
        {"localAnnounceEnabled", QStringLiteral("false")},
        {"relaysEnabled", QStringLiteral("false")},
        {"natEnabled", QStringLiteral("false")},
        {"urAccepted", QStringLiteral("-1")},
        {"urSeen", QStringLiteral("3")},
        {"urURL", QStringLiteral("http://127.0.0.1:1/")},
        {"crashReportingEnabled", QStringLiteral("false")},
        {"crashReportingURL", QStringLiteral("http://127.0.0.1:1/")},
        {"autoUpgradeIntervalH", QStringLiteral("0")},
        {"releasesURL", QStringLiteral("http://127.0.0.1:1/")},
        {"startBrowser", QStringLiteral("false")},
        {"announceLANAddresses", QStringLiteral("false")},
        {"stunKeepaliveStartS", QStringLiteral("0")},
        {"reconnectionIntervalS", QStringLiteral("5")},
        {"setLowPriority", QStringLiteral("false")},
        {"restartOnWakeup", QStringLiteral("false")},
    };
    for (const auto &[name, value] : options)
        xml.writeTextElement(QString::fromLatin1(name), value);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}

// True means the process runs, not that its REST interface answers yet. waitInSync() bridges that
// gap, as a refused request counts there as a problem to retry.
bool SyncPair::launch(Side side)
{
    Instance &instance = instances_[side];
    instance.process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), instance.home);
    environment.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    // Skips the hashing benchmark at start.
    environment.insert(QStringLiteral("STHASHING"), QStringLiteral("minio"));
    instance.process->setProcessEnvironment(environment);
    instance.process->setWorkingDirectory(instance.home);
    // A suite that dies leaves no syncthing behind: it is told to end with it.
    instance.process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Both streams go to one file in the home, the one waitInSync() names when an instance has
    // exited. Nothing has to drain a pipe while syncthing runs.
    instance.process->setStandardOutputFile(instance.home + QStringLiteral("/syncthing.log"));
    instance.process->setStandardErrorFile(instance.home + QStringLiteral("/syncthing.log"),
                                           QIODevice::Append);
    // With restarts turned off here and in the environment, an instance that exits stays down, and
    // waitInSync() can report it at once instead of polling until the time is up.
    instance.process->start(
        QStringLiteral("syncthing"),
        {QStringLiteral("serve"), QStringLiteral("--home=") + instance.home,
         QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
         QStringLiteral("--no-upgrade"),
         QStringLiteral("--gui-address=http://127.0.0.1:%1").arg(instance.guiPort),
         QStringLiteral("--gui-apikey=") + ApiKey, QStringLiteral("--logflags=3")});
    if (!instance.process->waitForStarted(10000)) {
        why_ = QStringLiteral("syncthing serve did not start");
        return false;
    }
    return true;
}

bool SyncPair::start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("syncthing")).isEmpty()) {
        why_ = QStringLiteral("syncthing is not installed (scripts/setup.sh installs it)");
        return false;
    }
    if (!base_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return false;
    }
    // Has to finish for both sides before the first writeConfig().
    for (const Side side : {A, B}) {
        const QString machine =
            base_.filePath(side == A ? QStringLiteral("A") : QStringLiteral("B"));
        Instance &instance = instances_[side];
        instance.home = machine + QStringLiteral("/syncthing");
        // The .stfolder directory is the marker syncthing looks for in a shared folder; without it
        // the folder is put in an error state and not synced. Making it also makes the data folder
        // above it.
        for (const QString &folder :
             {instance.home, dataDir(side) + QStringLiteral("/.stfolder"),
              machine + QStringLiteral("/user/config"), machine + QStringLiteral("/user/share"),
              machine + QStringLiteral("/user/run")})
            QDir().mkpath(folder);
        // A runtime folder must belong to its user alone (mode 0700); Qt complains about
        // XDG_RUNTIME_DIR otherwise.
        QFile::setPermissions(machine + QStringLiteral("/user/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!generate(instance))
            return false;
        instance.guiPort = freePort();
        instance.syncPort = freePort();
    }
    for (const Side side : {A, B})
        writeConfig(side);
    if (!launch(A) || !launch(B))
        return false;
    // The old why_ is read before the new text is assigned, so the result is, for example, "the
    // pair did not come in sync: not connected".
    if (!waitInSync(60000)) {
        why_ = QStringLiteral("the pair did not come in sync: ") + why_;
        return false;
    }
    return true;
}

void SyncPair::stop()
{
    // Asks both first and waits afterwards, so the two shut down side by side. A side has no
    // process when start() failed before launching it. A failed request is passed over, as the
    // next loop ends the process anyway.
    for (const Side side : {A, B}) {
        Instance &instance = instances_[side];
        if (instance.process && instance.process->state() != QProcess::NotRunning)
            send(side, "POST", QStringLiteral("/rest/system/shutdown"));
    }
    for (const Side side : {A, B}) {
        Instance &instance = instances_[side];
        if (!instance.process || instance.process->state() == QProcess::NotRunning)
            continue;
        // Three steps of growing force: 5 seconds for the REST request to work, 3 more after
        // SIGTERM, then SIGKILL. One side can therefore take up to about 11 seconds.
        if (!instance.process->waitForFinished(5000)) {
            instance.process->terminate();
            if (!instance.process->waitForFinished(3000)) {
                instance.process->kill();
                instance.process->waitForFinished(3000);
            }
        }
    }
}

// Returns nothing on a network error or an HTTP error status, and writes to error in that case
// alone. A body that is no JSON object gives an empty object, whose values then read as false, 0
// or an empty string.
std::optional<QJsonObject> SyncPair::get(Side side, const QString &path, QString *error)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(instances_[side].guiPort).arg(path)));
    request.setRawHeader("X-API-Key", ApiKey.toLatin1());
    request.setTransferTimeout(RequestMs);
    QNetworkReply *reply = network_.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The deletion waits until control is back in an event loop, so the reply can still be read
    // below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        if (error)
            *error = QStringLiteral("%1 %2: %3")
                         .arg(side == A ? u'A' : u'B')
                         .arg(path, reply->errorString());
        return std::nullopt;
    }
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// Works like get() but takes the verb as text, since QNetworkAccessManager has no method for
// PATCH. The reply's body is dropped; the result tells whether the request succeeded, HTTP status
// included.
bool SyncPair::send(Side side, const QByteArray &verb, const QString &path, const QByteArray &body)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(instances_[side].guiPort).arg(path)));
    request.setRawHeader("X-API-Key", ApiKey.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(RequestMs);
    QNetworkReply *reply = network_.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->error() == QNetworkReply::NoError;
}

void SyncPair::scan(Side side)
{
    send(side, "POST", QStringLiteral("/rest/db/scan?folder=") + FolderId);
}

// The first reason the two are not in sync; empty when they are.
QString SyncPair::syncProblem()
{
    // Collects the answers of both sides before comparing, because the second loop checks each
    // side's view against the other side's own status.
    QString error;
    std::optional<QJsonObject> status[2];
    std::optional<QJsonObject> completion[2];
    for (const Side side : {A, B}) {
        const Side other = side == A ? B : A;
        const auto connections = get(side, QStringLiteral("/rest/system/connections"), &error);
        if (!connections)
            return error;
        // A missing key anywhere in this chain yields an empty object and finally false, so a peer
        // that is not listed yet counts as not connected.
        if (!connections->value(QStringLiteral("connections"))
                 .toObject()
                 .value(instances_[other].deviceId)
                 .toObject()
                 .value(QStringLiteral("connected"))
                 .toBool())
            return QStringLiteral("not connected");
        status[side] = get(side, QStringLiteral("/rest/db/status?folder=") + FolderId, &error);
        completion[side] = get(side,
                               QStringLiteral("/rest/db/completion?folder=%1&device=%2")
                                   .arg(FolderId, instances_[other].deviceId),
                               &error);
        if (!status[side] || !completion[side])
            return error;
    }
    for (const Side side : {A, B}) {
        const Side other = side == A ? B : A;
        const QJsonObject &mine = *status[side];
        const QString name = side == A ? QStringLiteral("A") : QStringLiteral("B");
        // A folder that is scanning or syncing may still produce changes, so the counts below mean
        // something only when it is idle. The reason reads like "A is scanning".
        if (mine.value(QStringLiteral("state")).toString() != QStringLiteral("idle"))
            return name + QStringLiteral(" is ") + mine.value(QStringLiteral("state")).toString();
        if (mine.value(QStringLiteral("needTotalItems")).toInt() != 0)
            return name + QStringLiteral(" needs items");
        if (mine.value(QStringLiteral("pullErrors")).toInt() != 0)
            return name + QStringLiteral(" has pull errors");
        const QJsonObject &done = *completion[side];
        if (done.value(QStringLiteral("completion")).toDouble() != 100 ||
            done.value(QStringLiteral("needItems")).toInt() != 0)
            return QStringLiteral("the other side is incomplete as %1 sees it").arg(name);
        // Compares how far this side has followed the other's index with where that index really
        // stands. If B's own sequence is 42 and A's answer about B says 41, a change is still on
        // its way, though A may already report 100 percent. An answer without the field skips this
        // check.
        const QJsonValue seen = done.value(QStringLiteral("sequence"));
        if (!seen.isUndefined() &&
            seen.toInteger() != status[other]->value(QStringLiteral("sequence")).toInteger())
            return name + QStringLiteral(" has not seen the other's latest index");
    }
    if (status[A]->value(QStringLiteral("globalTotalItems")) !=
        status[B]->value(QStringLiteral("globalTotalItems")))
        return QStringLiteral("the global item counts differ");
    return {};
}

// Both instances must have been launched, as their processes are looked at here. why() describes
// this wait only after it returned false; a success leaves the last problem seen in it.
bool SyncPair::waitInSync(int timeoutMs)
{
    scan(A);
    scan(B);
    QElapsedTimer clock;
    clock.start();
    // Good readings in a row. Good, bad, good, good counts 1, 0, 1, 2 and succeeds on the fourth,
    // so a quiet moment between two transfers is not taken for the end.
    int good = 0;
    while (true) {
        const QString problem = syncProblem();
        if (problem.isEmpty()) {
            if (++good >= 2)
                return true;
        } else {
            good = 0;
            why_ = problem;
            // An exited process would otherwise show up just as a refused connection, so this
            // reason replaces the one from syncProblem().
            for (const Side side : {A, B}) {
                if (instances_[side].process->state() == QProcess::NotRunning) {
                    why_ = QStringLiteral("syncthing exited; see ") + instances_[side].home +
                        QStringLiteral("/syncthing.log");
                    return false;
                }
            }
            // Checked after a bad reading only. With a limit of 60000, a first good reading at
            // 59950 ms still gets its second one at about 60050 ms. A limit of 0 still allows one
            // reading.
            if (clock.elapsed() > timeoutMs)
                return false;
        }
        // Keeps events running, so a window the test holds open in this process goes on following
        // the folder.
        QTest::qWait(100);
    }
}

// PATCH changes the paused field and leaves the rest of the folder's configuration alone. When a
// request fails, the sides after it are not asked, and why_ is not touched.
bool SyncPair::setPaused(bool paused)
{
    const QByteArray body = paused ? "{\"paused\": true}" : "{\"paused\": false}";
    for (const Side side : {A, B}) {
        if (!send(side, "PATCH", QStringLiteral("/rest/config/folders/") + FolderId, body))
            return false;
    }
    // Resuming is not waited for here; waitInSync() tells when the folders have caught up.
    if (!paused)
        return true;
    // Pausing takes effect after the request is answered. Returning sooner could let an edit made
    // right afterwards cross to the other side.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        bool both = true;
        for (const Side side : {A, B}) {
            const auto status = get(side, QStringLiteral("/rest/db/status?folder=") + FolderId);
            const QString state =
                status ? status->value(QStringLiteral("state")).toString() : QString();
            // A failed status request or an answer without a state counts as paused, just as the
            // state "paused" does.
            both = both && (state.isEmpty() || state == QStringLiteral("paused"));
        }
        if (both)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Once this returns true, what is written on one side stays there until resume().
bool SyncPair::pause()
{
    return setPaused(true);
}

// True means both sides accepted the request, not that the changes have crossed.
bool SyncPair::resume()
{
    return setPaused(false);
}

}  // namespace synctest
